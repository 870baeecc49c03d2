#include "exchange/ImportWrites.h"

#include "db/AddressDB.h"
#include "exchange/ExchangeLog.h"

#include <QDebug>
#include <QThread>

#include <utility>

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

bool ImportWrites::look()
{
    if (!m_db)
        return true;
    reading();
    qint64 version = -1;
    if (!dataVersion(*m_db, version) || metLock())
        return false;
    m_version = version;
    return true;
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

void ImportWrites::write(std::function<bool()> write)
{
    m_queue.append(std::move(write));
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

bool ImportWrites::readAgainIfOthersWrote()
{
    qint64 version = -1;
    if (!dataVersion(*m_db, version) || metLock())
        return false;
    if (m_version >= 0 && version != m_version && m_readAgain) {
        qCDebug(zelmoExchange) << "another program wrote during the import: the stage reads again";
        if (!m_readAgain() || metLock())
            return false;
        // Each queued write checks its record against what was read.
        m_readAgainNow = true;
    }
    m_version = version;
    return true;
}

bool ImportWrites::commit()
{
    if (m_queue.isEmpty())
        return true;
    if (!m_db) {
        // No file: nothing is held, each write runs as it comes.
        for (const std::function<bool()> &write : std::exchange(m_queue, {})) {
            if (!write())
                return false;
        }
        for (const std::function<void()> &count : std::exchange(m_counts, {}))
            count();
        return true;
    }
    // The user started the import and waits for it: it waits for another program's short write.
    m_work.emplace(m_db);
    const auto refusedBeforeWriting = [this] {
        m_write.reset();
        m_work.reset();
        m_queue.clear();
        m_counts.clear();
        m_readAgainNow = false;
        return false;
    };
    giveWay();
    // Another program wrote since the stage read what it decided on: the stage reads it again before the file is
    // taken, so that the short write holds the writes alone, and again until nothing changed meanwhile. A write of
    // another program's that comes between the last look and the taking of the file (a moment) sends the run round
    // again, without writing. A program that writes all the time may do that again and again: after a few rounds
    // the run writes on what it read last, a moment before.
    for (int round = 0;; ++round) {
        for (int look = 0; look < 5; ++look) {
            const qint64 before = m_version;
            if (!readAgainIfOthersWrote())
                return refusedBeforeWriting();
            if (before == m_version)
                break;
        }
        m_write.emplace(*m_db, "import_records");
        if (!m_write->isOpen())
            return refusedBeforeWriting();
        // The hold begins when the file is taken: a wait for another program's write holds nothing.
        m_holding.start();
        if (m_heldMs < 0)
            m_heldMs = 0;
        qint64 version = -1;
        if (!dataVersion(*m_db, version) || metLock()) {
            drop();
            return false;
        }
        if (version == m_version)
            break;
        if (round == 4) {
            qCInfo(zelmoExchange) << "another program writes all the time: the import writes on what it read last";
            m_version = version;
            break;
        }
        // Nothing written: the file is let go at once.
        m_write->rollback();
        m_write.reset();
        m_heldMs += m_holding.elapsed();
        m_free.start();
    }
    m_stamp = m_db->changeStamp();

    const QVector<std::function<bool()>> queue = std::exchange(m_queue, {});
    QElapsedTimer writing;
    writing.start();
    int written = 0;
    bool refused = false;
    QString refusal;
    int refusalCode = 0;
    for (const std::function<bool()> &write : queue) {
        // The program is being ended from outside: what is written is kept, the rest is left for the same file
        // imported again, as the records the run did not come to.
        if (TuvoWait::endingFromOutside())
            break;
        // A refused record is not written (the layers write each record whole); those before it are kept.
        if (!write()) {
            refused = true;
            refusal = m_db->errorText();
            refusalCode = m_db->sqliteCode();
            break;
        }
        ++written;
    }
    m_readAgainNow = false;
    m_writeUs = qMax(writing.nsecsElapsed() / 1000 / qMax(1, written), m_writeUs / 2);

    bool kept = false;
    if (!m_db->inTransaction()) {
        // SQLite rolled the write back by itself (a full disk may): there is nothing to commit.
        m_write->rollback();
    } else if (m_db->changeStamp() == m_stamp) {
        // Nothing was left to write (another program had stored it): ended without a commit, which would wait for
        // every program that reads the file (a backup, say) to finish.
        m_write->rollback();
        kept = true;
    } else {
        const qint64 waitLeft = TuvoWait::remainingMs();
        QElapsedTimer took;
        took.start();
        kept = m_write->commit();
        // A wait for another program's reader to let go of the file tells nothing of the next commit.
        const qint64 waited = qMax<qint64>(0, waitLeft - TuvoWait::remainingMs());
        m_commitMs = qMax(took.elapsed() - waited, m_commitMs / 2);
    }
    m_write.reset();
    m_work.reset();
    m_heldMs += m_holding.elapsed();
    m_free.start();
    if (!kept) {
        qCWarning(zelmoExchange).noquote() << "import write not kept:" << m_db->errorText();
        m_counts.clear();
        return false;
    }
    for (const std::function<void()> &count : std::exchange(m_counts, {}))
        count();
    // The refused write's reason is the one told, not the commit's success.
    if (refused)
        m_db->setErrorText(refusal, refusalCode);
    return !refused;
}

void ImportWrites::whenKept(std::function<void()> count)
{
    if (isOpen())
        m_counts.append(std::move(count));
    else if (!m_queue.isEmpty())
        // Counts with the queued writes before it, once their short write is committed.
        m_queue.append([this, count = std::move(count)] {
            m_counts.append(count);
            return true;
        });
    else
        count();
}

bool ImportWrites::metLock() const
{
    return (m_reads && m_reads->metLock()) || (m_work && m_work->metLock());
}

void ImportWrites::drop()
{
    m_readAgainNow = false;
    m_write->rollback();
    m_write.reset();
    m_work.reset();
    m_heldMs += m_holding.elapsed();
    m_free.start();
    m_queue.clear();
    m_counts.clear();
}
