#ifndef BASETABLE_H
#define BASETABLE_H

#include <QTableWidget>

class QIcon;

/**
 * A table widget whose cells are made when first asked for, whose rows can
 * share one height taken from the font, and whose size hint covers the whole
 * content up to a cap, so a dialog shows short tables without scrolling.
 */
class BaseTable : public QTableWidget
{
    Q_OBJECT

public:
    /** A table of that many rows and columns, caps 480 high and 640 wide, then setFixedRowHeight(fixedRowHeight). */
    BaseTable(int rows, int columns, bool fixedRowHeight, QWidget *parent = nullptr);

    /** On: every row (also every later one) gets the font's height plus 4; off: new rows keep the view's default. */
    void setFixedRowHeight(bool on);
    /** The height of every row in pixels; -1 while rows keep the view's default. */
    int fixedRowHeight() const { return m_fixedRowHeight; }

    /** Caps of sizeHint in pixels; 0 or less is no cap. */
    void setMaxHintHeight(int pixels) { m_maxHintHeight = pixels; }
    void setMaxHintWidth(int pixels) { m_maxHintWidth = pixels; }
    int maxHintHeight() const { return m_maxHintHeight; }
    int maxHintWidth() const { return m_maxHintWidth; }

    /**
     * The item of the cell, made when missing; a row at or beyond the row
     * count grows the table first. Null for a negative row or a column outside
     * the table.
     */
    QTableWidgetItem *cellItem(int row, int column);
    /** Sets the cell's display text and its alignment (Qt::Alignment bits); the item, or null. */
    virtual QTableWidgetItem *setCellText(int row, int column, const QString &text, unsigned alignment);
    /** Sets the cell's decoration; the item, or null. */
    virtual QTableWidgetItem *setCellIcon(int row, int column, const QIcon &icon);

    /** Headers, all rows and columns and visible scroll bars, each direction held to its cap. */
    QSize sizeHint() const override;

private:
    int m_fixedRowHeight = -1;
    int m_maxHintHeight = 480;
    int m_maxHintWidth = 640;
};

#endif
