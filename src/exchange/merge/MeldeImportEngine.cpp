#include "exchange/merge/MeldeImportEngine.h"

#include "competition/MeldeListeDB.h"
#include "db/Competition.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/MeldeImporter.h"
#include "exchange/merge/ImportWrites.h"
#include "exchange/merge/StoredTeams.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"
#include "sheets/SheetPrintHeader.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace {

const QString importerTitle = QStringLiteral("ViLo-Qt Importer");

/**
 * The translation of every reference of a list from file IDs to database
 * IDs, each entry once. References the file does not list become 0: an ID of
 * the file must never reach the data file, where it would name another record.
 */
void translate(QList<int> &references, const QHash<int, int> &databaseIds)
{
    for (int &reference : references) {
        if (reference != 0)
            reference = databaseIds.value(reference, 0);
    }
}

/** File ID to database ID by list position, the first of equal file IDs winning. */
template<typename Record> QHash<int, int> pairIds(const TuvoDBList<Record> &fromFile, const QVector<int> &merged)
{
    QHash<int, int> ids;
    const int count = qMin(fromFile.size(), merged.size());
    for (int i = 0; i < count; ++i) {
        if (!ids.contains(fromFile.at(i).ID))
            ids.insert(fromFile.at(i).ID, qMax(0, merged.at(i)));
    }
    return ids;
}

/**
 * The rule book waits a click for another program's lock while it lives, the
 * data file the run's usual wait: a sheet is checked thousands of times a
 * run, and a held rule book stops the run after a click's wait, not after the
 * usual wait at every sheet, while the data file's reads of the check (the
 * sheet's athletes) wait their turn beside a busy writer like the run's other
 * reads.
 */
class RuleBookClickWait
{
public:
    explicit RuleBookClickWait(TuvoDB *book) : m_book(book)
    {
        if (!m_book)
            return;
        m_before = m_book->connectionBusyTimeout();
        m_book->setConnectionBusyTimeout(qMin(m_before, TuvoDB::clickWaitMs));
    }
    ~RuleBookClickWait()
    {
        if (m_book)
            m_book->setConnectionBusyTimeout(m_before);
    }
    Q_DISABLE_COPY(RuleBookClickWait)

private:
    TuvoDB *m_book;
    int m_before = 0;
};

} // namespace

MeldeImportEngine::MeldeImportEngine() = default;

MeldeImportEngine::~MeldeImportEngine() = default;

bool MeldeImportEngine::importEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement)
{
    importedSheetIds.clear();
    competitors.clear();
    m_listTeams.clear();
    m_teamOutcome.clear();
    m_sheetOutcome.clear();
    m_teamRecord.clear();
    m_teamListed.clear();
    m_teamMatched.clear();
    m_teamGiven.clear();
    // The file is read before the data file is touched: a file that cannot be read is told as such.
    if (!readAddresses(reader))
        return false;
    beginWrites(db);
    QString report;
    const bool done = runEntries(reader, db, reglement, report);
    // A refusal is told by the caller, with what was taken over until then.
    if (!endWrites(db))
        return false;
    if (!report.isEmpty() && !reader->quiet)
        showMessage(report, MessageBox::Information, Qt::RichText);
    return done;
}

