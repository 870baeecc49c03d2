#ifndef TUVOWAIT_H
#define TUVOWAIT_H

#include <QCursor>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class TuvoDB;

/**
 * The program's one rule for how long a statement waits while another
 * program (a backup, a sync tool, a database browser, a second copy) holds a
 * file the program opened: the data file or the rule book.
 *
 * By default a click's wait: everything that one turn of the event loop runs
 * (a click, a key, a timer's work) waits TuvoDB::clickWaitMs in all for
 * another program's lock, and once a statement of the turn gave up on a lock
 * none waits again. Only time spent waiting counts: the user's time in a box
 * or dialog that the turn opens never does, and each turn of that box's own
 * event loop starts with a click's wait of its own.
 *
 * The scopes below change that for the statements run by the event loop they
 * were made in (never for those a box or dialog opened inside them runs):
 * - TuvoWork: file work the user started on purpose and waits for under a
 *   busy cursor (an editor's save, the import's writes, the start's open):
 *   the usual wait, TuvoDB::busyTimeout(), in all; a click's wait when begun
 *   while the program is being ended from outside (endWorkFromOutside).
 * - TuvoClickWait: a click's wait in all, also inside work (the settings read
 *   while the window is built at the start).
 * - TuvoAside: work on the side (a retry a few times a second, a getter that
 *   reads what it was not given): no wait at all, and a lock it meets ends no
 *   one else's wait and is seen by no TuvoLockWatch.
 *
 * A connection may wait less than all that (TuvoDB::setConnectionBusyTimeout).
 * The rule is kept for the GUI thread, where the program uses its files; a
 * use from another thread is a fault (asserted).
 */
namespace TuvoWait {

/**
 * The event loop level of the thread now: the one a scope made now belongs
 * to. The listener of waiting work (TuvoWork::whileWaiting) counts as a loop
 * inside the work's.
 */
int loopLevel();
/** How long a statement run now may still wait for another program's lock, in milliseconds. */
qint64 remainingMs();
/** A statement run now waited that long for a lock; the work it counts against hears of it (TuvoWork::whileWaiting). */
void spend(qint64 milliseconds);
/** A statement run now gave up on a lock: nothing of its scope waits again. */
void gaveUp();
/** A statement run now is work on the side (TuvoAside). */
bool aside();
/** Starts the next turn of the event loop anew, as if the loop had run: for code that runs without one. */
void newTurn();
/**
 * The user stopped waiting for the file (a "Beenden" beside the wait): the
 * work running now in this event loop waits no more, and a statement of it
 * that waits gives up at its next look.
 */
void endWork();
/**
 * The program is being ended from outside (a termination signal): the work
 * begun before now waits no more, and a statement of it that waits gives up
 * at its next look. Work begun afterwards (what the end itself stores: a
 * judgement's last store, an editor's save) waits a click's wait in all, not
 * the usual wait: the desktop gives the program a few seconds, and what such
 * a store does not get into the file is kept for the next start, which a
 * kill in the middle of a long wait would prevent. Safe in a signal handler,
 * and on any thread.
 */
void endWorkFromOutside();
/**
 * The program was told to end from outside (endWorkFromOutside) and has not
 * forgotten it since: work of many steps (an import) stops at its next step,
 * as at the user's stop, since a run busy between its waits would otherwise
 * go on to its end. Safe on any thread.
 */
bool endingFromOutside();
/**
 * Forgets that the program was told to end: work begun from now on waits as
 * usual again. For a run that goes on after an end (a test), as
 * MessageSeam::setUnattended(false) is.
 */
void forgetEndFromOutside();

} // namespace TuvoWait

/** One scope of the wait rule; see TuvoWait. Made only by the scopes below. */
class TuvoWaitScope
{
public:
    enum Kind { Work, Click, Aside };

