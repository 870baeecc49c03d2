/*
 * Implements the judgement layer on top of MeldeListeDB. checkDB sets up a new file or recognises
 * one by its magic, then runs upgradeTables, which brings older files up to date: it creates the
 * times, out-of-competition and kept-judgement tables, gives the file its identity token, appends
 * missing wertung columns in stored order and converts the older team table. Changes to sheets,
 * competitions and athletes first read the judgements or sheets that refer to them and refuse
 * while any exist. Judgement reads and writes go through ACJudgementData, converting older
 * Wertung_t records both ways, and successful writes emit the change signals. m_fileIdentity is
 * set during checkDB; m_working and m_juries serve only result-list runs.
 */
#include "competition/WertungListeDB.h"

#include "competition/CompetitionLog.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungColumns.h"
#include "db/DbLog.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QUuid>

#include <cstdio>
#include <cstring>

namespace {

// Every query on this table splices in only integers through arg(), never text.
const char *const oocTable = "OOC";
const char *const mannschaftTable = "mannschaft";
const char *const starterTable = "starter";

// The sheets that start out of competition in a competition. The blank keeps
// the CREATE text files have always carried.
const TableSchema &oocSchema()
{
    static const TableSchema schema(QString::fromLatin1(oocTable),
        { { QStringLiteral("competition"), QStringLiteral("INTEGER ") },
            { QStringLiteral("wb"), QStringLiteral("INTEGER") } });
    return schema;
}

// The file's identity: one row, written once. Kept judgements name it, so that they go only into their own file.
const TableSchema &identitySchema()
{
    static const TableSchema schema(
        QStringLiteral("FileIdentity"), { { QStringLiteral("token"), QStringLiteral("TEXT") } });
    return schema;
}

// The kept judgements that are in the file: an entry found here is never stored again.
const TableSchema &keptCompletedSchema()
{
    // The token is the primary key, so recordKeptCompletion's INSERT OR IGNORE leaves the first
    // record of a token in place.
    static const TableSchema schema(QStringLiteral("KeptCompleted"),
        { { QStringLiteral("token"), QStringLiteral("TEXT PRIMARY KEY") },
            { QStringLiteral("wertung"), QStringLiteral("INTEGER") } });
    return schema;
}

// Columns of the older team table read by position.
const int mannschaftDisziColumn = 6;
// readMannschaften takes column 6 as the discipline and this column as the name; every other
// column, before or after them, is read as an athlete ID.
const int mannschaftNameColumn = 7;

// The columns a new table wertung is created with: up to the fifth tactical entry.
const int createTaktEntries = 5;

QString wertungTable()
{
    return QString::fromLatin1(WertungTable);
}

// A zero-filled older record selecting judgements of a sheet and a competition.
Wertung_t wertungFilter(int wbId, int wettId)
{
    Wertung_t filter;
    // Zeroing first makes every field other than the two set here 0. getWertung reads only ID,
    // WbID and WettID from a filter, so the ID passed on is 0.
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = wbId;
    filter.WettID = wettId;
    return filter;
}

} // namespace

WertungListeDB::WertungListeDB()
{
    setExpectedMagic(magic);
    // The working record and the jury rows start zeroed, so a result-list run never meets stray
    // values.
    std::memset(&m_working, 0, sizeof(m_working));
    clearJuries();
}

WertungListeDB::~WertungListeDB() = default;

QString WertungListeDB::createWertungStatement() const
{
    // The create columns run up to E_O, plus five tactical entries of three columns each (LFD,
    // CNT, PKT), which is 15 more; upgradeTables adds entries 6 to 9.
    return wertungSchema().createStatement(wertungCreateColumnCount() + createTaktEntries * 3);
}

bool WertungListeDB::checkDB()
{
    // Cleared first, so a refused or failed check leaves no identity from a file opened before.
    m_fileIdentity.clear();
    // A Descriptor that another program's lock keeps from being read tells
    // nothing of the file: it is neither set up nor refused as foreign then.
    if (!readDescriptor())
        return false;
    // A magic of -1 is treated as a file not yet set up: the lower layers create their tables
    // first, then the judgement table is made.
    if (getMagic() == -1) {
        if (!MeldeListeDB::checkDB())
            return false;
        // The final magic goes last, once the judgement table stands.
        if (!exec(createWertungStatement()) || !setMagic(magic))
            return false;
    }
    // Any other magic refuses the file: both locks are released and DB_WRONG_TYPE is reported.
    if (getMagic() == magic) {
        // The qualified call runs this class's upgrade even where a derived class overrides
        // upgradeTables.
        if (!WertungListeDB::upgradeTables())
            return false;
        // A file that may be written read its identity in the upgrade, or was given one there.
        if (m_fileIdentity.isEmpty())
            readFileIdentity();
        return true;
    }
    unlockRead(nullptr);
    unlockWrite(nullptr);
    setError(DB_WRONG_TYPE);
    qCDebug(zelmoCompetition) << errorText();
    return false;
}

