/*
 * Tests the judging table widget: its fixed 32-row, 9-column layout, how it shows exercises from a
 * current sheet or from an older Wertungsbogen object, how mark records appear with zero fields
 * left blank, how rows are marked by click or key and coloured, and how the selection colour
 * chooser, font changes and size hint behave. initTestCase sets up one DataFile, one athlete and a
 * generated ReglementDB rule book, which the sheet-building tests share. Most tests build a fresh
 * WertungTable and call fillCells first, because marking and colouring act on cells that must
 * already exist. The helpers read texts and backgrounds and return "<no cell>" or an invalid
 * QColor for absent items, so a missing cell never passes for an empty one.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "RecordingChooser.h"
#include "judging/WertungTable.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "sheets/ACCompetitorSheet.h"
#include "sheets/Wertungsbogen.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Background the tests expect on every cell, columns 0 to 8, of a marked row.
const QColor kMarked(0xCC, 0xCC, 0xFF);
// Background expected on the exercise cells, columns 0 to 2, of a row that is not marked.
const QColor kLightGray(QStringLiteral("lightgray"));
// Default background of the mark cells, columns 3 to 8, after resetColours or unmarking.
const QColor kWhite(QStringLiteral("white"));

// Returns "<no cell>" when no item exists, so a never-created cell can be told apart from one with
// empty text.
QString cell(const QTableWidget &table, int row, int column)
{
    const QTableWidgetItem *item = table.item(row, column);
    return item ? item->text() : QStringLiteral("<no cell>");
}

// The range is inclusive: first 0 and last 2 give three texts, one per exercise column.
QStringList rowTexts(const QTableWidget &table, int row, int first, int last)
{
    QStringList texts;
    for (int column = first; column <= last; ++column)
        texts << cell(table, row, column);
    return texts;
}

// An absent item gives an invalid QColor, which differs from every valid colour, so rowColoured
// fails on a missing cell.
QColor background(const QTableWidget &table, int row, int column)
{
    const QTableWidgetItem *item = table.item(row, column);
    return item ? item->background().color() : QColor();
}

/** True when every cell of the row from first to last has the background colour. */
bool rowColoured(const QTableWidget &table, int row, int first, int last, const QColor &colour)
{
    // Stops at the first cell whose colour differs.
    for (int column = first; column <= last; ++column)
        if (background(table, row, column) != colour)
            return false;
    return true;
}

/** Every cell made, as the judging screen does when it loads a sheet and its judgement. */
void fillCells(WertungTable &table)
{
    // With empty data, the figures and the judgement calls still set up the cells, and
    // resetColours then gives them their default colours.
    table.displayFigures(ACFigureList());
    table.displayJudgement(ACJudgementData());
    table.resetColours();
}

/** Records what the user pointed at while the chooser was open, as the table showed it then. */
class WatchingChooser : public RecordingChooser
{
public:
    // The table is not owned, so it must outlive the chooser.
    explicit WatchingChooser(WertungTable *table) : m_table(table) { }
    QColor chooseColour(const ColourChooserRequest &request) override
    {
        // The base class answers first; reading the table only afterwards captures the colours
        // that the last colour pointed at left in place, before the caller acts on the answer.
        const QColor answer = RecordingChooser::chooseColour(request);
        backgroundWhileOpen = m_table->selectionBackground();
        textWhileOpen = m_table->selectionTextColour();
        return answer;
    }
    QColor backgroundWhileOpen;
    QColor textWhileOpen;

private:
    WertungTable *m_table;
};

} // namespace

// QtTest runs initTestCase before the other slots and cleanupTestCase after them, so every test
// sees the athlete and the rule book.
class TestWertungTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void layoutOfRowsAndColumns();
    void sheetOfEightExercisesFillsItsRows();
    void olderSheetShowsItsExercises();
    void olderSheetLanguageOnlyKeepsRowAndColours();
    void olderSheetAsksNothingOfTheDataFile();
    void nullOlderSheetChangesNothing();
    void marksShownWithBlankZeros();
    void oneRowOrAllRefreshed_data();
    void oneRowOrAllRefreshed();
    void olderRecordShownLikeJudgement();
    void clickMarksRowKeepingCurrentRow();
    void markKeyMarksCurrentRow();
    void markBackgroundAndReset();
    void colourChooserCancelledRestoresColour_data();
    void colourChooserCancelledRestoresColour();
    void colourChooserAcceptedKeepsChoice();
    void fontChangeResizesColumns();
    void hiddenColumnsLeaveSizeHint();
    void lineSeparatesMarks();