    ~TuvoWaitScope();
    Q_DISABLE_COPY(TuvoWaitScope)

protected:
    explicit TuvoWaitScope(Kind kind);
    void setWhileWaiting(std::function<void(qint64)> call) { m_whileWaiting = std::move(call); }
    /** Of work: the program was told to end from outside since it began (TuvoWait::endWorkFromOutside). */
    bool endedFromOutside() const;

private:
    friend class TuvoWaitRule;

    Kind m_kind;
    int m_level;
    /** What is left to wait: the scope's own, or that of the work around it at the same level. */
    qint64 m_leftMs = 0;
    TuvoWaitScope *m_budget = this;
    /** Of work: how long its statements have waited so far, and who hears of it while they wait. */
    qint64 m_waitedMs = 0;
    std::function<void(qint64)> m_whileWaiting;
    /** Of work: how often the program had been told to end from outside when it began. */
    int m_endsBefore = 0;
};

/**
 * Watches one step on a data file (a read of several records, a print, an
 * export, a save): whether another program's lock kept something from it,
 * also where a layer read a failed query as an empty answer, through the
 * file's count of locks met. It sees the statements of its own event loop
 * only, and none run aside. Without a file it never sees a lock.
 */
class TuvoLockWatch
{
public:
    explicit TuvoLockWatch(const TuvoDB *db);

    /** A statement met a lock since the watch began. */
    bool metLock() const;
    /** What the user is told of it (TuvoDB::lockRefusalText). */
    QString refusalText() const;

private:
    const TuvoDB *m_db;
    int m_level;
    quint64 m_before;
};

/**
 * File work the user started on purpose and waits for: its statements wait
 * the usual wait in all for another program's lock, under a busy cursor
 * where there is a screen. Only the statements of the work belong to it: a
 * question it asks lifts the busy cursor (MessageSeam does), and the user's
 * time in it counts for nothing. Nothing of the file may be held open while
 * the user is asked; that is the work's own care.
 */
class TuvoWork : public TuvoWaitScope
{
public:
    /** watched (may be null): the file whose locks metLock() tells of. */
    explicit TuvoWork(const TuvoDB *watched = nullptr);
    ~TuvoWork();
    Q_DISABLE_COPY(TuvoWork)

    /** A statement of the work failed on a lock so far, also one a layer read as an empty answer. */
    bool metLock() const { return m_watch.metLock(); }
    /** What the user is told of it: the file's sentence for the lock, the in-use sentence otherwise. */
    QString refusalText() const { return m_watch.refusalText(); }
    /**
     * Called again and again while a statement of the work waits for another
     * program's lock, between its short sleeps, with the time the work has
     * waited so far: for a window that shows the wait and lets the user end it
     * (TuvoWait::endWork). It may run the events of the event loop: what it
     * runs is a turn of its own outside the work, as in a box's event loop
     * (a click's wait, and a lock met there is none of the work's).
     */
    void whileWaiting(std::function<void(qint64 waitedMs)> call) { setWhileWaiting(std::move(call)); }
    /** The program is being ended from outside since the work began: it waits no more. */
    bool endedFromOutside() const { return TuvoWaitScope::endedFromOutside(); }

private:
    TuvoLockWatch m_watch;
    bool m_busy;
};

/** A click's wait in all for the statements of the scope, also inside work. */
class TuvoClickWait : public TuvoWaitScope
{
public:
    TuvoClickWait();
    Q_DISABLE_COPY(TuvoClickWait)
};

/**
 * Work on the side: its statements do not wait for another program's lock,
 * and a lock they meet ends no one else's wait and is seen by no watch.
 */
class TuvoAside : public TuvoWaitScope
{
public:
    TuvoAside();
    Q_DISABLE_COPY(TuvoAside)
};

/**
 * Takes the busy cursor away while it lives and puts it back afterwards: a
 * box that asks or tells the user in the middle of some work waits for the
 * user, not for the file.
 */
class CursorLift
{
public:
    CursorLift();
    ~CursorLift();
    Q_DISABLE_COPY(CursorLift)

private:
    QList<QCursor> m_taken;
};

#endif
