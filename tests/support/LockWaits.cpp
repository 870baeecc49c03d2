/*
 * Installs as SQLite's default file-system layer a copy of the real one whose sleep goes through
 * recordingSleep, which times each sleep and groups runs of sleeps into Waits in one process-wide
 * record under a mutex. The constructor clears the record before installing the layer; the
 * destructor makes the real layer default again. Readers copy the record under the same mutex.
 */
#include "LockWaits.h"

#include "ForwardingLayer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>

namespace {

/** The busy handler's first step, in microseconds. */
constexpr int firstStepUs = 1000;

struct Record
{
    QMutex mutex;
    QVector<LockWaits::Wait> waits;
    int lastAskedUs = 0;
};

Record &record()
{
    static Record recorded;
    return recorded;
}

int recordingSleep(sqlite3_vfs *, int microseconds)
{
    const auto began = std::chrono::steady_clock::now();
    const int rc = ForwardingLayer::real()->xSleep(ForwardingLayer::real(), microseconds);
    const qint64 slept
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
    Record &recorded = record();
    const QMutexLocker lock(&recorded.mutex);
    // A new wait starts at a 1000 µs step that follows a different step: sleeps of 1000, 2000,
    // 5000 form one wait and a following 1000 opens the next, while two 1000s in a row stay in
    // one.
    if (recorded.waits.isEmpty() || (microseconds == firstStepUs && recorded.lastAskedUs != firstStepUs))
        recorded.waits.append(LockWaits::Wait());
    LockWaits::Wait &wait = recorded.waits.last();
    ++wait.sleeps;
    wait.askedUs += microseconds;
    wait.sleptUs += slept;
    // Asked 5000 and slept 5300 reckons 5300; slept 4800 still reckons 5000.
    wait.reckonedUs += qMax<qint64>(microseconds, slept);
    recorded.lastAskedUs = microseconds;
    return rc;
}

sqlite3_vfs *layer()
{
    // The real layer in all but its sleep, with the real layer's files.
    static sqlite3_vfs made = [] {
        // ownBytes 0 leaves the files the real layer's own; the static copy is made once and
        // outlives every LockWaits.
        sqlite3_vfs copy = ForwardingLayer::over("lockwaits", 0);
        copy.xSleep = recordingSleep;
        return copy;
    }();
    return &made;
}

} // namespace

LockWaits::LockWaits()
{
    clear();
    // The second argument 1 makes this layer the default for connections opened afterwards.
    sqlite3_vfs_register(layer(), 1);
}

LockWaits::~LockWaits()
{
    sqlite3_vfs_register(ForwardingLayer::real(), 1);
}

QVector<LockWaits::Wait> LockWaits::waits() const
{
    const QMutexLocker lock(&record().mutex);
    return record().waits;
}

qint64 LockWaits::waitedMs() const
{
    qint64 us = 0;
    for (const Wait &wait : waits())
        us += wait.reckonedUs;
    // Summed in microseconds first, so fractions of a millisecond add up before the one truncating
    // division.
    return us / 1000;
}

QString LockWaits::log() const
{
    QStringList waited;
    for (const Wait &wait : waits())
        waited << QStringLiteral("%1 ms in %2 sleeps (%3 ms asked)")
                      .arg(wait.ms())
                      .arg(wait.sleeps)
                      .arg(wait.askedUs / 1000);
    return waited.isEmpty() ? QStringLiteral("no wait") : waited.join(QStringLiteral(", "));
}

void LockWaits::clear()
{
    const QMutexLocker lock(&record().mutex);
    record().waits.clear();
    record().lastAskedUs = 0;
}
