/*
 * Keeps the scoring sheets and teams of the entry list in the data file, and translates between
 * rows of table starter and two record forms: the fixed-size Starter_t and ACCompetitorData,
 * through which most sheet and team storage runs. Queries are built as text from filter records,
 * with each set field adding one AND condition, and the rows read back become zero-filled records.
 * Deleting a club, an athlete or a team first checks for sheets or teams that still refer to it.
 * Change signals either go out directly or pass through announce, which queues them in m_held
 * between holdAnnouncements and releaseAnnouncements.
 */
#include "competition/MeldeListeDB.h"

#include "competition/CompetitionLog.h"
#include "competition/StarterColumns.h"
#include "db/Athlete.h"
#include "db/DbLog.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QDebug>
#include <QStringList>

#include <cstring>
#include <utility>

namespace {

const char *const starterTable = "starter";

// Wraps a one-character code (gender, discipline, age class) as a quoted SQL literal.
QString quotedChar(char c)
{
    return sqlQuote(QString(QLatin1Char(c)));
}

// Builds the WHERE terms of a filter record, to be joined with AND. A nonzero ID selects only that
// sheet and a positive teamID only that team's sheets, and either one ignores all other fields.
// Otherwise each nonzero field adds one term, and an all-zero filter gives an empty list, which
// selects every sheet.
QStringList starterConditions(const Starter_t &filter)
{
    QStringList conditions;
    if (filter.ID != 0) {
        conditions.append(QStringLiteral("starter.ID = %1").arg(filter.ID));
        return conditions;
    }
    if (filter.teamID > 0) {
        conditions.append(QStringLiteral("starter.TeamID = %1").arg(filter.teamID));
        return conditions;
    }
    // Joint-start sheets (negative club) belong to every club's selection.
    if (filter.Verein != 0)
        conditions.append(QStringLiteral("(starter.Verein = %1 OR starter.Verein < 0)").arg(filter.Verein));
    // A full WbName field has no terminating NUL, so its length is bounded by the field size.
    const QString name = fromUtf8OrLatin1(filter.WbName, qstrnlen(filter.WbName, sizeof(filter.WbName)));
    if (!name.isEmpty())
        conditions.append(QStringLiteral("starter.WbName = ") + sqlQuote(sqlSafe(name)));
    if (filter.m_w != 0)
        conditions.append(QStringLiteral("starter.m_w = ") + quotedChar(geschlechtChar(filter.m_w)));
    if (filter.Diszi != 0)
        conditions.append(QStringLiteral("starter.Diszi = ") + quotedChar(disziChar(filter.Diszi)));
    if (filter.AK != 0)
        conditions.append(QStringLiteral("starter.AK = ") + quotedChar(akChar(filter.AK)));
    if (filter.aufgestellt != 0)
        conditions.append(QStringLiteral("starter.aufgestellt = %1").arg(filter.aufgestellt));
    // Each nonzero athlete slot must match at the same position: a filter with an athlete in slot
    // 1 does not find a sheet that has that athlete in slot 0.
    for (int i = 0; i < Starter_t::AthleteCount; ++i) {
        if (filter.athlete(i) != 0)
            conditions.append(QStringLiteral("starter.s%1 = %2 ").arg(i).arg(filter.athlete(i)));
    }
    return conditions;
}

// A fixed-size text field of the older record as stored text.
QString fieldText(const char *field, int size)
{
    return fromUtf8OrLatin1(field, qstrnlen(field, size));
}

} // namespace

MeldeListeDB::MeldeListeDB()
{
    setExpectedMagic(magic);
}

MeldeListeDB::~MeldeListeDB() = default;

