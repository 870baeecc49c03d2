/*
 * Registers, while it lives, a SQLite file layer as the default that passes every call to the real
 * layer but follows the lock level of each main database file. When a connection's lock on the
 * watched data file rises from none to shared or above, that is one hold: it is counted and, if
 * set, the beforeEachHold call runs before the real lock is asked for. watch() names the file by
 * its canonical path and starts the count over. Only one instance may exist at a time.
 */
#include "ReaderHolds.h"

#include "ForwardingLayer.h"

#include <QFileInfo>

#include <sqlite3.h>

class ReaderHolds::Layer
{
public:
    struct File : ForwardingLayer::File
    {
        /** SQLite keeps the name of a main file unchanged until it closes it. */
        const char *path;
        // The level this layer last saw granted; a hold is counted only when a lock starts from
        // SQLITE_LOCK_NONE.
        int lock;
    };

    static ReaderHolds *&active()
    {
        static ReaderHolds *holds = nullptr;
        return holds;
    }

    static File *file(sqlite3_file *base) { return reinterpret_cast<File *>(base); }

    static bool watched(const File *f)
    {
        const ReaderHolds *holds = active();
        // An empty m_dataFile (a watched file that did not resolve) matches nothing, not even a
        // path that also fails to resolve.
        return holds && f->path && !holds->m_dataFile.isEmpty()
            && QFileInfo(QString::fromUtf8(f->path)).canonicalFilePath() == holds->m_dataFile;
    }

    static int lock(sqlite3_file *base, int level)
    {
        File *f = file(base);
        ReaderHolds *holds = active();
        // One write climbing from shared through reserved to exclusive counts once, at its first
        // step.
        const bool begins = f->lock == SQLITE_LOCK_NONE && level >= SQLITE_LOCK_SHARED && watched(f);
        if (begins) {
            ++holds->m_holds;
            // The other program's write goes past this layer; a call from it would not come back here.
            if (holds->m_before && !holds->m_inCall) {
                // A hold begun from inside the call is still counted but does not run the call
                // again.
                holds->m_inCall = true;
                holds->m_before();
                holds->m_inCall = false;
            }
        }
        const int rc = f->real->pMethods->xLock(f->real, level);
        if (rc == SQLITE_OK)
            f->lock = qMax(f->lock, level);
        return rc;
    }

    static int unlock(sqlite3_file *base, int level)
    {
        File *f = file(base);
        const int rc = f->real->pMethods->xUnlock(f->real, level);
        // The recorded level drops even if the real unlock fails.
        f->lock = qMin(f->lock, level);
        return rc;
    }

    static int open(sqlite3_vfs *, const char *path, sqlite3_file *base, int flags, int *outFlags)
    {
        File *f = file(base);
        // Journals and other files get no path, so they are never watched.
        f->path = (flags & SQLITE_OPEN_MAIN_DB) ? path : nullptr;
        f->lock = SQLITE_LOCK_NONE;
        return ForwardingLayer::open(base, int(sizeof(File)), &methods(), path, flags, outFlags);
    }

    static const sqlite3_io_methods &methods()
    {
        static const sqlite3_io_methods watching = ForwardingLayer::watchingLocks(lock, unlock);
        return watching;
    }

    static sqlite3_vfs *vfs()
    {
        static sqlite3_vfs layer = ForwardingLayer::over("readerholds", int(sizeof(File)), open);
        return &layer;
    }
};

ReaderHolds::ReaderHolds()
{
    static_assert(sizeof(Layer::File) % sizeof(void *) == 0, "the real file follows at its alignment");
    Q_ASSERT(!Layer::active());
    Layer::active() = this;
    sqlite3_vfs_register(Layer::vfs(), 1);
}

ReaderHolds::~ReaderHolds()
{
    Layer::active() = nullptr;
    sqlite3_vfs_register(ForwardingLayer::real(), 1);
}

void ReaderHolds::watch(const QString &dataFile)
{
    m_dataFile = QFileInfo(dataFile).canonicalFilePath();
    // A new watch starts its count at zero.
    m_holds = 0;
}

void ReaderHolds::beforeEachHold(std::function<void()> call)
{
    m_before = std::move(call);
}
