#ifndef HELPER_OTHERPROGRAMWRITING_H
#define HELPER_OTHERPROGRAMWRITING_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

/**
 * Another program (a sync tool, a second copy) that writes one row into the
 * table otherProgram of a data file again and again, on a thread and a
 * connection of its own, as long as it lives: it waits for this program's
 * lock with SQLite's own busy handler (sqlite3_busy_timeout) for up to busyMs,
 * then pauses pauseMs before the next write. SQLite's answer and the wait of
 * every write are kept.
 */
class OtherProgramWriting
{
public:
    struct Write
    {
        int rc = SQLITE_ERROR;
        qint64 ms = 0;
    };

    OtherProgramWriting(const QString &path, int busyMs, int pauseMs)
        : m_path(path.toUtf8()), m_busyMs(busyMs), m_pauseMs(pauseMs)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~OtherProgramWriting() { stop(); }
    Q_DISABLE_COPY(OtherProgramWriting)

    /** Ends the writing after the write under way; the writes are read after this. */
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    QList<Write> writes() const { return m_writes; }
    /** Writes that SQLite refused (busy after busyMs, or any other failure). */
    int refused() const
    {
        int count = 0;
        for (const Write &write : m_writes)
            count += write.rc != SQLITE_OK ? 1 : 0;
        return count;
    }
    qint64 longestWaitMs() const
    {
        qint64 longest = 0;
        for (const Write &write : m_writes)
            longest = qMax(longest, write.ms);
        return longest;
    }
    /** Each write as "answer:milliseconds", for a failure's message. */
    QString log() const
    {
        QStringList lines;
        for (const Write &write : m_writes)
            lines << QStringLiteral("%1:%2").arg(write.rc).arg(write.ms);
        return lines.join(QLatin1Char(' '));
    }

private:
    void run()
    {
        sqlite3 *other = nullptr;
        const bool open = sqlite3_open(m_path.constData(), &other) == SQLITE_OK;
        if (open)
            sqlite3_busy_timeout(other, m_busyMs);
        while (!m_stop) {
            Write write;
            QElapsedTimer waited;
            waited.start();
            write.rc = open ? sqlite3_exec(other, "INSERT INTO otherProgram VALUES (1);", nullptr, nullptr, nullptr)
                            : SQLITE_CANTOPEN;
            write.ms = waited.elapsed();
            m_writes << write;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_pauseMs));
        }
        sqlite3_close(other);
    }

    QByteArray m_path;
    int m_busyMs;
    int m_pauseMs;
    std::atomic<bool> m_stop { false };
    QList<Write> m_writes;
    std::thread m_thread;
};

#endif
