#ifndef ACATHLETESELECTIONTABLE_H
#define ACATHLETESELECTIONTABLE_H

#include "editors/AthleteSelectionTable.h"

class MeldeListeDB;

/**
 * The line-up table of the scoring-sheet editor: an athlete table that can
 * also offer exactly the regular members and substitutes of one team, in the
 * team's line-up order.
 */
class ACAthleteSelectionTable : public AthleteSelectionTable
{
    Q_OBJECT

public:
    /** Teams are read through the entry-list layer, so the database must be one. */
    ACAthleteSelectionTable(MeldeListeDB *db, int rows, QWidget *parent = nullptr);
    Q_DISABLE_COPY(ACAthleteSelectionTable)

    /** The team whose members are offered; 0 when the offer is not a team's. */
    int singleTeam() const { return m_singleTeam; }

public slots:
    /** Offers that team's members (0: the club rule) and clears the club; an offer not read stays as it was. */
    void setSingleTeam(int ID);
    bool readFromDB() override;

private:
    MeldeListeDB *m_meldeDb;
    int m_singleTeam = 0;
};

#endif