bool MeldeImportEngine::runEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement, QString &report)
{
    if (!mergeAddresses(db))
        return false;
    if (!importTeams(reader, db))
        return false;

    if (competitors.isEmpty()) {
        errorText = tr("keinen 'Starter' gefunden.") + QStringLiteral("<br><br>") + reader->errorText;
        qCDebug(zelmoExchange) << "MeldeImportEngine:" << errorText;
        // What was merged is reported all the same: clubs, athletes and teams are stored.
        report = summary + QStringLiteral("<br>") + tr("keinen 'Starter' gefunden.");
        return true;
    }

    // Nobody is left to answer the question of the rule book's year.
    if (stopsForTheEnd())
        return false;
    int year = reader->reglementYear();
    if (year <= 0)
        year = 2006;
    const bool accepted = checkReglementYear(reglement, year);
    if (accepted) {
        // The sheet reads its team as it is made; the stored sheets are read once for the stage, and again only
        // when another program changed them.
        std::optional<ACCompetitorSheet> sheet;
        m_sheets = StoredSheets();
        m_sheetAnswers.clear();
        m_sheetOutcome.fill(Outcome::None, competitors.size());
        m_checkedSheets.clear();
        StagePlan plan;
        plan.name = tr("Wertungsbögen");
        plan.count = competitors.size();
        plan.table = ACCompetitorData::TableName;
        plan.read = [&] {
            if (!sheet)
                sheet.emplace(db, reglement, Competition());
            return m_sheets.read(*db);
        };
        plan.forgetQueued = [this] { m_sheets.forgetUnwritten(); };
        plan.decide = [&](int, Deciding &decision) { return importSheet(decision, *sheet); };
        plan.report = [this] {
            return tr("<br><b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen "
                      "ignoriert<br>")
                .arg(importedSheetIds.size())
                .arg(countOf(m_sheetOutcome, Outcome::Identical));
        };
        if (!runStage(db, plan))
            return false;
    }
    report = summary;
    return accepted;
}

ACCompetitorData MeldeImportEngine::competitorNow(int i, SheetRows &rows) const
{
    // The rows another program removed were stored anew: the sheet names those. What the sheet names is kept as
    // the earlier stages named it, so that its write looks for the rows of those records.
    ACCompetitorData competitor = competitors.at(i);
    // The club and the team a write looks for by the ID the decision gave them (the sheet may take another club:
    // its athletes').
    if (competitor.clubID > 0) {
        const int listedClub = competitor.clubID;
        competitor.clubID = clubNow(listedClub);
        rows.clubs.insert(competitor.clubID, listedClub);
    }
    const ACTeamData &listed = m_listTeams.at(i);
    competitor.team.athletes = listed.athletes;
    competitor.team.substitutes = listed.substitutes;
    // The person a write looks for by the ID the decision gave it.
    for (QList<int> *ids : { &competitor.team.athletes, &competitor.team.substitutes }) {
        for (int &id : *ids) {
            const int now = personNow(id);
            if (!rows.persons.contains(now))
                rows.persons.insert(now, id);
            id = now;
        }
    }
    const int listedTeam = i < m_teamListed.size() ? m_teamListed.at(i) : competitor.team.ID;
    if (listedTeam > 0) {
        competitor.team.ID = teamNow(listedTeam);
        rows.teams.insert(competitor.team.ID, listedTeam);
    }
    return competitor;
}

std::optional<bool> MeldeImportEngine::checkSheet(Deciding &decision, ACCompetitorSheet &sheet,
    const ACCompetitorData &competitor, const std::optional<QList<ExpandedAthlete>> &known)
{
    // The sheet reads its team and its athletes from the data file (or takes the ones the run stored), its
    // exercises from the rule book; nothing of either is held for it.
    const TuvoLockWatch book(sheet.reglement);
    sheet.setCompetitor(competitor);
    if (known)
        sheet.team.takeAthletes(*known);
    if (!prepareSheet(decision, sheet))
        return std::nullopt;
    // Naming the sheet set it anew.
    if (known)
        sheet.team.takeAthletes(*known);
    bool checked;
    {
        const RuleBookClickWait ruleBook(sheet.reglement);
        checked = sheet.testAll(false);
    }
    reach(ImportWrites::Instant::Checked);
    // A sheet whose athletes or exercises could not be read is no faulty sheet.
    if (lockMet()) {
        refused(sheet.db, Step::Reading);
        return std::nullopt;
    }
    if (book.metLock()) {
        refused(sheet.reglement, Step::Reading, true);
        return std::nullopt;
    }
    return checked;
}

