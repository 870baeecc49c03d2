#ifndef UEBUNGVIEWER_H
#define UEBUNGVIEWER_H

#include "rulebook/ACFigureList.h"

#include <QTreeWidget>

class QEvent;
class QMouseEvent;
class QTreeWidgetItem;

/**
 * A list of rule-book exercises as a three-column table: number, description
 * and value in points. Pressing a row announces its exercise number; moving
 * the mouse with the left button held drags the number as text.
 */
class UebungViewer : public QTreeWidget
{
    Q_OBJECT

public:
    /** An empty list; with sorting set the rows follow the header's sort order. */
    explicit UebungViewer(QWidget *parent = nullptr, bool sorting = false);

protected:
    bool event(QEvent *e) override;
    QSize sizeHint() const override;
    void mouseMoveEvent(QMouseEvent *e) override;

signals:
    /** The exercise number of the pressed row. */
    void uebungSelected(QString uebung);

public slots:
    /** Replaces all rows by the exercises of the list, in list order. */
    void ListChanged(ACFigureList liste);
    /** Announces the exercise number of a pressed row, whatever column was pressed. */
    void uebungClicked(QTreeWidgetItem *item, int col);

private:
    void fitColumns();
};

#endif
