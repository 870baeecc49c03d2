#include "sheets/PrintGrid.h"

#include <QFontMetricsF>
#include <QLine>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

bool hasNegative(const int edges[4])
{
    return std::any_of(edges, edges + 4, [](int width) { return width < 0; });
}

/** Below this size a printed name can no longer be read. */
constexpr double kLegiblePoints = 6;

/** A cell's text as it is drawn, and the font it is drawn in. */
struct FittedText
{
    QFont font;
    QString text;
};

/**
 * The painter's font, made smaller where the text's widest line would not fit
 * the cell with a little room to its sides, as the cell clips what overflows.
 * A caption stays whole in every language and on every printer. An entered
 * text shrinks no further than a legible size: a longer one is printed from
 * its start and cut short with an ellipsis, as a whole name in letters too
 * small to read helps no judge.
 */
FittedText fitToCell(const QPainter *painter, const QString &text, double cellWidth, PrintGrid::TextFit fit)
{
    const QFont font = painter->font();
    QPaintDevice *device = painter->device();
    const QFontMetricsF metrics(font, device);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const double room = cellWidth - metrics.averageCharWidth() / 2;
    if (widest <= room || room <= 0)
        return { font, text };
    const bool legibly = fit == PrintGrid::TextFit::Legible;
    const double scale = room / widest;
    QFont smaller(font);
    bool fits = true;
    if (font.pointSizeF() > 0) {
        const double legible = legibly ? std::min(font.pointSizeF(), kLegiblePoints) : 0;
        fits = font.pointSizeF() * scale >= legible;
        smaller.setPointSizeF(std::max(legible, font.pointSizeF() * scale));
    } else {
        const int dpi = device ? device->logicalDpiY() : 72;
        const int legible = legibly ? std::min(font.pixelSize(), qCeil(kLegiblePoints * dpi / 72)) : 0;
        const int scaled = int(font.pixelSize() * scale);
        fits = scaled >= legible;
        smaller.setPixelSize(std::max({ 1, legible, scaled }));
    }
    if (fits)
        return { smaller, text };
    const QFontMetricsF smallMetrics(smaller, device);
    QStringList cut;
    for (const QString &line : lines)
        cut << smallMetrics.elidedText(line, Qt::ElideRight, room);
    return { smaller, cut.join(QLatin1Char('\n')) };
}

} // namespace

PrintGrid::PrintGrid(
    QPainter *painter, const QRectF &area, const double *percentages, int count, const int defaultEdges[4])
    : PrintGrid(painter, area, defaultEdges)
{
    setColumns(percentages, count);
}

PrintGrid::PrintGrid(
    QPainter *painter, const QRectF &area, const QVector<double> &percentages, const int defaultEdges[4])
    : PrintGrid(painter, area, defaultEdges)
{
    setColumns(percentages);
}

PrintGrid::PrintGrid(QPainter *painter, const QRectF &area, const int defaultEdges[4])
    : m_painter(painter), m_area(area), m_cursorX(area.left()), m_rowTop(area.top())
{
    std::copy(defaultEdges, defaultEdges + 4, m_defaultEdges);
}

void PrintGrid::setColumns(const double *percentages, int count)
{
    m_columnWidths.clear();
    m_columnWidths.reserve(count);
    for (int i = 0; i < count; ++i)
        m_columnWidths.append(m_area.width() * percentages[i] / 100);
}

void PrintGrid::setColumns(const QVector<double> &percentages)
{
    setColumns(percentages.constData(), percentages.size());
}

double PrintGrid::nextRow(double height)
{
    m_rowTop += m_rowHeight;
    m_rowHeight = height;
    m_cursorX = m_area.left();
    m_nextColumn = 0;
    return m_rowTop;
}

void PrintGrid::drawCell(const QString &text, int alignment, int span, int rowSpan, const int edges[4],
    const QBrush &fill, QRectF *cellRect, TextFit fit)
{
    double width = 0;
    for (int i = 0; i < span && m_nextColumn < m_columnWidths.size(); ++i)
        width += m_columnWidths.at(m_nextColumn++);

    double height = rowSpan * m_rowHeight;
    const double bottom = m_area.top() + m_area.height();
    if (m_rowTop + height > bottom)
        height = bottom - m_rowTop;

    const QRectF cell(m_cursorX, m_rowTop, width, height);
    m_cursorX += width;
    if (width < 1 || height < 1)
        return;

    if (fill.style() != Qt::NoBrush)
        m_painter->fillRect(cell, fill);
    if (!text.isEmpty() && !(alignment & Qt::TextWordWrap)) {
        const QFont font = m_painter->font();
        const FittedText fitted = fitToCell(m_painter, text, width, fit);
        m_painter->setFont(fitted.font);
        m_painter->drawText(cell, alignment, fitted.text);
        m_painter->setFont(font);
    }
    if (cellRect)
        *cellRect = cell;
    drawBorders(cell, hasNegative(edges) ? m_defaultEdges : edges);
}

void PrintGrid::drawBorders(const QRectF &cell, const int edges[4])
{
    if (hasNegative(edges))
        return;
    const QPen saved = m_painter->pen();
    QPen pen = saved;
    // Borders sit on whole device pixels, so neighbouring cells share their lines.
    const int left = int(cell.left());
    const int top = int(cell.top());
    const int right = int(cell.left() + cell.width());
    const int bottom = int(cell.top() + cell.height());
    const QLine lines[4] = { QLine(left, top, left, bottom), QLine(left, top, right, top),
        QLine(right, top, right, bottom), QLine(left, bottom, right, bottom) };
    for (int i = 0; i < 4; ++i) {
        if (edges[i] == 0)
            continue;
        pen.setWidth(edges[i]);
        m_painter->setPen(pen);
        m_painter->drawLine(lines[i]);
    }
    m_painter->setPen(saved);
}
