#ifndef HELPER_RETRYROUNDS_H
#define HELPER_RETRYROUNDS_H

#include "LockedFile.h"
#include "ManualTime.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "judging/JudgingSession.h"

#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QtTest>

/**
 * The retry timer of a store that waits for another program's lock, watched:
 * its tries, and the statements the file ran since the watch began (the
 * change stamp counts every statement that may write).
 */
struct RetryRounds
{
    RetryRounds(const QObject &owner, const QString &timerName, TuvoDB &db)
        : timer(owner.findChild<TimeSourceTimer *>(timerName))
        , tries(timer, &TimeSourceTimer::timeout)
        , m_db(db)
        , m_before(db.changeStamp())
    { }

    /** Lets rounds intervals of the store's retry pass on the manual time; the statements run since the watch began. */
    quint64 run(ManualTime &time, int rounds)
    {
        time.advance(rounds * JudgingSession::storeRetryMs);
        return m_db.changeStamp() - m_before;
    }

    const TimeSourceTimer *timer;
    QSignalSpy tries;

private:
    TuvoDB &m_db;
    const quint64 m_before;
};

/** The kinds of lock another program may hold the file with: the column held (a Held). */
inline void addLockKindRows()
{
    QTest::addColumn<int>("held");
    QTest::newRow("a reader") << int(Held::Reader);
    QTest::newRow("a writer") << int(Held::Writer);
    QTest::newRow("an exclusive lock") << int(Held::Exclusive);
}

#endif
