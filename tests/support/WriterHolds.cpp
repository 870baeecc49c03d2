#include "WriterHolds.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <thread>

class WriterHolds::Layer
{
public:
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
        /** The data file itself, whose writer's lock is watched. */
        bool dataFile;
        /** A file of the data file's folder (the data file, its journal), whose syncs take syncMs. */
        bool inFolder;
        int lock;
    };

    static WriterHolds *&active()
    {
        static WriterHolds *holds = nullptr;
        return holds;
    }

    static sqlite3_vfs *real()
    {
        static sqlite3_vfs *const unixVfs = sqlite3_vfs_find("unix");
        return unixVfs;
    }

    static File *file(sqlite3_file *base) { return reinterpret_cast<File *>(base); }

    /** A sync of the folder's files: it takes syncMs and counts in the hold under way. */
    static void sync()
    {
        WriterHolds *holds = active();
        if (!holds)
            return;
        {
            QMutexLocker locker(&holds->m_mutex);
            if (holds->m_holding) {
                if (!holds->m_current.firstSyncUs)
                    holds->m_current.firstSyncUs = now();
                ++holds->m_current.syncs;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(holds->m_syncMs));
    }

    static void began()
    {
        WriterHolds *holds = active();
        if (!holds)
            return;
        QMutexLocker locker(&holds->m_mutex);
        holds->m_current = Hold();
        holds->m_current.beganUs = now();
        holds->m_holding = true;
    }

    static void ended()
    {
        WriterHolds *holds = active();
        if (!holds)
            return;
        QMutexLocker locker(&holds->m_mutex);
        if (!holds->m_holding)
            return;
        holds->m_current.endedUs = now();
        holds->m_holds << holds->m_current;
        holds->m_holding = false;
    }

    static int close(sqlite3_file *base)
    {
        File *f = file(base);
        if (f->dataFile && f->lock >= SQLITE_LOCK_RESERVED)
            ended();
        return f->real->pMethods->xClose(f->real);
    }

    static int read(sqlite3_file *base, void *out, int amount, sqlite3_int64 offset)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xRead(r, out, amount, offset);
    }

    static int write(sqlite3_file *base, const void *data, int amount, sqlite3_int64 offset)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xWrite(r, data, amount, offset);
    }

    static int truncate(sqlite3_file *base, sqlite3_int64 size)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xTruncate(r, size);
    }

    static int syncFile(sqlite3_file *base, int flags)
    {
        File *f = file(base);
        if (!f->inFolder || !active())
            return f->real->pMethods->xSync(f->real, flags);
        sync();
        return SQLITE_OK;
    }

    static int fileSize(sqlite3_file *base, sqlite3_int64 *size)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xFileSize(r, size);
    }

    static int lock(sqlite3_file *base, int level)
    {
        File *f = file(base);
        const int rc = f->real->pMethods->xLock(f->real, level);
        if (rc == SQLITE_OK) {
            if (f->dataFile && f->lock < SQLITE_LOCK_RESERVED && level >= SQLITE_LOCK_RESERVED)
                began();
            f->lock = qMax(f->lock, level);
        }
        return rc;
    }

    static int unlock(sqlite3_file *base, int level)
    {
        File *f = file(base);
        const int rc = f->real->pMethods->xUnlock(f->real, level);
        if (f->dataFile && f->lock >= SQLITE_LOCK_RESERVED && level < SQLITE_LOCK_RESERVED)
            ended();
        f->lock = qMin(f->lock, level);
        return rc;
    }

    static int checkReservedLock(sqlite3_file *base, int *result)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xCheckReservedLock(r, result);
    }

    static int fileControl(sqlite3_file *base, int op, void *arg)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xFileControl(r, op, arg);
    }

    static int sectorSize(sqlite3_file *base)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xSectorSize(r);
    }

    static int deviceCharacteristics(sqlite3_file *base)
    {
        sqlite3_file *r = file(base)->real;
        return r->pMethods->xDeviceCharacteristics(r);
    }

    static bool inFolder(const char *path)
    {
        WriterHolds *holds = active();
        return holds && path && QFileInfo(QString::fromUtf8(path)).absolutePath() == holds->m_folder;
    }

    static int open(sqlite3_vfs *, const char *path, sqlite3_file *base, int flags, int *outFlags)
    {
        File *f = file(base);
        f->base.pMethods = nullptr;
        f->real = reinterpret_cast<sqlite3_file *>(f + 1);
        f->real->pMethods = nullptr;
        f->inFolder = inFolder(path);
        f->dataFile = f->inFolder && (flags & SQLITE_OPEN_MAIN_DB)
            && QFileInfo(QString::fromUtf8(path)).fileName() == QFileInfo(active()->m_dataFile).fileName();
        f->lock = SQLITE_LOCK_NONE;
        const int rc = real()->xOpen(real(), path, f->real, flags, outFlags);
        if (f->real->pMethods)
            f->base.pMethods = &methods;
        return rc;
    }

    static int remove(sqlite3_vfs *, const char *path, int syncDir)
    {
        if (!inFolder(path))
            return real()->xDelete(real(), path, syncDir);
        // The folder's sync after the journal's removal is the commit's last step.
        const int rc = real()->xDelete(real(), path, 0);
        if (rc == SQLITE_OK && syncDir)
            sync();
        return rc;
    }

    static int access(sqlite3_vfs *, const char *path, int flags, int *result)
    {
        return real()->xAccess(real(), path, flags, result);
    }

    static int fullPathname(sqlite3_vfs *, const char *path, int size, char *out)
    {
        return real()->xFullPathname(real(), path, size, out);
    }

    static void *dlOpen(sqlite3_vfs *, const char *path) { return real()->xDlOpen(real(), path); }
    static void dlError(sqlite3_vfs *, int size, char *message) { real()->xDlError(real(), size, message); }
    static void (*dlSym(sqlite3_vfs *, void *library, const char *symbol))(void)
    {
        return real()->xDlSym(real(), library, symbol);
    }
    static void dlClose(sqlite3_vfs *, void *library) { real()->xDlClose(real(), library); }
    static int randomness(sqlite3_vfs *, int size, char *out) { return real()->xRandomness(real(), size, out); }
    static int sleep(sqlite3_vfs *, int microseconds) { return real()->xSleep(real(), microseconds); }
    static int currentTime(sqlite3_vfs *, double *now) { return real()->xCurrentTime(real(), now); }
    static int lastError(sqlite3_vfs *, int size, char *message)
    {
        return real()->xGetLastError(real(), size, message);
    }
    static int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now) { return real()->xCurrentTimeInt64(real(), now); }

    static sqlite3_vfs *vfs()
    {
        static sqlite3_vfs layer = [] {
            sqlite3_vfs made {};
            made.iVersion = 2;
            made.szOsFile = int(sizeof(File)) + real()->szOsFile;
            made.mxPathname = real()->mxPathname;
            made.zName = "writerholds";
            made.xOpen = open;
            made.xDelete = remove;
            made.xAccess = access;
            made.xFullPathname = fullPathname;
            made.xDlOpen = dlOpen;
            made.xDlError = dlError;
            made.xDlSym = dlSym;
            made.xDlClose = dlClose;
            made.xRandomness = randomness;
            made.xSleep = sleep;
            made.xCurrentTime = currentTime;
            made.xGetLastError = lastError;
            made.xCurrentTimeInt64 = currentTimeInt64;
            return made;
        }();
        return &layer;
    }

    // Version 1 of the file methods: no shared memory, as the data file keeps its rollback journal.
    static const sqlite3_io_methods methods;
};

