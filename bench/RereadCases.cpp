// Case 10: the main window's lists read again after an import of many sheets.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "RawSqlite.h"
#include "SummaryReporter.h"

#include "app/TrainingMainWindow.h"
#include "competition/ACCompetitorData.h"
#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "db/TuvoProps.h"
#include "editors/ACTeamSelector.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <string>

namespace {

// This is the number of clubs, and also the range of the random club ids, 1 to 100.
const int clubs = 100;

// First names are drawn from 16 entries, and a surname joins one of 20 stems with one of 8
// endings, giving 160 combinations.
const char *const firstNames[] = { "Lukas", "Jonas", "Felix", "Leon", "Paul", "Anna", "Lena", "Laura", "Julia", "Sarah",
    "Lisa", "Hannah", "Marie", "Sophie", "Clara", "Emilia" };
const char *const stems[] = { "Berg", "Wald", "Stein", "Hof", "Brunn", "Feld", "Linden", "Hagen", "Holz", "Kirch",
    "Roth", "Schwarz", "Weiß", "Neu", "Alt", "Grün", "Sommer", "Winter", "Eich", "Buch" };
const char *const endings[] = { "mann", "er", "hauser", "inger", "meier", "huber", "bauer", "ner" };

// N is deduced from the array, so rng() % N always indexes inside the pool.
template<typename T, int N> const T &pick(std::mt19937 &rng, const T (&pool)[N])
{
    return pool[rng() % N];
}

} // namespace

// The method fills the file at fixture.path with clubs, athletes and their sheets through the data
// layer. Every failure returns through fail with its reason.
bool BenchFixtures::makeReread(RereadFixture &fixture, int sheets)
{
    fixture.sheets = sheets;
    // Sheets without a stored team are listed one each, an athlete's second sheet too.
    fixture.teams = sheets;
    // The rule book sits beside the data file, one per size, for example reread-book-4800.ldb for
    // 4800 sheets.
    fixture.ruleBook = QFileInfo(fixture.path).dir().filePath(QStringLiteral("reread-book-%1.ldb").arg(sheets));
    QString reason;
    if (!writeRuleBook(fixture.ruleBook, QDate(2025, 1, 1), RuleBookOptions(), &reason))
        return fail(QStringLiteral("rule book: ") + reason);
    WertungListeDB db;
    if (!db.open(fixture.path))
        return fail(QStringLiteral("cannot open %1: %2").arg(fixture.path, db.errorText()));
    // One transaction around the whole fixture only saves time; every row goes in through the layers.
    if (!db.exec("BEGIN TRANSACTION bench_fixture;"))
        return fail(db.errorText());
    for (int c = 1; c <= clubs; ++c) {
        Club club;
        club.setName(QStringLiteral("RV %1 Musterstadt").arg(c));
        // Ids must come back as 1 to 100 in order, because athletes and sheets draw their club
        // from that range. A file that already holds clubs fails here.
        if (db.insertVerein(club) != c)
            return fail(QStringLiteral("club: ") + db.errorText());
    }
    // A fixed seed gives the same names and draws on every run, so the results of different runs
    // compare.
    std::mt19937 rng(20240610u);
    int athleteId = 0;
    for (int s = 0; s < sheets; ++s) {
        // Every sixth sheet is the previous athlete's second one, as an entry list lists them.
        if (s % 6 != 5) {
            Athlete person;
            person.setVorname(QString::fromUtf8(pick(rng, firstNames)));
            person.setNachname(QString::fromUtf8(pick(rng, stems)) + QString::fromUtf8(pick(rng, endings)));
            person.Verein = 1 + static_cast<int>(rng() % clubs);
            person.Attributes = ATTRIBUTE_ATHLETE;
            athleteId = db.insertAthlete(person);
            // A non-positive id from insertAthlete counts as failure.
            if (athleteId <= 0)
                return fail(QStringLiteral("person: ") + db.errorText());
        }
        ACCompetitorData sheet;
        sheet.setDisci(1, true);
        sheet.setAthlete(0, athleteId);
        // The sheet's club is drawn on its own and need not match the athlete's club.
        sheet.clubID = 1 + static_cast<int>(rng() % clubs);
        sheet.setGender(1 + static_cast<int>(rng() % 2));
        // Gender is drawn as 1 or 2 and the age class from 1 to 7.
        sheet.setAgeClass(1 + static_cast<int>(rng() % 7));
        // Second sheets get a name different from the first sheet's.
        sheet.setName(s % 6 == 5 ? QStringLiteral("Pflicht") : QStringLiteral("Kür"));
        if (db.insertACCompetitor(sheet) <= 0)
            return fail(QStringLiteral("sheet: ") + db.errorText());
    }
    if (!db.exec("COMMIT TRANSACTION bench_fixture;"))
        return fail(db.errorText());
    return true;
}

