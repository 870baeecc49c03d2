// Case 6: importing an entry list into a club's data file.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "RawSqlite.h"
#include "SummaryReporter.h"

#include "competition/WertungListeDB.h"
#include "db/MessageSeam.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/merge/MeldeImportEngine.h"
#include "rulebook/ReglementDB.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const ImportFixture *importFixture(benchmark::State &state, ListExercises exercises = ListExercises::Own)
{
    const ImportFixture *fixture = BenchFixtures::instance().import(static_cast<int>(state.range(0)), exercises);
    if (!fixture)
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
    return fixture;
}

/** A fresh copy of the data file before the import, beside it. */
bool freshCopy(const ImportFixture &fixture, QString &copy)
{
    copy = fixture.path + QStringLiteral(".run");
    QFile::remove(copy);
    return QFile::copy(fixture.path, copy);
}

/**
 * The whole import of the entry list, non-interactively: the reader parses
 * the file, the engine merges clubs, athletes, teams and sheets, each written
 * as it is merged. Every box is answered with its default button through the
 * message seam; questions and other boxes are counted. Copying the data file
 * and opening it are not timed.
 */
void importEntries(benchmark::State &state, const ImportFixture *fixture, int thinkMs = 0)
{
    if (!fixture)
        return;
    ReglementDB book;
    if (!book.open(fixture->ruleBook, true)) {
        state.SkipWithError(book.errorText().toUtf8().constData());
        return;
    }
    int questions = 0;
    int otherBoxes = 0;
    int stored = 0;
    // The user's wait from an answer to the next box, in microseconds.
    std::vector<qint64> waits;
    QElapsedTimer sinceAnswer;
    // Like a person: each box stands between thinkMs and twice that, the same lengths every run.
    std::mt19937 thinking(7);
    std::uniform_int_distribution<int> boxStands(thinkMs, 2 * thinkMs);
    const MessageSeam::Responder previous = MessageSeam::responder();
    MessageSeam::setResponder([&](const MessageRequest &request) {
        if (sinceAnswer.isValid())
            waits.push_back(sinceAnswer.nsecsElapsed() / 1000);
        if (request.buttons & MessageBox::Yes)
            ++questions;
        else
            ++otherBoxes;
        if (thinkMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(boxStands(thinking)));
        sinceAnswer.start();
        return request.defaultButton;
    });
    for (auto _ : state) {
        state.PauseTiming();
        QString copy;
        WertungListeDB db;
        if (!freshCopy(*fixture, copy) || !db.open(copy)) {
            state.SkipWithError("cannot open a copy of the data file");
            break;
        }
        questions = 0;
        otherBoxes = 0;
        waits.clear();
        sinceAnswer.invalidate();
        state.ResumeTiming();

        // Marks for a trace of the system calls (strace -f -e trace=access,fdatasync,fsync): the syncs between them
        // are the import's alone, not those of the fixtures or the copies.
        ::access("/zelmo-bench/import-begins", F_OK);
        XmlImport reader(fixture->entryList);
        MeldeImportEngine engine;
        const bool imported = engine.importEntries(&reader, &db, &book);
        ::access("/zelmo-bench/import-ends", F_OK);

        state.PauseTiming();
        stored = engine.importedSheetIds.size();
        db.close();
        state.ResumeTiming();
        if (!imported) {
            state.SkipWithError(engine.errorText.toUtf8().constData());
            break;
        }
    }
    MessageSeam::setResponder(previous);
    std::string waited;
    if (!waits.empty()) {
        std::sort(waits.begin(), waits.end());
        const auto ms = [](qint64 us) { return std::to_string(us / 1000) + "." + std::to_string(us % 1000 / 100); };
        waited = ", answer to next box median " + ms(waits.at(waits.size() / 2)) + " ms, 90 % "
            + ms(waits.at(waits.size() * 9 / 10)) + " ms, longest " + ms(waits.back()) + " ms";
    }
    state.SetLabel(std::to_string(stored) + " of " + std::to_string(fixture->sheets) + " sheets, "
        + std::to_string(fixture->storedAthletes) + " athletes known, " + std::to_string(questions) + " questions, "
        + std::to_string(otherBoxes) + " other boxes" + waited);
}

void case6_import_entries(benchmark::State &state, ListExercises exercises)
{
    importEntries(state, importFixture(state, exercises));
}

