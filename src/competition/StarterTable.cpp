// The statements of table starter: one row per scoring sheet (ACCompetitorData).

#include "competition/ACCompetitorData.h"

#include "competition/CompetitionLog.h"
#include "competition/SheetFilter.h"
#include "competition/StarterColumns.h"
#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QDebug>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <limits>
#include <utility>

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

SqlValue text(const QString &value)
{
    return SqlValue(value);
}

SqlValue charText(char c)
{
    return SqlValue(QString(QLatin1Char(c)));
}

// The store of a sheet row, its values bound in the order of starterSchema():
// an import stores thousands of sheets, each through the same kept statement.
const char *storeRowStatement()
{
    static const QByteArray sql = [] {
        QStringList parameters;
        for (int i = 1; i <= starterSchema().columnCount(); ++i)
            parameters.append(QStringLiteral("?%1").arg(i));
        return (QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ").arg(table())
            + parameters.join(QStringLiteral(", ")) + QStringLiteral(" );"))
            .toUtf8();
    }();
    return sql.constData();
}

const char *teamBestStatement()
{
    static const QByteArray sql = QStringLiteral("UPDATE %1 SET BestDatum = ?1, BestOrt = ?2, Best = ?3 WHERE ID = ?4;")
                                      .arg(teamsTable())
                                      .toUtf8();
    return sql.constData();
}

QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

// Where a query row holds a sheet's name and line-up: the starter's own
// columns, then those of the joined Teams row in the order of joinedTeamColumns.
struct LineUpColumns
{
    int wbName;
    int s0;
    int pbDatum;
    int pbOrt;
    int gender;
    int diszi;
    int ak;
    int best;
    int teamId;
    int teamFirst;
};

const LineUpColumns sheetQueryColumns { ColWbName, ColS0, ColPbDatum, ColPbOrt, ColGender, ColDiszi, ColAk, ColBest,
    ColTeamId, ColTeamBestDatum };

// Positions within the joined Teams columns.
enum JoinedTeamColumn {
    TeamBestDatum,
    TeamBestOrt,
    TeamBest,
    TeamName,
    TeamDiszi,
    TeamEmail,
    TeamS0,
    TeamR2 = 13,
    TeamRowId
};

// A row of a text query, read like a QueryRow.
struct ResultRow
{
    const QueryResult &result;
    int row;

    QString text(int column) const { return result.value(row, column); }
    bool isEmpty(int column) const { return text(column).isEmpty(); }
    int toInt(int column) const { return stringToInt(text(column)); }
    qint64 toInt64(int column) const { return stringToInt64(text(column)); }
};

// A sheet's team read as getACCompetitors reads it into the sheet record: the
// sheet's name is its team's name until a team row names it.
struct LineUpTeam
{
    ACTeamData &team;

    void setName(const QString &text) { team.setName(text); }
    void setPbPlace(QString text) { team.bestPlace = sqlSafe(std::move(text)); }
};

// Reads the sheet's name and its own line-up and personal best into the record.
template<typename Record, typename Row> void readOwnLineUp(Record &record, const Row &row, const LineUpColumns &at)
{
    record.setName(row.text(at.wbName));
    for (int i = 0; i < storedAthletes; ++i)
        record.team.addAthlete(row.toInt(at.s0 + i));
    record.team.bestDate = secondsToDate(row.toInt64(at.pbDatum));
    record.setPbPlace(row.text(at.pbOrt));
    record.team.gender = geschlechtFromString(row.text(at.gender));
    record.team.diszi = disziFromString(row.text(at.diszi));
    record.team.ak = akFromString(row.text(at.ak));
    record.team.bestValue = static_cast<quint16>(row.toInt(at.best) & 0xFFFF);
    record.team.ID = row.toInt(at.teamId);
}

