#ifndef ADDRESSDB_H
#define ADDRESSDB_H

#include "db/Athlete.h"
#include "db/NameIcon.h"
#include "db/TuvoDB.h"
#include "db/TuvoDBList.h"

#include <QList>
#include <QString>

class Club;
class Competition;
class ExpandedAthlete;
class TuvoDBString;

/**
 * The master-data layer of the user's data file (file type 940829): clubs,
 * persons, competitions, the nation and federation code tables and a plain
 * list of names. It sets up new files, upgrades older ones, and is the one
 * place through which master data is written: every successful write emits
 * its change or remove signal once, before the operation returns, so every
 * open list can follow. Failed writes emit nothing and leave their reason in
 * the error text.
 */
class AddressDB : public TuvoDB
{
    Q_OBJECT

public:
    AddressDB();
    ~AddressDB() override;
    Q_DISABLE_COPY(AddressDB)

    static constexpr int magic = 940829;

    /** Sets up a new file, upgrades a file of this type, refuses any other with code 8. */
    bool checkDB() override;

    /** Refuses an ID of 0 or less (code 9), and (with the guard text) a club persons still belong to. */
    virtual bool removeVerein(int id);
    virtual bool removeSportler(int id);
    /** Merges two person IDs into the smaller one, removing the larger; see joined(). */
    virtual int joinSportler(int a, int b);
    virtual bool removeWettkampf(int id);
    /** Adds the tables and columns that older files lack; false at the first failed step. */
    virtual bool upgradeTables();

    /** Whether the last joinSportler merged two different IDs. */
    bool joined() const { return m_joined; }

    int insertVerein(Club &club);
    bool updateVerein(Club &club);
    bool getVereine(TuvoDBList<Club> &list, const Club *filter = nullptr, int sortOrder = 0);
    bool getVereineOhneLogo(TuvoDBList<Club> &list, const Club *filter = nullptr, int sortOrder = 0);
    bool getVerein(Club &club, int id, bool withLogo = true);
    /** Deletes every club, refused while any person is stored. */
    bool removeAllVereine();

    int insertAthlete(Athlete &person);
    bool updateAthlete(Athlete &person);
    bool getAthletes(TuvoDBList<Athlete> &list, const Athlete *filter = nullptr, int sortOrder = 0);
    bool getCommissaires(TuvoDBList<Athlete> &list, const Athlete *filter = nullptr, int sortOrder = 0);
    bool getResponsibles(TuvoDBList<Athlete> &list, const Athlete *filter = nullptr, int sortOrder = 0);
    bool getPersons(TuvoDBList<Athlete> &list, const Athlete *filter = nullptr, int sortOrder = 0);
    bool getPerson(Athlete &person, int id);
    /** The person with its club's name and federation; the answer is that of reading the club. */
    bool getExpandedAthlete(ExpandedAthlete &athlete, int id);
    /** A person for an ID above 0, the contact person of club -ID for an ID below 0. */
    bool getPersonOrClubContact(Athlete &person, int id);

    int insertWettkampf(Competition &competition);
    bool updateCompetition(Competition &competition);
    bool getWettkaempfe(TuvoDBList<Competition> &list, const Competition *filter = nullptr);
    bool getWettkampf(Competition &competition, int id);

    int insertNameIcon(NameIcon &item);
    bool updateNameIcon(NameIcon &item);
    bool removeNameIcon(NameIcon &item);

    int insertName(TuvoDBString &entry);
    bool updateName(TuvoDBString &entry);
    bool removeName(int id);
    bool getNamen(QList<TuvoDBString> &list);

    /** "Surname, First|Club" for a person, the club's name for -club ID: names a record without IDs. */
    QString portablePerson(int id);
    /** The ID that a portable text names when it names exactly one record, else 0. */
    int portablePersonId(const QString &text);

    // Table sportler, where every person of the file lives.
    bool createSportlerTable();
    bool upgradeSportlerTable();
    bool deleteSportler(int id);
    bool removeAllSportler();
    bool querySportler(TuvoDBList<Athlete> &list, const Athlete *filter, quint32 attributes, int sortOrder);
    bool readSportler(Athlete &record, int id);

signals:
    void signalNameChanged(int ID);
    void signalVereinChanged(int ID);
    void signalSportlerChanged(int ID);
    void signalNameRemoved(int ID);
    void signalVereinRemoved(int ID);
    void signalSportlerRemoved(int ID);
    void signalWettkampfChanged(int ID);
    void signalWettkampfRemoved(int ID);
    void signalNameIconChanged(NameIcon item);
    void signalNameIconRemoved(NameIcon item);

private:
    /** Leaves the guard's reason in the error text when persons still need the club(s). */
    bool clubsAreFree(int clubId);
    /** The reason of a failed removal: code 9 for an invalid ID, else the database's own. */
    void removalFailed(int id);

    bool m_joined = false;
};

#endif
