/*
 * Shows a judging sheet's exercises and marks in a table of kRows rows. setWb reads a sheet's
 * exercises from its rule book and hands them to displayFigures, while displayJudgement and
 * updateWertung fill the mark columns from ColTactical on. Every cell is written through
 * setCellText, which creates the item on first use and then recolours it. The background therefore
 * always follows the shared m_marked array and m_markBackground. Mouse clicks and mark() change
 * m_marked, and resetColours clears it. adjustSize derives every column width and row height from
 * the font, and event() reruns it whenever the font changes.
 */
#include "judging/WertungTable.h"

#include "db/BaseText.h"
#include "db/Punkte.h"
#include "judging/JudgingLog.h"
#include "sheets/ACCompetitorSheet.h"
#include "sheets/Wertungsbogen.h"
#include "widgets/ChooserSeam.h"

#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Ties the table's row count to ACJudgementData::RowCount, so table rows, m_marked and a
// judgement's mark records all have the same size.
const int kRows = ACJudgementData::RowCount;

// Background of a marked row; colourCell gives it priority over both the grey exercise columns and
// m_markBackground.
const QColor kMarkedRow(0xCC, 0xCC, 0xFF);

/** Captions of the exercise columns, from the shared catalogue. */
enum { kNumberCaption = 18, kTextCaption = 19, kPointsCaption = 42 };

/** The mark record field shown in each mark column, from column 3 on. */
const MarkRecord::Field kMarkFields[] = { MarkRecord::FieldTaktCount, MarkRecord::FieldP, MarkRecord::FieldX,
    MarkRecord::FieldW, MarkRecord::FieldS, MarkRecord::FieldO };

} // namespace

// Rows and columns get fixed sections that cannot be resized, moved or clicked, and only the text
// column stretches.
WertungTable::WertungTable(QWidget *parent) : QTableWidget(kRows, ColumnCount, parent)
{
    // Sets the selection colours first, so m_selectionBackground and m_selectionText hold values
    // before any colour chooser starts from them.
    setSelectionColours(QColor(QStringLiteral("#6c95c8")), QColor(QStringLiteral("white")));

    // The first three captions come from baseText and are refreshed in event() on a language
    // change; the mark column captions are fixed symbols.
    setHorizontalHeaderLabels(
        { baseText(kNumberCaption), baseText(kTextCaption), baseText(kPointsCaption), QStringLiteral("T"),
            QStringLiteral("%"), QStringLiteral("X"), QStringLiteral("~"), QStringLiteral("|"), QStringLiteral("O") });
    QHeaderView *columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    // adjustSize only sizes ColText to its contents when this stretch mode has been changed, so
    // with Stretch the text column takes the remaining width.
    columns->setSectionResizeMode(ColText, QHeaderView::Stretch);
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(false);
    columns->setSectionsClickable(false);
    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setSectionsMovable(false);
    rows->setSectionsClickable(false);
    resizeRowsToContents();

    // The A and E rows carry no exercise number.
    QStringList rowLabels { QStringLiteral(" ") };
    // Inner rows are numbered by their own index (row 1 is labelled "1"), while the first and last
    // rows get a single space.
    for (int row = 1; row < kRows - 1; ++row)
        rowLabels << QString::number(row);
    rowLabels << QStringLiteral(" ");
    setVerticalHeaderLabels(rowLabels);
    // Creates row 0's exercise cells empty, so they exist with black text and grey background
    // before any sheet is shown.
    for (int column = ColNumber; column <= ColPoints; ++column)
        setCellText(0, column, QString());

    // With the Maximum vertical policy the table never grows taller than sizeHint, which adds up
    // every row; with the scroll bar off, all rows have to fit.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideNone);
    // One line per exercise: a wrapped text would make its row taller than the others.
    setWordWrap(false);
    // adjustSize runs last, so its widths take the captions set above into account.
    adjustSize();
}

