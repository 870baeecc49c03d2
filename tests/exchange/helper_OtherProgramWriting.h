#ifndef HELPER_OTHERPROGRAMWRITING_H
#define HELPER_OTHERPROGRAMWRITING_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

/**
 * Another program (a sync tool, a second copy) that writes one row into the
 * table otherProgram of a data file again and again, on a thread and a
 * connection of its own, as long as it lives: it waits for this program's
 * lock with SQLite's own busy handler (sqlite3_busy_timeout) for up to busyMs,
 * then pauses pauseMs before the next write. SQLite's answer and the wait of
 * every write are kept. It opens the file with the real "unix" file-system
 * layer, past any a test put in for this program, or with the layer named
 * (SQLite's default when empty: a LockWaits made after the program opened its
 * file counts this program's waits alone), and writes without waiting for its
 * disk, so that the wait of a write is the wait for the lock.
 *
 * nudge() makes it write at once, while the caller holds the file (from a
 * signal the program sends inside its write): so that it meets the program's
 * hold however fast the program is.
 */
class OtherProgramWriting
{
public:
    struct Write
    {
        int rc = SQLITE_ERROR;
        qint64 ms = 0;
        /** When it began and ended, as std::chrono::steady_clock's microseconds. */
        qint64 beganUs = 0;
        qint64 endedUs = 0;
    };

    OtherProgramWriting(const QString &path, int busyMs, int pauseMs, const char *layer = "unix")
        : m_path(path.toUtf8()), m_busyMs(busyMs), m_pauseMs(pauseMs), m_layer(layer ? layer : "")
    {
        m_thread = std::thread([this] { run(); });
    }
    ~OtherProgramWriting() { stop(); }
    Q_DISABLE_COPY(OtherProgramWriting)

    /** Ends the writing after the write under way; the writes are read after this. */
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    /**
     * Begins a write now, unless one is under way (which meets the caller's
     * hold already): returns once it has begun, so that it begins while the
     * caller still holds the file.
     */
    void nudge()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_writing || m_stop)
            return;
        m_nudged = true;
        m_wake.notify_all();
        m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_writing || m_stop; });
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
    static qint64 nowUs()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    void run()
    {
        sqlite3 *other = nullptr;
        // The pragma reads the file's schema, so it waits for this program's lock as the writes do.
        const bool open = sqlite3_open_v2(m_path.constData(), &other, SQLITE_OPEN_READWRITE,
                              m_layer.isEmpty() ? nullptr : m_layer.constData())
                == SQLITE_OK
            && sqlite3_busy_timeout(other, m_busyMs) == SQLITE_OK
            && sqlite3_exec(other, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr) == SQLITE_OK;
        while (!m_stop) {
            Write write;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_writing = true;
                m_nudged = false;
                write.beganUs = nowUs();
            }
            m_wake.notify_all();
            write.rc = open ? sqlite3_exec(other, "INSERT INTO otherProgram VALUES (1);", nullptr, nullptr, nullptr)
                            : SQLITE_CANTOPEN;
            write.endedUs = nowUs();
            write.ms = (write.endedUs - write.beganUs) / 1000;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_writes << write;
            m_writing = false;
            m_wake.wait_for(lock, std::chrono::milliseconds(m_pauseMs), [this] { return m_nudged || m_stop; });
        }
        sqlite3_close(other);
    }

    QByteArray m_path;
    int m_busyMs;
    int m_pauseMs;
    QByteArray m_layer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_writing = false;
    bool m_nudged = false;
    std::atomic<bool> m_stop { false };
    QList<Write> m_writes;
    std::thread m_thread;
};

#endif
