#ifndef IMPORTWRITES_H
#define IMPORTWRITES_H

#include "competition/RecordWrite.h"
#include "db/TuvoDB.h"
#include "db/TuvoWait.h"

#include <QElapsedTimer>
#include <QVector>

#include <functional>
#include <optional>

class AddressDB;

/**
 * The writes of one import run on the data file, and the reads of its steps.
 *
 * The run decides each record (the search for the same or a similar record,
 * the rule checks, the look for a stored sheet, the texts of its questions)
 * without holding the file: its reads are short statements of their own, and
 * what it decides to write waits in a queue (write()). A short write takes
 * the file as a writer (RecordWrite), writes the queued records, each whole,
 * and commits: it holds the file for the writes only. A short write comes
 * once the file was free for giveWayMs since the last one (the run's
 * thinking is the free moment), before the run hands a record to an editor
 * (which reads the file), at the end of each stage, and before the queue
 * would take longer to write than a quarter of a stretch. Between records
 * nothing of the file is held, so a question finds nothing held however
 * much is queued; a record is written a moment after it is merged, never at
 * the end of the run.
 *
 * Another program may write between a decision and its write. SQLite tells
 * it cheaply: the file's data version (PRAGMA data_version) changes when
 * another connection commits. The run looks at it when it reads what a stage
 * decides on (look()), before each short write and again once the file is
 * taken; only when it changed does the stage read what the file holds again
 * (onOthersWrote), before the file is taken, and each queued write checks its
 * record against that before it writes.
 *
 * Another program that waits for the file is never shut out for long: a
 * stretch of holding it (the short writes, each from taking the file as a
 * writer to the end of the commit that frees it, with free moments shorter
 * than giveWayMs between them, in which a waiter that looks gets in) holds
 * the file about holdMs in all; then the file stays free for giveWayMs
 * before the run takes it again. The run sleeps only for what its
 * thinking since the last short write left of that: when nobody waits, and
 * the writes are quick, it never sleeps. SQLite keeps no queue of those who
 * wait; each looks again after a sleep of its own, up to 100 ms, so a free
 * moment shorter than that may pass between two looks unseen, and one longer
 * than that is seen unless the waiter's sleep ran late. A program that waits
 * a second sees three free moments or more; a click of a second copy of this
 * program, which waits a click's wait in all, sees one. A free moment of the
 * user's (a question, an editor) counts when it lasted as long.
 *
 * What the run counts of a record (new, updated, a sheet's ID) counts only
 * once the short write that holds it is committed, so that after a stop the
 * run's counts are what the file holds.
 */
class ImportWrites
{
public:
    /**
     * How long the run holds the file at a stretch, its commit included;
     * short writes with only short free moments between them count as one
     * stretch. Before it opens a short write, the run looks at the clock:
     * what the stretch has lasted, the time the queued writes take and the
     * time a commit takes must fit in it. Half a click's wait: a write or a
     * commit slower than the ones before (a process starved on a busy
     * machine stands still for a tenth of a second and more, a disk may sync
     * slowly for a moment) overruns the stretch, and the other half keeps it
     * within a click's wait all the same.
     */
    static constexpr int holdMs = 150;
    /**
     * How long the file is left free after a stretch: longer than SQLite's
     * longest sleep between two looks (100 ms), with room for a waiter whose
     * sleep runs late by most of that on a machine three times over-booked.
     * The run's own thinking fills it: it sleeps only when its writes held
     * the file a whole stretch.
     */
    static constexpr int giveWayMs = 180;
    static_assert(2 * holdMs <= TuvoDB::clickWaitMs, "a stretch overrun by a slow record stays within a click's wait");

    /** db may be null: nothing is written then, each write runs at once. */
    explicit ImportWrites(AddressDB *db);
    /** Rolls back a short write left open; the run commits before it ends. */
    ~ImportWrites();
    Q_DISABLE_COPY(ImportWrites)

