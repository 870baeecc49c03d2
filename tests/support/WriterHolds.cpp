/*
 * Installs a forwarding layer as SQLite's default file-system layer; its static callbacks reach
 * the one live WriterHolds through active(). open marks each file as being in the data file's
 * folder and, for the main database there, as the data file. lock and unlock track the highest
 * level each file holds, and they turn a crossing of RESERVED into began and ended, which fill
 * m_current and append it to m_holds under m_mutex. A sync of a folder file, and a folder sync
 * asked at a removal, become a sleep of m_syncMs that counts in the hold under way.
 */
#include "WriterHolds.h"

#include "ForwardingLayer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutexLocker>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <thread>

class WriterHolds::Layer
{
public:
    // SQLite hands open a block that begins with this struct; open sets all three fields before
    // forwarding.
    struct File : ForwardingLayer::File
    {
        /** The data file itself, whose writer's lock is watched. */
        bool dataFile;
        /** A file of the data file's folder (the data file, its journal), whose syncs take syncMs. */
        bool inFolder;
        // The level this file holds as the layer saw it, starting at SQLITE_LOCK_NONE; lock and
        // unlock compare it with the asked level to find the crossing of RESERVED.
        int lock;
    };

    // The registered WriterHolds, or null when none is registered; a function-local static, so the
    // static callbacks reach it without a pointer in each file.
    static WriterHolds *&active()
    {
        static WriterHolds *holds = nullptr;
        return holds;
    }

    // Valid only because this layer's file blocks begin with a File.
    static File *file(sqlite3_file *base) { return reinterpret_cast<File *>(base); }

    /** A sync of the folder's files: it takes syncMs and counts in the hold under way. */
    static void sync()
    {
        WriterHolds *holds = active();
        if (!holds)
            return;
        {
            QMutexLocker locker(&holds->m_mutex);
            // A sync outside a hold still sleeps but counts nowhere.
            if (holds->m_holding) {
                // Zero means no sync yet, so only the first sync's time is kept.
                if (!holds->m_current.firstSyncUs)
                    holds->m_current.firstSyncUs = now();
                ++holds->m_current.syncs;
            }
        }
        // The sleep runs after the mutex is released, so holds() and other threads' began/ended
        // are not kept waiting by syncMs.
        std::this_thread::sleep_for(std::chrono::milliseconds(holds->m_syncMs));
    }

    static void began()
    {
        WriterHolds *holds = active();
        if (!holds)
            return;
        // Read before taking the mutex; ended subtracts it from its own reading, and -1 from
        // either reading gives no stall.
        const qint64 stalled = stalledUs();
        QMutexLocker locker(&holds->m_mutex);
        holds->m_current = Hold();
        holds->m_current.beganUs = now();
        holds->m_current.stalledUs = stalled;
        holds->m_holding = true;
    }

    static void ended()
    {
        WriterHolds *holds = active();
        if (!holds)
            return;
        const qint64 stalled = stalledUs();
        QMutexLocker locker(&holds->m_mutex);
        // With no hold under way, nothing is recorded, so an end seen twice adds only one hold.
        if (!holds->m_holding)
            return;
        holds->m_current.endedUs = now();
        // The stall counted at the hold's beginning, taken from the one at its end; none where not told.
        const qint64 before = holds->m_current.stalledUs;
        // For example, 5,000 µs at the beginning and 7,500 µs at the end give 2,500 µs.
        holds->m_current.stalledUs = stalled >= 0 && before >= 0 ? stalled - before : 0;
        holds->m_holds << holds->m_current;
        holds->m_holding = false;
    }

    static int close(sqlite3_file *base)
    {
        File *f = file(base);
        // A file closed with RESERVED or more still recorded ends its hold here, because the layer
        // sees no unlock for it.
        if (f->dataFile && f->lock >= SQLITE_LOCK_RESERVED)
            ended();
        return f->real->pMethods->xClose(f->real);
    }

    static int syncFile(sqlite3_file *base, int flags)
    {
        File *f = file(base);
        // Files outside the folder go to the real disk, as do all files once the holds object is
        // gone, even files opened through this layer.
        if (!f->inFolder || !active())
            return f->real->pMethods->xSync(f->real, flags);
        // Reports success without touching the disk.
        sync();
        return SQLITE_OK;
    }

