#ifndef ADDRESSIMPORT_H
#define ADDRESSIMPORT_H

#include "db/Athlete.h"
#include "db/Club.h"
#include "db/TuvoDBList.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

class ACCompetitorData;

/**
 * What every address source of an import yields: the clubs and persons of
 * one file, and the run that reads them. Records that enter a list without an
 * ID get temporary IDs -1, -2, ... (the negative list size after the append);
 * club IDs of athletes point into the reader's own club list until the
 * address merge maps them to the data file.
 */
class AddressImport : public QObject
{
    Q_OBJECT

public:
    explicit AddressImport(const QString &fileName);
    ~AddressImport() override;

    /** Empties clubs and athletes and reads them anew: readClubs, then (on success) readAthletes. */
    virtual bool readAll();
    virtual bool readClubs() = 0;
    virtual bool readAthletes() = 0;

    /** The last failure, as an HTML fragment for a message box. */
    QString errorText;
    const QString fileName;
    /** No closing summary for the import run while set. */
    bool quiet = false;
    TuvoDBList<Club> clubs;
    TuvoDBList<Athlete> athletes;

protected:
    /** What readAll tells when no club was read and nothing else said why. */
    static QString noClubFound();
    /** The ID of the first listed club that is the same club (other ID), else 0. */
    int findClubId(const Club &club);
    /** Appends the club, or fills what only this occurrence knows into the same club listed before. */
    bool addClub(const Club &club);
    /** The ID of the first listed person that is the same athlete (other ID), else 0. */
    int findAthleteId(const Athlete &athlete);
    /** Appends the athlete unless the same one is listed: the first occurrence wins. */
    bool addAthlete(const Athlete &athlete);
    /** Gender and age class of a competitor from a category text such as "Schülerinnen C". */
    static void parseCategoryText(ACCompetitorData &competitor, const QString &text);

private:
    // Files list thousands of athletes, and every one is looked up before it is
    // added: the lookups go through a hash of what the sameness tests compare,
    // kept in step with the lists (which only grow while a reader fills them).
    QHash<QString, QVector<int>> m_clubIndex;
    int m_clubsIndexed = 0;
    QHash<QString, QVector<int>> m_athleteIndex;
    int m_athletesIndexed = 0;
};

#endif
