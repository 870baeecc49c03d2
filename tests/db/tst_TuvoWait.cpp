#include "ChildRun.h"
#include "LockedFile.h"
#include "SqlFailures.h"
#include "ZelmoTest.h"

#include "db/TuvoDB.h"
#include "db/TuvoWait.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

#include <sqlite3.h>

namespace {

/** The ordinary wait of these tests: long, so that a wait that must not happen is plain. */
const int kUsualWait = 30000;

/** Set in the environment of the child run, which alone uses the rule from another thread. */
const char *const kChildVariable = "ZELMO_WAIT_RULE_THREAD_CHILD";
const char *const kChildFunction = "usesTheRuleFromAnotherThread";

/**
 * A data file with a table, opened as the program opens it; another program
 * may hold it (held()) or hold it briefly.
 */
struct WaitFile
{
    WaitFile() { opened = db.open(dir.filePath(QStringLiteral("data.tdb"))) && db.exec("CREATE TABLE t (a INTEGER);"); }
    bool read()
    {
        QueryResult result;
        return db.select("SELECT * FROM t;", result);
    }
    bool write() { return db.exec("INSERT INTO t VALUES (1);"); }

    QTemporaryDir dir;
    TuvoDB db;
    bool opened = false;
};

} // namespace

class TestTuvoWait : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void clickWaitIsCountedForTheTurn();
    void everyTurnOfTheEventLoopStartsAnew();
    void scopesWaitWhatTheyAskFor_data();
    void scopesWaitWhatTheyAskFor();
    void scopesTakeAShortLockOfAnotherProgram_data();
    void scopesTakeAShortLockOfAnotherProgram();
    void timeBetweenStatementsNeverCounts();
    void asideIsNobodysLock();
    void scopeReachesNoBoxOpenedInIt();
    void lockGivenUpInAnInnerScopeEndsTheOuterWait();
    void connectionMostCapsEveryWait();
    void workShowsTheBusyCursor();
    void userEndsTheWaitOfWork();
    void statementAskedForWhileOneWaitsIsRefused();
    void eventsBesideTheWaitOfWorkAreATurnOfTheirOwn();
    void openGoesOnAfterAnEventBesideItsWaitAskedTheFile();
    void endFromOutsideEndsTheWaitOfWorkBegunBefore();
    void ruleUsedFromAnotherThreadFailsLoudly();
    void usesTheRuleFromAnotherThread();
};

void TestTuvoWait::init()
{
    // Each test begins as a click does, in a program that is not ending.
    TuvoWait::newTurn();
    TuvoWait::forgetEndFromOutside();
}

void TestTuvoWait::clickWaitIsCountedForTheTurn()
{
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    int failed = 0;
    const qint64 took = millisecondsOf([&] {
        // A click that reads five times: the first read waits, the others know the file is held.
        for (int i = 0; i < 5; ++i) {
            if (!file.read() && file.db.failedOnOtherConnectionsLock())
                ++failed;
        }
    });
    QCOMPARE(failed, 5);
    QVERIFY2(took >= TuvoDB::clickWaitMs - 50 && took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(file.db.waitInForce(), 0);
}

void TestTuvoWait::everyTurnOfTheEventLoopStartsAnew()
{
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    QVERIFY(!file.read());
    QCOMPARE(file.db.waitInForce(), 0);
    // The next click is a turn of its own: it waits a click's wait again.
    QCoreApplication::processEvents();
    QCOMPARE(file.db.waitInForce(), TuvoDB::clickWaitMs);
    bool read = true;
    const qint64 took = millisecondsOf([&] { read = file.read(); });
    QVERIFY(!read);
    QVERIFY2(took >= TuvoDB::clickWaitMs - 50 && took < 1000, qPrintable(QString::number(took)));
}

void TestTuvoWait::scopesWaitWhatTheyAskFor_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("usual");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("below");
    QTest::newRow("a click") << "click" << kUsualWait << TuvoDB::clickWaitMs - 50 << 1000;
    QTest::newRow("work waits the usual wait in all") << "work" << 1500 << 1400 << 3000;
    QTest::newRow("a click inside work") << "click inside work" << kUsualWait << TuvoDB::clickWaitMs - 50 << 1000;
    QTest::newRow("work inside a click") << "work inside a click" << 1500 << 1400 << 3000;
    QTest::newRow("aside") << "aside" << kUsualWait << 0 << 200;
    QTest::newRow("aside inside work") << "aside inside work" << kUsualWait << 0 << 200;
}