bool MeldeListeDB::checkDB()
{
    // A Descriptor that another program's lock keeps from being read tells
    // nothing of the file: it is neither set up nor refused as foreign then.
    if (!readDescriptor())
        return false;
    // A magic of -1 means no file type is stored yet, so the master-data layer sets up its part
    // first and then this layer adds its tables.
    if (getMagic() == -1) {
        if (!AddressDB::checkDB())
            return false;
        qCDebug(zelmoCompetition) << "this is a new Database, setting up for usage ...";
        // The layer's magic goes last, once its tables stand.
        if (!ACCompetitorData::createTable(this) || !ACTeamData::createTable(this) || !setMagic(magic))
            return false;
    }
    // Both a freshly set-up file and an existing one of this type end in the upgrade; the
    // qualified call runs this class's version, not a subclass override.
    if (getMagic() == magic)
        return MeldeListeDB::upgradeTables();
    // A foreign file type: both locks are released before DB_WRONG_TYPE is reported.
    unlockRead(nullptr);
    unlockWrite(nullptr);
    setError(DB_WRONG_TYPE);
    qCDebug(zelmoCompetition) << errorText();
    return false;
}

bool MeldeListeDB::upgradeTables()
{
    // A closed or protected file is left untouched and counts as success, so checkDB still
    // succeeds on it.
    if (!isOpen() || isReadProtected() || isWriteProtected())
        return true;
    // Stop at the first failure: its reason is what the user is shown.
    return AddressDB::upgradeTables() && ACCompetitorData::upgradeTable(this) && ACTeamData::upgradeTable(this);
}

bool MeldeListeDB::removeVerein(int id)
{
    // Club IDs of 0 or below go straight to the master-data layer without a sheet check.
    if (id <= 0)
        return AddressDB::removeVerein(id);
    Starter_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.Verein = id;
    PtrList<Starter_t> sheets;
    // A failed query must not pass for "no sheets": the reason stays in the error text.
    if (!getStarter(sheets, &filter, 0))
        return false;
    for (const Starter_t *sheet : sheets) {
        // The filter also returns joint-start sheets with a negative club; only sheets of exactly
        // this club block the removal.
        if (sheet->Verein == id) {
            setErrorText(tr("Dem Verein sind noch Wertungsbogen zugeordnet!"));
            return false;
        }
    }
    return AddressDB::removeVerein(id);
}

bool MeldeListeDB::sheetsNameAthlete(int athleteId, bool &found)
{
    QStringList positions;
    for (int i = 0; i < Starter_t::AthleteCount; ++i)
        positions.append(QStringLiteral("s%1 = %2").arg(i).arg(athleteId));
    QueryResult result;
    // For athlete 42 the condition reads s0 = 42 OR s1 = 42 and so on over every position; LIMIT 1
    // is enough because only whether a row exists is asked.
    const QString sql = QStringLiteral("SELECT ID FROM %1 WHERE %2 LIMIT 1;")
                            .arg(QLatin1String(starterTable), positions.join(QStringLiteral(" OR ")));
    if (!select(sql, result)) {
        qCDebug(zelmoCompetition) << "sheetsNameAthlete failed:" << errorText();
        return false;
    }
    found = result.rowCount() > 0;
    return true;
}

bool MeldeListeDB::removeSportler(int id)
{
    // The checks run in order: the person exists, no sheet names them, no team holds them; only
    // then does the master-data layer remove the person.
    Athlete person;
    // No such person: nothing to remove. A person that a lock kept from
    // being read is no such answer.
    if (!getPerson(person, id))
        return !failedOnLock();
    // Every sheet counts, whatever club it belongs to: the athlete may have changed clubs.
    bool onSheet = false;
    if (!sheetsNameAthlete(id, onSheet))
        return false;
    if (onSheet) {
        setErrorText(tr("Der Sportler ist noch in Wertungsbögen enthalten!"));
        return false;
    }
    TuvoDBList<ACTeamData> teams;
    if (!getTeams(teams, nullptr))
        return false;
    for (const ACTeamData &team : teams) {
        if (team.contains(id)) {
            setErrorText(tr("Der Sportler ist noch in Teams enthalten!"));
            return false;
        }
    }
    return AddressDB::removeSportler(id);
}