bool WertungListeDB::upgradeTables()
{
    // Closed or protected files are left as they are and count as upgraded; checkDB then reads
    // their identity itself.
    if (!isOpen() || isReadProtected() || isWriteProtected())
        return true;
    bool result = MeldeListeDB::upgradeTables();
    if (result) {
        // The steps run in a chain: OOC is created only when the times table stands, and the kept
        // tables only when both do, because ensureKeptTables is not called once an earlier step
        // fails.
        const bool zeiten = ACJudgementTimes::ensureTable(this);
        bool ooc = zeiten;
        if (zeiten && !tableExists(oocSchema().name()))
            ooc = exec(oocSchema().createStatement());
        result = zeiten && ooc && ensureKeptTables();
    }
    // Stop at the first failure: its reason is what the user is shown.
    if (!result)
        return false;
    if (result) {
        // The training panel reads a sheet's judgements, and every judgement read
        // looks up its times: without these indexes both scan their whole table.
        // They are an optimisation only, so a failure does not refuse the file.
        for (const QString &statement : wertungSchema().indexStatements() + zeitenSchema().indexStatements())
            exec(statement);
    }

    // Missing columns are appended in stored order, so positions agree in every file.
    QueryResult columns;
    // The names are read once, before any ALTER, and each group below is added whole when its
    // probe column is missing.
    getColumns(WertungTable, columns);
    const QStringList &names = columns.names;
    const auto addColumn = [this](const QString &sql) {
        qCDebug(zelmoSql) << sql;
        return exec(sql);
    };
    // A file without X29 lacks mark rows 29 and 30. Ten columns are added in order, X29, W29, S29,
    // O29, P29, then X30 to P30, and row 30 is started only after row 29 succeeded.
    if (!names.contains(QStringLiteral("X29"))) {
        qCDebug(zelmoCompetition) << "ALTE WertungsLISTE";
        const bool before = result;
        result = false;
        if (before) {
            for (int k = 29; k <= 30 && (k == 29 || result); ++k) {
                for (const char letter : { 'X', 'W', 'S', 'O', 'P' }) {
                    result = addColumn(
                        wertungSchema().addColumnStatement(QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(k)));
                    if (!result)
                        break;
                }
            }
        }
    }
    // The start and end rows hold only four fields, X, W, S and O, with no P: a missing A_X adds
    // A_X, A_W, A_S and A_O.
    const struct
    {
        const char *probe;
        const char *log;
        const char *prefix;
    } ends[] = { { "A_X", "add Anfang", "A_" }, { "E_X", "add Ende", "E_" } };
    for (const auto &end : ends) {
        if (names.contains(QLatin1String(end.probe)))
            continue;
        qCDebug(zelmoCompetition) << end.log;
        for (const char letter : { 'X', 'W', 'S', 'O' }) {
            if (!result)
                break;
            result = addColumn(wertungSchema().addColumnStatement(QLatin1String(end.prefix) + QLatin1Char(letter)));
        }
    }
    // Each entry j whose T{j}_LFD is missing gets three columns, for example T6_LFD, T6_CNT and
    // T6_PKT. A freshly created table already has entries 1 to 5, so only 6 to 9 are added.
    for (int j = 1; j <= WertungTaktSlots; ++j) {
        if (names.contains(QStringLiteral("T%1_LFD").arg(j)) || !result)
            continue;
        for (const char *suffix : { "LFD", "CNT", "PKT" }) {
            result = addColumn(
                wertungSchema().addColumnStatement(QStringLiteral("T%1_%2").arg(j).arg(QLatin1String(suffix))));
            if (!result)
                break;
        }
    }
    // A failed upgrade is rolled back whole by the caller; nothing more is written.
    if (!result)
        return false;
    // The conversion's result is not checked: a failed conversion leaves the older table in place
    // and does not refuse the file.
    convertMannschaft2Team();
    return result;
}

