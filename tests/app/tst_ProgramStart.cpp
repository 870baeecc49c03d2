#include "ZelmoTest.h"

#include "LockedFile.h"
#include "app/ProgramStart.h"
#include "competition/WertungListeDB.h"
#include "db/Club.h"
#include "helper_ProgramSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

const int startMs = 60000;

/** The session of the program under test. */
class Session : public ProgramSession
{
public:
    using ProgramSession::ProgramSession;

    /** Starts the program with the arguments. */
    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        return run(QStringLiteral(ZELMO_PROGRAM), arguments);
    }
};

/** Waits until the first copy listens for later ones (a connection without bytes only raises its window). */
bool waitForServer(const Session &session, QProcess &first)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < startMs && first.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(session.socket());
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

/** Ends a copy as the desktop does at log-out: its windows close, the log is flushed. */
bool endGracefully(QProcess &process)
{
    process.terminate();
    const bool ended
        = process.waitForFinished(startMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ended) {
        qWarning("the program did not end well (status %d, code %d): %s", int(process.exitStatus()), process.exitCode(),
            process.readAllStandardError().right(2000).constData());
    }
    return ended;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int linesWith(const QByteArray &log, const QByteArray &text)
{
    int count = 0;
    for (const QByteArray &line : log.split('\n')) {
        if (line.contains(text))
            ++count;
    }
    return count;
}

} // namespace

/** Waits until the log holds the text, while the program runs. */
bool waitForLog(const Session &session, QProcess &process, const QByteArray &text)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < startMs && process.state() == QProcess::Running) {
        if (readAll(session.log()).contains(text))
            return true;
        QTest::qWait(100);
    }
    return false;
}

class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void laterCopyHandsOverItsFilesAndEnds();
    void socketLeftByACrashDoesNotStopTheNextCopy();
    void logAndSocketArePrivate();
    void filesOfTheCommandLineAreImportedOnce();
    void inputMethodOnlyWhenInstalled();
    void terminationDuringTheStartEndsWell();
    void terminationWithTheLanguageDialogOpenEndsWell();
    void dataFileHeldByAnotherProgramStaysWhereItIs();
};

void TestProgramStart::laterCopyHandsOverItsFilesAndEnds()
{
    Session session;
    QVERIFY(session.ok);
    auto first = session.start({});
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForServer(session, *first));

    auto second = session.start({ QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("a.xml") });
    QVERIFY(second->waitForFinished(startMs));
    QCOMPARE(second->exitCode(), 1);
    // The refused copy made no log file of its own.
    QVERIFY(!second->readAllStandardOutput().contains("open debugfile"));

    // The first copy takes the request from its event loop and logs it before it imports.
    QVERIFY(waitForLog(session, *first, "import request: \"b.xml\""));
    QVERIFY(endGracefully(*first));
    const QByteArray log = readAll(session.log());
    QVERIFY2(first->readAllStandardOutput().contains("open debugfile: " + QFile::encodeName(session.log())),
        "the first copy names its log");
    QCOMPARE(linesWith(log, "import request: \"a.xml\""), 1);
    QCOMPARE(linesWith(log, "import request: \"b.xml\""), 1);
    QVERIFY(QRegularExpression(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d Debug import request"), QRegularExpression::MultilineOption)
                .match(QString::fromLocal8Bit(log))
                .hasMatch());
}

void TestProgramStart::socketLeftByACrashDoesNotStopTheNextCopy()
{
    Session session;
    QVERIFY(session.ok);
    auto crashed = session.start({});
    QVERIFY(crashed->waitForStarted());
    QVERIFY(waitForServer(session, *crashed));
    crashed->kill();
    QVERIFY(crashed->waitForFinished(startMs));
    QVERIFY(QFileInfo::exists(session.socket()));

    auto first = session.start({});
    QVERIFY(first->waitForStarted());
    // The next copy takes the socket over; a later one reaches it.
    QVERIFY(waitForServer(session, *first));
    auto second = session.start({ QStringLiteral("after-crash.xml") });
    QVERIFY(second->waitForFinished(startMs));
    QCOMPARE(second->exitCode(), 1);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(waitForLog(session, *first, "import request: \"after-crash.xml\""));
    QVERIFY(endGracefully(*first));
    QCOMPARE(linesWith(readAll(session.log()), "import request: \"after-crash.xml\""), 1);
}

void TestProgramStart::logAndSocketArePrivate()
{
    Session session;
    QVERIFY(session.ok);
    const QString planted = session.home() + QStringLiteral("/planted.txt");
    {
        QFile file(planted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone else's file");
    }
    QVERIFY(QFile::link(planted, session.log()));

    auto first = session.start({});
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForServer(session, *first));
    const QFile::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(int(QFileInfo(session.socket()).permissions() & others), 0);
    QVERIFY(endGracefully(*first));

    QCOMPARE(readAll(planted), QByteArray("someone else's file"));
    const QFileInfo log(session.log());
    QVERIFY(!log.isSymLink());
    QVERIFY(log.isFile());
    QCOMPARE(int(log.permissions() & others), 0);
    QVERIFY(log.size() > 0);
}

