/*
 * Backs a table of choice cells that holds one integer per row and a row limit. The
 * ComboBoxDelegate it installs reads the column lists straight from m_columnChoices, so a list set
 * later shows in the next editor, and each commit arrives in selected(). Every bulk value change
 * (setRowValues, delRow, insertRow) ends in updateAll(), which redraws each row through the
 * subclass's updateRow and then emits valuesChanged(). setCellText, called from updateRow, turns
 * the row limit and the column's choices into shading and item flags.
 */
#include "editors/ComboBoxDelegateTable.h"

#include "editors/ComboBoxDelegate.h"

#include <QBrush>
#include <QColor>
#include <QKeyEvent>

#include <algorithm>

// Negative counts become empty vectors; m_values keeps the size given here, so a row added to the
// view later has no stored value and reads as -1.
ComboBoxDelegateTable::ComboBoxDelegateTable(int rows, int columns, bool fixedRowHeight, QWidget *parent)
    : BaseTable(rows, columns, fixedRowHeight, parent)
    , m_columnChoices(std::max(columns, 0))
    , m_rowLimit(rows)
    , m_values(std::max(rows, 0), -1)
{
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    m_delegate = new ComboBoxDelegate(&m_columnChoices, this);
    setItemDelegate(m_delegate);
    connect(m_delegate, &ComboBoxDelegate::valueChanged, this, &ComboBoxDelegateTable::selected);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

ComboBoxDelegateTable::~ComboBoxDelegateTable()
{
    // The view must not reach the delegate while it goes.
    setItemDelegate(nullptr);
    // The delegate is a child of this table; deleted here, it leaves the child list, so the
    // QObject teardown does not delete it a second time.
    delete m_delegate;
}

void ComboBoxDelegateTable::setRowLimit(int limit)
{
    if (limit < 0 || limit > rowCount())
        return;
    // Only rows whose side of the limit changed are redrawn: going from 5 to 3 redraws rows 3 and
    // 4, and so does going from 3 to 5.
    const int from = std::min(m_rowLimit, limit);
    const int to = std::max(m_rowLimit, limit);
    m_rowLimit = limit;
    for (int row = from; row < to; ++row)
        updateRow(row);
}

int ComboBoxDelegateTable::rowValue(int row) const
{
    return row >= 0 && row < m_values.size() ? m_values.at(row) : -1;
}

void ComboBoxDelegateTable::setRowValue(int row, int value)
{
    if (row >= 0 && row < m_values.size())
        m_values[row] = value;
}

void ComboBoxDelegateTable::rowValues(QList<int> &out) const
{
    out.clear();
    for (int row = 0; row < rowCount(); ++row)
        out.append(rowValue(row));
}

void ComboBoxDelegateTable::setRowValues(const QList<int> &list)
{
    // Rows past either the view's count or the stored values are left alone; with four rows and
    // the list {2, 7} the values become 2, 7, -1, -1.
    const int rows = std::min(rowCount(), int(m_values.size()));
    for (int row = 0; row < rows; ++row)
        m_values[row] = list.value(row, -1);
    updateAll();
}

QStringList ComboBoxDelegateTable::columnChoices(int column) const
{
    return m_columnChoices.value(column);
}

void ComboBoxDelegateTable::setColumnChoices(int column, const QStringList &choices)
{
    if (column >= 0 && column < m_columnChoices.size())
        m_columnChoices[column] = choices;
}

bool ComboBoxDelegateTable::columnHasChoices(int column) const
{
    return column >= 0 && column < m_columnChoices.size() && !m_columnChoices.at(column).isEmpty();
}

QTableWidgetItem *ComboBoxDelegateTable::setCellText(int row, int column, const QString &text, unsigned alignment)
{
    QTableWidgetItem *cell = BaseTable::setCellText(row, column, text, alignment);
    if (!cell)
        return nullptr;
    const bool choices = columnHasChoices(column);
    const Qt::ItemFlags locked = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The limit is checked before the choices, so a row beyond it is locked even in a column that
    // has choices.
    if (row >= m_rowLimit) {
        // Beyond the limit a cell still shows and drags what it holds, but takes no edit.
        cell->setBackground(QBrush(QColor(QStringLiteral("lightgray"))));
        cell->setForeground(QBrush(QColor(QStringLiteral("red"))));
        cell->setFlags(choices ? locked | Qt::ItemIsDragEnabled : locked);
    } else if (!choices) {
        cell->setBackground(QBrush(QColor(QStringLiteral("#f0f0f0"))));
        // Clearing the roles rather than setting colors lets the view's default colors show again
        // when a row comes back inside the limit.
        cell->setData(Qt::ForegroundRole, QVariant());
        cell->setFlags(locked);
    } else {
        cell->setData(Qt::BackgroundRole, QVariant());
        cell->setData(Qt::ForegroundRole, QVariant());
        cell->setFlags(locked | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    }
    return cell;
}

void ComboBoxDelegateTable::updateAll()
{
    for (int row = 0; row < rowCount(); ++row)
        updateRow(row);
    emit valuesChanged();
}

void ComboBoxDelegateTable::delRow()
{
    const int current = currentRow();
    if (current < 0)
        return;
    const int n = m_values.size();
    // With values {4, 5, 6} and row 0 current they become {5, 6, -1}; a current row past the
    // stored values changes nothing.
    for (int row = current; row < n - 1; ++row)
        m_values[row] = m_values.at(row + 1);
    if (n > 0 && current < n)
        m_values[n - 1] = -1;
    updateAll();
}

void ComboBoxDelegateTable::insertRow()
{
    const int current = currentRow();
    if (current < 0)
        return;
    // With values {4, 5, 6} and row 1 current they become {4, -1, 5}; the last value drops off.
    for (int row = m_values.size() - 1; row > current; --row)
        m_values[row] = m_values.at(row - 1);
    setRowValue(current, -1);
    updateAll();
}

void ComboBoxDelegateTable::selected(int, int, int)
{ }

void ComboBoxDelegateTable::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        delRow();
        break;
    case Qt::Key_Insert:
        insertRow();
        break;
    default:
        BaseTable::keyPressEvent(event);
        break;
    }
}

bool ComboBoxDelegateTable::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The editor opens holding the typed text (setEditorData reads the cell),
    // so the key must not reach it a second time. Only a cell that can be
    // edited takes the text: a locked one keeps showing what it holds.
    if (event && event->type() == QEvent::KeyPress && index.isValid()) {
        QTableWidgetItem *cell = cellItem(index.row(), index.column());
        if (cell && (cell->flags() & Qt::ItemIsEditable) && columnHasChoices(index.column()))
            cell->setText(static_cast<QKeyEvent *>(event)->text());
    }
    // Handing the base no event keeps the key out of the view's own handling; the result still
    // tells whether an editor opened.
    return BaseTable::edit(index, trigger, nullptr);
}