std::optional<QList<ExpandedAthlete>> MeldeImportEngine::athletesWritten(const ACCompetitorData &competitor) const
{
    QList<ExpandedAthlete> known;
    for (const QList<int> *ids : { &competitor.team.athletes, &competitor.team.substitutes }) {
        for (const int id : *ids) {
            if (id <= 0)
                continue;
            const int index = m_personRecord.value(id, -1);
            if (index < 0 || athletes.at(index).ID != id || !m_personWritten.contains(index))
                return std::nullopt;
            ExpandedAthlete athlete;
            static_cast<Athlete &>(athlete) = athletes.at(index);
            // Stored in the club its record stood for when it was written (see storeAthlete).
            athlete.Verein = clubNow(athletes.at(index).Verein);
            const int club = m_clubRecord.value(athlete.Verein, -1);
            if (club < 0 || clubs.at(club).ID != athlete.Verein || !m_clubWritten.contains(club))
                return std::nullopt;
            athlete.clubName = clubs.at(club).Name;
            athlete.clubVerband = clubs.at(club).Verband;
            known << athlete;
        }
    }
    return known;
}

ACCompetitorData MeldeImportEngine::CheckedSheet::on(const ACCompetitorData &now) const
{
    // The rows stood in since are the check's rows: the check read the same records of the list in them.
    ACCompetitorData sheet = checked;
    if (sheet.clubID == asked.clubID)
        sheet.clubID = now.clubID;
    if (sheet.team.ID == asked.team.ID)
        sheet.team.ID = now.team.ID;
    for (const auto &ids : { qMakePair(&sheet.team.athletes, &now.team.athletes),
             qMakePair(&sheet.team.substitutes, &now.team.substitutes) }) {
        for (int k = 0; k < ids.first->size() && k < ids.second->size(); ++k)
            (*ids.first)[k] = ids.second->at(k);
    }
    return sheet;
}

bool MeldeImportEngine::importSheet(Deciding &decision, ACCompetitorSheet &sheet)
{
    const int i = decision.record;
    m_sheetOutcome[i] = Outcome::None;
    SheetRows rows;
    const ACCompetitorData competitor = competitorNow(i, rows);
    if (decision.way == Way::Held) {
        // Inside the hold the sheet is only looked up again. Its name and its check depend on the list and the rule
        // book alone: they are kept from its decision, and the rule book is not read while the file is held.
        const auto kept = m_checkedSheets.constFind(i);
        if (kept == m_checkedSheets.cend())
            return beforeUser(decision, sheet.db, false);
        return decideChecked(decision, sheet, kept->on(competitor), kept->passed, rows);
    }
    // Every queued decision is written: no short write decides one of them again.
    if (!writesQueued())
        m_checkedSheets.clear();
    // A row the sheet names that another program removed would fail its check (a workbook's sheet is named after
    // its athletes' rows): the rows stand in first, in the next short write, and the sheet is decided on them then.
    // Nobody but the run wrote since it read the file: every row it names is there, as the run knows it.
    const bool untouched = fileUntouched();
    const std::optional<bool> gone = untouched ? false : namesGoneRow(sheet.db, competitor);
    if (!gone) {
        refused(sheet.db, Step::Reading);
        return false;
    }
    if (*gone) {
        decision.write([this, i, db = sheet.db, rows, competitor] {
            if (namedRowsThere(db, rows, competitor) < 0)
                return false;
            decideLater(i);
            return true;
        });
        return true;
    }
    const std::optional<bool> checked
        = checkSheet(decision, sheet, competitor, untouched ? athletesWritten(competitor) : std::nullopt);
    if (!checked)
        return false;
    m_checkedSheets.insert(i, CheckedSheet { competitor, sheet.competitor, *checked });
    return decideChecked(decision, sheet, sheet.competitor, *checked, rows);
}

bool MeldeImportEngine::decideChecked(Deciding &decision, ACCompetitorSheet &sheet, const ACCompetitorData &competitor,
    bool checked, const SheetRows &rows)
{
    const int i = decision.record;
    MeldeListeDB *db = sheet.db;
    // Held, a decision stops at the first box or editor (beforeUser), before it would touch the sheet.
    if (!checked) {
        if (!beforeUser(decision, db, false))
            return false;
        // A box, or the editor in which the user may store the sheet.
        importError(sheet);
        return storedByTheUser(db, sheet, i);
    }
    const Existing existing = findExistingSheet(decision, db, competitor);
    if (existing != Existing::New)
        return sheetFound(db, existing, i);
    if (interactive) {
        if (!beforeUser(decision, db, false))
            return false;
        editSheet(sheet);
        return storedByTheUser(db, sheet, i);
    }
    // The sheet has just passed its checks unchanged: it is stored as
    // testAndSave would store a new sheet, without checking it twice.
    const int own = m_sheets.add(competitor);
    decision.write([this, db, own, i, rows, competitor] { return storeSheet(db, i, own, rows, competitor); });
    return true;
}