private:
    /** The athlete's sheet "Alt" as the older sheet object takes it: the exercises in their slots, "" an empty one. */
    Starter_t olderSheet(const QStringList &exercises)
    {
        // Builds a stored sheet named "Alt" for the single athlete added in initTestCase.
        ACCompetitorData competitor = m_file.makeSheet(1, { m_athlete }, 1, 2, 3, 0, QStringLiteral("Alt"));
        for (int i = 0; i < exercises.size(); ++i) {
            // An empty string leaves its slot without a figure, so { "1001a", "", "1017b" } gives
            // a gap in slot 1.
            if (!exercises.at(i).isEmpty())
                competitor.setFigure(i, exercises.at(i));
        }
        Starter_t starter;
        // Converts to the Starter_t form that the Wertungsbogen constructor takes.
        competitor.toStarter(starter);
        return starter;
    }

    // Opened on construction; initTestCase verifies that before anything uses it.
    DataFile m_file;
    // Holds the generated rule book file.
    QTemporaryDir m_dir;
    // Supplies the exercise texts and points that the table shows.
    ReglementDB m_book;
    // Zero until initTestCase stores the new athlete's id.
    int m_athlete = 0;
};

void TestWertungTable::initTestCase()
{
    QVERIFY(m_file.opened);
    QString error;
    const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
    // A freshly written rule book makes the exercise texts compared later, such as "Kreis
    // vorwärts", known; QVERIFY2 reports the error text if writing fails.
    QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), RuleBookOptions(), &error), qPrintable(error));
    QVERIFY(m_book.open(bookFile, true));
    const int club = m_file.addClub(QStringLiteral("RV Musterstadt"));
    m_athlete = m_file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), club, 2, QDate(1990, 4, 4));
    // A positive id shows that the insert worked; every makeSheet call uses it.
    QVERIFY(m_athlete > 0);
}

void TestWertungTable::cleanupTestCase()
{
    // Closed here, before the test object and its temporary directory are destroyed.
    m_book.close();
}

void TestWertungTable::layoutOfRowsAndColumns()
{
    WertungTable table;
    // Row 0 and row 31 carry blank vertical headers, while rows 1 to 30 are numbered; the data
    // tags call them the A row and the E row.
    QCOMPARE(table.rowCount(), 32);
    QCOMPARE(table.columnCount(), 9);
    QStringList headers;
    for (int column = 0; column < table.columnCount(); ++column)
        headers << table.horizontalHeaderItem(column)->text();
    // Three exercise columns, followed by six mark columns, 3 to 8.
    QCOMPARE(headers, QStringList({ "Übungs\nNr.", "Übungstext", "Punkte", "T", "%", "X", "~", "|", "O" }));
    QCOMPARE(table.verticalHeaderItem(0)->text(), QStringLiteral(" "));
    QCOMPARE(table.verticalHeaderItem(1)->text(), QStringLiteral("1"));
    QCOMPARE(table.verticalHeaderItem(30)->text(), QStringLiteral("30"));
    QCOMPARE(table.verticalHeaderItem(31)->text(), QStringLiteral(" "));
    // The exercise text column takes the spare width, while the % column keeps a fixed width.
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(4), QHeaderView::Fixed);
    // With no focus and no edit triggers the table only displays; the current row changes through
    // setCurrentCell or clicks.
    QCOMPARE(table.focusPolicy(), Qt::NoFocus);
    QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table.selectionMode(), QAbstractItemView::SingleSelection);
    // The A row's exercise cells exist, empty and grey.
    QCOMPARE(rowTexts(table, 0, 0, 2), QStringList({ "", "", "" }));
    QVERIFY(rowColoured(table, 0, 0, 2, kLightGray));
    // The default selection colour is also written into the style sheet; the chooser tests compare
    // against both.
    QCOMPARE(table.selectionBackground(), QColor(QStringLiteral("#6c95c8")));
    QCOMPARE(table.styleSheet(),
        QStringLiteral("QTableWidget::item:selected{ background-color: #6c95c8; color: #ffffff; }"));
}

