/*
 * Tests ACFigureSelectionTable, the 30-row exercise table of a scoring sheet (number, text,
 * points). It reads its rows from the wrapped ACCompetitorSheet's competitor and writes edits back
 * into it. initTestCase writes a rule book into a temporary folder, opens it, and adds a club with
 * two women; singles() and pairs() build unstored sheets from lists of exercise numbers. Each test
 * wraps a sheet in a table and acts through keys, the cell editor, selected(), the context menu
 * (answered by MenuAnswer) or a drag and drop through dropOnto. It then compares the sheet's
 * slots, the cell texts, the shading and the number of valuesChanged signals. The row limit taken
 * from the rule book decides which rows are shaded grey and locked.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "editors/ACFigureSelectionTable.h"
#include "editors/ComboBoxDelegate.h"
#include "helper_EditorFixture.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

namespace {

// The number of rows the table shows and of slots slotsOf reads from a sheet.
const int kSlots = 30;

/** The 30 slot texts of a sheet. */
QStringList slotsOf(const ACCompetitorSheet &sheet)
{
    // Reads the sheet's competitor, not the table, so a test checks what the table actually wrote
    // into the sheet.
    QStringList texts;
    for (int i = 0; i < kSlots; ++i)
        texts << sheet.competitor.getFigure(i);
    return texts;
}

/** The list padded with empty texts to 30 slots. */
QStringList padded(QStringList list)
{
    // Pads with empty texts and cuts anything longer: {"1001a"} becomes "1001a" followed by 29
    // empty slots, matching slotsOf's 30 entries.
    while (list.size() < kSlots)
        list << QString();
    return list.mid(0, kSlots);
}

/** What a row shows: number | text | points. */
QString rowText(const QTableWidget &table, int row)
{
    QStringList cells;
    for (int column = 0; column < 3; ++column)
        cells << (table.item(row, column) ? table.item(row, column)->text() : QStringLiteral("<none>"));
    return cells.join(QLatin1Char('|'));
}

QString background(const QTableWidget &table, int row, int column)
{
    // Gives an empty string when no background is set, so an unshaded cell can be told apart from
    // a shaded one. name() gives lowercase "#rrggbb", which for lightgray is "#d3d3d3".
    const QVariant brush = table.item(row, column)->data(Qt::BackgroundRole);
    return brush.isValid() ? brush.value<QBrush>().color().name() : QString();
}

QPoint cellCentre(const QTableWidget &table, int row, int column)
{
    // Viewport coordinates, the frame both the context-menu events and dropOnto use.
    return table.visualRect(table.model()->index(row, column)).center();
}

/** Types into the cell as a user does: the first key opens the editor, the rest is set, Return commits. */
bool typeIntoCell(QTableWidget &table, int row, int column, const QString &text)
{
    table.setCurrentCell(row, column);
    // An empty text still opens the editor, with 'x', so the slot can be committed empty.
    QTest::keyClick(&table, text.isEmpty() ? 'x' : text.at(0).toLatin1());
    auto *editor = table.findChild<Delegate *>();
    if (!editor)
        return false;
    editor->lineEdit()->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Deleting the closed editor now lets findChild report whether it is gone. True means the
    // editor opened and then closed after Return.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !table.findChild<Delegate *>();
}

} // namespace

class TestACFigureSelectionTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void showsSlotsOfSheet_data();
    void showsSlotsOfSheet();
    void captionsMenuAndChoices();
    void rowLimitFromRuleBook_data();
    void rowLimitFromRuleBook();
    void choiceSetsSlot_data();
    void choiceSetsSlot();
    void doubleClickOnFilledSlotKeepsIt();
    void numberOfOtherDisciplineEmptiesSlot();
    void deleteAndInsertKeys_data();
    void deleteAndInsertKeys();
    void menuEntries_data();
    void menuEntries();
    void menuTakesRowUnderCursor();
    void dragEnterChecksDiscipline_data();
    void dragEnterChecksDiscipline();
    void drops_data();
    void drops();
    void dropOntoOtherSheetCopies();
    void dragDataAndPicture();
    void editsLandInDataFile();
    void shadingIsPainted();