namespace {

// The result is null when the fixture cannot be had, and the benchmark is already marked skipped,
// so callers only return.
const RereadFixture *rereadFixture(benchmark::State &state)
{
    const RereadFixture *fixture = BenchFixtures::instance().reread(static_cast<int>(state.range(0)));
    if (!fixture)
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
    return fixture;
}

/**
 * The training panel on the data file after the import, showing the
 * discipline of the sheets; every iteration is the re-read that follows an
 * import's announcements: the athlete list gathered from the sheets' line-ups
 * and listed, the chosen athlete's sheets, the chosen sheet's judgements and
 * points.
 */
void case10_reread_entries(benchmark::State &state)
{
    const RereadFixture *fixture = rereadFixture(state);
    if (!fixture)
        return;
    WertungListeDB db;
    ReglementDB book;
    if (!db.open(fixture->path) || !book.open(fixture->ruleBook, true)) {
        state.SkipWithError((db.errorText() + book.errorText()).toUtf8().constData());
        return;
    }
    // The shared properties point at this data file while the panel exists and are cleared after
    // it is gone.
    TuvoProps::instance()->setDB(&db);
    {
        // Leaving this block destroys host and, with it, the panel parented to it, before the
        // properties drop the data file.
        QWidget host;
        auto *panel = new TrainingMainWindow(&host, &db, &book);
        // The selector is found by its object name. Its count is compared with the fixture before
        // timing, so a wrong listing is skipped rather than measured.
        const auto *team = panel->findChild<ACTeamSelector *>(QStringLiteral("team"));
        if (!team || team->teams().size() != fixture->teams) {
            state.SkipWithError("the athletes of the sheets are not listed");
        } else {
            // Each iteration is one showNamesAgain on the same panel and data file.
            for (auto _ : state)
                panel->showNamesAgain();
            // The count is checked again after the loop, so the re-reads must have kept listing
            // every athlete.
            if (team->teams().size() != fixture->teams)
                state.SkipWithError("the athletes were not listed again");
            state.SetLabel(std::to_string(team->teams().size()) + " athletes listed");
        }
    }
    TuvoProps::instance()->setDB(nullptr);
}

/**
 * The floor: the sheets of the discipline with their team rows, athletes and
 * clubs (what a list of teams is made of), prepared once and stepped over.
 */
void case10_reread_entries_floor(benchmark::State &state)
{
    const RereadFixture *fixture = rereadFixture(state);
    if (!fixture)
        return;
    // Each row carries the sheet's six member slots and its team, and every slot adds the
    // athlete's names and club name, 29 columns in all.
    QString columns = QStringLiteral("starter.ID, starter.s0, starter.s1, starter.s2, starter.s3, starter.s4, "
                                     "starter.s5, starter.teamID, Teams.Name, Teams.r1, Teams.r2");
    QString joins = QStringLiteral(" FROM starter LEFT JOIN Teams ON Teams.ID = starter.teamID");
    // Six athlete joins and six club joins are LEFT joins, so a sheet with empty slots still
    // yields its row, with nulls.
    for (int i = 0; i < 6; ++i) {
        columns += QStringLiteral(", a%1.Vorname, a%1.Nachname, c%1.Name").arg(i);
        joins += QStringLiteral(" LEFT JOIN sportler AS a%1 ON a%1.ID = starter.s%1"
                                " LEFT JOIN vereine AS c%1 ON c%1.ID = a%1.Verein")
                     .arg(i);
    }
    RawSqlite raw;
    sqlite3_stmt *query = raw.open(fixture->path)
        ? raw.prepare(QStringLiteral("SELECT ") + columns + joins + QStringLiteral(" WHERE starter.Diszi = '1';"))
        : nullptr;
    if (!query) {
        state.SkipWithError(raw.error().toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        // stepAll resets the query, so the same statement runs again in the next iteration.
        rows = raw.stepAll(query);
        // Any count other than the fixture's sheets stops the run, including -1 on error.
        if (rows != fixture->sheets) {
            state.SkipWithError(raw.error().toUtf8().constData());
            break;
        }
    }
    state.SetLabel(std::to_string(rows) + " sheets");
}

const bool registered = [] {
    if (BenchProcess::apart())
        return false;
    SummaryReporter::describe("case10_reread_entries", "10", "main window's lists after an import");
    // Growth is reported from 4800 to 9600 sheets, a doubling of the file.
    SummaryReporter::describeGrowth("case10_reread_entries", "sheets:4800", "sheets:9600");
    // Each size is registered next to its floor, so both run under the same conditions.
    for (int sheets : { 4800, 9600 }) {
        benchmark::RegisterBenchmark("case10_reread_entries", case10_reread_entries)
            ->ArgName("sheets")
            ->Arg(sheets)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("case10_reread_entries_floor", case10_reread_entries_floor)
            ->ArgName("sheets")
            ->Arg(sheets)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