void TestWertungTable::sheetOfEightExercisesFillsItsRows()
{
    const QStringList exercises { "1001a", "1001b", "1002a", "1017b", "1018a", "1020a", "1101a", "1205a" };
    ACCompetitorData competitor = m_file.makeSheet(1, { m_athlete }, 1, 2, 3, 0, QStringLiteral("Kür"));
    for (int i = 0; i < exercises.size(); ++i)
        competitor.setFigure(i, exercises.at(i));
    // The sheet must be stored before ACCompetitorSheet reads it; a positive id means the insert
    // worked.
    QVERIFY(m_file.db.insertACCompetitor(competitor) > 0);
    ACCompetitorSheet sheet(&m_file.db, competitor, &m_book, Competition());
    ACFigureList figures;
    // Resolves the exercise numbers against the rule book into figures that carry texts and
    // points.
    sheet.getFigures(figures);

    WertungTable table;
    // Figure i goes to row i + 1, so eight figures fill rows 1 to 8.
    table.displayFigures(figures);
    // Points appear with a decimal comma and two places: 1.2 becomes "1,20".
    QCOMPARE(rowTexts(table, 1, 0, 2), QStringList({ "1001a", "Kreis vorwärts", "1,20" }));
    QCOMPARE(rowTexts(table, 4, 0, 2), QStringList({ "1017b", "Spirale 'Schnecke' einhändig", "3,40" }));
    QCOMPARE(rowTexts(table, 8, 0, 2), QStringList({ "1205a", "Doppeldrehung am Platz", "3,00" }));
    for (int row = 1; row <= 8; ++row)
        QCOMPARE(cell(table, row, 0), exercises.at(row - 1));
    // Row 0 and rows after the last figure stay empty, but their cells exist.
    for (int row : { 0, 9, 20, 30, 31 })
        QCOMPARE(rowTexts(table, row, 0, 2), QStringList({ "", "", "" }));
    // Exercise cells: dark text, number and points centred, the text left.
    QCOMPARE(table.item(1, 0)->foreground().color(), QColor(Qt::black));
    QCOMPARE(table.item(1, 0)->textAlignment(), int(Qt::AlignCenter));
    // Only the text column is left-aligned, not centred.
    QVERIFY(!(table.item(1, 1)->textAlignment() & Qt::AlignHCenter));

    // A shorter sheet afterwards empties the rows it no longer fills.
    ACFigureList two;
    two << figures.at(0) << figures.at(1);
    // Rows 1 and 2 keep figures, and row 3 onwards, filled earlier, must now be cleared.
    table.displayFigures(two);
    QCOMPARE(cell(table, 2, 0), QStringLiteral("1001b"));
    QCOMPARE(rowTexts(table, 3, 0, 2), QStringList({ "", "", "" }));
}

void TestWertungTable::olderSheetShowsItsExercises()
{
    Starter_t starter = olderSheet({ "1001a", "", "1017b" });

    WertungTable table;
    // Current row 7, a mark and a yellow mark background are set up so the test can show that
    // setWb resets all three.
    fillCells(table);
    table.setCurrentCell(7, 0);
    table.mark(true);
    table.setMarkBackground(QColor(QStringLiteral("yellow")));
    Wertungsbogen sheet(&m_file.db, &starter, &m_book);
    // Without the second argument setWb reloads fully: the current row goes back to 0, marks are
    // cleared and mark cells turn white despite the yellow.
    table.setWb(&sheet);
    QCOMPARE(rowTexts(table, 1, 0, 2), QStringList({ "1001a", "Kreis vorwärts", "1,20" }));
    // Rows follow slots and are not packed: the empty slot 1 leaves row 2 blank, and slot 2 fills
    // row 3.
    QCOMPARE(rowTexts(table, 2, 0, 2), QStringList({ "", "", "" }));
    QCOMPARE(rowTexts(table, 3, 0, 2), QStringList({ "1017b", "Spirale 'Schnecke' einhändig", "3,40" }));
    QCOMPARE(table.currentRow(), 0);
    QVERIFY(!table.isMarked(7));
    QVERIFY(rowColoured(table, 7, 3, 8, kWhite));

    // Without a rule book the sheet has no exercise texts to show.
    Wertungsbogen withoutBook(&m_file.db, &starter, nullptr);
    QCOMPARE(withoutBook.reglement(), nullptr);
    table.setWb(&withoutBook);
    for (int row : { 1, 3 })
        QCOMPARE(rowTexts(table, row, 0, 2), QStringList({ "", "", "" }));
}