int MeldeListeDB::joinSportler(int id1, int id2)
{
    // The first join cannot remove an athlete still on sheets; re-point them, then join again.
    const int kept = AddressDB::joinSportler(id1, id2);
    if (joined()) {
        // The removed athlete is whichever of the two IDs was not kept.
        const int removed = kept == id1 ? id2 : id1;
        // All sheets move to the kept athlete, or none: a half-moved set
        // would leave the removed athlete named on some of them.
        TuvoSavepoint savepoint(*this, "join_sportler");
        bool moved = savepoint.isOpen();
        // One UPDATE runs per position; the loop stops at the first failure, and then no commit is
        // made.
        for (int i = 0; moved && i < Starter_t::AthleteCount; ++i) {
            const QString sql = QStringLiteral("UPDATE %1 SET s%2 = %3 WHERE s%4 = %5;")
                                    .arg(QLatin1String(starterTable))
                                    .arg(i)
                                    .arg(kept)
                                    .arg(i)
                                    .arg(removed);
            qCDebug(zelmoSql) << sql;
            // With kept 7 and removed 9, position 2 runs UPDATE starter SET s2 = 7 WHERE s2 = 9;.
            moved = exec(sql);
        }
        // The second join runs only after all sheets were re-pointed and committed; the kept ID is
        // returned either way.
        if (moved && savepoint.commit())
            AddressDB::joinSportler(id1, id2);
    }
    return kept;
}

QString MeldeListeDB::starterStatement(const Starter_t &starter)
{
    // The values follow the column order of table starter, since the INSERT names no columns;
    // teamID is appended as the last column.
    QStringList values;
    values.append(starter.ID < 1 ? QStringLiteral("NULL") : QString::number(starter.ID));
    values.append(QString::number(starter.Verein));
    values.append(sqlQuote(sqlSafe(fieldText(starter.WbName, sizeof(starter.WbName)))));
    for (int i = 0; i < Starter_t::AthleteCount; ++i)
        values.append(QString::number(starter.athlete(i)));
    values.append(QString::number(starter.Prufsumme));
    values.append(QString::number(starter.PbDatum));
    values.append(sqlQuote(sqlSafe(fieldText(starter.PbOrt, sizeof(starter.PbOrt)))));
    values.append(quotedChar(geschlechtChar(starter.m_w)));
    values.append(quotedChar(disziChar(starter.Diszi)));
    values.append(quotedChar(akChar(starter.AK)));
    values.append(QString::number(starter.Bestleistung));
    values.append(QString::number(starter.aufgestellt));
    for (int i = 0; i < Starter_t::FigureCount; ++i)
        values.append(sqlQuote(sqlSafe(fieldText(starter.figure(i), Starter_t::FigureSize))));
    QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ").arg(QLatin1String(starterTable))
        + values.join(QStringLiteral(", ")) + QStringLiteral(",  %1  ); ").arg(starter.teamID);
    // The team row always carries the personal best of its last stored sheet.
    if (starter.teamID > 0) {
        sql += QStringLiteral("UPDATE %1 SET BestDatum = %2, BestOrt = ")
                   .arg(QLatin1String(ACTeamData::TableName))
                   .arg(starter.PbDatum)
            + sqlQuote(sqlSafe(fieldText(starter.PbOrt, sizeof(starter.PbOrt))))
            + QStringLiteral(", Best = %1 WHERE ID = %2;").arg(starter.Bestleistung).arg(starter.teamID);
    }
    return sql;
}

int MeldeListeDB::updateStarter(Starter_t &starter)
{
    // Order matters: first the index check, then the hook, which may still change the record it
    // gets by reference, then the statement built from the record as the hook left it.
    if (starter.ID < 1) {
        setErrorText(QStringLiteral("updateStarter (): ") + errorText(DB_INVALID_INDEX));
        return 0;
    }
    bool ok = true;
    emit starterHook(starter, ok);
    if (!ok) {
        setErrorText(QStringLiteral("updateStarter (): refused by user"));
        return 0;
    }
    const QString sql = starterStatement(starter);
    // The newer record must build the same statement; a difference is only logged.
    ACCompetitorData competitor(starter);
    const QString other = competitor.sqlInsertOrReplace();
    if (sql.simplified() != other.simplified())
        qCDebug(zelmoSql) << "updateStarter differ" << sql << other;
    if (!ACCompetitorData::storeStatement(this, sql))
        return 0;
    // Emitted directly, not through announce, so it is not held back.
    emit signalStarterChanged(starter.ID);
    return 1;
}

