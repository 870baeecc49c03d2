/*
 * Qt Test cases for ComboBoxDelegateTable, driven through ValueTable, a subclass that records
 * every redraw, every reported choice and every context menu request. The tests cover the per-row
 * values, which default to -1, and the row limit that shades and locks cells. They also check how
 * the Delete and Insert actions and keys shift values, and when a combo box editor (a Delegate
 * child) opens. Further cases check how a committed entry is reported as a position in the
 * column's choice list and that each editor reads the list anew. showTable and doubleClickCell
 * come from the editor fixture.
 */
#include "ZelmoTest.h"

#include "editors/ComboBoxDelegate.h"
#include "editors/ComboBoxDelegateTable.h"
#include "helper_EditorFixture.h"

#include <QCompleter>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

/**
 * A table over its own row values: a row shows its value in column 0, and a
 * choice stores the chosen entry's position as the row's value. Columns 0
 * and 1 have choices, column 2 none.
 */
class ValueTable : public ComboBoxDelegateTable
{
public:
    // Each choice list starts with an empty string, so position 0 is the blank entry and the named
    // entries start at 1.
    explicit ValueTable(int rows) : ComboBoxDelegateTable(rows, 3, true)
    {
        setColumnChoices(0, { QString(), QStringLiteral("Anna"), QStringLiteral("Bernd"), QStringLiteral("Clara") });
        setColumnChoices(1, { QString(), QStringLiteral("1001a"), QStringLiteral("1002a") });
    }

    using ComboBoxDelegateTable::setColumnChoices;

    // Records the choice, stores the entry's position as the row value, redraws the row and emits
    // valuesChanged, so a test can check the reported triple, the value and the column-0 text.
    void selected(int row, int col, int index) override
    {
        choices.append({ row, col, index });
        setRowValue(row, index);
        updateRow(row);
        emit valuesChanged();
    }

    // Rows passed to updateRow, in call order.
    QList<int> redrawn;
    // One {row, column, index} triple for each selected call.
    QList<QList<int>> choices;
    // Counts context menu events that reach the table itself.
    int menusAsked = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++menusAsked;
        // Accepted so the event goes no further once counted.
        event->accept();
    }

    void updateRow(int row) override
    {
        redrawn.append(row);
        // Column 0 shows the stored value, so the tests read values back through the cell text.
        setCellText(row, 0, QString::number(rowValue(row)), Qt::AlignCenter);
        setCellText(row, 1, QStringLiteral("t%1").arg(row), Qt::AlignLeft);
        setCellText(row, 2, QStringLiteral("p%1").arg(row), Qt::AlignRight);
    }
};

QList<int> valuesOf(const ComboBoxDelegateTable &table)
{
    QList<int> values;
    // rowValues fills a list that it is passed, not one it returns.
    table.rowValues(values);
    return values;
}

QString colourName(const QTableWidgetItem *cell, int role)
{
    const QVariant brush = cell->data(role);
    // An unset role gives an empty string, so "no shading" compares against QString(). Otherwise
    // the colour is read in "#rrggbb" form.
    return brush.isValid() ? brush.value<QBrush>().color().name() : QString();
}

} // namespace

class TestComboBoxDelegateTable : public QObject
{
    Q_OBJECT

private slots:
    void startsWithoutValues();
    void rowLimitAcceptedUpToRowCount_data();
    void rowLimitAcceptedUpToRowCount();
    void cellsShadedByLimitAndChoices_data();
    void cellsShadedByLimitAndChoices();
    void deleteAndInsertShiftValues_data();
    void deleteAndInsertShiftValues();
    void keysDeleteAndInsert_data();
    void keysDeleteAndInsert();
    void setRowValuesPadsShortList();
    void valueOutsideRowsIgnored();
    void noEditorForColumnWithoutChoices();
    void typedKeyOpensEditorHoldingIt();
    void lockedCellKeepsTextOnKey();
    void commitReportsEntryPosition_data();
    void commitReportsEntryPosition();
    void choiceListsReadAfreshByEveryEditor();
    void rightClickInTheEditorShowsNoMenu_data();
    void rightClickInTheEditorShowsNoMenu();
};

