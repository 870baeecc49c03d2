#include "widgets/TuvoDBSelector.h"

#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoComboBox.h"
#include "widgets/WidgetsLog.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QVector>

namespace {

const int kEditIcon = 8;
const int kRemoveIcon = 5;
const int kSortOnIcon = 35;
const int kSortOffIcon = 36;
const int kDeleteQuestionText = 86; // "Are sure you want to delete '%1'?"
const int kCancelText = 68;
const int kDefaultWidth = 200;

/**
 * The box's rows, each a text and an ID in one list. An athletes' list of a
 * season holds thousands of rows and is listed anew after every import: an
 * item object a row, made and dropped each time, cost more than the rest of
 * the listing. The rows answer and take every role the box and its list
 * view ask for, as the box's own item model does.
 */
class EntryModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!hasRow(index))
            return QVariant();
        const Row &row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return row.text;
        case Qt::UserRole:
            return row.id;
        default:
            return row.other.value(role);
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!hasRow(index))
            return false;
        Row &row = m_rows[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            row.text = value.toString();
            break;
        case Qt::UserRole:
            row.id = value;
            break;
        default:
            row.other.insert(role, value);
        }
        emit dataChanged(index, index, { role });
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!hasRow(index))
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
            | Qt::ItemIsDropEnabled;
    }

    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || row > m_rows.size() || count < 1)
            return false;
        beginInsertRows(parent, row, row + count - 1);
        m_rows.insert(row, count, Row());
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        m_rows.remove(row, count);
        endRemoveRows();
        return true;
    }

    /** The rows of the entries, in one removal of the old rows and one insertion of the new ones. */
    void setEntries(const QList<TuvoDBString> &entries)
    {
        if (!m_rows.isEmpty())
            removeRows(0, m_rows.size());
        if (entries.isEmpty())
            return;
        beginInsertRows(QModelIndex(), 0, entries.size() - 1);
        m_rows.reserve(entries.size());
        for (const TuvoDBString &entry : entries)
            m_rows.append(Row { entry.text(), entry.id(), {} });
        endInsertRows();
    }

private:
    struct Row
    {
        QString text;
        QVariant id;
        /** The other roles set on the row (its icon), rarely any. */
        QHash<int, QVariant> other;
    };

    bool hasRow(const QModelIndex &index) const
    {
        return index.isValid() && !index.parent().isValid() && index.row() < m_rows.size() && index.column() == 0;
    }

    QVector<Row> m_rows;
};

} // namespace

TuvoDBSelector::TuvoDBSelector(QWidget *parent, int flags, int width) : QWidget(parent)
{
    // Receivers and signal spies look the argument types up by these names.
    static const int orderType = qRegisterMetaType<sortOrder_t>("sortOrder_t");
    static const int entryType = qRegisterMetaType<const TuvoDBString *>("const TuvoDBString*");
    Q_UNUSED(orderType)
    Q_UNUSED(entryType)

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Made without an edit field: the box is editable only while its entry is
    // renamed (setComboEditable), and a field made only to be dropped at once
    // cost a good part of the main window's start.
    m_combo = new TuvoComboBox(false, this, nullptr);
    m_combo->setModel(new EntryModel(m_combo));
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setDuplicatesEnabled(true);
    m_combo->setInputMethodHints(Qt::ImhNoPredictiveText);
    layout->addWidget(m_combo);
    connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TuvoDBSelector::selected);
    connect(m_combo, &QComboBox::textActivated, this, &TuvoDBSelector::editTextChanged);
    connect(m_combo, &QComboBox::editTextChanged, this, &TuvoDBSelector::editTextChanged);
    connect(m_combo, &TuvoComboBox::rowsWanted, this, &TuvoDBSelector::fillLateRows);

    if (flags & EditButton) {
        m_editButton = new QPushButton(getIcon(kEditIcon), QString(), this);
        m_editButton->setObjectName(QStringLiteral("editButton"));
        m_editButton->setCheckable(true);
        m_editButton->setChecked(false);
        m_editButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_editButton->setToolTip(tr("ermöglicht die Bearbeitung des ausgewählten Eintrags"));
        connect(m_editButton, &QPushButton::toggled, this, &TuvoDBSelector::toggleEdit);
        setEditEnabled(false);
    }
    if (flags & RemoveButton) {
        m_removeButton = new QPushButton(getIcon(kRemoveIcon), QString(), this);
        m_removeButton->setObjectName(QStringLiteral("removeButton"));
        m_removeButton->setToolTip(tr("löscht den ausgewählten Eintrag aus der Datenbank"));
        m_removeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_removeButton->setFocusPolicy(Qt::NoFocus);
        connect(m_removeButton, &QPushButton::clicked, this, &TuvoDBSelector::remove);
    }
    if (flags & SortButton) {
        QIcon icon;
        icon.addPixmap(getIcon(kSortOnIcon, true).pixmap(32, 32), QIcon::Normal, QIcon::On);
        icon.addPixmap(getIcon(kSortOffIcon, true).pixmap(32, 32), QIcon::Normal, QIcon::Off);
        m_sortButton = new QPushButton(icon, QString(), this);
        m_sortButton->setObjectName(QStringLiteral("sortButton"));
        m_sortButton->setToolTip(tr("Sortierung auf-/absteigend"));
        m_sortButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_sortButton->setFocusPolicy(Qt::NoFocus);
        m_sortButton->setCheckable(true);
        connect(m_sortButton, &QPushButton::toggled, this, &TuvoDBSelector::reversOrder);
    }
    for (QPushButton *button : { m_editButton, m_removeButton, m_sortButton }) {
        if (button)
            layout->addWidget(button);
    }
    m_combo->setMinimumWidth(width < 1 ? kDefaultWidth : width);
}

