#include "exchange/ImportWrites.h"

#include "db/AddressDB.h"
#include "exchange/ExchangeLog.h"

#include <QDebug>
#include <QThread>

#include <utility>

ImportWrites::ImportWrites(AddressDB *db) : m_db(db)
{ }

ImportWrites::~ImportWrites()
{
    if (isOpen()) {
        qCWarning(zelmoExchange) << "import write left open: rolled back";
        drop();
    }
}

bool ImportWrites::open()
{
    if (!m_db || isOpen())
        return true;
    giveWay();
    // The user started the import and waits for it: it waits for another program's short write.
    m_work.emplace(m_db);
    m_write.emplace(*m_db, "import_records");
    if (!m_write->isOpen()) {
        m_write.reset();
        m_work.reset();
        return false;
    }
    // The stretch begins when the file is taken: a wait for another program's write holds nothing.
    if (!m_stretch.isValid())
        m_stretch.start();
    m_record.start();
    m_stamp = m_db->changeStamp();
    return true;
}

bool ImportWrites::commit()
{
    if (!isOpen())
        return true;
    bool kept = false;
    if (!m_db->inTransaction()) {
        // SQLite rolled the write back by itself (a full disk may): there is nothing to commit.
        m_write->rollback();
    } else if (m_db->changeStamp() == m_stamp) {
        // Only read: ended without a commit, which would wait for every
        // program that reads the file (a backup, say) to finish.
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
    m_free.start();
    if (!kept) {
        qCWarning(zelmoExchange).noquote() << "import write not kept:" << m_db->errorText();
        m_counts.clear();
        return false;
    }
    for (const std::function<void()> &count : std::exchange(m_counts, {}))
        count();
    return true;
}

bool ImportWrites::recordDone()
{
    if (!isOpen())
        return true;
    m_recordMs = qMax(m_record.restart(), m_recordMs / 2);
    // The first record written is committed at once: that commit shows how long one takes on this disk.
    if (m_commitMs < 0 && m_db->changeStamp() != m_stamp)
        return commit();
    return fitsAnother() || commit();
}

bool ImportWrites::fitsAnother() const
{
    return m_stretch.elapsed() + m_recordMs + qMax<qint64>(0, m_commitMs) < holdMs;
}

void ImportWrites::giveWay()
{
    if (!m_free.isValid() || !m_stretch.isValid())
        return;
    const qint64 free = m_free.elapsed();
    if (free < giveWayMs) {
        // Free for a moment only: the stretch goes on while another record fits in it.
        if (fitsAnother())
            return;
        // A sleep, not the event loop: the run is one piece of work the user waits for.
        QThread::msleep(static_cast<unsigned long>(giveWayMs - free));
    }
    m_stretch.invalidate();
}

void ImportWrites::whenKept(std::function<void()> count)
{
    if (isOpen())
        m_counts.append(std::move(count));
    else
        count();
}

bool ImportWrites::metLock() const
{
    return m_work && m_work->metLock();
}

void ImportWrites::drop()
{
    m_write->rollback();
    m_write.reset();
    m_work.reset();
    m_free.start();
    m_counts.clear();
}
