/*
 * Tests figure records, figure lists and the figure filter, with each slot building its own
 * objects. A figure is valid only with both a valid number and text, and clear() resets every
 * field. The list is searched by number from an optional start index and survives a round trip
 * through QVariant. The filter's defaults and its handling of disciplines outside range are fixed
 * here.
 */
#include "ZelmoTest.h"

#include "rulebook/ACFigure.h"
#include "rulebook/ACFigureFilter.h"
#include "rulebook/ACFigureList.h"

class tst_ACFigure : public QObject
{
    Q_OBJECT

private slots:
    void clearAndValidity();
    void listFindsByNumber();
    void newFilterMatchesEverything();
    void filterDisciplineOutsideRangeCountsAsZero();
};

void tst_ACFigure::clearAndValidity()
{
    ACFigure figure(ACFigureId("1017b"), QStringLiteral("Lenkersitz Steiger"), 2.5);
    QVERIFY(figure.isValid());
    QVERIFY(figure == ACFigureId("1017b"));

    ACFigure noText(ACFigureId("1017b"), QString(), 1.0);
    // Missing text alone makes the figure invalid, even with a valid number.
    QVERIFY(!noText.isValid());
    ACFigure noNumber(ACFigureId("bogus"), QStringLiteral("text"), 1.0);
    // "bogus" fails the number format, so non-empty text cannot make the figure valid.
    QVERIFY(!noNumber.isValid());

    figure.clear();
    QVERIFY(!figure.isValid());
    QVERIFY(!figure.number.isValid());
    QVERIFY(figure.text.isEmpty());
    QCOMPARE(figure.value, 0.0);
}

void tst_ACFigure::listFindsByNumber()
{
    ACFigureList list;
    list << ACFigure(ACFigureId("1001a"), QStringLiteral("a"), 0.5)
         << ACFigure(ACFigureId("1002b"), QStringLiteral("b"), 1.0)
         << ACFigure(ACFigureId("1002b"), QStringLiteral("c"), 1.5);
    QCOMPARE(list.indexOf(ACFigureId("1002b")), 1);
    // Starting at index 2 skips the first "1002b" and finds the duplicate, so duplicates stay
    // reachable.
    QCOMPARE(list.indexOf(ACFigureId("1002b"), 2), 2);
    QCOMPARE(list.indexOf(ACFigureId("1001a")), 0);
    QCOMPARE(list.indexOf(ACFigureId("1003a")), -1);
    QVERIFY(list.contains(ACFigureId("1001a")));
    // A null id is never found, so an empty number cannot match a real entry.
    QVERIFY(!list.contains(ACFigureId()));

    // The list travels by value through queued signals.
    const QVariant carried = QVariant::fromValue(list);
    QCOMPARE(carried.value<ACFigureList>().size(), 3);
}

void tst_ACFigure::newFilterMatchesEverything()
{
    const ACFigureFilter filter;
    QVERIFY(filter.numberPrefix.isEmpty());
    QCOMPARE(filter.discipline, 0);
    QVERIFY(filter.textPart.isEmpty());
    QCOMPARE(filter.valueFrom, 0.0);
    QCOMPARE(filter.valueTo, 0.0);
    QCOMPARE(filter.exactValue, 0.0);
}

void tst_ACFigure::filterDisciplineOutsideRangeCountsAsZero()
{
    ACFigureFilter filter;
    filter.discipline = 8;
    // Eight is one past the highest accepted value, 7, so it falls back to 0 just like a negative
    // value.
    QCOMPARE(filter.effectiveDiscipline(), 0);
    filter.discipline = -1;
    QCOMPARE(filter.effectiveDiscipline(), 0);
    filter.discipline = 7;
    QCOMPARE(filter.effectiveDiscipline(), 7);
}

ZELMO_TEST_MAIN(tst_ACFigure)
#include "tst_ACFigure.moc"