void TestTuvoWait::scopesWaitWhatTheyAskFor()
{
    QFETCH(QString, scope);
    QFETCH(int, usual);
    QFETCH(int, atLeast);
    QFETCH(int, below);
    announceSqlFailures();
    const UsualWait wait(usual);
    WaitFile file;
    QVERIFY(file.opened);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    std::unique_ptr<TuvoWork> work;
    std::unique_ptr<TuvoClickWait> click;
    std::unique_ptr<TuvoAside> aside;
    if (scope.endsWith(QLatin1String("inside work")))
        work = std::make_unique<TuvoWork>();
    if (scope == QLatin1String("work inside a click"))
        click = std::make_unique<TuvoClickWait>();
    if (scope.startsWith(QLatin1String("work")))
        work = std::make_unique<TuvoWork>();
    if (scope.startsWith(QLatin1String("click inside")))
        click = std::make_unique<TuvoClickWait>();
    if (scope.startsWith(QLatin1String("aside")))
        aside = std::make_unique<TuvoAside>();
    // Three statements: the wait is counted for them all.
    int failed = 0;
    const qint64 took = millisecondsOf([&] {
        failed += file.read() ? 0 : 1;
        failed += file.write() ? 0 : 1;
        failed += file.read() ? 0 : 1;
    });
    QCOMPARE(failed, 3);
    QVERIFY(file.db.failedOnOtherConnectionsLock());
    QVERIFY2(took >= atLeast && took < below, qPrintable(QString::number(took)));
}

void TestTuvoWait::scopesTakeAShortLockOfAnotherProgram_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a click, a short write") << "click" << 100 << true;
    QTest::newRow("a click, a long write") << "click" << 1200 << false;
    QTest::newRow("work, a long write") << "work" << 1200 << true;
    QTest::newRow("aside, a short write") << "aside" << 100 << false;
}

void TestTuvoWait::scopesTakeAShortLockOfAnotherProgram()
{
    QFETCH(QString, scope);
    QFETCH(int, holdMs);
    QFETCH(bool, taken);
    announceSqlFailures();
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    std::unique_ptr<TuvoWork> work;
    std::unique_ptr<TuvoAside> aside;
    if (scope == QLatin1String("work"))
        work = std::make_unique<TuvoWork>();
    if (scope == QLatin1String("aside"))
        aside = std::make_unique<TuvoAside>();
    BriefLock other(file.db.fileName(), holdMs);
    QVERIFY(other.taken());
    bool written = false;
    const qint64 took = millisecondsOf([&] { written = file.write(); });
    QCOMPARE(written, taken);
    if (taken)
        QVERIFY2(took >= holdMs - 50 && took < holdMs + 2000, qPrintable(QString::number(took)));
    else
        QVERIFY2(took < holdMs, qPrintable(QString::number(took)));
}

void TestTuvoWait::timeBetweenStatementsNeverCounts()
{
    // The user reads the question longer than the whole wait of the work or the click.
    const int usualWait = 800;
    const int userReads = usualWait + 100;
    const UsualWait usual(usualWait);
    WaitFile file;
    QVERIFY(file.opened);
    // A save whose question the user reads for a while: the write after it
    // still waits for another program's short write, in work as in a click.
    for (const bool asWork : { true, false }) {
        TuvoWait::newTurn();
        std::unique_ptr<TuvoWork> work;
        if (asWork)
            work = std::make_unique<TuvoWork>();
        QVERIFY(file.read());
        QTest::qSleep(userReads);
        BriefLock other(file.db.fileName(), 150);
        QVERIFY(other.taken());
        QVERIFY2(file.write(),
            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(asWork ? "work" : "click"), file.db.errorText())));
    }
}

