#include "ZelmoTest.h"

#include "ManualTime.h"
#include "db/TimeSource.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

const char *const kZoneChildVariable = "ZELMO_LOCAL_ZONE_CHILD";
const char *const kZoneChildFunction = "convertsBeforeAndAfterTheZoneFileChanges";
const char *const kZoneLine = "zone: ";

/** A time stamp on either side of Berlin's changes of daylight saving time in 2024, as local times. */
struct StampCase
{
    qint64 seconds;
    const char *berlin;
    const char *utc;
};
const StampCase kStamps[] = {
    { 1711846799, "2024-03-31 01:59:59 CET", "2024-03-31 00:59:59 UTC" },
    { 1711846800, "2024-03-31 03:00:00 CEST", "2024-03-31 01:00:00 UTC" },
    { 1729990799, "2024-10-27 02:59:59 CEST", "2024-10-27 00:59:59 UTC" },
    { 1729990800, "2024-10-27 02:00:00 CET", "2024-10-27 01:00:00 UTC" },
    { 1729994400, "2024-10-27 03:00:00 CET", "2024-10-27 02:00:00 UTC" },
};

/**
 * A local time around the same changes and its time stamp: the first of the
 * two in autumn, none for the hour skipped in spring (Qt's time is invalid).
 */
struct LocalCase
{
    const char *local;
    const char *berlin;
    const char *utc;
};
const LocalCase kLocals[] = {
    { "2024-03-31 01:59:59", "1711846799", "1711850399" },
    { "2024-03-31 02:30:00", "invalid", "1711852200" },
    { "2024-03-31 03:00:00", "1711846800", "1711854000" },
    { "2024-10-27 02:30:00", "1729989000", "1729996200" },
    { "2024-10-27 03:00:00", "1729994400", "1729998000" },
};

/** The lines the child writes for one round of conversions in the zone given. */
QStringList expectedRound(bool berlin)
{
    QStringList lines;
    for (const StampCase &stamp : kStamps)
        lines << QLatin1String(berlin ? stamp.berlin : stamp.utc);
    for (const LocalCase &local : kLocals)
        lines << QLatin1String(berlin ? local.berlin : local.utc);
    return lines;
}

