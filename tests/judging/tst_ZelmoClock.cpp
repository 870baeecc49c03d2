/*
 * Drives a ZelmoClock through Qt Test slots. Each test builds a Routine, which puts the clock on a
 * time the test moves by hand. It then works the clock by calls, mouse clicks or sent events, and
 * checks its text, signals, buttons and set-up dialog. One DataFile, opened in initTestCase,
 * serves as the property store's database for every test, and init puts both sound flags back to 0
 * before each one. Tests that need a file another program holds open their own DataFile, and a
 * scope guard hands the store back the shared one.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "RecordingSound.h"
#include "SqlFailures.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"
#include "helper_ClockRun.h"
#include "judging/LabelButton.h"
#include "judging/ZelmoClock.h"
#include "judging/ZelmoClockConfig.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTimerEvent>
#include <QToolButton>

#include <memory>

namespace {

// Form value every Routine passes unless told otherwise; the only other form used here is
// ZelmoClock::CompactForm.
const int kFullForm = 0;

/** The window's clock on a hand-moved time, with its buttons or without. */
struct Routine : ClockRun<ZelmoClock>
{
    // No parent widget is given, so the clock stands as its own window; withButtons false leaves
    // out the start/stop button, as clockWithoutButtonsIsSilent checks.
    explicit Routine(bool withButtons = true, int form = kFullForm) : ClockRun(nullptr, withButtons, form) { }
};

// config() shows the set-up, and the dialog is then looked up among the clock's children;
// findChild returns the first match, so a second dialog would go unnoticed here, which is why
// setupSetAndStartInCountDown also counts them.
ZelmoClockConfig *openConfig(ZelmoClock *clock)
{
    clock->config();
    return clock->findChild<ZelmoClockConfig *>();
}

// findChild searches all descendants by object name, so widgets inside the set-up dialog are found
// too; a miss only warns and returns null, and callers that need the widget check it with QVERIFY.
template<typename T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

} // namespace

// Qt Test runs every private slot as a test; a slot ending in _data fills the rows that the slot
// of the same name reads with QFETCH.
class TestZelmoClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newClockTurnsToCountingDownAfterAMoment();
    void countShownAndPassedOn();
    void secondCountsFromItsNineHundredthMillisecond();
    void maximumInMinutesOrSeconds_data();
    void maximumInMinutesOrSeconds();
    void buttonsFollowState();
    void soundSettingsFromDataFile_data();
    void soundSettingsFromDataFile();
    void clockWithoutButtonsIsSilent();
    void directionButtonReportsCountDown();
    void setupSetAndStartInCountDown();
    void setupSetLeavesClockStanding();
    void setupShowsTimeAsClockShowsIt();
    void setupStoresSoundChoiceInDataFile();
    void heldFileKeepsTheSoundSettingInForce_data();
    void heldFileKeepsTheSoundSettingInForce();
    void clockFollowsSettingsReadOnceTheFileIsFree();
    void compactDisplayStartsAndOpensSetup();

private:
    // Writes both flags as 1 or 0 into whatever database the property store currently uses, the
    // shared file or a test's own.
    void setSoundProperties(bool soundOn, bool useWav);
    // An empty path means the shared file of the whole run.
    QString storedValue(const char *key, const QString &path = QString());

    // Lives from initTestCase to cleanupTestCase; the property store only points at its db, so the
    // file must outlast that pointer.
    std::unique_ptr<DataFile> m_file;
};

void TestZelmoClock::initTestCase()
{
    // The test main keeps the clock's sounds from being made.
    QVERIFY(SoundSeam::hasResponder());
    m_file = std::make_unique<DataFile>();
    QVERIFY(m_file->opened);
    // From here every clock reads its sound settings from this file, and setup writes go back into
    // it.
    TuvoProps::instance()->setDB(&m_file->db);
}

void TestZelmoClock::init()
{
    // Before each test the store holds sound off and beep, so a fresh Routine starts silent with
    // the beep choice checked unless the test writes otherwise first.
    setSoundProperties(false, false);
}