std::optional<bool> MeldeImportEngine::namesGoneRow(MeldeListeDB *db, const ACCompetitorData &competitor)
{
    const auto gone = [&](bool read) -> std::optional<bool> {
        if (read)
            return false;
        if (foundNothing(db))
            return true;
        return std::nullopt;
    };
    for (const QList<int> *ids : { &competitor.team.athletes, &competitor.team.substitutes }) {
        for (const int id : *ids) {
            Athlete person;
            const std::optional<bool> missing = id > 0 ? gone(db->getPerson(person, id)) : false;
            if (!missing || *missing)
                return missing;
        }
    }
    ACTeamData team;
    return competitor.team.ID > 0 ? gone(db->getTeam(team, competitor.team.ID)) : false;
}

bool MeldeImportEngine::storeSheet(MeldeListeDB *db, int i, int own, const SheetRows &rows, ACCompetitorData decided)
{
    const int there = namedRowsThere(db, rows, decided);
    if (there < 0)
        return false;
    if (there == 0) {
        decideLater(i);
        return true;
    }
    return insertSheet(db, i, own, decided);
}

int MeldeImportEngine::namedRowsThere(MeldeListeDB *db, const SheetRows &rows, const ACCompetitorData &decided)
{
    // Every row the sheet names is there. One stored anew (another program removed it) makes another sheet of
    // it, which may be stored already: the sheet is decided again.
    bool named = true;
    // A reference of 0 or less (no club, a joint start) names no row.
    const auto there = [&](int id, const std::function<int(int)> &look) {
        const int now = id > 0 ? look(id) : id;
        named = named && now == id;
        return id <= 0 || now >= 0;
    };
    const auto person = [&](int id) { return personThere(db, rows.persons.value(id, id)); };
    if (!there(decided.clubID, [&](int id) { return clubThere(db, rows.clubs.value(id, id)); }))
        return -1;
    for (const QList<int> *ids : { &decided.team.athletes, &decided.team.substitutes }) {
        for (int id : *ids) {
            if (!there(id, person))
                return -1;
        }
    }
    if (!there(decided.team.ID, [&](int id) { return teamThere(db, rows.teams.value(id, id)); }))
        return -1;
    return named ? 1 : 0;
}

bool MeldeImportEngine::insertSheet(MeldeListeDB *db, int i, int own, ACCompetitorData decided)
{
    if (decided.team.ID > 0) {
        // Storing the sheet writes its personal best into the team's row: the one the row holds now, so that a
        // newer one another program stored is not undone.
        ACTeamData now;
        if (!db->getTeam(now, decided.team.ID))
            return false;
        decided.team.bestDate = now.bestDate;
        decided.team.bestPlace = now.bestPlace;
        decided.team.bestValue = now.bestValue;
    }
    // A full disk refuses every later sheet as well: the run stops at the first, one box.
    if (db->insertACCompetitor(decided) <= 0 || decided.ID <= 0 || !inserted(decided.ID))
        return false;
    const int id = decided.ID;
    m_sheets.written(own, id);
    whenKept([this, i, id] {
        importedSheetIds.append(id);
        m_sheetOutcome[i] = Outcome::Added;
    });
    return true;
}

bool MeldeImportEngine::storedByTheUser(MeldeListeDB *db, const ACCompetitorSheet &sheet, int i)
{
    // One the editor stored is in the file already, as the editor left it; the stored sheets are read again.
    if (sheet.competitor.ID <= 0)
        return true;
    importedSheetIds.append(sheet.competitor.ID);
    m_sheetOutcome[i] = Outcome::Added;
    m_sheets.forget();
    return editorStored(db);
}

