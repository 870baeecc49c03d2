/*
 * Stores ACTeamData records in the Teams table of a TuvoDB and converts them to and from the older
 * Starter_t sheet record. One schema in column order serves CREATE, the column upgrade and the
 * positional INSERT OR REPLACE that sqlInsertOrReplace builds, and teamFromRow reads SELECT * rows
 * back by the same positions. insertInto and updateIn both go through that statement, while
 * updateBestIn writes only the personal best, guarded by the stored date. selectById reads a
 * positive ID with a kept statement bound to the key, and selectTeams builds its WHERE from the
 * set fields of a filter record. The INSERT supplies a value for every column, so createTable or
 * upgradeTable must have run on the file before teams are written.
 */
#include "competition/ACTeamData.h"

#include "competition/CompetitionLog.h"
#include "competition/Starter_t.h"
#include "db/DbLog.h"
#include "db/TableSchema.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"
#include "rulebook/ReglementDB.h"

#include <QDebug>
#include <QStringList>

const char *const ACTeamData::TableName = "Teams";

namespace {

// Table Teams. The INSERT names no columns, so CREATE, the upgrade, the
// statement and the reader all follow this order; m_w to Email came later and
// are appended by the upgrade.
const TableSchema &schema()
{
    // The order of these entries is the order of the values in sqlInsertOrReplace and of the
    // positions in TeamColumn: s0 to s5 hold the six athlete places, and r1 and r2, the
    // substitutes, come after ak rather than next to the athletes.
    static const TableSchema table(QString::fromLatin1(ACTeamData::TableName),
        {
            { QStringLiteral("ID"), QStringLiteral("INTEGER PRIMARY KEY") },
            { QStringLiteral("s0"), QStringLiteral("INTEGER") },
            { QStringLiteral("s1"), QStringLiteral("INTEGER") },
            { QStringLiteral("s2"), QStringLiteral("INTEGER") },
            { QStringLiteral("s3"), QStringLiteral("INTEGER") },
            { QStringLiteral("s4"), QStringLiteral("INTEGER") },
            { QStringLiteral("s5"), QStringLiteral("INTEGER") },
            { QStringLiteral("Diszi"), QStringLiteral("CHAR") },
            { QStringLiteral("Name"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("UCIName"), QStringLiteral("VARCHAR(4)") },
            { QStringLiteral("BestDatum"), QStringLiteral("INTEGER") },
            { QStringLiteral("BestOrt"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Best"), QStringLiteral("INTEGER") },
            { QStringLiteral("m_w"), QStringLiteral("CHAR"), QString(), true },
            { QStringLiteral("ak"), QStringLiteral("CHAR"), QString(), true },
            { QStringLiteral("r1"), QStringLiteral("INTEGER"), QString(), true },
            { QStringLiteral("r2"), QStringLiteral("INTEGER"), QString(), true },
            { QStringLiteral("Email"), QStringLiteral("VARCHAR(32)"), QString(), true },
        });
    return table;
}

// Positions of the columns in a row of SELECT * FROM Teams.
enum TeamColumn {
    // Positions 1 to 6 are s0 to s5; they have no name here and reach the default branch of
    // teamFromRow.
    ColId = 0,
    ColDiszi = 7,
    ColName = 8,
    ColUciName = 9,
    ColBestDatum = 10,
    ColBestOrt = 11,
    ColBest = 12,
    ColGender = 13,
    ColAk = 14,
    ColR1 = 15,
    ColR2 = 16,
    ColEmail = 17
};

// These match the columns s0 to s5 and r1, r2: only the first six athletes and first two
// substitutes are written, and empty places are written as 0.
const int storedAthletes = 6;
const int storedSubstitutes = 2;

QString table()
{
    return QString::fromLatin1(ACTeamData::TableName);
}

QString addColumnStatement(const char *name)
{
    return schema().addColumnStatement(QLatin1String(name));
}

// Gender and age class are each stored as one quoted character, made by geschlechtChar and akChar.
QString quotedChar(char c)
{
    return sqlQuote(QString(QLatin1Char(c)));
}

} // namespace

ACTeamData::ACTeamData(const TeamDataBase &base) : TeamDataBase(base)
{ }

void ACTeamData::clear()
{
    TeamDataBase::clear();
    bestDate = QDate();
    bestPlace.clear();
    bestValue = 0;
    Email.clear();
}

// The team size comes from the rule book for the discipline alone. Because maxAthletes returns the
// same value, a team must have exactly that many athletes.
int ACTeamData::minAthletes() const
{
    return ReglementDB::athletesPerDiszi(diszi);
}

int ACTeamData::maxAthletes() const
{
    return minAthletes();
}

// Half the team minus one may be substitutes: 4 athletes allow 1 substitute, 6 allow 2, and 3 give
// 3 / 2 - 1 = 0. Teams of 2 or fewer allow none.
int ACTeamData::maxSubstitutes() const
{
    const int most = maxAthletes();
    return most <= 2 ? 0 : most / 2 - 1;
}

void ACTeamData::debugPrint() const
{
    TeamDataBase::debugPrint();
    qCDebug(zelmoCompetition) << "ACTeamData: PbBest" << bestDate << bestPlace << bestValue;
    qCDebug(zelmoCompetition) << "ACTeamData: Email:" << Email;
}

bool ACTeamData::operator==(const ACTeamData &other) const
{
    return TeamDataBase::operator==(other) && bestValue == other.bestValue && bestDate == other.bestDate
        && bestPlace == other.bestPlace && Email == other.Email;
}

QString ACTeamData::sqlInsertOrReplace()
{
    QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + table() + QStringLiteral(" VALUES ( ");
    // NULL in an INTEGER PRIMARY KEY column makes SQLite pick a new row ID, so a team without an
    // ID is added as a new row. A positive ID replaces the row with that ID.
    sql += ID < 1 ? QStringLiteral("NULL") : QString::number(ID);
    for (int i = 0; i < storedAthletes; ++i)
        sql += QStringLiteral(", ") + QString::number(i < athletes.size() ? athletes.at(i) : 0);
    sql += QStringLiteral(", ") + QString::number(diszi);
    sql += QStringLiteral(", ") + sqlQuote(sqlSafe(Name));
    sql += QStringLiteral(", ") + sqlQuote(sqlSafe(UCIName));
    // The date is stored as seconds. An invalid date goes through dateToSeconds, and updateBestIn
    // treats a stored 0 as no date.
    sql += QStringLiteral(", ") + QString::number(dateToSeconds(bestDate));
    sql += QStringLiteral(", ") + sqlQuote(sqlSafe(bestPlace));
    sql += QStringLiteral(", ") + QString::number(bestValue);
    sql += QStringLiteral(", ") + quotedChar(geschlechtChar(gender));
    sql += QStringLiteral(", ") + quotedChar(akChar(ak));
    // The substitutes follow gender and age class here, because r1 and r2 were added to the table
    // after those columns.
    for (int i = 0; i < storedSubstitutes; ++i)
        sql += QStringLiteral(", ") + QString::number(i < substitutes.size() ? substitutes.at(i) : 0);
    sql += QStringLiteral(", ") + sqlQuote(sqlSafe(Email));
    sql += QStringLiteral(" );");
    sqlText = sql;
    qCDebug(zelmoSql) << sql;
    return sql;
}

int ACTeamData::insertInto(TuvoDB *db)
{
    // Resetting ID first makes the statement write NULL, so an existing row with the old ID is
    // never replaced. db->insert gives back the new row ID, which is kept in ID.
    ID = 0;
    const QString sql = sqlInsertOrReplace();
    ID = db ? db->insert(sql) : -1;
    return ID;
}

bool ACTeamData::updateIn(TuvoDB *db)
{
    // Writing the whole row with its ID replaces every column, and it recreates the row if it has
    // been deleted meanwhile.
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        return false;
    }
    const QString sql = sqlInsertOrReplace();
    return db && db->exec(sql);
}

bool ACTeamData::updateBestIn(TuvoDB *db, bool &taken)
{
    taken = false;
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        return false;
    }
    // A best without a date leaves the row alone and reports success with taken still false.
    if (!bestDate.isValid())
        return true;
    // No date is stored as 0; the condition reads the row as it is when the statement runs.
    static const QByteArray sql = QStringLiteral("UPDATE %1 SET BestDatum = ?1, BestOrt = ?2, Best = ?3 WHERE ID = ?4 "
                                                 "AND (BestDatum IS NULL OR BestDatum = 0 OR BestDatum < ?1);")
                                      .arg(table())
                                      .toUtf8();
    // changes counts the rows the UPDATE altered. It stays 0 when the row is gone or already holds
    // a date at or after this one: with equal seconds, BestDatum < ?1 fails.
    int changes = 0;
    if (!db
        || !db->exec(sql.constData(),
            { SqlValue(dateToSeconds(bestDate)), SqlValue(sqlSafe(bestPlace)), SqlValue(bestValue), SqlValue(ID) },
            nullptr, &changes))
        return false;
    taken = changes > 0;
    return true;
}

bool ACTeamData::deleteById(TuvoDB *db, int id)
{
    // Only ID 0 and a missing database are turned away. The statement itself reports success even
    // when no row had that ID.
    if (id == 0 || !db)
        return false;
    return db->exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(table()).arg(id));
}

