// The queue's short write: the file taken, the queue checked and written inside the hold, committed and let go.

#include "exchange/merge/ImportWrites.h"

#include "db/AddressDB.h"
#include "db/DurableFile.h"
#include "db/TimeSource.h"
#include "exchange/formats/ExchangeLog.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace {

/**
 * The connection's synchronous level while it lives: FULL where it was
 * higher (EXTRA, the program's), the level before afterwards. FULL syncs the
 * journal before the file is written and the file before the journal is
 * removed, and the journal's folder when the journal is made: SQLite's
 * guarantee that a cut leaves the file whole. EXTRA adds only the sync of the
 * folder after the journal's removal, which keeps the commit past a cut.
 * The level can be changed only outside a transaction.
 */
class UntoldCommits
{
public:
    explicit UntoldCommits(TuvoDB &db) : m_db(db)
    {
        const TuvoDB::KeptFailure kept(m_db);
        int level = -1;
        m_db.select("PRAGMA synchronous;", {}, [&level](const QueryRow &row) { level = row.toInt(0); });
        if (level > full && m_db.exec("PRAGMA synchronous=FULL;"))
            m_before = level;
    }
    ~UntoldCommits()
    {
        if (m_before < 0)
            return;
        const TuvoDB::KeptFailure kept(m_db);
        if (!m_db.exec((QByteArray("PRAGMA synchronous=") + QByteArray::number(m_before) + ";").constData()))
            qCWarning(zelmoExchange).noquote() << "the data file's synchronous level not set back:" << m_db.errorText();
    }
    Q_DISABLE_COPY(UntoldCommits)

    /** Commits made meanwhile leave the sync of the folder owed. */
    bool lowered() const { return m_before >= 0; }

private:
    static constexpr int full = 2;
    TuvoDB &m_db;
    int m_before = -1;
};

} // namespace

