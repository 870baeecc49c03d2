/*
 * Reads an entry list on top of AddressImport: readAll takes the clubs and athletes, gives the
 * first club's contact to clubs without one when that read succeeds, then always reads the
 * competitors. Readers fill competitors through mergeCompetitor, which keeps an index from ID to
 * position and extends it at each call. The base's competition, result and competitor reads find
 * nothing.
 */
#include "exchange/formats/MeldeImporter.h"

#include "competition/Wertung_t.h"
#include "db/Competition.h"
#include "db/Punkte.h"
#include "exchange/formats/ExchangeLog.h"

#include <QDebug>

MeldeImporter::MeldeImporter(const QString &fileName) : AddressImport(fileName)
{ }

MeldeImporter::~MeldeImporter() = default;

quint16 MeldeImporter::bestPoints(const QString &text)
{
    constexpr Punkte_t MaxBest = 65535;
    const Punkte_t value = parsePunkte(text);
    if (value >= 0 && value <= MaxBest)
        return quint16(value);
    // A value out of range, such as 70000, is logged and capped at 65535; a negative one becomes
    // 0.
    qCDebug(zelmoExchange) << "personal best out of range:" << text;
    return quint16(qBound(0, value, MaxBest));
}

bool MeldeImporter::readAll()
{
    if (AddressImport::readAll())
        giveFirstContact();
    return readCompetitors();
}

void MeldeImporter::giveFirstContact()
{
    if (clubs.size() <= 1)
        return;
    // A file names one responsible person; clubs it lists without a
    // contact of their own get that person's complete record.
    const Athlete first = clubs.first().contact;
    for (int i = 1; i < clubs.size(); ++i) {
        if (Person::displayName(clubs.at(i).contact).isEmpty())
            clubs[i].contact = first;
    }
}

bool MeldeImporter::readCompetition(Competition &)
{
    return false;
}

int MeldeImporter::reglementYear()
{
    return 2006;
}

bool MeldeImporter::readResults(PtrList<Wertung_t> &)
{
    return false;
}

bool MeldeImporter::readCompetitors()
{
    return false;
}

bool MeldeImporter::mergeCompetitor(const ACCompetitorData &competitor)
{
    // A list shorter than the part indexed was cleared or cut elsewhere, so the index is rebuilt
    // from its start.
    if (competitors.size() < m_competitorsIndexed) {
        m_competitorIndex.clear();
        m_competitorsIndexed = 0;
    }
    for (; m_competitorsIndexed < competitors.size(); ++m_competitorsIndexed) {
        const int id = competitors.at(m_competitorsIndexed).ID;
        // A repeated ID keeps the position of its first entry.
        if (!m_competitorIndex.contains(id))
            m_competitorIndex.insert(id, m_competitorsIndexed);
    }

    if (competitor.ID == 0) {
        competitors.append(competitor);
        // The temporary ID is the negated new size: a competitor with ID 0 appended to a list of
        // two gets -3.
        competitors.last().ID = -competitors.size();
        qCDebug(zelmoExchange) << "MeldeImport::mergeCompetitor new one:" << competitor.name << competitors.size();
        return true;
    }
    const auto listed = m_competitorIndex.constFind(competitor.ID);
    if (listed == m_competitorIndex.constEnd()) {
        competitors.append(competitor);
        return true;
    }
    // Compared on a copy: merging without apply still adds athletes.
    ACCompetitorData entry = competitors.at(listed.value());
    QString difference;
    entry.merge(competitor, false, &difference);
    if (difference.isEmpty())
        return true;
    qCDebug(zelmoExchange) << "MeldeImporter::mergeCompetitor failed:" << difference;
    return false;
}