bool MeldeImportEngine::sheetFound(MeldeListeDB *db, Existing existing, int i)
{
    if (existing == Existing::Refused) {
        refused(db, Step::Reading);
        return false;
    }
    if (existing == Existing::Again)
        return false;
    m_sheetOutcome[i] = Outcome::Identical;
    return true;
}

bool MeldeImportEngine::importTeams(MeldeImporter *reader, MeldeListeDB *db)
{
    competitors = reader->competitors;
    // The IDs the records had when their stages ended: a stand-in stored since is found through its record.
    const QHash<int, int> clubIds = pairIds(reader->clubs, m_clubListed);
    const QHash<int, int> athleteIds = pairIds(reader->athletes, m_personListed);
    m_listTeams.clear();
    for (ACCompetitorData &competitor : competitors) {
        // Club 0 stands for a line-up of several clubs and stays.
        if (competitor.clubID != 0)
            competitor.clubID = clubIds.value(competitor.clubID, 0);
        translate(competitor.team.athletes, athleteIds);
        translate(competitor.team.substitutes, athleteIds);
        m_listTeams << competitor.team;
    }
    m_teamOutcome.fill(Outcome::None, competitors.size());

    using TeamsOfDiscipline = QHash<int, StoredTeams>;
    // The same and the similar team always ride the same discipline.
    std::shared_ptr<const TeamsOfDiscipline> stored = std::make_shared<const TeamsOfDiscipline>();
    // The teams this run stored, which it does not compare with (see mergeClubs).
    OwnRows own;
    StagePlan plan;
    plan.name = tr("Mannschaften");
    plan.count = competitors.size();
    plan.table = ACTeamData::TableName;
    plan.read = [&] {
        TuvoDBList<ACTeamData> teams;
        if (!db->getTeams(teams))
            return false;
        auto read = std::make_shared<TeamsOfDiscipline>();
        for (const ACTeamData &team : qAsConst(teams)) {
            if (!isOwn(own, team.ID, teamKey(team)))
                (*read)[team.diszi].append(team);
        }
        stored = std::move(read);
        return true;
    };
    plan.decide = [&](int i, Deciding &decision) {
        // The look holds the read it looks at: a read again meanwhile frees nothing of it.
        const std::shared_ptr<const TeamsOfDiscipline> read = stored;
        const auto ofDiscipline = read->constFind(m_listTeams.at(i).diszi);
        return mergeTeam(decision, db, ofDiscipline == read->cend() ? StoredTeams() : *ofDiscipline, own);
    };
    plan.report = [this] {
        return tr("<br><b>%1 neue</b> Teams übernommen<br><b>%2</b> Teams <b>aktualisiert</b><br><b>%3 "
                  "identische</b> Teams ignoriert<br>")
            .arg(countOf(m_teamOutcome, Outcome::Added))
            .arg(countOf(m_teamOutcome, Outcome::Updated))
            .arg(countOf(m_teamOutcome, Outcome::Identical));
    };
    const bool merged = runStage(db, plan);
    for (int i = 0; i < competitors.size(); ++i) {
        noteRecord(m_teamRecord, competitors.at(i).team.ID, i);
        m_teamListed << competitors.at(i).team.ID;
    }
    return merged;
}

