// The stage of a run: each record decided in its turn, its writes queued, the user asked with nothing held.

#include "exchange/merge/AddressImportEngine.h"

#include "db/AddressDB.h"
#include "db/MessageSeam.h"
#include "db/TuvoWait.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/merge/ImportWrites.h"

#include <QDebug>

#include <algorithm>

AddressImportEngine::Decision AddressImportEngine::decide(const StagePlan &plan, int i, Mode mode)
{
    // A decision made inside another's short write keeps the other's state.
    const Mode outer = std::exchange(m_mode, mode);
    const int record = std::exchange(m_record, i);
    const bool needsUser = std::exchange(m_needsUser, false);
    const bool needsEditor = std::exchange(m_needsEditor, false);
    const bool restart = std::exchange(m_restart, false);
    if (m_writes && mode != Mode::Held)
        m_writes->deciding(i);
    const bool decided = plan.decide(i);
    Decision decision = Decision::Stopped;
    if (decided)
        decision = Decision::Done;
    else if (m_needsEditor)
        decision = Decision::NeedsEditor;
    else if (m_needsUser)
        decision = Decision::NeedsUser;
    else if (m_restart)
        decision = Decision::Again;
    m_mode = outer;
    if (mode == Mode::Held) {
        m_record = record;
        m_needsUser = needsUser;
        m_needsEditor = needsEditor;
        m_restart = restart;
    }
    return decision;
}

bool AddressImportEngine::runStage(AddressDB *db, const StagePlan &plan)
{
    if (stopsForTheEnd())
        return false;
    m_answers.clear();
    const std::function<bool()> read = plan.read ? plan.read : [] { return true; };
    ImportWrites::Stage stage;
    stage.name = plan.name;
    stage.read = read;
    stage.table = plan.table;
    stage.forgetQueued = plan.forgetQueued;
    // Inside a short write: the record decided again on the stage's new read, asking nobody.
    stage.decideAgain = [this, &plan](int i) {
        switch (decide(plan, i, Mode::Held)) {
        case Decision::Done:
            return ImportWrites::Redecided::Decided;
        case Decision::NeedsUser:
        case Decision::NeedsEditor:
        case Decision::Again:
            return ImportWrites::Redecided::NeedsUser;
        case Decision::Stopped:
            break;
        }
        return ImportWrites::Redecided::Refused;
    };
    reading();
    // Records that could not be read would all count as new.
    const bool readStored = m_writes ? m_writes->beginStage(stage) : read();
    if (!readStored || lockMet()) {
        refused(db, Step::Reading);
        if (m_writes) {
            m_writes->idle();
            m_writes->endStage();
        }
        return false;
    }
    if (m_writes)
        m_writes->idle();
    // The records whose decision needs the user: asked, in their turn, once nothing decided waits to be written.
    QVector<int> asking;
    bool stopped = false;
    // The end stops the run between two records, as the user's stop does: the
    // record under way is whole, and what is decided and stored so far is kept and counted.
    for (int i = 0; i < plan.count && !stopped;) {
        // The progress window hears of every record; it serves the events only while no short write is open, and
        // a stop the user asks for there is seen before the record is taken.
        ImportProgress::nextRecord(plan.name, i, plan.count);
        if (stopsForTheEnd()) {
            stopped = true;
            break;
        }
        reading();
        const Decision decision = decide(plan, i, Mode::Quiet);
        if (m_writes)
            m_writes->idle();
        if (decision == Decision::Again)
            continue;
        const bool needsUser = decision == Decision::NeedsUser || decision == Decision::NeedsEditor;
        if (needsUser)
            asking << i;
        if (m_writes && m_writes->hasQueued())
            m_writes->reach(ImportWrites::Instant::Decided);
        // Here the run holds nothing of the file and waits for nothing: the records decided are written, or
        // queued for the next short write. A record that needs the user (a box, an editor, a hook that may stop the
        // run) is asked and decided now, before the records after it, which meet its decision: whatever the clock
        // says of the short writes, a sheet the list names twice is asked about once.
        stopped = decision == Decision::Stopped || !recordDone(db) || !askWhenWritten(db, plan, asking, needsUser);
        ++i;
    }
    // The stage's decisions are written, and those that need the user asked and written.
    if (!stopped)
        stopped = !askWhenWritten(db, plan, asking, true);
    // The records decided before a stop are written and kept, and counted once they are. The end may come while
    // they are written: the rest is left, as the records not begun.
    if (stopped)
        commitWrites(db);
    else if (TuvoWait::endingFromOutside() && stopsForTheEnd())
        stopped = true;
    if (m_writes) {
        m_writes->takeNeedsUser();
        m_writes->endStage();
    }
    if (plan.report)
        m_reports.append(plan.report);
    refreshSummary();
    return !stopped;
}

