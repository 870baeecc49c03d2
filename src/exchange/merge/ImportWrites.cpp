#include "exchange/merge/ImportWrites.h"

#include "db/AddressDB.h"
#include "db/TimeSource.h"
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
    // Nothing of the file was held before the run. The queue's clock is the program's: a test moves it by hand, so
    // that where the short writes fall is the test's to say.
    m_freeSince = TimeSource::monotonicMs();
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
    // What the run's connection wrote before the run's first read is read with it.
    if (!m_stampLeft)
        m_stampLeft = m_db->changeStamp();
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
    if (m_version >= 0 && version != m_version)
        m_othersWrite = true;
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

void ImportWrites::whenKept(std::function<void()> count)
{
    if (isOpen())
        m_keptInHold.append(std::move(count));
    else
        count();
}

void ImportWrites::queue(int record, const Mark &since, QVector<Write> writes)
{
    for (Write &write : writes)
        m_queue.append({ record, since.generation, std::move(write) });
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
    // write sooner: it is paid once a short write, however many records it holds. The time a box stood counts for
    // nothing here: the run decides a while after the answer before it writes.
    const qint64 deciding = TimeSource::monotonicMs() - qMax(m_freeSince, m_answeredAt);
    if (deciding >= giveWayMs || m_queue.size() * m_writeUs / 1000 >= holdMs / 4)
        return commit();
    return true;
}

void ImportWrites::answered()
{
    m_answeredAt = TimeSource::monotonicMs();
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
    const QVector<Queued> before = std::exchange(m_queue, {});
    int last = -1;
    bool asking = false;
    for (const Queued &queued : before) {
        // A record's writes are decided together.
        if (queued.record == last)
            continue;
        last = queued.record;
        // One that needs the user is asked in its turn: the records after it are decided after its answer.
        if (asking) {
            m_needsUser << queued.record;
            continue;
        }
        QVector<Write> writes;
        const Redecided redecided
            = m_stage.decideAgain ? m_stage.decideAgain(queued.record, writes) : Redecided::NeedsUser;
        if (redecided == Redecided::Refused) {
            m_queue.clear();
            return false;
        }
        asking = redecided == Redecided::NeedsUser;
        if (asking)
            m_needsUser << queued.record;
        else
            queue(queued.record, mark(), std::move(writes));
    }
    return true;
}

bool ImportWrites::metLock() const
{
    return (m_reads && m_reads->metLock()) || (m_work && m_work->metLock());
}
