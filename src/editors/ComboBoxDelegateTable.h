#ifndef COMBOBOXDELEGATETABLE_H
#define COMBOBOXDELEGATETABLE_H

#include "editors/BaseTable.h"

#include <QList>
#include <QStringList>
#include <QVector>

class ComboBoxDelegate;

/**
 * A table whose cells are edited by picking from one choice list per column,
 * with one integer value per row and a row limit. Rows from the limit on are
 * shaded "lightgray" with "red" text and cannot be edited; cells of a column
 * without choices are shaded "#f0f0f0" and locked. Delete and Insert shift the
 * rows from the current one.
 *
 * The table keeps no record data of its own: a subclass fills the lists,
 * shows every row from its own data in updateRow and decides in selected what
 * a choice means. Every change the table makes is announced by valuesChanged().
 */
class ComboBoxDelegateTable : public BaseTable
{
    Q_OBJECT

public:
    ComboBoxDelegateTable(int rows, int columns, bool fixedRowHeight, QWidget *parent = nullptr);
    ~ComboBoxDelegateTable() override;
    Q_DISABLE_COPY(ComboBoxDelegateTable)

    /** Rows whose index is the limit or more lie beyond it. */
    int rowLimit() const { return m_rowLimit; }
    /** Takes a limit from 0 to the row count and redraws the rows between the old and the new one. */
    void setRowLimit(int limit);

    /** The row's value; -1 for a row without a value. */
    int rowValue(int row) const;
    /** Stores the value of a row that has one; else nothing. */
    void setRowValue(int row, int value);
    /** Empties out, then appends rowValue of every table row. */
    void rowValues(QList<int> &out) const;
    /** Every row's value from the list by position, -1 beyond its end; then updateAll(). */
    void setRowValues(const QList<int> &list);

    /** The choice list of a column; empty for a column without choices. */
    QStringList columnChoices(int column) const;

    /** Sets text and alignment, then shading and editability by row limit and column choices. */
    QTableWidgetItem *setCellText(int row, int column, const QString &text, unsigned alignment) override;

signals:
    /** The table changed what its rows show or hold. */
    void valuesChanged();

public slots:
    /** Redraws every row, then valuesChanged(). */
    virtual void updateAll();
    /** Moves the values below the current row up by one and empties the last; nothing without a current row. */
    virtual void delRow();
    /** Moves the values from the current row down by one (the last is lost); nothing without a current row. */
    virtual void insertRow();
    /** A commit of the cell editor in (row, col) chose entry index of the column's list. */
    virtual void selected(int row, int col, int index);

protected:
    /** Shows the row from the subclass's data through setCellText. */
    virtual void updateRow(int row) = 0;

    /** Replaces a column's choice list; the next editor of the column offers it. */
    void setColumnChoices(int column, const QStringList &choices);

    /** Delete and Insert shift the rows; every other key as in the view. */
    void keyPressEvent(QKeyEvent *event) override;
    /** An edit started by a key opens the editor holding the key's text. */
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    bool columnHasChoices(int column) const;

    QVector<QStringList> m_columnChoices;
    ComboBoxDelegate *m_delegate = nullptr;
    int m_rowLimit = 0;
    QVector<int> m_values;
};

#endif