// An existing item only gets new text. A new item also gets black text in the exercise columns and
// centred alignment everywhere except ColText. In both cases the cell is recoloured, so a newly
// created cell takes its row's current mark state.
void WertungTable::setCellText(int row, int column, const QString &text)
{
    QTableWidgetItem *cell = item(row, column);
    if (cell) {
        cell->setText(text);
    } else {
        cell = new QTableWidgetItem(text);
        if (column <= ColPoints)
            cell->setForeground(Qt::black);
        if (column != ColText)
            cell->setTextAlignment(Qt::AlignCenter);
        setItem(row, column, cell);
    }
    colourCell(row, column);
}

void WertungTable::setWb(Wertungsbogen *Wb, bool languageOnly)
{
    if (!Wb)
        return;
    // Only the exercises show, and they come from the rule book: the data file is not asked for the line-up.
    ACCompetitorSheet sheet(nullptr, ACCompetitorData(Wb->starter()), Wb->reglement(), Competition());
    ACFigureList figures;
    sheet.getFigures(figures);
    displayFigures(figures);
    // On a language change only the exercise texts are redrawn; the current row and the row marks
    // stay as they were.
    if (languageOnly)
        return;
    // A newly loaded sheet starts on row 0 with no row marks and a white mark background.
    selectRow(0);
    resetColours();
}

// Row r shows entry r - 1, so row 0 and every row past the end of the list get a default ACFigure.
// A row without a valid figure has its three exercise cells cleared, so no text from the previous
// sheet is left behind. Example: with 3 figures, rows 1 to 3 show entries 0 to 2, and row 4 onward
// are blank.
void WertungTable::displayFigures(ACFigureList figures)
{
    qCDebug(zelmoJudging, "WertungTable::displayFigures  %d figures", figures.size());
    for (int row = 0; row < kRows; ++row) {
        const int position = row - 1;
        const ACFigure figure = position >= 0 && position < figures.size() ? figures.at(position) : ACFigure();
        if (figure.isValid()) {
            setCellText(row, ColNumber, figure.number.toString());
            setCellText(row, ColText, figure.text);
            setCellText(row, ColPoints, QString::fromLatin1(formatPunkteDouble(figure.value)));
        } else {
            for (int column = ColNumber; column <= ColPoints; ++column)
                setCellText(row, column, QString());
        }
        qCDebug(zelmoJudging) << position << (figure.isValid() ? "true" : "false") << figure.number.toString()
                              << figure.text;
    }
    // Refits the row heights to the new exercise texts.
    resizeRowsToContents();
}

// A seqNo from 0 to kRows - 1 limits the update to that single row; any other value, such as the
// default -1, updates every row.
void WertungTable::displayJudgement(ACJudgementData judgement, int seqNo)
{
    int first = 0;
    int last = kRows - 1;
    if (seqNo >= 0 && seqNo < kRows)
        first = last = seqNo;
    for (int row = first; row <= last; ++row) {
        // judgement.marks must hold at least kRows records, because at() is called for each row
        // index.
        const MarkRecord &marks = judgement.marks.at(row);
        // Column ColTactical + i shows kMarkFields[i]; ColumnCount - ColTactical is 9 - 3 = 6, one
        // entry for each field in the array.
        for (int i = 0; i < ColumnCount - ColTactical; ++i)
            setCellText(row, ColTactical + i, marks.toText(kMarkFields[i], true));
    }
}

void WertungTable::updateWertung(Wertung_t *wertung, int uebung)
{
    if (!wertung)
        return;
    // uebung is passed on as seqNo, so the default -1 redraws all rows.
    displayJudgement(ACJudgementData::fromWertung(*wertung), uebung);
}

// Unlike a mouse click, this sets the mark rather than toggling it. Without a current row,
// currentRow() is -1, which the range check rejects.
void WertungTable::mark(bool ok)
{
    const int row = currentRow();
    if (row < 0 || row >= kRows)
        return;
    m_marked[row] = ok;
    colourRow(row);
}

