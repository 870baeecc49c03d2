#ifndef ADDRESSIMPORTENGINE_H
#define ADDRESSIMPORTENGINE_H

#include "db/Athlete.h"
#include "db/Club.h"
#include "db/TuvoDBList.h"

#include "db/MessageSeam.h"
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AddressDB;
class AddressImport;
class ImportWrites;
class TuvoDB;

/**
 * The first stage of every import run: merges the clubs and persons a reader
 * has read into the master data. Stored records are recognised (the same, or
 * similar after asking), their changed fields offered, new ones stored
 * directly or handed to the editor hooks, and the file's IDs translated into
 * those of the data file.
 *
 * Every record is written the moment it is merged, in short writes of the
 * import's own (see ImportWrites): nothing of the data file is held while a
 * question, a box or an editor of the run waits for the user. The run stops
 * at the first read or write the file refuses (another program holds it, a
 * full disk) and errorText tells why and what was taken over until then. A
 * run that stops, for that or another reason (a record the user did not
 * complete), keeps what it stored before; the same file run again finds those
 * records and goes on with the rest.
 *
 * Interaction beyond message boxes happens in the virtual hooks, which the
 * import dialog overrides with its editors.
 */
class AddressImportEngine : public QObject
{
    Q_OBJECT

public:
    AddressImportEngine();
    ~AddressImportEngine() override;
    Q_DISABLE_COPY(AddressImportEngine)

    /**
     * Reads the file and merges its clubs, then its athletes. False when the
     * run must stop: errorText says why, or is empty when a new record ended
     * without a database ID.
     */
    bool importAddresses(AddressImport *reader, AddressDB *db);
    /** The last run stopped because the data file refused a read or a write; errorText tells what was kept. */
    bool fileRefused() const { return m_fileRefused; }
    /**
     * The last run stopped because the program is being ended from outside
     * (TuvoWait::endingFromOutside), or the user stopped it
     * (ImportProgress::stopByUser): at its next record; errorText tells what
     * was kept.
     */
    bool stoppedByTheEnd() const { return m_stoppedByTheEnd; }

    /** Bit 0 adds the nation codes the run's records name, bit 1 the federation codes. */
    virtual bool importNameIcons(AddressDB *db, int bits);
    /** A club that is not stored yet, in an interactive run; afterwards its ID is the stored one, or 0. */
    virtual void editNewClub(AddressDB *db, Club &club);
    /** A new athlete that fails the athlete check outside an interactive run; afterwards its ID, or 0. */
    virtual void incompleteAthlete(AddressDB *db, Athlete &athlete);
    /** An athlete that is not stored yet, in an interactive run; afterwards its ID, or 0. */
    virtual void editNewAthlete(AddressDB *db, Athlete &athlete);

    /** Why the last run stopped, as HTML; empty when it stopped at a record that was not stored. */
    QString errorText;
    /** The HTML report of the current run, one block per stage. */
    QString summary;
    /** New clubs, athletes and scoring sheets go to the editor hooks instead of being stored directly. */
    bool interactive = false;
    /** The run's clubs in file order; their IDs become database IDs as the run goes. */
    TuvoDBList<Club> clubs;
    /** The run's athletes in file order; their IDs and club references become database IDs. */
    TuvoDBList<Athlete> athletes;
    /**
     * New clubs and persons that the user stored in an editor hook besides
     * the record handed to it; the report counts them with the new ones.
     */
    int clubsAddedBeside = 0;
    int athletesAddedBeside = 0;

protected:
    /** What a refused step of the run was doing, for the first line of its report. */
    enum class Step { Reading, Writing };

    /**
     * Offers the imported club's differing fields for the stored club with
     * that ID; fills empty ones silently. False when the club could not be
     * read or written (the run stops).
     */
    bool askClubChanges(int id, const Club &imported, AddressDB *db);
    /** The same for a stored person. */
    bool askAthleteChanges(int id, const Athlete &imported, AddressDB *db);
    bool importNations(AddressDB *db);
    bool importFederations(AddressDB *db);
    /**
     * Stores the codes of a code table (nations, federations) that the file
     * lacks: readCodes reads those it has, insert stores one (its ID, 0 or
     * less when refused); summaryLine takes the counts of new and known codes.
     */
    bool importCodes(AddressDB *db, const QStringList &texts, const std::function<void(QStringList &)> &readCodes,
        const std::function<int(const QString &)> &insert, const QString &summaryLine);
    /**
     * The file (the data file, or the rule book) refused a step of the run:
     * the run stops there, and the report of the stop names the file's
     * reason (its in-use sentence when another program holds it; lockMet: a
     * statement of the step met a lock, whatever failed last). The first
     * refusal of a run is the one told.
     */
    void refused(TuvoDB *db, Step step, bool lockMet = false);
    /**
     * The first part of a run, before the data file is touched: reads the
     * file and makes its clubs and athletes ready to merge. False, with
     * errorText saying why, when the file cannot be read.
     */
    bool readAddresses(AddressImport *reader);
    /** Merges the clubs, then the athletes read; false when the run must stop. */
    bool mergeAddresses(AddressDB *db);

