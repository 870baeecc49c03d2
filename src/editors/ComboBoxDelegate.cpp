#include "editors/ComboBoxDelegate.h"

#include <QCompleter>
#include <QContextMenuEvent>
#include <QLineEdit>

Delegate::Delegate(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setInputMethodHints(Qt::ImhNoPredictiveText);
    // The input method asks the edit field, which has the focus in an editable box.
    if (lineEdit()) {
        lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText);
        // The edit field's own menu would open over the cell: its right click goes to the box instead.
        lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

void Delegate::contextMenuEvent(QContextMenuEvent *event)
{
    // Taken here, so the table under the editor does not open its menu either.
    event->accept();
}

ComboBoxDelegate::ComboBoxDelegate(const QVector<QStringList> *choices, QObject *parent)
    : QItemDelegate(parent), m_choices(choices)
{ }

const QStringList *ComboBoxDelegate::columnList(int column) const
{
    if (!m_choices || column < 0 || column >= m_choices->size())
        return nullptr;
    const QStringList &list = m_choices->at(column);
    return list.isEmpty() ? nullptr : &list;
}

QWidget *ComboBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QStringList *list = columnList(index.column());
    if (!list)
        return nullptr;
    auto *editor = new Delegate(parent);
    editor->insertItems(0, *list);
    auto *completer = new QCompleter(*list, editor);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    editor->setCompleter(completer);
    return editor;
}

void ComboBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || box->count() < 1)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    const QStringList *list = columnList(index.column());
    const int found = list ? list->indexOf(text) : -1;
    if (found >= 0)
        box->setCurrentIndex(found);
    else
        box->setEditText(text);
}

void ComboBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return;
    int chosen = box->currentIndex();
    // A typed text that is an entry counts as choosing it, whatever entry the box shows.
    if (QLineEdit *field = box->lineEdit()) {
        if (field->text() != index.data(Qt::EditRole).toString()) {
            const QStringList *list = columnList(index.column());
            const int found = list ? list->indexOf(field->text()) : -1;
            if (found >= 0)
                chosen = found;
        }
    }
    model->setData(index, box->currentText(), Qt::EditRole);
    emit valueChanged(index.row(), index.column(), chosen);
}

void ComboBoxDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
