/*
 * Tests DisziplinArtSelector in both of its forms, chosen by the last constructor argument. One
 * form lays radio buttons out in a group box, two rows high. The other is a non-editable combo box
 * named "Disziplin Art". The helper list carries ids out of position order, so a wrong lookup by
 * index shows up as a wrong id. The tests cover how the initial entry is chosen, the fallback to
 * the first entry for unknown ids, and signalDisziChanged firing only when the chosen id really
 * changes. They also cover replacing the list, and empty lists and duplicate names.
 */
#include "ZelmoTest.h"

#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoComboBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

// Returns the first count entries of six; mid clamps, so any count above six gives all six.
QList<TuvoDBString> disciplines(int count)
{
    // Ids by position are 1, 2, 4, 6, 5, 7: from index 2 on, position and id differ, e.g. index 3
    // holds id 6.
    const QList<TuvoDBString> all { { QStringLiteral("1er Kunstradsport"), 1 },
        { QStringLiteral("2er Kunstradsport"), 2 }, { QStringLiteral("4er Kunstradsport"), 4 },
        { QStringLiteral("6er Kunstradsport"), 6 }, { QStringLiteral("1er Einrad"), 5 },
        { QStringLiteral("4er Einrad"), 7 } };
    return all.mid(0, count);
}

QList<QRadioButton *> radioButtons(const DisziplinArtSelector &selector)
{
    // Creation order is list order.
    return selector.findChildren<QRadioButton *>();
}

} // namespace

class TestDisziplinArtSelector : public QObject
{
    Q_OBJECT

private slots:
    void radioButtonsInTwoRows_data();
    void radioButtonsInTwoRows();
    void radioFormChoosesInitialDiscipline_data();
    void radioFormChoosesInitialDiscipline();
    void setDisziAnnouncesOnlyChanges_data();
    void setDisziAnnouncesOnlyChanges();
    void newListKeepsOrReplacesChoice_data();
    void newListKeepsOrReplacesChoice();
    void newListInRadioFormRenamesButtons();
    void clickOnRadioButtonReportsChange();
    void comboFormShowsInitialDiscipline_data();
    void comboFormShowsInitialDiscipline();
    void choosingComboEntryReportsChange();
    void emptyListGivesNoDiscipline_data();
    void emptyListGivesNoDiscipline();
    void duplicateNameReadsFirstDiscipline();
};

void TestDisziplinArtSelector::radioButtonsInTwoRows_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("five") << 5;
    QTest::newRow("six") << 6;
}

void TestDisziplinArtSelector::radioButtonsInTwoRows()
{
    QFETCH(int, count);

    const QList<TuvoDBString> list = disciplines(count);
    DisziplinArtSelector selector(nullptr, list, 1, false);
    QVERIFY(!selector.findChild<QComboBox *>());
    auto *box = selector.findChild<QGroupBox *>();
    QVERIFY(box);
    // The catalogue's "Disziplin:" label, untranslated in tests.
    QCOMPARE(box->title(), QStringLiteral("Disziplin:"));
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    QVERIFY(grid);

    const QList<QRadioButton *> buttons = radioButtons(selector);
    QCOMPARE(buttons.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(buttons.at(i)->text(), list.at(i).text());
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        // Buttons fill columns top to bottom; with five, indexes 0 and 1 sit in column 0, 2 and 3
        // in column 1, and 4 at row 0 of column 2.
        grid->getItemPosition(grid->indexOf(buttons.at(i)), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, i % 2);
        QCOMPARE(column, i / 2);
        // Initial id 1 is the first entry, so only the first button is checked.
        QCOMPARE(buttons.at(i)->isChecked(), i == 0);
    }
    QCOMPARE(selector.getDiszi(), 1);
}

void TestDisziplinArtSelector::radioFormChoosesInitialDiscipline_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("diszi");
    // With the ids 1, 2, 4, 6: id 4 is at index 2. Id 3 is absent and id 0 names none, so both
    // fall back to index 0, id 1.
    QTest::newRow("first") << 1 << 0 << 1;
    QTest::newRow("third") << 4 << 2 << 4;
    QTest::newRow("not in list") << 3 << 0 << 1;
    QTest::newRow("none") << 0 << 0 << 1;
}

void TestDisziplinArtSelector::radioFormChoosesInitialDiscipline()
{
    QFETCH(int, initial);
    QFETCH(int, checked);
    QFETCH(int, diszi);

    DisziplinArtSelector selector(nullptr, disciplines(4), initial, false);
    const QList<QRadioButton *> buttons = radioButtons(selector);
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons.at(i)->isChecked(), i == checked);
    QCOMPARE(selector.getDiszi(), diszi);
    // The initial choice was announced at construction: choosing it again is no change.
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    // Holds for the fallback rows too: the first entry chosen in place of id 3 or 0 is already the
    // remembered choice.
    selector.changed();
    QCOMPARE(spy.count(), 0);
}