namespace {

// A Teams row read by SELECT *, in the table's column order.
ACTeamData teamFromRow(const QStringList &row)
{
    // Each value goes to a field by its position. A row with fewer columns, such as one from a
    // table not yet upgraded, leaves the later fields at their defaults.
    ACTeamData team;
    for (int c = 0; c < row.size(); ++c) {
        const QString &value = row.at(c);
        switch (c) {
        case ColId:
            team.ID = stringToInt(value);
            break;
        case ColDiszi:
            team.diszi = stringToInt(value);
            break;
        case ColName:
            team.Name = value;
            break;
        case ColUciName:
            team.UCIName = value;
            break;
        case ColBestDatum:
            team.bestDate = secondsToDate(stringToInt64(value));
            break;
        case ColBestOrt:
            team.bestPlace = value;
            break;
        case ColBest:
            // The column may hold any integer, and only its low 16 bits are kept: 70000 becomes
            // 70000 - 65536 = 4464.
            team.bestValue = static_cast<quint16>(stringToInt(value) & 0xFFFF);
            break;
        case ColGender:
            team.gender = geschlechtFromString(value);
            break;
        case ColAk:
            team.ak = akFromString(value);
            break;
        case ColR1:
        case ColR2:
            team.moveToSubstitutes(stringToInt(value));
            break;
        case ColEmail:
            team.Email = value;
            break;
        default:
            // s0 to s5; addAthlete skips empty places, so the line-up closes up.
            team.addAthlete(stringToInt(value));
            break;
        }
    }
    return team;
}

} // namespace

