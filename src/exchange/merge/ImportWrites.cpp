#include "exchange/merge/ImportWrites.h"

#include "db/AddressDB.h"
#include "exchange/formats/ExchangeLog.h"

#include <QDebug>
#include <QThread>

#include <utility>

namespace {

ImportWrites::Hook &installedHook()
{
    static ImportWrites::Hook hook;
    return hook;
}

} // namespace

ImportWrites::Hook ImportWrites::setHook(Hook hook)
{
    return std::exchange(installedHook(), std::move(hook));
}

void ImportWrites::reach(Instant instant) const
{
    if (installedHook())
        installedHook()(instant, m_stage.name);
}

ImportWrites::ImportWrites(AddressDB *db) : m_db(db)
{
    // Nothing of the file was held before the run.
    m_free.start();
}

ImportWrites::~ImportWrites()
{
    if (isOpen()) {
        qCWarning(zelmoExchange) << "import write left open: rolled back";
        drop();
    }
    if (!m_queue.isEmpty())
        qCWarning(zelmoExchange) << "import writes left unwritten:" << m_queue.size();
}

void ImportWrites::reading()
{
    // The user started the import and waits for it: its reads wait for another program's short write.
    if (m_db && !m_reads)
        m_reads.emplace(m_db);
}

void ImportWrites::idle()
{
    m_reads.reset();
}

bool ImportWrites::dataVersion(TuvoDB &db, qint64 &version)
{
    bool read = false;
    const bool ok = db.select("PRAGMA data_version;", {}, [&](const QueryRow &row) {
        version = row.toInt64(0);
        read = true;
    });
    return ok && read;
}

bool ImportWrites::beginStage(Stage stage)
{
    m_stage = std::move(stage);
    m_inStage = true;
    m_needsUser.clear();
    m_digestKnown = false;
    if (m_stage.table) {
        m_scanSql = QByteArray("SELECT ID, * FROM ") + m_stage.table + ';';
        m_rowSql = QByteArray("SELECT ID, * FROM ") + m_stage.table + " WHERE ID = ?;";
    }
    reach(Instant::BeforeRead);
    if (!m_db) {
        ++m_generation;
        return readNow();
    }
    reading();
    // The version first: a write of another program's between the look and the read only reads once more.
    qint64 version = -1;
    if (!dataVersion(*m_db, version) || metLock())
        return false;
    if (m_version >= 0 && version != m_version)
        m_othersWrite = true;
    m_version = version;
    // Alone, a run never needs the digest: it takes one only once another program was seen writing.
    if (m_othersWrite)
        return readStage();
    ++m_generation;
    return readNow() && !metLock();
}

void ImportWrites::endStage()
{
    m_inStage = false;
    m_stage = Stage();
    m_digestKnown = false;
}

bool ImportWrites::readAgain()
{
    if (!m_db || !m_inStage) {
        ++m_generation;
        return !m_inStage || readNow();
    }
    reading();
    qint64 version = -1;
    if (!dataVersion(*m_db, version) || metLock())
        return false;
    m_version = version;
    return readStage();
}

bool ImportWrites::readStage()
{
    // The digest before the read: a write that comes between them is read, and only makes the next look read again.
    if (m_stage.table && !digestNow(m_digest, m_digestKnown))
        return false;
    ++m_generation;
    return readNow() && !metLock();
}

bool ImportWrites::readNow()
{
    reach(Instant::Reading);
    return m_stage.read();
}

bool ImportWrites::digestNow(quint64 &digest, bool &known)
{
    known = false;
    digest = 0;
    quint64 sum = 0;
    // Every row counts, the run's own too: the run keeps account of what it writes (changeRow, inserted).
    const bool ok = m_db->select(m_scanSql.constData(), {}, [&](const QueryRow &row) { sum += row.valuesHash(); });
    if (metLock())
        return false;
    // A table not made yet (a code table is made on first use) has no digest: every change reads again.
    if (ok) {
        digest = sum;
        known = true;
    }
    return true;
}

bool ImportWrites::rowHash(int id, quint64 &hash)
{
    hash = 0;
    return m_db->select(m_rowSql.constData(), { id }, [&hash](const QueryRow &row) { hash = row.valuesHash(); })
        && !metLock();
}

void ImportWrites::deciding(int record)
{
    m_record = record;
    m_decidingGeneration = m_generation;
    m_decidedAgainAtDeciding = m_decidedAgain;
}

void ImportWrites::whenKept(std::function<void()> count)
{
    if (isOpen())
        m_keptInHold.append(std::move(count));
    else
        count();
}