bool AddressImportEngine::askWhenWritten(AddressDB *db, const StagePlan &plan, QVector<int> &asking, bool now)
{
    for (;;) {
        if (now && !commitWrites(db))
            return false;
        if (m_writes)
            asking += m_writes->takeNeedsUser();
        // Asked only with nothing decided that waits to be written: at the stage's end, or once the queue is.
        if (asking.isEmpty() || (m_writes && m_writes->hasQueued()))
            return true;
        std::sort(asking.begin(), asking.end());
        asking.erase(std::unique(asking.begin(), asking.end()), asking.end());
        qCDebug(zelmoExchange) << "the import asks about" << asking.size() << "records";
        // What the queue kept of the records (a sheet the run was about to store) is theirs no more.
        if (plan.forgetQueued)
            plan.forgetQueued();
        // Each record in its turn, in list order: first its questions, one after another, with nothing decided
        // meanwhile; then its decision on the answers, asking only what is new then (a question changed by another
        // program's write, an editor). The next record is asked only after that: it meets the decision, and its
        // question comes once the writes are (beforeUser).
        for (const int i : qAsConst(asking)) {
            for (const Mode mode : { Mode::Asking, Mode::Free }) {
                if (stopsForTheEnd())
                    return false;
                reading();
                Decision decision = Decision::Again;
                while (decision == Decision::Again)
                    decision = decide(plan, i, mode);
                if (m_writes)
                    m_writes->idle();
                // Asking, a record stops at its editor: it is decided (and the editor opened) afterwards.
                if (decision == Decision::Stopped && (mode == Mode::Free || m_fileRefused))
                    return false;
                if (mode == Mode::Free && m_writes && m_writes->hasQueued())
                    m_writes->reach(ImportWrites::Instant::Decided);
            }
        }
        asking.clear();
        if (!now)
            return true;
    }
}

bool AddressImportEngine::beforeUser(AddressDB *db, bool box)
{
    if (m_mode == Mode::Quiet || m_mode == Mode::Held || (m_mode == Mode::Asking && !box)) {
        m_needsUser = true;
        m_needsEditor = !box;
        return false;
    }
    if (!commitWrites(db))
        return false;
    if (m_writes && m_writes->interruptedDecision()) {
        // Another program's write made the stage decide again: this record too is decided on the new read.
        m_restart = true;
        return false;
    }
    if (m_writes)
        m_writes->reach(ImportWrites::Instant::Asking);
    return true;
}

std::optional<MessageBox::StandardButton> AddressImportEngine::askUser(AddressDB *db, const QString &title,
    const QString &text, MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton,
    MessageBox::Icon icon)
{
    // The same question about the same record, after a decision was made again: the user answered it already.
    const QString key = QString::number(m_record) + QLatin1Char('\n') + title + QLatin1Char('\n') + text;
    const auto known = m_answers.constFind(key);
    if (known != m_answers.cend())
        return *known;
    if (!beforeUser(db, true))
        return std::nullopt;
    const MessageBox::StandardButton answer
        = MessageSeam::ask(nullptr, title, text, buttons, defaultButton, icon, Qt::RichText);
    m_answers.insert(key, answer);
    return answer;
}

bool AddressImportEngine::tellUser(AddressDB *db, MessageBox::Icon icon, const QString &title, const QString &text)
{
    const QString key = QString::number(m_record) + QLatin1Char('\n') + title + QLatin1Char('\n') + text;
    if (m_answers.contains(key))
        return true;
    if (!beforeUser(db, true))
        return false;
    MessageSeam::inform(nullptr, icon, title, text, Qt::RichText);
    m_answers.insert(key, MessageBox::Ok);
    return true;
}

bool AddressImportEngine::decideOnNewRead(AddressDB *db)
{
    if (m_mode == Mode::Held) {
        // Inside a short write the stage has just read: the record is decided again outside it.
        m_needsUser = true;
        return false;
    }
    qCDebug(zelmoExchange) << "a record the import read is gone: the stage reads again";
    if (m_writes && !m_writes->readAgain()) {
        refused(db, Step::Reading);
        return false;
    }
    m_restart = true;
    return false;
}

bool AddressImportEngine::foundNothing(TuvoDB *db) const
{
    // A read that ran and gave no row leaves the success's word; a refused one its reason.
    return db && db->sqliteCode() == 0 && db->errorText() == TuvoDB::errorText(0) && !lockMet();
}

bool AddressImportEngine::editorStored(AddressDB *db)
{
    if (m_writes && !m_writes->readAgain()) {
        refused(db, Step::Reading);
        return false;
    }
    return true;
}

void AddressImportEngine::whenKept(std::function<void()> count)
{
    if (m_writes)
        m_writes->whenKept(std::move(count));
    else
        count();
}

void AddressImportEngine::decideAgainHere()
{
    if (m_writes)
        m_writes->decideAgainHere();
}

void AddressImportEngine::writeRecord(std::function<bool()> write, std::function<void()> kept)
{
    // Asking first, the record's decision is made afterwards, on the answers.
    if (m_mode == Mode::Asking)
        return;
    if (m_writes) {
        m_writes->write(std::move(write), std::move(kept));
    } else if (write() && kept) {
        kept();
    }
}
