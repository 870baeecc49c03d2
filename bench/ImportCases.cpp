// Case 6: importing an entry list into a club's data file.

#include "BenchFixtures.h"
#include "RawSqlite.h"
#include "SummaryReporter.h"

#include "competition/WertungListeDB.h"
#include "db/MessageSeam.h"
#include "exchange/MeldeImportEngine.h"
#include "exchange/XmlImport.h"
#include "rulebook/ReglementDB.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <string>

namespace {

const ImportFixture *importFixture(benchmark::State &state)
{
    const ImportFixture *fixture = BenchFixtures::instance().import(static_cast<int>(state.range(0)));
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
void case6_import_entries(benchmark::State &state)
{
    const ImportFixture *fixture = importFixture(state);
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
    const MessageSeam::Responder previous = MessageSeam::responder();
    MessageSeam::setResponder([&questions, &otherBoxes](const MessageRequest &request) {
        if (request.buttons & MessageBox::Yes)
            ++questions;
        else
            ++otherBoxes;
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
        state.ResumeTiming();

        XmlImport reader(fixture->entryList);
        MeldeImportEngine engine;
        const bool imported = engine.importEntries(&reader, &db, &book);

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
    state.SetLabel(std::to_string(stored) + " of " + std::to_string(fixture->sheets) + " sheets, "
        + std::to_string(fixture->storedAthletes) + " athletes known, " + std::to_string(questions) + " questions, "
        + std::to_string(otherBoxes) + " other boxes");
}

/** The floor: the rows that import writes, bulk-inserted with prepared statements in one transaction. */
void case6_import_entries_floor(benchmark::State &state)
{
    const ImportFixture *fixture = importFixture(state);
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

const bool registered = [] {
    SummaryReporter::describe("case6_import_entries", "6", "import an entry list");
    SummaryReporter::describeGrowth("case6_import_entries", "athletes:2000", "athletes:4000");
    for (int athletes : { 2000, 4000 }) {
        benchmark::RegisterBenchmark("case6_import_entries", case6_import_entries)
            ->ArgName("athletes")
            ->Arg(athletes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("case6_import_entries_floor", case6_import_entries_floor)
            ->ArgName("athletes")
            ->Arg(athletes)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