void TestDisziplinArtSelector::setDisziAnnouncesOnlyChanges_data()
{
    QTest::addColumn<bool>("combo");
    QTest::newRow("radio") << false;
    QTest::newRow("combo") << true;
}

void TestDisziplinArtSelector::setDisziAnnouncesOnlyChanges()
{
    QFETCH(bool, combo);

    // Initial id 2 among all six ids, run once per form.
    DisziplinArtSelector selector(nullptr, disciplines(6), 2, combo);
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    // Setting the id already chosen announces nothing.
    selector.setDiszi(2);
    QCOMPARE(spy.count(), 0);
    // Id 7 is the last entry, at index 5; it is announced.
    selector.setDiszi(7);
    QCOMPARE(selector.getDiszi(), 7);
    // Unknown: the first entry.
    selector.setDiszi(3);
    QCOMPARE(selector.getDiszi(), 1);
    // The fallback for 3 was announced as 1, not as 3, so setting 1 now is no change. The
    // announcements are therefore 7 from the second call and 1 from the third.
    selector.setDiszi(1);
    QList<int> announced;
    for (const QList<QVariant> &arguments : spy)
        announced.append(arguments.at(0).toInt());
    QCOMPARE(announced, (QList<int> { 7, 1 }));
}

void TestDisziplinArtSelector::newListKeepsOrReplacesChoice_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("announced");
    QTest::addColumn<bool>("widens");

    // Same ids in the same order as the helper list, under longer names.
    const QStringList english { "Single artistic cycling", "Pair artistic cycling", "Artistic cycling 4",
        "Artistic cycling 6", "Single unicycling", "Unicycling 4" };
    const QList<int> all { 1, 2, 4, 6, 5, 7 };
    // Row "translated": id 6 stays chosen at index 3 under its new name, nothing is announced, and
    // the longer names widen the box.
    QTest::newRow("translated") << 6 << english << all << 3 << QList<int>() << true;
    // Row "reordered": id 5 moves to index 0 and stays chosen, nothing is announced, and the short
    // names leave the width as it was.
    QTest::newRow("reordered") << 5 << QStringList { "Einrad", "Einer" } << QList<int> { 5, 1 } << 0 << QList<int>()
                               << false;
    // Row "without it": id 6 is gone from ids 1, 2, 4, so index 0 is chosen and id 1 announced.
    // Row "empty": index -1 and id 0 announced.
    QTest::newRow("without it") << 6 << QStringList(english.mid(0, 3)) << all.mid(0, 3) << 0 << QList<int> { 1 }
                                << true;
    QTest::newRow("without it, first is new")
        << 1 << QStringList { "Zweier" } << QList<int> { 2 } << 0 << QList<int> { 2 } << false;
    QTest::newRow("empty") << 4 << QStringList() << QList<int>() << -1 << QList<int> { 0 } << false;
}