// Each condition starts with a space and all are joined with AND. A filter with discipline 0, no
// positive athlete and an ID below 1 adds no WHERE, so it selects every team, just as no filter
// does.
bool ACTeamData::selectTeams(TuvoDB *db, TuvoDBList<ACTeamData> &list, const ACTeamData *filter)
{
    list.clear();
    QString sql = QStringLiteral("SELECT * FROM %1").arg(table());
    if (filter) {
        QStringList conditions;
        if (filter->diszi != 0)
            conditions.append(QStringLiteral(" Diszi = %1").arg(filter->diszi));
        // A filter athlete must stand at the very same position of the stored team.
        for (int i = 0; i < filter->athletes.size(); ++i) {
            if (filter->athletes.at(i) > 0)
                conditions.append(QStringLiteral(" s%1 = %2").arg(i).arg(filter->athletes.at(i)));
        }
        if (filter->ID > 0)
            conditions.append(QStringLiteral(" ID = %1").arg(filter->ID));
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    sql += QLatin1Char(';');

    QueryResult result;
    if (!db || !db->select(sql, result))
        return false;
    for (const QStringList &row : qAsConst(result.rows))
        list.append(teamFromRow(row));
    return true;
}

bool ACTeamData::selectByDiszi(TuvoDB *db, TuvoDBList<ACTeamData> &list, DISZIPLINART diszi)
{
    ACTeamData filter;
    filter.diszi = diszi;
    return selectTeams(db, list, &filter);
}

bool ACTeamData::selectById(TuvoDB *db, ACTeamData &team, int id)
{
    if (id == 0) {
        team.clear();
        return false;
    }
    // For a positive ID the row read by key is taken as is. A failed read leaves the record
    // cleared.
    if (id > 0) {
        // A sheet's team is read for every sheet an import checks: a kept statement with the key bound.
        static const QByteArray sql = QStringLiteral("SELECT * FROM %1 WHERE ID = ?;").arg(table()).toUtf8();
        QStringList row;
        if (db && db->selectRowByKey(sql.constData(), id, row)) {
            team = teamFromRow(row);
            return true;
        }
        team.clear();
        return false;
    }
    ACTeamData filter;
    filter.ID = id;
    TuvoDBList<ACTeamData> list;
    if (selectTeams(db, list, &filter) && list.size() == 1) {
        team = list.first();
        return true;
    }
    team.clear();
    return false;
}

bool ACTeamData::createTable(TuvoDB *db)
{
    if (!db)
        return false;
    // Because an existing table goes to the upgrade, createTable is also the entry point for files
    // made by older versions.
    if (db->tableExists(table()))
        return upgradeTable(db);
    return db->exec(schema().createStatement());
}

bool ACTeamData::upgradeTable(TuvoDB *db)
{
    if (!db || !db->tableExists(table()))
        return false;
    QueryResult columns;
    db->getColumns(TableName, columns);
    // m_w, ak, r1 and r2 were added together, so a missing m_w means all four are missing.
    if (!columns.names.contains(QStringLiteral("m_w"))) {
        qCDebug(zelmoCompetition) << "ALTE MELDELISTE update TEAMS";
        // All four run; any failure leaves the table unusable for the positional INSERT.
        bool ok = true;
        for (const char *name : { "m_w", "ak", "r1", "r2" })
            ok = db->exec(addColumnStatement(name)) && ok;
        if (!ok)
            return false;
    }
    // Email is checked on its own so that a table that already has m_w to r2 gets only that one
    // column.
    if (!columns.names.contains(QStringLiteral("Email"))) {
        qCDebug(zelmoCompetition) << "ALTE MELDELISTE update TEAMS";
        return db->exec(addColumnStatement("Email"));
    }
    return true;
}

void ACTeamData::toStarter(Starter_t &starter) const
{
    // Places beyond the team's athletes are filled with 0. The substitutes, UCIName and Email have
    // no field in this record and are not written.
    for (int i = 0; i < Starter_t::AthleteCount; ++i)
        starter.athlete(i) = i < athletes.size() ? athletes.at(i) : 0;
    starter.Diszi = diszi;
    starter.m_w = gender;
    starter.AK = ak;
    // Name and place are cut to the size of the fixed fields of the record.
    toUtf8Buf(starter.WbName, Name, int(sizeof starter.WbName));
    // The older record keeps 32-bit seconds; dates after 2038 do not fit there.
    starter.PbDatum = static_cast<int32_t>(dateToSeconds(bestDate));
    toUtf8Buf(starter.PbOrt, bestPlace, int(sizeof starter.PbOrt));
    starter.Bestleistung = bestValue;
}

void ACTeamData::fromStarter(const Starter_t &starter)
{
    // clear() would reset the ID, so the ID is saved first and put back, which lets the sheet
    // record refill a team that is already stored.
    const int id = ID;
    clear();
    ID = id;
    // Each place of the record is offered in turn, and empty places do not add an athlete.
    for (int i = 0; i < Starter_t::AthleteCount; ++i)
        addAthlete(starter.athlete(i));
    diszi = starter.Diszi;
    setName(fromUtf8OrLatin1(starter.WbName, int(sizeof starter.WbName)));
    bestDate = secondsToDate(starter.PbDatum);
    bestPlace = fromUtf8OrLatin1(starter.PbOrt, int(sizeof starter.PbOrt));
    bestValue = starter.Bestleistung;
    gender = starter.m_w;
    ak = starter.AK;
}
