#ifndef PRINTGRID_H
#define PRINTGRID_H

#include <QBrush>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

/**
 * Lays out and paints a table row by row: the columns are percentages of the
 * area's width, each row is opened with its height, and its cells are painted
 * from left to right, each spanning one or more columns and rows, with text,
 * an optional fill and up to four border lines.
 *
 * An edge set is four pen widths in device pixels, left, top, right, bottom;
 * 0 draws no line. A cell whose set has a negative member uses the default
 * edges; defaults with a negative member draw no borders at all.
 *
 * A short-lived value on the stack of one drawing operation; the painter is
 * not owned.
 */
class PrintGrid
{
public:
    /** How a text wider than its cell is fitted into it. */
    enum class TextFit {
        /** Drawn smaller, as small as it takes: the system's captions stay whole. */
        Whole,
        /**
         * Drawn smaller down to a legible size (or its own size, when that is
         * smaller), then cut short with an ellipsis: for names and other
         * entered texts, which may be of any length.
         */
        Legible,
    };

    PrintGrid(QPainter *painter, const QRectF &area, const double *percentages, int count, const int defaultEdges[4]);
    PrintGrid(QPainter *painter, const QRectF &area, const QVector<double> &percentages, const int defaultEdges[4]);
    /** No columns yet: set them with setColumns before the first cell. */
    PrintGrid(QPainter *painter, const QRectF &area, const int defaultEdges[4]);

    /** Replaces all columns; each is the area's width times its percentage / 100. */
    void setColumns(const double *percentages, int count);
    void setColumns(const QVector<double> &percentages);

    /** Closes the current row and opens the next one of the height; returns its top edge. */
    double nextRow(double height);

    /**
     * Paints one cell at the cursor, spanning span columns (as many as remain)
     * and rowSpan rows (cut at the area's bottom), and moves the cursor right
     * by its width. A cell narrower or lower than one pixel paints nothing.
     * The text is drawn with the Qt alignment and text flags, made to fit the
     * cell as fit says; cellRect, when given, receives the painted cell's
     * rectangle.
     */
    void drawCell(const QString &text, int alignment, int span, int rowSpan, const int edges[4],
        const QBrush &fill = QBrush(), QRectF *cellRect = nullptr, TextFit fit = TextFit::Whole);

    const QVector<double> &columnWidths() const { return m_columnWidths; }
    double rowTop() const { return m_rowTop; }
    double rowHeight() const { return m_rowHeight; }
    double cursorX() const { return m_cursorX; }
    int nextColumn() const { return m_nextColumn; }

private:
    void drawBorders(const QRectF &cell, const int edges[4]);

    QPainter *m_painter;
    QVector<double> m_columnWidths;
    QRectF m_area;
    double m_cursorX;
    double m_rowTop;
    double m_rowHeight = 0;
    int m_nextColumn = 0;
    int m_defaultEdges[4];
};

#endif
