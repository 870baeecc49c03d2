#ifndef ADDRESSIMPORTENGINE_H
#define ADDRESSIMPORTENGINE_H

#include "db/Athlete.h"
#include "db/Club.h"
#include "db/TuvoDBList.h"

#include "db/MessageSeam.h"
#include <QObject>
#include <QString>

class AddressDB;
class AddressImport;

/**
 * The first stage of every import run: merges the clubs and persons a reader
 * has read into the master data. Stored records are recognised (the same, or
 * similar after asking), their changed fields offered, new ones stored
 * directly or handed to the editor hooks, and the file's IDs translated into
 * those of the data file. Every record is written the moment it is merged, so
 * a run that stops keeps what it stored before; the same file run again finds
 * those records and goes on with the rest.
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
    /** A modal box through the message seam; the text is HTML with every outside value escaped. */
    static MessageBox::StandardButton ask(MessageBox::Icon icon, const QString &title, const QString &text,
        MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton);
    /** Offers the imported club's differing fields for the stored club with that ID; fills empty ones silently. */
    void askClubChanges(int id, const Club &imported, AddressDB *db);
    /** The same for a stored person. */
    void askAthleteChanges(int id, const Athlete &imported, AddressDB *db);
    bool importNations(AddressDB *db);
    bool importFederations(AddressDB *db);
    /**
     * A record could not be written: the run stops there, and errorText names
     * the data file's reason for the one box the caller shows.
     */
    void writeFailed(AddressDB *db);

private:
    void deriveClubNations();
    void tidyImportedClubs();
    /** Merges the clubs; false when a new club ended without a database ID. */
    bool mergeClubs(AddressDB *db);
    /** Merges the athletes; false when a new athlete ended without a database ID. */
    bool mergeAthletes(AddressDB *db);
};

#endif
