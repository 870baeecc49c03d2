#include "exchange/merge/StoredTeams.h"

#include "exchange/merge/CandidateLookup.h"

#include <algorithm>

namespace {

const QVector<int> nobody;

} // namespace

void StoredTeams::append(const ACTeamData &team)
{
    const int at = m_teams.size();
    m_teams.append(team);
    // Every entry counts as it stands, also an empty place (0): the comparisons take them so.
    const QList<int> entries = team.athletes + team.substitutes;
    for (int i = 0; i < entries.size(); ++i) {
        const int athlete = entries.at(i);
        if (std::find(entries.cbegin(), entries.cbegin() + i, athlete) == entries.cbegin() + i)
            m_holding[athlete].append(at);
    }
    if (team.athletes.isEmpty()) {
        m_withoutRegulars.append(at);
        if (team.substitutes.isEmpty())
            m_withoutAnyone.append(at);
    }
}

const QVector<int> &StoredTeams::holding(int athlete) const
{
    const auto it = m_holding.constFind(athlete);
    return it == m_holding.cend() ? nobody : it.value();
}

QVector<int> StoredTeams::sameCandidates(const ACTeamData &probe) const
{
    // A same team holds every one of the probe's; the rarest of them is enough to find it by.
    const QVector<int> *candidates = &m_withoutAnyone;
    bool first = true;
    for (const QList<int> *entries : { &probe.athletes, &probe.substitutes }) {
        for (int athlete : *entries) {
            const QVector<int> &teams = holding(athlete);
            if (first || teams.size() < candidates->size())
                candidates = &teams;
            first = false;
        }
    }
    return *candidates;
}

QVector<int> StoredTeams::similarCandidates(const ACTeamData &probe) const
{
    // A similar team shares an athlete with the probe, unless neither has regulars.
    QVector<int> candidates;
    for (const QList<int> *entries : { &probe.athletes, &probe.substitutes }) {
        for (int athlete : *entries)
            candidates += holding(athlete);
    }
    if (probe.athletes.isEmpty())
        candidates += m_withoutRegulars;
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

ACTeamData *StoredTeams::findSame(const ACTeamData &probe, bool tell)
{
    return CandidateLookup::findSame(m_teams, sameCandidates(probe), probe, tell, m_visited);
}

ACTeamData *StoredTeams::findSimilar(const ACTeamData &probe, bool ask)
{
    return CandidateLookup::findSimilar(m_teams, similarCandidates(probe), probe, ask, m_visited);
}
