#ifndef WERTUNGCOLUMNS_H
#define WERTUNGCOLUMNS_H

#include "db/TableSchema.h"

#include <QString>
#include <QVector>

/** Table of the judgements. */
extern const char *const WertungTable;
/** Table of the routine times of closed and broken-off judgements. */
extern const char *const ZeitenTable;

/**
 * What a column of table wertung holds. A new field is also a field of the
 * kept judgements of the program's end: their format, writer and reader are
 * described in judging/KeptJudgementFormat.h.
 */
enum class WertungField {
    ID,
    WbID,
    WettID,
    Startnummer,
    TimeStamp,
    State,
    Gericht,
    Ansager,
    Schreiber,
    Obmann,
    AbzugSchw,
    AbzugAusf,
    /** Field `part` (0 X ... 4 P) of mark row `row`. */
    Mark,
    /** Tactical entry `row` (0 ... 8): its running number, count and points. */
    TaktRow,
    TaktCount,
    TaktPoints
};

/** One column of table wertung: its name and type, and which value it carries. */
struct WertungColumn
{
    QString name;
    QString type;
    WertungField field;
    /** The mark row, or the tactical entry. */
    int row;
    /** The mark field 0 X, 1 W, 2 S, 3 O, 4 P. */
    int part;
    /** Store statements put a blank after the last value of each group. */
    bool groupEnd;
};

/**
 * The 197 columns of table wertung in stored order. Creating the table,
 * writing a judgement and reading one back all walk this list, so the
 * positions cannot drift apart.
 */
const QVector<WertungColumn> &wertungColumns();

/**
 * Table wertung as stored: the columns of wertungColumns() with their declared
 * types (the points of the first five tactical entries were always created
 * without a type, and get INT when an upgrade adds them) and the index on the
 * sheet.
 */
const TableSchema &wertungSchema();

/**
 * The statement that writes a whole judgement by position, its ID NULL for a
 * new one: INSERT OR REPLACE with parameter ?n for column n of wertungColumns().
 */
const char *wertungReplaceStatement();

/**
 * The statement that writes a stored judgement over its row, with the same
 * parameters: every column but ID and WbID is set, for the row whose ID is
 * ?1 and whose sheet is the one given. It changes no row when the judgement
 * is not stored on that sheet.
 */
const char *wertungUpdateStatement();

/** Table zeiten: the routine times of a judgement, keyed by the judgement's ID. */
const TableSchema &zeitenSchema();

/** Columns a new table is created with (up to E_O); the tactical ones come by upgrade. */
int wertungCreateColumnCount();

/** Tactical entries the table has room for. */
const int WertungTaktSlots = 9;

#endif