bool WertungTable::isMarked(int row) const
{
    // Any row outside 0 to kRows - 1 counts as unmarked, so it is never out of bounds for
    // m_marked.
    return row >= 0 && row < kRows && m_marked[row];
}

void WertungTable::setMarkBackground(const QBrush &brush)
{
    // Only the mark columns are recoloured, since the exercise columns stay grey whatever the
    // brush; marked rows keep kMarkedRow.
    m_markBackground = brush;
    for (int row = 0; row < kRows; ++row)
        for (int column = ColTactical; column < columnCount(); ++column)
            colourCell(row, column);
}

void WertungTable::resetColours()
{
    m_marked.fill(false);
    m_markBackground = QBrush(QColor(QStringLiteral("white")));
    for (int row = 0; row < kRows; ++row)
        colourRow(row);
}

void WertungTable::colourRow(int row)
{
    for (int column = 0; column < columnCount(); ++column)
        colourCell(row, column);
}

// The colour is chosen in this order: marked row, then grey for the exercise columns, then
// m_markBackground. A missing item is skipped; setCellText colours it once it has been created.
void WertungTable::colourCell(int row, int column)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell)
        return;
    if (isMarked(row))
        cell->setBackground(kMarkedRow);
    else if (column <= ColPoints)
        cell->setBackground(QColor(QStringLiteral("lightgray")));
    else
        cell->setBackground(m_markBackground);
}

void WertungTable::setSelectionColours(const QColor &background, const QColor &text)
{
    // Replaces any earlier style sheet on the table; QColor::name gives each colour as #rrggbb,
    // and both colours are also kept in members for the next change.
    setStyleSheet(QStringLiteral("QTableWidget::item:selected{ background-color: %1; color: %2; }")
                      .arg(background.name(), text.name()));
    m_selectionBackground = background;
    m_selectionText = text;
}

// Keeps the current text colour, so only the background changes.
void WertungTable::currentLineBackgroundChanged(QColor color)
{
    setSelectionColours(color, m_selectionText);
}

// Keeps the current background, so only the text colour changes.
void WertungTable::currentLineTextcolorChanged(QColor color)
{
    setSelectionColours(m_selectionBackground, color);
}

void WertungTable::selectSelectedLineBackground()
{
    chooseSelectionColour(
        m_selectionBackground, [this](const QColor &colour) { currentLineBackgroundChanged(colour); });
}

void WertungTable::selectSelectedLineTextcolor()
{
    chooseSelectionColour(m_selectionText, [this](const QColor &colour) { currentLineTextcolorChanged(colour); });
}

void WertungTable::chooseSelectionColour(QColor start, const std::function<void(const QColor &)> &apply)
{
    ColourChooserRequest request;
    request.initial = start;
    // Each colour the user points at shows on the current row at once.
    request.currentChanged = apply;
    const QColor chosen = ChooserSeam::chooseColour(request, this);
    // An invalid result reapplies start, which undoes whatever preview currentChanged showed last.
    apply(chosen.isValid() ? chosen : start);
}

// w is the width of "100", d the width of "---" used as padding, and h the line height. Example:
// if "100" is 21 px wide, ColTactical gets 27 px (21 × 1.3 = 27.3, truncated), ColPercent gets 31
// px (31.5, truncated), and each column from X to Kreis gets 21 px.
void WertungTable::adjustSize()
{
    qCDebug(zelmoJudging, "WertungTable::adjustSize()");
    const QFontMetrics metrics(font());
    const int w = metrics.horizontalAdvance(QStringLiteral("100"));
    const int d = metrics.horizontalAdvance(QStringLiteral("---"));
    const int h = metrics.height();

    if (horizontalHeader()->sectionResizeMode(ColText) != QHeaderView::Stretch)
        resizeColumnToContents(ColText);
    setColumnWidth(ColPoints, metrics.horizontalAdvance(baseText(kPointsCaption)) + d);
    // Only the first line of a caption with several lines decides the width.
    const QString numberCaption = baseText(kNumberCaption).section(QLatin1Char('\n'), 0, 0);
    setColumnWidth(ColNumber,
        std::max(metrics.horizontalAdvance(numberCaption), metrics.horizontalAdvance(QStringLiteral("8888gg"))) + d);
    setColumnWidth(ColTactical, static_cast<int>(w * 1.3));
    setColumnWidth(ColPercent, static_cast<int>(w * 1.5));
    for (int column = ColX; column <= ColKreis; ++column)
        setColumnWidth(column, w);
    // Every row gets the same height, h + 4, which paintEvent relies on when it measures the table
    // height from row 0.
    for (int row = 0; row < kRows; ++row)
        setRowHeight(row, h + 4);
    updateGeometry();
    // Emitted after all widths are set, so labels aligned under the columns read the final values.
    emit colWidthChanged();
}