bool MeldeImportEngine::mergeTeam(Deciding &decision, MeldeListeDB *db, const StoredTeams &stored, OwnRows &own)
{
    const int i = decision.record;
    ACCompetitorData &competitor = competitors[i];
    competitor.ID = 0;
    m_teamOutcome[i] = Outcome::None;
    // Decided from the list's team each time: a decision made again starts from what the list says.
    competitor.team = listTeam(i);
    competitor.team.ID = 0;
    ACTeamData team = competitor.team;
    if (team.Name.isEmpty())
        team.setName(competitor.name);

    std::optional<ACTeamData> found;
    if (!lookUp(decision, db, stored, team, found))
        return false;
    if (found && found->ID > 0) {
        competitor.team.ID = found->ID;
        competitor.team.Name = found->Name;
        m_teamMatched.insert(found->ID, *found);
        // Storing a sheet writes its personal best into the team's row: the
        // sheet carries the team's best, so an older one never replaces it.
        competitor.team.bestDate = found->bestDate;
        competitor.team.bestPlace = found->bestPlace;
        competitor.team.bestValue = found->bestValue;
        if (team.bestDate.isValid() && (!found->bestDate.isValid() || found->bestDate < team.bestDate)) {
            competitor.team.bestDate = team.bestDate;
            competitor.team.bestPlace = team.bestPlace;
            competitor.team.bestValue = team.bestValue;
            // Only the best's columns, and only when the row holds an older one then: another program's change
            // of the team's other columns, or a newer best, stands.
            ACTeamData better = *found;
            better.bestDate = team.bestDate;
            better.bestPlace = team.bestPlace;
            better.bestValue = team.bestValue;
            decision.write([this, db, i, better]() mutable {
                bool taken = false;
                if (!changeRow(better.ID, [&] { return db->updateTeamBest(better, taken); }))
                    return false;
                whenKept([this, i, taken] { m_teamOutcome[i] = taken ? Outcome::Updated : Outcome::Identical; });
                return true;
            });
        } else {
            m_teamOutcome[i] = Outcome::Identical;
        }
        return true;
    }
    if (team.Email.isEmpty() && team.substitutes.isEmpty())
        return true;
    decision.write([this, db, i, team, listed = m_listTeams.at(i), &own]() mutable {
        // The athletes the team names are there. One stored anew makes another team, which may be stored already:
        // the team is decided again. Each is looked for by the ID the persons' stage gave it (listTeam keeps the
        // order).
        bool named = true;
        for (const auto &ids :
            { qMakePair(&team.athletes, &listed.athletes), qMakePair(&team.substitutes, &listed.substitutes) }) {
            for (int k = 0; k < ids.first->size(); ++k) {
                const int athlete = ids.first->at(k);
                const int now = personThere(db, k < ids.second->size() ? ids.second->at(k) : athlete);
                if (now < 0)
                    return false;
                named = named && now == athlete;
            }
        }
        if (!named) {
            decideLater(i);
            return true;
        }
        const int id = db->insertTeam(team);
        if (id <= 0 || !inserted(id))
            return false;
        idTaken(
            i, id, competitors.size(), [this](int at) -> int & { return competitors[at].team.ID; }, m_teamOutcome);
        own.insert(id, teamKey(team));
        competitors[i].team.ID = id;
        whenKept([this, i] { m_teamOutcome[i] = Outcome::Added; });
        return true;
    });
    return true;
}

QStringList MeldeImportEngine::reglementChanges(int year)
{
    enum Line { L2011, L2012, L2014, L2016, L2020, L2021, L2022, L2025, L0 };
    QList<Line> lines;
    if (year == 2010)
        lines = { L2011, L2012, L2014, L2016, L2020, L2021, L2022, L2025 };
    else if (year == 2011)
        lines = { L2012, L2014, L2016, L2020, L2021, L2022, L2025 };
    else if (year == 2012 || year == 2013)
        lines = { L2014, L2016, L2020, L2021, L2022, L2025 };
    else if (year == 2014 || year == 2015)
        lines = { L2016, L2020, L2021, L2022, L2025 };
    else if (year >= 2016 && year <= 2019)
        lines = { L2020, L2021, L2022, L2025 };
    else if (year == 2020)
        lines = { L2021, L2022, L2025 };
    else if (year == 2022)
        lines = { L2022, L2025 };
    else if (year == 2025)
        lines = { L2025 };
    else
        lines = { L0 };

    QStringList texts;
    for (Line line : qAsConst(lines)) {
        switch (line) {
        case L2011:
            texts << tr("<li>2011: neue Einradübungen</li>");
            break;
        case L2012:
            texts << tr("<li>2012: <b>neues Reglement Einrad</b><br>neue Übungen im 1er und 2er Kunstfahren</li>");
            break;
        case L2014:
            texts << tr("<li>2014: überarbeitetes Reglement Einrad</li>");
            break;
        case L2016:
            texts << tr("<li>2016: überarbeitetes Reglement Kunst- und Einrad</li>");
            break;
        case L2020:
            texts << tr("<li><b>2020:</b> neue Übungen im 1er und 2er Kunstfahren<br><b>stark überarbeitetes "
                        "Reglement Mannschaften und Einrad</b></li>");
            break;
        case L2021:
            texts << tr("<li><b>2021:</b> Punktwerte im 1er Kunstfahren<br>Drehsprung, Handstände");
            break;
        case L2022:
            texts << tr("<li><b>2022:</b> Punktwerte im 4er/6er Kunstfahren<br>taktische Übungen");
            break;
        case L2025:
            texts << QStringLiteral("<li> ")
                    + tr("<b>2025:</b> Punktwerte Schlußübungen 1er Kunstfahren<br>neue Übungsgruppe 1113")
                    + QStringLiteral("</li>");
            break;
        case L0:
            texts << QStringLiteral("<li><b>") + tr("unbekanntes Reglement - keine Änderungen bekannt")
                    + QStringLiteral("</b></li>");
            break;
        }
    }
    return texts;
}

