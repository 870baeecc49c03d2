#include "db/TuvoWait.h"

#include "db/TuvoDB.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QVector>

#include <atomic>

namespace {

bool hasScreen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

/** How often the program was told to end from outside: raised by a signal handler, so lock-free. */
std::atomic<int> outsideEnds { 0 };
static_assert(std::atomic<int>::is_always_lock_free, "raised in a signal handler");
/** The count of ends that TuvoWait::forgetEndFromOutside last forgot. */
std::atomic<int> outsideEndsForgotten { 0 };

} // namespace

/** What the rule keeps: the scopes open now, innermost last, and what is left of the turn's click wait. */
class TuvoWaitRule
{
public:
    static TuvoWaitRule &instance()
    {
        static TuvoWaitRule *const rule = new TuvoWaitRule;
        // The rule keeps no lock: the program's files are used on the GUI thread only.
        Q_ASSERT_X(rule->onItsThread(), "TuvoWait", "the wait rule was used from a thread other than the GUI thread");
        return *rule;
    }

    /** The thread of the application, or without one the thread that first used the rule. */
    bool onItsThread() const
    {
        const QCoreApplication *application = QCoreApplication::instance();
        return QThread::currentThread() == (application ? application->thread() : m_firstThread);
    }

    /** How many listeners of waiting work run now, each a turn outside its work (see tellWaiting). */
    int tellingDepth() const { return m_told.size(); }

    /** Every turn of the thread's event loop starts with a click's wait: the loop tells when it runs. */
    void followEventLoop()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || dispatcher == m_dispatcher)
            return;
        m_dispatcher = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { TuvoWait::newTurn(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { TuvoWait::newTurn(); });
    }

    void open(TuvoWaitScope *scope)
    {
        followEventLoop();
        TuvoWaitScope *around = m_scopes.isEmpty() ? nullptr : m_scopes.constLast();
        const bool sameLoop = around && around->m_level == scope->m_level;
        switch (scope->m_kind) {
        case TuvoWaitScope::Work:
            // Work inside work is the same work: its wait is counted in all.
            if (sameLoop && around->m_kind == TuvoWaitScope::Work)
                scope->m_budget = around->m_budget;
            else if (TuvoWait::endingFromOutside())
                // Begun during the end: it waits no longer than a click, so that the program ends in time.
                scope->m_leftMs = qMin<qint64>(TuvoDB::busyTimeout(), TuvoDB::clickWaitMs);
            else
                scope->m_leftMs = TuvoDB::busyTimeout();
            scope->m_endsBefore = outsideEnds.load();
            break;
        case TuvoWaitScope::Click:
            scope->m_leftMs = TuvoDB::clickWaitMs;
            break;
        case TuvoWaitScope::Aside:
            break;
        }
        m_scopes.append(scope);
    }

    void close(TuvoWaitScope *scope)
    {
        // Scopes end in the order they were made; one that ends out of order still leaves no trace.
        const int at = m_scopes.lastIndexOf(scope);
        if (at >= 0)
            m_scopes.remove(at);
    }

    /** The innermost scope of the event loop running now; null when the turn's own click wait counts. */
    TuvoWaitScope *current(int level) const
    {
        if (m_scopes.isEmpty() || m_scopes.constLast()->m_level != level)
            return nullptr;
        return m_scopes.constLast();
    }

    qint64 remainingMs()
    {
        followEventLoop();
        const TuvoWaitScope *scope = current(TuvoWait::loopLevel());
        if (!scope)
            return qMax<qint64>(0, m_turnLeftMs);
        if (scope->m_kind == TuvoWaitScope::Aside)
            return 0;
        const TuvoWaitScope *budget = scope->m_budget;
        if (budget->m_kind == TuvoWaitScope::Work && budget->endedFromOutside())
            return 0;
        return qMax<qint64>(0, budget->m_leftMs);
    }

    bool aside() const
    {
        const TuvoWaitScope *scope = current(TuvoWait::loopLevel());
        return scope && scope->m_kind == TuvoWaitScope::Aside;
    }

    /**
     * Takes the time from every scope of the loop running now and from the
     * turn (with `spent` null: all that is left of them).
     */
    void take(const qint64 *spent)
    {
        const int level = TuvoWait::loopLevel();
        if (aside())
            return;
        for (int i = m_scopes.size() - 1; i >= 0; --i) {
            TuvoWaitScope *scope = m_scopes.at(i);
            if (scope->m_level != level)
                break;
            if (scope->m_budget == scope)
                scope->m_leftMs = spent ? scope->m_leftMs - *spent : 0;
        }
        m_turnLeftMs = spent ? m_turnLeftMs - *spent : 0;
    }

    void newTurn() { m_turnLeftMs = TuvoDB::clickWaitMs; }

    void endWork()
    {
        // Beside a wait (from the listener of the work that waits) it is that work which ends.
        const int level = m_told.isEmpty() ? TuvoWait::loopLevel() : m_told.constLast()->m_level;
        for (int i = m_scopes.size() - 1; i >= 0 && m_scopes.at(i)->m_level >= level; --i) {
            if (m_scopes.at(i)->m_kind == TuvoWaitScope::Work)
                m_scopes.at(i)->m_leftMs = 0;
        }
    }

    /** The work whose wait a statement run now counts against tells whoever waits with it. */
    void tellWaiting(qint64 spent)
    {
        TuvoWaitScope *scope = current(TuvoWait::loopLevel());
        if (!scope)
            return;
        TuvoWaitScope *work = scope->m_budget;
        if (work->m_kind != TuvoWaitScope::Work)
            return;
        work->m_waitedMs += spent;
        if (!work->m_whileWaiting)
            return;
        // What the listener runs (the events of a window beside the wait) is a
        // turn of its own outside the work, as in a box's event loop: a click's
        // wait, and a lock it meets is none of the work's.
        m_told.append(work);
        const qint64 turnLeft = m_turnLeftMs;
        m_turnLeftMs = TuvoDB::clickWaitMs;
        work->m_whileWaiting(work->m_waitedMs);
        m_turnLeftMs = turnLeft;
        m_told.removeLast();
    }