bool MeldeListeDB::updateCompetitor(ACCompetitorData &competitor)
{
    bool ok = true;
    emit competitorHook(competitor, ok);
    if (!ok) {
        setErrorText(QStringLiteral("updateStarter (): refused by user"));
        return false;
    }
    return updateACCompetitor(competitor);
}

// With no ID and code 0 the text becomes the prefix plus the text of DB_INVALID_INDEX; with an ID
// the database's own text is kept and prefixed.
void MeldeListeDB::writeFailure(const char *prefix, int code, int id)
{
    // A failed statement leaves no code in the record; its reason is the
    // database's text, whose SQLite code stays so that a lock is told apart.
    if (id <= 0)
        setErrorText(QLatin1String(prefix) + errorText(code ? code : int(DB_INVALID_INDEX)));
    else
        prefixErrorText(QLatin1String(prefix));
}

bool MeldeListeDB::updateACCompetitor(ACCompetitorData &competitor)
{
    if (!competitor.updateIn(this)) {
        writeFailure("updateACCompetitor(): ", competitor.dbError, competitor.ID);
        return false;
    }
    const int id = competitor.ID;
    // Goes through announce, so it is held back while announcements are held.
    announce([this, id] { emit signalStarterChanged(id); });
    return true;
}

bool MeldeListeDB::updateWbName(int id, const QString &name)
{
    return exec(QStringLiteral("UPDATE %1 SET WbName = ").arg(QLatin1String(starterTable)) + sqlQuote(sqlSafe(name))
        + QStringLiteral(" WHERE ID = %1;").arg(id));
}

bool MeldeListeDB::removeStarter(int id)
{
    if (id <= 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    // The signal follows only a statement that succeeded.
    if (!exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(QLatin1String(starterTable)).arg(id)))
        return false;
    emit signalStarterRemoved(id);
    return true;
}

int MeldeListeDB::getStartnummer(int starterId)
{
    Q_UNUSED(starterId)
    return 0;
}

int MeldeListeDB::insertACCompetitor(ACCompetitorData &competitor)
{
    const int id = competitor.insertInto(this);
    // Any ID of 0 or below from the store becomes -1, and the competitor's ID is left as it was.
    if (id <= 0)
        return -1;
    competitor.ID = id;
    emit signalStarterChanged(id);
    return id;
}

bool MeldeListeDB::getACCompetitors(TuvoDBList<ACCompetitorData> &list, const ACCompetitorData *filter, int order)
{
    const bool result = ACCompetitorData::getACCompetitors(this, list, filter, order);
    // Every returned entry gets its start number, here always 0, even when the read reported
    // failure.
    for (ACCompetitorData &competitor : list)
        competitor.startNumber = getStartnummer(competitor.ID);
    return result;
}

