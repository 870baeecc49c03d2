/*
 * A table of a scoring sheet's exercise slots: each row shows a figure's number, text and points,
 * and the first two columns offer combo choices filled from the sheet's rule-book catalogue. Every
 * edit (a choice, delete, insert, swap or drop) copies the sheet's competitor data, changes the
 * copy and hands it back through setCompetitor, then redraws rows from the sheet's figure list. A
 * drag carries the figure number as text plus a mark unique to its table. A drop on the table it
 * left therefore exchanges two slots, while a drop from elsewhere writes the number into the
 * target slot. A context menu runs delete and insert, and a cut/paste pair that swaps two slots.
 */
#include "editors/ACFigureSelectionTable.h"

#include "db/BaseText.h"
#include "db/Punkte.h"
#include "rulebook/ACFigureList.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/TuvoAction.h"

#include <QAtomicInt>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// One row per slot of the competitor's figure list. A row outside 0 to kSlots - 1 is no slot, and
// isSlot refuses it.
const int kSlots = ACFigureIdList::SlotCount;
const int kNumberColumn = 0;
const int kTextColumn = 1;
const int kPointsColumn = 2;

/** The extra format of a drag that left one of these tables: which table it left. */
const char kDragMarkFormat[] = "application/x-zelmo-figure-table";

// fetchAndAddRelaxed returns the value before the add, so the first table made gets the mark "1"
// and the next one "2".
QByteArray nextDragMark()
{
    static QAtomicInt counter;
    return QByteArray::number(counter.fetchAndAddRelaxed(1) + 1);
}

bool isSlot(int row)
{
    return row >= 0 && row < kSlots;
}

} // namespace

