#ifndef XMLEXPORTER_H
#define XMLEXPORTER_H

#include "exchange/formats/MeldeExporter.h"

#include <QDomDocument>
#include <QDomElement>

class ACJudgementData;
class Athlete;
class ExpandedAthlete;

/**
 * Writes scoring sheets with their judgements as the family's entry list
 * ("Meldung"), plain or in the compressed form. The document is built in
 * memory as sheets are handed over and written by the destructor, in one
 * piece through a temporary file: a failed write leaves the old file as it
 * was and shows why. A sheet whose reads of the data file met another
 * program's lock (its athletes or clubs would be missing) fails the whole
 * export: nothing is written, and the destructor shows why.
 */
class XmlExporter : public MeldeExporter
{
    Q_OBJECT

public:
    /** The per-user setting that holds the address of the stylesheet named in every file. */
    static const char *const StylesheetSetting;

    /**
     * Nothing is built for an empty file name: every export then fails and
     * nothing is written. The starter count is replaced by the count of
     * exported sheets; a responsible club of 0 writes no contact block.
     */
    XmlExporter(const QString &fileName, int starterCount, int responsibleClubId, bool compress);
    /** Writes the file (see the class). */
    ~XmlExporter() override;
    Q_DISABLE_COPY(XmlExporter)

    /** Exports the form's sheet through exportStarter; the older form carries no judgements. */
    bool exportWertungsbogen(Wertungsbogen *form) override;
    /**
     * Appends the sheet's entry and its judgements; the first also writes the
     * header. False without a document, and when a read met another
     * program's lock: then the file will not be written (refusal()).
     */
    bool exportStarter(ACCompetitorSheet *sheet) override;
    /** Why the export writes no file (the data file refused a read); empty when it writes one. */
    QString refusal() const { return m_refusal; }

    /** The stylesheet address the files name: the setting, or a placeholder until it is set. */
    static QString stylesheetUrl();
    /** The bytes the destructor writes (before any compression). */
    QByteArray documentBytes();

private:
    /** What exportStarter adds to the document. */
    bool addStarter(ACCompetitorSheet *sheet);
    QDomElement addText(QDomElement &parent, const QString &tag, const QString &text);
    void writeHeader(ACCompetitorSheet *sheet);
    void addAthlete(QDomElement &parent, const QString &tag, const ExpandedAthlete &athlete, bool jointStart);
    void addJudgements(QDomElement &starter, ACCompetitorSheet *sheet);
    void addBlockHead(QDomElement &block, ACCompetitorSheet *sheet, const ACJudgementData &judgement);
    void addJudgement(QDomElement &block, ACCompetitorSheet *sheet, const ACJudgementData &judgement);
    void writeFile();

    QDomDocument m_document;
    QDomElement m_root;
    /** "Startpositionen"; null until the first sheet. */
    QDomElement m_startList;
    bool m_headerPending = true;
    bool m_compress = false;
    QString m_refusal;
};

#endif