/**
 * The import of a list of singles sheets, a share of whose athletes ask (a
 * stored person with a new licence), every question answered at once: what
 * a question costs beside the records that ask nothing.
 */
void case6_import_questions(benchmark::State &state)
{
    const ImportFixture *fixture = BenchFixtures::instance().import(
        static_cast<int>(state.range(0)), ListExercises::Own, static_cast<int>(state.range(1)));
    if (!fixture)
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
    importEntries(state, fixture);
}

/**
 * The same import, each box answered like a person, after one to two times
 * ZELMO_BENCH_THINK_MS: how long the user waits from an answer to the next
 * box when the run had the file to itself while the box stood. Registered only
 * with that variable set (a run takes minutes: the sizes keep about 20 to 50
 * boxes).
 */
void case6_import_questions_thinking(benchmark::State &state)
{
    const ImportFixture *fixture = BenchFixtures::instance().import(
        static_cast<int>(state.range(0)), ListExercises::Own, static_cast<int>(state.range(1)));
    if (!fixture)
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
    importEntries(state, fixture, qEnvironmentVariableIntValue("ZELMO_BENCH_THINK_MS"));
}

/** The floor: the rows that import writes, bulk-inserted with prepared statements in one transaction. */
void case6_import_entries_floor(benchmark::State &state, ListExercises exercises)
{
    const ImportFixture *fixture = importFixture(state, exercises);
    if (!fixture)
        return;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString copy;
        RawSqlite raw;
        if (!freshCopy(*fixture, copy) || !raw.open(copy)) {
            state.SkipWithError("cannot open a copy of the data file");
            break;
        }
        state.ResumeTiming();

        bool ok = raw.exec("BEGIN TRANSACTION;");
        rows = 0;
        for (const auto &table : fixture->writtenRows) {
            sqlite3_stmt *insert = ok ? raw.prepare(table.first) : nullptr;
            ok = insert && raw.writeRows(insert, table.second);
            rows += table.second.size();
        }
        ok = ok && raw.exec("COMMIT TRANSACTION;");
        state.PauseTiming();
        raw.close();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(raw.error().toUtf8().constData());
            break;
        }
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

/**
 * Another program beside the import: on a thread and a connection of its own,
 * it writes one row into the data file every interval, waiting for this
 * program's lock with SQLite's own busy handler (a busy timeout of 30 s, so
 * that no write is refused and every wait shows whole). The wait of each of
 * its writes is kept.
 */
class OtherProgram
{
public:
    OtherProgram(const QString &path, int intervalMs) : m_path(path.toUtf8()), m_intervalMs(intervalMs) { }
    ~OtherProgram() { stop(); }
    Q_DISABLE_COPY(OtherProgram)

    void start()
    {
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    /** Milliseconds each write waited, in order; valid once stopped. */
    const std::vector<double> &waits() const { return m_waits; }
    int refused() const { return m_refused; }

private:
    void run()
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open(m_path.constData(), &db) != SQLITE_OK) {
            ++m_refused;
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 30000);
        sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
        while (!m_stop) {
            QElapsedTimer waited;
            waited.start();
            if (sqlite3_exec(db, "INSERT INTO otherProgram VALUES (1);", nullptr, nullptr, nullptr) == SQLITE_OK)
                m_waits.push_back(waited.nsecsElapsed() / 1e6);
            else
                ++m_refused;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_intervalMs));
        }
        sqlite3_close(db);
    }

    QByteArray m_path;
    int m_intervalMs;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
    std::vector<double> m_waits;
    int m_refused = 0;
};

/**
 * Case 6 while another program writes into the data file every 100 ms: the
 * import's time, and how long the other program's writes waited for it
 * (counters worst_wait_ms and mean_wait_ms over all repetitions' writes).
 */
