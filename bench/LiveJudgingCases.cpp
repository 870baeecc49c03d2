// Case 8: what one key press of the judge costs on the judging screen, from
// the key event to the stored judgement and the redrawn row of the training
// panel's listing.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "RawSqlite.h"
#include "SummaryReporter.h"

#include "app/WertungListing.h"
#include "competition/ACJudgementData.h"
#include "competition/WertungListeDB.h"
#include "judging/WertungEdit.h"
#include "judging/WertungTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

/**
 * A running judgement on the judging screen, its sheet's listing beside it,
 * on the file of 10,000 judgements. Every iteration is one key press sent to
 * the screen's window, alternately X (Q) and X taken back (Shift+Q) on the
 * first exercise: the key map, the marks, the recalculation, the update of
 * the judgement, the data file's signal and the listing's row read back and
 * redrawn.
 */
void case8_judging_key(benchmark::State &state)
{
    const JudgementFixture *fixture = BenchFixtures::instance().judgements(static_cast<int>(state.range(0)));
    if (!fixture) {
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
        return;
    }
    WertungListeDB db;
    ACJudgementData running;
    if (!db.open(fixture->path) || !db.getJudgementById(running, fixture->runningId)) {
        state.SkipWithError(db.errorText().toUtf8().constData());
        return;
    }
    QWidget window;
    auto *edit = new WertungEdit(&window, &window, &db, nullptr, running.WbID, running.Startnummer, 0, 0);
    edit->setJudgement(running);
    edit->table()->selectRow(1);
    WertungListing listing(nullptr, &db);
    listing.selectWb(running.WbID);
    if (edit->state() != ACJudgementData::StateRunning || listing.tree()->topLevelItemCount() == 0) {
        state.SkipWithError("the running judgement is not on the screen or in the listing");
        return;
    }

    int presses = 0;
    for (auto _ : state) {
        const Qt::KeyboardModifiers modifiers = presses % 2 == 0 ? Qt::NoModifier : Qt::ShiftModifier;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, modifiers);
        QApplication::sendEvent(&window, &press);
        ++presses;
    }
    ACJudgementData stored;
    if (!db.getJudgementById(stored, fixture->runningId) || stored.marks[1].X != edit->judgement().marks[1].X
        || stored.AbzugAusf != edit->judgement().AbzugAusf)
        state.SkipWithError("the last key press was not stored");
}

/** The floor: one prepared UPDATE of the same judgement's row. */
void case8_judging_key_floor(benchmark::State &state)
{
    const JudgementFixture *fixture = BenchFixtures::instance().judgements(static_cast<int>(state.range(0)));
    if (!fixture) {
        state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
        return;
    }
    RawSqlite raw;
    sqlite3_stmt *update = raw.open(fixture->path)
        ? raw.prepare(QStringLiteral("UPDATE wertung SET X1 = ?1, AbzugAusf = ?2 WHERE ID = ?3;"))
        : nullptr;
    if (!update) {
        state.SkipWithError(raw.error().toUtf8().constData());
        return;
    }
    int presses = 0;
    for (auto _ : state) {
        sqlite3_bind_int(update, 1, presses % 2);
        sqlite3_bind_int(update, 2, 20 * (presses % 2));
        sqlite3_bind_int(update, 3, fixture->runningId);
        ++presses;
        if (!raw.stepOnce(update)) {
            state.SkipWithError(raw.error().toUtf8().constData());
            break;
        }
    }
}

const bool registered = [] {
    if (BenchProcess::apart())
        return false;
    SummaryReporter::describe("case8_judging_key", "8", "one judging key until stored and listed");
    benchmark::RegisterBenchmark("case8_judging_key", case8_judging_key)
        ->ArgName("judgements")
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("case8_judging_key_floor", case8_judging_key_floor)
        ->ArgName("judgements")
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
