/*
 * Shows database records as a sortable tree with a selection count, a full-text search, select-all
 * and reset buttons, and a context menu to open, duplicate or delete a row. Each row keeps its
 * record id as an integer in column 0's UserRole and may have a checkbox in column 0. The open,
 * duplicate and delete commands act on the rows the user checked, or on the current row when none
 * is checked. The record operations here do nothing but write their name to standard output.
 */
#include "widgets/TuvoDBListing.h"

#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "widgets/IconTable.h"
#include "widgets/ListingDelegate.h"
#include "widgets/ListingHeader.h"
#include "widgets/WidgetsLog.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// The defaults of the record operations say on standard output that they ran.
void trace(const char *line)
{
    // Flushed at once, so each line appears even when standard output is a buffered pipe.
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Only rows given check-state data have a checkbox; the others are never counted as selected and
// never toggled by the buttons.
bool hasCheckState(const QTreeWidgetItem *item)
{
    return item->data(0, Qt::CheckStateRole).isValid();
}

bool isChecked(const QTreeWidgetItem *item)
{
    // A partially checked row counts as checked.
    return hasCheckState(item) && item->checkState(0) != Qt::Unchecked;
}

} // namespace

TuvoDBListing::TuvoDBListing(QWidget *parent, QObject *database) : QFrame(parent), m_database(database), m_menu(this)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("listingTree"));
    // The titles are measured once, not at every layout of the list; otherwise the header is the tree's own.
    const QHeaderView *made = m_tree->header();
    auto *header = new ListingHeader(Qt::Horizontal, m_tree);
    header->setSectionsMovable(made->sectionsMovable());
    header->setStretchLastSection(made->stretchLastSection());
    header->setDefaultAlignment(made->defaultAlignment());
    m_tree->setHeader(header);
    // The cells' texts as well: a column sized to its contents is measured at every layout.
    m_tree->setItemDelegate(new ListingDelegate(m_tree));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSortingEnabled(true);
    m_tree->setRootIsDecorated(false);
    layout->addWidget(m_tree, 1);

    auto *bar = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("listingStatus"));
    // A listing may be named after its records: the name is shown as it is.
    m_status->setTextFormat(Qt::PlainText);
    bar->addWidget(m_status);
    bar->addStretch();

    auto *searchGroup = new QWidget(this);
    searchGroup->setObjectName(QStringLiteral("searchGroup"));
    searchGroup->setToolTip(tr("Volltextsuche in der Liste"));
    auto *searchLayout = new QHBoxLayout(searchGroup);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(searchGroup);
    m_search->setObjectName(QStringLiteral("searchText"));
    m_search->setPlaceholderText(tr("Suchtext"));
    m_search->setInputMethodHints(Qt::ImhNoPredictiveText);
    auto *up = new QPushButton(searchGroup);
    up->setObjectName(QStringLiteral("searchUpButton"));
    up->setIcon(getIcon(36));
    auto *down = new QPushButton(searchGroup);
    down->setObjectName(QStringLiteral("searchDownButton"));
    down->setIcon(getIcon(35));
    searchLayout->addWidget(m_search);
    searchLayout->addWidget(up);
    searchLayout->addWidget(down);
    bar->addWidget(searchGroup);
    bar->addStretch();

    m_allLabel = new QLabel(this);
    m_allLabel->setObjectName(QStringLiteral("allLabel"));
    bar->addWidget(m_allLabel);
    bar->addSpacing(10);
    m_plus = new QPushButton(QStringLiteral("+"), this);
    m_plus->setObjectName(QStringLiteral("selectAllButton"));
    m_minus = new QPushButton(QStringLiteral("-"), this);
    m_minus->setObjectName(QStringLiteral("resetAllButton"));
    // Each button is at most as wide as its hinted height, which keeps + and - square.
    for (QPushButton *button : { m_plus, m_minus }) {
        button->setMaximumWidth(button->sizeHint().height());
        bar->addWidget(button);
    }
    layout->addLayout(bar);

    connect(m_search, &QLineEdit::returnPressed, this, &TuvoDBListing::searchDown);
    connect(down, &QPushButton::clicked, this, &TuvoDBListing::searchDown);
    connect(up, &QPushButton::clicked, this, &TuvoDBListing::searchUp);
    connect(m_plus, &QPushButton::clicked, this, qOverload<>(&TuvoDBListing::selectAll));
    connect(m_minus, &QPushButton::clicked, this, &TuvoDBListing::resetAll);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
        qOverload<QTreeWidgetItem *, int>(&TuvoDBListing::itemDoubleClicked));
    connect(m_tree, &QTreeWidget::itemClicked, this, &TuvoDBListing::itemClicked);

    // The base's texts; a subclass runs its own override at the end of its constructor.
    TuvoDBListing::languageChanged();
}

