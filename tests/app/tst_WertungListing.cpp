/*
 * Tests WertungListing, the tree of training judgements for one sheet with six computed columns
 * and a count of checked rows. init builds a fresh DataFile with one club, one athlete, two sheets
 * of 12000 and 9000 declared points and one competition, and cleanup deletes it, so every test
 * starts from an empty file. addJudgement stores closed judgements straight in the database, and
 * tests then change or delete them there or emit the database's signals by hand. The listing must
 * follow these changes by itself, keeping check marks and the current row, and it must keep its
 * rows when an ExclusiveLock or another program makes the file refuse a read. The helpers find
 * rows through the judgement ID kept in column 0's UserRole data.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "app/WertungListing.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

/** The texts of a row, column 0 to 5. */
QStringList rowTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    // ColumnCount columns, the six whose headers headersAndEmptyStart checks.
    for (int column = 0; column < WertungListing::ColumnCount; ++column)
        texts << item->text(column);
    return texts;
}

/** The IDs of the rows in tree order. */
QList<int> rowIds(const WertungListing &listing)
{
    QList<int> ids;
    for (int i = 0; i < listing.tree()->topLevelItemCount(); ++i)
        ids << listing.tree()->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    // Sorted ascending, so comparisons do not depend on the tree's sort order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Returns the first top-level row whose UserRole data in column 0 equals the ID, or null when
// there is none.
QTreeWidgetItem *rowOf(const WertungListing &listing, int id)
{
    for (int i = 0; i < listing.tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = listing.tree()->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == id)
            return item;
    }
    return nullptr;
}

QString status(const WertungListing &listing)
{
    // The selection count text of the label named listingStatus.
    return listing.findChild<QLabel *>(QStringLiteral("listingStatus"))->text();
}

} // namespace

class TestWertungListing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headersAndEmptyStart();
    void rowShowsTheComputedColumns_data();
    void rowShowsTheComputedColumns();
    void listsTrainingJudgementsOfTheSheet();
    void noSheetEmptiesTheList_data();
    void noSheetEmptiesTheList();
    void changedJudgementRedrawnWithItsCheckMark();
    void newJudgementOfTheSheetAdded();
    void foreignJudgementsNotAdded_data();
    void foreignJudgementsNotAdded();
    void rowTakenOutWhenItNoLongerMatches();
    void rowStaysWhileAnotherProgramHoldsTheFile();
    void removedRowGoesOthersKeepTheirMarks();
    void removalOfAllRefillsTheList();
    void deleteSelectedRemovesFromTheFile();
    void refusedDeletionShowsTheReason();
    void deletionTheFileRefusesIsToldOnce_data();
    void deletionTheFileRefusesIsToldOnce();
    void otherSheetTheFileDoesNotGiveKeepsTheRows();
    void noContextMenuAndNothingOpens();
    void numberColumnsSortByTheirNumbers_data();
    void numberColumnsSortByTheirNumbers();

private:
    /** A training judgement of the sheet, stored closed with its times. */
    int addJudgement(int wbId, int abzugSchw, int abzugAusf, int tactical = 0, int seconds = 0, int wettId = 0);

    // Created in init and deleted in cleanup, so each test function gets its own file.
    DataFile *m_file = nullptr;
    int m_sheet = 0;
    int m_otherSheet = 0;
    int m_competition = 0;
};

void TestWertungListing::init()
{
    m_file = new DataFile;
    QVERIFY(m_file->opened);
    const int club = m_file->addClub(QStringLiteral("RV Musterstadt"));
    const int athlete = m_file->addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), club);
    // 12000 is the sheet's declared points, shown as 120,00; achieved points are this minus the
    // total deduction.
    m_sheet = m_file->addSheet(club, { athlete }, 1, 2, 3, 12000, QStringLiteral("Kür"));
    m_otherSheet = m_file->addSheet(club, { athlete }, 1, 2, 3, 9000, QStringLiteral("Pflicht"));
    m_competition = m_file->addCompetition(QStringLiteral("Bezirksmeisterschaft"));
    QVERIFY(m_sheet > 0 && m_otherSheet > 0 && m_competition > 0);
}

