#ifndef SPORTLERTABLE_H
#define SPORTLERTABLE_H

#include "db/Athlete.h"
#include "db/TuvoDBList.h"

#include <QString>
#include <QStringList>

class TuvoDB;

/**
 * The SQL of table sportler, where every person of a data file lives:
 * create, upgrade of older layouts, queries, reads and deletes of Athlete
 * records. The master-data layer wraps these with its signals and error
 * texts; the functions only run the statements on the database given.
 */
class SportlerTable
{
public:
    static const char tableName[];

    /** Sort orders of querySportler. */
    enum SortOrder { UNSORTED = 0, BY_NACHNAME = 1, BY_VEREIN = 2, BY_JAHRGANG = 3 };

    /** Upgrades an existing table, else creates it; true on success. */
    static bool createSportlerTable(TuvoDB &db);
    /**
     * Appends the columns that older files lack; when the attribute column is
     * new, marks every stored person as athlete and tells the user (through
     * MessageSeam, once the open's check is kept: TuvoDB::afterCheck). True
     * when every statement run succeeded.
     */
    static bool upgradeSportlerTable(TuvoDB &db);
    /** Deletes the person with that ID; ID 0 runs nothing and answers false. */
    static bool deleteSportler(TuvoDB &db, int id);
    /** Deletes every person in one named transaction. */
    static bool removeAllSportler(TuvoDB &db);

    /** The query statement: attribute set, the filled fields of the filter (may be null), sort order. */
    static QString queryStatement(const Athlete *filter, quint32 attributes, int sortOrder);
    /** Empties the list, then appends one Athlete per row of the query, in its order. */
    static bool querySportler(
        TuvoDB &db, TuvoDBList<Athlete> &list, const Athlete *filter, quint32 attributes, int sortOrder);
    /** Reads the person with that ID; true only for exactly one row, the record is untouched otherwise. */
    static bool readSportler(TuvoDB &db, Athlete &record, int id);
    /** A fresh Athlete filled from a row of SELECT * by column position. */
    static Athlete fromRow(const QStringList &row);
};

#endif