void TestWertungTable::olderSheetLanguageOnlyKeepsRowAndColours()
{
    Starter_t starter = olderSheet({ "1002a" });
    WertungTable table;
    fillCells(table);
    table.setCurrentCell(7, 0);
    table.mark(true);
    Wertungsbogen sheet(&m_file.db, &starter, &m_book);
    // With true the exercise texts are replaced, but current row 7 and its mark remain.
    table.setWb(&sheet, true);
    QCOMPARE(cell(table, 1, 0), QStringLiteral("1002a"));
    QCOMPARE(table.currentRow(), 7);
    QVERIFY(table.isMarked(7));
}

void TestWertungTable::olderSheetAsksNothingOfTheDataFile()
{
    ACTeamData team;
    team.diszi = 1;
    team.addAthletes({ m_athlete });
    team.setName(QStringLiteral("Einzel"));
    QVERIFY(m_file.db.insertTeam(team) > 0);
    ACCompetitorData competitor = m_file.makeSheet(1, { m_athlete }, 1, 2, 3, 0, QStringLiteral("Alt"));
    // Linking a team gives the sheet a team id that a lookup could need.
    competitor.team.ID = team.ID;
    competitor.setFigure(0, QStringLiteral("1002a"));
    Starter_t starter;
    competitor.toStarter(starter);
    Wertungsbogen sheet(&m_file.db, &starter, &m_book);
    // The team id survives the round trip through Starter_t.
    QCOMPARE(ACCompetitorData(sheet.starter()).team.ID, team.ID);

    // Another program holds the data file: the exercises show all the same, nothing waits on it.
    ExclusiveLock lock(m_file.path());
    QVERIFY(lock.held);
    const quint64 locks = m_file.db.lockFailures();
    WertungTable table;
    table.setWb(&sheet);
    // An unchanged counter shows that setWb made no attempt on the locked file.
    QCOMPARE(m_file.db.lockFailures(), locks);
    QCOMPARE(rowTexts(table, 1, 0, 2), QStringList({ "1002a", "Achter im Stand", "2,00" }));
}

void TestWertungTable::nullOlderSheetChangesNothing()
{
    WertungTable table;
    fillCells(table);
    ACFigureList figures;
    // A hand-made figure, so no rule book is involved; 1.2 points shows as "1,20".
    figures << ACFigure(ACFigureId("1001a"), QStringLiteral("Kreis"), 1.2);
    table.displayFigures(figures);
    table.setCurrentCell(5, 0);
    table.mark(true);
    // Both overloads with null must leave texts, the current row and the mark as they were.
    table.setWb(nullptr);
    table.setWb(nullptr, false);
    QCOMPARE(rowTexts(table, 1, 0, 2), QStringList({ "1001a", "Kreis", "1,20" }));
    QCOMPARE(table.currentRow(), 5);
    QVERIFY(table.isMarked(5));
}

