#ifndef CLUBSESSION_H
#define CLUBSESSION_H

#include "db/Club.h"
#include "editors/RecordSession.h"

#include <QList>

#include <functional>
#include <optional>

class AddressDB;

/**
 * The rules of the club editor without its window: the club loaded with its
 * logo (a copy gets the prefix "Kopie: " and saves as a new club), the check
 * of name and nation, the merge into the same or a similar club found (its
 * persons move there), the write, and the changed nation handed on to the
 * club's persons when the user wants it.
 */
class ClubSession : public RecordSession<Club>
{
public:
    ClubSession(AddressDB *database, int id, bool copy);

    AddressDB *database() const { return m_db; }

    /** The contact person counts too. */
    bool isEdited() const override;

    /**
     * Checks, merges into a club found or writes, asks about the nation and
     * hands the club to the import record; true when it was written or
     * merged. When addedID is given it receives the ID of a club stored new, else 0.
     * The search and each write are the save's work and wait the usual wait
     * for another program; nothing of the file is held while a question
     * waits for the user.
     */
    bool save(int *addedID = nullptr);
    /**
     * Merges the edited club into the existing one: a stored club asks first,
     * then gives all its persons to the existing club and is removed (a
     * refusal of the removal is shown as a warning); the session goes on with
     * the existing club. When a person cannot be moved, or the file is held
     * by another program, nothing is: the reason is shown, the session keeps
     * its club, false.
     */
    bool mergeInto(const Club *existing);
    /**
     * Gives the edited club's nation to every person of the club, to all or,
     * with the database's reason shown, to none (false).
     */
    bool applyNationToAthletes();
    /** The database changed club ID: the edited and the stored copy follow it (see followChange). */
    bool followClubChange(int ID);
    /** Empties both copies for the next club, and lets the import record go. */
    void startNext();

protected:
    bool readRecord(Club &record, int ID) override;
    int insertRecord(Club &record) override;
    bool updateRecord(Club &record) override;
    QString refusalText() const override;

private:
    /**
     * Writes the edited club as one write; a refusal is shown and leaves both
     * copies as they were (a new club without ID).
     */
    bool writeClub();
    /**
     * Reads the persons of the club and writes each after the change, in one
     * savepoint: all are written or none, and written gets their IDs. False
     * with the database's reason in its error text. Nothing is announced: a
     * listener told of each write would read, and keep, persons that a
     * rollback takes back (see announcePersons()).
     */
    bool rewriteClubPersons(int clubId, const std::function<void(Athlete &)> &change, QList<int> &written);
    /** Tells the file's listeners that these persons changed. */
    void announcePersons(const QList<int> &persons);
    /**
     * The write of a merge into club target: a stored club (oldId) gives its
     * persons to it and is removed, in one write; joined gets the target as
     * the file holds it. A removal refused for another reason than a lock
     * keeps the old club, told by removalRefused. False, with refusal set,
     * when nothing was merged.
     */
    bool writeMerge(int oldId, int target, std::optional<Club> &joined, QString &removalRefused, QString &refusal);

    AddressDB *m_db;
};

#endif
