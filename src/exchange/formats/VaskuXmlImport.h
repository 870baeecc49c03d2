#ifndef VASKUXMLIMPORT_H
#define VASKUXMLIMPORT_H

#include "exchange/formats/EntryXmlImport.h"

#include "db/Club.h"

#include <QString>
#include <QVector>

#include <optional>

class Athlete;
class ListElement;

/**
 * Reads the national federation's registration file: the "Kunstradmeldung"
 * document with the reporting club, its responsible person and one
 * "Starter" per competitor. The file is opened by the constructor and read
 * as a stream (EntryXmlFile): readAll takes its Starters one at a time on the
 * look through it, and every other read is a pass over it that takes one
 * Starter at a time, so readAll can run several times, yields the same
 * lists, and nothing holds the whole list.
 */
class VaskuXmlImport : public EntryXmlImport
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

protected:
    std::optional<bool> readInOnePass(bool again) override;

private:
    /** The parts of the list the reads look up. */
    enum Section { Root, Responsible, Reporting, Event, MainVersion };

    /** The reporting club, with the contact club holds, listed first when the file names one. */
    void addReportingClub(Club &club);
    /** The clubs a Starter's head and athletes name, read into club. */
    void addClubsOf(const ListElement &starter, Club &club);

    void readContact(const ListElement &responsible, Athlete &contact) const;

    /**
     * The club an element names: "Verein", else "VereinStarter" (with its
     * "Verband"), else the fallback name; false when that leaves no name.
     */
    bool readClub(const ListElement &element, Club &club, const QString &fallbackName) const;
    /**
     * The listed club of a Starter: the one its "Kopf" names (the reporting
     * club when the head names none), else the first club of the list; 0 with
     * the unknown-club error when the head names a club that is not listed.
     */
    int starterClubId(const ListElement &starter, Club &club);
    /** The listed club an athlete's own club elements name, else 0. */
    int ownClubId(const ListElement &athleteElement, Club &club) override;
    bool readAthlete(const ListElement &element, Athlete &athlete) const override;
    /** The Starter's sheet with its line-up, merged into the competitors; false with the reason in errorText. */
    bool readCompetitor(const ListElement &starter, int sequence, ACCompetitorData &competitor);
    bool readCompetitorHead(const ListElement &head, ACCompetitorData &competitor);
    bool readExercises(const ListElement &starter, ACCompetitorData &competitor);

    bool readEvent(const ListElement &event, Competition &competition) const;

    /** The reporting club's name as the club list holds it; empty when the file names none. */
    QString reportingClubName;
    /** The reporting club's name as the list gives it, when the first run found it after a Starter. */
    std::optional<QString> m_reportingAfterStarters;
    /** The list's first club as the first run listed it, when a Starter before it fell back to it. */
    std::optional<Club> m_firstClub;
};

#endif