void TestWertungListing::cleanup()
{
    delete m_file;
    m_file = nullptr;
}

int TestWertungListing::addJudgement(int wbId, int abzugSchw, int abzugAusf, int tactical, int seconds, int wettId)
{
    ACJudgementData judgement;
    judgement.WbID = wbId;
    judgement.WettID = wettId;
    // Judgements of a competition get Gericht 1, training judgements 0.
    judgement.Gericht = wettId != 0 ? 1 : 0;
    judgement.State = ACJudgementData::StateClosed;
    judgement.AbzugSchw = abzugSchw;
    judgement.AbzugAusf = abzugAusf;
    // Tactical points are stored as one tactic count with these points in marks[4]; the difficulty
    // column subtracts them.
    if (tactical != 0) {
        judgement.marks[4].taktCount = 1;
        judgement.marks[4].taktPoints = static_cast<uint16_t>(tactical);
    }
    judgement.times.total = seconds;
    // Returns the new judgement's ID.
    return m_file->db.insertJudgement(judgement);
}

void TestWertungListing::headersAndEmptyStart()
{
    WertungListing listing(nullptr, &m_file->db);
    QCOMPARE(listing.tree()->topLevelItemCount(), 0);
    QCOMPARE(listing.sheetId(), 0);
    QCOMPARE(listing.listName(), QStringLiteral("Wertungen"));
    QStringList headers;
    for (int column = 0; column < WertungListing::ColumnCount; ++column)
        headers << listing.tree()->headerItem()->text(column);
    QCOMPARE(headers,
        QStringList({ "Datum / Wettkampf", "Ausführung", "Schwierigkeit", "Gesamtabzug:", "ausgefahren:", "Zeit" }));
    QCOMPARE(listing.tree()->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    // Nothing is checked at the start.
    QCOMPARE(status(listing), QStringLiteral("0 Wertungen ausgewählt"));
}

void TestWertungListing::rowShowsTheComputedColumns_data()
{
    QTest::addColumn<int>("abzugSchw");
    QTest::addColumn<int>("abzugAusf");
    QTest::addColumn<int>("tactical");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("columns");

    // 310 gives execution 3,10; 420 − 150 = 270 gives difficulty 2,70; the total is 580, so 12000
    // − 580 = 11420 is shown as 114,20; 245 s shows as 4:05.
    QTest::newRow("tactical points lower the difficulty deduction")
        << 420 << 310 << 150 << 245 << QStringList({ "3,10", "2,70", "5,80", "114,20", "4:05" });
    // A time of 0 s leaves the time column empty rather than showing 0:00.
    QTest::newRow("no time leaves the time empty")
        << 0 << 120 << 0 << 0 << QStringList({ "1,20", "0,00", "1,20", "118,80", "" });
    // Difficulty 50 − 200 = −150 is not clamped, so the total is −1,50 and achieved is 12000 +
    // 150, shown as 121,50.
    QTest::newRow("more tactical points than deduction")
        << 50 << 0 << 200 << 61 << QStringList({ "0,00", "-1,50", "-1,50", "121,50", "1:01" });
}

void TestWertungListing::rowShowsTheComputedColumns()
{
    QFETCH(int, abzugSchw);
    QFETCH(int, abzugAusf);
    QFETCH(int, tactical);
    QFETCH(int, seconds);
    QFETCH(QStringList, columns);
    const int id = addJudgement(m_sheet, abzugSchw, abzugAusf, tactical, seconds);
    ACJudgementData stored;
    // Read back for its time stamp, which the first column shows as yyyy-MM-dd hh:mm.
    QVERIFY(m_file->db.getJudgementById(stored, id));

    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    QCOMPARE(listing.declaredPoints(), quint16(12000));
    QCOMPARE(listing.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *item = listing.tree()->topLevelItem(0);
    QCOMPARE(item->type(), int(QTreeWidgetItem::UserType));
    QCOMPARE(item->data(0, Qt::UserRole).toInt(), id);
    QCOMPARE(item->checkState(0), Qt::Unchecked);
    QCOMPARE(rowTexts(item), QStringList { stored.timeStamp.toString(QStringLiteral("yyyy-MM-dd hh:mm")) } + columns);
    // The total deduction column is centred.
    QCOMPARE(item->textAlignment(WertungListing::ColTotal), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

void TestWertungListing::listsTrainingJudgementsOfTheSheet()
{
    const int first = addJudgement(m_sheet, 100, 0);
    const int second = addJudgement(m_sheet, 0, 200);
    addJudgement(m_otherSheet, 0, 40);
    // A judgement of the other sheet and a competition judgement of this sheet are both left out.
    addJudgement(m_sheet, 0, 60, 0, 0, m_competition);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    QCOMPARE(rowIds(listing), (QList<int> { first, second }));

    listing.selectWb(m_otherSheet);
    // Choosing another sheet replaces both the rows and the declared points.
    QCOMPARE(listing.declaredPoints(), quint16(9000));
    QCOMPARE(listing.tree()->topLevelItemCount(), 1);
}

void TestWertungListing::noSheetEmptiesTheList_data()
{
    QTest::addColumn<int>("sheet");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -4;
    // Zero, negative and unknown IDs all empty the list and set the points to 0; a refused read
    // instead keeps the rows (see otherSheetTheFileDoesNotGiveKeepsTheRows).
    QTest::newRow("unknown sheet") << 999;
}

void TestWertungListing::noSheetEmptiesTheList()
{
    QFETCH(int, sheet);
    addJudgement(m_sheet, 100, 0);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    QCOMPARE(listing.tree()->topLevelItemCount(), 1);
    listing.selectWb(sheet);
    QCOMPARE(listing.tree()->topLevelItemCount(), 0);
    QCOMPARE(listing.declaredPoints(), quint16(0));
}

void TestWertungListing::changedJudgementRedrawnWithItsCheckMark()
{
    const int id = addJudgement(m_sheet, 100, 0);
    const int other = addJudgement(m_sheet, 0, 20);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    rowOf(listing, id)->setCheckState(0, Qt::Checked);
    listing.tree()->setCurrentItem(rowOf(listing, other));

    ACJudgementData judgement;
    QVERIFY(m_file->db.getJudgementById(judgement, id));
    judgement.AbzugAusf = 330;
    // The update goes only through the database; the listing redraws the row without being called.
    QVERIFY(m_file->db.updateJudgement(judgement));

    QCOMPARE(listing.tree()->topLevelItemCount(), 2);
    QTreeWidgetItem *row = rowOf(listing, id);
    QCOMPARE(row->text(WertungListing::ColExecution), QStringLiteral("3,30"));
    // Deductions 100 + 330 on 12000 give 11570, shown as 115,70.
    QCOMPARE(row->text(WertungListing::ColAchieved), QStringLiteral("115,70"));
    QCOMPARE(row->checkState(0), Qt::Checked);
    QCOMPARE(listing.tree()->currentItem(), rowOf(listing, other));
    // selectedIDs lists the checked rows, not the current one.
    QCOMPARE(listing.selectedIDs(), QList<int> { id });
}

void TestWertungListing::newJudgementOfTheSheetAdded()
{
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    // Added after the sheet was chosen; the new row shows 12000 − 40, as 119,60.
    const int id = addJudgement(m_sheet, 0, 40);
    QCOMPARE(rowIds(listing), QList<int> { id });
    QCOMPARE(rowOf(listing, id)->text(WertungListing::ColAchieved), QStringLiteral("119,60"));
}

void TestWertungListing::foreignJudgementsNotAdded_data()
{
    QTest::addColumn<bool>("otherSheet");
    QTest::addColumn<bool>("inCompetition");
    QTest::newRow("another sheet") << true << false;
    QTest::newRow("a competition of this sheet") << false << true;
}

void TestWertungListing::foreignJudgementsNotAdded()
{
    QFETCH(bool, otherSheet);
    QFETCH(bool, inCompetition);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    // Created and then updated: neither the insert nor the change may add a row to this sheet's
    // list.
    const int id = addJudgement(otherSheet ? m_otherSheet : m_sheet, 0, 40, 0, 0, inCompetition ? m_competition : 0);
    QVERIFY(id > 0);
    ACJudgementData judgement;
    QVERIFY(m_file->db.getJudgementById(judgement, id));
    judgement.AbzugAusf = 80;
    QVERIFY(m_file->db.updateJudgement(judgement));
    QCOMPARE(listing.tree()->topLevelItemCount(), 0);
}

void TestWertungListing::rowTakenOutWhenItNoLongerMatches()
{
    const int id = addJudgement(m_sheet, 0, 40);
    const int stays = addJudgement(m_sheet, 0, 60);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    rowOf(listing, stays)->setCheckState(0, Qt::Checked);
    // Called as after a click, so the listing takes in the check mark set directly.
    listing.itemClicked();

    ACJudgementData judgement;
    QVERIFY(m_file->db.getJudgementById(judgement, id));
    // Moving the judgement to the other sheet makes it no longer match, so its row goes while the
    // checked row stays.
    judgement.WbID = m_otherSheet;
    QVERIFY(m_file->db.updateJudgement(judgement));
    QCOMPARE(rowIds(listing), QList<int> { stays });
    QCOMPARE(rowOf(listing, stays)->checkState(0), Qt::Checked);
}

void TestWertungListing::rowStaysWhileAnotherProgramHoldsTheFile()
{
    const int id = addJudgement(m_sheet, 0, 40);
    const int other = addJudgement(m_sheet, 0, 60);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    rowOf(listing, id)->setCheckState(0, Qt::Checked);
    listing.itemClicked();
    const QStringList shown = rowTexts(rowOf(listing, id));
    // With no busy wait, the reread under the lock fails at once.
    m_file->db.setConnectionBusyTimeout(0);
    {
        ExclusiveLock lock(m_file->path());
        QVERIFY(lock.held);
        // The judgement changed and cannot be read again for the moment.
        emit m_file->db.signalWertungChanged(id);
        // A refused reread is not taken as a deletion: the row keeps its texts, its mark and the
        // count.
        QCOMPARE(rowIds(listing), (QList<int> { id, other }));
        QCOMPARE(rowTexts(rowOf(listing, id)), shown);
        QCOMPARE(rowOf(listing, id)->checkState(0), Qt::Checked);
        QCOMPARE(status(listing), QStringLiteral("1 Wertungen ausgewählt"));
    }
    // A read that succeeds and finds the judgement gone takes its row out.
    QVERIFY(m_file->db.deleteWertung(id));
    QCOMPARE(rowIds(listing), QList<int> { other });
}

void TestWertungListing::removedRowGoesOthersKeepTheirMarks()
{
    const int first = addJudgement(m_sheet, 0, 40);
    const int second = addJudgement(m_sheet, 0, 60);
    const int third = addJudgement(m_sheet, 0, 80);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    rowOf(listing, first)->setCheckState(0, Qt::Checked);
    rowOf(listing, third)->setCheckState(0, Qt::Checked);
    listing.itemClicked();
    QCOMPARE(status(listing), QStringLiteral("2 Wertungen ausgewählt"));

    // Deleting the unchecked middle row leaves both marks and the count of two.
    QVERIFY(m_file->db.deleteWertung(second));
    QCOMPARE(rowIds(listing), (QList<int> { first, third }));
    QCOMPARE(listing.selectedIDs().size(), 2);
    QVERIFY(m_file->db.deleteWertung(third));
    QCOMPARE(rowIds(listing), QList<int> { first });
    // Removing a checked row lowers the count to 1.
    QCOMPARE(status(listing), QStringLiteral("1 Wertungen ausgewählt"));
}

void TestWertungListing::removalOfAllRefillsTheList()
{
    const int first = addJudgement(m_sheet, 0, 40);
    const int second = addJudgement(m_sheet, 0, 60);
    addJudgement(m_otherSheet, 0, 60);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    rowOf(listing, second)->setCheckState(0, Qt::Checked);

    // The rows of a sheet whose judgements all went at once go; the others keep their marks.
    QVERIFY(m_file->db.deleteWertungen(m_otherSheet));
    QCOMPARE(rowIds(listing), (QList<int> { first, second }));
    QCOMPARE(rowOf(listing, second)->checkState(0), Qt::Checked);
    QVERIFY(m_file->db.deleteWertungen(m_sheet));
    QCOMPARE(listing.tree()->topLevelItemCount(), 0);
}

void TestWertungListing::deleteSelectedRemovesFromTheFile()
{
    addJudgement(m_sheet, 0, 40);
    const int second = addJudgement(m_sheet, 0, 60);
    addJudgement(m_sheet, 0, 80);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    // Clicks the select-all button found by its object name.
    QTest::mouseClick(listing.findChild<QPushButton *>(QStringLiteral("selectAllButton")), Qt::LeftButton);
    QCOMPARE(status(listing), QStringLiteral("3 Wertungen ausgewählt"));
    rowOf(listing, second)->setCheckState(0, Qt::Unchecked);

    // Records every message box and answers the confirmation with Yes.
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    listing.delSelected();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(rowIds(listing), QList<int> { second });
    // The file itself holds only the unchecked judgement afterwards.
    QCOMPARE(
        m_file->column(QStringLiteral("SELECT ID FROM wertung ORDER BY ID;")), QStringList { QString::number(second) });
}

void TestWertungListing::refusedDeletionShowsTheReason()
{
    // A judgement of a competition, whose deletion is refused here.
    const int id = addJudgement(m_sheet, 0, 40, 0, 0, m_competition);
    // The listing sits in the training window, whose title the box takes.
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("Training"));
    WertungListing listing(&panel, &m_file->db);
    listing.selectWb(m_sheet);
    RecordingResponder boxes;
    listing.deleteEntry(id);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Training"));
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("Löschen nicht möglich:\n")), qPrintable(boxes.last().text));
    // Something follows the prefix: the reason for the refusal.
    QVERIFY(boxes.last().text.size() > QStringLiteral("Löschen nicht möglich:\n").size());
    // The database's words are never read as markup.
    QCOMPARE(boxes.last().format, Qt::PlainText);
    // The judgement is still in the file.
    QCOMPARE(m_file->countRows("wertung"), 1);
}

void TestWertungListing::deletionTheFileRefusesIsToldOnce_data()
{
    QTest::addColumn<bool>("writer");
    // Another program holds the file exclusively, or only holds a write lock while reads still
    // work.
    QTest::newRow("file held whole") << false;
    QTest::newRow("another program writing") << true;
}

void TestWertungListing::deletionTheFileRefusesIsToldOnce()
{
    QFETCH(bool, writer);
    const QList<int> ids { addJudgement(m_sheet, 0, 40), addJudgement(m_sheet, 0, 60), addJudgement(m_sheet, 0, 80) };
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("Training"));
    WertungListing listing(&panel, &m_file->db);
    listing.selectWb(m_sheet);
    listing.selectAll();
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    // The usual wait is long: a deletion that waited for the lock would show.
    m_file->db.setConnectionBusyTimeout(30000);
    // Holds the file until reset, so the count below can be read.
    auto other = otherProgramHolding(writer ? Held::Writer : Held::Exclusive, m_file->path());
    QVERIFY(other->held);
    // The first deletion meets the lock (a file held whole already at its look at the judgement);
    // the others are not tried.
    if (writer)
        expectSqlFailure(QRegularExpression(QStringLiteral("SQL FAILED.*DELETE")));

    const qint64 elapsed = millisecondsOf([&] { listing.delSelected(); });
    // Even with a 30000 ms busy timeout the deletion returns quickly, so it did not wait for the
    // lock.
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));

    // The question, then one refusal for all three, in the in-use sentence.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().title, QStringLiteral("Training"));
    QCOMPARE(boxes.last().text, QStringLiteral("Löschen nicht möglich:\n") + TuvoDB::inUseText());
    // All three rows and their marks stay, since none was deleted.
    QCOMPARE(rowIds(listing), ids);
    QCOMPARE(status(listing), QStringLiteral("3 Wertungen ausgewählt"));
    other.reset();
    QCOMPARE(m_file->countRows("wertung"), 3);
}

