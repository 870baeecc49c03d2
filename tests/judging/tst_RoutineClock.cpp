/*
 * Tests the routine clock against a time moved by hand. The clock counts up or down over a default
 * maximum of 300 seconds, blinks its separator and signals each minute and its end. It can be
 * stopped, continued and reset, and sounds are played at the minutes. Each slot builds a Routine,
 * sets up the clock, starts it and moves the time on with run. It then compares the display texts
 * with the elapsed seconds recorded by signal spies and by lambdas connected to the clock's
 * signals. A change of the time of day must not move the count.
 */
#include "ZelmoTest.h"

#include "RecordingSound.h"
#include "helper_ClockRun.h"
#include "judging/RoutineClock.h"

#include <QDir>
#include <QSignalSpy>

#include <memory>

namespace {

/** The routine's count on a hand-moved time. */
struct Routine : ClockRun<RoutineClock>
{
    // audible goes to ClockRun unchanged; the silent-clock slot builds one with false and expects
    // neither sound requests nor a reseted signal.
    explicit Routine(bool audible = true) : ClockRun(audible) { }
};

} // namespace

// Each slot makes its own Routine, so a clock's count, maximum and settings never pass from one
// slot to the next.
class TestRoutineClock : public QObject
{
    Q_OBJECT

private slots:
    void countingUpFiveMinutes();
    void countingDownShowsRemainingTime();
    void separatorBlinksOnNewSecond();
    void secondCountsFromItsNineHundredthMillisecond();
    void maximumInMinutesOrSeconds_data();
    void maximumInMinutesOrSeconds();
    void maximumOfPartMinutesShiftsFullMinutes();
    void startStopContinuesFromStandingTime();
    void resetOnlyWhileStanding();
    void minuteSounds_data();
    void minuteSounds();
    void silentClockMakesNoSoundAndAnnouncesNoReset();
    void timeOfDayJumpDoesNotDisturbClock();
};

void TestRoutineClock::countingUpFiveMinutes()
{
    Routine routine;
    routine.clock->setCountDown(false);
    QSignalSpy minutes(routine.clock.get(), &RoutineClock::minute);
    QSignalSpy stopped(routine.clock.get(), &RoutineClock::stopped);
    QList<int> minuteAt, warningAt, stoppedAt;
    // The lambdas store routine.elapsed() when each signal fires, so the comparisons below are in
    // whole elapsed seconds rather than in signal counts.
    connect(routine.clock.get(), &RoutineClock::minute, this, [&] { minuteAt << routine.elapsed(); });
    connect(routine.clock.get(), &RoutineClock::Achtung, this, [&] { warningAt << routine.elapsed(); });
    connect(routine.clock.get(), &RoutineClock::stopped, this, [&] { stoppedAt << routine.elapsed(); });

    routine.start();
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0:00"));
    // Runs 310 s, past the 300 s maximum, so the stop at the first second beyond it falls inside
    // the run.
    routine.run(310 * 1000);

    QCOMPARE(firstInts(minutes), QList<int>({ 1, 2, 3, 4, 5 }));
    QCOMPARE(minuteAt, QList<int>({ 60, 120, 180, 240, 300 }));
    // Achtung fires once, 15 s before the 300 s maximum; stopped fires at 301, the first second
    // past it, which lastSeconds and the display keep afterwards.
    QCOMPARE(warningAt, QList<int>({ 285 }));
    QCOMPARE(stoppedAt, QList<int>({ 301 }));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!routine.clock->isRunning());
    QCOMPARE(routine.clock->lastSeconds(), 301);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("5:01"));
}

void TestRoutineClock::countingDownShowsRemainingTime()
{
    Routine routine;
    routine.clock->setCountDown(true);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("5:00"));
    QStringList shown;
    routine.start();
    // Samples every half second, for at most 350 s, until the clock stops. Only texts with a colon
    // are kept, which skips the blinked form with a space, and a text equal to the last one kept
    // is not added again. Each remaining second should therefore appear exactly once.
    for (int halfSecond = 0; halfSecond < 700 && routine.clock->isRunning(); ++halfSecond) {
        const QString text = routine.clock->displayText();
        if (text.contains(QLatin1Char(':')) && (shown.isEmpty() || shown.last() != text))
            shown << text;
        routine.run(500);
    }

    QStringList expected;
    // Builds the 301 texts from 300 down to 0 remaining seconds; for example, 125 becomes "2:05".
    for (int remaining = 300; remaining >= 0; --remaining)
        expected << QString::asprintf("%d:%02d", remaining / 60, remaining % 60);
    QCOMPARE(shown, expected);
    // Stopped at 5:01 elapsed, where the remaining time would be negative.
    QVERIFY(!routine.clock->isRunning());
    QCOMPARE(routine.clock->lastSeconds(), 301);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0:00"));
}