// A new table is expected to hold -1 for every row and a limit equal to its row count. It should
// have drawn no row yet and have a ComboBoxDelegate as its delegate. Both a column without choices
// and column 7, past the end, give an empty list.
void TestComboBoxDelegateTable::startsWithoutValues()
{
    ValueTable table(6);
    QCOMPARE(valuesOf(table), QList<int>({ -1, -1, -1, -1, -1, -1 }));
    QCOMPARE(table.rowLimit(), 6);
    QVERIFY(table.redrawn.isEmpty());
    QVERIFY(qobject_cast<ComboBoxDelegate *>(table.itemDelegate()));
    QCOMPARE(int(table.editTriggers()), int(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed));
    QCOMPARE(table.columnChoices(2), QStringList());
    QCOMPARE(table.columnChoices(7), QStringList());
}

void TestComboBoxDelegateTable::rowLimitAcceptedUpToRowCount_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expectedLimit");
    QTest::addColumn<QList<int>>("redrawn");
    // The limit is accepted from 0 up to the row count. The rows between the old and new limit are
    // redrawn: 2 to 6 and 6 to 2 both redraw rows 2 to 5. A rejected value (7 or -1) leaves the
    // limit at 2 and redraws nothing.
    QTest::newRow("row count accepted") << 2 << 6 << 6 << QList<int> { 2, 3, 4, 5 };
    QTest::newRow("one more ignored") << 2 << 7 << 2 << QList<int>();
    QTest::newRow("negative ignored") << 2 << -1 << 2 << QList<int>();
    QTest::newRow("lowered from 6 to 2") << 6 << 2 << 2 << QList<int> { 2, 3, 4, 5 };
    QTest::newRow("same limit redraws nothing") << 4 << 4 << 4 << QList<int>();
    QTest::newRow("zero") << 1 << 0 << 0 << QList<int> { 0 };
}

void TestComboBoxDelegateTable::rowLimitAcceptedUpToRowCount()
{
    QFETCH(int, first);
    QFETCH(int, limit);
    QFETCH(int, expectedLimit);
    QFETCH(QList<int>, redrawn);

    ValueTable table(6);
    table.setRowLimit(first);
    QCOMPARE(table.rowLimit(), first);
    // Cleared after the first limit, so only the rows redrawn by the second call are compared.
    table.redrawn.clear();
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    table.setRowLimit(limit);
    QCOMPARE(table.rowLimit(), expectedLimit);
    QCOMPARE(table.redrawn, redrawn);
    // Changing the limit must never emit valuesChanged.
    QCOMPARE(changed.count(), 0);
}

void TestComboBoxDelegateTable::cellsShadedByLimitAndChoices_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<int>("flags");

    // Rows from the limit on lose Editable and Drop. A column with choices keeps only Drag. Below
    // the limit, a column without choices is shaded "#f0f0f0" and locked.
    const int locked = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int editable = locked | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    QTest::newRow("within the limit, with choices") << 1 << 0 << QString() << QString() << editable;
    QTest::newRow("within the limit, without choices") << 1 << 2 << "#f0f0f0" << QString() << locked;
    QTest::newRow("beyond the limit, with choices") << 2 << 1 << "#d3d3d3"
                                                    << "#ff0000" << (locked | Qt::ItemIsDragEnabled);
    QTest::newRow("beyond the limit, without choices") << 5 << 2 << "#d3d3d3"
                                                       << "#ff0000" << locked;
}

