#ifndef FORMGRID_H
#define FORMGRID_H

#include "sheets/PrintGrid.h"

#include <QBrush>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

/** Border widths of a form cell in multiples of the page's line unit: left, top, right, bottom. */
struct FormEdges
{
    int left;
    int top;
    int right;
    int bottom;
};

/** No border line at all. */
constexpr FormEdges noEdges { 0, 0, 0, 0 };
/** The grid's default edges. */
constexpr FormEdges gridEdges { -1, -1, -1, -1 };

/**
 * The grid of a printed form: a PrintGrid whose border widths are given in
 * multiples of the page's line unit, so a form looks the same at every
 * printer resolution. Cells without edges take the grid's defaults.
 */
class FormGrid
{
public:
    FormGrid(
        QPainter *painter, const QRectF &area, const QVector<double> &percentages, FormEdges defaults, int lineUnit);

    /** Opens the next row of the height; returns its top edge. */
    double row(double height) { return m_grid.nextRow(height); }
    /** A cell with the grid's default edges. */
    void cell(const QString &text, int alignment, int span = 1, int rowSpan = 1);
    /** A cell with its own edges and an optional fill; rect, when given, receives the cell's rectangle. */
    void cell(const QString &text, int alignment, int span, int rowSpan, FormEdges edges, const QBrush &fill = QBrush(),
        QRectF *rect = nullptr);
    /**
     * A cell of an entered text, such as a name or a club: when too wide, it
     * is drawn smaller only down to a legible size and cut short beyond that.
     */
    void entry(const QString &text, int alignment, int span = 1, int rowSpan = 1, FormEdges edges = gridEdges);
    /** Moves past columns that a cell of an earlier row covers, painting nothing. */
    void skip(int span = 1) { cell(QString(), 0, span, 1, noEdges); }

private:
    PrintGrid m_grid;
    int m_lineUnit;
};

/** Sets the painter's font to a copy of itself at the point size and, when given (50 normal, 75 bold), weight. */
void setFormFont(QPainter *painter, int points, int weight = -1);

#endif