bool WertungListeDB::ensureKeptTables()
{
    // Each table is created only when absent, so opening the file again does not fail on tables
    // that already exist.
    if (!tableExists(keptCompletedSchema().name()) && !exec(keptCompletedSchema().createStatement()))
        return false;
    if (!tableExists(identitySchema().name()) && !exec(identitySchema().createStatement()))
        return false;
    if (!readFileIdentity())
        return false;
    // A stored identity is kept, so a token is written at most once per file.
    if (!m_fileIdentity.isEmpty())
        return true;
    // A random UUID stored as text without braces: 32 hex digits and four hyphens.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!exec("INSERT INTO FileIdentity VALUES (?1);", { SqlValue(token) }))
        return false;
    // The identity is set in memory only after the insert succeeded.
    m_fileIdentity = token;
    return true;
}

TuvoDB::AsideRead WertungListeDB::identityAt(const QString &path, QString *identity)
{
    QStringList tokens;
    // tokens.value(0) yields an empty string when no row was read; identity is always written, so
    // it must not be null.
    const AsideRead read = readColumnAside(path, identitySchema().name(), QStringLiteral("token"), tokens);
    *identity = tokens.value(0);
    return read;
}

bool WertungListeDB::readFileIdentity()
{
    m_fileIdentity.clear();
    // A missing table yields an empty identity and true, which keeps "no identity" apart from
    // "could not be read" (false).
    if (!tableExists(identitySchema().name()))
        return true;
    QueryResult rows;
    if (!select(QStringLiteral("SELECT token FROM %1 LIMIT 1;").arg(identitySchema().name()), rows))
        return false;
    m_fileIdentity = rows.value(0, 0);
    return true;
}

bool WertungListeDB::keptCompletions(QSet<QString> &tokens)
{
    tokens.clear();
    QueryResult rows;
    if (!select(QStringLiteral("SELECT token FROM %1;").arg(keptCompletedSchema().name()), rows))
        return false;
    for (const QStringList &row : qAsConst(rows.rows)) {
        // Rows without a column are skipped.
        if (!row.isEmpty())
            tokens.insert(row.first());
    }
    return true;
}

bool WertungListeDB::keptCompletions(QHash<QString, int> &completions)
{
    completions.clear();
    QueryResult rows;
    if (!select(QStringLiteral("SELECT token, wertung FROM %1;").arg(keptCompletedSchema().name()), rows))
        return false;
    for (const QStringList &row : qAsConst(rows.rows)) {
        // Rows without exactly two columns are skipped; a non-numeric judgement value becomes 0
        // through toInt.
        if (row.size() == 2)
            completions.insert(row.at(0), row.at(1).toInt());
    }
    return true;
}

bool WertungListeDB::recordKeptCompletion(const QString &token, int judgementId)
{
    // A token recorded before is ignored rather than failing, and its first judgement ID stays.
    return exec(
        "INSERT OR IGNORE INTO KeptCompleted VALUES (?1, ?2);", { SqlValue(token), SqlValue(qint64(judgementId)) });
}

// Reads the sheet's judgements through getWertung with a zeroed filter that carries the sheet ID,
// returned as older records the list owns.
bool WertungListeDB::readSheetJudgements(int wbId, PtrList<Wertung_t> &list)
{
    const Wertung_t filter = wertungFilter(wbId, -1);
    return getWertung(list, &filter);
}

bool WertungListeDB::updateACCompetitor(ACCompetitorData &competitor)
{
    // Without an ID the judgement filter would select every judgement of the file.
    if (competitor.ID <= 0) {
        competitor.dbError = DB_INVALID_INDEX;
        setErrorText(QStringLiteral("updateACCompetitor(): ") + errorText(DB_INVALID_INDEX));
        return false;
    }
    competitor.debugPrint();
    ACJudgementList judgements;
    // The filter carries the sheet ID as WbID and -1 as the competition.
    const JudgementFilter filter(0, competitor.ID, -1);
    if (!getJudgement(judgements, &filter))
        return false;
    // A sheet without any judgement goes straight to the lower layer.
    if (!judgements.isEmpty()) {
        if (!judgements.hasJudgements()) {
            // Absence records carry no marks: they go, and the sheet may change.
            removeWertungen(competitor.ID);
        } else {
            ACCompetitorData stored;
            getACCompetitorById(stored, competitor.ID);
            // Any difference from the stored sheet is refused, even in fields that carry no marks.
            if (stored != competitor) {
                setErrorText(tr("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!"));
                return false;
            }
        }
    }
    return MeldeListeDB::updateACCompetitor(competitor);
}