void TestComboBoxDelegateTable::cellsShadedByLimitAndChoices()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, background);
    QFETCH(QString, foreground);
    QFETCH(int, flags);

    ValueTable table(6);
    // Fills every cell first so that item() finds one after the limit shades it.
    table.updateAll();
    table.setRowLimit(2);
    const QTableWidgetItem *cell = table.item(row, column);
    QVERIFY(cell);
    QCOMPARE(colourName(cell, Qt::BackgroundRole), background);
    QCOMPARE(colourName(cell, Qt::ForegroundRole), foreground);
    QCOMPARE(int(cell->flags()), flags);

    // Raised again, the rows lose their shading and take edits.
    table.setRowLimit(6);
    // Column 2 has no choices, so it stays shaded and locked even within the raised limit.
    if (column != 2) {
        QCOMPARE(colourName(cell, Qt::BackgroundRole), QString());
        QCOMPARE(colourName(cell, Qt::ForegroundRole), QString());
        QVERIFY(cell->flags() & Qt::ItemIsEditable);
    }
}

void TestComboBoxDelegateTable::deleteAndInsertShiftValues_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("emitted");

    // Delete removes the current row's value (13 at row 2), moves the rest up and appends -1.
    // Insert puts -1 at the current row and drops the last value (16). With no current row nothing
    // changes and no signal is sent.
    QTest::newRow("delete on row 2") << false << 2 << QList<int> { 11, 12, 14, 15, 16, -1 } << 1;
    QTest::newRow("delete on the last row") << false << 5 << QList<int> { 11, 12, 13, 14, 15, -1 } << 1;
    QTest::newRow("delete without current row") << false << -1 << QList<int> { 11, 12, 13, 14, 15, 16 } << 0;
    QTest::newRow("insert on row 2") << true << 2 << QList<int> { 11, 12, -1, 13, 14, 15 } << 1;
    QTest::newRow("insert on the last row") << true << 5 << QList<int> { 11, 12, 13, 14, 15, -1 } << 1;
    QTest::newRow("insert without current row") << true << -1 << QList<int> { 11, 12, 13, 14, 15, 16 } << 0;
}

void TestComboBoxDelegateTable::deleteAndInsertShiftValues()
{
    QFETCH(bool, insert);
    QFETCH(int, current);
    QFETCH(QList<int>, expected);
    QFETCH(int, emitted);

    ValueTable table(6);
    table.setRowValues({ 11, 12, 13, 14, 15, 16 });
    // A column of -1 goes with row -1 so that the table has no current cell at all.
    table.setCurrentCell(current, current < 0 ? -1 : 0);
    QCOMPARE(table.currentRow(), current);
    table.redrawn.clear();
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    if (insert)
        table.insertRow();
    else
        table.delRow();
    QCOMPARE(valuesOf(table), expected);
    QCOMPARE(changed.count(), emitted);
    // Every row shows its new value.
    QCOMPARE(table.redrawn.size(), emitted ? 6 : 0);
    for (int row = 0; row < 6 && emitted; ++row)
        QCOMPARE(table.item(row, 0)->text(), QString::number(expected.at(row)));
}

void TestComboBoxDelegateTable::keysDeleteAndInsert_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("expected");
    // On row 1 of {1, 2, 3}, Delete gives {1, 3, -1} and Insert gives {1, -1, 2}.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QList<int> { 1, 3, -1 };
    QTest::newRow("Insert") << int(Qt::Key_Insert) << QList<int> { 1, -1, 2 };
}

void TestComboBoxDelegateTable::keysDeleteAndInsert()
{
    QFETCH(int, key);
    QFETCH(QList<int>, expected);
    ValueTable table(3);
    table.setRowValues({ 1, 2, 3 });
    table.setCurrentCell(1, 1);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    QTest::keyClick(&table, Qt::Key(key));
    QCOMPARE(valuesOf(table), expected);
    QCOMPARE(changed.count(), 1);
    // The key opened no editor.
    QVERIFY(!table.findChild<Delegate *>());
}

