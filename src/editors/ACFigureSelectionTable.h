#ifndef ACFIGURESELECTIONTABLE_H
#define ACFIGURESELECTIONTABLE_H

#include "editors/ComboBoxDelegateTable.h"

#include <QList>
#include <QStringList>

class ACCompetitorSheet;
class ACFigureList;
class QMenu;
class QMimeData;

/**
 * The programme of a scoring sheet: one row per exercise slot (30), showing
 * the exercise number, its text and its points. Exercises are chosen by
 * number or text with completion, dragged in from the rule-book views or
 * another sheet, exchanged by dragging inside the table or by cut and paste,
 * and rows are deleted and inserted by key or context menu.
 *
 * Every change goes straight into the sheet's competitor (a changed copy
 * handed back through ACCompetitorSheet::setCompetitor) and is announced by
 * valuesChanged(). Rows beyond the exercises the rule book allows are shaded.
 * After a change of the sheet's discipline or language the owner calls
 * readFromDB() and then updateAll().
 */
class ACFigureSelectionTable : public ComboBoxDelegateTable
{
    Q_OBJECT

public:
    /** Numbers of the context menu's entries (the action data). */
    enum MenuEntry { MenuDelete = 1, MenuDeleteMarked = 2, MenuInsert = 3, MenuCut = 4, MenuPaste = 5 };

    /** A table on the sheet (not owned), loaded and drawn. */
    explicit ACFigureSelectionTable(ACCompetitorSheet *sheet, QWidget *parent = nullptr);
    Q_DISABLE_COPY(ACFigureSelectionTable)

    /** The context menu; built once, run by contextMenuEvent. */
    QMenu *contextMenu() const { return m_menu; }
    /** The row the cut entry remembered; -1 when none. */
    int cutRow() const { return m_cutRow; }

    /** Exchanges the exercises of two different slots of 0 to 29 and redraws both; emits nothing. */
    void swapFigures(int a, int b);
    /** Moves the slots after the row up by one and empties slot 29; no redraw. */
    void removeFigure(int row);
    /** Removes the listed slots from the bottom up, then updateAll(). */
    void removeFigures(const QList<int> &rows);
    /** Removes the slots of every selected cell and clears the selection. */
    void removeSelectedFigures();

    /**
     * What a drag of the row carries: the exercise number as "text/plain",
     * and a mark of this table so that a drop back onto it exchanges slots
     * instead of copying. Null for a row without number cell.
     */
    QMimeData *dragData(int row) const;
    /** The picture of a dragged row: "number | text" on light grey, as wide as the text column. */
    QPixmap dragPixmap(int row) const;

public slots:
    /** Sets the row limit from the sheet, redraws every row and emits valuesChanged(). */
    void updateAll() override;
    void delRow() override;
    void insertRow() override;
    /** Reloads the choice lists from the sheet's catalogue; rows are not redrawn. */
    void readFromDB();
    /** Sets the slot to the chosen exercise (entry 0 empties it). */
    void selected(int row, int col, int index) override;

protected:
    void updateRow(int row) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void drawRow(int row, const ACFigureList &figures);
    void runMenuEntry(int entry);
    bool isOwnDrag(const QDropEvent *event) const;

    ACCompetitorSheet *m_sheet;
    QStringList m_numbers;
    QStringList m_texts;
    QMenu *m_menu = nullptr;
    int m_cutRow = -1;
    /** Tells this table's drags from those of other tables, also of other editors. */
    QByteArray m_dragMark;
};

#endif