void TestRoutineClock::separatorBlinksOnNewSecond()
{
    Routine routine;
    routine.clock->setCountDown(true);
    QSignalSpy shown(routine.clock.get(), &RoutineClock::displayChanged);
    routine.start();
    // At each whole second the separator is a space, and half a second later it is a colon again:
    // "4 59" at 1 s, "4:59" at 1.5 s, "4 58" at 2 s.
    routine.run(1000);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("4 59"));
    routine.run(500);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("4:59"));
    routine.run(500);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("4 58"));
    // A stopped clock shows the colon.
    routine.clock->stop();
    QCOMPARE(routine.clock->displayText(), QStringLiteral("4:58"));
    // The view hears every text the count shows.
    QCOMPARE(shown.last().at(0).toString(), QStringLiteral("4:58"));
}

void TestRoutineClock::secondCountsFromItsNineHundredthMillisecond()
{
    Routine routine;
    routine.clock->setCountDown(false);
    routine.start();
    // Time is moved and tick is called directly instead of run, so the clock is read at exactly
    // 899 ms and then 900 ms: a second counts once 900 ms of it have passed.
    routine.time.advance(899);
    routine.clock->tick();
    QCOMPARE(routine.clock->lastSeconds(), 0);
    routine.time.advance(1);
    routine.clock->tick();
    QCOMPARE(routine.clock->lastSeconds(), 1);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0 01"));
}

void TestRoutineClock::maximumInMinutesOrSeconds_data()
{
    addMaximumRows();
}

void TestRoutineClock::maximumInMinutesOrSeconds()
{
    QFETCH(uint, given);
    QFETCH(uint, seconds);
    Routine routine;
    QCOMPARE(routine.clock->maximum(), 300u);
    QSignalSpy announced(routine.clock.get(), &RoutineClock::maxTime);
    routine.clock->setCountDown(true);
    // given comes from the shared maximum rows and may be in minutes or seconds; in both cases
    // maximum and the single maxTime signal give seconds.
    routine.clock->setMaxTime(given);
    QCOMPARE(routine.clock->maximum(), seconds);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toUInt(), seconds);
    // Counting down, the reset text is the maximum in whole minutes, e.g. 300 seconds gives
    // "5:00".
    QCOMPARE(routine.clock->resetText(), QString::asprintf("%u:00", seconds / 60));
    routine.clock->setCountDown(false);
    QCOMPARE(routine.clock->resetText(), QStringLiteral("0:00"));
}

void TestRoutineClock::maximumOfPartMinutesShiftsFullMinutes()
{
    Routine routine;
    routine.clock->setSoundOn(true);
    // With 330 s, the count down shows "5:30". The minute signal, and the sound with it, comes
    // when the remaining time reaches a full minute: 330 - 90 = 240 remaining, i.e. "4:00", at 90
    // s elapsed. Its argument still counts 1 to 5, and the clock stops at 331.
    routine.clock->setMaxTime(330);
    routine.clock->setCountDown(true);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("5:30"));
    QList<int> minuteAt, soundAt;
    QSignalSpy minutes(routine.clock.get(), &RoutineClock::minute);
    connect(routine.clock.get(), &RoutineClock::minute, this, [&] { minuteAt << routine.elapsed(); });
    RecordingSound sounds;
    // The responder records the elapsed second of each sound request, so that these can be
    // compared with the minute signals.
    SoundSeam::setResponder([&](const SoundRequest &) { soundAt << routine.elapsed(); });

    routine.start();
    routine.run(340 * 1000);
    // The shown minute is full at 30 s elapsed, but the elapsed minute is still 0 there.
    QCOMPARE(minuteAt, QList<int>({ 90, 150, 210, 270, 330 }));
    QCOMPARE(firstInts(minutes), QList<int>({ 1, 2, 3, 4, 5 }));
    QCOMPARE(soundAt, QList<int>({ 90, 150, 210, 270, 330 }));
    QCOMPARE(routine.clock->lastSeconds(), 331);
}

void TestRoutineClock::startStopContinuesFromStandingTime()
{
    Routine routine;
    routine.clock->setCountDown(false);
    QSignalSpy started(routine.clock.get(), &RoutineClock::started);
    QSignalSpy stopped(routine.clock.get(), &RoutineClock::stopped);
    routine.start();
    routine.run(130 * 1000);
    routine.clock->startStop();
    QVERIFY(!routine.clock->isRunning());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("2:10"));

    // Standing time does not count.
    routine.run(20 * 1000);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("2:10"));
    routine.clock->startStop();
    QVERIFY(routine.clock->isRunning());
    QCOMPARE(firstInts(started), QList<int>({ 0, 130 }));
    routine.run(5 * 1000);
    QCOMPARE(routine.clock->lastSeconds(), 135);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("2 15"));

    // goOn runs on from where the clock stands as well.
    routine.clock->stop();
    QCOMPARE(stopped.count(), 2);
    routine.clock->goOn();
    QCOMPARE(started.last().at(0).toInt(), 135);
}