bool MeldeImportEngine::checkReglementYear(ReglementDB *reglement, int year)
{
    if (year <= 2007) {
        MessageSeam::inform(nullptr, MessageBox::Critical, importerTitle,
            tr("Die Meldung basiert auf dem <b>veralteten Reglement</b> (1998 - 2006).")
                + tr("<br><br>Die Wertungsbogen können nicht import werden.<br>"),
            Qt::RichText);
        return false;
    }
    const QString version = reglement ? reglement->getVersion() : QString();
    const int bookYear = parseDate(version.toUtf8().constData()).year();
    if (bookYear == year)
        return true;

    QString text = tr("Sie verwenden das Reglement Stand: <b>%1</b><br>Die Meldung beruht auf dem Reglement von: "
                      "<b>%2</b>.<br>")
                       .arg(version.toHtmlEscaped(), QString::number(year));
    text += tr("<br>Folgende Änderungen sind bekannt: <ul>");
    text += reglementChanges(year).join(QString());
    text += QStringLiteral("</ul>");
    if (bookYear < year)
        text += QStringLiteral("<b>") + tr("Bitte aktualisieren Sie ihre Software!<br>");
    text += tr("<br><b>Prüfen Sie die Wertungsbögen bitte sorgfältig!</b>");
    text += QStringLiteral("<p>") + tr("Wollen Sie die Wertungsbogen importieren?");
    if (MessageSeam::ask(nullptr, importerTitle, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes,
            MessageBox::Question, Qt::RichText)
        != MessageBox::Yes)
        return false;
    // Sheets of another rule book are each opened in the editor for checking.
    interactive = true;
    return true;
}

bool MeldeImportEngine::prepareSheet(Deciding &decision, ACCompetitorSheet &sheet)
{
    ACCompetitorData &competitor = sheet.competitor;
    if (competitor.name.isEmpty()) {
        const QString before = competitor.name;
        SheetPrintHeader header;
        bool told;
        const TuvoLockWatch book(sheet.reglement);
        {
            const RuleBookClickWait ruleBook(sheet.reglement);
            ACCompetitorData named = competitor;
            named.setName(sheet.team.makeTeamName(false, nullptr));
            // The line-up is checked with the name it carries: set anew with it.
            sheet.setCompetitor(named);
            told = competitor.getDisci() > 2 && competitor.name != before;
            if (told)
                sheet.getHeader(header);
        }
        // A category the held rule book did not give is not shown as the team's.
        if (book.metLock()) {
            refused(sheet.reglement, Step::Reading, true);
            return false;
        }
        // A box: nothing of the file may be held while it is up; told once for the record.
        if (told
            && !tellUser(decision, sheet.db, MessageBox::Information, importerTitle,
                tr("Der Name der Mannschaft: <br><b>%1<br>%2</b><br><br>wurde automatisch angepaßt:<br>von: "
                   "<b>%3</b><br>nach: <b>%4</b>")
                    .arg(header.category.toHtmlEscaped(), header.clubs.toHtmlEscaped(), before.toHtmlEscaped(),
                        competitor.name.toHtmlEscaped())))
            return false;
    }
    qCDebug(zelmoExchange) << "MeldeImportEngine::prepareSheet" << competitor.startNumber;
    return true;
}

