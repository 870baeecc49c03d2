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
 * The writes of one import run on the data file: short ones, each taking the
 * file as a writer (RecordWrite) and waiting the import's work wait
 * (TuvoWork) under a busy cursor. A short write is committed before the run
 * asks the user anything or hands a record to an editor, at the end of each
 * stage, and before the stretch it belongs to would outlast holdMs: nothing
 * of the file is held while the user is asked. Records merged one after
 * another without a question between them share a short write, for speed;
 * the layers write each record with the rows that belong to it in one
 * statement or savepoint, so a short write holds whole records only.
 *
 * Another program that waits for the file is never shut out for long: a
 * stretch of holding it, from taking the file as a writer to the end of the
 * commit that frees it, lasts about holdMs, and then the run leaves the file
 * free for giveWayMs before it takes it again. SQLite keeps no queue of those
 * who wait; each looks again after a sleep of its own, up to 100 ms, so a
 * free moment shorter than that may pass between two looks unseen, and one
 * longer than that is seen unless the waiter's sleep ran late. A program
 * that waits a second sees three free moments or more; a click of a second
 * copy of this program, which waits a click's wait in all, sees one. A free
 * moment of the user's (a question, an editor) counts when it lasted as long.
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
     * stretch. Before it takes another record, or opens another short write,
     * the run looks at the clock: what the stretch has lasted, the time a
     * record takes and the time a commit takes must fit in it. Half a click's
     * wait: a record or a commit slower than the ones before (a process
     * starved on a busy machine stands still for a tenth of a second and
     * more, a disk may sync slowly for a moment) overruns the stretch, and
     * the other half keeps it within a click's wait all the same. A commit
     * that alone takes a stretch cannot be helped: the run then commits after
     * every record.
     */
    static constexpr int holdMs = 150;
    /**
     * How long the file is left free after a stretch: longer than SQLite's
     * longest sleep between two looks (100 ms), with room for a waiter that
     * wakes a little late on a busy machine.
     */
    static constexpr int giveWayMs = 130;
    static_assert(2 * holdMs <= TuvoDB::clickWaitMs, "a stretch overrun by a slow record stays within a click's wait");

    /** db may be null: nothing is written then. */
    explicit ImportWrites(AddressDB *db);
    /** Rolls back a short write left open; the run commits before it ends. */
    ~ImportWrites();
    Q_DISABLE_COPY(ImportWrites)

    /** A short write is open, or opened now; false when the file refused it. */
    bool open();
    /**
     * Commits the open short write, if any: before the user is asked, and at
     * the end of a stage. False when the file refused it; nothing of it was
     * kept then, and the file's error tells why.
     */
    bool commit();
    /** After a whole record: commits when another record and the commit would not fit in the stretch. */
    bool recordDone();
    /** Counts something of the open short write once it is committed; at once when none is open. */
    void whenKept(std::function<void()> count);
    /** A statement of the open short write met another program's lock, also one a layer read as an empty answer. */
    bool metLock() const;
    bool isOpen() const { return m_write.has_value(); }

private:
    /** Ends the short write without keeping anything of it. */
    void drop();
    /** Before a short write: leaves the file free for the rest of giveWayMs when the stretch is over. */
    void giveWay();
    /** Another record and the commit after it fit in the stretch. */
    bool fitsAnother() const;

    AddressDB *m_db;
    std::optional<TuvoWork> m_work;
    std::optional<RecordWrite> m_write;
    /** Since when the run holds the file with no free moment of giveWayMs; invalid while none began. */
    QElapsedTimer m_stretch;
    /** Since the last record ended, or the short write began. */
    QElapsedTimer m_record;
    /**
     * How long a record and a commit take: the last one, or half what was
     * taken before when that is longer, so that a slow one counts at once and
     * is forgotten by halves. Negative until a commit showed how fast the
     * disk is; a short write that only read ends without one.
     */
    qint64 m_recordMs = 0;
    qint64 m_commitMs = -1;
    /** Since when the file is free: the last short write's end; invalid before the first. */
    QElapsedTimer m_free;
    /** The file's change stamp when the short write began: unchanged, it wrote nothing. */
    quint64 m_stamp = 0;
    QVector<std::function<void()>> m_counts;
};

#endif
