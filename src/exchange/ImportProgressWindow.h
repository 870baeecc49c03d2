#ifndef IMPORTPROGRESSWINDOW_H
#define IMPORTPROGRESSWINDOW_H

#include "exchange/formats/ImportProgress.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

class QEvent;
class TuvoDB;

/**
 * The progress window of an import run, for as long as it lives: a run that
 * lasts longer than showAfterMs (on the program's clock, TimeSource) shows
 * a modal progress window of Qt's own kind (objectName "importProgress")
 * with the stage and the count of the run, or the reading of the list, and
 * its "Abbrechen" stops the run at its next step (ImportProgress::stopByUser),
 * as the program's end does: what was stored is kept, and counted.
 *
 * While the window shows, the run lets the program's events be served about
 * every serveEveryMs, so that the window and the main window are painted and
 * "Abbrechen" can be clicked; only at a step where the data file is not held
 * (no transaction of the run's short writes open), never inside a write. The
 * window is modal, so no input reaches another window; and nothing else of
 * the program runs inside the run: while the events are served, the program's
 * timers (QTimer, and with it TimeSourceTimer and TimeSource::singleShot:
 * stores retried, the update check, judging's clock) and socket notifiers (a
 * second copy's request, the termination signal's socket) wait for the event
 * loop after the run. Qt's own widget timers (animations) go on.
 */
class ImportProgressWindow : public QObject, private ImportProgress::Monitor
{
    Q_OBJECT

public:
    /** A run that lasts this long shows the window: within a second of the user's "Ok". */
    static constexpr qint64 showAfterMs = 500;
    /** How often the events are served while the window shows. */
    static constexpr qint64 serveEveryMs = 40;

    /** Watches the runs on db (which it never holds) until destroyed; the window's parent is the active window. */
    explicit ImportProgressWindow(TuvoDB *db);
    ~ImportProgressWindow() override;
    Q_DISABLE_COPY(ImportProgressWindow)

    /** The user clicked "Abbrechen" (or closed the window): the run stops at its next step. */
    bool stoppedByUser() const { return m_stopped; }
    /** The window, null until it is shown. */
    QProgressDialog *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reading(ImportProgress::Phase phase) override;
    void passBegins() override;
    void record(const QString &stage, int done, int total) override;
    /** Shows the window once the run has lasted long enough, and serves the events when it may. */
    void step();
    void show();
    void serve();
    /** The window's text: the reading of the list, or the stage and its count. */
    QString text() const;
    /** The events of the window itself (and of its widgets) are served; everything else waits. */
    bool isOwn(QObject *object) const;
    /** The window active before the run is active again once this one goes. */
    void giveBackActivation();

    TuvoDB *m_db;
    qint64 m_begun;
    qint64 m_lastServed = -1;
    /** The window that was active when the progress window showed: its parent. */
    QPointer<QWidget> m_owner;
    QPointer<QProgressDialog> m_window;
    QPointer<QProgressBar> m_bar;
    /** What the window shows when the events are served next: the stage (empty while the list is read) and count. */
    QString m_stage;
    int m_done = 0;
    int m_total = 0;
    /** The entries of the reader's pass so far, and the pass (from 1; 0 for a reader telling none). */
    int m_entries = 0;
    int m_pass = 0;
    bool m_stopped = false;
};

#endif