int WertungListeDB::updateStarter(Starter_t &starter)
{
    // An invalid ID returns 0, while the other refusals return -1.
    if (starter.ID < 1) {
        setErrorText(QStringLiteral("updateStarter (): ") + errorText(DB_INVALID_INDEX));
        return 0;
    }
    PtrList<Wertung_t> judgements;
    if (!readSheetJudgements(starter.ID, judgements))
        return -1;
    int remaining = judgements.size();
    // Only a single certificate or absence record is cleared: a sheet holding two such records
    // still counts as judged and blocks a change of its figures.
    if (remaining == 1
        && (judgements.at(0)->State == ACJudgementData::StateCertificate
            || judgements.at(0)->State == ACJudgementData::StateAbsent)) {
        removeWertungen(starter.ID);
        remaining = 0;
    }
    Starter_t stored;
    // Only the figures are compared, FigureCount blocks of FigureSize bytes each, so other fields
    // of a judged sheet may change. When the stored sheet cannot be read, nothing is compared.
    if (getStarterById(stored, starter.ID) && remaining > 0) {
        bool same = true;
        for (int i = 0; i < Starter_t::FigureCount && same; ++i)
            same = std::memcmp(stored.figure(i), starter.figure(i), Starter_t::FigureSize) == 0;
        if (!same) {
            setErrorText(tr("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!"));
            qCDebug(zelmoCompetition) << errorText();
            return -1;
        }
    }
    return MeldeListeDB::updateStarter(starter);
}

