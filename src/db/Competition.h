#ifndef COMPETITION_H
#define COMPETITION_H

#include "db/TuvoDBList.h"

#include <QDate>
#include <QString>

class TuvoDB;

/**
 * A competition ("Wettkampf"): the event at which sheets are judged, with its
 * date, place, organiser and name. A plain value, stored as a row of table
 * wettkampf; the master-data layer wraps its statements with change signals.
 */
class Competition
{
public:
    Competition();
    ~Competition();

    /** Invalid date, texts emptied, ID 0; dbError, extraText and sqlText stay. */
    void clear();
    /** A valid date and a non-empty place and name. */
    bool isValid() const;

    /** Builds the insert statement into sqlText and returns it. */
    QString sqlInsertOrReplace();
    /** Always stores a new row; the new row ID (or -1) is kept in ID and returned. */
    int insertInto(TuvoDB &db);
    /** Replaces the stored row; without an ID dbError becomes 9 and nothing runs. */
    bool updateIn(TuvoDB &db);

    static bool deleteById(TuvoDB &db, int id);
    static bool createTable(TuvoDB &db);
    /** The table has every column since its first version: nothing to do. */
    static bool upgradeTable(TuvoDB &db);
    /** Fills the list with the rows matching the filled fields of the filter (or all rows). */
    static bool selectCompetitions(TuvoDB &db, TuvoDBList<Competition> &list, const Competition *filter = nullptr);
    /** Exactly one row with that ID is copied into the competition; otherwise it is left unchanged. */
    static bool selectById(TuvoDB &db, Competition &competition, int id);

    /** Shared empty competitions for a sheet without competition and for the older printed sheet. */
    static Competition &emptyForSheets();
    static Competition &emptyForPrint();

    QDate Datum;
    QString Ort;
    QString Veranstalter;
    QString Name;
    QString extraText;
    quint32 dbError = 0;
    int ID = 0;
    QString sqlText;
};

#endif