bool ImportWrites::makeDurable()
{
    if (!m_db || !m_untold)
        return true;
    QString reason;
    if (!DurableFile::syncFolder(QFileInfo(m_db->fileName()).absolutePath(), &reason)) {
        qCWarning(zelmoExchange).noquote() << "import writes not made durable:" << reason;
        m_db->setErrorText(reason);
        return false;
    }
    m_untold = false;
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
    const qint64 free = TimeSource::monotonicMs() - m_freeSince;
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

bool ImportWrites::commit()
{
    if (m_queue.isEmpty())
        return true;
    if (!m_db) {
        // No file: nothing is held, each write runs as it comes.
        for (const Queued &queued : std::exchange(m_queue, {})) {
            if (!queued.write.write())
                return false;
            if (queued.write.kept)
                queued.write.kept();
        }
        return true;
    }
    // A write of the run's connection that is none of the queue's (an editor's) since the last short write.
    m_wroteBeside = m_wroteBeside || !m_stampLeft || m_db->changeStamp() != *m_stampLeft;
    const bool written = writeHeld();
    m_stampLeft = m_db->changeStamp();
    return written;
}

bool ImportWrites::writeHeld()
{
    const UntoldCommits untold(*m_db);
    // The user started the import and waits for it: it waits for another program's short write.
    m_work.emplace(m_db);
    if (!take())
        return false;
    if (!isOpen()) {
        // Decided again, nothing was left to write.
        m_work.reset();
        return true;
    }
    m_stamp = m_db->changeStamp();
    const QVector<Queued> queue = std::exchange(m_queue, {});
    std::optional<Refusal> refusal;
    const QVector<const Queued *> written = writeQueue(queue, refusal);
    const bool kept = finish(written);
    // Committed (or rolled back: nothing owed then, but nothing lost by a sync either).
    m_untold = m_untold || untold.lowered();
    if (!kept)
        return false;
    // The refused write's reason is the one told, not the commit's success.
    if (refusal)
        m_db->setErrorText(refusal->text, refusal->code);
    return !refusal;
}

bool ImportWrites::take()
{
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
    if (m_queue.isEmpty())
        return true;
    reach(Instant::AtTake);
    m_write.emplace(*m_db, "import_records");
    if (!m_write->isOpen())
        return refusedBeforeWriting();
    ++m_takes;
    // The hold begins when the file is taken: a wait for another program's write holds nothing.
    m_holdingSince = TimeSource::monotonicMs();
    if (m_heldMs < 0)
        m_heldMs = 0;
    // A write of another program's between the look and the taking of the file is read and decided again here,
    // inside the hold, before anything is written: never a write on a read older than the hold.
    if (!checkQueue() || !lookAsLeft()) {
        drop();
        return false;
    }
    return true;
}

bool ImportWrites::lookAsLeft()
{
    m_asLeft = false;
    // The stage's look has just read the version, but writes queued outside a stage have no look of their own.
    qint64 version = -1;
    if (!dataVersion(*m_db, version) || metLock())
        return false;
    if (m_version >= 0 && version != m_version)
        m_othersWrite = true;
    m_asLeft = !m_othersWrite && !m_wroteBeside && m_version >= 0;
    return true;
}

bool ImportWrites::untouched()
{
    if (!m_db || isOpen() || m_othersWrite || m_wroteBeside || m_version < 0 || !m_stampLeft
        || m_db->changeStamp() != *m_stampLeft)
        return false;
    reading();
    qint64 version = -1;
    return dataVersion(*m_db, version) && !metLock() && version == m_version;
}

QVector<const ImportWrites::Queued *> ImportWrites::writeQueue(
    const QVector<Queued> &queue, std::optional<Refusal> &refusal)
{
    const qint64 writingSince = TimeSource::monotonicUs();
    // The writes done, each with what it counts once committed.
    QVector<const Queued *> written;
    for (const Queued &queued : queue) {
        // The program is being ended from outside: what is written is kept, the rest is left for the same file
        // imported again, as the records the run did not come to.
        if (TuvoWait::endingFromOutside())
            break;
        // A refused record is not written (the layers write each record whole); those before it are kept.
        const int later = m_needsUser.size();
        if (!queued.write.write()) {
            qCWarning(zelmoExchange).noquote()
                << "import write refused: record" << queued.record << "of" << m_stage.name << "-" << m_db->errorText();
            refusal = Refusal { m_db->errorText(), m_db->sqliteCode() };
            break;
        }
        // What it named is stored anew: the stage decides this record again; the others are written.
        if (m_needsUser.indexOf(queued.record, later) >= 0)
            continue;
        written << &queued;
    }
    m_writeUs = qMax((TimeSource::monotonicUs() - writingSince) / qMax(1, written.size()), m_writeUs / 2);
    return written;
}

bool ImportWrites::finish(const QVector<const Queued *> &written)
{
    const bool kept = endWrite();
    m_write.reset();
    m_work.reset();
    m_freeSince = TimeSource::monotonicMs();
    m_heldMs += m_freeSince - m_holdingSince;
    const QVector<std::function<void()>> keptInHold = std::exchange(m_keptInHold, {});
    if (!kept) {
        qCWarning(zelmoExchange).noquote() << "import write not kept:" << m_db->errorText();
        return false;
    }
    for (const std::function<void()> &count : keptInHold)
        count();
    for (const Queued *queued : written) {
        if (queued->write.kept)
            queued->write.kept();
    }
    return true;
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
    const qint64 since = TimeSource::monotonicMs();
    const bool kept = m_write->commit();
    // A wait for another program's reader to let go of the file tells nothing of the next commit.
    const qint64 waited = qMax<qint64>(0, waitLeft - TuvoWait::remainingMs());
    m_commitMs = qMax(TimeSource::monotonicMs() - since - waited, m_commitMs / 2);
    return kept;
}

void ImportWrites::drop()
{
    m_keptInHold.clear();
    m_write->rollback();
    m_write.reset();
    m_work.reset();
    m_freeSince = TimeSource::monotonicMs();
    m_heldMs += m_freeSince - m_holdingSince;
    m_queue.clear();
}
