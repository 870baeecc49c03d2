// The statements of table starter: one row per scoring sheet (ACCompetitorData).

#include "competition/ACCompetitorData.h"

#include "competition/CompetitionLog.h"
#include "competition/StarterColumns.h"
#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QDebug>
#include <QStringList>
#include <QVector>

const char *const ACCompetitorData::TableName = "starter";

namespace {

// The columns of the joined Teams row that a query reads after the starter columns.
const char *const joinedTeamColumns[] = { "BestDatum", "BestOrt", "Best", "Name", "Diszi", "Email", "s0", "s1", "s2",
    "s3", "s4", "s5", "r1", "r2", "ID" };

const int storedAthletes = 6;

QString table()
{
    return QString::fromLatin1(ACCompetitorData::TableName);
}

QString teamsTable()
{
    return QString::fromLatin1(ACTeamData::TableName);
}

QString quotedChar(char c)
{
    return sqlQuote(QString(QLatin1Char(c)));
}

QString addColumnStatement(const QString &name)
{
    return starterSchema().addColumnStatement(name);
}

// The positive athletes of the list, each once.
QList<int> distinctAthletes(const QList<int> &athletes)
{
    QList<int> result;
    for (int id : athletes) {
        if (id > 0 && !result.contains(id))
            result.append(id);
    }
    return result;
}

QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

// The WHERE conditions of a query by example.
QStringList filterConditions(const ACCompetitorData &filter)
{
    QStringList conditions;
    if (filter.ID != 0) {
        conditions.append(QStringLiteral("starter.ID = %1").arg(filter.ID));
        return conditions;
    }
    if (filter.team.ID >= 1) {
        conditions.append(QStringLiteral("starter.TeamID = %1").arg(filter.team.ID));
    } else {
        if (filter.getDisci() != 0)
            conditions.append(QStringLiteral("starter.Diszi = ") + quotedChar(disziChar(filter.getDisci())));
        const QList<int> athletes = distinctAthletes(filter.team.athletes);
        if (athletes.size() == 1) {
            conditions.append(QStringLiteral("starter.s0 = %1 ").arg(athletes.first()));
        } else if (athletes.isEmpty()) {
            // Joint-start sheets (negative club) pass every club filter.
            if (filter.clubID != 0)
                conditions.append(QStringLiteral("(starter.Verein = %1 OR starter.Verein < 0)").arg(filter.clubID));
            if (filter.getGender() != 0)
                conditions.append(QStringLiteral("starter.m_w = ") + quotedChar(geschlechtChar(filter.getGender())));
            if (filter.getAgeClass() != 0 && filter.given == 0)
                conditions.append(QStringLiteral("starter.AK = ") + quotedChar(akChar(filter.getAgeClass())));
        }
    }
    const int32_t checksum = static_cast<int32_t>(filter.figures.checksum());
    if (checksum != 0)
        conditions.append(QStringLiteral("starter.Prufsumme = %1").arg(checksum));
    if (!filter.name.isEmpty())
        conditions.append(QStringLiteral("starter.WbName = ") + sqlQuote(sqlSafe(filter.name)));
    return conditions;
}

// An index changes nothing for other readers of the file.
bool ensureIndexes(TuvoDB *db)
{
    for (const QString &statement : starterSchema().indexStatements()) {
        if (!db->exec(statement))
            return false;
    }
    return true;
}

} // namespace

const TableSchema &starterSchema()
{
    // The store statement names no columns, so CREATE, the upgrade, the
    // statement and the query all follow this order; u28, u29 and teamID came
    // later and are appended by the upgrade.
    static const TableSchema schema = [] {
        QVector<TableColumn> list;
        list.append({ QStringLiteral("ID"), QStringLiteral("INTEGER PRIMARY KEY") });
        list.append({ QStringLiteral("Verein"), QStringLiteral("INTEGER") });
        list.append({ QStringLiteral("WbName"), QStringLiteral("VARCHAR(32)") });
        for (int i = 0; i < 6; ++i)
            list.append({ QStringLiteral("s%1").arg(i), QStringLiteral("INTEGER") });
        list.append({ QStringLiteral("Prufsumme"), QStringLiteral("INTEGER") });
        list.append({ QStringLiteral("PbDatum"), QStringLiteral("INTEGER") });
        list.append({ QStringLiteral("PbOrt"), QStringLiteral("VARCHAR(32)") });
        list.append({ QStringLiteral("m_w"), QStringLiteral("CHAR") });
        list.append({ QStringLiteral("Diszi"), QStringLiteral("CHAR") });
        list.append({ QStringLiteral("AK"), QStringLiteral("CHAR") });
        list.append({ QStringLiteral("Bestleistung"), QStringLiteral("INTEGER") });
        list.append({ QStringLiteral("aufgestellt"), QStringLiteral("INTEGER") });
        for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
            list.append({ QStringLiteral("u%1").arg(i), QStringLiteral("CHAR(8)"), QString(), i >= 28 });
        list.append({ QStringLiteral("teamID"), QStringLiteral("INTEGER"), QString(), true });
        return TableSchema(QString::fromLatin1(ACCompetitorData::TableName), list,
            // Looking for a stored sheet with the same exercises (the import does it
            // for every sheet it reads) would otherwise scan the whole table.
            { { QStringLiteral("starter_Prufsumme"), QStringLiteral("Prufsumme") } });
    }();
    return schema;
}

