#ifndef LOCKEDFILE_H
#define LOCKEDFILE_H

#include "db/TuvoDB.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

/**
 * Another program that holds a data file as a writer does, readers shut out
 * too, until released: a connection of its own that runs BEGIN EXCLUSIVE.
 */
struct ExclusiveLock
{
    explicit ExclusiveLock(const QString &path)
    {
        held = sqlite3_open(path.toUtf8().constData(), &other) == SQLITE_OK
            && sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ExclusiveLock() { sqlite3_close(other); }
    Q_DISABLE_COPY(ExclusiveLock)
    bool release()
    {
        held = !(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK);
        return !held;
    }

    sqlite3 *other = nullptr;
    bool held = false;
};

/**
 * Another program in the middle of a write: a connection of its own that
 * took the file as a writer and changed it (BEGIN IMMEDIATE and an insert),
 * so readers still read and other writers wait, until released.
 */
struct WriterLock
{
    explicit WriterLock(const QString &path)
    {
        held = sqlite3_open(path.toUtf8().constData(), &other) == SQLITE_OK
            && sqlite3_exec(other,
                   "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS otherProgram (a INTEGER);"
                   "INSERT INTO otherProgram VALUES (1);",
                   nullptr, nullptr, nullptr)
                == SQLITE_OK;
    }
    ~WriterLock() { sqlite3_close(other); }
    Q_DISABLE_COPY(WriterLock)
    bool release()
    {
        held = !(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK);
        return !held;
    }

    sqlite3 *other = nullptr;
    bool held = false;
};

/** Another program reading the file: a read transaction of a connection of its own, until released. */
struct ReaderLock
{
    explicit ReaderLock(const QString &path)
    {
        held = sqlite3_open(path.toUtf8().constData(), &other) == SQLITE_OK
            && sqlite3_exec(other, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr)
                == SQLITE_OK;
    }
    ~ReaderLock() { sqlite3_close(other); }
    Q_DISABLE_COPY(ReaderLock)
    bool release()
    {
        held = !(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK);
        return !held;
    }

    sqlite3 *other = nullptr;
    bool held = false;
};

/** How long a statement of the connection waits for another's lock now, as SQLite itself tells; -1 unread. */
inline int busyTimeoutInForce(TuvoDB &db)
{
    QueryResult result;
    if (!db.select("PRAGMA busy_timeout;", result) || result.rowCount() != 1)
        return -1;
    return result.value(0, 0).toInt();
}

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
