// Case 5: the result list of a competition.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "RawSqlite.h"
#include "SummaryReporter.h"

#include "competition/Ergebnis_t.h"
#include "competition/WertungListeDB.h"
#include "db/TuvoDBList.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <string>

namespace {

// The single argument of both cases below, the sheet count; the fixture is looked up by it.
const int competitionSheets = 500;

const CompetitionFixture *competitionFixture(benchmark::State &state)
{
    // state.range(0) is that argument, 500 here. A null fixture marks the benchmark skipped with
    // the fixtures' error text, and the caller must return at once.
    const CompetitionFixture *fixture = BenchFixtures::instance().competition(static_cast<int>(state.range(0)));
    if (!fixture)
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
    return fixture;
}

/** The whole result list: every category, every federation, juries averaged and places given. */
void case5_result_list(benchmark::State &state)
{
    const CompetitionFixture *fixture = competitionFixture(state);
    if (!fixture)
        return;
    // The file is opened once, before timing, so only the list query itself is measured.
    WertungListeDB db;
    if (!db.open(fixture->path)) {
        state.SkipWithError(db.errorText().toUtf8().constData());
        return;
    }
    int records = 0;
    for (auto _ : state) {
        // A fresh list on each pass, so records ends up holding the count of the last pass only.
        PtrList<Ergebnis_t> list;
        // Key 0 is no category: the list of all of them.
        if (!db.getErgebnisListe(list, fixture->competitionId, 0, QString())) {
            state.SkipWithError(db.errorText().toUtf8().constData());
            // After SkipWithError the timing loop has to be left, and break does that.
            break;
        }
        records = list.count();
    }
    state.SetLabel(std::to_string(records) + " records, " + std::to_string(fixture->judgements) + " judgements");
}

/** The floor: the result list's own query, prepared once and stepped over its rows. */
void case5_result_list_floor(benchmark::State &state)
{
    const CompetitionFixture *fixture = competitionFixture(state);
    if (!fixture)
        return;
    // Nine tactical point columns, wertung.T1_PKT to wertung.T9_PKT, are joined with commas and a
    // trailing space to fill %1. The competition id fills %2.
    QStringList tactical;
    for (int k = 1; k <= 9; ++k)
        tactical.append(QStringLiteral("wertung.T%1_PKT").arg(k));
    const QString sql
        = QStringLiteral("SELECT starter.ID, wertung.Startnummer,  starter.WbName, vereine.Name, vereine.Verband, "
                         "vereine.Nation , starter.aufgestellt, starter.Bestleistung, starter.m_w, starter.Diszi, "
                         "starter.Ak,  sportler.Nation , starter.Verein, starter.Prufsumme, wertung.Gericht, "
                         "wertung.state, wertung.timeStamp, wertung.AbzugSchw, wertung.AbzugAusf, %1 FROM starter, "
                         "vereine, sportler LEFT JOIN wertung ON starter.ID =  wertung.WbID AND wertung.WettID = %2 "
                         "WHERE (vereine.ID = starter.Verein OR starter.Verein = -vereine.ID ) AND sportler.ID = "
                         "starter.s0 ORDER BY starter.ID;")
              .arg(tactical.join(QStringLiteral(", ")) + QLatin1Char(' '))
              .arg(fixture->competitionId);
    RawSqlite raw;
    // Opening and preparing both happen outside the timing loop. If either fails, raw.error()
    // gives the reason and the case is skipped.
    sqlite3_stmt *query = raw.open(fixture->path) ? raw.prepare(sql) : nullptr;
    if (!query) {
        state.SkipWithError(raw.error().toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        // Each pass steps the same prepared statement over all its rows. A negative count marks a
        // failure.
        rows = raw.stepAll(query);
        if (rows < 0) {
            state.SkipWithError(raw.error().toUtf8().constData());
            break;
        }
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

// This runs during static initialisation, before main. When BenchProcess::apart() is true, neither
// case is registered. The floor's name is the case's name plus _floor, and that pairs the two in
// the summary.
const bool registered = [] {
    if (BenchProcess::apart())
        return false;
    SummaryReporter::describe("case5_result_list", "5", "result list, 3 juries");
    benchmark::RegisterBenchmark("case5_result_list", case5_result_list)
        ->ArgName("sheets")
        ->Arg(competitionSheets)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("case5_result_list_floor", case5_result_list_floor)
        ->ArgName("sheets")
        ->Arg(competitionSheets)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