bool WertungListeDB::removeStarter(int id)
{
    if (id <= 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    PtrList<Wertung_t> judgements;
    if (!readSheetJudgements(id, judgements))
        return false;
    if (!judgements.isEmpty()) {
        setErrorText(tr("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
        return false;
    }
    return MeldeListeDB::removeStarter(id);
}

bool WertungListeDB::removeWettkampf(int id)
{
    if (id <= 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    PtrList<Wertung_t> judgements;
    // WbID 0 with the competition's ID selects the competition's judgements on every sheet.
    const Wertung_t filter = wertungFilter(0, id);
    if (!getWertung(judgements, &filter))
        return false;
    if (!judgements.isEmpty()) {
        setErrorText(tr("Der Wettkampf kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
        return false;
    }
    if (!AddressDB::removeWettkampf(id))
        return false;
    // Only now: a refused delete must keep the competition's marks.
    if (!exec(QStringLiteral("DELETE FROM %1 WHERE competition = %2;").arg(QLatin1String(oocTable)).arg(id)))
        qCDebug(zelmoCompetition) << "removeWettkampf: out-of-competition marks of" << id << "stay:" << errorText();
    return true;
}

bool WertungListeDB::getWertung(PtrList<Wertung_t> &list, const Wertung_t *filter)
{
    list.clear();
    // The list deletes its records when it is cleared or destroyed.
    list.setAutoDelete(true);
    ACJudgementList judgements;
    bool result;
    if (filter) {
        const JudgementFilter selection(filter->ID, filter->WbID, filter->WettID);
        result = getJudgement(judgements, &selection);
    } else {
        result = getJudgement(judgements, nullptr);
    }
    // Whatever was read is converted, even when the read failed; the caller gets the read's
    // result.
    for (const ACJudgementData &judgement : judgements) {
        auto *wertung = new Wertung_t;
        judgement.toWertung(*wertung);
        list.append(wertung);
    }
    return result;
}

bool WertungListeDB::getJudgement(ACJudgementList &list, const JudgementFilter *filter)
{
    // The global-scope call reaches the free function, not this member, which would recurse.
    return ::getJudgement(this, list, filter);
}

bool WertungListeDB::getJudgements(ACJudgementList &list, const JudgementFilter &filter)
{
    return getJudgement(list, &filter);
}

bool WertungListeDB::getStarterList(QList<QPair<int, int>> &list)
{
    list.clear();
    for (int id : ACCompetitorData::getStarterIds(this))
        list.append(qMakePair(id, id));
    return true;
}

int WertungListeDB::insertJudgement(ACJudgementData &judgement)
{
    const int id = judgement.insert(this);
    // The signal is emitted only for a positive, stored ID.
    if (id > 0)
        emit signalWertungChanged(id);
    return id;
}

bool WertungListeDB::updateJudgement(ACJudgementData &judgement)
{
    if (!judgement.update(this)) {
        // Only an invalid ID replaces the error that update set with DB_INVALID_INDEX.
        if (judgement.ID <= 0)
            setError(DB_INVALID_INDEX);
        return false;
    }
    emit signalWertungChanged(judgement.ID);
    return true;
}

int WertungListeDB::insertWertung(const Wertung_t &wertung)
{
    // Older records become ACJudgementData, so both paths share one write and one signal.
    ACJudgementData judgement = ACJudgementData::fromWertung(wertung);
    return insertJudgement(judgement);
}

bool WertungListeDB::updateWertung(const Wertung_t &wertung)
{
    ACJudgementData judgement = ACJudgementData::fromWertung(wertung);
    return updateJudgement(judgement);
}

bool WertungListeDB::getJudgementById(ACJudgementData &judgement, int id)
{
    // Reset first, so a failed lookup leaves an empty record.
    judgement = ACJudgementData();
    if (id == 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    ACJudgementList list;
    const JudgementFilter filter(id, 0, 0);
    // No match or several matches return false without setting an error.
    if (!getJudgement(list, &filter) || list.size() != 1)
        return false;
    judgement = list.first();
    return true;
}

bool WertungListeDB::getWertungById(Wertung_t &wertung, int id)
{
    if (id == 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    // The caller's record serves as its own filter, so its WbID and WettID go into the selection
    // too.
    wertung.ID = id;
    PtrList<Wertung_t> list;
    if (!getWertung(list, &wertung) || list.size() != 1)
        return false;
    // On success the whole caller's record is overwritten with the stored judgement.
    std::memcpy(&wertung, list.at(0), sizeof(Wertung_t));
    return true;
}

bool WertungListeDB::removeWertung(int id)
{
    if (id == 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    if (!ACJudgementData::removeById(this, id))
        return false;
    emit signalWertungRemoved(id);
    return true;
}

bool WertungListeDB::deleteWertung(int id)
{
    return removeWertung(id);
}

bool WertungListeDB::removeWertungen(int wbId)
{
    if (!ACJudgementData::removeAll(this, wbId))
        return false;
    // Emitted through announce with ID 0, so a caller holding announcements, as
    // convertMannschaft2Team does, can defer it.
    announce([this] { emit signalWertungRemoved(0); });
    return true;
}

bool WertungListeDB::deleteWertungen(int wbId)
{
    return removeWertungen(wbId);
}

bool WertungListeDB::getFinalJudgements(ACJudgementList &list, int wbId, int wettId, int *state)
{
    return ACJudgementData::getFinalJudgements(this, list, wbId, wettId, state);
}

bool WertungListeDB::setAbsence(int wbId, int wettId, bool certificate)
{
    if (!ACJudgementData::setAbsence(this, wbId, wettId, certificate))
        return false;
    // Absence records change the sheet's state, so listeners hear of the sheet, not of a
    // judgement.
    emit signalStarterChanged(wbId);
    return true;
}

bool WertungListeDB::removeAbsences(int wbId, int wettId)
{
    if (!ACJudgementData::removeAbsences(this, wbId, wettId))
        return false;
    emit signalStarterChanged(wbId);
    return true;
}

bool WertungListeDB::isOOC(int wettId, int wbId)
{
    QueryResult result;
    // A failed query also returns false, the same as "not out of competition".
    if (!select(QStringLiteral("SELECT COUNT(*) FROM %1 where competition = %2 AND wb = %3;")
                    .arg(QLatin1String(oocTable))
                    .arg(wettId)
                    .arg(wbId),
            result))
        return false;
    return stringToInt(result.value(0, 0)) > 0;
}

void WertungListeDB::setOOC(int wettId, int wbId)
{
    // The check keeps a pair from being inserted twice. A failed check counts as absent, so the
    // insert is tried.
    if (isOOC(wettId, wbId))
        return;
    if (exec(QStringLiteral("INSERT INTO %1 VALUES ( %2, %3);").arg(QLatin1String(oocTable)).arg(wettId).arg(wbId)))
        emit signalStarterChanged(wbId);
}

void WertungListeDB::removeOOC(int wettId, int wbId)
{
    // The signal follows any successful delete, even one that matched no row.
    if (exec(QStringLiteral("DELETE FROM %1 WHERE competition = %2 AND wb = %3;")
                 .arg(QLatin1String(oocTable))
                 .arg(wettId)
                 .arg(wbId)))
        emit signalStarterChanged(wbId);
}

void WertungListeDB::getOOCList(int wettId, QList<int> &list)
{
    list.clear();
    QueryResult result;
    if (!select(QStringLiteral("SELECT wb FROM %1 where competition = %2 ;").arg(QLatin1String(oocTable)).arg(wettId),
            result))
        return;
    // Empty values and repeated sheets are skipped; the first appearance keeps its place.
    for (const QStringList &row : result.rows) {
        if (row.isEmpty() || row.first().isEmpty())
            continue;
        const int id = stringToInt(row.first());
        if (!list.contains(id))
            list.append(id);
    }
}

bool WertungListeDB::getKampfrichter(QStringList &list, int wettId)
{
    list.clear();
    QueryResult result;
    // DISTINCT applies to the whole triple, so one name can appear in several rows. The list below
    // keeps a name once, in its first spelling, even when other spellings differ only in case.
    if (!select(QStringLiteral("SELECT DISTINCT Obmann, Ansager, Schreiber FROM %1  WHERE WettID = %2;")
                    .arg(wertungTable())
                    .arg(wettId),
            result))
        return false;
    for (const QStringList &row : result.rows) {
        for (const QString &name : row) {
            if (!name.isEmpty() && !list.contains(name, Qt::CaseInsensitive))
                list.append(name);
        }
    }
    return true;
}

bool WertungListeDB::readMannschaften(TuvoDBList<ACTeamData> &list)
{
    list.clear();
    QueryResult result;
    if (!select(QStringLiteral("SELECT * FROM %1;").arg(QLatin1String(mannschaftTable)), result))
        return false;
    for (const QStringList &row : result.rows) {
        ACTeamData team;
        for (int column = 0; column < row.size(); ++column) {
            if (column == mannschaftDisziColumn)
                team.diszi = stringToInt(row.at(column));
            else if (column == mannschaftNameColumn)
                team.setName(row.at(column));
            else
                team.addAthlete(stringToInt(row.at(column)));
        }
        list.append(team);
    }
    return true;
}

bool WertungListeDB::convertMannschaft2Team()
{
    // A file without the older table has nothing to convert.
    if (!tableExists(QString::fromLatin1(mannschaftTable)))
        return true;
    qCDebug(zelmoCompetition) << "convertMannschaft2Team ...";
    TuvoDBList<ACTeamData> teams;
    // The older table is dropped only once every team is safely in Teams.
    if (!readMannschaften(teams)) {
        qCDebug(zelmoCompetition) << "convertMannschaft2Team: cannot read the older teams:" << errorText();
        return false;
    }
    qCDebug(zelmoCompetition, "got %d teams.", int(teams.size()));
    // The inserts, the assignments and the DROP succeed or are rolled back together.
    TuvoSavepoint savepoint(*this, "convert_mannschaft");
    if (!savepoint.isOpen())
        return false;
    // The new teams and their sheets are announced only once the savepoint is released.
    holdAnnouncements();
    bool ok = true;
    for (ACTeamData &team : teams) {
        // The first team that cannot be inserted stops the loop, and everything is rolled back.
        if (insertTeam(team) <= 0) {
            ok = false;
            break;
        }
        team.debugPrint();
        assignCompetitorsToTeam(team);
    }
    if (ok)
        ok = exec(QStringLiteral("DROP TABLE %1;").arg(QLatin1String(mannschaftTable)));
    if (ok)
        ok = savepoint.commit();
    else
        savepoint.rollback();
    // Listeners hear of the new teams only once the guard has decided.
    releaseAnnouncements(ok);
    if (!ok)
        qCDebug(zelmoCompetition) << "convertMannschaft2Team failed, the older teams stay:" << errorText();
    return ok;
}

bool WertungListeDB::removeAllStarters()
{
    PtrList<Wertung_t> judgements;
    // WbID 0 with WettID -1 is what this check reads as every judgement; any judgement refuses the
    // delete.
    const Wertung_t filter = wertungFilter(0, -1);
    if (!getWertung(judgements, &filter))
        return false;
    if (!judgements.isEmpty()) {
        setErrorText(tr("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
        return false;
    }
    TuvoSavepoint savepoint(*this, "delete_starter");
    // The delete runs in a savepoint, and vacuum runs only after the commit.
    if (!savepoint.isOpen() || !exec(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(starterTable)))
        || !savepoint.commit())
        return false;
    vacuum();
    emit signalStarterRemoved(0);
    return true;
}

bool WertungListeDB::removeAllSportler()
{
    PtrList<Starter_t> sheets;
    // Any sheet at all refuses the delete.
    if (!getStarter(sheets, nullptr, 0))
        return false;
    if (!sheets.isEmpty()) {
        // The text is looked up in MeldeListeDB's translation context, so that class's translation
        // applies.
        setErrorText(QCoreApplication::translate("MeldeListeDB", "Der Sportler ist noch in Wertungsbögen enthalten!"));
        return false;
    }
    if (!AddressDB::removeAllSportler())
        return false;
    emit signalSportlerRemoved(0);
    return true;
}

void WertungListeDB::sqlSafeWertung(Wertung_t &wertung)
{
    // All three name fields are measured with Ansager's size.
    const int size = int(sizeof(wertung.Ansager));
    for (char *name : { wertung.Ansager, wertung.Schreiber, wertung.Obmann }) {
        // A field filled to the brim is cut on a character boundary, as copyToUtf8Buf cuts.
        const QByteArray text(name, int(qstrnlen(name, size)));
        // The cut keeps at most size - 1 bytes ending on a whole character, which leaves room for
        // the zero.
        name[utf8PrefixLength(text, size - 1)] = 0;
        sqlSafe(name);
    }
}

int WertungListeDB::wertungInsertStatement(const Wertung_t &wertung, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return -1;
    QByteArray sql;
    // An ID of 0 or less is written as NULL, so the row is stored as a new judgement.
    const QByteArray id = wertung.ID <= 0 ? QByteArray("NULL") : QByteArray::number(wertung.ID);
    sql += QByteArray("INSERT OR REPLACE INTO ") + WertungTable + " VALUES (  " + id;
    for (int value :
        { wertung.WbID, wertung.WettID, wertung.Startnummer, wertung.timeStamp, wertung.State, wertung.Gericht })
        sql += ", " + QByteArray::number(value);
    sql += ",   ";
    const char *names[] = { wertung.Ansager, wertung.Schreiber, wertung.Obmann };
    for (int i = 0; i < 3; ++i) {
        // Names are single-quoted literals; a double-quoted word would name a column.
        if (i > 0)
            sql += ", ";
        sql += sqlQuote(fromUtf8OrLatin1(names[i], qstrnlen(names[i], sizeof(wertung.Ansager)))).toUtf8();
    }
    sql += ", " + QByteArray::number(wertung.AbzugSchw) + ", " + QByteArray::number(wertung.AbzugAusf);
    // With 30 mark rows, the values number 12 + 30×5 + 2×4 + 9×3 = 197, in the column order of
    // wertungColumns().
    for (const WertungRow_t &row : wertung.Uebung) {
        for (int value : { row.X, row.W, row.S, row.O, row.P })
            sql += ", " + QByteArray::number(value);
        sql += ' ';
    }
    for (const WertungRow_t &row : { wertung.Anfang, wertung.Ende }) {
        for (int value : { row.X, row.W, row.S, row.O })
            sql += ", " + QByteArray::number(value);
        sql += ' ';
    }
    for (const WertungTaktisch_t &entry : wertung.Taktisch) {
        for (int value : { int(entry.LfdNr), int(entry.Anzahl), int(entry.Punkte) })
            sql += ", " + QByteArray::number(value);
        sql += ' ';
    }
    sql += " ); ";
    // The statement and its terminating zero must fit, so size must be at least its length plus
    // one. Otherwise the result is -1 and buffer stays untouched.
    if (sql.size() >= size)
        return -1;
    // The extra byte copies the terminating zero that QByteArray keeps after its data.
    std::memcpy(buffer, sql.constData(), size_t(sql.size()) + 1);
    return sql.size();
}

void WertungListeDB::clearJuries()
{
    // All three jury rows are zeroed before each result-list run uses them.
    for (JuryRow &row : m_juries)
        std::memset(&row, 0, sizeof(row));
}
