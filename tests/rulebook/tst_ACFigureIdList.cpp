/*
 * Tests the fixed list of 30 figure slots. The first filled slot sets the list's discipline, and
 * every other figure must share it. The checksum depends on order and skips empty slots. Equality
 * and sameChecksum compare lists in different ways. listOf fills slots in turn and leaves gaps for
 * empty strings, and hex prints a checksum as eight upper-case hex digits so that expected values
 * are fixed strings.
 */
#include "ZelmoTest.h"

#include "rulebook/ACFigureIdList.h"

namespace {

/** A list with the given texts in slots 0, 1, ...; an empty text leaves a gap. */
ACFigureIdList listOf(const QStringList &texts)
{
    ACFigureIdList list;
    for (int i = 0; i < texts.size(); ++i) {
        // Empty texts leave slot i unset instead of storing an invalid id, so setFigureText never
        // sees invalid text here.
        if (!texts.at(i).isEmpty())
            list.setFigureText(i, texts.at(i));
    }
    return list;
}

QString hex(uint32_t value)
{
    // Padding to eight digits makes an empty list compare as "00000000".
    return QString::asprintf("%08X", value);
}

} // namespace

class tst_ACFigureIdList : public QObject
{
    Q_OBJECT

private slots:
    void newListIsEmpty();
    void checksum_data();
    void checksum();
    void checksumIgnoresGapPosition();
    void foreignDisciplineEmptiesSlot();
    void emptyingSlotsRecomputesDiscipline();
    void outOfRangeSlots();
    void acceptsOnlyOwnDiscipline();
    void equalityIgnoresDiscipline();
    void sameChecksumNeedsSameDiscipline();
    void resetEmptiesEverything();
};

void tst_ACFigureIdList::newListIsEmpty()
{
    const ACFigureIdList list;
    // The list always has 30 slots, filled or not, so valid indexes run from 0 to 29.
    QCOMPARE(list.size(), 30);
    QVERIFY(list.hasNoDisci());
    for (int i = 0; i < 30; ++i)
        QVERIFY(!list.at(i).isValid());
}

void tst_ACFigureIdList::checksum_data()
{
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1001a") << QStringList { "1001a" } << "9B00A918";
    QTest::newRow("1001a, 1002b") << QStringList { "1001a", "1002b" } << "D97A7D25";
    // Swapping the two figures changes the checksum, so order matters.
    QTest::newRow("1002b, 1001a") << QStringList { "1002b", "1001a" } << "799EFE57";
    // A gap between figures gives the same checksum as the list without the gap.
    QTest::newRow("1001a, gap, 1002b") << QStringList { "1001a", "", "1002b" } << "D97A7D25";
    QTest::newRow("1234aa") << QStringList { "1234aa" } << "BB9D4EAB";
    // 1001z and 1002a share a checksum, so the checksum alone cannot tell lists apart.
    QTest::newRow("1001z") << QStringList { "1001z" } << "ED705471";
    QTest::newRow("1002a") << QStringList { "1002a" } << "ED705471";
    QTest::newRow("no exercise") << QStringList {} << "00000000";
}

void tst_ACFigureIdList::checksum()
{
    QFETCH(QStringList, figures);
    QFETCH(QString, expected);
    QCOMPARE(hex(listOf(figures).checksum()), expected);
}

void tst_ACFigureIdList::checksumIgnoresGapPosition()
{
    ACFigureIdList late;
    // Slots 17 and 29 give the same checksum as slots 0 and 1.
    QVERIFY(late.setFigureText(17, "1001a"));
    QVERIFY(late.setFigureText(29, "1002b"));
    QCOMPARE(hex(late.checksum()), QStringLiteral("D97A7D25"));
}

void tst_ACFigureIdList::foreignDisciplineEmptiesSlot()
{
    ACFigureIdList list;
    QVERIFY(list.setFigureText(0, "1001a"));
    QVERIFY(list.setFigureText(1, "1002b"));
    QCOMPARE(list.discipline(), 1);

    // A figure of another discipline is refused, and the slot is emptied rather than left holding
    // 1002b.
    QVERIFY(!list.setFigureText(1, "2001a"));
    QVERIFY(!list.at(1).isValid());
    QCOMPARE(list.discipline(), 1);

    ACFigureIdList empty;
    // An empty list takes its discipline from the first figure it accepts, in any slot.
    QVERIFY(empty.setFigureText(5, "2001a"));
    QCOMPARE(empty.discipline(), 2);
}