void TestComboBoxDelegateTable::setRowValuesPadsShortList()
{
    ValueTable table(6);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // A short list is padded with -1, takes one signal and redraws every row. Row 5 shows "-1".
    table.setRowValues({ 4, 9 });
    QCOMPARE(valuesOf(table), QList<int>({ 4, 9, -1, -1, -1, -1 }));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.item(1, 0)->text(), QStringLiteral("9"));
    QCOMPARE(table.item(5, 0)->text(), QStringLiteral("-1"));

    // Entries beyond the rows are dropped.
    table.setRowValues({ 1, 2, 3, 4, 5, 6, 7, 8 });
    QCOMPARE(valuesOf(table), QList<int>({ 1, 2, 3, 4, 5, 6 }));
}

void TestComboBoxDelegateTable::valueOutsideRowsIgnored()
{
    ValueTable table(2);
    // Indexes outside the rows are ignored, and rowValue returns -1 for them.
    table.setRowValue(2, 5);
    table.setRowValue(-1, 5);
    QCOMPARE(table.rowValue(2), -1);
    QCOMPARE(table.rowValue(-1), -1);
    // A row grown by a cell has no value slot.
    table.cellItem(3, 0);
    table.setRowValue(3, 8);
    // rowValues now reports four entries, yet the 8 given to row 3 was not kept.
    QCOMPARE(valuesOf(table), QList<int>({ -1, -1, -1, -1 }));
}

void TestComboBoxDelegateTable::noEditorForColumnWithoutChoices()
{
    ValueTable table(3);
    table.updateAll();
    QVERIFY(showTable(table));
    // Column 2 has no choices: the double click must open no editor, keep the text and report no
    // choice.
    doubleClickCell(table, 1, 2);
    QVERIFY(!table.findChild<Delegate *>());
    QCOMPARE(table.item(1, 2)->text(), QStringLiteral("p1"));
    QVERIFY(table.choices.isEmpty());

    // A column with choices opens one, by double click, at the cell.
    doubleClickCell(table, 1, 0);
    auto *editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    QCOMPARE(editor->geometry(), table.visualItemRect(table.item(1, 0)));
    // The editor is editable but inserts nothing typed. It turns off predictive text and offers
    // all four entries, including the blank one. Its completer ignores case.
    QVERIFY(editor->isEditable());
    QCOMPARE(editor->insertPolicy(), QComboBox::NoInsert);
    QVERIFY(editor->lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);
    QCOMPARE(editor->count(), 4);
    QVERIFY(editor->completer());
    QCOMPARE(editor->completer()->caseSensitivity(), Qt::CaseInsensitive);
}

void TestComboBoxDelegateTable::typedKeyOpensEditorHoldingIt()
{
    ValueTable table(3);
    table.updateAll();
    QVERIFY(showTable(table));
    table.setCurrentCell(2, 0);
    QTest::keyClick(&table, 'B');
    auto *editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    // The typed key becomes the editor's starting text.
    QCOMPARE(editor->lineEdit()->text(), QStringLiteral("B"));
    // The key reached the field once: the editor was filled from the cell.
    QCOMPARE(table.item(2, 0)->text(), QStringLiteral("B"));
}

void TestComboBoxDelegateTable::lockedCellKeepsTextOnKey()
{
    ValueTable table(3);
    table.updateAll();
    table.setRowLimit(1);
    QVERIFY(showTable(table));
    // Each point is (column, row). With the limit at 1, rows 2 are beyond it and column 2 has no
    // choices, so none of these cells may open an editor or change on a typed key.
    for (const QPoint &cell : { QPoint(2, 0), QPoint(2, 1), QPoint(0, 2) }) {
        table.setCurrentCell(cell.y(), cell.x());
        const QString before = table.item(cell.y(), cell.x())->text();
        QTest::keyClick(&table, Qt::Key_7);
        QVERIFY(!table.findChild<Delegate *>());
        QCOMPARE(table.item(cell.y(), cell.x())->text(), before);
    }
    QVERIFY(table.choices.isEmpty());
}