void TestDisziplinArtSelector::newListKeepsOrReplacesChoice()
{
    QFETCH(int, chosen);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, ids);
    QFETCH(int, index);
    QFETCH(QList<int>, announced);
    QFETCH(bool, widens);

    DisziplinArtSelector selector(nullptr, disciplines(6), chosen, true);
    auto *combo = selector.findChild<TuvoComboBox *>(QStringLiteral("Disziplin Art"));
    QVERIFY(combo);
    // The width before the new list is the baseline for the widening check.
    const int width = combo->minimumWidth();
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);

    QList<TuvoDBString> list;
    for (int i = 0; i < names.size(); ++i)
        list.append(TuvoDBString(names.at(i), ids.at(i)));
    selector.setDisziList(list);

    QCOMPARE(combo->count(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(combo->itemText(i), names.at(i));
    QCOMPARE(combo->currentIndex(), index);
    QList<int> seen;
    for (const QList<QVariant> &arguments : spy)
        seen.append(arguments.at(0).toInt());
    QCOMPARE(seen, announced);
    // The box never narrows; longer names widen it.
    QCOMPARE(combo->minimumWidth() > width, widens);
    QVERIFY(combo->minimumWidth() >= width);
}

void TestDisziplinArtSelector::newListInRadioFormRenamesButtons()
{
    // Initial id 4 sits at index 2 of the five.
    DisziplinArtSelector selector(nullptr, disciplines(5), 4, false);
    selector.show();
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    const QStringList english { "Single", "Pair", "Four", "Six", "Unicycle" };
    QList<TuvoDBString> list;
    for (const TuvoDBString &discipline : disciplines(5))
        list.append(TuvoDBString(english.at(list.size()), discipline.id()));
    selector.setDisziList(list);

    const QList<QRadioButton *> buttons = radioButtons(selector);
    QCOMPARE(buttons.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(buttons.at(i)->text(), english.at(i));
    // Renaming keeps the checked button and its id, so nothing is announced.
    QVERIFY(buttons.at(2)->isChecked());
    QCOMPARE(selector.getDiszi(), 4);
    QCOMPARE(spy.count(), 0);

    // A shorter list without the chosen one: its first entry, announced.
    selector.setDisziList({ { QStringLiteral("Pair"), 2 } });
    QCOMPARE(radioButtons(selector).size(), 1);
    QCOMPARE(selector.getDiszi(), 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    // Clicking the single, already checked button adds no announcement.
    QTest::mouseClick(radioButtons(selector).at(0), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void TestDisziplinArtSelector::clickOnRadioButtonReportsChange()
{
    DisziplinArtSelector selector(nullptr, disciplines(5), 1, false);
    selector.show();
    // The window must be exposed before mouse clicks reach the buttons.
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    const QList<QRadioButton *> buttons = radioButtons(selector);

    // The first discipline was reported at construction: clicking it again is no change.
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);

    // Index 3 holds id 6, announced once and read back by getDiszi.
    QTest::mouseClick(buttons.at(3), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 6);
    QCOMPARE(selector.getDiszi(), 6);

    // Clicking the checked button again is no change.
    QTest::mouseClick(buttons.at(3), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);

    // Index 4 holds id 5, not 4.
    QTest::mouseClick(buttons.at(4), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 5);
}

void TestDisziplinArtSelector::comboFormShowsInitialDiscipline_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("diszi");

    QTest::newRow("first") << 1 << 0 << 1;
    // Id 6 is at index 3; ids 3 and 0 fall back to index 0 as in the radio form.
    QTest::newRow("later") << 6 << 3 << 6;
    QTest::newRow("not in list") << 3 << 0 << 1;
    QTest::newRow("none") << 0 << 0 << 1;
}

void TestDisziplinArtSelector::comboFormShowsInitialDiscipline()
{
    QFETCH(int, initial);
    QFETCH(int, index);
    QFETCH(int, diszi);

    const QList<TuvoDBString> list = disciplines(6);
    DisziplinArtSelector selector(nullptr, list, initial, true);
    QVERIFY(!selector.findChild<QGroupBox *>());
    QVERIFY(selector.findChildren<QRadioButton *>().isEmpty());
    auto *combo = selector.findChild<QComboBox *>(QStringLiteral("Disziplin Art"));
    QVERIFY(combo);
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), list.size());
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(combo->itemText(i), list.at(i).text());
    QCOMPARE(combo->currentIndex(), index);
    QCOMPARE(selector.getDiszi(), diszi);
}

void TestDisziplinArtSelector::choosingComboEntryReportsChange()
{
    // Three entries, ids 1, 2, 4; the initial id 2 is shown at index 1.
    DisziplinArtSelector selector(nullptr, disciplines(3), 2, true);
    auto *combo = selector.findChild<QComboBox *>(QStringLiteral("Disziplin Art"));
    QVERIFY(combo);
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);

    // Activating the entry shown since construction is no change.
    emit combo->activated(1);
    QCOMPARE(spy.count(), 0);

    // Down on the closed box moves from index 1 to index 2, id 4, and the selector reports it at
    // once.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 4);

    // Home goes back to index 0, id 1: a second announcement.
    QTest::keyClick(combo, Qt::Key_Home);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 1);
    QCOMPARE(selector.getDiszi(), 1);
}

void TestDisziplinArtSelector::emptyListGivesNoDiscipline_data()
{
    QTest::addColumn<bool>("combo");
    QTest::newRow("radio") << false;
    QTest::newRow("combo") << true;
}

void TestDisziplinArtSelector::emptyListGivesNoDiscipline()
{
    QFETCH(bool, combo);
    // With no entries getDiszi gives 0 whatever id was asked for, and re-reading the choice
    // announces nothing.
    DisziplinArtSelector selector(nullptr, {}, 1, combo);
    QCOMPARE(selector.getDiszi(), 0);
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    selector.changed();
    QCOMPARE(spy.count(), 0);
}

void TestDisziplinArtSelector::duplicateNameReadsFirstDiscipline()
{
    const QList<TuvoDBString> list { { QStringLiteral("Einer"), 1 }, { QStringLiteral("Einer"), 5 },
        { QStringLiteral("Zweier"), 2 } };
    // Id 5 is shown at index 1, yet getDiszi gives 1: it yields the id of the first entry with the
    // shown name.
    DisziplinArtSelector combo(nullptr, list, 5, true);
    QCOMPARE(combo.findChild<QComboBox *>()->currentIndex(), 1);
    QCOMPARE(combo.getDiszi(), 1);

    DisziplinArtSelector radio(nullptr, list, 1, false);
    // Checking the second "Einer" button reads back id 1 in the radio form as well.
    radioButtons(radio).at(1)->setChecked(true);
    QCOMPARE(radio.getDiszi(), 1);
}

ZELMO_TEST_MAIN(TestDisziplinArtSelector)
#include "tst_DisziplinArtSelector.moc"