void tst_ACFigureIdList::emptyingSlotsRecomputesDiscipline()
{
    ACFigureIdList list;
    QVERIFY(list.setFigureText(0, "1001a"));
    QVERIFY(list.setFigureText(1, "1002b"));
    // Emptying slot 0 reports false but the discipline now comes from slot 1.
    QVERIFY(!list.setFigure(0, ACFigureId()));
    QCOMPARE(list.discipline(), 1);
    // Emptying the last filled slot clears the discipline.
    QVERIFY(!list.setFigureText(1, "not a number"));
    QCOMPARE(list.discipline(), 0);
    QVERIFY(list.hasNoDisci());
    // A list without discipline takes an empty slot without complaint.
    QVERIFY(list.setFigure(3, ACFigureId()));
}

void tst_ACFigureIdList::outOfRangeSlots()
{
    ACFigureIdList list;
    QVERIFY(!list.setFigureText(30, "1001a"));
    QVERIFY(!list.setFigureText(-1, "1001a"));
    QVERIFY(list.hasNoDisci());

    // Reading outside 0 to 29 logs this debug message and returns a null figure instead of
    // failing.
    QTest::ignoreMessage(QtDebugMsg, "return Null figure");
    QVERIFY(!list.at(30).isValid());
    QTest::ignoreMessage(QtDebugMsg, "return Null figure");
    QVERIFY(!list.at(-1).isValid());
}

void tst_ACFigureIdList::acceptsOnlyOwnDiscipline()
{
    ACFigureIdList list;
    QVERIFY(list.accepts(ACFigureId("5001a")));
    // A list without a discipline accepts any id, even a null one. Once it has a discipline, it
    // accepts only ids of that discipline and no null id.
    QVERIFY(list.accepts(ACFigureId()));
    list.setFigureText(0, "1001a");
    QVERIFY(list.accepts(ACFigureId("1999z")));
    QVERIFY(!list.accepts(ACFigureId("5001a")));
    QVERIFY(!list.accepts(ACFigureId()));
}

void tst_ACFigureIdList::equalityIgnoresDiscipline()
{
    const ACFigureIdList a = listOf({ "1001a", "", "1002b" });
    ACFigureIdList b = listOf({ "1001a", "", "1002b" });
    QVERIFY(a == b);
    // Same exercises, other gaps: different lists with the same checksum.
    const ACFigureIdList c = listOf({ "1001a", "1002b" });
    // Equality compares slot by slot, so the same figures in other slots make the lists unequal.
    QVERIFY(a != c);
    QCOMPARE(a.checksum(), c.checksum());
    b.setFigureText(29, "1003c");
    QVERIFY(a != b);
}

void tst_ACFigureIdList::sameChecksumNeedsSameDiscipline()
{
    // 1001z and 2002a feed the same code: equal checksums, other disciplines.
    const ACFigureIdList one = listOf({ "1001z" });
    const ACFigureIdList two = listOf({ "2002a" });
    QCOMPARE(one.checksum(), two.checksum());
    // sameChecksum also compares disciplines, so equal checksums from disciplines 1 and 2 do not
    // count.
    QVERIFY(!one.sameChecksum(two));
    QVERIFY(one.sameChecksum(listOf({ "1002a" })));
    // 1002b gives a different checksum from 1001z, so sharing a discipline is not enough.
    QVERIFY(!one.sameChecksum(listOf({ "1002b" })));
}

void tst_ACFigureIdList::resetEmptiesEverything()
{
    ACFigureIdList list = listOf({ "1001a", "1002b" });
    list.reset();
    QVERIFY(list.hasNoDisci());
    QCOMPARE(list.checksum(), 0u);
    QVERIFY(list == ACFigureIdList());
    // After reset the list takes a new discipline from the next figure it receives.
    QVERIFY(list.setFigureText(0, "6001a"));
    QCOMPARE(list.discipline(), 6);
}

ZELMO_TEST_MAIN(tst_ACFigureIdList)
#include "tst_ACFigureIdList.moc"