void case6_import_beside_writer(benchmark::State &state)
{
    const ImportFixture *fixture = importFixture(state);
    if (!fixture)
        return;
    ReglementDB book;
    if (!book.open(fixture->ruleBook, true)) {
        state.SkipWithError(book.errorText().toUtf8().constData());
        return;
    }
    const MessageSeam::Responder previous = MessageSeam::responder();
    MessageSeam::setResponder([](const MessageRequest &request) { return request.defaultButton; });
    std::vector<double> waits;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString copy;
        WertungListeDB db;
        if (!freshCopy(*fixture, copy) || !db.open(copy) || !db.exec("CREATE TABLE otherProgram (a INTEGER);")) {
            state.SkipWithError("cannot open a copy of the data file");
            break;
        }
        OtherProgram other(copy, static_cast<int>(state.range(1)));
        other.start();
        state.ResumeTiming();

        // Marks for a trace of the system calls (strace -f -e trace=access,fdatasync,fsync): the syncs between them
        // are the import's alone, not those of the fixtures or the copies.
        ::access("/zelmo-bench/import-begins", F_OK);
        XmlImport reader(fixture->entryList);
        MeldeImportEngine engine;
        const bool imported = engine.importEntries(&reader, &db, &book);
        ::access("/zelmo-bench/import-ends", F_OK);

        state.PauseTiming();
        other.stop();
        waits.insert(waits.end(), other.waits().begin(), other.waits().end());
        refused += other.refused();
        db.close();
        state.ResumeTiming();
        if (!imported) {
            state.SkipWithError(engine.errorText.toUtf8().constData());
            break;
        }
    }
    MessageSeam::setResponder(previous);
    double sum = 0;
    for (double wait : waits)
        sum += wait;
    state.counters["worst_wait_ms"] = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
    state.counters["mean_wait_ms"] = waits.empty() ? 0 : sum / waits.size();
    state.SetLabel(
        std::to_string(waits.size()) + " writes of the other program, " + std::to_string(refused) + " refused");
}

/** A case of the import and its floor, on lists of the given sizes and exercises. */
void registerImport(const std::string &name, ListExercises exercises, std::initializer_list<int> sizes)
{
    for (int athletes : sizes) {
        benchmark::RegisterBenchmark(name.c_str(), case6_import_entries, exercises)
            ->ArgName("athletes")
            ->Arg(athletes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "_floor").c_str(), case6_import_entries_floor, exercises)
            ->ArgName("athletes")
            ->Arg(athletes)
            ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = [] {
    if (BenchProcess::apart()) {
        // Sheets that share their exercises, or have none, must not make each look walk them all.
        SummaryReporter::describe("case6_import_shared_exercises", "6", "import, sheets sharing their exercises");
        SummaryReporter::describeGrowth("case6_import_shared_exercises", "athletes:4000", "athletes:16000");
        registerImport("case6_import_shared_exercises", ListExercises::Shared, { 4000, 16000 });
        SummaryReporter::describe("case6_import_without_exercises", "6", "import, sheets without exercises");
        SummaryReporter::describeGrowth("case6_import_without_exercises", "athletes:4000", "athletes:16000");
        registerImport("case6_import_without_exercises", ListExercises::None, { 4000, 16000 });
        return true;
    }
    SummaryReporter::describe("case6_import_entries", "6", "import an entry list");
    SummaryReporter::describeGrowth("case6_import_entries", "athletes:2000", "athletes:4000");
    registerImport("case6_import_entries", ListExercises::Own, { 2000, 4000 });
    SummaryReporter::describe("case6_import_questions", "6", "import with questions answered at once");
    benchmark::RegisterBenchmark("case6_import_questions", case6_import_questions)
        ->ArgNames({ "athletes", "asking_percent" })
        ->Args({ 2000, 1 })
        ->Args({ 2000, 10 })
        ->Args({ 2000, 50 })
        ->Unit(benchmark::kMillisecond);
    if (qEnvironmentVariableIntValue("ZELMO_BENCH_THINK_MS") > 0) {
        SummaryReporter::describe(
            "case6_import_questions_thinking", "6", "import with questions answered like a person");
        benchmark::RegisterBenchmark("case6_import_questions_thinking", case6_import_questions_thinking)
            ->ArgNames({ "athletes", "asking_percent" })
            ->Args({ 2000, 1 })
            ->Args({ 400, 10 })
            ->Args({ 100, 50 })
            ->Iterations(1)
            ->Repetitions(1)
            ->Unit(benchmark::kMillisecond);
    }
    SummaryReporter::describe("case6_import_beside_writer", "6", "import beside a writer");
    benchmark::RegisterBenchmark("case6_import_beside_writer", case6_import_beside_writer)
        ->ArgNames({ "athletes", "every_ms" })
        ->Args({ 4000, 100 })
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
