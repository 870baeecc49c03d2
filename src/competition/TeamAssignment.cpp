// Giving a new team the existing sheets of its athletes: the write goes through
// the entry-list layer, so its hook and the judgement guard apply.

#include "competition/ACCompetitorData.h"

#include "competition/CompetitionLog.h"
#include "competition/MeldeListeDB.h"

#include <QDebug>

int ACCompetitorData::assignCompetitorsToTeam(MeldeListeDB *db, ACTeamData &team)
{
    if (!db || team.ID <= 0)
        return -1;
    // Without regular athletes the filter would select every sheet of the discipline.
    bool hasAthlete = false;
    for (int athlete : team.athletes)
        hasAthlete = hasAthlete || athlete > 0;
    if (!hasAthlete) {
        qCDebug(zelmoCompetition, "ACCompetitorData::assignCompetitorsToTeam team %d has no athletes", team.ID);
        return 0;
    }
    ACCompetitorData filter;
    filter.team.addAthletes(team.athletes);
    filter.setDisci(team.diszi, true);
    TuvoDBList<ACCompetitorData> sheets;
    ACCompetitorData::getACCompetitors(db, sheets, &filter, 0);
    int withTeam = 0;
    int assigned = 0;
    for (ACCompetitorData &sheet : sheets) {
        if (sheet.team.ID != 0) {
            ++withTeam;
            continue;
        }
        sheet.team.ID = team.ID;
        if (db->updateCompetitor(sheet))
            ++assigned;
    }
    qCDebug(zelmoCompetition, "ACCompetitorData::assignCompetitorsToTeam %d found, %d withTeam, %d assigned",
        int(sheets.size()), withTeam, assigned);
    return assigned;
}