void TestWertungTable::marksShownWithBlankZeros()
{
    ACJudgementData judgement;
    // A marks index equals a table row, so marks[0] shows in the A row.
    judgement.marks[0].X = 2;
    MarkRecord &row3 = judgement.marks[3];
    // A taktCount of 2 shows as "+2" in the T column; P goes to %, X to X, S to | and, in row 31,
    // W to ~ and O to O.
    row3.taktCount = 2;
    row3.P = 10;
    row3.X = 1;
    row3.S = 3;
    judgement.marks[31].O = 1;
    judgement.marks[31].W = 4;

    WertungTable table;
    table.displayJudgement(judgement);
    // Zero fields show blank rather than "0".
    QCOMPARE(rowTexts(table, 3, 3, 8), QStringList({ "+2", "10", "1", "", "3", "" }));
    QCOMPARE(rowTexts(table, 0, 3, 8), QStringList({ "", "", "2", "", "", "" }));
    QCOMPARE(rowTexts(table, 31, 3, 8), QStringList({ "", "", "", "4", "", "1" }));
    // A row without any mark data is blank in all six mark columns.
    QCOMPARE(rowTexts(table, 10, 3, 8), QStringList({ "", "", "", "", "", "" }));
    QCOMPARE(table.item(3, 3)->textAlignment(), int(Qt::AlignCenter));
}

void TestWertungTable::oneRowOrAllRefreshed_data()
{
    // seqNo selects the single row to refresh; values outside 0 to 31 refresh every row.
    QTest::addColumn<int>("seqNo");
    QTest::addColumn<QList<int>>("refreshed");
    QTest::newRow("row 5") << 5 << QList<int> { 5 };
    QTest::newRow("A row") << 0 << QList<int> { 0 };
    QTest::newRow("E row") << 31 << QList<int> { 31 };
    // For -1 and 32 all five rows filled below must change.
    QTest::newRow("-1: all") << -1 << QList<int> { 0, 4, 5, 6, 31 };
    QTest::newRow("32: all") << 32 << QList<int> { 0, 4, 5, 6, 31 };
}

void TestWertungTable::oneRowOrAllRefreshed()
{
    QFETCH(int, seqNo);
    QFETCH(QList<int>, refreshed);

    ACJudgementData before;
    for (int row : { 0, 4, 5, 6, 31 })
        before.marks[row].X = 1;
    WertungTable table;
    table.displayJudgement(before);

    ACJudgementData after;
    for (int row : { 0, 4, 5, 6, 31 })
        after.marks[row].X = 7;
    // Every row held X = 1 before and X = 7 now; with seqNo 5 only row 5 shows "7", and rows 0, 4,
    // 6 and 31 still show "1".
    table.displayJudgement(after, seqNo);
    for (int row : { 0, 4, 5, 6, 31 })
        QCOMPARE(cell(table, row, WertungTable::ColX), refreshed.contains(row) ? "7" : "1");
}

void TestWertungTable::olderRecordShownLikeJudgement()
{
    ACJudgementData judgement;
    judgement.marks[2].W = 3;
    judgement.marks[2].P = 50;
    // Converts to the older record type that updateWertung takes.
    Wertung_t record = judgement.toWertung();

    WertungTable table;
    // A null record creates nothing: the fresh table has no mark cell in row 2.
    table.updateWertung(nullptr, 2);
    QCOMPARE(cell(table, 2, WertungTable::ColWelle), QStringLiteral("<no cell>"));
    table.updateWertung(&record, 2);
    // The record shows exactly as the judgement would: P = 50 under % and W = 3 under ~.
    QCOMPARE(rowTexts(table, 2, 3, 8), QStringList({ "", "50", "", "3", "", "" }));
}

void TestWertungTable::clickMarksRowKeepingCurrentRow()
{
    WertungTable table;
    fillCells(table);
    // Tall enough that all 32 rows, plus space below the last one, lie inside the viewport.
    table.resize(600, 2000);
    table.show();
    // Row positions are only reliable once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setCurrentCell(3, 0);
    auto clickRow = [&table](int row) {
        // x = 50 falls in column 0; y lies 3 pixels below the top of the row.
        QTest::mouseClick(
            table.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, table.rowViewportPosition(row) + 3));
    };

    clickRow(7);
    QVERIFY(table.isMarked(7));
    QVERIFY(rowColoured(table, 7, 0, 8, kMarked));
    // A click toggles the mark but does not move the current row.
    QCOMPARE(table.currentRow(), 3);

    // A second click on the same row unmarks it and restores both default colours.
    clickRow(7);
    QVERIFY(!table.isMarked(7));
    QVERIFY(rowColoured(table, 7, 0, 2, kLightGray));
    QVERIFY(rowColoured(table, 7, 3, 8, kWhite));
    QCOMPARE(table.currentRow(), 3);

    // Below the last row: nothing.
    const int belowLast = table.rowViewportPosition(31) + table.rowHeight(31) + 10;
    // Ensures the click lands inside the viewport, on empty space rather than outside the widget.
    QVERIFY(belowLast < table.viewport()->height());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, belowLast));
    for (int row = 0; row < 32; ++row)
        QVERIFY(!table.isMarked(row));
    QCOMPARE(table.currentRow(), 3);
}