void TestZelmoClock::cleanupTestCase()
{
    // The store is detached before the file is destroyed, so it never points at a freed database.
    TuvoProps::instance()->setDB(nullptr);
    m_file.reset();
}

void TestZelmoClock::setSoundProperties(bool soundOn, bool useWav)
{
    // QVERIFY returns only from this helper; the failure is still recorded, but the calling test
    // goes on.
    QVERIFY(TuvoProps::instance()->setInt(TuvoProps::ClockSoundOn, soundOn ? 1 : 0));
    QVERIFY(TuvoProps::instance()->setInt(TuvoProps::ClockUseWav, useWav ? 1 : 0));
}

QString TestZelmoClock::storedValue(const char *key, const QString &path)
{
    // A connection of its own: what the file holds, not what the store remembers.
    TuvoDB reader;
    // With an empty path the shared file is read; a file that cannot be opened gives a marker
    // string that no comparison with "0" or "1" accepts.
    if (!reader.open(path.isEmpty() ? m_file->path() : path, true))
        return QStringLiteral("<cannot open>");
    QueryResult result;
    // The key is quoted with sqlQuote before it goes into the statement; anything but exactly one
    // row gives "<n rows>", so a failed QCOMPARE shows the count found.
    if (!reader.select(
            QStringLiteral("SELECT value FROM TuvoProps WHERE key = %1;").arg(sqlQuote(QString::fromLatin1(key))),
            result)
        || result.rowCount() != 1)
        return QStringLiteral("<%1 rows>").arg(result.rowCount());
    return result.rows.at(0).at(0);
}

// A new clock counts up from 0:00 and turns to counting down once 100 ms of the moved time have
// passed: at 99 ms it still counts up, at 100 ms it counts down with the direction button checked
// and shows the default maximum of 5:00.
void TestZelmoClock::newClockTurnsToCountingDownAfterAMoment()
{
    Routine routine;
    QVERIFY(!routine.clock->isCountingDown());
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0:00"));
    routine.time.advance(99);
    QVERIFY(!routine.clock->isCountingDown());
    routine.time.advance(1);
    QVERIFY(routine.clock->isCountingDown());
    QVERIFY(child<QToolButton>(routine.clock.get(), "clockDirection")->isChecked());
    QCOMPARE(routine.clock->displayText(), QStringLiteral("5:00"));
}

void TestZelmoClock::countShownAndPassedOn()
{
    Routine routine;
    // Past the turn of a new clock to counting down.
    routine.time.advance(100);
    // Counting up, so the display shows the time elapsed.
    routine.clock->setCountDown(false);
    QSignalSpy started(routine.clock.get(), &ZelmoClock::started);
    QSignalSpy stopped(routine.clock.get(), &ZelmoClock::stopped);
    QSignalSpy minutes(routine.clock.get(), &ZelmoClock::minute);
    QSignalSpy warnings(routine.clock.get(), &ZelmoClock::Achtung);
    QSignalSpy reseted(routine.clock.get(), &ZelmoClock::reseted);
    // Starting at 50 s makes started report 50.
    routine.start(50);
    // 50 s plus 11.5 s is 61.5 s, shown as 1:01; passing 60 s emits minute(1) once.
    routine.run(11500);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("1:01"));
    QCOMPARE(child<LabelButton>(routine.clock.get(), "clockDisplay")->text(), QStringLiteral("1:01"));
    QCOMPARE(firstInts(minutes), QList<int>({ 1 }));
    // startStop on a running clock stops it, the first of the two stopped signals.
    routine.clock->startStop();
    // A maximum of 1 (8 gives an 8:00 maximum in setupShowsTimeAsClockShowsIt) lies below the 61 s
    // already counted, so goOn restarts at 61 and stops at once.
    routine.clock->setMaxTime(1);
    routine.clock->goOn();
    routine.run(1000);
    QCOMPARE(firstInts(started), QList<int>({ 50, 61 }));
    QCOMPARE(stopped.count(), 2);
    QVERIFY(!routine.clock->isRunning());
    // The start's own tick shows the second it stood on; the next new one is past the maximum.
    QCOMPARE(routine.clock->lastSeconds(), 62);
    // A maximum of 2 is 120 s; 44 s on from 62 s reaches 106 s, still under it, and Achtung comes
    // once on the way.
    routine.clock->setMaxTime(2);
    routine.clock->goOn();
    routine.run(44 * 1000);
    QCOMPARE(warnings.count(), 1);
    // Stopped first, then reset: reseted fires once and the count-up display goes back to 0:00.
    routine.clock->stop();
    routine.clock->resetClock();
    QCOMPARE(reseted.count(), 1);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0:00"));
}