void ImportWrites::write(std::function<bool()> write, std::function<void()> kept)
{
    Queued queued;
    queued.record = m_record;
    queued.generation = m_decidingGeneration;
    queued.write = std::move(write);
    queued.kept = std::move(kept);
    m_queue.append(std::move(queued));
}

bool ImportWrites::changeRow(int id, const std::function<bool()> &change)
{
    if (!m_db || !m_digestKnown)
        return change();
    quint64 before = 0;
    quint64 after = 0;
    if (!rowHash(id, before) || !change() || !rowHash(id, after))
        return false;
    m_digest += after - before;
    return true;
}

bool ImportWrites::inserted(int id)
{
    if (!m_db || !m_digestKnown)
        return true;
    quint64 hash = 0;
    if (!rowHash(id, hash))
        return false;
    m_digest += hash;
    return true;
}

bool ImportWrites::recordDone()
{
    if (m_queue.isEmpty())
        return true;
    // The file was free while the run decided: the decided records are written now, as soon as the other programs
    // had their chance, or before their writes alone would fill a quarter of a stretch. A slow commit is no reason to
    // write sooner: it is paid once a short write, however many records it holds.
    if (m_free.elapsed() >= giveWayMs || m_queue.size() * m_writeUs / 1000 >= holdMs / 4)
        return commit();
    return true;
}

qint64 ImportWrites::queueMs() const
{
    return m_queue.size() * m_writeUs / 1000 + qMax<qint64>(0, m_commitMs);
}

void ImportWrites::giveWay()
{
    if (m_heldMs < 0)
        return;
    const qint64 free = m_free.elapsed();
    if (free < giveWayMs) {
        // Free for a moment only: the stretch goes on while the queue and its commit fit in it.
        if (m_heldMs + queueMs() < holdMs)
            return;
        // A sleep, not the event loop: the run is one piece of work the user waits for. It sleeps only what its
        // thinking since the last short write left of the free moment.
        qCInfo(zelmoExchange) << "import gives way" << giveWayMs - free << "ms";
        QThread::msleep(static_cast<unsigned long>(giveWayMs - free));
    }
    m_heldMs = -1;
}

bool ImportWrites::checkQueue()
{
    // Writes queued outside a stage stand on no read of the run's: nothing to decide again.
    if (!m_inStage)
        return true;
    qint64 version = -1;
    if (!dataVersion(*m_db, version) || metLock())
        return false;
    if (version != m_version) {
        m_othersWrite = true;
        m_version = version;
        // Another program wrote: into the stage's table, or only elsewhere (a table of its own, the settings)?
        quint64 digest = 0;
        bool known = false;
        if (m_digestKnown && !digestNow(digest, known))
            return false;
        if (!known || digest != m_digest) {
            qCDebug(zelmoExchange) << "another program changed what the import decided on: it decides again";
            if (!readStage())
                return false;
        }
    }
    return decideQueueAgain();
}

bool ImportWrites::decideQueueAgain()
{
    bool stale = false;
    for (const Queued &queued : qAsConst(m_queue))
        stale = stale || queued.generation != m_generation;
    if (!stale)
        return true;
    if (m_stage.forgetQueued)
        m_stage.forgetQueued();
    ++m_decidedAgain;
    // The decision under way (one that asks the user commits first) keeps its record.
    const int deciding = m_record;
    const quint64 decidingGeneration = m_decidingGeneration;
    const QVector<Queued> queue = std::exchange(m_queue, {});
    int last = -1;
    bool refused = false;
    for (const Queued &queued : queue) {
        // A record's writes are decided together.
        if (queued.record == last)
            continue;
        last = queued.record;
        m_record = queued.record;
        m_decidingGeneration = m_generation;
        const int queuedBefore = m_queue.size();
        const Redecided redecided = m_stage.decideAgain ? m_stage.decideAgain(queued.record) : Redecided::NeedsUser;
        if (redecided == Redecided::NeedsUser) {
            // Not written: the stage decides it again, asking. The other records' decisions stand on their own.
            m_queue.resize(queuedBefore);
            m_needsUser << queued.record;
        }
        refused = redecided == Redecided::Refused;
        if (refused)
            break;
    }
    m_record = deciding;
    m_decidingGeneration = decidingGeneration;
    if (refused) {
        m_queue.clear();
        return false;
    }
    return true;
}

