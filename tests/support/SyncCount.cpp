/*
 * Counts successful syncs from two sources into one shared, mutex-guarded tally. The first source
 * is an SQLite file-system layer registered as the default, which sorts each sync into data file
 * or journal and counts the folder syncs SQLite asks for. The second is a set of wrapped FileSeam
 * calls, so the program's own syncs land in other and folder. The tally is process-wide, so it
 * lasts across instances until clear, which the constructor calls.
 */
#include "SyncCount.h"

#include "ForwardingLayer.h"

#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

namespace {

struct Counts
{
    QMutex mutex;
    int file = 0;
    int journal = 0;
    int folder = 0;
    int other = 0;
};

Counts &counts()
{
    // The layer's C callbacks have no object to reach, so they all share this one static tally.
    static Counts counted;
    return counted;
}

/** A file of the layer: what it is, and whether its first sync syncs the folder too. */
struct CountedFile : ForwardingLayer::File
{
    bool mainDatabase;
    bool folderAtSync;
};

int countingSync(sqlite3_file *file, int flags)
{
    // The cast relies on the file having been opened by countingOpen, which asks for the size of
    // CountedFile.
    auto *counted = reinterpret_cast<CountedFile *>(file);
    const int rc = counted->real->pMethods->xSync(counted->real, flags);
    // A failed sync is passed on without being counted.
    if (rc != SQLITE_OK)
        return rc;
    Counts &c = counts();
    const QMutexLocker lock(&c.mutex);
    // Any file not opened as the main database, journals and WAL alike, counts as journal.
    ++(counted->mainDatabase ? c.file : c.journal);
    if (counted->folderAtSync) {
        ++c.folder;
        // The flag is cleared after the first successful sync, so each created journal adds at
        // most one folder sync.
        counted->folderAtSync = false;
    }
    return rc;
}

const sqlite3_io_methods &countingMethods()
{
    // Built once from the forwarding methods with only xSync replaced. It is static because each
    // open file keeps a pointer to its methods.
    static const sqlite3_io_methods methods = [] {
        sqlite3_io_methods made = ForwardingLayer::methods();
        made.xSync = countingSync;
        return made;
    }();
    return methods;
}

int countingOpen(sqlite3_vfs *, const char *path, sqlite3_file *file, int flags, int *outFlags)
{
    auto *counted = reinterpret_cast<CountedFile *>(file);
    counted->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // As the real layer: a journal opened to be made has the folder synced at its first sync.
    counted->folderAtSync = (flags & SQLITE_OPEN_CREATE)
        && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
    return ForwardingLayer::open(file, int(sizeof(CountedFile)), &countingMethods(), path, flags, outFlags);
}

int countingDelete(sqlite3_vfs *, const char *path, int syncDir)
{
    const int rc = ForwardingLayer::real()->xDelete(ForwardingLayer::real(), path, syncDir);
    // A delete counts a folder sync only when it succeeded and SQLite asked for the folder to be
    // synced.
    if (rc == SQLITE_OK && syncDir) {
        Counts &c = counts();
        const QMutexLocker lock(&c.mutex);
        ++c.folder;
    }
    return rc;
}

sqlite3_vfs *layer()
{
    static sqlite3_vfs made = [] {
        sqlite3_vfs copy = ForwardingLayer::over("synccount", int(sizeof(CountedFile)), countingOpen);
        copy.xDelete = countingDelete;
        return copy;
    }();
    return &made;
}

/** Counts one sync of the kind when it succeeded. */
int counted(int rc, int Counts::*kind)
{
    if (rc == 0) {
        Counts &c = counts();
        const QMutexLocker lock(&c.mutex);
        ++(c.*kind);
    }
    return rc;
}

} // namespace

SyncCount::SyncCount() : m_previous(FileSeam::calls())
{
    clear();
    // The 1 makes this layer SQLite's default, so connections opened afterwards go through it.
    sqlite3_vfs_register(layer(), 1);
    FileSeam::Calls calls = m_previous;
    const FileSeam::Calls previous = m_previous;
    // Only sync and syncFolder are replaced. They forward to a copy of the previous calls and
    // count on a 0 result, so a program's own folder sync adds to the same folder count as
    // SQLite's.
    calls.sync = [previous](int fd) { return counted(previous.sync(fd), &Counts::other); };
    calls.syncFolder
        = [previous](const QString &folder) { return counted(previous.syncFolder(folder), &Counts::folder); };
    FileSeam::setCalls(calls);
}

SyncCount::~SyncCount()
{
    FileSeam::setCalls(m_previous);
    // Registering the real layer with 1 makes it the default again, while this layer stays
    // registered.
    sqlite3_vfs_register(ForwardingLayer::real(), 1);
}

int SyncCount::fileSyncs() const
{
    const QMutexLocker lock(&counts().mutex);
    return counts().file;
}

int SyncCount::journalSyncs() const
{
    const QMutexLocker lock(&counts().mutex);
    return counts().journal;
}

int SyncCount::folderSyncs() const
{
    const QMutexLocker lock(&counts().mutex);
    return counts().folder;
}

int SyncCount::otherSyncs() const
{
    const QMutexLocker lock(&counts().mutex);
    return counts().other;
}

QString SyncCount::log() const
{
    // Each count is read under its own lock, so while other threads sync, the four numbers can
    // come from slightly different moments.
    return QStringLiteral("%1 syncs of the data file, %2 of the journal, %3 of the folder, %4 of other files")
        .arg(fileSyncs())
        .arg(journalSyncs())
        .arg(folderSyncs())
        .arg(otherSyncs());
}

void SyncCount::clear()
{
    const QMutexLocker lock(&counts().mutex);
    counts().file = 0;
    counts().journal = 0;
    counts().folder = 0;
    counts().other = 0;
}