void TestWertungListing::otherSheetTheFileDoesNotGiveKeepsTheRows()
{
    const int id = addJudgement(m_sheet, 0, 40);
    addJudgement(m_otherSheet, 0, 60);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    const QStringList shown = rowTexts(rowOf(listing, id));
    m_file->db.setConnectionBusyTimeout(0);
    {
        ExclusiveLock lock(m_file->path());
        QVERIFY(lock.held);
        // The other sheet's judgements cannot be read: no empty list, the sheet shown stays.
        QVERIFY(!listing.selectWb(m_otherSheet));
        // All judgements went at once, but the list cannot be read again: its rows stay.
        emit m_file->db.signalWertungRemoved(0);
    }
    QCOMPARE(listing.sheetId(), m_sheet);
    QCOMPARE(listing.declaredPoints(), quint16(12000));
    QCOMPARE(rowIds(listing), QList<int> { id });
    // After the lock, sheet, points, rows and their texts are all unchanged.
    QCOMPARE(rowTexts(rowOf(listing, id)), shown);
}

void TestWertungListing::noContextMenuAndNothingOpens()
{
    const int id = addJudgement(m_sheet, 0, 40);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    listing.tree()->setCurrentItem(rowOf(listing, id));
    // Opening a row does nothing and returns false.
    QVERIFY(!listing.openEntry(id, false));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    // The context menu event is sent straight to the listing: no popup may open, and it is
    // accepted so it goes no further.
    QApplication::sendEvent(&listing, &event);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(event.isAccepted());
}

