#include "ZelmoTest.h"

#include "../exchange/helper_ImportRun.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "app/EndOnSignal.h"
#include "app/TrainerWindow.h"
#include "competition/WertungListeDB.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "helper_AppFixture.h"
#include "helper_ProgramWindow.h"
#include "net/HttpUpdateChecker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

/** The ordinary wait of these tests: long, so that a wait that goes on after the end is plain. */
const int kUsualWait = 30000;

using Window = ProgramWindow;

/** An entry list for the rule book of 2024 with one single rider of the club. */
QByteArray entryList(const QString &club, const QString &sheetName, const QString &first, const QString &last)
{
    Entry entry;
    entry.club = club;
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    EntryPerson rider;
    rider.first = first;
    rider.last = last;
    rider.licence = QStringLiteral("10012345678");
    entry.athletes << rider;
    entry.exercises = QStringList { "1001a", "1002a" };
    return entryListXml({ entry }, QStringLiteral("01.01.2024"));
}

/**
 * The desktop ends the program (a logout, a shutdown) that many milliseconds
 * from now: a SIGTERM from outside, caught by the program's own handler.
 * Afterwards the signal's byte is taken from the socket the program's event
 * loop would read it from.
 */
class TerminationLater
{
public:
    explicit TerminationLater(int afterMs)
        : m_thread([afterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            ::kill(::getpid(), SIGTERM);
        })
    { }
    ~TerminationLater() { arrived(); }
    Q_DISABLE_COPY(TerminationLater)

    /** Waits for the signal to be sent and caught; whether its byte came. */
    bool arrived()
    {
        if (m_thread.joinable()) {
            m_thread.join();
            pollfd socket { terminationSignalSocket(), POLLIN, 0 };
            char byte = 0;
            m_arrived = ::poll(&socket, 1, 5000) == 1 && ::read(socket.fd, &byte, 1) == 1;
        }
        return m_arrived;
    }

private:
    std::thread m_thread;
    bool m_arrived = false;
};

/** The sheets the data file holds, read as another program would. */
QStringList sheetsInFile()
{
    WertungListeDB reader;
    QueryResult rows;
    QStringList names;
    if (!reader.open(dataFilePath()) || !reader.select("SELECT WbName FROM starter ORDER BY WbName;", rows))
        return { QStringLiteral("(unreadable)") };
    for (const QStringList &row : qAsConst(rows.rows))
        names << row.value(0);
    return names;
}

} // namespace

/**
 * The program is ended from outside (SIGTERM, caught as the program catches
 * it) while it waits for another program's lock on its data file.
 */
class TestEndDuringAWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endDuringTheStartsWaitEndsTheStartAtOnce();
    void endDuringTheImportsWaitEndsItAtOnce();
    void endBetweenTheImportsWaitsStopsItAtItsNextRecord();
    void burstOfSignalsNeverBlocksTheHandler();

private:
    std::unique_ptr<PackFolder> m_packs;
    std::unique_ptr<ManualTime> m_time;
};

void TestEndDuringAWait::initTestCase()
{
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    actAsTheTrainingProgram();
    catchTerminationSignals();
    QVERIFY(terminationSignalSocket() >= 0);
}