/** One round of the conversions the judgements' time stamps go through, each printed on a line. */
void printRound()
{
    for (const StampCase &stamp : kStamps) {
        const QString text
            = QDateTime::fromSecsSinceEpoch(stamp.seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss t"));
        std::printf("%s%s\n", kZoneLine, qPrintable(text));
    }
    for (const LocalCase &local : kLocals) {
        const QDateTime time = QDateTime::fromString(QLatin1String(local.local), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (time.isValid())
            std::printf("%s%lld\n", kZoneLine, static_cast<long long>(time.toSecsSinceEpoch()));
        else
            std::printf("%sinvalid\n", kZoneLine);
    }
    std::fflush(stdout);
}

/** The local times of the stamps as the C library gives them now. */
QStringList localStamps()
{
    QStringList lines;
    for (const StampCase &stamp : kStamps)
        lines << QDateTime::fromSecsSinceEpoch(stamp.seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss t"));
    return lines;
}

/** The stamps' local times in Berlin (with false: in UTC). */
QStringList stampsIn(bool berlin)
{
    QStringList lines;
    for (const StampCase &stamp : kStamps)
        lines << QLatin1String(berlin ? stamp.berlin : stamp.utc);
    return lines;
}

/** TZ as the test program's start left it is put back when this ends, and the C library told. */
struct ZoneVariableRestored
{
    ZoneVariableRestored() = default;
    ~ZoneVariableRestored()
    {
        if (wasSet)
            qputenv("TZ", value);
        else
            qunsetenv("TZ");
        tzset();
    }
    Q_DISABLE_COPY(ZoneVariableRestored)

    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray value = qgetenv("TZ");
};

/** Where the local times after the read come from. */
enum class Zone { System, Berlin, Utc };

} // namespace

Q_DECLARE_METATYPE(Zone)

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
    void usersZoneIsKeptAndOnlyAMissingOneNamed_data();
    void usersZoneIsKeptAndOnlyAMissingOneNamed();
    void localZoneIsReadOnceWithTheSameLocalTimes_data();
    void localZoneIsReadOnceWithTheSameLocalTimes();
    void convertsBeforeAndAfterTheZoneFileChanges();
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

void TestTimeSource::usersZoneIsKeptAndOnlyAMissingOneNamed_data()
{
    // TZ before the read: whether it is set, and to what.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<Zone>("zone");
    QTest::newRow("unset: the system's zone file")
        << false << QByteArray() << QByteArray(":/etc/localtime") << Zone::System;
    QTest::newRow("a zone name") << true << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin") << Zone::Berlin;
    QTest::newRow("a zone file") << true << QByteArray(":/usr/share/zoneinfo/Europe/Berlin")
                                 << QByteArray(":/usr/share/zoneinfo/Europe/Berlin") << Zone::Berlin;
    // The C library's UTC, which a user sets with an empty TZ.
    QTest::newRow("empty") << true << QByteArray() << QByteArray() << Zone::Utc;
}

void TestTimeSource::usersZoneIsKeptAndOnlyAMissingOneNamed()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    QFETCH(Zone, zone);
    const ZoneVariableRestored restored;
    qunsetenv("TZ");
    // Without TZ the C library takes the system's zone.
    const QStringList system = localStamps();
    if (set)
        qputenv("TZ", value);

    TimeSource::readLocalZoneOnce();

    QVERIFY(qEnvironmentVariableIsSet("TZ"));
    QCOMPARE(qgetenv("TZ"), after);
    QCOMPARE(localStamps(), zone == Zone::System ? system : stampsIn(zone == Zone::Berlin));
}

void TestTimeSource::localZoneIsReadOnceWithTheSameLocalTimes_data()
{
    QTest::addColumn<bool>("readOnce");
    // Without TZ, as every run was before, the zone file is looked at again at
    // each conversion: it shows that the file's change reaches a conversion.
    QTest::newRow("looked up at each conversion") << false;
    QTest::newRow("read once") << true;
}

void TestTimeSource::localZoneIsReadOnceWithTheSameLocalTimes()
{
    QFETCH(bool, readOnce);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString zone = dir.filePath(QStringLiteral("localtime"));
    QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), zone));

    // The child, this same program without TZ, sees the copy as /etc/localtime
    // in a mount namespace of its own; the machine's file stays as it is.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TZ"));
    environment.insert(QLatin1String(kZoneChildVariable), readOnce ? QStringLiteral("once") : QStringLiteral("each"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("unshare"),
        { QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind \"$0\" /etc/localtime && exec \"$@\""), zone,
            QCoreApplication::applicationFilePath(), QLatin1String(kZoneChildFunction) });
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QByteArray output;
    const QByteArray swap = QByteArray(kZoneLine) + "swap\n";
    QDeadlineTimer deadline(120000);
    while (!output.contains(swap) && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    if (!output.contains(swap)) {
        child.kill();
        child.waitForFinished();
        const QByteArray errors = child.readAllStandardError();
        if (errors.startsWith("unshare:") || errors.startsWith("mount:"))
            QSKIP(qPrintable(QStringLiteral("no mount namespace here: ") + QString::fromLocal8Bit(errors)));
        QFAIL(qPrintable(QString::fromLocal8Bit(output + errors)));
    }

    // The same file, rewritten in place with another zone and another time of change.
    QFile source(QStringLiteral("/usr/share/zoneinfo/Etc/UTC"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray utc = source.readAll();
    QFile file(zone);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(utc), qint64(utc.size()));
    // Written out before the time is set: the C library notes a change by the file's time.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5), Qt::UTC), QFileDevice::FileModificationTime));
    file.close();
    child.write("\n");
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(120000));
    output += child.readAllStandardOutput();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
        qPrintable(QString::fromLocal8Bit(output + child.readAllStandardError())));

    QStringList rounds[2];
    int round = 0;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith(kZoneLine))
            continue;
        const QString value = QString::fromUtf8(line.mid(int(qstrlen(kZoneLine))));
        if (value == QLatin1String("swap"))
            round = 1;
        else
            rounds[round] << value;
    }
    QCOMPARE(rounds[0], expectedRound(true));
    QCOMPARE(rounds[1], expectedRound(readOnce));
}

void TestTimeSource::convertsBeforeAndAfterTheZoneFileChanges()
{
    const QByteArray mode = qgetenv(kZoneChildVariable);
    if (mode.isEmpty())
        QSKIP("runs only as the child of localZoneIsReadOnceWithTheSameLocalTimes");
    // The main function of every test program read the zone once, as the program does.
    if (mode == "each")
        qunsetenv("TZ");
    printRound();
    std::printf("%sswap\n", kZoneLine);
    std::fflush(stdout);
    char line[8];
    QVERIFY(std::fgets(line, sizeof line, stdin));
    printRound();
}

ZELMO_TEST_MAIN(TestTimeSource)
#include "tst_TimeSource.moc"