void TestWertungListing::numberColumnsSortByTheirNumbers_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // Sorted by value, not text: as text "10,20" would come before "9,80".
    QTest::newRow("points achieved") << int(WertungListing::ColAchieved)
                                     << QStringList({ "-1,00", "9,80", "10,20", "118,00" });
    // The empty time of 0 s sorts first, and 10:00 after 9:59.
    QTest::newRow("time") << int(WertungListing::ColTime) << QStringList({ "", "0:59", "9:59", "10:00" });
}

void TestWertungListing::numberColumnsSortByTheirNumbers()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    // Deductions of 121,00, 2,00, 110,20 and 109,80 on 120,00 declared points; times of 0, 599, 600 and 59 s.
    addJudgement(m_sheet, 12100, 0, 0, 0);
    addJudgement(m_sheet, 200, 0, 0, 599);
    addJudgement(m_sheet, 11020, 0, 0, 600);
    addJudgement(m_sheet, 10980, 0, 0, 59);
    WertungListing listing(nullptr, &m_file->db);
    listing.selectWb(m_sheet);
    // Sorting is done by the tree itself, so the listing's rows must compare by their numbers.
    listing.tree()->sortByColumn(column, Qt::AscendingOrder);
    QStringList shown;
    for (int i = 0; i < listing.tree()->topLevelItemCount(); ++i)
        shown << listing.tree()->topLevelItem(i)->text(column);
    QCOMPARE(shown, ascending);
}

ZELMO_TEST_MAIN(TestWertungListing)
#include "tst_WertungListing.moc"