int TuvoDBSelector::currentID() const
{
    const int index = m_combo->currentIndex();
    if (index < 0)
        return 0;
    return m_combo->itemData(index, Qt::UserRole).toInt();
}

void TuvoDBSelector::setCurrentID(int ID)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id() == ID) {
            m_combo->setCurrentIndex(i);
            selected(i);
            return;
        }
    }
}

QString TuvoDBSelector::currentText() const
{
    return m_combo->currentText();
}

void TuvoDBSelector::setEntries(const QList<TuvoDBString> &entries)
{
    m_lateRows = nullptr;
    const QString chosen = m_combo->currentText();
    if (&entries != &m_entries)
        m_entries = entries;

    const bool wasBlocked = m_combo->blockSignals(true);
    // In one removal and one insertion: the box and its view hear of the rows
    // once, not once per athlete of a large list.
    if (auto *model = dynamic_cast<EntryModel *>(m_combo->model())) {
        model->setEntries(m_entries);
    } else {
        m_combo->clear();
        for (int i = 0; i < m_entries.size(); ++i)
            m_combo->insertItem(i, m_entries.at(i).text(), m_entries.at(i).id());
    }
    selectByText(chosen);
    // The chosen entry's ID already decided about the remove button.
    if (m_removeButton && m_entries.isEmpty())
        m_removeButton->setEnabled(false);
    m_combo->blockSignals(wasBlocked);
}

void TuvoDBSelector::setEntryList(QList<TuvoDBString *> *list)
{
    m_boundList = list;
    refillEntries();
}

void TuvoDBSelector::refillEntries()
{
    if (!m_boundList) {
        setEntries(m_entries);
        return;
    }
    QList<TuvoDBString> copy;
    copy.reserve(m_boundList->size());
    for (const TuvoDBString *entry : *m_boundList) {
        if (entry)
            copy.append(*entry);
    }
    setEntries(copy);
}

void TuvoDBSelector::setLateRows(std::function<void()> fill)
{
    m_lateRows = std::move(fill);
}

void TuvoDBSelector::fillLateRows()
{
    if (!m_lateRows)
        return;
    // Taken first: the fill sets the entries, and a fill that fails may wait for the next one.
    const std::function<void()> fill = std::move(m_lateRows);
    m_lateRows = nullptr;
    fill();
}

void TuvoDBSelector::setVisibleCharacters(int characters)
{
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(characters);
}

void TuvoDBSelector::setEditEnabled(bool on)
{
    if (on && m_combo->count() > 0) {
        if (m_editButton)
            m_editButton->setEnabled(true);
        else
            setComboEditable(true);
        return;
    }
    if (m_editButton)
        m_editButton->setEnabled(false);
    setComboEditable(false);
}

void TuvoDBSelector::setSortOrder(sortOrder_t order)
{
    m_sortOrder = order;
    if (!m_sortButton)
        return;
    m_sortButton->setChecked(order == 1);
    if (m_sortOrder != order) {
        m_sortOrder = order;
        emit sortOrderChanged(order);
    }
}

void TuvoDBSelector::setItemIcon(int index, const QIcon &icon)
{
    m_combo->setItemIcon(index, icon);
}

void TuvoDBSelector::setMaxLength(int n)
{
    m_maxLength = n;
    if (m_combo->isEditable() && n != 0)
        m_combo->lineEdit()->setMaxLength(n);
    m_combo->setMinimumContentsLength(n * 8 / 10);
}

QString TuvoDBSelector::currentEntryText() const
{
    const int index = m_combo->currentIndex();
    if (index < 0 || index >= m_entries.size())
        return QString();
    return m_entries.at(index).text();
}

void TuvoDBSelector::selectByText(const QString &text)
{
    if (!text.isEmpty()) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).text() == text) {
                m_combo->setCurrentIndex(i);
                selected(i);
                return;
            }
        }
    }
    selected(0);
}

