/*
 * Adapts PrintGrid to forms: FormEdges widths in multiples of the line unit are multiplied by it
 * before each cell is drawn, and cells without their own edges pass negative widths so PrintGrid
 * uses its default edges.
 */
#include "sheets/FormGrid.h"

#include <QFont>
#include <QPainter>

#include <array>

namespace {

// Any negative width selects PrintGrid's defaults; with a positive line unit, scaled gridEdges are
// negative too.
const int useDefaults[4] = { -1, -1, -1, -1 };

std::array<int, 4> scaled(FormEdges edges, int lineUnit)
{
    return { edges.left * lineUnit, edges.top * lineUnit, edges.right * lineUnit, edges.bottom * lineUnit };
}

} // namespace

FormGrid::FormGrid(
    QPainter *painter, const QRectF &area, const QVector<double> &percentages, FormEdges defaults, int lineUnit)
    : m_grid(painter, area, scaled(defaults, lineUnit).data()), m_lineUnit(lineUnit)
{
    m_grid.setColumns(percentages);
}

void FormGrid::cell(const QString &text, int alignment, int span, int rowSpan)
{
    m_grid.drawCell(text, alignment, span, rowSpan, useDefaults);
}

void FormGrid::cell(
    const QString &text, int alignment, int span, int rowSpan, FormEdges edges, const QBrush &fill, QRectF *rect)
{
    m_grid.drawCell(text, alignment, span, rowSpan, scaled(edges, m_lineUnit).data(), fill, rect);
}

void FormGrid::entry(const QString &text, int alignment, int span, int rowSpan, FormEdges edges)
{
    m_grid.drawCell(text, alignment, span, rowSpan, scaled(edges, m_lineUnit).data(), QBrush(), nullptr,
        PrintGrid::TextFit::Legible);
}

void setFormFont(QPainter *painter, int points, int weight)
{
    QFont font = painter->font();
    font.setPointSize(points);
    // A weight of -1 keeps the font's current weight.
    if (weight >= 0)
        font.setWeight(weight);
    painter->setFont(font);
}
