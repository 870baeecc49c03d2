/*
 * Tests the figure number format with a table of accepted and rejected texts, then assignment and
 * comparison. Each row gives the expected validity with the discipline and number that a valid
 * text yields. A rejected text must yield 0 for both and an empty string. Assigning a rejected
 * text must leave the id null rather than keep its old value.
 */
#include "ZelmoTest.h"

#include "rulebook/ACFigureId.h"

class tst_ACFigureId : public QObject
{
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void assignmentOfInvalidTextMakesNull();
    void comparesByText();
};

void tst_ACFigureId::validity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("disci");
    QTest::addColumn<int>("number");

    // The first digit gives the discipline and the four digits give the number, so "1017b" yields
    // 1 and 1017.
    QTest::newRow("1017b") << "1017b" << true << 1 << 1017;
    QTest::newRow("1017ba") << "1017ba" << true << 1 << 1017;
    QTest::newRow("2101aa") << "2101aa" << true << 2 << 2101;
    QTest::newRow("7001a") << "7001a" << true << 7 << 7001;
    QTest::newRow("4999z") << "4999z" << true << 4 << 4999;
    // The leading digits 3 and 0 are rejected, while 1, 2, 4 and 7 pass in the rows above.
    QTest::newRow("digit 3") << "3017b" << false << 0 << 0;
    QTest::newRow("digit 0") << "0017b" << false << 0 << 0;
    QTest::newRow("no letter") << "1017" << false << 0 << 0;
    QTest::newRow("upper case") << "1017B" << false << 0 << 0;
    // At most two letters may follow the digits, and a second letter must be "a", as the rows up
    // to "seven characters" show.
    QTest::newRow("second letter not a") << "1017bb" << false << 0 << 0;
    QTest::newRow("seven characters") << "1017bab" << false << 0 << 0;
    QTest::newRow("leading blank") << " 1017b" << false << 0 << 0;
    QTest::newRow("trailing blank") << "1017b " << false << 0 << 0;
    // Text that spells out a pattern quantifier must be rejected like any other extra characters.
    QTest::newRow("literal quantifier text") << "1017ba{,1}" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
}

void tst_ACFigureId::validity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, disci);
    QFETCH(int, number);

    QCOMPARE(ACFigureId::matches(text), valid);
    const ACFigureId id(text);
    QCOMPARE(id.isValid(), valid);
    QCOMPARE(id.toString(), valid ? text : QString());
    QCOMPARE(id.getDisci(), disci);
    // The free function must agree with the member getDisci() on every row.
    QCOMPARE(disziOfUebung(id), disci);
    QCOMPARE(id.number(), number);
}

void tst_ACFigureId::assignmentOfInvalidTextMakesNull()
{
    ACFigureId id("1017b");
    QVERIFY(id.isValid());
    id = QStringLiteral("1017B");
    QVERIFY(!id.isValid());
    QCOMPARE(id, ACFigureId());
    id = QStringLiteral("2101aa");
    QCOMPARE(id.toString(), QStringLiteral("2101aa"));
}

void tst_ACFigureId::comparesByText()
{
    QVERIFY(ACFigureId("1017b") == ACFigureId("1017b"));
    QVERIFY(ACFigureId("1017b") != ACFigureId("1017ba"));
    QVERIFY(ACFigureId("1017b") == QStringLiteral("1017b"));
    QVERIFY(ACFigureId("1017x") != QStringLiteral("1017b"));
    // A null id equals an empty string, which matches toString() returning empty for invalid ids.
    QVERIFY(ACFigureId() == QString());
}

ZELMO_TEST_MAIN(tst_ACFigureId)
#include "tst_ACFigureId.moc"
