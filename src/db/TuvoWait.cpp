#include "db/TuvoWait.h"

#include "db/TuvoDB.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QVector>

namespace {

bool hasScreen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

/** What the rule keeps: the scopes open now, innermost last, and what is left of the turn's click wait. */
class TuvoWaitRule
{
public:
    static TuvoWaitRule &instance()
    {
        // The program's files are used on the GUI thread only.
        static TuvoWaitRule *const rule = new TuvoWaitRule;
        return *rule;
    }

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
            else
                scope->m_leftMs = TuvoDB::busyTimeout();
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
        return qMax<qint64>(0, scope->m_budget->m_leftMs);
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
        const int level = TuvoWait::loopLevel();
        for (int i = m_scopes.size() - 1; i >= 0 && m_scopes.at(i)->m_level == level; --i) {
            if (m_scopes.at(i)->m_kind == TuvoWaitScope::Work)
                m_scopes.at(i)->m_leftMs = 0;
        }
    }

    /** The work whose wait a statement run now counts against tells whoever waits with it. */
    void tellWaiting(qint64 spent)
    {
        TuvoWaitScope *scope = current(TuvoWait::loopLevel());
        if (!scope || m_telling)
            return;
        TuvoWaitScope *work = scope->m_budget;
        if (work->m_kind != TuvoWaitScope::Work)
            return;
        work->m_waitedMs += spent;
        if (!work->m_whileWaiting)
            return;
        m_telling = true;
        work->m_whileWaiting(work->m_waitedMs);
        m_telling = false;
    }

private:
    QVector<TuvoWaitScope *> m_scopes;
    qint64 m_turnLeftMs = TuvoDB::clickWaitMs;
    QPointer<QAbstractEventDispatcher> m_dispatcher;
    /** A work's listener runs: its own statements do not call it again. */
    bool m_telling = false;
};

int TuvoWait::loopLevel()
{
    return QThread::currentThread()->loopLevel();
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