    static int lock(sqlite3_file *base, int level)
    {
        File *f = file(base);
        // The real lock is taken first; only a granted lock changes the recorded level.
        const int rc = f->real->pMethods->xLock(f->real, level);
        if (rc == SQLITE_OK) {
            // Only the step from below RESERVED to RESERVED or above begins a hold: SHARED to
            // RESERVED does, but a later RESERVED to EXCLUSIVE does not.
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
        // Any step from RESERVED or above to below it ends the hold, for example EXCLUSIVE down to
        // SHARED.
        if (f->dataFile && f->lock >= SQLITE_LOCK_RESERVED && level < SQLITE_LOCK_RESERVED)
            ended();
        f->lock = qMin(f->lock, level);
        return rc;
    }

    static bool inFolder(const char *path)
    {
        WriterHolds *holds = active();
        // A null path never counts as being in the folder; otherwise the file's absolute folder
        // must equal the canonical m_folder string.
        return holds && path && QFileInfo(QString::fromUtf8(path)).absolutePath() == holds->m_folder;
    }

    static int open(sqlite3_vfs *, const char *path, sqlite3_file *base, int flags, int *outFlags)
    {
        File *f = file(base);
        f->inFolder = inFolder(path);
        // active() is non-null here because inFolder already found it. Journals share the folder
        // but are not opened with SQLITE_OPEN_MAIN_DB.
        f->dataFile = f->inFolder && (flags & SQLITE_OPEN_MAIN_DB)
            && QFileInfo(QString::fromUtf8(path)).fileName() == QFileInfo(active()->m_dataFile).fileName();
        f->lock = SQLITE_LOCK_NONE;
        // Forwards to the real layer with this layer's methods, so the file's later calls come
        // back through lock, unlock, close and sync.
        return ForwardingLayer::open(base, int(sizeof(File)), &methods(), path, flags, outFlags);
    }

    static int remove(sqlite3_vfs *, const char *path, int syncDir)
    {
        sqlite3_vfs *real = ForwardingLayer::real();
        // Removals outside the folder pass syncDir on unchanged.
        if (!inFolder(path))
            return real->xDelete(real, path, syncDir);
        // The folder's sync after the journal's removal is the commit's last step.
        const int rc = real->xDelete(real, path, 0);
        // The real removal was asked with syncDir 0, so the folder's sync happens only as this
        // sleep, and only after a removal that succeeded.
        if (rc == SQLITE_OK && syncDir)
            sync();
        return rc;
    }

    static const sqlite3_io_methods &methods()
    {
        static const sqlite3_io_methods watching = [] {
            // Built once, on first use: ForwardingLayer's methods with lock and unlock watched,
            // then close and sync replaced.
            sqlite3_io_methods made = ForwardingLayer::watchingLocks(lock, unlock);
            made.xClose = close;
            made.xSync = syncFile;
            return made;
        }();
        return watching;
    }

    static sqlite3_vfs *vfs()
    {
        static sqlite3_vfs layer = [] {
            // A layer named "writerholds" whose files take sizeof(File) and open through open;
            // removals go through remove.
            sqlite3_vfs made = ForwardingLayer::over("writerholds", int(sizeof(File)), open);
            made.xDelete = remove;
            return made;
        }();
        return &layer;
    }
};

WriterHolds::WriterHolds(const QString &dataFile, int syncMs)
    : m_dataFile(QFileInfo(dataFile).absoluteFilePath()), m_syncMs(syncMs)
{
    static_assert(sizeof(Layer::File) % sizeof(void *) == 0, "the real file follows at its alignment");
    // SQLite names the files by their real paths.
    m_folder = QFileInfo(QFileInfo(dataFile).absolutePath()).canonicalFilePath();
    // active() holds only one, so two WriterHolds may not live at once.
    Q_ASSERT(!Layer::active());
    Layer::active() = this;
    // The second argument 1 makes it the default, so every later connection that names no layer
    // goes through it.
    sqlite3_vfs_register(Layer::vfs(), 1);
}

WriterHolds::~WriterHolds()
{
    Layer::active() = nullptr;
    // Files already open keep this layer's methods, but with active() null they forward syncs to
    // the real layer and record no holds.
    sqlite3_vfs_register(ForwardingLayer::real(), 1);
}

QVector<WriterHolds::Hold> WriterHolds::holds() const
{
    QMutexLocker locker(&m_mutex);
    // Returns a copy taken under the mutex, so a test may read it while another thread is holding.
    return m_holds;
}

QString WriterHolds::log(const QVector<Hold> &holds)
{
    QStringList lines;
    for (const Hold &hold : holds)
        lines << QStringLiteral("%1(%2)").arg(hold.ms()).arg(hold.commitMs())
                + (hold.stalledUs >= 1000 ? QStringLiteral("[%1]").arg(hold.stalledUs / 1000) : QString());
    return lines.join(QLatin1Char(' '));
}

qint64 WriterHolds::stalledUs()
{
    // "<time on a core> <time waiting for one> <slices>", in nanoseconds.
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    // Where the kernel offers no such file, the result is -1.
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    bool ok = false;
    // Field 1 is the wait. For example, "4000 2500000 7" gives 2,500 µs; a missing or unreadable
    // field gives -1.
    const qint64 waitedNs = fields.value(1).toLongLong(&ok);
    return ok ? waitedNs / 1000 : -1;
}

qint64 WriterHolds::now()
{
    using namespace std::chrono;
    // The steady clock never runs back, so times taken on different threads can be subtracted.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