void TestTuvoWait::asideIsNobodysLock()
{
    const UsualWait usual(1000);
    WaitFile file;
    QVERIFY(file.opened);
    const TuvoWork work(&file.db);
    {
        ExclusiveLock lock(file.db.fileName());
        QVERIFY(lock.held);
        const TuvoAside aside;
        QVERIFY(!file.read());
        QVERIFY(file.db.failedOnLock());
    }
    // A getter's read on the side met the lock: the work never did, and its wait is whole.
    QVERIFY(!work.metLock());
    QCOMPARE(file.db.waitInForce(), 1000);
    BriefLock other(file.db.fileName(), 300);
    QVERIFY(other.taken());
    QVERIFY2(file.write(), qPrintable(file.db.errorText()));
    QVERIFY(!work.metLock());
}

void TestTuvoWait::scopeReachesNoBoxOpenedInIt()
{
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    const TuvoWork work(&file.db);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    // A box the work opens runs an event loop of its own: a timer's read in it
    // waits a click's wait of its turn, not the work's, and is not the work's lock.
    bool read = true;
    qint64 took = -1;
    QEventLoop box;
    QTimer::singleShot(0, &box, [&] {
        took = millisecondsOf([&] { read = file.read(); });
        box.quit();
    });
    box.exec();
    QVERIFY(!read);
    QVERIFY2(took >= 0 && took < 1000, qPrintable(QString::number(took)));
    QVERIFY(!work.metLock());
    QVERIFY(file.db.waitInForce() > 20000);
}

void TestTuvoWait::lockGivenUpInAnInnerScopeEndsTheOuterWait()
{
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    const TuvoWork outer(&file.db);
    {
        const TuvoClickWait inner;
        QVERIFY(!file.read());
    }
    bool read = true;
    const qint64 took = millisecondsOf([&] { read = file.read(); });
    QVERIFY(!read);
    QVERIFY(outer.metLock());
    QVERIFY2(took < 200, qPrintable(QString::number(took)));
}

void TestTuvoWait::connectionMostCapsEveryWait()
{
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    file.db.setConnectionBusyTimeout(0);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    const TuvoWork work;
    QCOMPARE(file.db.waitInForce(), 0);
    const qint64 took = millisecondsOf([&] { QVERIFY(!file.read()); });
    QVERIFY2(took < 200, qPrintable(QString::number(took)));
    // The next open gives the connection the usual most again.
    lock.release();
    QVERIFY(file.db.open(file.db.fileName()));
    QCOMPARE(file.db.connectionBusyTimeout(), kUsualWait);
}

void TestTuvoWait::workShowsTheBusyCursor()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        const TuvoWork work;
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // A box of the work waits for the user, not for the file.
            const CursorLift lift;
            QVERIFY(!QGuiApplication::overrideCursor());
        }
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestTuvoWait::userEndsTheWaitOfWork()
{
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    QList<qint64> heard;
    bool read = true;
    bool metLock = false;
    qint64 took = 0;
    {
        TuvoWork work(&file.db);
        // A window beside the wait: the user ends it after half a second.
        work.whileWaiting([&](qint64 waitedMs) {
            heard.append(waitedMs);
            if (waitedMs >= 500)
                TuvoWait::endWork();
        });
        {
            // A click's wait inside the work is none of the work's waiting.
            const TuvoClickWait click;
            QVERIFY(!file.read());
        }
        QVERIFY(heard.isEmpty());
    }
    // The click gave up on the lock, and so nothing of that work waits again: a new work waits.
    {
        TuvoWork work(&file.db);
        work.whileWaiting([&](qint64 waitedMs) {
            heard.append(waitedMs);
            if (waitedMs >= 500)
                TuvoWait::endWork();
        });
        took = millisecondsOf([&] { read = file.read(); });
        metLock = work.metLock();
    }
    QVERIFY(!read);
    QVERIFY(metLock);
    QVERIFY2(took >= 450 && took < 2000, qPrintable(QString::number(took)));
    // Told again and again as the wait went on, the time growing.
    QVERIFY(heard.size() > 3);
    for (int i = 1; i < heard.size(); ++i)
        QVERIFY(heard.at(i) > heard.at(i - 1));
    QVERIFY(heard.last() >= 500);
    // Once the work is over, the next turn waits a click's wait again.
    QCoreApplication::processEvents();
    QCOMPARE(file.db.waitInForce(), TuvoDB::clickWaitMs);
}