// The ticks are sent straight to the clock as timer events, and each one reads the moved time. At
// 899 ms after the start the second is still 0; at 900 ms it is 1, so a second counts from its
// 900th millisecond. The separator shows as a space here, as it does right after the set-up's
// start.
void TestZelmoClock::secondCountsFromItsNineHundredthMillisecond()
{
    Routine routine;
    // Past the turn of a new clock to counting down; the ticks that count here come as timer events of the clock.
    routine.time.advance(100);
    routine.clock->setCountDown(false);
    routine.start();
    QTimerEvent tick(1);
    routine.time.advance(899);
    QCoreApplication::sendEvent(routine.clock.get(), &tick);
    QCOMPARE(routine.clock->lastSeconds(), 0);
    routine.time.advance(1);
    QCoreApplication::sendEvent(routine.clock.get(), &tick);
    QCOMPARE(routine.clock->lastSeconds(), 1);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0 01"));
}

void TestZelmoClock::maximumInMinutesOrSeconds_data()
{
    // The helper adds the given and seconds columns this test fetches.
    addMaximumRows();
}

void TestZelmoClock::maximumInMinutesOrSeconds()
{
    QFETCH(uint, given);
    QFETCH(uint, seconds);
    Routine routine;
    // The default maximum is 300 s, shown as 5:00.
    QCOMPARE(routine.clock->maximum(), 300u);
    QSignalSpy announced(routine.clock.get(), &ZelmoClock::maxTime);
    routine.clock->setCountDown(true);
    routine.clock->setMaxTime(given);
    QCOMPARE(routine.clock->maximum(), seconds);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toUInt(), seconds);
    // The reset button shows the maximum in whole minutes, e.g. 300 s as "5:00".
    QCOMPARE(child<QPushButton>(routine.clock.get(), "clockReset")->text(), QString::asprintf("%u:00", seconds / 60));
}

void TestZelmoClock::buttonsFollowState()
{
    Routine routine;
    ZelmoClock *clock = routine.clock.get();
    auto *startStop = child<QPushButton>(clock, "clockStartStop");
    auto *reset = child<QPushButton>(clock, "clockReset");
    QVERIFY(startStop && reset);
    clock->setCountDown(true);

    QCOMPARE(startStop->text(), QStringLiteral("Start"));
    QVERIFY(reset->isHidden());
    QCOMPARE(reset->text(), QStringLiteral("5:00"));

    // A press alone, without the release, starts the clock.
    QTest::mousePress(startStop, Qt::LeftButton);
    QVERIFY(clock->isRunning());
    QCOMPARE(startStop->text(), QStringLiteral("Stop"));
    QVERIFY(reset->isHidden());

    routine.run(3000);
    QTest::mousePress(startStop, Qt::LeftButton);
    QVERIFY(!clock->isRunning());
    // A clock stopped part-way offers "Weiter" and shows the reset button; reset is hidden while
    // the clock stands at zero or runs.
    QCOMPARE(startStop->text(), QStringLiteral("Weiter"));
    QVERIFY(!reset->isHidden());

    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(clock->lastSeconds(), 0);
    QCOMPARE(clock->displayText(), QStringLiteral("5:00"));
    QCOMPARE(startStop->text(), QStringLiteral("Start"));
    QVERIFY(reset->isHidden());

    clock->setCountDown(false);
    // Counting up, the reset button shows the zero the clock returns to.
    QCOMPARE(reset->text(), QStringLiteral("0:00"));

    // Past the maximum the clock cannot be started again.
    routine.start();
    // Counting up from 0, 302 s passes the 300 s maximum; the clock stops and hides start/stop, so
    // it cannot be started again.
    routine.run(302 * 1000);
    QVERIFY(!clock->isRunning());
    QVERIFY(startStop->isHidden());
}

