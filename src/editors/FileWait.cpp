/*
 * Sets the lock wait for one scope of work and shows the busy cursor over it; CursorLift takes
 * that cursor down while the user is being asked something.
 */
#include "editors/FileWait.h"

#include "db/TuvoDB.h"

#include <QGuiApplication>

namespace {

int waitOf(const TuvoDB *db, FileWait::Kind kind)
{
    if (!db)
        return 0;
    // A click waits the fixed short wait, and work waits the connection's own busy timeout.
    return kind == FileWait::Click ? TuvoDB::clickWaitMs : db->connectionBusyTimeout();
}

// Only a program with windows has a cursor; the import also runs without.
bool hasCursor()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

FileWait::FileWait(TuvoDB *db, Kind kind)
    : m_watch(db), m_busy(db && kind == Work && hasCursor()), m_limit(db, waitOf(db, kind))
{
    if (m_busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

FileWait::~FileWait()
{
    if (m_busy)
        QGuiApplication::restoreOverrideCursor();
}

bool FileWait::metLock() const
{
    return m_watch.metLock();
}

QString FileWait::refusalText() const
{
    return m_watch.refusalText();
}

CursorLift::CursorLift()
{
    if (!hasCursor())
        return;
    // Override cursors form a stack: each is taken off in turn and prepended, so the destructor
    // sets them back from the bottom up and rebuilds the same stack.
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