bool ImportWrites::commit()
{
    if (m_queue.isEmpty())
        return true;
    if (!m_db) {
        // No file: nothing is held, each write runs as it comes.
        for (const Queued &queued : std::exchange(m_queue, {})) {
            if (!queued.write())
                return false;
            if (queued.kept)
                queued.kept();
        }
        return true;
    }
    // The user started the import and waits for it: it waits for another program's short write.
    m_work.emplace(m_db);
    const auto refusedBeforeWriting = [this] {
        m_write.reset();
        m_work.reset();
        m_queue.clear();
        return false;
    };
    giveWay();
    reach(Instant::BeforeTake);
    // Another program changed what the stage decided on: the stage reads and decides again before the file is taken,
    // so that the short write holds the writes alone.
    if (!checkQueue())
        return refusedBeforeWriting();
    if (m_queue.isEmpty()) {
        m_work.reset();
        return true;
    }
    reach(Instant::AtTake);
    m_write.emplace(*m_db, "import_records");
    if (!m_write->isOpen())
        return refusedBeforeWriting();
    // The hold begins when the file is taken: a wait for another program's write holds nothing.
    m_holding.start();
    if (m_heldMs < 0)
        m_heldMs = 0;
    // A write of another program's between the look and the taking of the file is read and decided again here,
    // inside the hold, before anything is written: never a write on a read older than the hold.
    if (!checkQueue()) {
        drop();
        return false;
    }
    m_stamp = m_db->changeStamp();

    const QVector<Queued> queue = std::exchange(m_queue, {});
    QElapsedTimer writing;
    writing.start();
    // The writes done, each with what it counts once committed.
    QVector<const Queued *> written;
    bool refused = false;
    QString refusal;
    int refusalCode = 0;
    for (const Queued &queued : queue) {
        // The program is being ended from outside: what is written is kept, the rest is left for the same file
        // imported again, as the records the run did not come to.
        if (TuvoWait::endingFromOutside())
            break;
        // A refused record is not written (the layers write each record whole); those before it are kept.
        m_decideAgainHere = false;
        if (!queued.write()) {
            qCWarning(zelmoExchange).noquote()
                << "import write refused: record" << queued.record << "of" << m_stage.name << "-" << m_db->errorText();
            refused = true;
            refusal = m_db->errorText();
            refusalCode = m_db->sqliteCode();
            break;
        }
        if (m_decideAgainHere) {
            // What it named is stored anew: the stage decides this record again; the others are written.
            m_needsUser << queued.record;
            continue;
        }
        written << &queued;
    }
    m_writeUs = qMax(writing.nsecsElapsed() / 1000 / qMax(1, written.size()), m_writeUs / 2);

    const bool kept = endWrite();
    m_write.reset();
    m_work.reset();
    m_heldMs += m_holding.elapsed();
    m_free.start();
    const QVector<std::function<void()>> keptInHold = std::exchange(m_keptInHold, {});
    if (!kept) {
        qCWarning(zelmoExchange).noquote() << "import write not kept:" << m_db->errorText();
        return false;
    }
    for (const std::function<void()> &count : keptInHold)
        count();
    for (const Queued *queued : qAsConst(written)) {
        if (queued->kept)
            queued->kept();
    }
    // The refused write's reason is the one told, not the commit's success.
    if (refused)
        m_db->setErrorText(refusal, refusalCode);
    return !refused;
}

bool ImportWrites::endWrite()
{
    if (!m_db->inTransaction()) {
        // SQLite rolled the write back by itself (a full disk may): there is nothing to commit.
        m_write->rollback();
        return false;
    }
    if (m_db->changeStamp() == m_stamp) {
        // Nothing was left to write (another program had stored it): ended without a commit, which would wait for
        // every program that reads the file (a backup, say) to finish.
        m_write->rollback();
        return true;
    }
    const qint64 waitLeft = TuvoWait::remainingMs();
    QElapsedTimer took;
    took.start();
    const bool kept = m_write->commit();
    // A wait for another program's reader to let go of the file tells nothing of the next commit.
    const qint64 waited = qMax<qint64>(0, waitLeft - TuvoWait::remainingMs());
    m_commitMs = qMax(took.elapsed() - waited, m_commitMs / 2);
    return kept;
}

bool ImportWrites::metLock() const
{
    return (m_reads && m_reads->metLock()) || (m_work && m_work->metLock());
}

void ImportWrites::drop()
{
    m_keptInHold.clear();
    m_write->rollback();
    m_write.reset();
    m_work.reset();
    m_heldMs += m_holding.elapsed();
    m_free.start();
    m_queue.clear();
}