void TestZelmoClock::soundSettingsFromDataFile_data()
{
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<bool>("useWav");
    QTest::newRow("sound off, beep") << false << false;
    QTest::newRow("sound on, beep") << true << false;
    QTest::newRow("sound on, files") << true << true;
    QTest::newRow("sound off, files") << false << true;
}

void TestZelmoClock::soundSettingsFromDataFile()
{
    QFETCH(bool, soundOn);
    QFETCH(bool, useWav);
    setSoundProperties(soundOn, useWav);
    Routine routine;
    QCOMPARE(routine.clock->isSoundOn(), soundOn);
    QCOMPARE(routine.clock->usesSoundFile(), useWav);
    QVERIFY(routine.clock->hasSoundChoice());
    // The full clock on screen makes the count's sounds: the end of a routine always sounds.
    RecordingSound sounds;
    routine.clock->setCountDown(true);
    routine.start();
    // Counting down from 5:00, 310 s runs past the end of the routine.
    routine.run(310 * 1000);
    // With sound off only the end's sound is requested; with sound on five requests come in the
    // 310 s. The last is the file WAVE/0.wav under the current folder, or "beep".
    QCOMPARE(sounds.summary().size(), soundOn ? 5 : 1);
    QCOMPARE(
        sounds.summary().last(), useWav ? QDir::currentPath() + QStringLiteral("/WAVE/0.wav") : QStringLiteral("beep"));
}

void TestZelmoClock::clockWithoutButtonsIsSilent()
{
    setSoundProperties(true, true);
    // Sound is on and set to files, yet without buttons no sound is requested.
    Routine routine(false, kFullForm);
    RecordingSound sounds;
    QSignalSpy reseted(routine.clock.get(), &ZelmoClock::reseted);
    QSignalSpy direction(routine.clock.get(), &ZelmoClock::countDown);
    QSignalSpy minutes(routine.clock.get(), &ZelmoClock::minute);
    QVERIFY(!routine.clock->findChild<QPushButton *>(QStringLiteral("clockStartStop")));

    routine.countUpPastFiveMinutesAndReset();

    // The helper counts up past five minutes and resets; minute signals still come, but reseted
    // and countDown are never emitted.
    QCOMPARE(firstInts(minutes), QList<int>({ 1, 2, 3, 4, 5 }));
    QVERIFY(sounds.requests.isEmpty());
    QCOMPARE(reseted.count(), 0);
    QCOMPARE(direction.count(), 0);
}

