// The teams' rows inside the write's hold, as the clubs' and persons' (AddressImportRows.cpp): a team named by a
// sheet is the list's only while it still is, and a team whose row is gone stands in again from the list.

#include "exchange/merge/MeldeImportEngine.h"

#include "competition/MeldeListeDB.h"

#include <QStringList>

ACTeamData MeldeImportEngine::listTeam(int i) const
{
    ACTeamData team = m_listTeams.at(i);
    for (int &id : team.athletes)
        id = personNow(id);
    for (int &id : team.substitutes)
        id = personNow(id);
    return team;
}

QString MeldeImportEngine::teamKey(const ACTeamData &team)
{
    QStringList key { QString::number(team.diszi) };
    for (int athlete : team.athletes)
        key << QString::number(athlete);
    return key.join(QLatin1Char(' '));
}

int MeldeImportEngine::teamNow(int id) const
{
    const int index = m_teamRecord.value(id, -1);
    return index < 0 ? id : competitors.at(index).team.ID;
}

int MeldeImportEngine::teamThere(MeldeListeDB *db, int id)
{
    if (fileAsLeft())
        return teamNow(id);
    const int index = id > 0
        ? removedRecord(m_teamRecord, id,
            [&](int listed) {
                if (m_teamGiven.contains(listed))
                    return 0;
                ACTeamData now;
                if (!db->getTeam(now, competitors.at(listed).team.ID))
                    return foundNothing(db) ? 0 : -1;
                const ACTeamData team = listTeam(listed);
                return now.diszi == team.diszi && holdsRecord(now, team, m_teamMatched, competitors.at(listed).team.ID)
                    ? 1
                    : 0;
            })
        : -1;
    if (index < 0)
        return index == -2 ? -1 : teamNow(id);
    const int gone = competitors.at(index).team.ID;
    m_teamGiven.remove(index);
    // Another program removed the team (with the sheets that named it), or stored another under its ID: the list's
    // team decided again, as one never stored.
    ACTeamData team = m_listTeams.at(index);
    team.ID = 0;
    if (team.Name.isEmpty())
        team.setName(competitors.at(index).name);
    for (QList<int> *ids : { &team.athletes, &team.substitutes }) {
        for (int &athlete : *ids) {
            if ((athlete = personThere(db, athlete)) < 0)
                return -1;
        }
    }
    ACTeamData filter;
    filter.diszi = team.diszi;
    TuvoDBList<ACTeamData> now;
    if (!db->getTeams(now, &filter))
        return -1;
    const ACTeamData *same = now.findSame(team, false);
    int stored = same ? same->ID : 0;
    // The row holds the list's team after all.
    if (same && stored == gone) {
        m_teamMatched.insert(stored, *same);
        return stored;
    }
    if (!same && (!team.Email.isEmpty() || !team.substitutes.isEmpty())) {
        stored = db->insertTeam(team);
        if (stored <= 0)
            return -1;
        idTaken(
            index, stored, competitors.size(), [this](int at) -> int & { return competitors[at].team.ID; },
            m_teamOutcome, &m_teamGiven);
    }
    if (same)
        m_teamMatched.insert(stored, *same);
    else
        m_teamMatched.remove(stored);
    competitors[index].team.ID = stored;
    return standsIn(m_teamOutcome, gone, index, stored, !same);
}
