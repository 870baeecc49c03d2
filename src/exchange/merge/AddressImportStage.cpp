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

AddressImportEngine::Came AddressImportEngine::decide(const StagePlan &plan, int i, Way way)
{
    Deciding decision(i, way);
    if (m_writes)
        decision.since = m_writes->mark();
    const Came came = plan.decide(i, decision) ? Came::Done : decision.shortOf;
    // One made short of a decision is made again: what it gathered goes with it. A stop keeps what came before it.
    if (came != Came::Done && came != Came::Stopped)
        return came;
    if (m_writes) {
        m_writes->queue(i, decision.since, std::move(decision.writes));
        return came;
    }
    for (const ImportWrites::Write &write : qAsConst(decision.writes)) {
        if (write.write() && write.kept)
            write.kept();
    }
    return came;
}

ImportWrites::Redecided AddressImportEngine::decideHeld(
    const StagePlan &plan, int i, QVector<ImportWrites::Write> &writes)
{
    Deciding decision(i, Way::Held);
    if (plan.decide(i, decision)) {
        writes = std::move(decision.writes);
        return ImportWrites::Redecided::Decided;
    }
    return decision.shortOf == Came::Stopped ? ImportWrites::Redecided::Refused : ImportWrites::Redecided::NeedsUser;
}

ImportWrites::Stage AddressImportEngine::queueStage(const StagePlan &plan)
{
    ImportWrites::Stage stage;
    stage.name = plan.name;
    stage.read = plan.read ? plan.read : [] { return true; };
    stage.table = plan.table;
    stage.forgetQueued = plan.forgetQueued;
    // Inside a short write: the record decided again on the stage's new read, asking nobody.
    stage.decideAgain
        = [this, &plan](int i, QVector<ImportWrites::Write> &writes) { return decideHeld(plan, i, writes); };
    return stage;
}

