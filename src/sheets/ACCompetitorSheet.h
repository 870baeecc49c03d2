#ifndef ACCOMPETITORSHEET_H
#define ACCOMPETITORSHEET_H

#include "competition/ACCompetitorData.h"
#include "db/Competition.h"

#include <QObject>

class MeldeListeDB;
class ReglementDB;

/**
 * One competitor's scoring sheet seen in the setting of one competition: the
 * competitor's entry together with the entry-list database and the rule book
 * it is checked against. The sheet editor edits through it and hands it to
 * the exercise search panel, which reads the rule book and the exercise list.
 *
 * This is the sheet's core; the rule checks and the printed forms build on it.
 */
class ACCompetitorSheet : public QObject
{
    Q_OBJECT

public:
    /** An empty sheet (default competitor) on the database and rule book (neither owned, both may be null). */
    ACCompetitorSheet(MeldeListeDB *db, ReglementDB *reglement, const Competition &competition);
    /** The same, then setCompetitor with the given competitor. */
    ACCompetitorSheet(
        MeldeListeDB *db, const ACCompetitorData &competitor, ReglementDB *reglement, const Competition &competition);
    ~ACCompetitorSheet() override;
    Q_DISABLE_COPY(ACCompetitorSheet)

    /** Takes a copy of the competitor as the sheet's entry. */
    void setCompetitor(const ACCompetitorData &competitor);
    /** Copies the record into the sheet's competition. */
    void setCompetition(const Competition &competition);

    /** The entry-list database the sheet reads its line-up from; not owned. */
    MeldeListeDB *db = nullptr;
    /** The rule book the sheet is checked against; may be null; not owned. */
    ReglementDB *reglement = nullptr;
    /** The competition the sheet is seen in. */
    Competition competition;
    /** The sheet itself: entrant, discipline, age class, declared points and the 30 exercise slots. */
    ACCompetitorData competitor;
};

#endif