MeldeImportEngine::Existing MeldeImportEngine::findExistingSheet(
    Deciding &decision, MeldeListeDB *db, const ACCompetitorData &competitor)
{
    const QString name = competitor.name;
    // A sheet the list names twice is asked about once, whatever the answer: the second meets the first's answer.
    const auto ask = [&](const QString &text, MessageBox::StandardButton defaultButton) {
        const auto known = m_sheetAnswers.constFind(text);
        if (known != m_sheetAnswers.cend())
            return std::optional<MessageBox::StandardButton>(*known);
        const std::optional<MessageBox::StandardButton> answer
            = askUser(decision, db, importerTitle, text, MessageBox::Yes | MessageBox::No, defaultButton);
        if (answer)
            m_sheetAnswers.insert(text, *answer);
        return answer;
    };
    // The same athletes (or category) and the same exercises, under any name.
    ACCompetitorData filter = competitor;
    filter.ID = 0;
    filter.name.clear();
    filter.team.ID = 0;

    // Sheets that could not be read are no proof that the sheet is new.
    if (!m_sheets.isRead() && (!m_sheets.read(*db) || lockMet()))
        return Existing::Refused;
    QVector<StoredSheets::Sheet> found = m_sheets.select(filter);
    if (!found.isEmpty()) {
        QStringList names;
        for (const StoredSheets::Sheet &stored : qAsConst(found)) {
            // Also one the run is about to write: the list names the sheet twice.
            if (stored.name == name)
                return Existing::Stored;
            names << stored.name.toHtmlEscaped();
        }
        const QString text = tr("Der Wertungsbogen <b>%1</b> exisitiert bereits unter folgenden Namen:<ul><li>%2</li>"
                                "</ul><p>Wollen Sie trotzdem importieren?")
                                 .arg(name.toHtmlEscaped(), names.join(QStringLiteral("</li><li>")));
        const std::optional<MessageBox::StandardButton> answer = ask(text, MessageBox::No);
        if (!answer)
            return m_fileRefused ? Existing::Refused : Existing::Again;
        return *answer == MessageBox::Yes ? Existing::New : Existing::Stored;
    }

    if (competitor.team.ID == 0)
        return Existing::New;
    // The team's sheets with the same exercises. The same line-up was looked
    // for above; a filter that still named the athletes would only find that
    // line-up again, so it names the team alone.
    filter.team.ID = competitor.team.ID;
    filter.team.athletes.clear();
    filter.team.substitutes.clear();
    found = m_sheets.select(filter);
    if (found.isEmpty())
        return Existing::New;
    QStringList names;
    for (const StoredSheets::Sheet &stored : qAsConst(found)) {
        names << stored.name.toHtmlEscaped();
        if (stored.name == name)
            break;
    }
    const QString text
        = tr("Der Wertungsbogen <b>%1</b> exisitiert für das <b>Team %2 </b>bereits unter folgenden Namen:<ul><li>%3"
             "</li></ul><p><b><font color=\"red\">Aber mit unterschiedlicher Besetzung!</font></b><p>Wollen Sie "
             "importieren?")
              .arg(name.toHtmlEscaped(), competitor.team.Name.toHtmlEscaped(), names.join(QStringLiteral("</li><li>")));
    const std::optional<MessageBox::StandardButton> answer = ask(text, MessageBox::Yes);
    if (!answer)
        return m_fileRefused ? Existing::Refused : Existing::Again;
    return *answer == MessageBox::No ? Existing::Stored : Existing::New;
}

void MeldeImportEngine::importError(ACCompetitorSheet &sheet)
{
    // The template holds no markup; the whole text is shown as text, its line breaks kept.
    const QString text = tr("Import Error\nWbName='%1'\n\n%2").arg(sheet.competitor.name, sheet.report);
    showMessage(
        text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")), MessageBox::Critical, Qt::RichText);
}

void MeldeImportEngine::editSheet(ACCompetitorSheet &)
{ }