private:
    // Singles sheets are Anna's in discipline 1 (class 5 by default); pairs sheets are discipline
    // 2, class 6, Anna with Vera. Exercise i goes into slot i, and an empty text leaves a gap.
    ACCompetitorData singles(const QStringList &exercises, AK ak = 5);
    ACCompetitorData pairs(const QStringList &exercises);

    DataFile m_file;
    // Declared before m_book, so the book is destroyed while its folder still exists.
    QTemporaryDir m_dir;
    ReglementDB m_book;
    int m_club = 0;
    int m_athlete = 0;
    int m_partner = 0;
};

void TestACFigureSelectionTable::initTestCase()
{
    QVERIFY(m_file.opened);
    QString error;
    const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
    // On failure the error text becomes the test's message.
    QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), editorBookOptions(), &error), qPrintable(error));
    QVERIFY(m_book.open(bookFile, true));
    m_club = m_file.addClub(QStringLiteral("RV Musterstadt"), QStringLiteral("BDR"));
    m_athlete = m_file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), m_club, 2, QDate(1990, 3, 1));
    m_partner = m_file.addAthlete(QStringLiteral("Vera"), QStringLiteral("Vogt"), m_club, 2, QDate(1992, 6, 1));
    QVERIFY(m_club > 0 && m_athlete > 0 && m_partner > 0);
}

ACCompetitorData TestACFigureSelectionTable::singles(const QStringList &exercises, AK ak)
{
    ACCompetitorData sheet = m_file.makeSheet(m_club, { m_athlete }, 1, 2, ak, 0, QStringLiteral("Kür Anna"));
    for (int i = 0; i < exercises.size(); ++i)
        sheet.setFigure(i, exercises.at(i));
    return sheet;
}

ACCompetitorData TestACFigureSelectionTable::pairs(const QStringList &exercises)
{
    ACCompetitorData sheet = m_file.makeSheet(m_club, { m_athlete, m_partner }, 2, 2, 6, 0, QStringLiteral("Paar"));
    for (int i = 0; i < exercises.size(); ++i)
        sheet.setFigure(i, exercises.at(i));
    return sheet;
}

void TestACFigureSelectionTable::showsSlotsOfSheet_data()
{
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("new sheet") << QStringList() << QStringList { "||", "||" };
    QTest::newRow("exercises with a gap")
        << QStringList { "1001a", "", "1017b" }
        << QStringList { "1001a|Kreis vorwärts|1,20 ", "||", "1017b|Spirale 'Schnecke' einhändig|3,40 ", "||" };
    // Another edition's number stays on the sheet: it is shown so it can be deleted.
    QTest::newRow("number the catalogue lacks")
        << QStringList { "1002a", "1999a" } << QStringList { "1002a|Achter im Stand|2,00 ", "1999a||" };
}

void TestACFigureSelectionTable::showsSlotsOfSheet()
{
    QFETCH(QStringList, exercises);
    QFETCH(QStringList, rows);

    ACCompetitorSheet sheet(&m_file.db, singles(exercises), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QCOMPARE(table.rowCount(), kSlots);
    QCOMPARE(table.columnCount(), 3);
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(rowText(table, row), rows.at(row));
    QCOMPARE(rowText(table, 29), QStringLiteral("||"));
    QCOMPARE(table.item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(table.item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // The table keeps nothing of its own: the sheet is unchanged.
    QCOMPARE(slotsOf(sheet), padded(exercises));
}

void TestACFigureSelectionTable::captionsMenuAndChoices()
{
    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a" }), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("ÜbungsNr."));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Übungstext"));
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("Punkte"));
    QVERIFY(table.toolTip().startsWith(QStringLiteral("<b>Eingabe der Übungen</b>")));
    QCOMPARE(table.maxHintHeight(), 0);
    QCOMPARE(table.maxHintWidth(), 0);
    // Unlike the athlete table, this one has a fixed row height: the font's height plus 4 pixels.
    QCOMPARE(table.fixedRowHeight(), QFontMetrics(table.font()).height() + 4);
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // The size hint covers all 30 rows.
    QVERIFY(table.sizeHint().height() >= kSlots * table.fixedRowHeight());

    QStringList menu;
    QList<int> numbers;
    for (QAction *action : table.contextMenu()->actions()) {
        // Separators are listed as "-". The action data numbers are what MenuAnswer chooses by in
        // the menu tests, with 0 on the separator.
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
        numbers << action->data().toInt();
    }
    QCOMPARE(menu,
        QStringList({ "löschen und aufrücken", "markierte Übungen löschen und aufrücken",
            "Übunge(n) nach unten verschieben", "-", "Cu&t", "&Paste" }));
    QCOMPARE(numbers, QList<int>({ 1, 2, 3, 0, 4, 5 }));

    // Numbers and texts are parallel lists of the discipline's catalogue, each after an empty entry.
    const QStringList numbersOffered = table.columnChoices(0);
    const QStringList textsOffered = table.columnChoices(1);
    // 39 entries: the leading empty one plus 38 entries from the discipline-1 catalogue, and the
    // texts column runs parallel to it.
    QCOMPARE(numbersOffered.size(), 8 + 30 + 1);
    QCOMPARE(textsOffered.size(), numbersOffered.size());
    QCOMPARE(numbersOffered.first(), QString());
    QCOMPARE(textsOffered.first(), QString());
    const int achter = numbersOffered.indexOf(QStringLiteral("1002a"));
    QVERIFY(achter > 0);
    QCOMPARE(textsOffered.at(achter), QStringLiteral("Achter im Stand"));
    // A pairs number is not offered on a singles sheet.
    QVERIFY(!numbersOffered.contains(QStringLiteral("2001a")));
    QCOMPARE(table.columnChoices(2), QStringList());
}