void TestRoutineClock::resetOnlyWhileStanding()
{
    Routine routine;
    routine.clock->setCountDown(false);
    QSignalSpy reseted(routine.clock.get(), &RoutineClock::reseted);
    QSignalSpy stopped(routine.clock.get(), &RoutineClock::stopped);
    routine.start();
    routine.run(10 * 1000);

    // resetClock on a running clock does nothing: it keeps running at 10 s and reseted is not
    // emitted.
    routine.clock->resetClock();
    QVERIFY(routine.clock->isRunning());
    QCOMPARE(routine.clock->lastSeconds(), 10);
    QCOMPARE(reseted.count(), 0);

    // reset stops the clock and sets it to zero, emitting reseted but not stopped.
    routine.clock->reset();
    QVERIFY(!routine.clock->isRunning());
    QCOMPARE(routine.clock->lastSeconds(), 0);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0:00"));
    QCOMPARE(reseted.count(), 1);
    QCOMPARE(stopped.count(), 0);

    // A standing clock goes back to 0 through the reset key too.
    routine.start();
    routine.run(4 * 1000);
    routine.clock->stop();
    routine.clock->resetClock();
    QCOMPARE(routine.clock->lastSeconds(), 0);
    QCOMPARE(reseted.count(), 2);
}

void TestRoutineClock::minuteSounds_data()
{
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<bool>("useWav");
    QTest::addColumn<bool>("countDown");
    QTest::addColumn<QStringList>("expected");

    // Sound files are looked up in WAVE under the current folder, one per number. Counting down
    // plays the remaining minutes 4 to 0, and counting up plays the elapsed minutes 1 to 5.
    const QString wave = QDir::currentPath() + QStringLiteral("/WAVE/%1.wav");
    QTest::newRow("files counting down") << true << true << true
                                         << QStringList { wave.arg(4), wave.arg(3), wave.arg(2), wave.arg(1),
                                                wave.arg(0) };
    QTest::newRow("files counting up") << true << true << false
                                       << QStringList { wave.arg(1), wave.arg(2), wave.arg(3), wave.arg(4),
                                              wave.arg(5) };
    QTest::newRow("beeps") << true << false << true
                           << QStringList(QVector<QString>(5, QStringLiteral("beep")).toList());
    // With sound off only the end is heard: one beep, or the file of the final number, which is 0
    // counting down and 5 counting up.
    QTest::newRow("sound off: the end still beeps") << false << false << true << QStringList { "beep" };
    QTest::newRow("sound off: the end still plays its file") << false << true << true << QStringList { wave.arg(0) };
    QTest::newRow("sound off counting up") << false << true << false << QStringList { wave.arg(5) };
}

void TestRoutineClock::minuteSounds()
{
    QFETCH(bool, soundOn);
    QFETCH(bool, useWav);
    QFETCH(bool, countDown);
    QFETCH(QStringList, expected);

    Routine routine;
    routine.clock->setSoundChoice(true);
    routine.clock->setSoundOn(soundOn);
    routine.clock->setUseSoundFile(useWav);
    RecordingSound sounds;
    routine.clock->setCountDown(countDown);
    routine.start();
    routine.run(310 * 1000);
    QCOMPARE(sounds.summary(), expected);
}

void TestRoutineClock::silentClockMakesNoSoundAndAnnouncesNoReset()
{
    Routine routine(false);
    routine.clock->setSoundChoice(true);
    routine.clock->setSoundOn(true);
    routine.clock->setUseSoundFile(true);
    RecordingSound sounds;
    QSignalSpy reseted(routine.clock.get(), &RoutineClock::reseted);
    QSignalSpy minutes(routine.clock.get(), &RoutineClock::minute);

    // Minutes are still signalled 1 to 5 on the silent clock, but it requests no sound and does
    // not emit reseted on its reset.
    routine.countUpPastFiveMinutesAndReset();

    QCOMPARE(firstInts(minutes), QList<int>({ 1, 2, 3, 4, 5 }));
    QVERIFY(sounds.requests.isEmpty());
    QCOMPARE(reseted.count(), 0);
}

void TestRoutineClock::timeOfDayJumpDoesNotDisturbClock()
{
    Routine routine;
    routine.clock->setCountDown(false);
    QSignalSpy stopped(routine.clock.get(), &RoutineClock::stopped);
    // The time of day is set close to midnight and then moved back an hour after 5 s. The count
    // still reaches 5 + 15 = 20 s without stopping, so it follows elapsed time and not the time of
    // day.
    routine.time.setDateTime(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 50)));
    routine.start();
    routine.run(5000);
    // Midnight, or the clock of the machine set back an hour.
    routine.time.setDateTime(QDateTime(QDate(2024, 3, 15), QTime(22, 59, 55)));
    routine.run(15000);
    QVERIFY(routine.clock->isRunning());
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(routine.clock->lastSeconds(), 20);
}

ZELMO_TEST_MAIN(TestRoutineClock)
#include "tst_RoutineClock.moc"