    /**
     * The statements of the run's next step (a stage's reading, a record's
     * merge) are about to read: they wait the import's usual wait for
     * another program's lock under a busy cursor (TuvoWork), and a lock
     * they meet is seen by metLock(), until idle().
     */
    void reading();
    /**
     * The one place of the run where it holds nothing of the file and has no
     * wait of its own open: between two records, with the decided ones
     * queued or written. A window that shows how far the run is may serve
     * its events here.
     */
    void idle();
    /**
     * Notes the file's data version before a stage reads what it decides on;
     * false when the file refused the read (the run stops). Every queued
     * write is checked against what was read after it.
     */
    bool look();
    /**
     * What the stage does when another program wrote since look(): reads
     * again what it decides on, before the short write that is about to
     * write its queue; false when the file refused that. Empty for nothing.
     */
    void onOthersWrote(std::function<bool()> readAgain) { m_readAgain = std::move(readAgain); }

    /**
     * Queues the write of a decided record: it runs in the next short write,
     * whole (the layers write a record with its rows in one statement or
     * savepoint). False from it refuses the run: the writes before it are
     * committed and kept, the rest is not written, and the file's error
     * tells why. Once the program is being ended from outside, the writes
     * not yet begun are left, as the records the run did not come to.
     */
    void write(std::function<bool()> write);
    /** After a whole record: writes the queue when the file was free long enough, or the queue grew long. */
    bool recordDone();
    /**
     * Writes the queue in a short write and commits it, if there is one:
     * before the user is asked, and at the end of a stage. False when the
     * file refused it (nothing of it was kept then) or one of its writes
     * (those before it were kept); the file's error tells why.
     */
    bool commit();
    /** Counts something of the queued writes once they are committed; at once when nothing is queued. */
    void whenKept(std::function<void()> count);
    /** A statement of the step being read or of the short write met another program's lock, also one a layer read as an
     * empty answer. */
    bool metLock() const;
    /** A short write is open: its writes are running. */
    bool isOpen() const { return m_write.has_value(); }
    /**
     * Inside a short write: the stage read the file again for it, because
     * another program wrote since the queued records were decided; each
     * checks itself against what was read.
     */
    bool readAgain() const { return m_readAgainNow; }
    /** Records are decided and not yet written. */
    bool hasQueued() const { return !m_queue.isEmpty(); }

    /** The file's data version: changes whenever another connection commits. False when it could not be read. */
    static bool dataVersion(TuvoDB &db, qint64 &version);

private:
    /**
     * Looks at the file's data version and, when another program wrote since
     * the last look, has the stage read again, holding nothing. False when
     * the file refused a read.
     */
    bool readAgainIfOthersWrote();
    /** Ends the short write without keeping anything of it. */
    void drop();
    /** Before a short write: sleeps for what is left of giveWayMs when the stretch is over. */
    void giveWay();
    /** What the queue and its commit take to write, in milliseconds, as the last short writes went. */
    qint64 queueMs() const;

    AddressDB *m_db;
    /** The wait of the step being read; none between records. */
    std::optional<TuvoWork> m_reads;
    std::optional<TuvoWork> m_work;
    std::optional<RecordWrite> m_write;
    QVector<std::function<bool()>> m_queue;
    std::function<bool()> m_readAgain;
    bool m_readAgainNow = false;
    /** The data version the stage's reads are checked against; -1 before a look. */
    qint64 m_version = -1;
    /**
     * What the short writes since the last free moment of giveWayMs held the
     * file, in all; negative while none began. The short moments between
     * them count for nothing: a waiter that looks then gets in.
     */
    qint64 m_heldMs = -1;
    /** Since the short write under way took the file. */
    QElapsedTimer m_holding;
    /**
     * How long one queued write and a commit take: the last one, or half
     * what was taken before when that is longer, so that a slow one counts
     * at once and is forgotten by halves. A commit's time is negative until a
     * commit showed how fast the disk is.
     */
    qint64 m_writeUs = 0;
    qint64 m_commitMs = -1;
    /** Since when the file is free: the last short write's end, or the run's start. */
    QElapsedTimer m_free;
    /** The file's change stamp when the short write began: unchanged, it wrote nothing. */
    quint64 m_stamp = 0;
    QVector<std::function<void()>> m_counts;
};

#endif
