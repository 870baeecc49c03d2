#ifndef ADDRESSIMPORTENGINE_H
#define ADDRESSIMPORTENGINE_H

#include "db/Athlete.h"
#include "db/Club.h"
#include "db/TuvoDBList.h"

#include "db/MessageSeam.h"
#include <QObject>
#include <QString>

#include <functional>

class AddressDB;
class AddressImport;

/**
 * The first stage of every import run: merges the clubs and persons a reader
 * has read into the master data. Stored records are recognised (the same, or
 * similar after asking), their changed fields offered, new ones stored
 * directly or handed to the editor hooks, and the file's IDs translated into
 * those of the data file. A run is one write on the data file, taken as a
 * writer at its start: when the file refuses any of it (another program holds
 * the file, a full disk) nothing of the run is kept, and errorText tells why.
 * A run that stops for another reason (a record the user did not complete)
 * keeps what it stored before; the same file run again finds those records
 * and goes on with the rest.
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
     * Reads the file and merges its clubs, then its athletes, as one write.
     * False when the run must stop: errorText says why, or is empty when a
     * new record ended without a database ID.
     */
    bool importAddresses(AddressImport *reader, AddressDB *db);
    /** The last run stopped because the data file refused it: nothing of it was kept. */
    bool fileRefused() const { return m_fileRefused; }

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
     * A record could not be written: the run stops there, nothing of it is
     * kept, and errorText names the data file's reason (the in-use sentence
     * when another program holds the file) for the one box the caller shows.
     */
    void writeFailed(AddressDB *db);
    /** The same for records that could not be read: without them nothing can be merged. */
    void readFailed(AddressDB *db);
    /**
     * The first part of a run, before the data file is touched: reads the
     * file and makes its clubs and athletes ready to merge. False, with
     * errorText saying why, when the file cannot be read.
     */
    bool readAddresses(AddressImport *reader);
    /** Merges the clubs, then the athletes read; false when the run must stop. */
    bool mergeAddresses(AddressDB *db);
    /**
     * Runs the stage as one write on the data file (see RecordWrite): the
     * file is taken as a writer at the start and the write committed at the
     * end, each under a busy cursor and waiting the usual wait. When the file
     * refuses the start, the end, or a read or a write of the stage (also one
     * that a layer read as an empty answer), everything of the stage is
     * rolled back and errorText tells why; a stage that stops for another
     * reason keeps what it stored. Stages nest: the outermost is the write.
     */
    bool runAsOneWrite(AddressDB *db, const std::function<bool()> &stage);

    /** The stage stopped because the file refused a read or a write. */
    bool m_fileRefused = false;

private:
    /**
     * The reason of a refusal in the one box of the run: what failed, why,
     * and that nothing was kept. lockMet: a lock was met before, whatever
     * failed last.
     */
    void refused(AddressDB *db, const QString &what, bool lockMet = false);
    void deriveClubNations();
    void tidyImportedClubs();
    /** Merges the clubs; false when a new club ended without a database ID. */
    bool mergeClubs(AddressDB *db);
    /** Merges the athletes; false when a new athlete ended without a database ID. */
    bool mergeAthletes(AddressDB *db);
};

#endif