void TestComboBoxDelegateTable::commitReportsEntryPosition_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("cellText");

    // The index counts the blank entry: "Clara" is 3 in {"", Anna, Bernd, Clara}. Text matching no
    // entry leaves the editor's current entry, 0. "bernd" is matched regardless of case, giving 2.
    QTest::newRow("name in the list") << 0 << "Clara" << 3 << "3";
    QTest::newRow("number in the list") << 1 << "1002a" << 2 << "2";
    QTest::newRow("text in no entry takes the editor's entry") << 0 << "Clarissa" << 0 << "0";
    QTest::newRow("other case matched by the box") << 0 << "bernd" << 2 << "2";
    QTest::newRow("empty text") << 1 << "" << 0 << "0";
}

void TestComboBoxDelegateTable::commitReportsEntryPosition()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, cellText);

    ValueTable table(3);
    table.updateAll();
    QVERIFY(showTable(table));
    table.setCurrentCell(1, column);
    QTest::keyClick(&table, Qt::Key_X);
    auto *editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    // The editor opens on entry 0, which is why unmatched text reports 0.
    QCOMPARE(editor->currentIndex(), 0);
    editor->lineEdit()->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // Processes pending events before the recorded choice is checked.
    QCoreApplication::processEvents();

    // Exactly one choice, for row 1 in the edited column.
    QCOMPARE(table.choices, QList<QList<int>>({ { 1, column, index } }));
    QCOMPARE(table.rowValue(1), index);
    QCOMPARE(table.item(1, 0)->text(), cellText);
}

void TestComboBoxDelegateTable::choiceListsReadAfreshByEveryEditor()
{
    ValueTable table(2);
    table.updateAll();
    QVERIFY(showTable(table));
    table.setCurrentCell(0, 1);
    QTest::keyClick(&table, Qt::Key_1);
    auto *editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    // Column 1 first holds three entries.
    QCOMPARE(editor->count(), 3);
    QTest::keyClick(editor, Qt::Key_Escape);
    // Escape closes without a choice. Running the deferred deletes removes the closed editor so
    // that findChild finds none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!table.findChild<Delegate *>());
    QVERIFY(table.choices.isEmpty());

    const QStringList replaced { QString(), QStringLiteral("2001a"), QStringLiteral("2002a"),
        QStringLiteral("2101aa") };
    // The list is replaced while no editor is open. The next editor must show four entries, in
    // both the box and the completer.
    table.setColumnChoices(1, replaced);
    QTest::keyClick(&table, Qt::Key_2);
    editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    QStringList entries;
    for (int i = 0; i < editor->count(); ++i)
        entries << editor->itemText(i);
    QCOMPARE(entries, replaced);
    // The completer's model is taken as a QStringListModel to read its list.
    QCOMPARE(static_cast<QStringListModel *>(editor->completer()->model())->stringList(), replaced);
}

void TestComboBoxDelegateTable::rightClickInTheEditorShowsNoMenu_data()
{
    QTest::addColumn<bool>("onTheField");
    QTest::newRow("edit field") << true;
    QTest::newRow("arrow of the box") << false;
}

void TestComboBoxDelegateTable::rightClickInTheEditorShowsNoMenu()
{
    QFETCH(bool, onTheField);
    ValueTable table(2);
    table.updateAll();
    QVERIFY(showTable(table));
    doubleClickCell(table, 0, 0);
    auto *editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    QWidget *target = onTheField ? static_cast<QWidget *>(editor->lineEdit()) : editor;
    // The right edge of the box is where its arrow sits, as against a point inside the edit field.
    const QPoint at = onTheField ? QPoint(2, 2) : QPoint(editor->width() - 2, 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    QWidget *popup = QApplication::activePopupWidget();
    // The popup is closed before the check, so a failing case does not leave a menu open.
    if (popup)
        popup->close();
    // Neither the field's own menu nor the table's menu under the editor.
    QVERIFY(!popup);
    QCOMPARE(table.menusAsked, 0);
    // Neither the field's own menu nor the table's handler may answer the click, and the editor
    // must stay open.
    QCOMPARE(table.findChild<Delegate *>(), editor);
}

ZELMO_TEST_MAIN(TestComboBoxDelegateTable)
#include "tst_ComboBoxDelegateTable.moc"
