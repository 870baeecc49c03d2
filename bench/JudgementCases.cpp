// Cases 1 to 3: what a judge's key press, the training panel and opening a
// file cost through the judgement layer.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "RawSqlite.h"
#include "SummaryReporter.h"

#include "competition/ACJudgementData.h"
#include "competition/ACJudgementList.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungListeDB.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

const JudgementFixture *judgementFixture(benchmark::State &state, int count)
{
    const JudgementFixture *fixture = BenchFixtures::instance().judgements(count);
    if (!fixture)
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
    return fixture;
}

bool openLayer(benchmark::State &state, WertungListeDB &db, const QString &path)
{
    if (db.open(path))
        return true;
    state.SkipWithError(db.errorText().toUtf8().constData());
    return false;
}

/**
 * Live judging: the judge adds one more mark to a running judgement and the
 * whole judgement is stored again through the layer (the statement with all
 * its 197 values, the check against the older record path, the signal).
 */
void case1_store_judgement(benchmark::State &state)
{
    const JudgementFixture *fixture = judgementFixture(state, static_cast<int>(state.range(0)));
    WertungListeDB db;
    if (!fixture || !openLayer(state, db, fixture->path))
        return;
    ACJudgementData judgement;
    if (!db.getJudgementById(judgement, fixture->runningId)) {
        state.SkipWithError("the running judgement cannot be read");
        return;
    }
    judgement.State = ACJudgementData::StateRunning;
    int mark = 0;
    for (auto _ : state) {
        // One more X fault on the next exercise, counted into the execution deduction.
        MarkRecord &row = judgement.marks[1 + mark % 30];
        row.X = static_cast<uint8_t>((row.X + 1) % 8);
        judgement.AbzugAusf = (judgement.AbzugAusf + 20) % 5000;
        ++mark;
        if (!db.updateJudgement(judgement)) {
            state.SkipWithError(db.errorText().toUtf8().constData());
            break;
        }
    }
}

/** The floor: one prepared UPDATE of one mark and the deduction of the same row. */
void case1_store_judgement_floor(benchmark::State &state)
{
    const JudgementFixture *fixture = judgementFixture(state, static_cast<int>(state.range(0)));
    if (!fixture)
        return;
    RawSqlite raw;
    sqlite3_stmt *update = raw.open(fixture->path)
        ? raw.prepare(QStringLiteral("UPDATE wertung SET X5 = ?1, AbzugAusf = ?2 WHERE ID = ?3;"))
        : nullptr;
    if (!update) {
        state.SkipWithError(raw.error().toUtf8().constData());
        return;
    }
    int mark = 0;
    for (auto _ : state) {
        sqlite3_bind_int(update, 1, mark % 8);
        sqlite3_bind_int(update, 2, (mark * 20) % 5000);
        sqlite3_bind_int(update, 3, fixture->runningId);
        ++mark;
        if (!raw.stepOnce(update)) {
            state.SkipWithError(raw.error().toUtf8().constData());
            break;
        }
    }
}

/**
 * The training panel: the training judgements of one sheet, each with its
 * times, read through the layer. The sheets are visited in a fixed scattered
 * order, the same for the floor.
 */
void case2_read_sheet_judgements(benchmark::State &state)
{
    const JudgementFixture *fixture = judgementFixture(state, static_cast<int>(state.range(0)));
    WertungListeDB db;
    if (!fixture || !openLayer(state, db, fixture->path))
        return;
    const int sheets = fixture->sheetIds.size();
    int visit = 0;
    qint64 read = 0;
    for (auto _ : state) {
        ACJudgementList list;
        const JudgementFilter filter(0, fixture->sheetIds.at((visit * 37) % sheets), 0);
        ++visit;
        if (!db.getJudgement(list, &filter)) {
            state.SkipWithError(db.errorText().toUtf8().constData());
            break;
        }
        read += list.size();
    }
    if (visit > 0)
        state.SetLabel(std::to_string(read / visit) + " judgements a sheet, " + std::to_string(sheets) + " sheets");
}

/** The floor: the layer's SELECT on wertung, prepared once and stepped over its rows. */
void case2_read_sheet_judgements_floor(benchmark::State &state)
{
    const JudgementFixture *fixture = judgementFixture(state, static_cast<int>(state.range(0)));
    if (!fixture)
        return;
    RawSqlite raw;
    sqlite3_stmt *query = raw.open(fixture->path)
        ? raw.prepare(QStringLiteral("SELECT * FROM wertung WHERE WbID = ?1 AND WettID = ?2;"))
        : nullptr;
    if (!query) {
        state.SkipWithError(raw.error().toUtf8().constData());
        return;
    }
    const int sheets = fixture->sheetIds.size();
    int visit = 0;
    qint64 read = 0;
    for (auto _ : state) {
        sqlite3_bind_int(query, 1, fixture->sheetIds.at((visit * 37) % sheets));
        sqlite3_bind_int(query, 2, 0);
        ++visit;
        const int rows = raw.stepAll(query);
        if (rows < 0) {
            state.SkipWithError(raw.error().toUtf8().constData());
            break;
        }
        read += rows;
    }
    if (visit > 0)
        state.SetLabel(std::to_string(read / visit) + " judgements a sheet");
}

/** Opening the full data file through the judgement layer: every layer's type check and upgrade path. */
void case3_open_file(benchmark::State &state)
{
    const JudgementFixture *fixture = judgementFixture(state, static_cast<int>(state.range(0)));
    if (!fixture)
        return;
    WertungListeDB db;
    for (auto _ : state) {
        if (!db.open(fixture->path)) {
            state.SkipWithError(db.errorText().toUtf8().constData());
            break;
        }
        db.close();
    }
}

/** The floor: sqlite3_open_v2 with the wrapper's flags, one SELECT of the Descriptor, close. */
void case3_open_file_floor(benchmark::State &state)
{
    const JudgementFixture *fixture = judgementFixture(state, static_cast<int>(state.range(0)));
    if (!fixture)
        return;
    const QByteArray path = fixture->path.toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_stmt *query = nullptr;
        bool ok = sqlite3_open_v2(path.constData(), &db, flags, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT * FROM Descriptor;", -1, &query, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int(query, 0) == WertungListeDB::magic;
        sqlite3_finalize(query);
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("the Descriptor cannot be read");
            break;
        }
    }
}

// Each case runs right before its floor, so both see the same state of the machine.
const bool registered = [] {
    if (BenchProcess::apart())
        return false;
    SummaryReporter::describe("case1_store_judgement", "1", "store a judgement after one more mark");
    SummaryReporter::describe("case2_read_sheet_judgements", "2", "read the judgements of one sheet");
    SummaryReporter::describe("case3_open_file", "3", "open a full data file");
    for (int judgements : { 100, 10000 }) {
        benchmark::RegisterBenchmark("case1_store_judgement", case1_store_judgement)
            ->ArgName("judgements")
            ->Arg(judgements)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("case1_store_judgement_floor", case1_store_judgement_floor)
            ->ArgName("judgements")
            ->Arg(judgements)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("case2_read_sheet_judgements", case2_read_sheet_judgements)
        ->ArgName("judgements")
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("case2_read_sheet_judgements_floor", case2_read_sheet_judgements_floor)
        ->ArgName("judgements")
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("case3_open_file", case3_open_file)
        ->ArgName("judgements")
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("case3_open_file_floor", case3_open_file_floor)
        ->ArgName("judgements")
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