private:
    QVector<TuvoWaitScope *> m_scopes;
    qint64 m_turnLeftMs = TuvoDB::clickWaitMs;
    QPointer<QAbstractEventDispatcher> m_dispatcher;
    /** The works whose listeners run now, innermost last. */
    QVector<TuvoWaitScope *> m_told;
    QThread *m_firstThread = QThread::currentThread();
};

int TuvoWait::loopLevel()
{
    // A listener of waiting work counts as an event loop inside the work's.
    return QThread::currentThread()->loopLevel() + TuvoWaitRule::instance().tellingDepth();
}

qint64 TuvoWait::remainingMs()
{
    return TuvoWaitRule::instance().remainingMs();
}

void TuvoWait::spend(qint64 milliseconds)
{
    // Waited in a scope is waited in every scope around it in the same loop, and in the turn.
    TuvoWaitRule::instance().take(&milliseconds);
    TuvoWaitRule::instance().tellWaiting(milliseconds);
}

void TuvoWait::gaveUp()
{
    // The file is held: a second wait in the same click or work would only freeze the window once more.
    TuvoWaitRule::instance().take(nullptr);
}

bool TuvoWait::aside()
{
    return TuvoWaitRule::instance().aside();
}

void TuvoWait::newTurn()
{
    TuvoWaitRule::instance().newTurn();
}

void TuvoWait::endWork()
{
    TuvoWaitRule::instance().endWork();
}

void TuvoWait::endWorkFromOutside()
{
    // Nothing but a lock-free atomic: called from a signal handler.
    outsideEnds.fetch_add(1);
}

bool TuvoWait::endingFromOutside()
{
    return outsideEnds.load() != outsideEndsForgotten.load();
}

void TuvoWait::forgetEndFromOutside()
{
    outsideEndsForgotten.store(outsideEnds.load());
}

bool TuvoWaitScope::endedFromOutside() const
{
    return m_budget->m_endsBefore != outsideEnds.load();
}

TuvoWaitScope::TuvoWaitScope(Kind kind) : m_kind(kind), m_level(TuvoWait::loopLevel())
{
    TuvoWaitRule::instance().open(this);
}

TuvoWaitScope::~TuvoWaitScope()
{
    TuvoWaitRule::instance().close(this);
}

TuvoLockWatch::TuvoLockWatch(const TuvoDB *db)
    : m_db(db), m_level(TuvoWait::loopLevel()), m_before(db ? db->locksMetAt(m_level) : 0)
{ }

bool TuvoLockWatch::metLock() const
{
    return m_db && m_db->locksMetAt(m_level) != m_before;
}

QString TuvoLockWatch::refusalText() const
{
    return m_db ? m_db->lockRefusalText() : TuvoDB::inUseText();
}

TuvoWork::TuvoWork(const TuvoDB *watched) : TuvoWaitScope(Work), m_watch(watched), m_busy(hasScreen())
{
    if (m_busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TuvoWork::~TuvoWork()
{
    if (m_busy)
        QGuiApplication::restoreOverrideCursor();
}

TuvoClickWait::TuvoClickWait() : TuvoWaitScope(Click)
{ }

TuvoAside::TuvoAside() : TuvoWaitScope(Aside)
{ }

CursorLift::CursorLift()
{
    if (!hasScreen())
        return;
    while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
        m_taken.prepend(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

CursorLift::~CursorLift()
{
    for (const QCursor &cursor : qAsConst(m_taken))
        QGuiApplication::setOverrideCursor(cursor);
}
