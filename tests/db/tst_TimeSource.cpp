#include "ZelmoTest.h"

#include "ManualTime.h"
#include "db/TimeSource.h"

class TestTimeSource : public QObject
{
    Q_OBJECT

private slots:
    void systemClockByDefault();
    void manualTimeMovesOnlyWhenTold();
    void manualTimeIsRestoredOnDestruction();
    void halfAClockIsRefused();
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

ZELMO_TEST_MAIN(TestTimeSource)
#include "tst_TimeSource.moc"