void TestACFigureSelectionTable::rowLimitFromRuleBook_data()
{
    QTest::addColumn<bool>("withBook");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<int>("limit");

    QTest::newRow("singles, class 5") << true << 1 << 5 << QStringList { "1001a" } << 24;
    QTest::newRow("singles, class 6") << true << 1 << 6 << QStringList { "1001a" } << 28;
    QTest::newRow("without rule book") << false << 1 << 5 << QStringList { "1001a" } << 30;
    // Pairs: the exercises allowed for the class plus the empty slots between the two blocks. Two
    // gaps here give 23, and the next row's 21 allowed plus 10 gaps give 31, which is capped at
    // the 30 slots.
    QTest::newRow("pairs add the gap between the blocks")
        << true << 2 << 6 << QStringList { "2001a", "", "", "2301a" } << 23;
    // 21 allowed plus 10 empty slots between the blocks: no more than the sheet has.
    QTest::newRow("pairs beyond the slots")
        << true << 2 << 6 << (QStringList { "2001a" } << QVector<QString>(10).toList() << "2301a") << 30;
    // A discipline the book does not know has no limit, not the one of the sheet before.
    QTest::newRow("no discipline") << true << 0 << 5 << QStringList() << 30;
}

void TestACFigureSelectionTable::rowLimitFromRuleBook()
{
    QFETCH(bool, withBook);
    QFETCH(int, diszi);
    QFETCH(int, ak);
    QFETCH(QStringList, exercises);
    QFETCH(int, limit);

    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a" }, 5), withBook ? &m_book : nullptr, Competition());
    ACFigureSelectionTable table(&sheet);
    // The table starts on a class-5 singles sheet, so its limit is 24 with the book and 30 without
    // before the sheet is swapped.
    QCOMPARE(table.rowLimit(), withBook ? 24 : 30);

    ACCompetitorData next = diszi == 2 ? pairs(exercises) : singles(exercises, AK(ak));
    // Row "no discipline" clears the discipline, and the limit then has to fall back to 30 rather
    // than stay at 24.
    if (diszi == 0)
        next.setDisci(0, true);
    sheet.setCompetitor(next);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // Swapping the sheet alone does not redraw the table. readFromDB and updateAll recompute the
    // limit and shading and emit valuesChanged once.
    table.readFromDB();
    table.updateAll();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.rowLimit(), limit);
    // The last row inside the limit has no background of its own, while the first row past it and
    // row 29 are "#d3d3d3" and locked.
    QCOMPARE(background(table, limit - 1, 0), QString());
    if (limit < kSlots) {
        QCOMPARE(background(table, limit, 0), QStringLiteral("#d3d3d3"));
        QCOMPARE(background(table, 29, 1), QStringLiteral("#d3d3d3"));
        QVERIFY(!(table.item(limit, 0)->flags() & Qt::ItemIsEditable));
    }
}

