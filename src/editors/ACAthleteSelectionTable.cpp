#include "editors/ACAthleteSelectionTable.h"

#include "competition/ACTeam.h"
#include "competition/MeldeListeDB.h"
#include "editors/EditorsLog.h"

ACAthleteSelectionTable::ACAthleteSelectionTable(MeldeListeDB *db, int rows, QWidget *parent)
    : AthleteSelectionTable(db, rows, parent), m_meldeDb(db)
{ }

void ACAthleteSelectionTable::setSingleTeam(int ID)
{
    const int team = m_singleTeam;
    const int club = m_singleClub;
    m_singleTeam = ID;
    m_singleClub = 0;
    // An offer that could not be read is still the one before: a later call reads again.
    if (!readFromDB()) {
        m_singleTeam = team;
        m_singleClub = club;
    }
}

bool ACAthleteSelectionTable::readFromDB()
{
    if (m_singleTeam == 0)
        return AthleteSelectionTable::readFromDB();
    if (!m_meldeDb) {
        offer(TuvoDBList<Athlete>());
        return true;
    }
    const TuvoLockWatch watch(m_meldeDb);
    // Regular members and substitutes together, in line-up order.
    ACTeam team(m_meldeDb, nullptr, m_singleTeam);
    const TuvoDBList<Athlete> members = team.athleteList(2);
    // The team reads a member it cannot read as missing: after a lock that is no answer.
    if (watch.metLock()) {
        qCDebug(zelmoEditors) << "team" << m_singleTeam << "not read again: the data file is held";
        return false;
    }
    offer(members);
    return true;
}
