#ifndef WERTUNGDIALOG_H
#define WERTUNGDIALOG_H

#include "judging/WertungEdit.h"
#include "widgets/TuvoDialog.h"

class ReglementDB;
class TuvoTouchArea;
class WertungListeDB;

/**
 * The window in which a routine is judged: one judging widget in a touch
 * scroll area, no close button in the title bar, never higher than the
 * screen. Every key press and wheel turn of the dialog goes to the judging
 * key map, so the dialog's own keys (Escape among them) never act. While the
 * judgement runs the dialog refuses to close, after a warning.
 */
class WertungDialog : public TuvoDialog
{
    Q_OBJECT

public:
    WertungDialog(QWidget *parent, WertungListeDB *db, ReglementDB *reglement, int sheetId, int startnummer,
        Kampfgericht gericht, int wettId);
    ~WertungDialog() override;

    /** True while the judgement runs (state 1 or 3). */
    bool isEdited() override;

    /** The content's size, but never wider than the screen nor higher than it less 50 pixels. */
    QSize sizeHint() const override;

    WertungEdit *editor() const { return m_edit; }
    TuvoTouchArea *touchArea() const { return m_area; }

signals:
    /** The routine clock started: the routine music may start. */
    void started();

public slots:
    /** Takes the current exercise of a training judgement; nothing to do with it. */
    void marcus(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    /** The most room the window takes: the screen's available width and its height less 50 pixels. */
    static QSize screenRoom();
    /**
     * A store failed again at closing: asks whether the inputs not stored may
     * be lost (the whole judgement when none of it is in the file), No by default.
     */
    bool discardUnstored();
    /**
     * The program ends: a judgement the file did not take is tried once more
     * with the usual wait, and kept beside the data file when it still fails.
     */
    void keepAtTheEnd();

    TuvoTouchArea *m_area;
    WertungEdit *m_edit;
};

#endif