// Completes the line-up from the sheet's team row, which wins over the
// discipline of the exercises; a sheet whose team row is gone keeps its own
// personal best and name.
template<typename Record, typename Row> void readTeamRow(Record &record, const Row &row, const LineUpColumns &at)
{
    if (record.team.ID > 0 && !row.isEmpty(at.teamFirst + TeamRowId)) {
        record.team.bestDate = secondsToDate(row.toInt64(at.teamFirst + TeamBestDatum));
        record.setPbPlace(row.text(at.teamFirst + TeamBestOrt));
        record.team.bestValue = static_cast<quint16>(row.toInt(at.teamFirst + TeamBest) & 0xFFFF);
        record.team.setName(row.text(at.teamFirst + TeamName));
        const int teamDiszi = row.toInt(at.teamFirst + TeamDiszi);
        if (teamDiszi > 0) {
            record.team.diszi = teamDiszi;
            record.team.Email = row.text(at.teamFirst + TeamEmail);
            // Team members who do not ride this sheet are its substitutes.
            for (int column = TeamS0; column <= TeamR2; ++column)
                record.team.addSubstitute(row.toInt(at.teamFirst + column));
        } else {
            record.team.ID = 0;
        }
    }
}

// The line-up query: the starter columns the teams need, the joined Teams
// row, and for each athlete place the athlete with its club, found only
// where both are stored (a line-up reads an athlete without club as missing).
const char *lineUpStatement()
{
    static const QByteArray sql = [] {
        const QString teams = QString::fromLatin1(ACTeamData::TableName);
        QStringList columns { QStringLiteral("starter.WbName") };
        for (int i = 0; i < storedAthletes; ++i)
            columns.append(QStringLiteral("starter.s%1").arg(i));
        for (const char *name : { "PbDatum", "PbOrt", "m_w", "Diszi", "AK", "Bestleistung", "teamID" })
            columns.append(QStringLiteral("starter.") + QLatin1String(name));
        for (const char *name : joinedTeamColumns)
            columns.append(teams + QLatin1Char('.') + QLatin1String(name));
        // An empty place (0) or a sheet without team (0) seeks no row: a key of NULL finds none at once.
        QString joins = QStringLiteral(
            " FROM starter LEFT JOIN %1 ON %1.ID = CASE WHEN starter.teamID > 0 THEN starter.teamID END")
                            .arg(teams);
        for (int i = 0; i < storedAthletes; ++i) {
            columns.append(QStringLiteral("c%1.ID, a%1.Vorname, a%1.Nachname, a%1.Verein, c%1.Name").arg(i));
            joins += QStringLiteral(
                " LEFT JOIN sportler AS a%1 ON a%1.ID = CASE WHEN starter.s%1 > 0 THEN starter.s%1 END"
                " LEFT JOIN vereine AS c%1 ON c%1.ID = a%1.Verein AND a%1.Verein <> 0")
                         .arg(i);
        }
        columns.append(QStringLiteral("starter.ID"));
        // ?1 is the discipline's digit, or -1 for every sheet; a piece of ?3
        // sheets goes on after the sheet ?2.
        return (QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + joins
            + QStringLiteral(" WHERE (?1 < 0 OR starter.Diszi = CAST(?1 AS TEXT)) AND starter.ID > ?2"
                             " ORDER BY starter.ID LIMIT ?3;"))
            .toUtf8();
    }();
    return sql.constData();
}

const LineUpColumns lineUpColumns { 0, 1, 7, 8, 9, 10, 11, 12, 13, 14 };
// The athlete places follow the Teams columns, five columns each, then the sheet's ID.
const int lineUpFirstRider = 14 + int(sizeof joinedTeamColumns / sizeof joinedTeamColumns[0]);
const int lineUpSheetId = lineUpFirstRider + 5 * storedAthletes;

// Sheets of a piece of the line-ups: a fraction of a millisecond of reading,
// some tens under the sanitizers on a machine three times over-booked.
const qint64 lineUpPiece = 64;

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

