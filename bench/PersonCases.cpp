// Case 4: the import's search for a similar person among the stored ones.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "RawSqlite.h"
#include "SummaryReporter.h"

#include "db/AddressDB.h"
#include "db/SportlerTable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

/**
 * One import's worth of look-ups: the stored athletes are read through the
 * master-data layer, then each of the 200 incoming persons is looked up with
 * the record list's similarity search (without asking the user).
 */
void case4_similar_persons(benchmark::State &state)
{
    const PersonFixture *fixture = BenchFixtures::instance().persons(static_cast<int>(state.range(0)));
    if (!fixture) {
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
        return;
    }
    AddressDB db;
    if (!db.open(fixture->path)) {
        state.SkipWithError(db.errorText().toUtf8().constData());
        return;
    }
    int found = 0;
    int stored = 0;
    for (auto _ : state) {
        TuvoDBList<Athlete> list;
        db.getAthletes(list);
        found = 0;
        for (const Athlete &probe : fixture->incoming) {
            if (list.findSimilar(probe, false))
                ++found;
        }
        stored = list.size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::to_string(found) + " of 200 found among " + std::to_string(stored));
}

/** The floor: the athletes' query of the layer, stepped once over every stored row with the raw API. */
void case4_similar_persons_floor(benchmark::State &state)
{
    const PersonFixture *fixture = BenchFixtures::instance().persons(static_cast<int>(state.range(0)));
    if (!fixture) {
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
        return;
    }
    RawSqlite raw;
    sqlite3_stmt *query
        = raw.open(fixture->path) ? raw.prepare(SportlerTable::queryStatement(nullptr, ATTRIBUTE_ATHLETE, 0)) : nullptr;
    if (!query) {
        state.SkipWithError(raw.error().toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        rows = raw.stepAll(query);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

// Each size runs beside its floor, so both see the same state of the machine.
const bool registered = [] {
    if (BenchProcess::apart())
        return false;
    SummaryReporter::describe("case4_similar_persons", "4", "similar person for 200 incoming");
    SummaryReporter::describeGrowth("case4_similar_persons", "stored:2000", "stored:4000");
    for (int stored : { 1000, 2000, 4000 }) {
        benchmark::RegisterBenchmark("case4_similar_persons", case4_similar_persons)
            ->ArgName("stored")
            ->Arg(stored)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("case4_similar_persons_floor", case4_similar_persons_floor)
            ->ArgName("stored")
            ->Arg(stored)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
