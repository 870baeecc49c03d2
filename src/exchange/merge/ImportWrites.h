#ifndef IMPORTWRITES_H
#define IMPORTWRITES_H

#include "competition/RecordWrite.h"
#include "db/TuvoDB.h"
#include "db/TuvoWait.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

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
 * thinking is the free moment), before the run asks the user or hands a
 * record to an editor, at the end of each stage, and before the queue would
 * take longer to write than a quarter of a stretch. Between records nothing
 * of the file is held, and the user is asked only once what was decided
 * before is written and committed.
 *
 * A decision stands only on what it read. Each queued decision remembers
 * the read of its stage it was made on, and the stage's read remembers the
 * file's data version (PRAGMA data_version, which changes when another
 * connection commits) and, once another program was seen writing, a digest
 * of the stage's table: the sum of a hash of each of its rows, with the run's
 * own writes since kept account of (changeRow, inserted).
 * Before the file is taken, and again once it is taken, before anything is
 * written, the version is looked at: unchanged, the decisions stand; changed,
 * the digest tells whether the stage's table changed (another program may
 * write into a table of its own). When it did, the stage reads again (inside
 * the hold when the change came after the look before it) and each queued
 * decision is made again on that read, however often another program
 * writes. A decision that needs the user's answer then (a question whose text
 * changed, an editor) is not written, nor those queued after it: the ones
 * before it are written and committed, the file is let go, and the stage
 * decides that record again (takeNeedsUser()), asking with nothing held, and
 * then those after it, in list order. The queue hands a stage's decisions
 * back through Stage alone: it reads, decides a record again and forgets
 * what the stage kept of the queue, and the stage hears of the rest by
 * asking (mark, changedSince, takeNeedsUser).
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
 * once the short write that holds it is committed (the kept call of
 * write()), so that after a stop the run's counts are what the file holds.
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

    /** The moments of a run at which another program's write changes what the run meets. */
    enum class Instant {
        /** A stage is about to read what it decides on. */
        BeforeRead,
        /** A record is decided and its writes queued, not yet written. */
        Decided,
        /** A short write is about to look whether another program wrote, before it takes the file. */
        BeforeTake,
        /** The short write has looked and takes the file now. */
        AtTake,
        /** The user is about to be asked (a box or an editor); what was decided before is written. */
        Asking,
        /** The stage reads what it decides on: at its start, or again. */
        Reading,
        /** A sheet was checked against the rule book. */
        Checked,
    };
    /** Called at an instant of the stage named (its name in the progress window). */
    using Hook = std::function<void(Instant instant, const QString &stage)>;
    /** Installs the call made at each instant of every run (for tests; none by default); gives the one before. */
    static Hook setHook(Hook hook);
    /** Calls the installed hook, if any, with the stage's name. */
    void reach(Instant instant) const;

    /** A write a decision queues: it runs in a short write; kept runs once that is committed. */
    struct Write
    {
        /**
         * Checks every row it names by its key and writes only into rows that
         * are there; false refuses the run.
         */
        std::function<bool()> write;
        std::function<void()> kept;
    };

    /** What a decision made again on a new read came to. */
    enum class Redecided {
        /** Decided: its writes (if any) are queued again. */
        Decided,
        /** It needs the user's answer: its writes are not written, and the stage decides it again. */
        NeedsUser,
        /** The file refused a read of it: the run stops. */
        Refused,
    };

    /**
     * A stage of the run: what its decisions read and how one is made again.
     * The only calls the queue makes into the run.
     */
    struct Stage
    {
        QString name;
        /** Reads anew what the stage decides on; false when the file refused it. */
        std::function<bool()> read;
        /**
         * Decides the record again on the stage's last read without asking
         * anybody, its writes given in writes.
         */
        std::function<Redecided(int record, QVector<Write> &writes)> decideAgain;
        /** Before the queued decisions are made again: what the stage keeps of them is forgotten. */
        std::function<void()> forgetQueued;
        /**
         * The table the decisions read, whose rows have an ID; null when the
         * stage reads none that a digest could stand for: then every write of
         * another program makes it read again.
         */
        const char *table = nullptr;
    };

    /** Where the stage's reads stood when a decision began: see changedSince. */
    struct Mark
    {
        quint64 generation = 0;
        quint64 decidedAgain = 0;
    };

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
     * Begins a stage: notes the file's data version (and the digest of the
     * stage's table, once another program was seen writing) and reads what
     * the stage decides on. False when the file refused it (the run stops).
     * The queue is empty: the stage before wrote its own.
     */
    bool beginStage(Stage stage);
    /** The stage is over and its queue written: nothing is read again for it. */
    void endStage();
    /**
     * The run wrote into the stage's table past the queue (an editor
     * stored a record): the stage reads again, now, holding nothing; the
     * decisions queued are made again at the next short write. False when
     * the file refused it.
     */
    bool readAgain();
    /**
     * Counts the short writes that took the file: what was noted inside one
     * short write holds only until the next takes the file.
     */
    quint64 takes() const { return m_takes; }
    /** Where the stage's reads stand now: a decision that begins notes it. */
    Mark mark() const { return { m_generation, m_decidedAgain }; }
    /**
     * Since the mark, the stage read anew or decided queued records again (in
     * a short write before a question): a decision begun then is to be made
     * again, on the new read.
     */
    bool changedSince(const Mark &mark) const
    {
        return m_generation != mark.generation || m_decidedAgain != mark.decidedAgain;
    }

    /**
     * Queues the writes of a record decided on the stage's read of the mark:
     * they run in the next short write, after the writes decided before
     * them. A write that returns false refuses the run: the writes before it
     * are committed and kept, the rest is not written, and the file's error
     * tells why. Once the program is being ended from outside, the writes not
     * yet begun are left, as the records the run did not come to.
     */
    void queue(int record, const Mark &since, QVector<Write> writes);
    /** Queues a write of no record (outside a stage, say), on the stage's read as it is now. */
    void write(std::function<bool()> write, std::function<void()> kept = {})
    {
        queue(-1, mark(), { { std::move(write), std::move(kept) } });
    }
    /** Inside a short write: runs count once it is committed (at once outside one). */
    void whenKept(std::function<void()> count);
    /**
     * Inside a queued write: the record is decided again by the stage after
     * this short write (takeNeedsUser()). Its own write: a row its decision
     * named is gone and was stored anew (or another program's same one
     * found), so it writes nothing and its kept does not run; the others go
     * on. Another record's: it holds no row now (another program removed it,
     * and the write's store was given its ID again).
     */
    void decideLater(int record) { m_needsUser << record; }
    /** After a whole record: writes the queue when the file was free long enough, or the queue grew long. */
    bool recordDone();
    /**
     * The user answered a box: the file was free while it stood, but the
     * answer's writes wait for the next short write all the same (before the
     * next box, or once the run has decided for giveWayMs since), so that an
     * answer costs no commit of its own however long the user thought.
     */
    void answered();
    /**
     * Writes the queue in a short write and commits it, if there is one:
     * before the user is asked, and at the end of a stage. False when the
     * file refused it (nothing of it was kept then) or one of its writes
     * (those before it were kept); the file's error tells why. Check
     * takeNeedsUser() afterwards.
     */
    bool commit();
    /**
     * Before the run tells what it kept (its summary, or why it stopped).
     * Its short writes tell nobody anything when they are committed, so they
     * do not wait for the journal's removal to reach the disk (synchronous
     * FULL, the connection's own level again afterwards): every other sync of
     * the rollback journal stays, so a power cut at any instant leaves the file
     * whole, at worst without the last short writes. Here the file's folder is
     * synced, so that every short write committed is on disk when it is told.
     * False when the disk refused it (the reason in the file's error).
     */
    bool makeDurable();
    /**
     * The records whose decision, made again, needed the user (their writes
     * were not written; the stage decides them again, asking), in the order
     * met; cleared.
     */
    QVector<int> takeNeedsUser() { return std::exchange(m_needsUser, {}); }
    /**
     * Inside a short write: changes a row of the stage's table (an update),
     * keeping account of it in the digest, so that the run's own change is
     * not taken for another program's.
     */
    bool changeRow(int id, const std::function<bool()> &change);
    /** Inside a short write: the run stored the row of that ID into the stage's table; kept account of as changeRow. */
    bool inserted(int id);

    /** A statement of the step being read or of the short write met another program's lock, also one a layer read as an
     * empty answer. */
    bool metLock() const;
    /** A short write is open: its writes are running. */
    bool isOpen() const { return m_write.has_value(); }
    /**
     * Inside a short write: nobody wrote into the file since the run's first
     * read but the run's own short writes (no other connection committed,
     * and the run's connection wrote nothing beside the queue, as an editor
     * would). Every row the run read or wrote then holds what the run knows
     * of it, so a write need not read a row it names back to know that it is
     * there and the run's: the decisions made without the file stand as they
     * were made. Once anybody else wrote, this stays false for the run.
     */
    bool fileAsLeft() const { return isOpen() && m_asLeft; }
    /**
     * Between records: the same as a look at the file now tells it (one
     * statement): nobody but the run's short writes wrote since the run first
     * read it, so every row the run read or wrote is there as the run knows
     * it. False also when the look met a lock.
     */
    bool untouched();
    /** Records are decided and not yet written. */
    bool hasQueued() const { return !m_queue.isEmpty(); }

    /** The file's data version: changes whenever another connection commits. False when it could not be read. */
    static bool dataVersion(TuvoDB &db, qint64 &version);