namespace {

// What sqlInsertOrReplace() writes, as the values of the kept statements: the
// same texts (cleaned as there) and numbers, so the rows are the same.
bool storeBound(TuvoDB *db, const ACCompetitorData &sheet, int *rowId)
{
    if (!db)
        return false;
    const ACTeamData &team = sheet.team;
    QVector<SqlValue> values;
    values.reserve(starterSchema().columnCount());
    values.append(sheet.ID < 1 ? SqlValue() : SqlValue(sheet.ID));
    values.append(SqlValue(sheet.clubID));
    values.append(text(sqlSafe(sheet.name)));
    for (int i = 0; i < storedAthletes; ++i)
        values.append(SqlValue(i < team.athletes.size() ? team.athletes.at(i) : 0));
    values.append(SqlValue(static_cast<int32_t>(sheet.figures.checksum())));
    values.append(SqlValue(dateToSeconds(team.bestDate)));
    values.append(text(sqlSafe(team.bestPlace)));
    values.append(charText(geschlechtChar(sheet.getGender())));
    values.append(charText(disziChar(sheet.getDisci())));
    values.append(charText(akChar(sheet.getAgeClass())));
    values.append(SqlValue(team.bestValue));
    values.append(SqlValue(sheet.given));
    for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
        values.append(text(sheet.getFigure(i)));
    values.append(SqlValue(team.ID));
    Q_ASSERT(values.size() == starterSchema().columnCount());

    // The sheet row and the team's personal best are one write, as in storeStatement.
    TuvoSavepoint savepoint(*db, "store_starter");
    if (!savepoint.isOpen())
        return false;
    int id = -1;
    if (!db->exec(storeRowStatement(), values, &id))
        return false;
    // The team row always carries the personal best of its last stored sheet.
    if (team.ID > 0
        && !db->exec(teamBestStatement(),
            { SqlValue(dateToSeconds(team.bestDate)), text(sqlSafe(team.bestPlace)), SqlValue(team.bestValue),
                SqlValue(team.ID) }))
        return false;
    if (!savepoint.commit())
        return false;
    if (rowId)
        *rowId = id;
    return true;
}

} // namespace

int ACCompetitorData::insertInto(TuvoDB *db)
{
    ID = 0;
    // The statement's text stays the record's account of its last write; the values go in bound.
    sqlInsertOrReplace();
    int id = -1;
    ID = storeBound(db, *this, &id) ? id : -1;
    return ID;
}

bool ACCompetitorData::updateIn(TuvoDB *db)
{
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        return false;
    }
    sqlInsertOrReplace();
    return storeBound(db, *this, nullptr);
}

bool ACCompetitorData::getACCompetitors(
    TuvoDB *db, TuvoDBList<ACCompetitorData> &list, const ACCompetitorData *filter, int order)
{
    list.clear();
    QString sql = starterQueryStatement();
    const SheetFilter conditions(filter);
    const QStringList where = conditions.sqlConditions();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += ACCompetitorData::orderClause(order);

    QueryResult result;
    if (!db || !db->select(sql, result)) {
        qCDebug(zelmoCompetition) << "getStarter failed: " << (db ? db->errorText() : QString());
        return false;
    }

    ACCompetitorData record;
    int places[SheetColumns::Places];
    for (int row = 0; row < result.rowCount(); ++row) {
        const ResultRow values { result, row };
        // Several filter athletes select the sheets of exactly that line-up, in any order.
        for (int i = 0; i < SheetColumns::Places; ++i)
            places[i] = values.toInt(ColS0 + i);
        if (!conditions.lineUpMatches(places))
            continue;
        record.clear();
        record.ID = values.toInt(ColId);
        record.clubID = values.toInt(ColVerein);
        readOwnLineUp(record, values, sheetQueryColumns);
        record.given = values.toInt(ColGiven);
        for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
            record.ACCompetitorData::setFigure(i, values.text(ColU0 + i));
        readTeamRow(record, values, sheetQueryColumns);
        const QVector<int> &lineUp = conditions.heldAthletes();
        if (lineUp.size() >= 2 && lineUp.toList() != record.team.athletes)
            qCDebug(zelmoCompetition) << "ACCompetitorData::getACCompetitors team filter:" << idList(lineUp.toList())
                                      << idList(record.team.athletes);
        list.append(record);
    }
    return true;
}