void TuvoDBSelector::remove()
{
    if (currentID() == 0) {
        MessageSeam::inform(
            this, MessageBox::Information, windowTitle(), tr("Der Eintrag befindet sich noch nicht in der Datenbank"));
        return;
    }
    // The entry's name comes from the data file: the question shows it as it is.
    if (MessageSeam::ask(this, windowTitle(), baseText(kDeleteQuestionText).arg(currentEntryText()),
            MessageBox::Yes | MessageBox::No, MessageBox::No, MessageBox::Question, Qt::PlainText)
        != MessageBox::Yes)
        return;
    // The owners' answers are the data file's reasons, which may quote record values: shown as text.
    QString errText;
    emit removeCurrentEntry(errText);
    if (!errText.isEmpty())
        tell(errText);
}

void TuvoDBSelector::refuseStore(const QString &reason)
{
    m_refusal = reason;
}

void TuvoDBSelector::tell(const QString &text)
{
    MessageSeam::inform(this, MessageBox::Warning, windowTitle(), text, Qt::PlainText);
}

void TuvoDBSelector::save()
{
    m_refusal.clear();
    QString errText;
    if (m_editText.isEmpty())
        errText = tr("Ein leerer Eintrag kann nicht gespeichert werden!");
    else if (m_combo->currentIndex() < 0 || m_combo->currentIndex() >= m_entries.size())
        errText = tr("Der Eintrag ist unbekannt!");
    else
        emit checkEntryValid(errText);
    if (!errText.isEmpty()) {
        tell(errText);
        return;
    }

    QString answer;
    if (m_editText == currentEntryText())
        emit checkEntryChanged(answer);
    else
        storeEditText(answer);
    if (!m_refusal.isEmpty()) {
        // The entry is what its file holds, not what was typed.
        m_editText = currentEntryText();
        tell(m_refusal);
        return;
    }
    if (answer.isEmpty())
        return;

    if (currentID() == 0) {
        emit insertCurrentEntry(errText);
    } else {
        MessageRequest question;
        question.icon = MessageBox::Question;
        question.title = windowTitle();
        // The box breaks its lines with markup of its own; the owner's answer is text.
        question.format = Qt::RichText;
        question.text = answer.toHtmlEscaped() + QStringLiteral("<br><br>") + tr("Was wollen Sie tun?");
        question.ownButtons = { { baseText(kCancelText), MessageBox::RejectRole, QIcon() },
            { tr("überschreiben"), MessageBox::ActionRole, QIcon() } };
        question.defaultOwnButton = 0;
        if (MessageSeam::choose(question, this) == 1)
            storeEditText(errText);
    }
    if (!m_refusal.isEmpty()) {
        m_editText = currentEntryText();
        errText = m_refusal;
    }
    if (!errText.isEmpty())
        tell(errText);
}

void TuvoDBSelector::storeEditText(QString &answer)
{
    QString stored = m_editText;
    emit updateCurrentEntry(answer, stored);
    if (!m_refusal.isEmpty())
        answer = m_refusal;
    if (!answer.isEmpty())
        return;
    // The text as the owner stored it, not as typed: a reload lists the same text,
    // and a later comparison or edit starts from what the record holds.
    const int index = m_combo->currentIndex();
    m_combo->setItemText(index, stored);
    // Entry i stays combo item i.
    if (index >= 0 && index < m_entries.size())
        m_entries[index] = TuvoDBString(stored, m_entries.at(index).id());
    m_editText = stored;
}

void TuvoDBSelector::selected(int index)
{
    if (index < 0 || index >= m_entries.size()) {
        m_editText.clear();
        emit entrySelected(nullptr);
        emit idSelected(0);
        return;
    }
    const TuvoDBString &entry = m_entries.at(index);
    if (m_removeButton)
        m_removeButton->setEnabled(entry.id() != 0);
    m_editText = entry.text();
    emit entrySelected(&entry);
    emit idSelected(entry.id());
}

void TuvoDBSelector::toggleEdit()
{
    const bool editing = m_editButton && m_editButton->isChecked();
    // The renamed entry is one of the whole list, as a list opened later shows it.
    if (editing)
        fillLateRows();
    setComboEditable(editing);
    if (editing)
        m_editText = currentEntryText();
    else
        save();
}

void TuvoDBSelector::editTextChanged(QString newText)
{
    m_editText = newText;
}

void TuvoDBSelector::reversOrder(bool reverse)
{
    qCDebug(zelmoWidgets, "TuvoDBSelector::setReverseOrder %d", int(reverse));
    m_sortOrder = reverse ? 1 : 0;
    emit sortOrderChanged(m_sortOrder);
}

void TuvoDBSelector::setComboEditable(bool editable)
{
    if (m_combo->isEditable() == editable)
        return;
    m_combo->setEditable(editable);
    if (QLineEdit *edit = m_combo->lineEdit()) {
        edit->setInputMethodHints(Qt::ImhNoPredictiveText);
        if (m_maxLength != 0)
            edit->setMaxLength(m_maxLength);
    }
}