QString starterQueryStatement()
{
    const QString teams = QString::fromLatin1(ACTeamData::TableName);
    QString sql = QStringLiteral("SELECT ") + starterSchema().columnList(true);
    for (const char *name : joinedTeamColumns)
        sql += QStringLiteral(", ") + teams + QLatin1Char('.') + QString::fromLatin1(name);
    return sql + QStringLiteral(" FROM %1 LEFT JOIN %2 ON %1.teamID =  %2.ID ").arg(starterSchema().name(), teams);
}

bool ACCompetitorData::createTable(TuvoDB *db)
{
    if (!db)
        return false;
    if (db->tableExists(table()))
        return upgradeTable(db);
    // Stop at the first failure: its reason is what the user is shown.
    return db->exec(starterSchema().createStatement()) && ACTeamData::createTable(db) && ensureIndexes(db);
}

bool ACCompetitorData::upgradeTable(TuvoDB *db)
{
    if (!db || !db->isOpen() || db->isReadProtected() || db->isWriteProtected())
        return true;
    if (!db->tableExists(table()))
        return false;
    QueryResult columns;
    db->getColumns(TableName, columns);
    bool result = true;
    bool skipTeamId = false;
    if (!columns.names.contains(QStringLiteral("u28"))) {
        qCDebug(zelmoCompetition) << "ALTE MELDELISTE";
        // Both always run; the table is usable only with both slots.
        for (const QString &name : { QStringLiteral("u28"), QStringLiteral("u29") }) {
            const QString sql = addColumnStatement(name);
            result = db->exec(sql) && result;
            qCDebug(zelmoSql) << sql;
        }
        skipTeamId = !result;
    }
    if (!skipTeamId && !columns.names.contains(QStringLiteral("teamID"))) {
        const QString sql = addColumnStatement(QStringLiteral("teamID"));
        result = db->exec(sql) && result;
        qCDebug(zelmoSql) << sql;
    }
    return result && ACTeamData::upgradeTable(db) && ensureIndexes(db);
}

QString ACCompetitorData::sqlInsertOrReplace()
{
    // One value per column of starterSchema(), in that order.
    QStringList values;
    values.append(ID < 1 ? QStringLiteral("NULL") : QString::number(ID));
    values.append(QString::number(clubID));
    values.append(sqlQuote(sqlSafe(name)));
    for (int i = 0; i < storedAthletes; ++i)
        values.append(QString::number(i < team.athletes.size() ? team.athletes.at(i) : 0));
    values.append(QString::number(static_cast<int32_t>(figures.checksum())));
    values.append(QString::number(dateToSeconds(team.bestDate)));
    values.append(sqlQuote(sqlSafe(team.bestPlace)));
    values.append(quotedChar(geschlechtChar(getGender())));
    values.append(quotedChar(disziChar(getDisci())));
    values.append(quotedChar(akChar(getAgeClass())));
    values.append(QString::number(team.bestValue));
    values.append(QString::number(given));
    for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
        values.append(sqlQuote(getFigure(i)));
    const QString teamId = QString::number(team.ID);
    Q_ASSERT(values.size() + 1 == starterSchema().columnCount());

    QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ").arg(table()) + values.join(QStringLiteral(", "))
        + QStringLiteral(",  ") + teamId + QStringLiteral("  ); ");
    // The team row always carries the personal best of its last stored sheet.
    if (team.ID > 0) {
        sql += QStringLiteral("UPDATE %1 SET BestDatum = %2, BestOrt = ")
                   .arg(teamsTable())
                   .arg(dateToSeconds(team.bestDate))
            + sqlQuote(sqlSafe(team.bestPlace))
            + QStringLiteral(", Best = %1 WHERE ID = %2;").arg(team.bestValue).arg(team.ID);
    }
    sqlText = sql;
    return sql;
}

bool ACCompetitorData::storeStatement(TuvoDB *db, const QString &sql, int *rowId)
{
    if (!db)
        return false;
    // The sheet row and the team row are two statements; without one
    // transaction a refused team update would leave the sheet written and
    // every retry would add another one.
    TuvoSavepoint savepoint(*db, "store_starter");
    if (!savepoint.isOpen())
        return false;
    int id = -1;
    if (!db->exec(sql, &id))
        return false;
    if (!savepoint.commit())
        return false;
    if (rowId)
        *rowId = id;
    return true;
}

int ACCompetitorData::insertInto(TuvoDB *db)
{
    ID = 0;
    const QString sql = sqlInsertOrReplace();
    int id = -1;
    ID = storeStatement(db, sql, &id) ? id : -1;
    return ID;
}

