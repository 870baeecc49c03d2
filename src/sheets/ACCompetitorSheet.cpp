#include "sheets/ACCompetitorSheet.h"

ACCompetitorSheet::ACCompetitorSheet(MeldeListeDB *db, ReglementDB *reglement, const Competition &competition)
    : db(db), reglement(reglement), competition(competition)
{ }

ACCompetitorSheet::ACCompetitorSheet(
    MeldeListeDB *db, const ACCompetitorData &competitor, ReglementDB *reglement, const Competition &competition)
    : ACCompetitorSheet(db, reglement, competition)
{
    setCompetitor(competitor);
}

ACCompetitorSheet::~ACCompetitorSheet() = default;

void ACCompetitorSheet::setCompetitor(const ACCompetitorData &competitor)
{
    this->competitor = competitor;
}

void ACCompetitorSheet::setCompetition(const Competition &competition)
{
    this->competition = competition;
}
