/*
 * Stores a competition as a row of table wettkampf and reads rows back into Competition values.
 * Writes build a single INSERT OR REPLACE statement holding the ID, the date as seconds and the
 * three texts. Reads take SELECT * rows by position, so the column order in createTable,
 * sqlInsertOrReplace and selectCompetitions must stay the same. selectById and the shared empty
 * values build on these.
 */
#include "db/Competition.h"

#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QDebug>

namespace {

const char tableName[] = "wettkampf";

// Older files may hold small numbers here; only values this far from 0 are dates.
const qint64 minDateSeconds = 3000;

} // namespace

Competition::Competition()
{
    clear();
}

Competition::~Competition() = default;

void Competition::clear()
{
    // QDate() is invalid, so a cleared competition fails isValid and is written with a NULL date.
    Datum = QDate();
    Ort.clear();
    Veranstalter.clear();
    Name.clear();
    ID = 0;
}

bool Competition::isValid() const
{
    // The organiser is not required; a competition without one is still valid.
    return Datum.isValid() && !Ort.isEmpty() && !Name.isEmpty();
}

QString Competition::sqlInsertOrReplace()
{
    QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ").arg(QLatin1String(tableName));
    // An ID below 1 writes NULL, so the database assigns a new row ID; a positive ID replaces that
    // row.
    sql += ID < 1 ? QStringLiteral("NULL") : QString::number(ID);
    // An unknown date is stored as NULL; 1970-01-01 becomes 0 and so reads back as no date.
    sql += Datum.isValid() ? QStringLiteral(", ") + QString::number(dateToSeconds(Datum)) : QStringLiteral(", NULL");
    // The texts follow the date in column order Ort, Veranstalter, Name, each passed through
    // sqlSafe and quoted.
    for (const QString *text : { &Ort, &Veranstalter, &Name })
        sql += QStringLiteral(", ") + sqlQuote(sqlSafe(*text));
    sql += QStringLiteral(" );");
    sqlText = sql;
    return sqlText;
}

int Competition::insertInto(TuvoDB &db)
{
    // With ID 0 the statement asks for a new row.
    ID = 0;
    ID = db.insert(sqlInsertOrReplace());
    return ID;
}

bool Competition::updateIn(TuvoDB &db)
{
    // Runs no statement without a stored ID, so an update can never turn into an insert.
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        return false;
    }
    return db.exec(sqlInsertOrReplace());
}

bool Competition::deleteById(TuvoDB &db, int id)
{
    // Only id 0 is refused; a negative id still runs the DELETE.
    if (id == 0)
        return false;
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(tableName)).arg(id));
}

bool Competition::createTable(TuvoDB &db)
{
    // Column order: ID, Datum as integer seconds, Ort, Veranstalter, Name, which the positional
    // reads below rely on.
    return db.exec(QStringLiteral("CREATE TABLE %1 ( ID INTEGER PRIMARY KEY,Datum INTEGER,Ort VARCHAR(32),"
                                  "Veranstalter VARCHAR(32),Name VARCHAR(32) ) ;")
                       .arg(QLatin1String(tableName)));
}

bool Competition::upgradeTable(TuvoDB &)
{
    return true;
}

bool Competition::selectCompetitions(TuvoDB &db, TuvoDBList<Competition> &list, const Competition *filter)
{
    list.clear();
    QString sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tableName));
    if (filter) {
        QStringList conditions;
        if (filter->ID != 0)
            conditions << QStringLiteral(" ID = %1").arg(filter->ID);
        if (!filter->Ort.isEmpty())
            conditions << QStringLiteral(" Ort = ") + sqlQuote(sqlSafe(filter->Ort));
        if (!filter->Name.isEmpty())
            conditions << QStringLiteral(" Name = ") + sqlQuote(sqlSafe(filter->Name));
        if (!filter->Veranstalter.isEmpty())
            conditions << QStringLiteral(" Veranstalter = ") + sqlQuote(sqlSafe(filter->Veranstalter));
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE") + conditions.join(QStringLiteral(" AND"));
    }
    sql += QLatin1Char(';');

    QueryResult result;
    if (!db.select(sql, result)) {
        qCDebug(zelmoDb) << "selectCompetitions failed:" << db.errorText();
        return false;
    }
    for (const QStringList &row : qAsConst(result.rows)) {
        Competition competition;
        // Columns are taken by position in the order createTable defines.
        competition.ID = stringToInt(row.value(0));
        // Read wide: dates from 2038 on do not fit 32 bits.
        const qint64 seconds = stringToInt64(row.value(1));
        // A stored 2999 or -2999 leaves Datum invalid, while 3000 and beyond are read as dates.
        if (seconds >= minDateSeconds || seconds <= -minDateSeconds)
            competition.Datum = secondsToDate(seconds);
        competition.Ort = row.value(2);
        competition.Veranstalter = row.value(3);
        competition.Name = row.value(4);
        list.append(competition);
    }
    return true;
}

bool Competition::selectById(TuvoDB &db, Competition &competition, int id)
{
    if (id == 0)
        return false;
    Competition filter;
    filter.ID = id;
    TuvoDBList<Competition> list;
    // A failed select or any row count other than one leaves the competition unchanged.
    if (!selectCompetitions(db, list, &filter) || list.size() != 1)
        return false;
    competition = list.first();
    return true;
}

Competition &Competition::emptyForSheets()
{
    // Each function has its own static object, so a change made through one reference is seen by
    // every later caller of that function, but not through the other.
    static Competition empty;
    return empty;
}

Competition &Competition::emptyForPrint()
{
    static Competition empty;
    return empty;
}