void TestTuvoWait::statementAskedForWhileOneWaitsIsRefused()
{
    const UsualWait usual(1000);
    WaitFile file;
    QVERIFY(file.opened);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    // An event handled while the work's statement waits (the window beside the wait) asks the same connection.
    bool inner = true;
    int innerCode = -1;
    qint64 innerTook = -1;
    bool innerSawLock = false;
    TuvoWork work(&file.db);
    work.whileWaiting([&](qint64) {
        if (innerTook >= 0)
            return;
        QTest::ignoreMessage(QtWarningMsg, "a statement was asked for while another of the same connection ran");
        const TuvoLockWatch event(&file.db);
        innerTook = millisecondsOf([&] { inner = file.read(); });
        innerCode = file.db.sqliteCode();
        innerSawLock = event.metLock();
    });
    bool outer = true;
    const qint64 took = millisecondsOf([&] { outer = file.read(); });
    // Refused at once as this program's own lock, never hanging on the statement that runs.
    QVERIFY(!inner);
    QCOMPARE(innerCode, int(SQLITE_LOCKED));
    QVERIFY2(innerTook >= 0 && innerTook < 100, qPrintable(QString::number(innerTook)));
    // A watch of the event's step sees it as the lock it is.
    QVERIFY(innerSawLock);
    // The statement that waited goes on as it would have.
    QVERIFY(!outer);
    QVERIFY(file.db.failedOnOtherConnectionsLock());
    QVERIFY2(took >= 900 && took < 3000, qPrintable(QString::number(took)));
}

void TestTuvoWait::eventsBesideTheWaitOfWorkAreATurnOfTheirOwn()
{
    // Long enough that an event waiting the work's wait shows.
    const UsualWait usual(3000);
    WaitFile data;
    WaitFile ruleBook;
    QVERIFY(data.opened && ruleBook.opened);
    ExclusiveLock dataHeld(data.db.fileName());
    ExclusiveLock ruleBookHeld(ruleBook.db.fileName());
    QVERIFY(dataHeld.held && ruleBookHeld.held);
    // A watch of the step around the work, which never reads the rule book itself.
    const TuvoLockWatch step(&ruleBook.db);
    int inForce = -1;
    bool read = true;
    qint64 eventTook = -1;
    bool eventSawLock = false;
    TuvoWork work(&data.db);
    // The window beside the wait runs a timer that reads the rule book, then the user ends the wait.
    work.whileWaiting([&](qint64 waitedMs) {
        if (eventTook < 0) {
            inForce = ruleBook.db.waitInForce();
            const TuvoLockWatch event(&ruleBook.db);
            eventTook = millisecondsOf([&] { read = ruleBook.read(); });
            eventSawLock = event.metLock();
        }
        if (waitedMs >= 500)
            TuvoWait::endWork();
    });
    bool dataRead = true;
    const qint64 took = millisecondsOf([&] { dataRead = data.read(); });
    QCOMPARE(inForce, TuvoDB::clickWaitMs);
    QVERIFY(!read);
    QVERIFY2(eventTook >= TuvoDB::clickWaitMs - 50 && eventTook < 1000, qPrintable(QString::number(eventTook)));
    QVERIFY(eventSawLock);
    QVERIFY(!step.metLock());
    // The work's own wait went on beside it, until the user ended it.
    QVERIFY(!dataRead);
    QVERIFY(work.metLock());
    QVERIFY2(took >= 450 && took < 2500, qPrintable(QString::number(took)));
}

