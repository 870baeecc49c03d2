#ifndef IMPORTWRITES_H
#define IMPORTWRITES_H

#include "competition/RecordWrite.h"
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
 * stage, and once the run has held the file for holdMs: nothing of the file
 * is held while the user is asked. Records merged one after another without a
 * question between them share a short write, for speed; the layers write each
 * record with the rows that belong to it in one statement or savepoint, so a
 * short write holds whole records only.
 *
 * Another program that waits for the file is never shut out for long: after
 * holding the file for holdMs, the run leaves it free for giveWayMs before it
 * takes it again. SQLite keeps no queue of those who wait; each looks again
 * after a sleep of its own, up to 100 ms, so a free moment shorter than that
 * may pass between two looks unseen. A free moment of the user's (a question,
 * an editor) counts when it lasted as long.
 *
 * What the run counts of a record (new, updated, a sheet's ID) counts only
 * once the short write that holds it is committed, so that after a stop the
 * run's counts are what the file holds.
 */
class ImportWrites
{
public:
    /**
     * How long the run holds the file at a stretch, counted at the end of a
     * record, before it gives way; short writes with only short free moments
     * between them count as one stretch.
     */
    static constexpr int holdMs = 400;
    /** How long the file is left free after a stretch: longer than SQLite's longest sleep between two looks. */
    static constexpr int giveWayMs = 130;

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
    /** After a whole record: commits when the short write has held the file long enough. */
    bool recordDone();
    /** Counts something of the open short write once it is committed; at once when none is open. */
    void whenKept(std::function<void()> count);
    /** A statement of the open short write met another program's lock, also one a layer read as an empty answer. */
    bool metLock() const;
    bool isOpen() const { return m_write.has_value(); }

private:
    /** Ends the short write without keeping anything of it. */
    void drop();
    /** Before a short write: leaves the file free for the rest of giveWayMs when the stretch has lasted holdMs. */
    void giveWay();

    AddressDB *m_db;
    std::optional<TuvoWork> m_work;
    std::optional<RecordWrite> m_write;
    /** Since when the run holds the file with no free moment of giveWayMs; invalid while none began. */
    QElapsedTimer m_stretch;
    /** Since when the file is free: the last short write's end; invalid before the first. */
    QElapsedTimer m_free;
    /** The file's change stamp when the short write began: unchanged, it wrote nothing. */
    quint64 m_stamp = 0;
    QVector<std::function<void()>> m_counts;
};

#endif
