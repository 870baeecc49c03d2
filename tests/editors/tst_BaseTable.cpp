/*
 * Qt Test cases for BaseTable, a table widget that makes cells on request, sizes rows and reports
 * a capped size hint. cellItem is expected to grow the table by a row when asked at the row count,
 * and to refuse coordinates outside the columns. The flags of a new cell are expected to follow
 * the drag-and-drop mode, while an existing item keeps its own. An optional fixed row height is
 * derived from the font. Each slot ending in _data feeds rows that its partner slot reads with
 * QFETCH, and ZELMO_TEST_MAIN runs every slot.
 */
#include "ZelmoTest.h"

#include "editors/BaseTable.h"

#include <QHeaderView>

class TestBaseTable : public QObject
{
    Q_OBJECT

private slots:
    void cellAtRowCountAddsOneRow_data();
    void cellAtRowCountAddsOneRow();
    void noCellOutsideColumns_data();
    void noCellOutsideColumns();
    void newCellFlagsFollowDragDropMode_data();
    void newCellFlagsFollowDragDropMode();
    void existingCellKeepsItsFlags();
    void fixedHeightOnAndOff();
    void textAndIconGoIntoTheCell();
    void sizeHintCoversContentUpToCaps_data();
    void sizeHintCoversContentUpToCaps();
};

void TestBaseTable::cellAtRowCountAddsOneRow_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::newRow("fixed row height") << true;
    QTest::newRow("view's row height") << false;
}

// Asking at row 3 of a three-row table must add exactly one row. For example, with a font height
// of 13 the fixed height is 17: row 2, set to 24, comes back to 17 once the table grows. Without a
// fixed height both rows keep the view's own height.
void TestBaseTable::cellAtRowCountAddsOneRow()
{
    QFETCH(bool, fixed);
    BaseTable table(3, 2, false);
    // Read before the switch, so the unfixed case is compared with the view's own height.
    const int viewHeight = table.rowHeight(2);
    table.setFixedRowHeight(fixed);
    const int expectedHeight = fixed ? QFontMetrics(table.font()).height() + 4 : viewHeight;
    if (fixed) {
        QCOMPARE(table.fixedRowHeight(), expectedHeight);
        // A row the view grew to its own height before gets the fixed one again.
        table.setRowHeight(2, expectedHeight + 7);
    } else {
        // -1 is how the table reports that no fixed height is set.
        QCOMPARE(table.fixedRowHeight(), -1);
    }

    QTableWidgetItem *cell = table.cellItem(3, 1);
    QVERIFY(cell);
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(table.item(3, 1), cell);
    QCOMPARE(table.rowHeight(3), expectedHeight);
    QCOMPARE(table.rowHeight(2), fixed ? expectedHeight : viewHeight);
    // Asked again, the same item comes back and the table does not grow.
    QCOMPARE(table.cellItem(3, 1), cell);
    QCOMPARE(table.rowCount(), 4);
}

// Each row lies just outside the valid range. A row past the end is left out because cellItem
// grows the table for it.
void TestBaseTable::noCellOutsideColumns_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("negative row") << -1 << 0;
    QTest::newRow("negative column") << 0 << -1;
    QTest::newRow("column at the column count") << 0 << 2;
}

// All three calls must return null and leave the table at two by two.
void TestBaseTable::noCellOutsideColumns()
{
    QFETCH(int, row);
    QFETCH(int, column);
    BaseTable table(2, 2, true);
    QVERIFY(!table.cellItem(row, column));
    QVERIFY(!table.setCellText(row, column, QStringLiteral("x"), Qt::AlignLeft));
    QVERIFY(!table.setCellIcon(row, column, QIcon()));
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.columnCount(), 2);
}

