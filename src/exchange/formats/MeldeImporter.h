#ifndef MELDEIMPORTER_H
#define MELDEIMPORTER_H

#include "competition/ACCompetitorData.h"
#include "exchange/formats/AddressImport.h"

#include <QHash>

class Competition;
struct Wertung_t;
template<typename T> class PtrList;

/**
 * The base of every entry-list reader: the clubs and persons of
 * AddressImport plus the competitors with their scoring sheets, the
 * competition the file is made for, the rule-book year of its sheets and
 * the judgements it carries.
 */
class MeldeImporter : public AddressImport
{
    Q_OBJECT

public:
    explicit MeldeImporter(const QString &fileName);
    ~MeldeImporter() override;

    /**
     * Clubs and athletes (AddressImport::readAll), the first club's contact
     * for clubs without one, then readCompetitors in every case; its result
     * is the result. Competitors are never emptied: a second run finds each
     * one listed already and drops it.
     */
    bool readAll() override;
    /** Fills the competition the file names; false (record untouched) when it names none. */
    virtual bool readCompetition(Competition &competition);
    /** The year of the rule-book edition the sheets were written against. */
    virtual int reglementYear();
    /** Fills the list with the judgements of the file; false (list untouched) when there are none. */
    virtual bool readResults(PtrList<Wertung_t> &list);
    virtual bool readCompetitors();

    TuvoDBList<ACCompetitorData> competitors;

protected:
    /**
     * Appends the competitor (ID 0 gets the next temporary ID), or checks it
     * against the listed one with its ID: true when they agree, false (and
     * nothing changed) when they differ.
     */
    bool mergeCompetitor(const ACCompetitorData &competitor);
    /** Clubs listed without a contact of their own get the first club's, once the addresses are read. */
    void giveFirstContact();
    /**
     * Personal-best points from a text, in the 16-bit field of hundredths:
     * a value beyond 0 to 655,35 is capped (and logged) instead of wrapping.
     */
    static quint16 bestPoints(const QString &text);

private:
    // Position of the first listed competitor of each ID.
    QHash<int, int> m_competitorIndex;
    int m_competitorsIndexed = 0;
};

#endif