bool AddressImportEngine::runStage(AddressDB *db, const StagePlan &plan)
{
    if (stopsForTheEnd())
        return false;
    m_answers.clear();
    reading();
    const ImportWrites::Stage stage = queueStage(plan);
    // Records that could not be read would all count as new.
    const bool readStored = m_writes ? m_writes->beginStage(stage) : stage.read();
    if (m_writes)
        m_writes->idle();
    if (!readStored || lockMet()) {
        refused(db, Step::Reading);
        if (m_writes)
            m_writes->endStage();
        return false;
    }
    bool stopped = !decideInTurn(db, plan);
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

bool AddressImportEngine::decideInTurn(AddressDB *db, const StagePlan &plan)
{
    // The records whose decision needs the user: asked, in their turn, once nothing decided waits to be written.
    QVector<int> asking;
    // The end stops the run between two records, as the user's stop does: the
    // record under way is whole, and what is decided and stored so far is kept and counted.
    for (int i = 0; i < plan.count;) {
        // The progress window hears of every record; it serves the events only while no short write is open, and
        // a stop the user asks for there is seen before the record is taken.
        ImportProgress::nextRecord(plan.name, i, plan.count);
        if (stopsForTheEnd())
            return false;
        reading();
        const Came came = decide(plan, i, Way::Quiet);
        if (m_writes)
            m_writes->idle();
        if (came == Came::Again)
            continue;
        const bool needsUser = came == Came::NeedsUser || came == Came::NeedsEditor;
        if (needsUser)
            asking << i;
        if (m_writes && m_writes->hasQueued())
            m_writes->reach(ImportWrites::Instant::Decided);
        // Here the run holds nothing of the file and waits for nothing: the records decided are written, or
        // queued for the next short write. A record that needs the user (a box, an editor, a hook that may stop the
        // run) is asked and decided now, before the records after it, which meet its decision: whatever the clock
        // says of the short writes, a sheet the list names twice is asked about once.
        if (came == Came::Stopped || !recordDone(db)
            || !askWhenWritten(db, plan, asking, needsUser ? AskAt::Now : AskAt::Between))
            return false;
        ++i;
    }
    // The stage's decisions are written, and those that need the user asked and written.
    return askWhenWritten(db, plan, asking, AskAt::End);
}

bool AddressImportEngine::askWhenWritten(AddressDB *db, const StagePlan &plan, QVector<int> &asking, AskAt at)
{
    for (;;) {
        if (at != AskAt::Between && !commitWrites(db))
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
        // Each record in its turn, in list order, decided once more: it asks its questions and opens its editor as
        // it meets them, each once what was decided before is written (beforeUser), and is decided on the answers.
        // The next record is asked only after that: it meets the decision.
        for (const int i : qAsConst(asking)) {
            if (stopsForTheEnd())
                return false;
            reading();
            Came came = Came::Again;
            while (came == Came::Again)
                came = decide(plan, i, Way::Free);
            if (m_writes)
                m_writes->idle();
            if (came == Came::Stopped)
                return false;
            if (m_writes && m_writes->hasQueued())
                m_writes->reach(ImportWrites::Instant::Decided);
        }
        asking.clear();
        // The answers' writes go with the next short write (before the next box, once the file was free a while, or
        // at the stage's end), as any decided record's: a question costs no commit of its own.
        if (at != AskAt::End)
            return true;
    }
}

bool AddressImportEngine::beforeUser(Deciding &decision, AddressDB *db, bool box)
{
    const Way way = decision.way;
    if (way == Way::Quiet || way == Way::Held) {
        decision.shortOf = box ? Came::NeedsUser : Came::NeedsEditor;
        return false;
    }
    if (!commitWrites(db))
        return false;
    if (m_writes && m_writes->changedSince(decision.since)) {
        // Another program's write made the stage decide again: this record too is decided on the new read.
        decision.shortOf = Came::Again;
        return false;
    }
    if (m_writes)
        m_writes->reach(ImportWrites::Instant::Asking);
    return true;
}

std::optional<MessageBox::StandardButton> AddressImportEngine::askUser(Deciding &decision, AddressDB *db,
    const QString &title, const QString &text, MessageBox::StandardButtons buttons,
    MessageBox::StandardButton defaultButton, MessageBox::Icon icon)
{
    // The same question about the same record, after a decision was made again: the user answered it already.
    const QString key = QString::number(decision.record) + QLatin1Char('\n') + title + QLatin1Char('\n') + text;
    const auto known = m_answers.constFind(key);
    if (known != m_answers.cend())
        return *known;
    if (!beforeUser(decision, db, true))
        return std::nullopt;
    const MessageBox::StandardButton answer
        = MessageSeam::ask(nullptr, title, text, buttons, defaultButton, icon, Qt::RichText);
    if (m_writes)
        m_writes->answered();
    m_answers.insert(key, answer);
    return answer;
}

bool AddressImportEngine::tellUser(
    Deciding &decision, AddressDB *db, MessageBox::Icon icon, const QString &title, const QString &text)
{
    const QString key = QString::number(decision.record) + QLatin1Char('\n') + title + QLatin1Char('\n') + text;
    if (m_answers.contains(key))
        return true;
    if (!beforeUser(decision, db, true))
        return false;
    MessageSeam::inform(nullptr, icon, title, text, Qt::RichText);
    if (m_writes)
        m_writes->answered();
    m_answers.insert(key, MessageBox::Ok);
    return true;
}

bool AddressImportEngine::decideOnNewRead(Deciding &decision, AddressDB *db)
{
    if (decision.way == Way::Held) {
        // Inside a short write the stage has just read: the record is decided again outside it.
        decision.shortOf = Came::NeedsUser;
        return false;
    }
    qCDebug(zelmoExchange) << "a record the import read is gone: the stage reads again";
    if (m_writes && !m_writes->readAgain()) {
        refused(db, Step::Reading);
        return false;
    }
    decision.shortOf = Came::Again;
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

void AddressImportEngine::decideLater(int record)
{
    if (m_writes)
        m_writes->decideLater(record);
}
