#ifndef VASKUXMLIMPORT_H
#define VASKUXMLIMPORT_H

#include "exchange/MeldeImporter.h"

#include <QDomDocument>
#include <QDomElement>

class Athlete;
class Club;

/**
 * Reads the national federation's registration file: the "Kunstradmeldung"
 * document with the reporting club, its responsible person and one
 * "Starter" per competitor. The file is read and parsed once, in memory, by
 * the constructor; every read walks the parsed document anew, so readAll can
 * run several times and yields the same lists.
 */
class VaskuXmlImport : public MeldeImporter
{
    Q_OBJECT

public:
    explicit VaskuXmlImport(const QString &fileName);
    ~VaskuXmlImport() override;

    bool readClubs() override;
    bool readAthletes() override;
    bool readCompetitors() override;
    /** The "Wettbewerb" chain; true when it is complete with a valid date. */
    bool readCompetition(Competition &competition) override;
    /** The rule-book year from the federation's "Hauptversion"; 2017 without one. */
    int reglementYear() override;

    /** The parsed file; null when the file could not be used, so that every read finds nothing. */
    QDomDocument document;

private:
    void parse(const QByteArray &content);
    QDomElement findElement(const QString &tag, const QDomNode &parent) const;
    QDomElement root() const;

    /**
     * The club an element names: "Verein", else "VereinStarter" (with its
     * "Verband"), else the fallback name; false when that leaves no name.
     */
    bool readClub(const QDomNode &element, Club &club, const QString &fallbackName) const;
    /**
     * The listed club of a Starter: the one its "Kopf" names (the reporting
     * club when the head names none), else the first club of the list; 0 with
     * the unknown-club error when the head names a club that is not listed.
     */
    int starterClubId(const QDomElement &starter, Club &club);
    /** The listed club an athlete's own club elements name, else 0. */
    int ownClubId(const QDomElement &athleteElement, Club &club);
    bool readAthlete(const QDomNode &element, Athlete &athlete) const;
    bool readCompetitorHead(const QDomElement &head, ACCompetitorData &competitor);
    bool readExercises(const QDomElement &starter, ACCompetitorData &competitor);

    /** The reporting club's name as the club list holds it; empty when the file names none. */
    QString reportingClubName;
};

#endif
