#ifndef ENTRYXMLIMPORT_H
#define ENTRYXMLIMPORT_H

#include "competition/ACCompetitorData.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "exchange/formats/EntryXmlFile.h"
#include "exchange/formats/ListElement.h"
#include "exchange/formats/MeldeImporter.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

/**
 * What the readers of an XML entry list share: the list read as a stream
 * (EntryXmlFile), its entries handed over one at a time, and the athletes
 * of an entry found by the club that enters them. Each reader names its own
 * elements and says how it reads an athlete and the club an athlete names.
 */
class EntryXmlImport : public MeldeImporter
{
    Q_OBJECT

public:
    ~EntryXmlImport() override;

    /**
     * Reads the list in one stream, its look included (readInOnePass), into
     * the records MeldeImporter::readAll would build by its passes: the
     * clubs, then the athletes, then the sheets. Where the end of the list
     * does not confirm what the stream took on its way, the same stream runs
     * once more with the places and what else the first one found.
     */
    bool readAll() override;

protected:
    /**
     * Opens the list (see EntryXmlFile) whose document must have the section
     * root; a reader's boxes are titled title, and a list without the root is
     * refused for wrongFormat.
     */
    EntryXmlImport(const QString &fileName, bool compressed, QVector<EntryXmlFile::Section> sections,
        QStringList entryTags, int root, QString title, QString wrongFormat);

    /**
     * Looks the list through on the first call: false, with the reason in
     * errorText, when it cannot be read; a syntax error is shown, and the list
     * is read up to it.
     */
    bool usable();
    /** One pass over the list for the sections (EntryXmlFile::read); false when it did not hand over all their parts.
     */
    bool readList(const QVector<int> &sections, const EntryXmlFile::Taker &taker);
    /**
     * Hands each part of the section, one entry of the list, to read: false
     * when read or the program's end stopped it, or when the pass failed.
     */
    bool readEachEntry(int section, const std::function<bool(const ListElement &entry)> &read);

    /**
     * readAll in one stream over the list: its answer, or none when the
     * stream must run again (again), knowing the places of the sections and
     * what the reader learnt on the first run. The records begin empty, the
     * sheets as readAll found them, errorText as it was or as the look left
     * it.
     */
    virtual std::optional<bool> readInOnePass(bool again) = 0;
    /**
     * The look through the list, each part of the sections handed to the
     * taker on the way (EntryXmlFile::stream, again knowing the places the
     * first look found): true when they were handed over exactly as the
     * passes would hand them and the list may be read (a syntax error is
     * shown then, as usable shows it).
     */
    bool readStreamed(const QVector<int> &sections, bool again, const EntryXmlFile::Taker &taker);
    /**
     * What one of the readings of readAll (the clubs', the athletes', the
     * sheets') came to in the stream, where each entry goes through all
     * three in turn: whether it stopped at an entry, and what it told.
     */
    struct Reading
    {
        bool stopped = false;
        /** The last reason it put into errorText; none while it put none. */
        std::optional<QString> told;
    };
    /** Runs one step of the reading on an entry unless the reading stopped: step's false stops it. */
    void readingStep(Reading &reading, const std::function<bool()> &step);
    /** Puts what the reading told into errorText, as it stood once that reading ended. */
    void tell(const Reading &reading);
    /**
     * What the readings one after the other end with once the clubs' is told
     * (clubsRead: it read clubs and did not stop): the athletes when the
     * clubs were read, the contact shared when both were, and the sheets.
     * False when the sheets' reading stopped.
     */
    bool endReadings(bool clubsRead, const Reading &athletesReading, const Reading &sheetsReading);

    /** The athlete an element lists, read into athlete; false when it names none. */
    virtual bool readAthlete(const ListElement &element, Athlete &athlete) const = 0;
    /** The ID of the club an athlete's element names itself (read into club), 0 for none. */
    virtual int ownClubId(const ListElement &element, Club &club) = 0;

    /**
     * Adds the athletes listed directly below parent by the tags, each of its
     * own club or else of the club that enters them. An element that names
     * no athlete is passed over.
     */
    void addAthletesOf(
        const ListElement &parent, const QStringList &tags, int entryClubId, Athlete &athlete, Club &club);
    /**
     * The ID of the athlete of a line-up's element, of its own club or else
     * of the club that enters it: 0 with the reason in errorText when the
     * element names no athlete or one not listed. An athlete of another club
     * than the line-up's makes it a line-up of no club (clubID 0).
     */
    int lineUpAthleteId(
        const ListElement &element, int entryClubId, ACCompetitorData &competitor, Athlete &athlete, Club &club);

    EntryXmlFile m_list;

private:
    /** What the first look of the list told in errorText (its syntax error), when readStreamed looked it through. */
    std::optional<QString> m_toldByTheLook;
    const int m_root;
    const QString m_title;
    const QString m_wrongFormat;
};

#endif