void TestWertungTable::markKeyMarksCurrentRow()
{
    WertungTable table;
    fillCells(table);
    // Before any current row is set, mark(true) marks no row.
    table.mark(true);
    for (int row = 0; row < 32; ++row)
        QVERIFY(!table.isMarked(row));

    table.setCurrentCell(4, 0);
    // mark(false) on an unmarked row changes nothing.
    table.mark(false);
    QVERIFY(!table.isMarked(4));
    QVERIFY(rowColoured(table, 4, 3, 8, kWhite));
    table.mark(true);
    QVERIFY(table.isMarked(4));
    QVERIFY(rowColoured(table, 4, 0, 8, kMarked));
    // Unlike a click, mark(true) does not toggle: a second call keeps the row marked.
    table.mark(true);
    QVERIFY(table.isMarked(4));
    table.mark(false);
    QVERIFY(!table.isMarked(4));
    QVERIFY(rowColoured(table, 4, 0, 2, kLightGray));
}

void TestWertungTable::markBackgroundAndReset()
{
    WertungTable table;
    fillCells(table);
    table.setCurrentCell(6, 0);
    table.mark(true);
    table.setMarkBackground(QColor(QStringLiteral("yellow")));
    // The mark background reaches the mark cells of unmarked rows only; exercise cells stay grey
    // and the marked row 6 keeps kMarked.
    QVERIFY(rowColoured(table, 2, 3, 8, QColor(QStringLiteral("yellow"))));
    QVERIFY(rowColoured(table, 2, 0, 2, kLightGray));
    QVERIFY(rowColoured(table, 6, 0, 8, kMarked));

    // New cells take the background too.
    ACJudgementData judgement;
    judgement.marks[9].X = 1;
    table.setMarkBackground(QColor(0xFF, 0xB8, 0xB8));
    // Cells created after setMarkBackground take the current mark background.
    table.displayJudgement(judgement);
    QCOMPARE(background(table, 9, WertungTable::ColX), QColor(0xFF, 0xB8, 0xB8));

    // resetColours clears marks and restores white and grey, whatever mark background was set.
    table.resetColours();
    QVERIFY(!table.isMarked(6));
    for (int row : { 2, 6, 9 }) {
        QVERIFY(rowColoured(table, row, 3, 8, kWhite));
        QVERIFY(rowColoured(table, row, 0, 2, kLightGray));
    }
}

void TestWertungTable::colourChooserCancelledRestoresColour_data()
{
    // true exercises the background chooser, false the text colour chooser.
    QTest::addColumn<bool>("background");
    QTest::newRow("background") << true;
    QTest::newRow("text") << false;
}

void TestWertungTable::colourChooserCancelledRestoresColour()
{
    QFETCH(bool, background);
    WertungTable table;
    const QColor startBackground = table.selectionBackground();
    const QColor startText = table.selectionTextColour();
    const QString startSheet = table.styleSheet();
    WatchingChooser chooser(&table);
    // Red, then green, then dark blue are pointed at before the chooser is cancelled, so dark blue
    // is the last colour previewed.
    chooser.cancelColour({ Qt::red, Qt::green, Qt::darkBlue });

    if (background)
        table.selectSelectedLineBackground();
    else
        table.selectSelectedLineTextcolor();

    QCOMPARE(chooser.colourRequests.size(), 1);
    // The chooser opens on the current colour of the kind being chosen.
    QCOMPARE(chooser.colourRequests.at(0).initial, background ? startBackground : startText);
    // The colour pointed at last showed while the chooser was open, the other colour stayed.
    QCOMPARE(chooser.backgroundWhileOpen, background ? QColor(Qt::darkBlue) : startBackground);
    QCOMPARE(chooser.textWhileOpen, background ? startText : QColor(Qt::darkBlue));
    // After a cancel, both colours and the style sheet match their starting values.
    QCOMPARE(table.selectionBackground(), startBackground);
    QCOMPARE(table.selectionTextColour(), startText);
    QCOMPARE(table.styleSheet(), startSheet);
}