void TestProgramStart::filesOfTheCommandLineAreImportedOnce()
{
    Session session;
    QVERIFY(session.ok);
    auto first = session.start({ QStringLiteral("c.xml"), QStringLiteral("d.xml"), QStringLiteral("c.xml") });
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForServer(session, *first));
    QVERIFY(endGracefully(*first));
    const QByteArray log = readAll(session.log());
    QCOMPARE(linesWith(log, "import request: \"c.xml\""), 1);
    QCOMPARE(linesWith(log, "import request: \"d.xml\""), 1);
    QVERIFY(log.indexOf("\"c.xml\"") < log.indexOf("\"d.xml\""));
}

void TestProgramStart::inputMethodOnlyWhenInstalled()
{
    QVERIFY(!inputMethodInstalled("vkim"));
    // A plug-in of that name where Qt looks for input methods.
    QTemporaryDir plugins;
    QVERIFY(QDir().mkpath(plugins.filePath(QStringLiteral("platforminputcontexts"))));
    QFile plugin(plugins.filePath(QStringLiteral("platforminputcontexts/libvkimplatforminputcontextplugin.so")));
    QVERIFY(plugin.open(QIODevice::WriteOnly));
    plugin.close();
    QCoreApplication::addLibraryPath(plugins.path());
    QVERIFY(inputMethodInstalled("vkim"));
    QVERIFY(!inputMethodInstalled("other"));
    QCoreApplication::removeLibraryPath(plugins.path());
    QVERIFY(!inputMethodInstalled("vkim"));

    // Beside the program, where Qt looks once the application object exists.
    QVERIFY(inputMethodInstalled("vkim", plugins.path()));
    QVERIFY(!runningProgramFolder(nullptr).isEmpty());
    QCOMPARE(runningProgramFolder(nullptr), QCoreApplication::applicationDirPath());
}

void TestProgramStart::dataFileHeldByAnotherProgramStaysWhereItIs()
{
    Session session;
    QVERIFY(session.ok);
    QVERIFY(QDir().mkpath(session.dataFolder()));
    const QString path = session.dataFolder() + QStringLiteral("/ZelmoTraining.ldb");
    {
        WertungListeDB writer;
        QVERIFY(writer.open(path));
        Club club;
        club.setName(QStringLiteral("RV Halle"));
        QVERIFY(writer.insertVerein(club) > 0);
    }
    const QByteArray before = readAll(path);
    const QStringList folderBefore = QDir(session.dataFolder()).entryList(QDir::Files | QDir::Hidden);

    // Another program (a backup, a database browser) holds the file from before the start.
    ExclusiveLock lock(path);
    QVERIFY(lock.held);
    auto copy = session.start({});
    QVERIFY(copy->waitForStarted());
    // The copy waits for the file as long as it usually does, then asks whether to try again.
    QVERIFY(waitForLog(session, *copy, "data file in use"));
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(session.dataFolder()).entryList(QDir::Files | QDir::Hidden), folderBefore);
    // Ended while it asks, it ends without its window and without touching the file.
    QVERIFY(endGracefully(*copy));
    QVERIFY(lock.release());
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(session.dataFolder()).entryList(QDir::Files | QDir::Hidden), folderBefore);
    const QByteArray log = readAll(session.log());
    QCOMPARE(linesWith(log, "new Database"), 0);
    QCOMPARE(linesWith(log, "invalid Database"), 0);
}

ZELMO_TEST_MAIN(TestProgramStart)

void TestProgramStart::terminationDuringTheStartEndsWell()
{
    // The desktop may end a copy at any moment of its start. Once the copy
    // listens for later ones, TERM must close it through the close protocol
    // (exit code 0), never kill it; a few rounds give the early moments a chance.
    for (int round = 0; round < 5; ++round) {
        Session session;
        QVERIFY(session.ok);
        auto first = session.start({});
        QVERIFY(first->waitForStarted());
        QVERIFY(waitForServer(session, *first));
        QVERIFY2(endGracefully(*first), qPrintable(QStringLiteral("round %1").arg(round)));
    }
    // Right after the process started: it must end, whichever stage the signal meets.
    Session session;
    QVERIFY(session.ok);
    auto early = session.start({});
    QVERIFY(early->waitForStarted());
    early->terminate();
    QVERIFY(early->waitForFinished(startMs));
}

void TestProgramStart::terminationWithTheLanguageDialogOpenEndsWell()
{
    // A first start asks for the language before the main window is shown.
    Session session(false);
    QVERIFY(session.ok);
    auto first = session.start({});
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForLog(session, *first, "first start: asking for the language"));
    QVERIFY(endGracefully(*first));
    QVERIFY(readAll(session.log()).contains("ending on a termination signal"));
}

#include "tst_ProgramStart.moc"
