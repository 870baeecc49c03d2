#include "editors/ACAthleteSelectionTable.h"

#include "competition/ACTeam.h"
#include "competition/MeldeListeDB.h"

ACAthleteSelectionTable::ACAthleteSelectionTable(MeldeListeDB *db, int rows, QWidget *parent)
    : AthleteSelectionTable(db, rows, parent), m_meldeDb(db)
{ }

void ACAthleteSelectionTable::setSingleTeam(int ID)
{
    m_singleTeam = ID;
    m_singleClub = 0;
    readFromDB();
}

void ACAthleteSelectionTable::readFromDB()
{
    if (m_singleTeam == 0) {
        AthleteSelectionTable::readFromDB();
        return;
    }
    // Regular members and substitutes together, in line-up order.
    ACTeam team(m_meldeDb, nullptr, m_singleTeam);
    offer(team.athleteList(2));
}
