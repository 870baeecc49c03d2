#ifndef STARTERCOLUMNS_H
#define STARTERCOLUMNS_H

#include "db/TableSchema.h"

/** Table starter: one row per scoring sheet. */
const TableSchema &starterSchema();

/**
 * The query over every starter column followed by the columns of the sheet's
 * team (LEFT JOIN Teams); conditions and an order are appended to it.
 */
QString starterQueryStatement();

/** Positions in a row of starterQueryStatement(): the starter columns, then the team's. */
enum StarterQueryColumn {
    ColId = 0,
    ColVerein = 1,
    ColWbName = 2,
    ColS0 = 3,
    ColPrufsumme = 9,
    ColPbDatum = 10,
    ColPbOrt = 11,
    ColGender = 12,
    ColDiszi = 13,
    ColAk = 14,
    ColBest = 15,
    ColGiven = 16,
    ColU0 = 17,
    ColTeamId = 47,
    ColTeamBestDatum = 48,
    ColTeamBestOrt = 49,
    ColTeamBest = 50,
    ColTeamName = 51,
    ColTeamDiszi = 52,
    ColTeamEmail = 53,
    ColTeamS0 = 54,
    ColTeamR2 = 61,
    // Not part of the older query: tells a missing team row from one with empty values.
    ColTeamRowId = 62
};

#endif
