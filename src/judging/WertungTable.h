#ifndef WERTUNGTABLE_H
#define WERTUNGTABLE_H

#include "competition/ACJudgementData.h"
#include "competition/Wertung_t.h"
#include "rulebook/ACFigureList.h"

#include <QBrush>
#include <QColor>
#include <QTableWidget>

#include <array>
#include <functional>

class Wertungsbogen;

/**
 * The table in the middle of the judging screen: one row per exercise slot of
 * the scoring sheet (rows 1 to 30) between the A row (faults before the first
 * exercise, row 0) and the E row (faults after the last one, row 31). The
 * left columns show the exercise's number, text and points, the right ones
 * the judgement's marks of that row: tactical count, devaluation in percent
 * and the X, Welle, Strich and Kreis faults, zeros left blank.
 *
 * The current row is the row the judge's keys act on; the judging screen
 * moves it. Row marks (a click or the mark key) and the warning background of
 * the mark columns are visual aids only and never stored.
 */
class WertungTable : public QTableWidget
{
    Q_OBJECT

public:
    /** Columns of the table. */
    enum Column {
        ColNumber = 0,
        ColText = 1,
        ColPoints = 2,
        ColTactical = 3,
        ColPercent = 4,
        ColX = 5,
        ColWelle = 6,
        ColStrich = 7,
        ColKreis = 8,
        ColumnCount = 9
    };

    explicit WertungTable(QWidget *parent = nullptr);

    /** Sets a cell's text, creating the cell (centred, dark text on the left) when it is missing. */
    virtual void setCellText(int row, int column, const QString &text);

    /** Background of the mark columns of unmarked rows (the judging screen's minute and warning colours). */
    void setMarkBackground(const QBrush &brush);
    /** Clears every row mark and gives the mark columns a white background; for every newly loaded sheet. */
    void resetColours();
    /** The colours of the current row. */
    void setSelectionColours(const QColor &background, const QColor &text);
    QColor selectionBackground() const { return m_selectionBackground; }
    QColor selectionTextColour() const { return m_selectionText; }
    bool isMarked(int row) const;
    QBrush markBackground() const { return m_markBackground; }

    /** Widths of the columns and heights of the rows from the table's font; emits colWidthChanged(). */
    void adjustSize();

    QSize sizeHint() const override;

signals:
    void vScrollerVisible(bool visible);
    /** The columns have new widths: labels aligned under them follow. */
    void colWidthChanged();

public slots:
    /**
     * Shows the exercises of an older sheet, read from its rule book (the data
     * file is not read); unless only the language changed, then makes row 0
     * current and resets the colours. Nothing for a null sheet.
     */
    virtual void setWb(Wertungsbogen *Wb, bool languageOnly);
    void setWb(Wertungsbogen *Wb) { setWb(Wb, false); }
    /** Shows the marks of an older judgement record; nothing for a null record. */
    virtual void updateWertung(Wertung_t *wertung, int uebung = -1);
    /** Shows the exercises: entry r - 1 on row r, rows without a valid entry left empty. */
    virtual void displayFigures(ACFigureList figures);
    /** Shows the marks of row seqNo (0 to 31), or of every row for any other value. */
    virtual void displayJudgement(ACJudgementData judgement, int seqNo = -1);
    /** Marks (ok) or unmarks the current row; nothing without a current row. */
    void mark(bool ok);
    /** Lets the user pick the current row's background; cancelling restores the colour. */
    void selectSelectedLineBackground();
    /** Lets the user pick the current row's text colour; cancelling restores the colour. */
    void selectSelectedLineTextcolor();
    void currentLineBackgroundChanged(QColor color);
    void currentLineTextcolorChanged(QColor color);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void colourCell(int row, int column);
    void colourRow(int row);
    /**
     * Asks for a colour starting at start; apply shows each colour pointed at,
     * and at the end the answer, or start again when cancelled. start is a copy:
     * apply changes the colour it came from.
     */
    void chooseSelectionColour(QColor start, const std::function<void(const QColor &)> &apply);

    QColor m_selectionBackground;
    QColor m_selectionText;
    QBrush m_markBackground;
    std::array<bool, ACJudgementData::RowCount> m_marked {};
};

#endif