TuvoDBListing::~TuvoDBListing() = default;

// The default name; an empty name makes the status line use the word Zeilen instead.
QString TuvoDBListing::listName()
{
    return QStringLiteral("???");
}

QIcon TuvoDBListing::icon()
{
    return QIcon();
}

QString TuvoDBListing::childName()
{
    return tr("child(ren)");
}

// A row without an integer id in column 0's UserRole opens nothing.
void TuvoDBListing::itemDoubleClicked(QTreeWidgetItem *item)
{
    int id = 0;
    if (item && rowId(item, &id))
        openEntry(id, false);
}

void TuvoDBListing::itemDoubleClicked(QTreeWidgetItem *item, int col)
{
    Q_UNUSED(col)
    itemDoubleClicked(item);
}

void TuvoDBListing::neu()
{
    trace("neu");
}

void TuvoDBListing::languageChanged()
{
    // The menu is rebuilt in the new language; the data of each action is the operation that
    // contextMenuEvent switches on.
    m_menu.clear();
    const struct
    {
        int text;
        int data;
    } entries[] = { { 75, OpenAction }, { 74, DuplicateAction }, { 67, DeleteAction } };
    for (const auto &entry : entries)
        m_menu.addAction(baseText(entry.text))->setData(entry.data);
    // Rewrites the status line in the new language.
    itemClicked();
    m_allLabel->setText(tr("alle"));
}

bool TuvoDBListing::openEntry(int ID, bool copy)
{
    Q_UNUSED(ID)
    Q_UNUSED(copy)
    trace("openEntry");
    return false;
}

void TuvoDBListing::deleteEntry(int ID)
{
    Q_UNUSED(ID)
    trace("deleteEntry");
}

void TuvoDBListing::deleteEntries(const QList<int> &IDs)
{
    // Calls deleteEntry once per id, in the given order; a repeated id is deleted again.
    for (int id : IDs)
        deleteEntry(id);
}

QList<QTreeWidgetItem *> TuvoDBListing::allRows() const
{
    QList<QTreeWidgetItem *> rows;
    // Pre-order over the whole tree: children come right after their parent, collapsed ones
    // included, in the current sort order.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        rows.append(*it);
    return rows;
}

bool TuvoDBListing::rowId(const QTreeWidgetItem *item, int *id)
{
    bool ok = false;
    // ok is false when UserRole is empty or not a number; id is then left untouched. A null id
    // only tests the row.
    const int value = item->data(0, Qt::UserRole).toInt(&ok);
    if (ok && id)
        *id = value;
    return ok;
}

QList<int> TuvoDBListing::selectedIDs() const
{
    QList<int> ids;
    // Checked rows win over the current row. Example: three checked rows, one without an id, give
    // two ids, and the current row is ignored even when it is unchecked; with nothing checked,
    // only the current row's id is returned, or none.
    bool anyChecked = false;
    for (const QTreeWidgetItem *item : allRows()) {
        if (!isChecked(item))
            continue;
        anyChecked = true;
        int id = 0;
        if (rowId(item, &id))
            ids.append(id);
    }
    if (anyChecked)
        return ids;
    int id = 0;
    if (const QTreeWidgetItem *current = m_tree->currentItem(); current && rowId(current, &id))
        ids.append(id);
    return ids;
}

void TuvoDBListing::openSelected(bool copy)
{
    for (int id : selectedIDs())
        openEntry(id, copy);
}

void TuvoDBListing::openSelected()
{
    openSelected(false);
}

void TuvoDBListing::dupSelected()
{
    openSelected(true);
}

void TuvoDBListing::delSelected()
{
    // A listing sits inside a window: the question carries that window's title.
    if (MessageSeam::ask(this, window()->windowTitle(), tr("Sollen die ausgewählten Einträge gelöscht werden ?"),
            MessageBox::Yes | MessageBox::No, MessageBox::Yes)
        != MessageBox::Yes)
        return;
    // Taken first: every deletion may take rows out of the tree.
    deleteEntries(selectedIDs());
}

void TuvoDBListing::resetAll()
{
    selectAll(false);
}