const sqlite3_io_methods WriterHolds::Layer::methods
    = { 1, close, read, write, truncate, syncFile, fileSize, lock, unlock, checkReservedLock, fileControl, sectorSize,
          deviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };

WriterHolds::WriterHolds(const QString &dataFile, int syncMs)
    : m_dataFile(QFileInfo(dataFile).absoluteFilePath()), m_syncMs(syncMs)
{
    static_assert(sizeof(Layer::File) % sizeof(void *) == 0, "the real file follows at its alignment");
    // SQLite names the files by their real paths.
    m_folder = QFileInfo(QFileInfo(dataFile).absolutePath()).canonicalFilePath();
    Q_ASSERT(!Layer::active());
    Layer::active() = this;
    sqlite3_vfs_register(Layer::vfs(), 1);
}

WriterHolds::~WriterHolds()
{
    Layer::active() = nullptr;
    sqlite3_vfs_register(Layer::real(), 1);
}

QVector<WriterHolds::Hold> WriterHolds::holds() const
{
    QMutexLocker locker(&m_mutex);
    return m_holds;
}

QString WriterHolds::log(const QVector<Hold> &holds)
{
    QStringList lines;
    for (const Hold &hold : holds)
        lines << QStringLiteral("%1(%2)").arg(hold.ms()).arg(hold.commitMs());
    return lines.join(QLatin1Char(' '));
}

qint64 WriterHolds::now()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