void TestTuvoWait::openGoesOnAfterAnEventBesideItsWaitAskedTheFile()
{
    const UsualWait usual(1500);
    WaitFile made;
    QVERIFY(made.opened);
    const QString path = made.db.fileName();
    made.db.close();
    TuvoDB db;
    bool asked = false;
    bool read = true;
    int code = -1;
    // Another program holds the file briefly as the start opens it; an event beside the wait asks the file.
    BriefLock other(path, 800);
    QVERIFY(other.taken());
    TuvoWork opening(&db);
    opening.whileWaiting([&](qint64) {
        if (asked)
            return;
        asked = true;
        QTest::ignoreMessage(QtWarningMsg, "a statement was asked for while another of the same connection ran");
        QueryResult result;
        read = db.select("SELECT * FROM t;", result);
        code = db.sqliteCode();
    });
    QVERIFY2(db.open(path), qPrintable(db.errorText()));
    // The event was refused as the program's own lock at once, and its lock is not the open's.
    QVERIFY(asked);
    QVERIFY(!read);
    QCOMPARE(code, int(SQLITE_LOCKED));
    QVERIFY(db.isOpen());
    QVERIFY(!db.isWriteProtected());
}

void TestTuvoWait::endFromOutsideEndsTheWaitOfWorkBegunBefore()
{
    const UsualWait usual(kUsualWait);
    WaitFile file;
    QVERIFY(file.opened);
    ExclusiveLock lock(file.db.fileName());
    QVERIFY(lock.held);
    bool read = true;
    qint64 took = -1;
    {
        const TuvoWork before(&file.db);
        QVERIFY(!before.endedFromOutside());
        // The desktop ends the program while the work waits: its signal handler runs on whichever thread.
        std::thread signal([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            TuvoWait::endWorkFromOutside();
        });
        took = millisecondsOf([&] { read = file.read(); });
        signal.join();
        QVERIFY(before.endedFromOutside());
        QVERIFY(before.metLock());
    }
    QVERIFY(!read);
    QVERIFY2(took >= 450 && took < 3000, qPrintable(QString::number(took)));
    QVERIFY(TuvoWait::endingFromOutside());
    {
        // What the end itself stores afterwards still waits, for another
        // program's short write, but a click's wait, never the usual wait:
        // the desktop gives the program a few seconds.
        const TuvoWork after(&file.db);
        QVERIFY(!after.endedFromOutside());
        QCOMPARE(file.db.waitInForce(), TuvoDB::clickWaitMs);
        took = millisecondsOf([&] { read = file.read(); });
        QVERIFY(!read);
        QVERIFY2(
            took >= TuvoDB::clickWaitMs - 50 && took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
    }
    // Forgotten (a test goes on after the end), work waits as usual again.
    TuvoWait::forgetEndFromOutside();
    QVERIFY(!TuvoWait::endingFromOutside());
    const TuvoWork later(&file.db);
    QCOMPARE(file.db.waitInForce(), kUsualWait);
}

void TestTuvoWait::ruleUsedFromAnotherThreadFailsLoudly()
{
#ifdef QT_NO_DEBUG
    QSKIP("the thread of the wait rule is asserted in debug builds, as the tests are built");
#endif
    // In a child run of this same test program: the end of that run is the thing under test.
    const ChildRun child(kChildVariable, kChildFunction);
    const QString &output = child.output;
    QVERIFY(child.started);
    QVERIFY2(child.finished, qPrintable(output));
    QVERIFY2(child.exitStatus == QProcess::CrashExit, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("the wait rule was used from a thread other than the GUI thread")),
        qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("asked from another thread")), qPrintable(output));
}

void TestTuvoWait::usesTheRuleFromAnotherThread()
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("runs only as the child run of ruleUsedFromAnotherThreadFailsLoudly");
    std::thread([] {
        const qint64 left = TuvoWait::remainingMs();
        qInfo("asked from another thread: %lld ms", left);
    }).join();
}

ZELMO_TEST_MAIN(TestTuvoWait)
#include "tst_TuvoWait.moc"