bool MeldeListeDB::getACCompetitorById(ACCompetitorData &competitor, int id)
{
    competitor.clear();
    // Only ID 0 is refused here. The ID alone is the filter, and fewer or more than one match
    // counts as not found, with the ID reset to 0.
    if (id == 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    competitor.ID = id;
    TuvoDBList<ACCompetitorData> list;
    if (getACCompetitors(list, &competitor, 0) && list.size() == 1) {
        competitor = list.first();
        return true;
    }
    competitor.ID = 0;
    return false;
}

bool MeldeListeDB::getDeclaredPoints(int id, int &declared)
{
    declared = 0;
    if (id == 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    // The one column a sheet's choice shows: the whole record (its exercises, its team, its start number) is
    // read where it is edited or printed.
    int rows = 0;
    int given = 0;
    // The ID is bound as parameter ?1. Counting rows makes both a missing and a duplicated ID
    // fail, and declared is set only once exactly one row was read.
    const bool read
        = select("SELECT aufgestellt FROM starter WHERE ID = ?1;", { id }, [&rows, &given](const QueryRow &row) {
              ++rows;
              given = row.toInt(0);
          });
    if (!read || rows != 1)
        return false;
    declared = given;
    return true;
}

bool MeldeListeDB::getACCompetitorsByKategorie(TuvoDBList<ACCompetitorData> &list, Kategorie_t kategorie, int order)
{
    DISZIPLINART diszi = 0;
    Geschlecht gender = 0;
    AK ak = 0;
    // The category is split into discipline, gender and age class, which fill the team part of the
    // filter.
    splitKategorie(kategorie, diszi, gender, ak);
    ACCompetitorData filter;
    filter.team.diszi = diszi;
    filter.team.gender = gender;
    filter.team.ak = ak;
    return getACCompetitors(list, &filter, order);
}

bool MeldeListeDB::getACCompetitorsOfTeam(TuvoDBList<ACCompetitorData> &list, int teamId, int order)
{
    ACCompetitorData filter;
    filter.team.ID = teamId;
    return getACCompetitors(list, &filter, order);
}

bool MeldeListeDB::getLineUps(QList<SheetLineUp> &list, DISZIPLINART diszi, int atMost)
{
    return ACCompetitorData::getLineUps(this, list, diszi, atMost);
}

int MeldeListeDB::countSheets(DISZIPLINART diszi, int atMost)
{
    return ACCompetitorData::countSheets(this, diszi, atMost);
}

int MeldeListeDB::countStarters()
{
    return count(starterTable);
}

int MeldeListeDB::insertTeam(ACTeamData &team)
{
    const int id = team.insertInto(this);
    // Only -1 marks a failure here; any other ID is announced.
    if (id != -1)
        announce([this, id] { emit signalTeamChanged(id); });
    return id;
}

bool MeldeListeDB::updateTeam(ACTeamData &team)
{
    if (!team.updateIn(this)) {
        writeFailure("updateTeam(): ", team.dbError, team.ID);
        return false;
    }
    // Unlike insertTeam and updateTeamBest, this emits at once rather than through announce.
    emit signalTeamChanged(team.ID);
    return true;
}

bool MeldeListeDB::updateTeamBest(ACTeamData &team, bool &taken)
{
    if (!team.updateBestIn(this, taken)) {
        writeFailure("updateTeamBest(): ", team.dbError, team.ID);
        return false;
    }
    if (taken) {
        const int id = team.ID;
        announce([this, id] { emit signalTeamChanged(id); });
    }
    return true;
}

bool MeldeListeDB::getTeam(ACTeamData &team, int id)
{
    return ACTeamData::selectById(this, team, id);
}

bool MeldeListeDB::getTeams(TuvoDBList<ACTeamData> &list, const ACTeamData *filter)
{
    return ACTeamData::selectTeams(this, list, filter);
}

bool MeldeListeDB::getTeamsByDiszi(TuvoDBList<ACTeamData> &list, DISZIPLINART diszi)
{
    return ACTeamData::selectByDiszi(this, list, diszi);
}

bool MeldeListeDB::removeTeam(int id)
{
    // Without an ID the sheet filter would select every sheet.
    if (id <= 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    TuvoDBList<ACCompetitorData> sheets;
    if (!getACCompetitorsOfTeam(sheets, id, 0))
        return false;
    if (!sheets.isEmpty()) {
        setErrorText(tr("Das Team kann nicht gelöscht werden, weil ihm noch Wertungsbogen zugeordnet sind!"));
        return false;
    }
    // Any failure of the delete itself is reported as DB_INVALID_INDEX.
    if (!ACTeamData::deleteById(this, id)) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    emit signalTeamRemoved(id);
    return true;
}

void MeldeListeDB::holdAnnouncements()
{
    m_holding = true;
}

void MeldeListeDB::releaseAnnouncements(bool deliver)
{
    // Holding ends before the queue is run, so an emission that announces again goes out at once;
    // holds do not nest, and one release ends all of them.
    m_holding = false;
    // The queue is taken and emptied first, so it is empty afterwards whether it was delivered or
    // dropped.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    if (deliver) {
        for (const std::function<void()> &emission : held)
            emission();
    }
}

void MeldeListeDB::announce(std::function<void()> emission)
{
    // Queued emissions keep their order and are emitted in that order on release.
    if (m_holding)
        m_held.append(std::move(emission));
    else
        emission();
}

int MeldeListeDB::assignCompetitorsToTeam(ACTeamData &team)
{
    return ACCompetitorData::assignCompetitorsToTeam(this, team);
}

bool MeldeListeDB::getStarter(PtrList<Starter_t> &list, const Starter_t *filter, int order)
{
    // The list is cleared and made the owner of the records it receives, which it deletes.
    list.clear();
    list.setAutoDelete(true);
    QString sql = starterQueryStatement();
    if (filter) {
        const QStringList conditions = starterConditions(*filter);
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    sql += ACCompetitorData::orderClause(order);
    QueryResult result;
    if (!select(sql, result)) {
        qCDebug(zelmoCompetition) << "getStarter failed: " << errorText();
        return false;
    }
    for (const QStringList &row : result.rows) {
        auto *starter = new Starter_t;
        std::memset(starter, 0, sizeof(Starter_t));
        // A row shorter than expected yields empty text for its missing columns.
        const auto text = [&row](int column) { return column < row.size() ? row.at(column) : QString(); };
        starter->ID = stringToInt(text(ColId));
        starter->Verein = stringToInt(text(ColVerein));
        copyToUtf8Buf(starter->WbName, text(ColWbName), sizeof(starter->WbName));
        for (int i = 0; i < Starter_t::AthleteCount; ++i)
            starter->athlete(i) = stringToInt(text(ColS0 + i));
        starter->Prufsumme = stringToInt(text(ColPrufsumme));
        starter->PbDatum = static_cast<int32_t>(stringToInt64(text(ColPbDatum)));
        copyToUtf8Buf(starter->PbOrt, text(ColPbOrt), sizeof(starter->PbOrt));
        starter->m_w = geschlechtFromString(text(ColGender));
        starter->Diszi = disziFromString(text(ColDiszi));
        starter->AK = akFromString(text(ColAk));
        // Best and declared points are kept to the 16 bits the record stores.
        starter->Bestleistung = static_cast<uint16_t>(stringToInt(text(ColBest)));
        starter->aufgestellt = static_cast<uint16_t>(stringToInt(text(ColGiven)));
        for (int i = 0; i < Starter_t::FigureCount; ++i)
            copyToUtf8Buf(starter->figure(i), text(ColU0 + i), Starter_t::FigureSize);
        starter->teamID = stringToInt(text(ColTeamId));
        // A sheet of a team shows the team's personal best.
        if (starter->teamID > 0) {
            starter->PbDatum = static_cast<int32_t>(stringToInt64(text(ColTeamBestDatum)));
            // Cleared first so that no bytes of the sheet's own place text remain past a shorter
            // team text.
            std::memset(starter->PbOrt, 0, sizeof(starter->PbOrt));
            copyToUtf8Buf(starter->PbOrt, text(ColTeamBestOrt), sizeof(starter->PbOrt));
            starter->Bestleistung = static_cast<uint16_t>(stringToInt(text(ColTeamBest)));
        }
        // The last byte of each text field is forced to NUL, so every field is terminated even
        // when the copy filled it.
        starter->WbName[sizeof(starter->WbName) - 1] = 0;
        starter->PbOrt[sizeof(starter->PbOrt) - 1] = 0;
        for (int i = 0; i < Starter_t::FigureCount; ++i)
            starter->figure(i)[Starter_t::FigureSize - 1] = 0;
        sqlSafe(starter->WbName);
        sqlSafe(starter->PbOrt);
        starter->Startnummer = getStartnummer(starter->ID);
        list.append(starter);
    }
    return true;
}

bool MeldeListeDB::getStarterById(Starter_t &starter, int id)
{
    // Zero-filled first, so on failure the record holds nothing but zeros.
    std::memset(&starter, 0, sizeof(Starter_t));
    if (id == 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    starter.ID = id;
    PtrList<Starter_t> list;
    if (getStarter(list, &starter, 0) && list.size() == 1) {
        // Copied byte for byte before the list, which owns and deletes its records, goes out of
        // scope.
        std::memcpy(&starter, list.at(0), sizeof(Starter_t));
        return true;
    }
    starter.ID = 0;
    return false;
}