void TestBaseTable::newCellFlagsFollowDragDropMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("flags");
    // Every mode adds its drag and drop flags to this base. InternalMove gets both flags, the same
    // as DragDrop.
    const int base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QTest::newRow("no drag and drop") << int(QAbstractItemView::NoDragDrop) << base;
    QTest::newRow("drop only") << int(QAbstractItemView::DropOnly) << (base | Qt::ItemIsDropEnabled);
    QTest::newRow("drag only") << int(QAbstractItemView::DragOnly) << (base | Qt::ItemIsDragEnabled);
    QTest::newRow("drag and drop") << int(QAbstractItemView::DragDrop)
                                   << (base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    QTest::newRow("internal move") << int(QAbstractItemView::InternalMove)
                                   << (base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

void TestBaseTable::newCellFlagsFollowDragDropMode()
{
    QFETCH(int, mode);
    QFETCH(int, flags);
    BaseTable table(2, 2, false);
    table.setDragDropMode(QAbstractItemView::DragDropMode(mode));
    // The mode is set before the cell is asked for, so the returned item must carry exactly the
    // flags from the data row.
    QCOMPARE(int(table.cellItem(1, 1)->flags()), flags);
}

// An item placed with setItem is returned as it is: same pointer, same flags, same text, even
// after the mode changes.
void TestBaseTable::existingCellKeepsItsFlags()
{
    BaseTable table(2, 2, false);
    auto *own = new QTableWidgetItem(QStringLiteral("fest"));
    own->setFlags(Qt::ItemIsEnabled);
    table.setItem(0, 0, own);
    table.setDragDropMode(QAbstractItemView::DragDrop);
    QCOMPARE(table.cellItem(0, 0), own);
    QCOMPARE(int(own->flags()), int(Qt::ItemIsEnabled));
    QCOMPARE(own->text(), QStringLiteral("fest"));
}

void TestBaseTable::fixedHeightOnAndOff()
{
    // A true third argument fixes the height of all four rows from the start.
    BaseTable table(4, 1, true);
    const int fixed = QFontMetrics(table.font()).height() + 4;
    for (int row = 0; row < 4; ++row)
        QCOMPARE(table.rowHeight(row), fixed);

    // Turning the fixed height off only reports -1; rows made before keep their height.
    table.setFixedRowHeight(false);
    QCOMPARE(table.fixedRowHeight(), -1);
    // Rows made before keep their height.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(table.rowHeight(row), fixed);
}

void TestBaseTable::textAndIconGoIntoTheCell()
{
    BaseTable table(1, 2, false);
    // setCellText returns the cell it wrote, and the same pointer must come back from setCellIcon.
    QTableWidgetItem *cell = table.setCellText(0, 1, QStringLiteral("Kreis"), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(cell);
    QCOMPARE(table.item(0, 1)->text(), QStringLiteral("Kreis"));
    QCOMPARE(table.item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));

    QPixmap red(8, 8);
    red.fill(Qt::red);
    QCOMPARE(table.setCellIcon(0, 1, QIcon(red)), cell);
    QVERIFY(!cell->icon().isNull());
    // Reading the middle pixel of the 8 by 8 icon shows that the cell holds the red pixmap and not
    // just some icon.
    QCOMPARE(cell->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
}

void TestBaseTable::sizeHintCoversContentUpToCaps_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<bool>("heightCapped");
    QTest::addColumn<bool>("widthCapped");
    // A cap of 0 or below means no cap. For example, 40 rows at about 17 px each already pass 480,
    // and 2 × 400 plus the header passes 640, so both are capped under the defaults.
    QTest::newRow("small table, default caps") << 3 << 50 << 480 << 640 << false << false;
    QTest::newRow("tall and wide table, default caps") << 40 << 400 << 480 << 640 << true << true;
    QTest::newRow("tall and wide table, no caps") << 40 << 400 << 0 << 0 << false << false;
    QTest::newRow("negative caps are no caps") << 40 << 400 << -1 << -5 << false << false;
}

void TestBaseTable::sizeHintCoversContentUpToCaps()
{
    QFETCH(int, rows);
    QFETCH(int, columnWidth);
    QFETCH(int, maxHeight);
    QFETCH(int, maxWidth);
    QFETCH(bool, heightCapped);
    QFETCH(bool, widthCapped);

    BaseTable table(rows, 2, true);
    // The default caps are checked before the data row replaces them.
    QCOMPARE(table.maxHintHeight(), 480);
    QCOMPARE(table.maxHintWidth(), 640);
    table.setMaxHintHeight(maxHeight);
    table.setMaxHintWidth(maxWidth);
    table.setColumnWidth(0, columnWidth);
    table.setColumnWidth(1, columnWidth);

    // Expected content height: horizontal header plus every row plus 2. Width is built the same
    // way from the vertical header and both columns.
    int contentHeight = table.horizontalHeader()->height() + 2;
    for (int row = 0; row < rows; ++row)
        contentHeight += table.rowHeight(row);
    const int contentWidth = table.verticalHeader()->width() + 2 * columnWidth + 2;

    const QSize hint = table.sizeHint();
    QCOMPARE(hint.height(), heightCapped ? maxHeight : contentHeight);
    QCOMPARE(hint.width(), widthCapped ? maxWidth : contentWidth);

    // A hidden header does not count.
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    // Only uncapped hints shrink once a header is hidden; a capped one stays at its cap.
    if (!heightCapped)
        QCOMPARE(table.sizeHint().height(), contentHeight - table.horizontalHeader()->height());
    if (!widthCapped)
        QCOMPARE(table.sizeHint().width(), 2 * columnWidth + 2);
}

ZELMO_TEST_MAIN(TestBaseTable)
#include "tst_BaseTable.moc"
