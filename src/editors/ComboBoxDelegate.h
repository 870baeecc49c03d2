#ifndef COMBOBOXDELEGATE_H
#define COMBOBOXDELEGATE_H

#include <QComboBox>
#include <QItemDelegate>
#include <QStringList>
#include <QVector>

/**
 * The cell editor of the choice tables: an editable combo box that never
 * adds typed text as an entry, completes case-insensitively and asks the
 * input method for no predictive text.
 */
class Delegate : public QComboBox
{
    Q_OBJECT

public:
    explicit Delegate(QWidget *parent);

protected:
    /** A cell editor offers no menu: a right click in it, its edit field too, does nothing. */
    void contextMenuEvent(QContextMenuEvent *event) override;
};

/**
 * Edits a cell with a Delegate holding the choice list of the cell's column.
 * The lists belong to the table and are read afresh for every editor, so a
 * table may replace them at any time. A commit reports the position of the
 * chosen entry through valueChanged.
 */
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    /** choices: one list per column, owned by the caller and outliving the delegate. */
    ComboBoxDelegate(const QVector<QStringList> *choices, QObject *parent);

    /** A Delegate with the column's list; null for a column without choices. */
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    /** Selects the entry equal to the cell's text, else puts the cell's text into the edit field. */
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    /** Writes the editor's text into the cell and reports the chosen entry's position. */
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    /** A commit in the cell (row, col): index is the entry's position in the column's list. */
    void valueChanged(int row, int col, int index) const;

private:
    const QStringList *columnList(int column) const;

    const QVector<QStringList> *m_choices;
};

#endif