private:
    struct Queued
    {
        int record = -1;
        /** The read of the stage the decision was made on. */
        quint64 generation = 0;
        Write write;
    };

    /**
     * Makes sure the queue stands on what the file holds now: reads the
     * stage again and decides the queue again when another program changed
     * the stage's table since its read, or a decision was made on an older
     * read. False when the file refused a read.
     */
    bool checkQueue();
    /** Reads the stage anew: the digest first, then the read. */
    bool readStage();
    /** The stage's read itself, told to the hook first. */
    bool readNow();
    /**
     * Every queued decision made again on the stage's last read, in order,
     * until one needs the user: that one and those queued after it are
     * decided again by the stage, asking in list order.
     */
    bool decideQueueAgain();
    /** The digest of the stage's table as the file holds it now; false when unknown (knownDigest stays false). */
    bool digestNow(quint64 &digest, bool &known);
    bool rowHash(int id, quint64 &hash);
    /** Takes the file for a short write, the queue standing on what it holds then; false when refused. */
    bool take();
    /** Writes the queue in a short write, as commit() tells. */
    bool writeHeld();
    /** Inside the hold: whether the file is still as the run left it (fileAsLeft); false when refused. */
    bool lookAsLeft();
    /** Why the file refused a write: its error as it told it. */
    struct Refusal
    {
        QString text;
        int code = 0;
    };
    /** The short write's writes, in order, up to a refused one (its reason in refusal). Gives those written. */
    QVector<const Queued *> writeQueue(const QVector<Queued> &queue, std::optional<Refusal> &refusal);
    /** Ends the short write that wrote the queue; false when it was not kept. */
    bool finish(const QVector<const Queued *> &written);
    /** Ends the short write without keeping anything of it. */
    void drop();
    /** Ends the short write: committed, or rolled back when nothing is left to commit. Whether the writes are kept. */
    bool endWrite();
    /** Before a short write: sleeps for what is left of giveWayMs when the stretch is over. */
    void giveWay();
    /** What the queue and its commit take to write, in milliseconds, as the last short writes went. */
    qint64 queueMs() const;

    AddressDB *m_db;
    /** The wait of the step being read; none between records. */
    std::optional<TuvoWork> m_reads;
    std::optional<TuvoWork> m_work;
    std::optional<RecordWrite> m_write;
    QVector<Queued> m_queue;

    Stage m_stage;
    bool m_inStage = false;
    QByteArray m_scanSql;
    QByteArray m_rowSql;
    /** The data version the stage's last read stands on; -1 before a read. */
    qint64 m_version = -1;
    /** The digest of the stage's table at its last read, with the run's own writes since; valid when known. */
    quint64 m_digest = 0;
    bool m_digestKnown = false;
    /** Another program was seen writing during the run: from then on each stage's read takes a digest. */
    bool m_othersWrite = false;
    /** Counts the stage's reads: a decision made on an older one is made again. */
    quint64 m_generation = 0;
    /** Counts the decisions made again: one made inside a decision under way interrupts it. */
    quint64 m_decidedAgain = 0;
    quint64 m_takes = 0;
    /** What the writes of the short write under way count once it is committed. */
    QVector<std::function<void()>> m_keptInHold;
    QVector<int> m_needsUser;

    /**
     * What the short writes since the last free moment of giveWayMs held the
     * file, in all; negative while none began. The short moments between
     * them count for nothing: a waiter that looks then gets in.
     */
    qint64 m_heldMs = -1;
    /** When the short write under way took the file (TimeSource::monotonicMs). */
    qint64 m_holdingSince = 0;
    /**
     * How long one queued write and a commit take: the last one, or half
     * what was taken before when that is longer, so that a slow one counts
     * at once and is forgotten by halves. A commit's time is negative until a
     * commit showed how fast the disk is.
     */
    qint64 m_writeUs = 0;
    qint64 m_commitMs = -1;
    /** Since when the file is free (TimeSource::monotonicMs): the last short write's end, or the run's start. */
    qint64 m_freeSince = 0;
    /** When the user last answered (TimeSource::monotonicMs); -1 before. */
    qint64 m_answeredAt = -1;
    /** The file's change stamp when the short write began: unchanged, it wrote nothing. */
    quint64 m_stamp = 0;
    /**
     * The change stamp of the run's connection after its last short write
     * (or at its first read): changed at the next, the connection wrote
     * beside the queue.
     */
    std::optional<quint64> m_stampLeft;
    /** The run's connection wrote beside the queue (an editor): what the run knows of a row may be old. */
    bool m_wroteBeside = false;
    /** The short write under way found the file as the run left it. */
    bool m_asLeft = false;
    /** A short write was committed without its journal's removal on disk: the folder's sync is owed. */
    bool m_untold = false;
};

#endif