void TestWertungTable::colourChooserAcceptedKeepsChoice()
{
    WertungTable table;
    RecordingChooser chooser;
    // Red is pointed at first, then the given colour is accepted.
    chooser.answerColour(QColor(QStringLiteral("#204a87")), { Qt::red });
    table.selectSelectedLineBackground();
    chooser.answerColour(QColor(QStringLiteral("#fce94f")));
    table.selectSelectedLineTextcolor();
    QCOMPARE(table.selectionBackground(), QColor(QStringLiteral("#204a87")));
    QCOMPARE(table.selectionTextColour(), QColor(QStringLiteral("#fce94f")));
    // The style sheet is rebuilt from both chosen colours in lower-case #rrggbb form.
    QCOMPARE(table.styleSheet(),
        QStringLiteral("QTableWidget::item:selected{ background-color: #204a87; color: #fce94f; }"));
}

void TestWertungTable::fontChangeResizesColumns()
{
    WertungTable table;
    // Counts colWidthChanged emissions caused by the font change.
    QSignalSpy widths(&table, &WertungTable::colWidthChanged);
    QFont large = table.font();
    large.setPointSize(large.pointSize() * 2);
    const int smallX = table.columnWidth(WertungTable::ColX);
    const int smallRow = table.rowHeight(5);

    table.setFont(large);
    QVERIFY(widths.count() >= 1);
    const QFontMetrics metrics(large);
    // The X column is as wide as "100" in the new font; ColTactical is 1.3 times that, truncated,
    // so an advance of 30 gives 39.
    QCOMPARE(table.columnWidth(WertungTable::ColX), metrics.horizontalAdvance(QStringLiteral("100")));
    QCOMPARE(table.columnWidth(WertungTable::ColTactical), int(metrics.horizontalAdvance(QStringLiteral("100")) * 1.3));
    // Rows are the font height plus 4 pixels.
    QCOMPARE(table.rowHeight(5), metrics.height() + 4);
    QVERIFY(table.columnWidth(WertungTable::ColX) > smallX);
    QVERIFY(table.rowHeight(5) > smallRow);
}

void TestWertungTable::hiddenColumnsLeaveSizeHint()
{
    WertungTable table;
    const QSize full = table.sizeHint();
    int rows = 0;
    for (int row = 0; row < 32; ++row)
        rows += table.rowHeight(row);
    // The height hint is the header plus the sum of all 32 row heights.
    QCOMPARE(full.height(), table.horizontalHeader()->height() + rows);

    const int hidden = table.columnWidth(WertungTable::ColNumber) + table.columnWidth(WertungTable::ColPoints);
    table.setColumnHidden(WertungTable::ColNumber, true);
    table.setColumnHidden(WertungTable::ColPoints, true);
    // Hidden columns are left out of the width hint.
    QCOMPARE(table.sizeHint().width(), full.width() - hidden);
}

void TestWertungTable::lineSeparatesMarks()
{
    WertungTable table;
    fillCells(table);
    table.resize(700, 500);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QImage image = table.viewport()->grab().toImage();
    // One pixel left of the ColTactical column is its left grid line; y is the middle of row 1.
    const int x = table.columnViewportPosition(WertungTable::ColTactical) - 1;
    const int y = table.rowHeight(0) + table.rowHeight(1) / 2;
    QCOMPARE(QColor(image.pixel(x, y)), QColor(Qt::black));
    // Elsewhere the grid is lighter.
    const int otherLine = table.columnViewportPosition(WertungTable::ColX) - 1;
    // The grid line before the X column is not drawn black.
    QVERIFY(QColor(image.pixel(otherLine, y)) != QColor(Qt::black));
}

// TestWertungTable declares Q_OBJECT in this .cpp file, so the moc output included next is needed.
ZELMO_TEST_MAIN(TestWertungTable)
#include "tst_WertungTable.moc"