void TestACFigureSelectionTable::choiceSetsSlot_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("shown");

    // Each row types into column 0 (a number) or column 1 (a text). A text that is found gives its
    // number, and a number the catalogue lacks or a partial number empties the slot.
    QTest::newRow("number") << 0 << "1002a"
                            << "1002a"
                            << "1002a|Achter im Stand|2,00 ";
    QTest::newRow("its text") << 1 << "Achter im Stand"
                              << "1002a"
                              << "1002a|Achter im Stand|2,00 ";
    QTest::newRow("number the catalogue lacks") << 0 << "1999a"
                                                << ""
                                                << "||";
    QTest::newRow("part of a number") << 0 << "100"
                                      << ""
                                      << "||";
    QTest::newRow("number in capitals, matched by the box") << 0 << "1017B"
                                                            << "1017b"
                                                            << "1017b|Spirale 'Schnecke' einhändig|3,40 ";
}

void TestACFigureSelectionTable::choiceSetsSlot()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, slot);
    QFETCH(QString, shown);

    // Three filled slots, so the test can see that only row 1's 1018a changes.
    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a", "1018a", "1020a" }), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QVERIFY(showTable(table));
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    // An edit begun by a key on a filled slot replaces its exercise.
    QVERIFY(typeIntoCell(table, 1, column, typed));
    QCOMPARE(sheet.competitor.getFigure(1), slot);
    QCOMPARE(rowText(table, 1), shown);
    QCOMPARE(sheet.competitor.getFigure(0), QStringLiteral("1001a"));
    QCOMPARE(sheet.competitor.getFigure(2), QStringLiteral("1020a"));
    // One valuesChanged per commit, even when the slot ends up empty.
    QCOMPARE(changed.count(), 1);
}