ACFigureSelectionTable::ACFigureSelectionTable(ACCompetitorSheet *sheet, QWidget *parent)
    : ComboBoxDelegateTable(kSlots, 3, true, parent), m_sheet(sheet), m_dragMark(nextDragMark())
{
    setObjectName(QStringLiteral("figureTable"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("figureMenu"));
    setMaxHintHeight(0);
    setMaxHintWidth(0);

    setHorizontalHeaderLabels({ baseText(18).remove(QLatin1Char('\n')), baseText(19), baseText(42) });
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(kNumberColumn, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(kTextColumn, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(kPointsColumn, QHeaderView::ResizeToContents);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    setToolTip(tr("<b>Eingabe der Übungen</b><br>Sie können die Übungen direkt eingeben, oder durch "
                  "'Doppelklick' mit der <b> linken Maustaste</b> die Auswahl öffnen.<p>Mit der <b>linken "
                  "Maustaste</b> können Sie Übungen per Drag&Drop verschieben, oder aus dem Reglement (oder "
                  "anderen Wertungsbögen) einfügen<p>Mit der <b>rechten Maustaste</b> stehen zusätzliche "
                  "Funktionen wie: verschieben, löschen ... zur Verfügung.</p>"));

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setDragEnabled(true);

    // Each entry carries its Menu value, which contextMenuEvent reads back from the chosen
    // action's data to pick the case in runMenuEntry.
    new TuvoAction(m_menu, tr("löschen und aufrücken"), MenuDelete);
    new TuvoAction(m_menu, tr("markierte Übungen löschen und aufrücken"), MenuDeleteMarked);
    new TuvoAction(m_menu, tr("Übunge(n) nach unten verschieben"), MenuInsert);
    m_menu->addSeparator();
    new TuvoAction(m_menu, baseText(70), MenuCut);
    new TuvoAction(m_menu, baseText(71), MenuPaste);

    // Choices come first, then the rows; updateAll also emits valuesChanged.
    readFromDB();
    updateAll();
}

void ACFigureSelectionTable::readFromDB()
{
    // Index 0 of both choice lists is an empty entry, so combo index i stands for catalogue figure
    // i - 1, and choosing index 0 clears the slot through selected().
    m_numbers = QStringList { QString() };
    m_texts = QStringList { QString() };
    if (m_sheet) {
        // m_numbers and m_texts stay parallel: both get one entry per catalogue figure, in the
        // catalogue's order.
        const ACFigureList &catalogue = m_sheet->getReglementFigures();
        for (const ACFigure &figure : catalogue) {
            m_numbers.append(figure.number.toString());
            m_texts.append(figure.text);
        }
    }
    setColumnChoices(kNumberColumn, m_numbers);
    setColumnChoices(kTextColumn, m_texts);
}

void ACFigureSelectionTable::updateAll()
{
    if (m_sheet) {
        // A discipline the rule book does not know answers -1: no limit then,
        // as without a rule book. Pairs add the gap between their two blocks.
        int most = m_sheet->getMaxFigures();
        // For example, a maximum of 8 with a first block count of 2 gives a limit of 10 rows,
        // which is then held to kSlots.
        if (most < 1)
            most = kSlots;
        setRowLimit(std::min(most + m_sheet->getFirstBlockCount(), kSlots));
    }
    // The figures are read once, and every row is drawn from that one list.
    ACFigureList figures;
    if (m_sheet)
        m_sheet->getFigures(figures);
    for (int row = 0; row < rowCount(); ++row)
        drawRow(row, figures);
    emit valuesChanged();
}

void ACFigureSelectionTable::updateRow(int row)
{
    ACFigureList figures;
    if (m_sheet)
        m_sheet->getFigures(figures);
    drawRow(row, figures);
}

void ACFigureSelectionTable::drawRow(int row, const ACFigureList &figures)
{
    // A row past the end of the list takes a default ACFigure, so its number cell then comes from
    // the sheet's own slot, as below.
    const ACFigure figure = row >= 0 && row < figures.size() ? figures.at(row) : ACFigure();
    // A number the catalogue lacks (another language's or an older book) is
    // still on the sheet, counted and exported: the user must see it to delete it.
    QString number = figure.number.toString();
    if (!figure.number.isValid() && m_sheet)
        number = m_sheet->competitor.getFigure(row);
    setCellText(row, kNumberColumn, number, Qt::AlignCenter);
    setCellText(row, kTextColumn, figure.text, Qt::AlignLeft | Qt::AlignVCenter);
    // Points are shown only for figures with a text, formatted by formatPunkteDouble and followed
    // by a space.
    const QString points
        = figure.text.isEmpty() ? QString() : QString::fromLatin1(formatPunkteDouble(figure.value)) + QLatin1Char(' ');
    setCellText(row, kPointsColumn, points, Qt::AlignRight | Qt::AlignVCenter);
}

// The third argument is the chosen combo index into m_numbers. An index out of range clears the
// slot, just as the empty first choice does.
void ACFigureSelectionTable::selected(int row, int, int index)
{
    if (!m_sheet)
        return;
    const QString number = index >= 0 && index < m_numbers.size() ? m_numbers.at(index) : QString();
    ACCompetitorData changed = m_sheet->competitor;
    changed.setFigure(row, number);
    m_sheet->setCompetitor(changed);
    updateAll();
}

// Every later slot moves up by one and the last slot is emptied: with row 2, slot 2 takes slot 3,
// slot 3 takes slot 4, and so on. Nothing is redrawn here; the callers run updateAll.
void ACFigureSelectionTable::removeFigure(int row)
{
    if (row < 0 || !m_sheet)
        return;
    ACCompetitorData changed = m_sheet->competitor;
    for (int slot = row; slot < kSlots - 1; ++slot)
        changed.setFigure(slot, changed.getFigure(slot + 1));
    changed.setFigure(kSlots - 1, QString());
    m_sheet->setCompetitor(changed);
}

void ACFigureSelectionTable::delRow()
{
    removeFigure(currentRow());
    clearSelection();
    updateAll();
}

// This is the reverse of removeFigure: the slots from the current one on move down by one, the
// figure in the last slot falls off, and the current slot is left empty.
void ACFigureSelectionTable::insertRow()
{
    const int current = currentRow();
    if (m_sheet && isSlot(current)) {
        ACCompetitorData changed = m_sheet->competitor;
        for (int slot = kSlots - 1; slot > current; --slot)
            changed.setFigure(slot, changed.getFigure(slot - 1));
        changed.setFigure(current, QString());
        m_sheet->setCompetitor(changed);
    }
    updateAll();
}

void ACFigureSelectionTable::removeFigures(const QList<int> &rows)
{
    // From the bottom, so a removal never moves a row still to come.
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        if (rows.contains(slot))
            removeFigure(slot);
    }
    updateAll();
}

void ACFigureSelectionTable::removeSelectedFigures()
{
    // selectedIndexes gives one index per marked cell, so a whole marked row appears up to three
    // times. removeFigures looks up each slot only once, so that row is still removed just once.
    QList<int> rows;
    const QModelIndexList marked = selectedIndexes();
    for (const QModelIndex &index : marked)
        rows.append(index.row());
    removeFigures(rows);
    clearSelection();
}

// Only the two rows are redrawn. valuesChanged is not emitted here; the callers that need it emit
// it.
void ACFigureSelectionTable::swapFigures(int a, int b)
{
    if (a == b || !isSlot(a) || !isSlot(b) || !m_sheet)
        return;
    ACCompetitorData changed = m_sheet->competitor;
    const QString first = changed.getFigure(a);
    const QString second = changed.getFigure(b);
    changed.setFigure(a, second);
    changed.setFigure(b, first);
    m_sheet->setCompetitor(changed);
    updateRow(a);
    updateRow(b);
}

void ACFigureSelectionTable::contextMenuEvent(QContextMenuEvent *event)
{
    // With nothing selected or no current row, the row under the pointer becomes current, so that
    // the menu acts on it.
    if (selectedIndexes().isEmpty() || currentRow() < 0) {
        if (QTableWidgetItem *under = itemAt(viewport()->mapFromGlobal(event->globalPos())))
            setCurrentItem(under);
    }
    // exec blocks until the menu closes and gives null when it was dismissed without a choice.
    const QAction *chosen = m_menu->exec(event->globalPos());
    event->accept();
    if (chosen)
        runMenuEntry(chosen->data().toInt());
}

void ACFigureSelectionTable::runMenuEntry(int entry)
{
    switch (entry) {
    case MenuDelete:
        delRow();
        break;
    case MenuDeleteMarked:
        removeSelectedFigures();
        break;
    case MenuInsert:
        insertRow();
        break;
    case MenuCut:
        m_cutRow = currentRow();
        break;
    case MenuPaste:
        // Cut and paste exchange two exercises; nothing is copied or lost.
        if (isSlot(m_cutRow) && m_cutRow != currentRow() && isSlot(currentRow())) {
            swapFigures(m_cutRow, currentRow());
            emit valuesChanged();
        }
        // Any paste ends the cut, also one that was refused.
        m_cutRow = -1;
        break;
    default:
        break;
    }
}

QMimeData *ACFigureSelectionTable::dragData(int row) const
{
    // This gives null for a row outside the slots or one without a number cell; startDrag then
    // starts no drag.
    const QTableWidgetItem *numberCell = isSlot(row) ? item(row, kNumberColumn) : nullptr;
    if (!numberCell)
        return nullptr;
    auto *mime = new QMimeData;
    mime->setText(numberCell->text());
    mime->setData(QString::fromLatin1(kDragMarkFormat), m_dragMark);
    return mime;
}

QPixmap ACFigureSelectionTable::dragPixmap(int row) const
{
    const QTableWidgetItem *numberCell = isSlot(row) ? item(row, kNumberColumn) : nullptr;
    if (!numberCell)
        return QPixmap();
    // The pixmap is at least one pixel each way, so a zero-width column or row still gives a valid
    // pixmap.
    QPixmap picture(std::max(columnWidth(kTextColumn), 1), std::max(rowHeight(row), 1));
    picture.fill(QColor(QStringLiteral("lightgray")));
    QString line = numberCell->text() + QStringLiteral(" | ");
    if (const QTableWidgetItem *textCell = item(row, kTextColumn))
        line += textCell->text();
    QPainter painter(&picture);
    painter.setFont(font());
    painter.drawText(picture.rect(), Qt::AlignLeft | Qt::AlignVCenter, line);
    painter.end();
    return picture;
}

void ACFigureSelectionTable::startDrag(Qt::DropActions)
{
    QMimeData *mime = dragData(currentRow());
    if (!mime)
        return;
    // The table changes nothing when the drag ends: a drop elsewhere copies,
    // a drop here exchanges in dropEvent.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(dragPixmap(currentRow()));
    // exec runs until the drop or the cancel. The action it returns is not used, since dropEvent
    // already did the work.
    drag->exec(Qt::MoveAction);
}

bool ACFigureSelectionTable::isOwnDrag(const QDropEvent *event) const
{
    // Besides a source of this view or its viewport, a drag that carries this table's own mark
    // also counts as its own. Another table's mark differs, because each table gets its own from
    // nextDragMark.
    if (event->source() == this || event->source() == viewport())
        return true;
    const QMimeData *mime = event->mimeData();
    return mime && mime->data(QString::fromLatin1(kDragMarkFormat)) == m_dragMark;
}

void ACFigureSelectionTable::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // Only a number that the competitor's figure list accepts is let in. The DraggingState set
    // here is the one dropEvent resets.
    if (m_sheet && mime && mime->hasFormat(QStringLiteral("text/plain"))
        && m_sheet->competitor.figures.accepts(ACFigureId(mime->text()))) {
        event->acceptProposedAction();
        setState(QAbstractItemView::DraggingState);
    } else {
        event->ignore();
    }
}

void ACFigureSelectionTable::dragMoveEvent(QDragMoveEvent *event)
{
    // Whatever the base class decided, every position is accepted while moving; dropEvent alone
    // decides what a drop does.
    ComboBoxDelegateTable::dragMoveEvent(event);
    event->accept();
}

void ACFigureSelectionTable::dropEvent(QDropEvent *event)
{
    // The view leaves its dragging state whatever becomes of the drop.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();

    const QMimeData *mime = event->mimeData();
    const int row = indexAt(event->pos()).row();
    const bool own = isOwnDrag(event);
    // A drop outside the slots, or an own drop on the row it started from, changes nothing.
    if (!m_sheet || !mime || !isSlot(row) || (own && row == currentRow())) {
        event->ignore();
        return;
    }
    const QString text = mime->text();
    if (!m_sheet->competitor.figures.accepts(ACFigureId(text))) {
        event->ignore();
        return;
    }
    // An own drag exchanges the two slots. A foreign one overwrites the target slot, and the
    // figure that was there is gone.
    if (own) {
        swapFigures(currentRow(), row);
    } else {
        ACCompetitorData changed = m_sheet->competitor;
        changed.setFigure(row, text);
        m_sheet->setCompetitor(changed);
        updateRow(row);
    }
    event->accept();
    emit valuesChanged();
}
