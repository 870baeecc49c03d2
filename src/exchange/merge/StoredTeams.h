#ifndef STOREDTEAMS_H
#define STOREDTEAMS_H

#include "competition/ACTeamData.h"
#include "db/TuvoDBList.h"

#include <QHash>
#include <QVector>
#include <QtGlobal>

/**
 * Stored teams as the import looks one up: the lookups of TuvoDBList (the
 * first same team in list order, the similar ones in list order, with the
 * same boxes), but each compares only the teams that share an athlete with
 * the one looked for, so that a list of thousands of teams costs a look no
 * more than a short one.
 *
 * Neither lookup can match a team that shares no athlete or substitute with
 * the probe, except where both have no regular athletes: a same team then
 * has no one at all, a similar one no regulars (see TeamDataBase). Those
 * teams are kept apart.
 *
 * The teams are kept in a QList: a team found stays where it is while more
 * are appended.
 */
class StoredTeams
{
public:
    void append(const ACTeamData &team);
    int size() const { return m_teams.size(); }
    const ACTeamData &at(int i) const { return m_teams.at(i); }

    /** The first team that is the same as the probe (another ID), or null; with tell, a box says so. */
    ACTeamData *findSame(const ACTeamData &probe, bool tell);
    /** The first team similar to the probe (another ID); with ask, the first one the user confirms. */
    ACTeamData *findSimilar(const ACTeamData &probe, bool ask);

    /**
     * The positions, in list order, of the teams that may be the same as the
     * probe; of those that may be similar to it. A look that asks its own
     * questions compares them (TuvoDBListTraits) with nothing of this held.
     */
    QVector<int> sameCandidates(const ACTeamData &probe) const;
    QVector<int> similarCandidates(const ACTeamData &probe) const;

    /** How many teams the lookups so far compared with their probe. */
    qint64 rowsVisited() const { return m_visited; }

private:
    /** Teams holding the athlete, as a regular or a substitute, in list order. */
    const QVector<int> &holding(int athlete) const;

    TuvoDBList<ACTeamData> m_teams;
    QHash<int, QVector<int>> m_holding;
    /** Teams without regulars, and those of them without substitutes too, in list order. */
    QVector<int> m_withoutRegulars;
    QVector<int> m_withoutAnyone;
    qint64 m_visited = 0;
};

#endif