bool ACCompetitorData::getLineUps(TuvoDB *db, QList<SheetLineUp> &list, DISZIPLINART diszi, int atMost)
{
    list.clear();
    if (!db)
        return false;
    // The discipline as the sheet query compares it: the stored digit, '0' for one out of range.
    const qint64 digit = diszi == 0 ? -1 : disziChar(diszi) - '0';
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 rows = lineUpPiece;
    // A club's name is read once a piece: its sheets there share the text, and
    // each piece reads the names as the file holds them then.
    QHash<int, QString> clubNames;
    const auto readRow = [&list, &after, &rows, &clubNames](const QueryRow &row) {
        ++rows;
        after = row.toInt64(lineUpSheetId);
        // Filled where it is listed: a line-up and its riders are not copied,
        // and no whole sheet record (its exercises, its own name) is made a row.
        list.append(SheetLineUp());
        SheetLineUp &lineUp = list.last();
        LineUpTeam sheet { lineUp.team };
        // Without the exercises the discipline is the stored one, which the
        // sheet's store always writes as that of its exercises.
        readOwnLineUp(sheet, row, lineUpColumns);
        readTeamRow(sheet, row, lineUpColumns);
        for (int i = 0; i < storedAthletes; ++i) {
            // A place without a stored athlete of a stored club joins no club's ID.
            const int first = lineUpFirstRider + 5 * i;
            if (row.isEmpty(first))
                continue;
            const int id = row.toInt(lineUpColumns.s0 + i);
            const bool listed = std::any_of(lineUp.riders.cbegin(), lineUp.riders.cend(),
                [id](const ExpandedAthlete &rider) { return rider.ID == id; });
            if (listed)
                continue;
            lineUp.riders.append(ExpandedAthlete());
            ExpandedAthlete &rider = lineUp.riders.last();
            rider.ID = id;
            rider.setVorname(row.text(first + 1));
            rider.setNachname(row.text(first + 2));
            rider.Verein = row.toInt(first + 3);
            const int clubId = row.toInt(first);
            auto club = clubNames.find(clubId);
            if (club == clubNames.end())
                club = clubNames.insert(clubId, row.text(first + 4));
            rider.clubName = club.value();
        }
    };
    // Piece by piece, each read on its own: outside a transaction the file is
    // free between two pieces, so that another program's write waits for one
    // piece at most, however many sheets there are. A sheet is read as the
    // file holds it when its piece is read.
    qint64 limit = lineUpPiece;
    while (rows == limit) {
        if (atMost >= 0) {
            limit = std::min<qint64>(lineUpPiece, atMost - list.size());
            if (limit <= 0)
                break;
        }
        rows = 0;
        clubNames.clear();
        if (!db->select(lineUpStatement(), { digit, after, limit }, readRow)) {
            qCDebug(zelmoCompetition) << "getLineUps failed: " << db->errorText();
            list.clear();
            return false;
        }
    }
    return true;
}

int ACCompetitorData::countSheets(TuvoDB *db, DISZIPLINART diszi, int atMost)
{
    if (!db)
        return -1;
    // The discipline as getLineUps compares it; counted no further than asked, however many sheets there are.
    const qint64 digit = diszi == 0 ? -1 : disziChar(diszi) - '0';
    qint64 counted = -1;
    const bool read = db->select("SELECT count(*) FROM (SELECT 1 FROM starter"
                                 " WHERE ?1 < 0 OR starter.Diszi = CAST(?1 AS TEXT) LIMIT ?2);",
        { digit, atMost }, [&counted](const QueryRow &row) { counted = row.toInt64(0); });
    if (!read) {
        qCDebug(zelmoCompetition) << "countSheets failed: " << db->errorText();
        return -1;
    }
    return static_cast<int>(counted);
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