void TestEndDuringAWait::init()
{
    m_time = std::make_unique<ManualTime>(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
    QFile::remove(dataFilePath());
    QVERIFY(QDir().mkpath(QFileInfo(dataFilePath()).path()));
}

void TestEndDuringAWait::cleanup()
{
    TuvoWait::forgetEndFromOutside();
    TuvoProps::instance()->setDB(nullptr);
    m_time.reset();
}

void TestEndDuringAWait::endDuringTheStartsWaitEndsTheStartAtOnce()
{
    announceSqlFailures();
    {
        WertungListeDB writer;
        QVERIFY(writer.open(dataFilePath()));
    }
    const QByteArray before = bytesOf(dataFilePath());
    const UsualWait wait(kUsualWait);
    // Another program holds the file from before the start; the window that says the program waits is up.
    ExclusiveLock lock(dataFilePath());
    QVERIFY(lock.held);
    RecordingResponder boxes;
    std::unique_ptr<Window> window;
    qint64 took = 0;
    {
        TerminationLater end(3 * TuvoDB::clickWaitMs);
        took = millisecondsOf([&window] { window = std::make_unique<Window>(); });
        QVERIFY(end.arrived());
    }
    QVERIFY2(took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
    // Ended as the waiting window's Beenden ends it: nobody is asked to try again, the file is left as it was.
    QVERIFY(window->endedAtStart());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!window->database().isOpen());
    QVERIFY(lock.release());
    QCOMPARE(bytesOf(dataFilePath()), before);
}

void TestEndDuringAWait::endDuringTheImportsWaitEndsItAtOnce()
{
    announceSqlFailures();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("Meldung Beta.xml"));
    QVERIFY(writeBytes(first,
        entryList(
            QStringLiteral("RV Beta"), QStringLiteral("Kür Berta"), QStringLiteral("Berta"), QStringLiteral("Birke"))));
    const QString second = folder.filePath(QStringLiteral("Meldung Gamma.xml"));
    QVERIFY(writeBytes(second,
        entryList(QStringLiteral("RV Gamma"), QStringLiteral("Kür Carla"), QStringLiteral("Carla"),
            QStringLiteral("Cramer"))));
    const UsualWait wait(kUsualWait);
    Window window;
    QVERIFY(!window.endedAtStart());

    RecordingResponder boxes;
    ModalDriver driver;
    driver.then([](QWidget *chooser) { QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok"))); });
    // As the user confirms the second file, another program begins to write; the desktop ends the program while
    // the import waits for it.
    std::unique_ptr<WriterLock> other;
    std::unique_ptr<TerminationLater> end;
    QElapsedTimer run;
    driver.then([&](QWidget *chooser) {
        other = std::make_unique<WriterLock>(dataFilePath());
        QVERIFY(other->held);
        end = std::make_unique<TerminationLater>(3 * TuvoDB::clickWaitMs);
        run.start();
        QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
    });
    window.processImportRequest({ first, second });
    const qint64 took = run.isValid() ? run.elapsed() : -1;
    QCOMPARE(driver.handled(), 2);
    QVERIFY(end && end->arrived());
    QVERIFY2(took >= 0 && took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
    // The run that waited stopped, and says why.
    QVERIFY(!boxes.requests.isEmpty());
    QVERIFY2(boxes.last().text.contains(TuvoDB::inUseText()), qPrintable(boxes.last().text));
    // What the first run stored stays; nothing of the second is in the file.
    QVERIFY(other->release());
    QCOMPARE(sheetsInFile(), QStringList { QStringLiteral("Kür Berta") });
}

void TestEndDuringAWait::endBetweenTheImportsWaitsStopsItAtItsNextRecord()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Files named by a second copy: a list of six clubs of a rider each, then another list.
    QList<Entry> entries;
    const QStringList trees { "Ahorn", "Birke", "Eiche", "Esche", "Linde", "Ulme" };
    for (int i = 0; i < trees.size(); ++i) {
        Entry entry;
        entry.club = QStringLiteral("RV ") + trees.at(i);
        entry.federation = QStringLiteral("BAY");
        entry.sheetName = QStringLiteral("Kür %1").arg(i);
        EntryPerson rider;
        rider.first = QStringLiteral("Rita%1").arg(i);
        rider.last = QStringLiteral("Rad");
        rider.licence = QStringLiteral("10012345678");
        entry.athletes << rider;
        entry.exercises = QStringList { "1001a", "1002a" };
        entries << entry;
    }
    const QString first = folder.filePath(QStringLiteral("Meldung Nummern.xml"));
    QVERIFY(writeBytes(first, entryListXml(entries, QStringLiteral("01.01.2024"))));
    const QString second = folder.filePath(QStringLiteral("Meldung Gamma.xml"));
    QVERIFY(writeBytes(second,
        entryList(QStringLiteral("RV Gamma"), QStringLiteral("Kür Carla"), QStringLiteral("Carla"),
            QStringLiteral("Cramer"))));
    Window window;
    QVERIFY(!window.endedAtStart());

    RecordingResponder boxes;
    ModalDriver driver;
    // The first file's chooser only: the second one must not open.
    driver.then([](QWidget *chooser) { QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok"))); });
    // The desktop ends the program as the second club is stored: between two waits, no event loop turns. A third
    // copy has just named another file, which waits in the queue.
    const QString third = folder.filePath(QStringLiteral("Meldung Delta.xml"));
    QVERIFY(writeBytes(third,
        entryList(
            QStringLiteral("RV Delta"), QStringLiteral("Kür Dora"), QStringLiteral("Dora"), QStringLiteral("Dachs"))));
    int clubs = 0;
    connect(&window.database(), &AddressDB::signalVereinChanged, this, [&clubs, &window, &third] {
        if (++clubs != 2)
            return;
        window.processImportRequest({ third });
        QCOMPARE(::raise(SIGTERM), 0);
    });
    window.processImportRequest({ first, second });
    disconnect(&window.database(), nullptr, this, nullptr);
    QCOMPARE(driver.handled(), 1);
    QVERIFY(takeTerminationSignals(terminationSignalSocket()));
    QCOMPARE(clubs, 2);
    // The run stopped after the club under way and said so, with what it kept.
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Das Programm wird beendet.")), qPrintable(boxes.last().text));
    QVERIFY2(
        boxes.last().text.contains(QStringLiteral("<b>2 neue</b> Vereine übernommen")), qPrintable(boxes.last().text));
    QCOMPARE(storedRows("vereine"), 2);
    QCOMPARE(storedRows("sportler"), 0);
    QCOMPARE(sheetsInFile(), QStringList());
}

void TestEndDuringAWait::burstOfSignalsNeverBlocksTheHandler()
{
    // Far more signals than the socket holds bytes, while no event loop reads it (a program busy in an import).
    std::atomic<bool> done { false };
    std::thread burst([&done] {
        for (int i = 0; i < 20000; ++i)
            ::raise(SIGTERM);
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool blocked = !done;
    // A handler that waits for room is freed, so that the test ends either way.
    while (!done) {
        pollfd socket { terminationSignalSocket(), POLLIN, 0 };
        char bytes[4096];
        if (::poll(&socket, 1, 10) == 1 && ::read(socket.fd, bytes, sizeof bytes) < 0)
            break;
    }
    burst.join();
    QVERIFY2(!blocked, "the signal handler waited for room in the socket");
    // One read takes them all, and a read of the empty socket does not wait.
    QVERIFY(takeTerminationSignals(terminationSignalSocket()));
    QVERIFY(!takeTerminationSignals(terminationSignalSocket()));
    QVERIFY(TuvoWait::endingFromOutside());
}

ZELMO_TEST_MAIN(TestEndDuringAWait)
#include "tst_EndDuringAWait.moc"
