#ifndef XMLIMPORT_H
#define XMLIMPORT_H

#include "exchange/formats/EntryXmlImport.h"

#include <QVector>

class Athlete;
class Club;
class ListElement;

/**
 * Reads the family's own entry list: the "Meldung" document, plain or in
 * its compressed form (a file name ending in "xqz", any case). The file is
 * opened by the constructor and read as a stream: readAll takes its
 * entries one at a time on the look through it (EntryXmlFile), and every
 * other read is a pass over it that takes one entry at a time, so readAll
 * can run several times and nothing holds the whole list.
 */
class XmlImport : public EntryXmlImport
{
    Q_OBJECT

public:
    explicit XmlImport(const QString &fileName);
    ~XmlImport() override;

    bool readClubs() override;
    bool readAthletes() override;
    bool readCompetitors() override;
    bool readCompetition(Competition &competition) override;
    int reglementYear() override;
    bool readResults(PtrList<Wertung_t> &list) override;

protected:
    std::optional<bool> readInOnePass(bool again) override;

private:
    /** The parts of the list the reads look up, in the order of the list's sections. */
    enum Section { Meldung, Version, Responsible, Entries, Logos, Event, Edition, Program, Release, Blocks };

    /** The clubs' reading stopped at an entry on the first run: the second leaves the athletes' reading out. */
    bool m_clubsStopped = false;

    /** The clubs an entry lists (read into club): false with the reason in errorText when it names none. */
    bool addClubsOf(const ListElement &starter, Club &club);
    /** The logos of the clubs listed; false when the program's end or the pass stopped it. */
    bool readLogos();
    /** The athletes of an entry; false with the unknown-club error when its club is not listed. */
    bool addAthletesOfEntry(const ListElement &starter, Athlete &athlete, Club &entryClub, Club &ownClub);
    /** A list of one entry may be named after its start number ("123.xml"): its sheet takes it when it has none. */
    void numberTheOneSheet();

    bool readClub(const ListElement &element, Club &club) const;
    /** The listed club of an entry, or 0 with the unknown-club error. */
    int listedClubOf(const ListElement &starter, Club &club);
    int ownClubId(const ListElement &element, Club &club) override;
    void readContact(const ListElement &responsible, Athlete &contact) const;
    void readLogo(const ListElement &logo);
    bool readAthlete(const ListElement &element, Athlete &athlete) const override;
    /** The entry's sheet with its line-up, merged into the competitors; false with the reason in errorText. */
    bool readCompetitor(const ListElement &starter, int sequence, ACCompetitorData &competitor);
    bool readCompetitorHeader(const ListElement &header, ACCompetitorData &competitor);
    /** The sheet name of an entry's header, escaped for HTML, and a line break: the start of a refusal. */
    QString sheetLine(const ListElement &header) const;
    bool readExercises(const ListElement &starter, ACCompetitorData &competitor);
    bool readEvent(const ListElement &event, Competition &competition) const;
    void readBlock(const ListElement &block, PtrList<Wertung_t> &list) const;
    bool readJudgement(const ListElement &judgement, Wertung_t &record) const;
};

#endif
