#ifndef PERSONSESSION_H
#define PERSONSESSION_H

#include "db/Athlete.h"
#include "editors/RecordSession.h"

class AddressDB;

/**
 * The rules of the person editor without its window: the person loaded (a
 * copy gets the prefix "Kopie: " on both names and saves as a new person),
 * the check with its fault lines, the search for the same or a similar
 * person and the join with it, and the write.
 */
class PersonSession : public RecordSession<Athlete>
{
public:
    /** Loads the person of id (above 0); a person without club takes defaultClub (after the stored copy). */
    PersonSession(AddressDB *database, int id, bool copy, int defaultClub);

    AddressDB *database() const { return m_db; }

    /**
     * Checks the edited person. A valid person with a function is searched
     * among all persons (unless it is still the same as the stored one): a
     * same or a confirmed similar person sets the duplicate ID and fails the
     * check. Otherwise the faults become the fault text, one line per fault.
     * Persons that cannot be read fail the check too (searchRefused()).
     */
    bool checkInput();
    /** The last check failed because the persons to search could not be read. */
    bool searchRefused() const { return m_searchRefused; }
    /** The faults of the last check, each followed by "<br>". */
    const QString &faultText() const { return m_faults; }
    /** The person found by the last check as the same or a similar one; -1 for none. */
    int duplicateID() const { return m_duplicateId; }

    /**
     * Checks (showing the faults, or asking to join a duplicate), writes and
     * hands the person to the import record; true when it was written. When
     * addedID is given it receives the ID of a person stored new, else 0.
     * The join and the write are one write: when the file refuses it, the
     * refusal is shown and both copies are as before, the typed values too.
     * The search and the write are the save's work and wait the usual wait
     * for another program; nothing of the file is held while a question
     * waits for the user.
     */
    bool save(int *addedID = nullptr);
    /** Empties both copies for the next person, and lets the import record go. */
    void startNext();

protected:
    bool readRecord(Athlete &record, int ID) override;
    int insertRecord(Athlete &record) override;
    bool updateRecord(Athlete &record) override;
    QString refusalText() const override;

private:
    /**
     * Joins the edited person with the duplicate and goes on with the
     * surviving record; false when the survivor could not be read. warning
     * gets the reason why the other person stays, when it does.
     */
    bool joinDuplicate(QString &warning);

    AddressDB *m_db;
    QString m_faults;
    int m_duplicateId = -1;
    /** The last check could not read the persons to search. */
    bool m_searchRefused = false;
};

#endif