void TestACFigureSelectionTable::doubleClickOnFilledSlotKeepsIt()
{
    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a", "1018a" }), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QVERIFY(showTable(table));
    // A double-click opens the editor on the current text. A partial text committed from there
    // keeps 1018a, whereas a key-started edit with "100" empties the slot.
    doubleClickCell(table, 1, 1);
    auto *editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    QCOMPARE(editor->currentText(), QStringLiteral("Spirale beidhändig"));
    editor->lineEdit()->setText(QStringLiteral("Spirale"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(sheet.competitor.getFigure(1), QStringLiteral("1018a"));
    QCOMPARE(rowText(table, 1), QStringLiteral("1018a|Spirale beidhändig|2,50 "));
}

void TestACFigureSelectionTable::numberOfOtherDisciplineEmptiesSlot()
{
    // The lists still hold the pairs catalogue when the sheet turns singles.
    ACCompetitorSheet sheet(&m_file.db, pairs({ "2001a" }), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    // The index is taken while the choices still list the pairs catalogue.
    const int paarkreis = table.columnChoices(0).indexOf(QStringLiteral("2002a"));
    QVERIFY(paarkreis > 0);
    sheet.setCompetitor(singles({ "1001a", "1002a" }));

    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // A pairs number chosen on the now-singles sheet empties slot 1, which drops 1002a and leaves
    // only 1001a.
    table.selected(1, 0, paarkreis);
    QCOMPARE(slotsOf(sheet), padded({ "1001a" }));
    QCOMPARE(rowText(table, 1), QStringLiteral("||"));
    QCOMPARE(changed.count(), 1);

    // An index outside the list empties the slot too.
    table.selected(0, 1, 999);
    QCOMPARE(slotsOf(sheet), padded({}));
}

void TestACFigureSelectionTable::deleteAndInsertKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("expected");

    // groups() supplies 30 numbers, a completely full sheet. Delete on row 5 closes up and empties
    // slot 29, Insert on row 5 pushes slot 29's number out, and Insert on row 29 only empties it.
    const QStringList full = groups(1030, 30);
    QStringList deleted = full;
    deleted.removeAt(5);
    deleted << QString();
    QStringList inserted = full;
    inserted.insert(5, QString());
    inserted.removeLast();
    QStringList insertedLast = full;
    insertedLast[29] = QString();

    QTest::newRow("Delete on row 5") << int(Qt::Key_Delete) << 5 << deleted;
    QTest::newRow("Insert on row 5") << int(Qt::Key_Insert) << 5 << inserted;
    QTest::newRow("Insert on row 29") << int(Qt::Key_Insert) << 29 << insertedLast;
    // Without a current row the slots stay as they are, yet deleteAndInsertKeys still expects one
    // valuesChanged.
    QTest::newRow("Delete without current row") << int(Qt::Key_Delete) << -1 << full;
    QTest::newRow("Insert without current row") << int(Qt::Key_Insert) << -1 << full;
}

void TestACFigureSelectionTable::deleteAndInsertKeys()
{
    QFETCH(int, key);
    QFETCH(int, current);
    QFETCH(QStringList, expected);

    ACCompetitorSheet sheet(&m_file.db, singles(groups(1030, 30), 6), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QCOMPARE(slotsOf(sheet), groups(1030, 30));
    // Column -1 goes with row -1 so that no cell is current.
    table.setCurrentCell(current, current < 0 ? -1 : 1);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    QTest::keyClick(&table, Qt::Key(key));
    QCOMPARE(slotsOf(sheet), expected);
    QCOMPARE(changed.count(), 1);
    for (int row = 0; row < kSlots; ++row)
        QCOMPARE(table.item(row, 0)->text(), expected.at(row));
}

void TestACFigureSelectionTable::menuEntries_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QList<QPoint>>("marked");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("emitted");

    const QStringList programme = groups(1030, 10);
    QStringList marked = programme;
    // Removing index 7 before index 3 keeps index 3 pointing at the original fourth number.
    marked.removeAt(7);
    marked.removeAt(3);
    QStringList swapped = programme;
    // Cutting row 2 and pasting on row 9 exchanges the two rows.
    swapped.swapItemsAt(2, 9);
    QStringList deleted = programme;
    deleted.removeAt(5);
    QStringList inserted = programme;
    inserted.insert(5, QString());

    // Cells as (column, row); several cells of one row remove it once.
    QTest::newRow("delete marked rows 3 and 7")
        << 2 << QList<QPoint> { { 0, 3 }, { 2, 3 }, { 1, 7 } } << -1 << 7 << marked << 1;
    QTest::newRow("cut 2, paste 9") << 5 << QList<QPoint>() << 2 << 9 << swapped << 1;
    // Paste without a cut, paste onto the cut row itself, and a closed menu (entry 0) all change
    // nothing and emit nothing.
    QTest::newRow("paste without cut") << 5 << QList<QPoint>() << -1 << 9 << programme << 0;
    QTest::newRow("paste on the cut row") << 5 << QList<QPoint>() << 2 << 2 << programme << 0;
    QTest::newRow("delete and close up") << 1 << QList<QPoint>() << -1 << 5 << deleted << 1;
    QTest::newRow("move down") << 3 << QList<QPoint>() << -1 << 5 << inserted << 1;
    QTest::newRow("menu closed") << 0 << QList<QPoint>() << -1 << 5 << programme << 0;
}

void TestACFigureSelectionTable::menuEntries()
{
    QFETCH(int, entry);
    QFETCH(QList<QPoint>, marked);
    QFETCH(int, cut);
    QFETCH(int, current);
    QFETCH(QStringList, expected);
    QFETCH(int, emitted);

    ACCompetitorSheet sheet(&m_file.db, singles(groups(1030, 10), 6), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QVERIFY(showTable(table));

    // Sends a mouse context-menu event at the centre of the row's text cell. MenuAnswer picks the
    // action with the given data number, and the lambda returns whether the menu was shown.
    auto openMenuOn = [&table](int row, int chosen) {
        const QPoint at = cellCentre(table, row, 1);
        MenuAnswer answer(table.contextMenu(), chosen);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table.viewport()->mapToGlobal(at));
        QApplication::sendEvent(table.viewport(), &event);
        return answer.shown;
    };
    if (cut >= 0) {
        table.setCurrentCell(cut, 0);
        // The cut only marks the row in cutRow; the sheet stays unchanged until the paste.
        QVERIFY(openMenuOn(cut, ACFigureSelectionTable::MenuCut));
        QCOMPARE(table.cutRow(), cut);
        QCOMPARE(slotsOf(sheet), padded(groups(1030, 10)));
    }
    table.setCurrentCell(current, 0);
    // QPoint x is the column and y the row here, so {0,3} and {2,3} both select row 3, which is
    // removed only once.
    for (const QPoint &cell : marked)
        table.selectionModel()->select(table.model()->index(cell.y(), cell.x()), QItemSelectionModel::Select);

    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    QVERIFY(openMenuOn(current, entry));
    QCOMPARE(slotsOf(sheet), padded(expected));
    QCOMPARE(changed.count(), emitted);
    // Only the first 12 rows are compared; all rows after the 10 exercises are empty anyway.
    for (int row = 0; row < 12; ++row)
        QCOMPARE(table.item(row, 0)->text(), padded(expected).at(row));
    // A paste clears cutRow to -1, and deleting marked rows clears the selection.
    if (entry == ACFigureSelectionTable::MenuPaste)
        QCOMPARE(table.cutRow(), -1);
    if (entry == ACFigureSelectionTable::MenuDeleteMarked)
        QVERIFY(!table.selectionModel()->hasSelection());
}

void TestACFigureSelectionTable::menuTakesRowUnderCursor()
{
    ACCompetitorSheet sheet(&m_file.db, singles(groups(1030, 10), 6), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QVERIFY(showTable(table));
    // With no current row and no selection, the menu must act on the row under the cursor, row 6.
    table.setCurrentCell(-1, -1);
    table.clearSelection();
    QCOMPARE(table.currentRow(), -1);

    const QPoint at = cellCentre(table, 6, 2);
    MenuAnswer answer(table.contextMenu(), ACFigureSelectionTable::MenuDelete);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table.viewport()->mapToGlobal(at));
    QApplication::sendEvent(table.viewport(), &event);
    QVERIFY(answer.shown);
    // Six actions, counting the separator, as listed in captionsMenuAndChoices.
    QCOMPARE(answer.offered.size(), 6);
    QStringList expected = groups(1030, 10);
    expected.removeAt(6);
    QCOMPARE(slotsOf(sheet), padded(expected));
}

void TestACFigureSelectionTable::dragEnterChecksDiscipline_data()
{
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    // A sheet with exercises accepts only plain text holding a number of its own discipline. An
    // empty sheet whose discipline is cleared accepts any plain text, and other formats are
    // refused.
    const QString plain = QStringLiteral("text/plain");
    QTest::newRow("same discipline") << QStringList { "1001a" } << plain << "1002a" << true;
    QTest::newRow("other discipline") << QStringList { "1001a" } << plain << "2001a" << false;
    QTest::newRow("no exercise number") << QStringList { "1001a" } << plain << "Kreis" << false;
    QTest::newRow("empty sheet, other discipline") << QStringList() << plain << "2001a" << true;
    QTest::newRow("empty sheet, any text") << QStringList() << plain << "Kreis" << true;
    QTest::newRow("not plain text") << QStringList() << "text/html"
                                    << "1002a" << false;
}

void TestACFigureSelectionTable::dragEnterChecksDiscipline()
{
    QFETCH(QStringList, exercises);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    ACCompetitorData competitor = singles(exercises);
    // An empty list also clears the discipline, so the first drop decides it.
    if (exercises.isEmpty())
        competitor.setDisci(0, true);
    ACCompetitorSheet sheet(&m_file.db, competitor, &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QVERIFY(showTable(table));
    QMimeData data;
    data.setData(format, text.toUtf8());
    const DropResult result = dropOnto(table, cellCentre(table, 3, 1), data);
    QCOMPARE(result.entered, accepted);
    QCOMPARE(result.dropped, accepted);
    if (accepted) {
        // An empty sheet takes the discipline of its first exercise; a malformed text leaves the slot empty.
        QCOMPARE(sheet.competitor.getFigure(3), ACFigureId::matches(text) ? text : QString());
    } else {
        QCOMPARE(slotsOf(sheet), padded(exercises));
    }
}

void TestACFigureSelectionTable::drops_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");

    const QStringList programme { "1001a", "1002a", "1017b", "1018a", "1020a" };
    QStringList swapped = programme;
    // Own row 3 dropped on row 10 exchanges it with an empty slot: 1018a moves to index 10 after
    // five empty slots, and row 3 becomes empty.
    swapped << QString() << QString() << QString() << QString() << QString() << "1018a";
    swapped[3] = QString();

    QTest::newRow("own row 3 onto row 10 exchanges") << true << 3 << "1018a" << 10 << swapped;
    QTest::newRow("own row onto itself") << true << 3 << "1018a" << 3 << programme;
    QTest::newRow("from elsewhere copies")
        << false << 3 << "1101a" << 1 << QStringList { "1001a", "1101a", "1017b", "1018a", "1020a" };
    // Dropping the number a row already holds still counts as a drop and emits valuesChanged once,
    // because takes is true whenever a drop from elsewhere hits a row.
    QTest::newRow("from elsewhere onto its own number") << false << 1 << "1002a" << 1 << programme;
    // Row 26 lies past the class-5 limit of 24 yet still takes the number: five exercises plus 21
    // empty slots put 1205a at index 26.
    QTest::newRow("beyond the row limit")
        << false << -1 << "1205a" << 26 << (programme + QVector<QString>(21).toList() << "1205a");
    QTest::newRow("below the last row") << false << -1 << "1205a" << -1 << programme;
}

void TestACFigureSelectionTable::drops()
{
    QFETCH(bool, own);
    QFETCH(int, current);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(QStringList, expected);

    const QStringList programme { "1001a", "1002a", "1017b", "1018a", "1020a" };
    ACCompetitorSheet sheet(&m_file.db, singles(programme, 5), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    // Tall enough to leave room below the last row.
    QVERIFY(showTable(table, QSize(520, table.sizeHint().height() + 60)));
    QCOMPARE(table.rowLimit(), 24);
    table.setCurrentCell(current, 0);

    // An own drag uses the table's dragData for the current row, while a drag from elsewhere is a
    // new QMimeData given only the text; the unique_ptr owns either one.
    std::unique_ptr<QMimeData> data(own ? table.dragData(current) : new QMimeData);
    QVERIFY(data);
    if (!own)
        data->setText(text);
    QCOMPARE(data->text(), text);
    const QPoint at = row >= 0 ? cellCentre(table, row, 1)
                               : QPoint(20, table.visualRect(table.model()->index(29, 1)).bottom() + 20);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    const DropResult result = dropOnto(table, at, *data);
    QVERIFY(result.entered);
    // A drop takes effect when the slots change, or when text from elsewhere lands on a row.
    const bool takes = expected != programme || (!own && row >= 0);
    QCOMPARE(result.dropped, takes);
    QCOMPARE(changed.count(), takes ? 1 : 0);
    QCOMPARE(slotsOf(sheet), padded(expected));
    for (int r = 0; r < kSlots; ++r)
        QCOMPARE(table.item(r, 0)->text(), padded(expected).at(r));
    // A row past the limit is shaded and red but still shows the text of the exercise dropped
    // there.
    if (row >= table.rowLimit()) {
        QCOMPARE(table.item(row, 0)->foreground().color(), QColor(QStringLiteral("red")));
        QCOMPARE(table.item(row, 1)->background().color(), QColor(QStringLiteral("lightgray")));
        QCOMPARE(table.item(row, 1)->text(), QStringLiteral("Doppeldrehung am Platz"));
    }
}

void TestACFigureSelectionTable::dropOntoOtherSheetCopies()
{
    ACCompetitorSheet source(
        &m_file.db, singles({ "1001a", "1002a", "1017b", "1018a", "1020a" }), &m_book, Competition());
    ACCompetitorSheet target(&m_file.db, singles({ "1101a" }), &m_book, Competition());
    ACFigureSelectionTable from(&source);
    ACFigureSelectionTable to(&target);
    QVERIFY(showTable(to));
    from.setCurrentCell(4, 0);
    to.setCurrentCell(4, 0);

    std::unique_ptr<QMimeData> data(from.dragData(4));
    QVERIFY(data);
    // The drag comes from a different table, so this is a copy: the target gets 1020a in row 4 and
    // the source keeps it.
    const DropResult result = dropOnto(to, cellCentre(to, 4, 0), *data);
    QVERIFY(result.dropped);
    QCOMPARE(slotsOf(target), padded({ "1101a", "", "", "", "1020a" }));
    QCOMPARE(source.competitor.getFigure(4), QStringLiteral("1020a"));
    QCOMPARE(rowText(to, 4), QStringLiteral("1020a|Steiger frei|4,10 "));
}

void TestACFigureSelectionTable::dragDataAndPicture()
{
    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a", "", "1999a" }), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QVERIFY(showTable(table));

    std::unique_ptr<QMimeData> data(table.dragData(0));
    QVERIFY(data);
    QVERIFY(data->hasFormat(QStringLiteral("text/plain")));
    QCOMPARE(data->text(), QStringLiteral("1001a"));
    // The drag text is the slot's number, even for one the catalogue lacks. Rows outside 0 to 29
    // give no data.
    QCOMPARE(std::unique_ptr<QMimeData>(table.dragData(2))->text(), QStringLiteral("1999a"));
    QVERIFY(!table.dragData(30));
    QVERIFY(!table.dragData(-1));

    const QImage picture = table.dragPixmap(0).toImage();
    // The picture covers the text column of one row on a lightgray ground; more than 20 pixels of
    // another colour count as drawn text.
    QCOMPARE(picture.size(), QSize(table.columnWidth(1), table.rowHeight(0)));
    QCOMPARE(picture.pixelColor(picture.width() - 1, 0), QColor(QStringLiteral("lightgray")));
    // The line "1001a | Kreis vorwärts" is drawn on it: some pixels are not grey.
    int inked = 0;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y)
            inked += picture.pixelColor(x, y) != QColor(QStringLiteral("lightgray"));
    }
    QVERIFY(inked > 20);
    QVERIFY(table.dragPixmap(-1).isNull());
}

void TestACFigureSelectionTable::editsLandInDataFile()
{
    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a", "1002a", "1017b" }), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    QVERIFY(showTable(table));
    table.setCurrentCell(0, 0);
    // Delete on row 0 moves 1002a and 1017b up, so the typed 1020a goes into the slot that was
    // just emptied, giving three slots.
    QTest::keyClick(&table, Qt::Key_Delete);
    QVERIFY(typeIntoCell(table, 2, 0, QStringLiteral("1020a")));
    ACCompetitorData edited = sheet.competitor;
    // Storing and reading back must give the same slots and checksum, so the table's edits live in
    // sheet.competitor itself.
    const int id = m_file.db.insertACCompetitor(edited);
    QVERIFY(id > 0);

    ACCompetitorSheet stored(&m_file.db, &m_book, Competition());
    QVERIFY(stored.readFromDB(id));
    QCOMPARE(slotsOf(stored), padded({ "1002a", "1017b", "1020a" }));
    QCOMPARE(stored.competitor.figures.checksum(), sheet.competitor.figures.checksum());
}

void TestACFigureSelectionTable::shadingIsPainted()
{
    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a", "1002a" }, 5), &m_book, Competition());
    ACFigureSelectionTable table(&sheet);
    // The height equals the size hint, which covers all 30 rows, so row 29 appears in the grabbed
    // image.
    QVERIFY(showTable(table, QSize(520, table.sizeHint().height())));
    const QImage shot = table.viewport()->grab().toImage();
    // A corner of a cell: away from the text and the grid line.
    auto corner = [&table, &shot](int row, int column) {
        const QRect cell = table.visualRect(table.model()->index(row, column));
        // A sample near the cell's top-right corner, away from the text and the grid line.
        return shot.pixelColor(cell.right() - 3, cell.top() + 2);
    };
    // The points column is painted #f0f0f0, and rows 24 and 29, past the class-5 limit, are
    // lightgray. Row 23, the last one inside the limit, has neither colour.
    QCOMPARE(corner(0, 2), QColor(QStringLiteral("#f0f0f0")));
    QCOMPARE(corner(24, 0), QColor(QStringLiteral("lightgray")));
    QCOMPARE(corner(29, 1), QColor(QStringLiteral("lightgray")));
    QVERIFY(corner(23, 1) != QColor(QStringLiteral("lightgray")));
    QVERIFY(corner(23, 1) != QColor(QStringLiteral("#f0f0f0")));
}

ZELMO_TEST_MAIN(TestACFigureSelectionTable)
#include "tst_ACFigureSelectionTable.moc"