    /** Starts the run's writes on the data file. */
    void beginWrites(AddressDB *db);
    /**
     * Ends the run's writes: the last short write is committed. False when
     * the file refused any step of the run; errorText then says why, what was
     * taken over before, and that the same file imported again takes over the
     * rest.
     */
    bool endWrites(AddressDB *db);
    /**
     * The statements of the step under way read the data file: they wait the
     * import's usual wait for another program's lock, and lockMet() sees a
     * lock they meet. Nothing of the file is held for it.
     */
    void reading();
    /**
     * Writes and commits what the run decided so far: before the user is
     * asked or an editor opens, and at a stage's end.
     */
    bool commitWrites(AddressDB *db);
    /**
     * The user is about to be asked (a box, not an editor): nothing of the
     * file is held between records, so the records decided stay queued
     * unless they are due (recordDone); false when the file refused them.
     */
    bool beforeAsking(AddressDB *db) { return recordDone(db); }
    /** A record is merged: what is decided is written once the file was free a while (ImportWrites). */
    bool recordDone(AddressDB *db);
    /** Counts something of the records decided since the last commit once they are written and committed. */
    void whenKept(std::function<void()> count);
    /** A statement of the step read or of the short write met another program's lock, also one read as an empty answer.
     */
    bool lockMet() const;

    /**
     * One stage of the run over count records, named stage in the progress
     * window: readStored (may be empty)
     * reads what the file holds, and the stage is refused when that fails or
     * met a lock; it reads again, inside the short write, when another
     * program wrote since (so it reads afresh each time). mergeOne decides
     * record i, reading without holding the file and queueing its writes
     * (writeRecord), and stops the stage with false; report adds the stage's
     * counts to the summary once its writes are committed, also after a
     * stop. False when the stage stopped.
     */
    bool runStage(AddressDB *db, const QString &stage, const std::function<bool()> &readStored, int count,
        const std::function<bool(int)> &mergeOne, const std::function<void()> &report);
    /**
     * The stored record that stands for this one: the same, else a similar
     * one the user confirms, asked with nothing of the file held. False when
     * the writes due before the question were refused.
     */
    template<typename List, typename Record>
    bool lookUp(AddressDB *db, List &stored, const Record &record, Record *&found)
    {
        found = stored.findSame(record, false);
        if (found || !stored.findSimilar(record, false))
            return true;
        if (!beforeAsking(db))
            return false;
        found = stored.findSimilar(record, true);
        return true;
    }
    /**
     * A write the run decided: write() runs in the stage's next short write,
     * after the writes decided before it; it checks its record against what
     * the stage read last (another program may have stored it meanwhile) and
     * returns false when the file refused it, which refuses the run.
     */
    void writeRecord(std::function<bool()> write);
    /** Inside a queued write: the stage has just read the file again, because another program wrote. */
    bool readAgain() const;
    /**
     * The program is being ended from outside, or the user stopped the run:
     * the run stops before its next record (or stage), keeping what it
     * stored. True then, and the stop is noted for the run's report.
     */
    bool stopsForTheEnd();
    /** Why the run stopped before its end: the user's stop or the program's end, one sentence. */
    static QString stopReason();

    /** The stage stopped because the file refused a read or a write. */
    bool m_fileRefused = false;
    /** The run stopped because the program is being ended from outside. */
    bool m_stoppedByTheEnd = false;

private:
    void deriveClubNations();
    void tidyImportedClubs();
    /** Merges the clubs; false when a new club ended without a database ID. */
    bool mergeClubs(AddressDB *db);
    /** Merges the athletes; false when a new athlete ended without a database ID. */
    bool mergeAthletes(AddressDB *db);
    /** The first lines of the report of a refused run: what failed, and the file's reason. */
    QString m_refusal;
    std::unique_ptr<ImportWrites> m_writes;
    /** The data file the run writes. */
    const TuvoDB *m_writesDb = nullptr;
};

#endif
