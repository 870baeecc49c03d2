#ifndef XMLIMPORT_H
#define XMLIMPORT_H

#include "exchange/MeldeImporter.h"

#include <QDomDocument>
#include <QDomElement>

class Athlete;
class Club;

/**
 * Reads the family's own entry list: the "Meldung" document, plain or in
 * its compressed form (a file name ending in "xqz", any case). The file is
 * read, uncompressed and parsed once, in memory, by the constructor; every
 * read walks the parsed document anew, so readAll can run several times.
 */
class XmlImport : public MeldeImporter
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

    /** The parsed file; null when the file could not be used, so that every read finds nothing. */
    QDomDocument document;

private:
    bool loadFile(QByteArray &content);
    void parse(const QByteArray &content);

    /** EntryXmlFile::findElement. */
    QDomElement findElement(const QString &tag, const QDomNode &parent) const;
    QString textOf(const QString &tag, const QDomNode &parent) const;

    bool readClub(const QDomNode &element, Club &club) const;
    /** The listed club of an entry, or 0 with the unknown-club error. */
    int listedClubOf(const QDomElement &starter, Club &club);
    bool readAthlete(const QDomNode &element, Athlete &athlete) const;
    bool readCompetitorHeader(const QDomElement &header, ACCompetitorData &competitor);
    /** The sheet name of an entry's header, escaped for HTML, and a line break: the start of a refusal. */
    QString sheetLine(const QDomElement &header) const;
    bool readExercises(const QDomElement &starter, ACCompetitorData &competitor);
    bool readJudgement(const QDomElement &judgement, Wertung_t &record) const;
    void readLogos();
};

#endif
