/*
 * A QTableWidget whose cell items are created on first access, with the table grown to the
 * requested row, and the flags of each new item follow the current drag-and-drop mode. Rows can
 * share one height derived from the font, applied to existing rows and to rows added by cellItem.
 * sizeHint adds up headers, rows, columns and visible scroll bars so that short tables need no
 * scrolling, each direction clipped to its cap.
 */
#include "editors/BaseTable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QScrollBar>

#include <algorithm>

// Negative row or column counts are clamped to 0.
BaseTable::BaseTable(int rows, int columns, bool fixedRowHeight, QWidget *parent)
    : QTableWidget(std::max(rows, 0), std::max(columns, 0), parent)
{
    setFixedRowHeight(fixedRowHeight);
}

void BaseTable::setFixedRowHeight(bool on)
{
    if (!on) {
        m_fixedRowHeight = -1;
        return;
    }
    // The font's line height plus 4: a font 16 px high gives rows of 20 px.
    m_fixedRowHeight = QFontMetrics(font()).height() + 4;
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, m_fixedRowHeight);
}

QTableWidgetItem *BaseTable::cellItem(int row, int column)
{
    // Only rows grow on demand; a column outside the table yields null.
    if (row < 0 || column < 0 || column >= columnCount())
        return nullptr;
    if (row >= rowCount()) {
        const int oldCount = rowCount();
        setRowCount(row + 1);
        if (m_fixedRowHeight > 0) {
            // Starts one row before the old end: with 3 rows, asking for row 5 sets the height of
            // rows 2 to 5.
            for (int r = std::max(oldCount - 1, 0); r <= row; ++r)
                setRowHeight(r, m_fixedRowHeight);
        }
    }
    // An existing item is returned as it is; its flags are not made again.
    if (QTableWidgetItem *existing = item(row, column))
        return existing;

    auto *created = new QTableWidgetItem;
    // The flags leave out ItemIsEditable, so cells are not edited in place, and they follow the
    // drag mode at the moment of creation only.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    switch (dragDropMode()) {
    case QAbstractItemView::DropOnly:
        flags |= Qt::ItemIsDropEnabled;
        break;
    case QAbstractItemView::DragDrop:
    case QAbstractItemView::InternalMove:
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        break;
    case QAbstractItemView::DragOnly:
        flags |= Qt::ItemIsDragEnabled;
        break;
    case QAbstractItemView::NoDragDrop:
        break;
    }
    created->setFlags(flags);
    setItem(row, column, created);
    return created;
}

QTableWidgetItem *BaseTable::setCellText(int row, int column, const QString &text, unsigned alignment)
{
    QTableWidgetItem *cell = cellItem(row, column);
    if (!cell)
        return nullptr;
    cell->setText(text);
    cell->setTextAlignment(int(alignment));
    return cell;
}

QTableWidgetItem *BaseTable::setCellIcon(int row, int column, const QIcon &icon)
{
    QTableWidgetItem *cell = cellItem(row, column);
    if (!cell)
        return nullptr;
    cell->setIcon(icon);
    return cell;
}

// Three rows of 20 px under a 24 px header give 24 + 60 + 2 = 86 px, under the default cap of 480.
QSize BaseTable::sizeHint() const
{
    // A header counts unless it was hidden: before the table is shown no header is visible yet.
    int height = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    height += 2;
    if (horizontalScrollBar() && horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    // The cap is applied after the scroll bar has been added, so it bounds the whole hint.
    if (m_maxHintHeight > 0 && m_maxHintHeight < height)
        height = m_maxHintHeight;

    int width = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    for (int column = 0; column < columnCount(); ++column)
        width += columnWidth(column);
    width += 2;
    if (verticalScrollBar() && verticalScrollBar()->isVisible())
        width += verticalScrollBar()->width();
    if (m_maxHintWidth > 0 && m_maxHintWidth < width)
        width = m_maxHintWidth;
    return QSize(width, height);
}