void TuvoDBListing::itemClicked()
{
    // Example: two checked top rows and three checked children with listName Kunden give "2
    // Kunden, 3 child(ren) ausgewählt"; with no checked child the middle part is left out.
    int top = 0;
    int children = 0;
    for (const QTreeWidgetItem *item : allRows()) {
        if (!isChecked(item))
            continue;
        if (item->parent())
            ++children;
        else
            ++top;
    }
    const QString name = listName();
    QString text = QStringLiteral("%1 %2").arg(top).arg(name.isEmpty() ? tr("Zeilen") : name);
    if (children > 0)
        text += QStringLiteral(", %1 %2").arg(children).arg(childName());
    text += QLatin1Char(' ') + tr("ausgewählt");
    m_status->setText(text);
}

void TuvoDBListing::selectAll(bool state)
{
    // Only rows that already have a checkbox are set; no row is given a new one.
    for (QTreeWidgetItem *item : allRows()) {
        if (hasCheckState(item))
            item->setCheckState(0, state ? Qt::Checked : Qt::Unchecked);
    }
    itemClicked();
}

void TuvoDBListing::selectAll()
{
    selectAll(true);
}

void TuvoDBListing::searchUp()
{
    search(true);
}

void TuvoDBListing::searchDown()
{
    search(false);
}

void TuvoDBListing::search(bool up)
{
    qCDebug(zelmoWidgets, "search up=%d", up ? 1 : 0);
    const QList<QTreeWidgetItem *> rows = allRows();
    // Without a current row the search starts at the first row.
    int position = 0;
    if (QTreeWidgetItem *current = m_tree->currentItem()) {
        const int index = rows.indexOf(current);
        if (index < 0)
            return;
        position = up ? index - 1 : index + 1;
    }
    const QString text = m_search->text();
    const int columns = m_tree->columnCount();
    // The search starts next to the current row and does not wrap: at either end it stops and
    // leaves the current row unchanged. A row matches when any column contains the text, ignoring
    // case, so an empty search text matches the very next row.
    for (; position >= 0 && position < rows.size(); position += up ? -1 : 1) {
        QTreeWidgetItem *row = rows.at(position);
        for (int column = 0; column < columns; ++column) {
            if (row->text(column).contains(text, Qt::CaseInsensitive)) {
                m_tree->setCurrentItem(row);
                return;
            }
        }
    }
}

void TuvoDBListing::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted in every case, so the event does not go on to the parent widget.
    event->accept();
    const QTreeWidgetItem *current = m_tree->currentItem();
    if (!current)
        return;
    // A row without an id reads as 0 and still gets the menu; only negative ids get none.
    const int id = current->data(0, Qt::UserRole).toInt();
    if (id < 0)
        return;
    const QAction *chosen = m_menu.exec(QCursor::pos());
    if (!chosen)
        return;
    // Only delete asks for confirmation first; open and duplicate run at once.
    switch (chosen->data().toInt()) {
    case OpenAction:
        openEntry(id, false);
        break;
    case DuplicateAction:
        openEntry(id, true);
        break;
    case DeleteAction:
        if (MessageSeam::ask(this, window()->windowTitle(), tr("Soll dieser Eintrag gelöscht werden ?"),
                MessageBox::Yes | MessageBox::No, MessageBox::Yes)
            == MessageBox::Yes)
            deleteEntries({ id });
        break;
    default:
        break;
    }
}

void TuvoDBListing::changeEvent(QEvent *event)
{
    // Qt sends LanguageChange when a translator is installed; the texts are rebuilt before the
    // base class handles the event.
    if (event->type() == QEvent::LanguageChange) {
        qCDebug(zelmoWidgets).noquote() << QStringLiteral("languageChanged: ") + listName();
        languageChanged();
    }
    QFrame::changeEvent(event);
}

QSize TuvoDBListing::sizeHint() const
{
    // The width is 10 plus the width of every section; a stretched section counts its size hint,
    // because its current size follows the widget. Example: sections of 100 and 80 and a stretched
    // last one hinting 60 give 250, unless QFrame's own hint is wider.
    QSize hint = QFrame::sizeHint();
    const QHeaderView *header = m_tree->header();
    int width = 10;
    const int last = header->count() - 1;
    for (int section = 0; section <= last; ++section) {
        const bool stretched = header->sectionResizeMode(section) == QHeaderView::Stretch
            || (section == last && header->stretchLastSection());
        width += stretched ? header->sectionSizeHint(section) : header->sectionSize(section);
    }
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}