void TestZelmoClock::directionButtonReportsCountDown()
{
    Routine routine;
    QSignalSpy direction(routine.clock.get(), &ZelmoClock::countDown);
    auto *toggle = child<QToolButton>(routine.clock.get(), "clockDirection");
    QVERIFY(toggle);
    routine.clock->setCountDown(true);
    QVERIFY(toggle->isChecked());
    QCOMPARE(routine.clock->displayText(), QStringLiteral("5:00"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!routine.clock->isCountingDown());
    QCOMPARE(routine.clock->displayText(), QStringLiteral("0:00"));
    // Two signals: setCountDown(true) emits the first, the click on the checked toggle the second.
    QCOMPARE(direction.count(), 2);
    QCOMPARE(direction.at(0).at(0).toBool(), true);
    QCOMPARE(direction.at(1).at(0).toBool(), false);

    // hideToggle hides by default and shows again with false.
    routine.clock->hideToggle();
    QVERIFY(toggle->isHidden());
    routine.clock->hideToggle(false);
    QVERIFY(!toggle->isHidden());
}

void TestZelmoClock::setupSetAndStartInCountDown()
{
    Routine routine;
    routine.clock->setCountDown(true);
    QSignalSpy started(routine.clock.get(), &ZelmoClock::started);
    ZelmoClockConfig *setup = openConfig(routine.clock.get());
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->windowTitle(), QStringLiteral("Zelmo Qt - ClockSetup"));

    // The remaining time is entered: 2:00 left of 5:00 is 180 s elapsed.
    child<QTimeEdit>(setup, "clockTime")->setTime(QTime(0, 2, 0));
    // Set-and-start emits started with the elapsed time, runs the clock and hides the dialog.
    QTest::mouseClick(child<QPushButton>(setup, "clockSetStart"), Qt::LeftButton);
    QCOMPARE(firstInts(started), QList<int>({ 180 }));
    QVERIFY(routine.clock->isRunning());
    QVERIFY(!setup->isVisible());
    QCOMPARE(routine.clock->displayText(), QStringLiteral("2 00"));
    routine.run(500);
    // Half a second on, the separator shows as a colon.
    QCOMPARE(routine.clock->displayText(), QStringLiteral("2:00"));

    // The same dialog comes back on the next call.
    QCOMPARE(openConfig(routine.clock.get()), setup);
    QCOMPARE(routine.clock->findChildren<ZelmoClockConfig *>().size(), 1);
}

void TestZelmoClock::setupSetLeavesClockStanding()
{
    Routine routine;
    // Counting up, the entered time is elapsed time: 1:45 is 105 s.
    routine.clock->setCountDown(false);
    QSignalSpy started(routine.clock.get(), &ZelmoClock::started);
    QSignalSpy stopped(routine.clock.get(), &ZelmoClock::stopped);
    ZelmoClockConfig *setup = openConfig(routine.clock.get());
    child<QTimeEdit>(setup, "clockTime")->setTime(QTime(0, 1, 45));
    QTest::mouseClick(child<QPushButton>(setup, "clockSet"), Qt::LeftButton);

    // The set button emits started and then stopped, leaving the clock standing at 105 s.
    QCOMPARE(firstInts(started), QList<int>({ 105 }));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!routine.clock->isRunning());
    QCOMPARE(routine.clock->lastSeconds(), 105);
    QCOMPARE(routine.clock->displayText(), QStringLiteral("1:45"));
}

void TestZelmoClock::setupShowsTimeAsClockShowsIt()
{
    Routine routine;
    routine.clock->setMaxTime(8);
    routine.clock->setCountDown(true);
    // The maximum is 8 minutes, 480 s; starting at 130 s and counting down leaves 350 s, shown in
    // the editor as 5:50.
    routine.start(130);
    routine.clock->stop();

    ZelmoClockConfig *setup = openConfig(routine.clock.get());
    auto *edit = child<QTimeEdit>(setup, "clockTime");
    QCOMPARE(edit->maximumTime(), QTime(0, 8, 0));
    QCOMPARE(edit->time(), QTime(0, 5, 50));
    QCOMPARE(edit->currentSection(), QDateTimeEdit::MinuteSection);
    setup->close();

    routine.clock->setCountDown(false);
    setup = openConfig(routine.clock.get());
    // The editor found before the close still answers, so the dialog and its editor are kept
    // between openings; counting up it shows the 130 s elapsed as 2:10.
    QCOMPARE(edit->time(), QTime(0, 2, 10));
}

