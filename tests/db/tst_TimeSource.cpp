#include "ZelmoTest.h"

#include "ManualTime.h"
#include "db/TimeSource.h"

#include <QSignalSpy>

class TestTimeSource : public QObject
{
    Q_OBJECT

private slots:
    void systemClockByDefault();
    void manualTimeMovesOnlyWhenTold();
    void manualTimeIsRestoredOnDestruction();
    void halfAClockIsRefused();
    void timersFireWhenTheTestClockPassesThem();
    void repeatingTimerKeepsItsBeat();
    void stoppedOrGoneTimersStayQuiet();
    void singleShotFollowsItsContext();
    void systemTimerRunsOnTheEventLoop();
};

void TestTimeSource::systemClockByDefault()
{
    QVERIFY(!TimeSource::hasClock());
    const qint64 first = TimeSource::monotonicMs();
    QVERIFY(TimeSource::monotonicMs() >= first);
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = TimeSource::currentDateTime();
    QVERIFY(now >= before);
    QVERIFY(now <= QDateTime::currentDateTime());
}

void TestTimeSource::manualTimeMovesOnlyWhenTold()
{
    ManualTime time;
    QVERIFY(TimeSource::hasClock());
    QCOMPARE(TimeSource::monotonicMs(), qint64(1000));
    QCOMPARE(TimeSource::currentDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    QCOMPARE(TimeSource::monotonicMs(), qint64(1000));

    // Moving on past midnight changes the date as well.
    time.advance(14 * 3600 * 1000 + 250);
    QCOMPARE(TimeSource::monotonicMs(), qint64(14 * 3600 * 1000 + 1250));
    QCOMPARE(TimeSource::currentDate(), QDate(2024, 3, 16));
    QCOMPARE(TimeSource::currentDateTime().time(), QTime(0, 0, 0, 250));

    time.setDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59)));
    QCOMPARE(TimeSource::currentDate(), QDate(1999, 12, 31));
    QCOMPARE(TimeSource::monotonicMs(), qint64(14 * 3600 * 1000 + 1250));
}

void TestTimeSource::manualTimeIsRestoredOnDestruction()
{
    {
        ManualTime outer(5);
        {
            ManualTime inner(70);
            QCOMPARE(TimeSource::monotonicMs(), qint64(70));
        }
        QCOMPARE(TimeSource::monotonicMs(), qint64(5));
    }
    QVERIFY(!TimeSource::hasClock());
}

void TestTimeSource::halfAClockIsRefused()
{
    TimeSource::Clock half;
    half.monotonicMs = [] { return qint64(42); };
    TimeSource::setClock(half);
    QVERIFY(!TimeSource::hasClock());
    QVERIFY(TimeSource::currentDateTime().isValid());
}

void TestTimeSource::timersFireWhenTheTestClockPassesThem()
{
    ManualTime time(1000);
    QObject owner;
    QList<QPair<QString, qint64>> fired;
    TimeSource::singleShot(300, &owner, [&] { fired.append({ QStringLiteral("late"), TimeSource::monotonicMs() }); });
    TimeSource::singleShot(100, &owner, [&] { fired.append({ QStringLiteral("early"), TimeSource::monotonicMs() }); });
    TimeSource::singleShot(100, &owner, [&] { fired.append({ QStringLiteral("early2"), TimeSource::monotonicMs() }); });
    QCOMPARE(TimeSource::nextDueMs(), qint64(1100));

    time.advance(99);
    QVERIFY(fired.isEmpty());
    // Each fires at its own time, those due at once in the order they were started.
    time.advance(500);
    QCOMPARE(fired.size(), 3);
    QCOMPARE(fired.at(0), qMakePair(QStringLiteral("early"), qint64(1100)));
    QCOMPARE(fired.at(1), qMakePair(QStringLiteral("early2"), qint64(1100)));
    QCOMPARE(fired.at(2), qMakePair(QStringLiteral("late"), qint64(1300)));
    QCOMPARE(time.monotonicMs(), qint64(1599));
    QCOMPARE(time.dateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 0)).addMSecs(599));
    QCOMPARE(TimeSource::nextDueMs(), qint64(-1));
    // Fired single shots are gone with their timers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(owner.children().isEmpty());
}

void TestTimeSource::repeatingTimerKeepsItsBeat()
{
    ManualTime time(0);
    TimeSourceTimer ticker;
    ticker.setInterval(1000);
    QList<qint64> ticks;
    connect(&ticker, &TimeSourceTimer::timeout, [&] {
        ticks.append(TimeSource::monotonicMs());
        if (ticks.size() == 4)
            ticker.stop();
    });
    ticker.start();
    QVERIFY(ticker.isActive());
    time.advance(2500);
    QCOMPARE(ticks, (QList<qint64> { 1000, 2000 }));
    // Started again, it counts from now; a slot may stop it.
    ticker.start();
    time.advance(10000);
    QCOMPARE(ticks, (QList<qint64> { 1000, 2000, 3500, 4500 }));
    QVERIFY(!ticker.isActive());
}

void TestTimeSource::stoppedOrGoneTimersStayQuiet()
{
    ManualTime time;
    int fired = 0;
    TimeSourceTimer stopped;
    stopped.setSingleShot(true);
    connect(&stopped, &TimeSourceTimer::timeout, [&] { ++fired; });
    stopped.start(50);
    stopped.stop();
    QVERIFY(!stopped.isActive());
    {
        TimeSourceTimer gone;
        connect(&gone, &TimeSourceTimer::timeout, [&] { ++fired; });
        gone.start(50);
    }
    QCOMPARE(TimeSource::nextDueMs(), qint64(-1));
    time.advance(100);
    QCOMPARE(fired, 0);
}

void TestTimeSource::singleShotFollowsItsContext()
{
    ManualTime time;
    int fired = 0;
    auto *context = new QObject;
    TimeSource::singleShot(10, context, [&] { ++fired; });
    delete context;
    time.advance(20);
    QCOMPARE(fired, 0);
}

void TestTimeSource::systemTimerRunsOnTheEventLoop()
{
    QVERIFY(!TimeSource::hasClock());
    TimeSourceTimer timer;
    timer.setSingleShot(true);
    QSignalSpy spy(&timer, &TimeSourceTimer::timeout);
    timer.start(1);
    QVERIFY(timer.isActive());
    QCOMPARE(TimeSource::nextDueMs(), qint64(-1));
    QVERIFY(spy.wait(5000));
    QVERIFY(!timer.isActive());
}

ZELMO_TEST_MAIN(TestTimeSource)
#include "tst_TimeSource.moc"