bool ACCompetitorData::updateIn(TuvoDB *db)
{
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        return false;
    }
    const QString sql = sqlInsertOrReplace();
    return storeStatement(db, sql);
}

bool ACCompetitorData::getACCompetitors(
    TuvoDB *db, TuvoDBList<ACCompetitorData> &list, const ACCompetitorData *filter, int order)
{
    list.clear();
    QString sql = starterQueryStatement();
    QList<int> filterAthletes;
    if (filter) {
        const QStringList conditions = filterConditions(*filter);
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        // A sheet asked for by ID is returned whatever else the filter holds.
        if (filter->ID == 0)
            filterAthletes = distinctAthletes(filter->team.athletes);
    }
    sql += ACCompetitorData::orderClause(order);

    QueryResult result;
    if (!db || !db->select(sql, result)) {
        qCDebug(zelmoCompetition) << "getStarter failed: " << (db ? db->errorText() : QString());
        return false;
    }

    // Several filter athletes select the sheets of exactly that line-up, in any order.
    ACTeamData lineUp;
    lineUp.athletes = filterAthletes;
    ACCompetitorData record;
    for (int row = 0; row < result.rowCount(); ++row) {
        auto value = [&](int column) { return result.value(row, column); };
        record.clear();
        record.ID = stringToInt(value(ColId));
        record.clubID = stringToInt(value(ColVerein));
        record.setName(value(ColWbName));
        for (int i = 0; i < storedAthletes; ++i)
            record.team.addAthlete(stringToInt(value(ColS0 + i)));
        record.team.bestDate = secondsToDate(stringToInt64(value(ColPbDatum)));
        record.setPbPlace(value(ColPbOrt));
        record.team.gender = geschlechtFromString(value(ColGender));
        record.team.diszi = disziFromString(value(ColDiszi));
        record.team.ak = akFromString(value(ColAk));
        record.team.bestValue = static_cast<quint16>(stringToInt(value(ColBest)) & 0xFFFF);
        record.given = stringToInt(value(ColGiven));
        for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
            record.ACCompetitorData::setFigure(i, value(ColU0 + i));
        record.team.ID = stringToInt(value(ColTeamId));

        // A sheet whose team row is gone keeps its own personal best and name.
        const bool teamRowExists = !value(ColTeamRowId).isEmpty();
        if (record.team.ID > 0 && teamRowExists) {
            record.team.bestDate = secondsToDate(stringToInt64(value(ColTeamBestDatum)));
            record.setPbPlace(value(ColTeamBestOrt));
            record.team.bestValue = static_cast<quint16>(stringToInt(value(ColTeamBest)) & 0xFFFF);
            record.team.setName(value(ColTeamName));
            const int teamDiszi = stringToInt(value(ColTeamDiszi));
            if (teamDiszi > 0) {
                record.team.diszi = teamDiszi;
                record.team.Email = value(ColTeamEmail);
                // Team members who do not ride this sheet are its substitutes.
                for (int column = ColTeamS0; column <= ColTeamR2; ++column)
                    record.team.addSubstitute(stringToInt(value(column)));
            } else {
                record.team.ID = 0;
            }
        }

        if (filterAthletes.size() < 2) {
            list.append(record);
        } else if (lineUp.hasSameRegulars(record.team)) {
            if (filterAthletes != record.team.athletes)
                qCDebug(zelmoCompetition) << "ACCompetitorData::getACCompetitors team filter:" << idList(filterAthletes)
                                          << idList(record.team.athletes);
            list.append(record);
        }
    }
    return true;
}

QList<int> ACCompetitorData::getStarterIds(TuvoDB *db)
{
    QList<int> ids;
    QueryResult result;
    if (!db || !db->select(QStringLiteral("SELECT ID FROM %1 ORDER by ID;").arg(table()), result))
        return ids;
    for (const QStringList &row : qAsConst(result.rows)) {
        if (row.size() == 1)
            ids.append(stringToInt(row.first()));
    }
    return ids;
}

QString ACCompetitorData::orderClause(int order)
{
    // Teams has columns Diszi too: the bare name would be ambiguous in the join.
    switch (order) {
    case ACCompetitorData::OrderDiszi:
        return QStringLiteral(" ORDER BY starter.Diszi;");
    case ACCompetitorData::OrderAgeClass:
        return QStringLiteral(" ORDER BY starter.AK;");
    case ACCompetitorData::OrderGiven:
        return QStringLiteral(" ORDER BY aufgestellt;");
    case ACCompetitorData::OrderBest:
        return QStringLiteral(" ORDER BY Bestleistung;");
    case ACCompetitorData::OrderIdAscending:
        return QStringLiteral(" ORDER BY starter.ID ASC;");
    case ACCompetitorData::OrderIdDescending:
        return QStringLiteral(" ORDER BY starter.ID DESC;");
    default:
        return QStringLiteral(" ;");
    }
}