void TestZelmoClock::setupStoresSoundChoiceInDataFile()
{
    Routine routine;
    QVERIFY(!routine.clock->isSoundOn());
    ZelmoClockConfig *setup = openConfig(routine.clock.get());
    auto *sound = child<QToolButton>(setup, "clockSound");
    auto *group = child<QWidget>(setup, "clockMinuteSound");
    auto *wav = child<QRadioButton>(setup, "clockWav");
    auto *beep = child<QRadioButton>(setup, "clockBeep");
    QVERIFY(sound && group && wav && beep);
    QVERIFY(beep->isChecked());
    // The choice of sound file or beep is disabled while sound is off.
    QVERIFY(!group->isEnabled());

    QTest::mouseClick(sound, Qt::LeftButton);
    QVERIFY(routine.clock->isSoundOn());
    QVERIFY(group->isEnabled());
    // The click writes the file at once, as a separate connection reads it.
    QCOMPARE(storedValue("ClockSoundOn"), QStringLiteral("1"));
    QTest::mouseClick(wav, Qt::LeftButton);
    QVERIFY(routine.clock->usesSoundFile());
    QCOMPARE(storedValue("ClockUseWav"), QStringLiteral("1"));

    // A new clock starts with the stored choice.
    Routine next;
    QVERIFY(next.clock->isSoundOn());
    QVERIFY(next.clock->usesSoundFile());
    ZelmoClockConfig *nextSetup = openConfig(next.clock.get());
    QVERIFY(child<QRadioButton>(nextSetup, "clockWav")->isChecked());
    QVERIFY(child<QToolButton>(nextSetup, "clockSound")->isChecked());

    // Beep is clicked before sound goes off: once sound is off the group is disabled, and a click
    // on a disabled button does nothing.
    QTest::mouseClick(child<QRadioButton>(nextSetup, "clockBeep"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(nextSetup, "clockSound"), Qt::LeftButton);
    QCOMPARE(storedValue("ClockUseWav"), QStringLiteral("0"));
    QCOMPARE(storedValue("ClockSoundOn"), QStringLiteral("0"));
    QVERIFY(!next.clock->isSoundOn());
}

void TestZelmoClock::heldFileKeepsTheSoundSettingInForce_data()
{
    // Each row names the button to click, the sound flag written beforehand and the key that click
    // writes. Sound starts on in the file row, so the clockWav choice is enabled.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<QString>("key");
    QTest::newRow("minute sound switched on") << "clockSound" << false << "ClockSoundOn";
    QTest::newRow("sound file chosen") << "clockWav" << true << "ClockUseWav";
}

void TestZelmoClock::heldFileKeepsTheSoundSettingInForce()
{
    QFETCH(QString, button);
    QFETCH(bool, soundOn);
    QFETCH(QString, key);
    announceSqlFailures();
    // As the program runs: the store on a file whose connection waits long for another program.
    const UsualWait longWait(30000);
    DataFile file;
    QVERIFY(file.opened);
    TuvoProps::instance()->setDB(&file.db);
    // The guard puts the shared file back even when a QVERIFY returns early.
    const auto back = qScopeGuard([this] { TuvoProps::instance()->setDB(&m_file->db); });
    setSoundProperties(soundOn, false);
    Routine routine;
    ZelmoClockConfig *setup = openConfig(routine.clock.get());
    auto *sound = child<QToolButton>(setup, "clockSound");
    auto *wav = child<QRadioButton>(setup, "clockWav");
    auto *beep = child<QRadioButton>(setup, "clockBeep");
    QVERIFY(sound && wav && beep);
    QCOMPARE(sound->isChecked(), soundOn);

    // While this lock is held, the click cannot write the file.
    ExclusiveLock lock(file.path());
    QVERIFY(lock.held);
    RecordingResponder boxes;
    // Even with a usual wait of 30 s the click returns within 10 times clickWaitMs, so a click
    // waits less for the file than other writes.
    const qint64 took
        = millisecondsOf([&] { QTest::mouseClick(child<QAbstractButton>(setup, qPrintable(button)), Qt::LeftButton); });
    QVERIFY2(took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
    // The refusal shows a single plain-text warning box that ends with TuvoDB::inUseText().
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().format, Qt::PlainText);
    QCOMPARE(boxes.last().text, QStringLiteral("Die Einstellung wurde nicht gespeichert:\n") + TuvoDB::inUseText());
    // Refused means not in force: the clock and the buttons show the settings as they were.
    QCOMPARE(routine.clock->isSoundOn(), soundOn);
    QVERIFY(!routine.clock->usesSoundFile());
    QCOMPARE(sound->isChecked(), soundOn);
    QVERIFY(beep->isChecked());
    QVERIFY(!wav->isChecked());
    QVERIFY(lock.release());
    // After the release the file still holds the 0 that setSoundProperties wrote for this key.
    QCOMPARE(storedValue(qPrintable(key), file.path()), QStringLiteral("0"));

    // The same click on a free file takes.
    QTest::mouseClick(child<QAbstractButton>(setup, qPrintable(button)), Qt::LeftButton);
    QCOMPARE(boxes.count(), 1);
    // No second box; the key now holds 1.
    QCOMPARE(storedValue(qPrintable(key), file.path()), QStringLiteral("1"));
    QVERIFY(routine.clock->isSoundOn());
    // Only the file row turns the sound file on; the sound row leaves ClockUseWav at 0.
    QCOMPARE(routine.clock->usesSoundFile(), soundOn);
}

void TestZelmoClock::clockFollowsSettingsReadOnceTheFileIsFree()
{
    announceSqlFailures();
    DataFile file;
    QVERIFY(file.opened);
    TuvoProps::instance()->setDB(&file.db);
    const auto back = qScopeGuard([this] { TuvoProps::instance()->setDB(&m_file->db); });
    setSoundProperties(true, true);
    // The store is detached so that attaching it again while the file is locked starts a fresh
    // read, which stays pending.
    TuvoProps::instance()->setDB(nullptr);

    // The program starts while another program holds the file: the settings are not known yet.
    ExclusiveLock lock(file.path());
    QVERIFY(lock.held);
    TuvoProps::instance()->setDB(&file.db);
    QVERIFY(TuvoProps::instance()->readPending());
    Routine routine;
    // Until the read succeeds, the clock keeps sound off although the file holds sound on.
    QVERIFY(!routine.clock->isSoundOn());
    ZelmoClockConfig *setup = openConfig(routine.clock.get());
    auto *sound = child<QToolButton>(setup, "clockSound");
    QVERIFY(sound && !sound->isChecked());

    QVERIFY(lock.release());
    // QTRY_VERIFY runs the event loop until the delayed read lands; the clock and the open set-up
    // then both show the stored choice.
    QTRY_VERIFY(routine.clock->isSoundOn());
    QVERIFY(routine.clock->usesSoundFile());
    QVERIFY(sound->isChecked());
    QVERIFY(child<QRadioButton>(setup, "clockWav")->isChecked());
}

void TestZelmoClock::compactDisplayStartsAndOpensSetup()
{
    Routine routine(true, ZelmoClock::CompactForm);
    auto *display = child<LabelButton>(routine.clock.get(), "clockDisplay");
    QVERIFY(display);
    // In the compact form the display itself is a raised button and takes no focus.
    QVERIFY(!display->isFlat());
    QVERIFY(!routine.clock->findChild<QPushButton *>(QStringLiteral("clockStartStop")));
    QVERIFY(!routine.clock->hasSoundChoice());
    QCOMPARE(display->focusPolicy(), Qt::NoFocus);

    // Each press toggles between running and standing.
    QTest::mousePress(display, Qt::LeftButton);
    QVERIFY(routine.clock->isRunning());
    QTest::mouseRelease(display, Qt::LeftButton);
    QTest::mousePress(display, Qt::LeftButton);
    QVERIFY(!routine.clock->isRunning());
    QTest::mouseRelease(display, Qt::LeftButton);

    // A right click opens the set-up, without a choice of sound.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(2, 2));
    QCoreApplication::sendEvent(display, &rightClick);
    QVERIFY(rightClick.isAccepted());
    ZelmoClockConfig *setup = routine.clock->findChild<ZelmoClockConfig *>();
    QVERIFY(setup && setup->isVisible());
    // The compact set-up has no clockMinuteSound group.
    QVERIFY(!setup->findChild<QWidget *>(QStringLiteral("clockMinuteSound")));
}

// The moc output is included because TestZelmoClock declares Q_OBJECT inside this .cpp file.
ZELMO_TEST_MAIN(TestZelmoClock)
#include "tst_ZelmoClock.moc"
