#ifndef LOCKEDFILE_H
#define LOCKEDFILE_H

#include "SqlFailures.h"
#include "db/TuvoDB.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

/**
 * Another program's connection to a data file that runs `take` at once and
 * holds what that took until released (with `giveBack`) or destroyed.
 */
class OtherProgramLock
{
public:
    OtherProgramLock(const QString &path, const char *take, const char *giveBack) : m_giveBack(giveBack)
    {
        held = sqlite3_open(path.toUtf8().constData(), &other) == SQLITE_OK
            && sqlite3_exec(other, take, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    virtual ~OtherProgramLock() { sqlite3_close(other); }
    Q_DISABLE_COPY(OtherProgramLock)
    bool release()
    {
        held = !(sqlite3_exec(other, m_giveBack, nullptr, nullptr, nullptr) == SQLITE_OK);
        return !held;
    }

    sqlite3 *other = nullptr;
    bool held = false;

private:
    const char *m_giveBack;
};

/** Another program that holds a data file as a writer does, readers shut out too (BEGIN EXCLUSIVE). */
struct ExclusiveLock : OtherProgramLock
{
    explicit ExclusiveLock(const QString &path) : OtherProgramLock(path, "BEGIN EXCLUSIVE;", "ROLLBACK;") { }
};

/**
 * Another program in the middle of a write: it took the file as a writer and
 * changed it (BEGIN IMMEDIATE and an insert), so readers still read and other
 * writers wait.
 */
struct WriterLock : OtherProgramLock
{
    explicit WriterLock(const QString &path)
        : OtherProgramLock(path,
            "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS otherProgram (a INTEGER);"
            "INSERT INTO otherProgram VALUES (1);",
            "ROLLBACK;")
    { }
};

/** Another program reading the file: a read transaction of its own, so nobody else may commit. */
struct ReaderLock : OtherProgramLock
{
    explicit ReaderLock(const QString &path)
        : OtherProgramLock(path, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", "COMMIT;")
    { }
};

/** The kinds of lock another program may hold on a data file. */
enum class Held { Exclusive, Writer, Reader };

/** Another program's lock of that kind on the file, held until released. */
inline std::unique_ptr<OtherProgramLock> otherProgramHolding(Held held, const QString &path)
{
    switch (held) {
    case Held::Exclusive:
        return std::make_unique<ExclusiveLock>(path);
    case Held::Writer:
        return std::make_unique<WriterLock>(path);
    case Held::Reader:
        return std::make_unique<ReaderLock>(path);
    }
    return nullptr;
}

/**
 * Another program that takes the file with a lock of that kind at once and
 * gives it back by itself after the given time, on a thread of its own, as a
 * short write of a sync tool does while this program waits.
 */
class BriefLock
{
public:
    BriefLock(const QString &path, int holdMs, Held held = Held::Exclusive)
        : BriefLock(otherProgramHolding(held, path), holdMs)
    { }
    /** The same for a lock that another program took in a way of its own (what it wrote, how it gives it back). */
    BriefLock(std::unique_ptr<OtherProgramLock> lock, int holdMs) : m_lock(std::move(lock))
    {
        if (!m_lock->held)
            return;
        m_thread = std::thread([this, holdMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            m_lock->release();
        });
    }
    ~BriefLock()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    Q_DISABLE_COPY(BriefLock)

    bool taken() const { return m_thread.joinable(); }

private:
    std::unique_ptr<OtherProgramLock> m_lock;
    std::thread m_thread;
};

/**
 * Another program holding the file whole: held on while holdMs is below 0
 * (the test releases it), else a write of holdMs that ends by itself.
 */
struct HeldOrBriefLock
{
    HeldOrBriefLock(const QString &path, int holdMs)
    {
        if (holdMs < 0)
            held = std::make_unique<ExclusiveLock>(path);
        else
            brief = std::make_unique<BriefLock>(path, holdMs);
    }

    bool taken() const { return held ? held->held : brief->taken(); }

    std::unique_ptr<ExclusiveLock> held;
    std::unique_ptr<BriefLock> brief;
};

/**
 * The usual wait for other connections' locks of the connections opened while
 * it lives: a test of a wait that is meant to happen keeps it short, one of a
 * wait that must not happen makes it long.
 */
struct UsualWait
{
    explicit UsualWait(int milliseconds) : m_previous(TuvoDB::busyTimeout()) { TuvoDB::setBusyTimeout(milliseconds); }
    ~UsualWait() { TuvoDB::setBusyTimeout(m_previous); }
    Q_DISABLE_COPY(UsualWait)

private:
    int m_previous;
};

/**
 * The usual wait of a test that holds the data file on purpose: long, so that
 * a wait that must not happen shows; the failed statements the holds provoke
 * are announced.
 */
struct HeldFileWait
{
    HeldFileWait() { announceSqlFailures(); }

    const UsualWait longWait { 30000 };
};

/** The bytes of a file, to see that a held file was left as it was. */
inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

/** Milliseconds the call took. */
template<typename Call> qint64 millisecondsOf(Call call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    return timer.elapsed();
}

#endif