// The height is the header plus every row. The width uses ColText's content hint instead of its
// stretched width, and it counts ColNumber and ColPoints only while they are visible.
// columnCount() + 8 adds one pixel per column plus 8, so 17 px for nine columns.
QSize WertungTable::sizeHint() const
{
    int height = horizontalHeader()->height();
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    int width = verticalHeader()->width();
    if (!isColumnHidden(ColNumber))
        width += columnWidth(ColNumber);
    if (!isColumnHidden(ColPoints))
        width += columnWidth(ColPoints);
    width += sizeHintForColumn(ColText);
    for (int column = ColTactical; column < columnCount(); ++column)
        width += columnWidth(column);
    width += columnCount() + 8;
    const QSize size(width, height);
    qCDebug(zelmoJudging) << "WertungTable::sizeHint()" << size;
    return size;
}

bool WertungTable::event(QEvent *event)
{
    // The base class handles the event first; the font or caption work is done on top, and the
    // base result is returned unchanged.
    const bool handled = QTableWidget::event(event);
    switch (event->type()) {
    case QEvent::ApplicationFontChange:
    case QEvent::FontChange:
        adjustSize();
        break;
    case QEvent::LanguageChange:
        horizontalHeaderItem(ColNumber)->setText(baseText(kNumberCaption));
        horizontalHeaderItem(ColText)->setText(baseText(kTextCaption));
        horizontalHeaderItem(ColPoints)->setText(baseText(kPointsCaption));
        break;
    default:
        break;
    }
    return handled;
}

// The base handler is not called, so a click changes no selection. Below the last row rowAt gives
// -1, which is ignored; any other result is less than kRows and a valid index into m_marked.
void WertungTable::mousePressEvent(QMouseEvent *event)
{
    // A click marks or unmarks the row under the pointer; the current row stays.
    const int row = rowAt(event->pos().y());
    if (row >= 0) {
        m_marked[row] = !m_marked[row];
        colourRow(row);
    }
    event->accept();
}

// Without the base handler, no drag selection takes place.
void WertungTable::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging never selects.
    event->accept();
}

void WertungTable::paintEvent(QPaintEvent *event)
{
    // The separator is drawn after the cells, so it lies on top of them, one pixel left of
    // ColTactical.
    QTableWidget::paintEvent(event);
    // A line between the exercise columns and the marks.
    QPainter painter(viewport());
    painter.setPen(QPen(Qt::black, 1));
    const int x = columnViewportPosition(ColTactical) - 1;
    // The line's length is rowCount times row 0's height, which matches the table while adjustSize
    // keeps all rows equal.
    painter.drawLine(x, 0, x, rowHeight(0) * rowCount() - 1);
}

bool WertungTable::viewportEvent(QEvent *event)
{
    const bool handled = QTableWidget::viewportEvent(event);
    // Emitted after every viewport event, not only when the scroll bar appears or disappears.
    emit vScrollerVisible(verticalScrollBar()->isVisible());
    if (event->type() == QEvent::Resize) {
        // After a resize the rows are refitted and updateGeometry makes the layout ask for
        // sizeHint again.
        resizeRowsToContents();
        updateGeometry();
    }
    return handled;
}
