/*
 * Tests JudgingSession, which holds the sheet, the scorer and the routine clock of one judging
 * screen. Each test builds a Session on a JudgingFile, moves the current row, enters marks through
 * the session, and checks the state, the colour of the marks, the signals and what reached the
 * file. Many tests hold the file under a lock, either another program's or a write on this
 * connection. ManualTime runs the store retries without real waiting. Under such a lock, loads,
 * deletes and stores must give up within kBound, keep the inputs pending, and reach the file once
 * the lock ends. Later tests cover the logging of refusals, the store at the end, and printing on
 * a held file.
 */
#include "ZelmoTest.h"
#include "helper_RetryRounds.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingSession.h"
#include "judging/RoutineClock.h"
#include "sheets/ACCompetitorSheet.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

/** The exercises of slots 1 to 10; the other slots stay empty. */
const QStringList kTenSlots { "1001a", "1001b", "1002a", "1018a", "1020a", "1101a", "1205a", "1001a", "1002a",
    "1018a" };

/** A session on a sheet with a silent routine clock, as the judging screen holds one. */
struct Session
{
    // The session uses the given connection, or the file's own when none is given.
    Session(JudgingFile &data, int sheet, int startnummer = 0, Kampfgericht gericht = 0, WertungListeDB *db = nullptr)
        : clock(false), session(db ? db : &data.file.db, &data.book, gericht, 0)
    {
        session.setClock(&clock);
        // The clock's events reach the session as the judging screen passes them on.
        QObject::connect(&clock, &RoutineClock::minute, &session, &JudgingSession::minute);
        QObject::connect(&clock, &RoutineClock::Achtung, &session, &JudgingSession::achtung);
        QObject::connect(&clock, &RoutineClock::stopped, &session, &JudgingSession::routineStopped);
        // The scorer is set to StateNew before the first load. The result of that load is kept, so
        // a test can check a load that was refused while the session was being built.
        session.scorer()->setState(ACJudgementData::StateNew);
        loaded = session.load(sheet, startnummer, 0);
    }

    /** From any row to the finish request: the E row, then next. */
    void requestFinish()
    {
        // On the E row, next does not move: as nextOnTheERowRequestsTheFinish shows, it puts the
        // judgement in StateWaiting and leaves the row at 31.
        session.setCurrentRow(JudgementScorer::ERow);
        session.stepUebung(true);
    }

    // Declared before the session, so the session is destroyed first while the clock it was given
    // still exists.
    RoutineClock clock;
    JudgingSession session;
    bool loaded = false;
};

/**
 * A wait that must not happen: ten times a click's wait, far below the usual
 * wait of the tests that bound it (a HeldFileWait).
 */
const qint64 kBound = 10 * TuvoDB::clickWaitMs;

/** The lines of the judging and SQL logs written while it lives. */
class JudgingLogLines
{
public:
    // Turns on the debug output of zelmo.judging, clears what an earlier object kept, and installs
    // keep, saving the handler it replaces.
    JudgingLogLines()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zelmo.judging.debug=true"));
        lines().clear();
        previous() = qInstallMessageHandler(keep);
    }
    // Puts back the handler that was there before, so the log stops being kept when this object
    // ends.
    ~JudgingLogLines() { qInstallMessageHandler(previous()); }
    Q_DISABLE_COPY(JudgingLogLines)

    /** How many lines start with the text. */
    static int count(const QString &start)
    {
        // Counts by prefix, so a line that carries varying detail after a fixed start is still
        // matched.
        return int(std::count_if(
            lines().cbegin(), lines().cend(), [&start](const QString &line) { return line.startsWith(start); }));
    }

private:
    // Function-local statics, because keep must be a plain function pointer with no object through
    // which to reach its state.
    static QStringList &lines()
    {
        static QStringList kept;
        return kept;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Only the two categories are kept. Every message is passed on to the earlier handler, so
        // the test's usual output handling still sees it.
        if (qstrcmp(context.category, "zelmo.judging") == 0 || qstrcmp(context.category, "zelmo.sql") == 0)
            lines().append(message);
        if (previous())
            previous()(type, context, message);
    }
};

/** Prints the session's judgement to a PDF file in the folder; the pages printed, or what printJudgement answered. */
int printToPdf(JudgingSession &session, const QTemporaryDir &dir)
{
    // Prints at high resolution into wertung.pdf in the folder.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("wertung.pdf")));
    QPainter painter(&printer);
    // Gives −2 when the painter cannot start on the printer, which keeps that case apart from
    // whatever printJudgement returns.
    return painter.isActive() ? session.printJudgement(&painter) : -2;
}

} // namespace

class TestJudgingSession : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh file holding one ten-slot sheet, so row counts start at zero; cleanup
    // drops the file again.
    void init();
    void cleanup();

    void newJudgementOnTheARow();
    void stepUebung_data();
    void stepUebung();
    void nextOnTheERowRequestsTheFinish();
    void minuteMarks_data();
    void minuteMarks();
    void warningColour();
    void storedJudgementLoadedClosedWithItsSheet();
    void loadingRefusedWhileRunning();
    void loadRefusedWhenTheFileCannotGiveIt_data();
    void loadRefusedWhenTheFileCannotGiveIt();
    void firstLoadRefusedLeavesNothingToScore();
    void loadRefusedWhileInputsAreNotStored();
    void competitionThatCannotBeReadIsNotTaken();
    void judgementOfAnotherStartNumberRefused();
    void correctionReopensAndStores();
    void printableOnlyWhenClosed();
    void deleteNewJudgementEndsWithoutQuestion();
    void deleteStoredJudgementAsksAndRemovesIt();
    void deleteWithAJuryStartsANewJudgement();
    void deleteOfACompetitionJudgementTakesBothStepsOrNone_data();
    void deleteOfACompetitionJudgementTakesBothStepsOrNone();
    void failedDeleteKeepsTheJudgement();
    void deletedUnstoredJudgementIsNotStoredLater();
    void readOnlyFileKeepsTheStoreFailure();
    void failedStoreKeptUntilAStoreSucceeds();
    void refusedStoreReachesTheFileOnceFree_data();
    void refusedStoreReachesTheFileOnceFree();
    void storeWaitsForAWriteOfThisProgram_data();
    void storeWaitsForAWriteOfThisProgram();
    void refusedStoresAreLoggedOnce();
    void retriesUnderAnyLockStopBeforeTheyWrite_data();
    void retriesUnderAnyLockStopBeforeTheyWrite();
    void storeAtTheEndWaitsTheUsualWait_data();
    void storeAtTheEndWaitsTheUsualWait();
    void printOnAHeldFile_data();
    void printOnAHeldFile();

private:
    /** A judgement of the sheet with one X, closed and stored; its ID. */
    int judgeAndClose(int sheet);

    // Recreated before each test by init and released by cleanup.
    std::unique_ptr<JudgingFile> m_data;
    int m_sheet = 0;
};

void TestJudgingSession::init()
{
    m_data = std::make_unique<JudgingFile>();
    QVERIFY(m_data->ready);
    m_sheet = m_data->addSheet(kTenSlots, 0, QStringLiteral("Kür"));
    QVERIFY(m_sheet > 0);
}

void TestJudgingSession::cleanup()
{
    m_data.reset();
}

// Steps to row 1 and enters two X there, a deduction of 2 × 20 = 40, then requests the finish and
// closes. The Session ends with this function, so a later Session has to load the stored judgement
// from the file.
int TestJudgingSession::judgeAndClose(int sheet)
{
    Session s(*m_data, sheet);
    s.session.stepUebung(true);
    s.session.stepX(true);
    s.session.stepX(true);
    s.requestFinish();
    s.session.abschliessen();
    return s.session.state() == ACJudgementData::StateClosed ? s.session.judgement().ID : -1;
}

void TestJudgingSession::newJudgementOnTheARow()
{
    const int sheet = m_data->addSheet({ "1001a", "1020a" }, 0, QStringLiteral("Pflicht"));
    Session s(*m_data, sheet, 17);
    QVERIFY(s.loaded);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateNew));
    QVERIFY(!s.session.isEdited());
    QCOMPARE(s.session.judgement().WbID, sheet);
    QCOMPARE(s.session.judgement().Startnummer, 17);
    QCOMPARE(s.session.sheet()->competitor.ID, sheet);
    QCOMPARE(s.session.currentRow(), 0);
    // White as long as neither a warning nor minute 5 has changed the colour.
    QCOMPARE(s.session.markBackground(), QColor(Qt::white));
    // Loading a sheet stores nothing; only a mark or the finish does.
    QCOMPARE(m_data->file.countRows("wertung"), 0);
}

void TestJudgingSession::stepUebung_data()
{
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("announced");

    // Rows are 0 for the A row, 1 to 30 for the slots and 31 for the E row.
    QTest::newRow("A row to the first exercise") << kTenSlots << 0 << true << 1 << true;
    QTest::newRow("next exercise") << kTenSlots << 4 << true << 5 << true;
    QTest::newRow("last exercise to the E row") << kTenSlots << 10 << true << 31 << true;
    QTest::newRow("E row back to the last exercise") << kTenSlots << 31 << false << 10 << true;
    QTest::newRow("first exercise back to the A row") << kTenSlots << 1 << false << 0 << true;
    QTest::newRow("back on the A row does nothing") << kTenSlots << 0 << false << 0 << false;
    // From slot 1 forward, the empty slots 2 and 3 are passed over, landing on slot 4.
    QTest::newRow("empty slots skipped forwards")
        << QStringList({ "1001a", "", "", "1002a" }) << 1 << true << 4 << true;
    QTest::newRow("empty slots skipped backwards")
        << QStringList({ "1001a", "", "", "1002a" }) << 4 << false << 1 << true;
    // With slot 1 empty, going back from slot 2 lands on the A row.
    QTest::newRow("empty first slot: back to the A row") << QStringList({ "", "1001a" }) << 2 << false << 0 << true;
    // All 30 slots filled: the last exercise row leads to the E row.
    QTest::newRow("full sheet: slot 30 to the E row")
        << QStringList(QVector<QString>(30, QStringLiteral("1001a")).toList()) << 30 << true << 31 << true;
}

void TestJudgingSession::stepUebung()
{
    QFETCH(QStringList, exercises);
    QFETCH(int, from);
    QFETCH(bool, plus);
    QFETCH(int, to);
    QFETCH(bool, announced);
    Session s(*m_data, m_data->addSheet(exercises));
    s.session.setCurrentRow(from);
    // The spy is made after setCurrentRow, so only the step is counted.
    QSignalSpy current(&s.session, &JudgingSession::currentUebung);
    s.session.stepUebung(plus);
    QCOMPARE(s.session.currentRow(), to);
    QCOMPARE(current.size(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(current.first().at(0).toInt(), to);
    // Moving between rows never starts the judgement.
    QCOMPARE(s.session.state(), int(ACJudgementData::StateNew));
}

void TestJudgingSession::nextOnTheERowRequestsTheFinish()
{
    ManualTime time;
    Session s(*m_data, m_sheet);
    // The clock starts at 75. After ManualTime advances 5000 ms, closing reads 80, which shows the
    // total counts whole seconds.
    s.clock.start(75);
    s.session.setCurrentRow(31);
    QSignalSpy current(&s.session, &JudgingSession::currentUebung);
    s.session.stepUebung(true);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateWaiting));
    QVERIFY(s.session.isEdited());
    QCOMPARE(current.size(), 0);
    QCOMPARE(s.session.currentRow(), 31);
    QCOMPARE(s.session.judgement().times.total, 75);
    // Only the finish stores a judgement without faults, then with its routine time.
    QCOMPARE(m_data->file.countRows("wertung"), 0);
    time.advance(5000);
    s.session.abschliessen();
    QCOMPARE(s.session.state(), int(ACJudgementData::StateClosed));
    // Closing stops the routine clock.
    QVERIFY(!s.clock.isRunning());
    QCOMPARE(s.session.judgement().times.total, 80);
    QCOMPARE(m_data->file.column(QStringLiteral("SELECT total FROM zeiten;")), QStringList { "80" });
}

void TestJudgingSession::minuteMarks_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("recorded");
    // Minutes 1 to 4 keep the white background; minute 5 and later turn it red.
    QTest::newRow("minute 1") << 1 << "#ffffff" << true;
    QTest::newRow("minute 4") << 4 << "#ffffff" << true;
    QTest::newRow("minute 5") << 5 << "#ffb8b8" << true;
    QTest::newRow("minute 6") << 6 << "#ffb8b8" << true;
    QTest::newRow("minute 7") << 7 << "#ffb8b8" << false;
}

void TestJudgingSession::minuteMarks()
{
    QFETCH(int, minute);
    QFETCH(QString, colour);
    QFETCH(bool, recorded);
    Session s(*m_data, m_sheet);
    // Row 7 is current, so a recorded minute mark holds 7.
    s.session.setCurrentRow(7);
    QSignalSpy background(&s.session, &JudgingSession::markBackgroundChanged);
    s.session.minute(minute);
    QCOMPARE(s.session.markBackground().name(), colour);
    // The background signal fires only when the colour actually changes, which happens from minute
    // 5 on.
    QCOMPARE(background.size(), minute >= 5 ? 1 : 0);
    const ACJudgementTimes &times = s.session.judgement().times;
    // Only marks 1 to 6 exist, so minute 7 changes the colour but records no mark.
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(int(times.mark(k)), recorded && k == minute ? 7 : 0);
    // Nothing of it is stored before the judgement is.
    QCOMPARE(m_data->file.countRows("zeiten"), 0);
}

void TestJudgingSession::warningColour()
{
    Session s(*m_data, m_sheet);
    QSignalSpy background(&s.session, &JudgingSession::markBackgroundChanged);
    // The warning turns the marks yellow and announces it once.
    s.session.achtung();
    QCOMPARE(s.session.markBackground(), QColor(Qt::yellow));
    QCOMPARE(background.size(), 1);
    // A new sheet starts white again.
    QVERIFY(s.session.load(m_sheet, 0, 0));
    QCOMPARE(s.session.markBackground(), QColor(Qt::white));
}

void TestJudgingSession::storedJudgementLoadedClosedWithItsSheet()
{
    const int other = m_data->addSheet({ "1002a", "1018a" }, 0, QStringLiteral("Zweite"));
    const int id = judgeAndClose(other);
    QVERIFY(id > 0);

    Session s(*m_data, m_sheet);
    QSignalSpy summaries(s.session.scorer(), &JudgementScorer::summaryChanged);
    // Loading by judgement ID takes the judgement's own sheet, here other, not the sheet ID passed
    // in. The judgement comes back closed and sends one summary.
    QVERIFY(s.session.load(m_sheet, 5, id));
    QCOMPARE(s.session.sheet()->competitor.ID, other);
    QCOMPARE(s.session.judgement().ID, id);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateClosed));
    QCOMPARE(s.session.judgement().marks[1].X, uint8_t(2));
    QCOMPARE(summaries.size(), 1);
    const auto summary = summaries.last().at(0).value<JudgementSummary>();
    QCOMPARE(summary.xText, QStringLiteral("2"));
    // 2 X × 20 = 40 off, shown next to the stored deduction of 40.
    QCOMPARE(summary.resultText, QStringLiteral("4,10"));
    QCOMPARE(m_data->storedInt(QStringLiteral("AbzugAusf"), id), 40);
}

void TestJudgingSession::loadingRefusedWhileRunning()
{
    const int other = m_data->addSheet({ "1002a" });
    Session s(*m_data, m_sheet);
    QSignalSpy loaded(&s.session, &JudgingSession::sheetLoaded);
    s.session.stepX(true);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateRunning));
    // A running judgement refuses a new load: it keeps its sheet and its mark, and sheetLoaded
    // stays silent.
    QVERIFY(!s.session.load(other, 0, 0));
    QCOMPARE(s.session.sheet()->competitor.ID, m_sheet);
    QCOMPARE(s.session.judgement().marks[0].X, uint8_t(1));
    QCOMPARE(loaded.size(), 0);
}

void TestJudgingSession::loadRefusedWhenTheFileCannotGiveIt_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("storedJudgement");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("reason");
    // The in-use text is expected for a held file whether or not a stored judgement is asked for.
    const QString inUse = TuvoDB::inUseText();
    QTest::newRow("new judgement, file held") << true << false << false << inUse;
    QTest::newRow("stored judgement, file held") << true << true << false << inUse;
    QTest::newRow("sheet missing") << false << false << true << "Der Wertungsbogen ist nicht in der Datendatei.";
    QTest::newRow("judgement missing") << false << true << true << "Die Wertung ist nicht in der Datendatei.";
}

void TestJudgingSession::loadRefusedWhenTheFileCannotGiveIt()
{
    QFETCH(bool, held);
    QFETCH(bool, storedJudgement);
    QFETCH(bool, missing);
    QFETCH(QString, reason);
    // longWait makes the file wait long for a lock, so a load that ends within kBound shows it did
    // not wait for the lock.
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int first = data.addSheet(kTenSlots, 0, QStringLiteral("Erster"));
    const int other = data.addSheet({ "1205a" }, 0, QStringLiteral("Zweiter"));
    // A closed judgement of the second sheet; its ID is loaded in the storedJudgement cases.
    const int stored = data.file.addJudgement(other, 0, 9, 0, ACJudgementData::StateClosed, 0, 60);
    QVERIFY(first > 0 && other > 0 && stored > 0);
    Session s(data, first, 3);
    QVERIFY(s.loaded);
    QSignalSpy loaded(&s.session, &JudgingSession::sheetLoaded);
    QSignalSpy summaries(s.session.scorer(), &JudgementScorer::summaryChanged);

    std::unique_ptr<ExclusiveLock> lock;
    if (held) {
        lock = std::make_unique<ExclusiveLock>(data.file.path());
        QVERIFY(lock->held);
    }
    // An ID 100 past the real one names a sheet or judgement that is not in the file.
    const int sheetId = missing && !storedJudgement ? other + 100 : other;
    const int judgementId = !storedJudgement ? 0 : missing ? stored + 100 : stored;
    bool result = true;
    const qint64 took = millisecondsOf([&] { result = s.session.load(sheetId, 5, judgementId); });
    QVERIFY(!result);
    QVERIFY2(took < kBound, qPrintable(QString::number(took)));
    QCOMPARE(s.session.failureText(), reason);
    // The session shows what it showed: no sheet and no judgement of an empty or foreign record.
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(summaries.size(), 0);
    // The session still holds the first sheet and its new judgement with start number 3.
    QVERIFY(s.session.hasSheet());
    QCOMPARE(s.session.sheet()->competitor.ID, first);
    QCOMPARE(s.session.sheet()->competitor.name, QStringLiteral("Erster"));
    QCOMPARE(s.session.judgement().WbID, first);
    QCOMPARE(s.session.judgement().Startnummer, 3);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateNew));

    // Once the file gives it, the same load goes through.
    if (held) {
        // After the release, the same arguments load the other sheet and clear the failure text.
        QVERIFY(lock->release());
        QVERIFY(s.session.load(sheetId, 5, judgementId));
        QVERIFY(s.session.failureText().isEmpty());
        QCOMPARE(s.session.sheet()->competitor.ID, other);
        QCOMPARE(s.session.state(), int(storedJudgement ? ACJudgementData::StateClosed : ACJudgementData::StateNew));
    }
}

void TestJudgingSession::firstLoadRefusedLeavesNothingToScore()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kTenSlots);
    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    QElapsedTimer clock;
    clock.start();
    // Building the session runs the first load under the lock, and that must also end within
    // kBound.
    Session s(data, sheet);
    QVERIFY2(clock.elapsed() < kBound, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!s.loaded);
    QVERIFY(!s.session.hasSheet());
    QCOMPARE(s.session.failureText(), TuvoDB::inUseText());
    // Nothing to score: marks and a judgement from elsewhere are refused.
    s.session.stepUebung(true);
    s.session.stepX(true);
    QCOMPARE(s.session.judgement().marks[0].X, uint8_t(0));
    QCOMPARE(s.session.state(), int(ACJudgementData::StateNew));
    ACJudgementData foreign;
    foreign.WbID = sheet;
    foreign.marks[2].X = 1;
    // With no sheet, a judgement from elsewhere is refused too, and nothing is left waiting to be
    // stored.
    QVERIFY(!s.session.takeOver(foreign));
    QVERIFY(!s.session.storePending());
    QVERIFY(lock.release());
    QCOMPARE(data.file.countRows("wertung"), 0);
}

void TestJudgingSession::loadRefusedWhileInputsAreNotStored()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kTenSlots);
    const int other = data.addSheet({ "1002a" });
    // Court 1, as used in the later delete tests.
    Session s(data, sheet, 0, 1);
    s.session.stepX(true);
    s.requestFinish();
    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    // Closing under the lock still closes in memory, but the store failed, so it stays pending.
    s.session.abschliessen();
    QCOMPARE(s.session.state(), int(ACJudgementData::StateClosed));
    QVERIFY(s.session.storePending());

    // The closed judgement is not in the file yet: no other sheet takes its place.
    QVERIFY(!s.session.load(other, 2, 0));
    // The failure text starts with the store notice, followed by the in-use text.
    QCOMPARE(
        s.session.failureText(), QStringLiteral("Wertung konnte nicht gespeichert werden: ") + TuvoDB::inUseText());
    QCOMPARE(s.session.sheet()->competitor.ID, sheet);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateClosed));

    QVERIFY(lock.release());
    // Once the file is free, the load first stores the closed judgement (State 4 in the file),
    // then takes the other sheet.
    QVERIFY(s.session.load(other, 2, 0));
    QCOMPARE(s.session.sheet()->competitor.ID, other);
    QCOMPARE(data.file.column(QStringLiteral("SELECT State FROM wertung WHERE WbID = %1;").arg(sheet)),
        QStringList { QStringLiteral("4") });
}

void TestJudgingSession::competitionThatCannotBeReadIsNotTaken()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int competition = data.file.addCompetition(QStringLiteral("Pokal"));
    QVERIFY(competition > 0);
    Session s(data, data.addSheet(kTenSlots), 4, 1);
    {
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        bool taken = true;
        // setWettID reads the competition from the file. Under the lock it gives up within kBound
        // and leaves WettID at 0.
        const qint64 took = millisecondsOf([&] { taken = s.session.setWettID(competition); });
        QVERIFY(!taken);
        QVERIFY2(took < kBound, qPrintable(QString::number(took)));
        QCOMPARE(s.session.failureText(), TuvoDB::inUseText());
        QCOMPARE(s.session.judgement().WettID, 0);
    }
    QVERIFY(s.session.setWettID(competition));
    QCOMPARE(s.session.judgement().WettID, competition);
    // Taking the competition also sets the sheet class's current competition. That setting is
    // shared by all sheets, so the next line resets it for later tests.
    QCOMPARE(ACCompetitorSheet::currentCompetition().Name, QStringLiteral("Pokal"));
    ACCompetitorSheet::setCurrentCompetition(Competition());
}

void TestJudgingSession::judgementOfAnotherStartNumberRefused()
{
    Session s(*m_data, m_sheet, 4);
    QSignalSpy full(&s.session, &JudgingSession::fullWertung);
    ACJudgementData foreign;
    foreign.WbID = m_sheet;
    foreign.Startnummer = 5;
    foreign.State = ACJudgementData::StateRunning;
    foreign.marks[3].S = 2;
    // A different start number is refused. The session answers with one fullWertung carrying its
    // own judgement with start number 4, and keeps its state and marks.
    QVERIFY(!s.session.takeOver(foreign));
    QCOMPARE(full.size(), 1);
    QCOMPARE(full.first().at(0).value<Wertung_t>().Startnummer, 4);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateNew));
    QCOMPARE(s.session.judgement().marks[3].S, uint8_t(0));

    foreign.Startnummer = 4;
    QSignalSpy states(s.session.scorer(), &JudgementScorer::stateChanged);
    // A matching start number takes over the marks and the running state, announces the state
    // once, and stores nothing.
    QVERIFY(s.session.takeOver(foreign));
    QCOMPARE(full.size(), 1);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateRunning));
    QCOMPARE(states.size(), 1);
    QCOMPARE(s.session.judgement().marks[3].S, uint8_t(2));
    QCOMPARE(m_data->file.countRows("wertung"), 0);

    // A running judgement takes nothing over, whatever its start number.
    QVERIFY(!s.session.takeOver(foreign));
    QCOMPARE(full.size(), 2);
}

void TestJudgingSession::correctionReopensAndStores()
{
    Session s(*m_data, m_sheet);
    s.session.stepStrich(true);
    s.requestFinish();
    s.session.abschliessen();
    QCOMPARE(s.session.state(), int(ACJudgementData::StateClosed));
    const int id = s.session.judgement().ID;
    QCOMPARE(m_data->storedInt(QStringLiteral("State"), id), 4);

    // Reopening without a row moves the judgement from closed to waiting, and stores State 3.
    s.session.freigeben();
    QCOMPARE(s.session.state(), int(ACJudgementData::StateWaiting));
    QCOMPARE(m_data->storedInt(QStringLiteral("State"), id), 3);
}

void TestJudgingSession::printableOnlyWhenClosed()
{
    Session s(*m_data, m_sheet);
    // Not printable while new, running or waiting; only closing makes it printable.
    QVERIFY(!s.session.isPrintable());
    s.session.stepX(true);
    QVERIFY(!s.session.isPrintable());
    s.requestFinish();
    QVERIFY(!s.session.isPrintable());
    s.session.abschliessen();
    QVERIFY(s.session.isPrintable());
}

void TestJudgingSession::deleteNewJudgementEndsWithoutQuestion()
{
    Session s(*m_data, m_sheet);
    // The file's bytes are read before the delete, to show it wrote nothing.
    const QByteArray before = [this] {
        QFile file(m_data->file.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QSignalSpy ended(&s.session, &JudgingSession::ended);
    // A judgement never stored is deleted without a question and ends the session in
    // StateBrokenOff.
    QVERIFY(!s.session.deleteNeedsQuestion());
    QVERIFY(s.session.deleteJudgement());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateBrokenOff));
    QFile file(m_data->file.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestJudgingSession::deleteStoredJudgementAsksAndRemovesIt()
{
    Session s(*m_data, m_sheet);
    s.session.stepWelle(true);
    const int id = s.session.judgement().ID;
    QVERIFY(id > 0);
    // A stored judgement needs the question; deleting it removes its row and ends the session.
    QVERIFY(s.session.deleteNeedsQuestion());
    QSignalSpy ended(&s.session, &JudgingSession::ended);
    QVERIFY(s.session.deleteJudgement());
    QCOMPARE(m_data->file.countRows("wertung"), 0);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateBrokenOff));
    QCOMPARE(ended.size(), 1);
}

void TestJudgingSession::deleteWithAJuryStartsANewJudgement()
{
    // Start number 8 and court 2.
    Session s(*m_data, m_sheet, 8, 2);
    s.session.stepWelle(true);
    QVERIFY(s.session.judgement().ID > 0);
    QSignalSpy ended(&s.session, &JudgingSession::ended);
    // With a court set, the delete removes the row but does not end the session. A new judgement
    // of the same sheet, start number and court follows, where the tests with court 0 end the
    // session.
    QVERIFY(s.session.deleteJudgement());
    QCOMPARE(ended.size(), 0);
    QCOMPARE(m_data->file.countRows("wertung"), 0);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateNew));
    QCOMPARE(s.session.judgement().ID, 0);
    QCOMPARE(s.session.judgement().WbID, m_sheet);
    QCOMPARE(s.session.judgement().Startnummer, 8);
    QCOMPARE(s.session.judgement().Gericht, 2);
}

void TestJudgingSession::deleteOfACompetitionJudgementTakesBothStepsOrNone_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("both steps") << false;
    QTest::newRow("delete refused: the competition stays") << true;
}

void TestJudgingSession::deleteOfACompetitionJudgementTakesBothStepsOrNone()
{
    QFETCH(bool, refused);
    const int competition = m_data->file.addCompetition(QStringLiteral("Pokal"));
    QVERIFY(competition > 0);
    // A closed judgement tied to the competition, loaded below so the delete has both the
    // competition and the row to undo.
    const int id = m_data->file.addJudgement(m_sheet, competition, 3, 1, ACJudgementData::StateClosed, 0, 20);
    QVERIFY(id > 0);
    Session s(*m_data, m_sheet);
    QVERIFY(s.session.load(m_sheet, 3, id));
    QCOMPARE(s.session.judgement().WettID, competition);

    if (refused) {
        announceSqlFailures();
        // Another program's rule refuses the removal, after the competition was taken off.
        QVERIFY(m_data->file.db.exec(QStringLiteral("CREATE TRIGGER keep_judgements BEFORE DELETE ON wertung "
                                                    "BEGIN SELECT RAISE(ABORT, 'judgement kept'); END;")));
    }
    // The delete reports failure when the trigger refuses it.
    QCOMPARE(s.session.deleteJudgement(), !refused);
    if (!refused) {
        QCOMPARE(m_data->file.countRows("wertung"), 0);
        QCOMPARE(s.session.state(), int(ACJudgementData::StateBrokenOff));
        return;
    }
    // The failure text carries the trigger's message. The stored WettID is unchanged, so taking
    // off the competition was undone along with the refused delete.
    QVERIFY2(s.session.failureText().contains(QStringLiteral("judgement kept")), qPrintable(s.session.failureText()));
    QCOMPARE(m_data->storedInt(QStringLiteral("WettID"), id), competition);
    QCOMPARE(s.session.judgement().WettID, competition);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateClosed));
    // Nothing stays open: the next write of the file goes through.
    QVERIFY(m_data->file.db.exec(QStringLiteral("DROP TRIGGER keep_judgements;")));
    // Once the trigger is gone, the same delete removes the row.
    QVERIFY(s.session.deleteJudgement());
    QCOMPARE(m_data->file.countRows("wertung"), 0);
}

void TestJudgingSession::failedDeleteKeepsTheJudgement()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    Session s(data, data.addSheet(kTenSlots));
    s.session.stepX(true);
    QVERIFY(s.session.judgement().ID > 0);

    // Another program holds the write lock. The delete gives up within kBound, keeps the running
    // judgement and its row, and does not end the session.
    WriterLock lock(data.file.path());
    QVERIFY(lock.held);
    QSignalSpy ended(&s.session, &JudgingSession::ended);
    bool deleted = true;
    const qint64 took = millisecondsOf([&] { deleted = s.session.deleteJudgement(); });
    QVERIFY(!deleted);
    QVERIFY2(took < kBound, qPrintable(QString::number(took)));
    QCOMPARE(s.session.failureText(), TuvoDB::inUseText());
    QCOMPARE(s.session.state(), int(ACJudgementData::StateRunning));
    QCOMPARE(ended.size(), 0);
    QVERIFY(lock.release());
    QCOMPARE(data.file.countRows("wertung"), 1);
}

void TestJudgingSession::deletedUnstoredJudgementIsNotStoredLater()
{
    ManualTime time;
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kTenSlots);
    Session s(data, sheet, 6, 1);
    QSignalSpy recovered(&s.session, &JudgingSession::storeRecovered);
    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    // Under the lock the first X cannot be stored, so the judgement has no ID yet.
    s.session.stepX(true);
    QVERIFY(s.session.storePending());
    QVERIFY(s.session.judgement().ID <= 0);

    // Never in the file, so nothing to remove there: the judgement goes, and a new one of the sheet follows.
    QVERIFY(s.session.deleteJudgement());
    // Deleting ends the pending store, and storeRecovered fires once even though nothing was
    // written.
    QVERIFY(!s.session.storePending());
    QCOMPARE(recovered.size(), 1);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateNew));
    QCOMPARE(s.session.judgement().WbID, sheet);
    QVERIFY(lock.release());
    // Retries would have stored it by now.
    time.advance(3 * JudgingSession::storeRetryMs);
    // No row appears after the retries' time has passed.
    QCOMPARE(data.file.countRows("wertung"), 0);
}

void TestJudgingSession::readOnlyFileKeepsTheStoreFailure()
{
    announceSqlFailures();
    ManualTime time;
    WertungListeDB readOnly;
    // A second connection to the same file, opened read-only and given to the session.
    QVERIFY(readOnly.open(m_data->file.path(), true));
    Session s(*m_data, m_sheet, 0, 0, &readOnly);
    QSignalSpy failures(&s.session, &JudgingSession::storeFailed);

    s.session.stepUebung(true);
    s.session.stepX(true);
    s.session.stepStrich(true);
    QCOMPARE(s.session.state(), int(ACJudgementData::StateRunning));
    QCOMPARE(s.session.judgement().marks[1].X, uint8_t(1));
    QCOMPARE(s.session.judgement().marks[1].S, uint8_t(1));
    QVERIFY(s.session.judgement().ID <= 0);
    QVERIFY(s.session.storePending());
    // One failure for the X and one for the Strich; moving to a row stores nothing.
    QCOMPARE(failures.size(), 2);
    QVERIFY(!s.session.storeFailure().isEmpty());
    // A retry by hand fails again and adds a third failure.
    QVERIFY(!s.session.retryStore());
    QCOMPARE(failures.size(), 3);
    // No lock that will pass: the store is tried again with the next key, not on its own.
    time.advance(3 * JudgingSession::storeRetryMs);
    // Time passing adds no failure, so no timer retries the store on this connection.
    QCOMPARE(failures.size(), 3);
    QCOMPARE(m_data->file.countRows("wertung"), 0);
}

void TestJudgingSession::failedStoreKeptUntilAStoreSucceeds()
{
    announceSqlFailures();
    const std::unique_ptr<JudgingFile> file = impatientFile();
    JudgingFile &data = *file;
    QVERIFY(data.ready);
    Session s(data, data.addSheet(kTenSlots));
    QSignalSpy recovered(&s.session, &JudgingSession::storeRecovered);

    // Held by another program across the first keys.
    WriteLock lock(data.file.path());
    QVERIFY(lock.held);
    s.session.stepUebung(true);
    s.session.stepX(true);
    QVERIFY(s.session.storePending());
    // Stepping past the E row stores nothing: the judgement is still not in the file.
    s.requestFinish();
    QVERIFY(s.session.storePending());
    QCOMPARE(recovered.size(), 0);

    QVERIFY(lock.release());
    // The next key stores two X, 2 × 20 = 40. The failure is cleared and recovery is announced
    // once.
    s.session.stepX(true);
    QVERIFY(!s.session.storePending());
    QVERIFY(s.session.storeFailure().isNull());
    QCOMPARE(recovered.size(), 1);
    QVERIFY(s.session.judgement().ID > 0);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), s.session.judgement().ID), 40);
    // A later store that succeeds announces nothing more.
    s.session.stepX(true);
    QCOMPARE(recovered.size(), 1);
}

void TestJudgingSession::refusedStoreReachesTheFileOnceFree_data()
{
    QTest::addColumn<bool>("givenUp");
    QTest::newRow("kept") << false;
    // The judge chose to lose the inputs (closing the window): they are not stored after all.
    QTest::newRow("given up") << true;
}

void TestJudgingSession::refusedStoreReachesTheFileOnceFree()
{
    QFETCH(bool, givenUp);
    ManualTime time;
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    Session s(data, data.addSheet(kTenSlots));
    QSignalSpy failures(&s.session, &JudgingSession::storeFailed);
    QSignalSpy recovered(&s.session, &JudgingSession::storeRecovered);

    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    s.session.stepUebung(true);
    // The first store gives up after a click's wait; the keys after it do not wait on the file at all.
    const qint64 first = millisecondsOf([&] { s.session.stepX(true); });
    QVERIFY2(first < kBound, qPrintable(QString::number(first)));
    QVERIFY(s.session.storePending());
    const qint64 burst = millisecondsOf([&] {
        for (int i = 0; i < 5; ++i)
            s.session.stepStrich(true);
    });
    // Five keys within two click waits show that the keys after a refusal do not wait on the file.
    QVERIFY2(burst < 2 * TuvoDB::clickWaitMs, qPrintable(QString::number(burst)));
    QCOMPARE(s.session.judgement().marks[1].S, uint8_t(5));
    QCOMPARE(s.session.storeFailure(), TuvoDB::inUseText());
    QCOMPARE(recovered.size(), 0);
    if (givenUp) {
        // Giving up ends the pending store, so after the release no retry writes anything.
        s.session.dropUnstored();
        QVERIFY(!s.session.storePending());
        QVERIFY(lock.release());
        time.advance(3 * JudgingSession::storeRetryMs);
        QCOMPARE(data.file.countRows("wertung"), 0);
        return;
    }

    // Retries under the lock store nothing; freed without another key, the judgement reaches the file by itself.
    time.advance(3 * JudgingSession::storeRetryMs);
    QVERIFY(s.session.storePending());
    QVERIFY(lock.release());
    // One retry interval after the release stores one X and five Strich: 20 + 5 × 100 = 520.
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!s.session.storePending());
    QCOMPARE(recovered.size(), 1);
    const int id = s.session.judgement().ID;
    QVERIFY(id > 0);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 20 + 5 * 100);
    // Nothing more is tried once the file holds it.
    const int failed = failures.size();
    // Later intervals add no failure and no row.
    time.advance(3 * JudgingSession::storeRetryMs);
    QCOMPARE(failures.size(), failed);
    QCOMPARE(data.file.countRows("wertung"), 1);
}

void TestJudgingSession::storeWaitsForAWriteOfThisProgram_data()
{
    QTest::addColumn<bool>("committed");
    // The write an import opened is refused at its commit, or the program ends during it.
    QTest::newRow("rolled back") << false;
    QTest::newRow("committed") << true;
}

void TestJudgingSession::storeWaitsForAWriteOfThisProgram()
{
    QFETCH(bool, committed);
    ManualTime time;
    JudgingFile data;
    QVERIFY(data.ready);
    WertungListeDB &db = data.file.db;
    Session s(data, data.addSheet(kTenSlots));
    QSignalSpy recovered(&s.session, &JudgingSession::storeRecovered);
    s.session.stepUebung(true);
    s.session.stepX(true);
    const int id = s.session.judgement().ID;
    QVERIFY(id > 0);

    // An import's write on the same connection, open while its question waits for the user: the judge's
    // keys and the retries run in the question's event loop.
    auto import = std::make_unique<TuvoSavepoint>(db, "import", TuvoSavepoint::AsWriter);
    QVERIFY(import->isOpen());
    // A club written inside the savepoint, which the commit keeps and the rollback drops.
    QVERIFY(data.file.addClub(QStringLiteral("Importiert")) > 0);
    s.session.stepStrich(true);
    s.session.stepStrich(true);
    QVERIFY(s.session.storePending());
    // The refusal is told with the same sentence as SQLite's locked case in the scorer tests.
    QCOMPARE(s.session.storeFailure(), JudgementScorer::ownWriteText());
    QCOMPARE(s.session.storeFailure(), QStringLiteral("Die Datendatei ist gerade gesperrt."));
    // Four retry intervals store nothing while the savepoint is open, so recovery is not announced
    // and the stored deduction is still the 20 of the first X.
    time.advance(4 * JudgingSession::storeRetryMs);
    QVERIFY(s.session.storePending());
    // Not told as stored: nothing of it belongs to the import's write.
    QCOMPARE(recovered.size(), 0);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 20);

    if (committed)
        QVERIFY(import->commit());
    else
        QVERIFY(import->rollback());
    import.reset();
    // The file's own club, plus the imported one only when it was committed.
    QCOMPARE(data.file.countRows("vereine"), committed ? 2 : 1);
    // The next retry stores 20 + 2 × 100 = 220 outside any transaction, still in one row.
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!s.session.storePending());
    QCOMPARE(recovered.size(), 1);
    QVERIFY(!db.inTransaction());
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 20 + 2 * 100);
    QCOMPARE(data.file.countRows("wertung"), 1);
}

void TestJudgingSession::refusedStoresAreLoggedOnce()
{
    ManualTime time;
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    Session s(data, data.addSheet(kTenSlots));
    s.session.stepUebung(true);
    s.session.stepX(true);
    QVERIFY(s.session.judgement().ID > 0);

    // The log starts after the first store succeeded, so it holds only the refusals that follow.
    const JudgingLogLines log;
    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    for (int i = 0; i < 5; ++i)
        s.session.stepStrich(true);
    // Eight retry intervals under the lock, after five keys.
    time.advance(8 * JudgingSession::storeRetryMs);
    QVERIFY(s.session.storePending());
    // One line for the run of refusals, however many keys and retries it took, and the statement once.
    QCOMPARE(JudgingLogLines::count(QStringLiteral("updateWertung failed ")), 1);
    QCOMPARE(JudgingLogLines::count(QStringLiteral("SQL FAILED")), 1);
    QCOMPARE(JudgingLogLines::count(QStringLiteral("judgement stored again")), 0);

    QVERIFY(lock.release());
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!s.session.storePending());
    // The release ends the run with one line telling the judgement was stored again.
    QCOMPARE(JudgingLogLines::count(QStringLiteral("judgement stored again after ")), 1);

    // A new run of refusals is logged anew.
    ExclusiveLock again(data.file.path());
    QVERIFY(again.held);
    TuvoWait::newTurn();
    s.session.stepStrich(true);
    time.advance(2 * JudgingSession::storeRetryMs);
    // The second run adds one more line of each kind.
    QCOMPARE(JudgingLogLines::count(QStringLiteral("updateWertung failed ")), 2);
    QCOMPARE(JudgingLogLines::count(QStringLiteral("SQL FAILED")), 2);
    QVERIFY(again.release());
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!s.session.storePending());
}

void TestJudgingSession::retriesUnderAnyLockStopBeforeTheyWrite_data()
{
    addLockKindRows();
}

void TestJudgingSession::retriesUnderAnyLockStopBeforeTheyWrite()
{
    ManualTime time;
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    WertungListeDB &db = data.file.db;
    Session s(data, data.addSheet(kTenSlots));
    s.session.stepUebung(true);
    s.session.stepX(true);
    const int id = s.session.judgement().ID;
    QVERIFY(id > 0);

    QFETCH(int, held);
    // The lock kind comes from the data row.
    const auto lock = otherProgramHolding(Held(held), data.file.path());
    QVERIFY(lock->held);
    TuvoWait::newTurn();
    LogCapture log;
    // The Strich is refused under the lock and begins the wait.
    s.session.stepStrich(true);
    QVERIFY(s.session.storePending());
    // The refusal that begins the wait is logged.
    QCOMPARE(log.count(QStringLiteral("updateWertung failed")), 1);
    const int linesAtTheStart = log.lines.size();

    // Drives the session's retry timer, named judgementStoreRetry, while counting the statements
    // run on the connection.
    RetryRounds retries(s.session, QStringLiteral("judgementStoreRetry"), db);
    QVERIFY(retries.timer);
    const int rounds = 40;
    // Forty tries, and at most one statement per try.
    const quint64 statements = retries.run(time, rounds);
    QCOMPARE(retries.tries.size(), rounds);
    QVERIFY(s.session.storePending());
    // Each try is refused at its first statement, before it writes anything, and the log does not grow.
    QVERIFY2(statements <= quint64(rounds), qPrintable(QString::number(statements)));
    QCOMPARE(log.lines.mid(linesAtTheStart), QStringList());

    // The lock ends: the next try stores the judgement, once.
    QVERIFY(lock->release());
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!s.session.storePending());
    // Once the lock ends, the stored deduction is one X plus one Strich: 20 + 100 = 120.
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 20 + 100);
    QCOMPARE(data.file.countRows("wertung"), 1);
}

void TestJudgingSession::storeAtTheEndWaitsTheUsualWait_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("stored");
    // A write longer than a click's wait, shorter than the usual wait: the end waits for it.
    QTest::newRow("a write of 900 ms") << 900 << true;
    // Held throughout: given up after the usual wait.
    QTest::newRow("held on") << -1 << false;
}

void TestJudgingSession::storeAtTheEndWaitsTheUsualWait()
{
    QFETCH(int, holdMs);
    QFETCH(bool, stored);
    announceSqlFailures();
    const int usual = 2000;
    // The usual wait is 2000 ms during this test.
    const UsualWait wait(usual);
    JudgingFile data;
    QVERIFY(data.ready);
    Session s(data, data.addSheet(kTenSlots));
    s.session.stepUebung(true);
    s.session.stepX(true);
    const int id = s.session.judgement().ID;
    QVERIFY(id > 0);
    {
        // Held only long enough to make the Strich's store pending.
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        s.session.stepStrich(true);
        QVERIFY(s.session.storePending());
    }

    TuvoWait::newTurn();
    // Another program's lock, either held for holdMs or, with −1, held until released.
    HeldOrBriefLock other(data.file.path(), holdMs);
    QVERIFY(other.taken());
    bool result = !stored;
    const qint64 took = millisecondsOf([&] { result = s.session.storeAtTheEnd(); });
    QCOMPARE(result, stored);
    QCOMPARE(s.session.storePending(), !stored);
    if (stored) {
        // When stored, the call took at least 900 − 100 ms and less than the 2000 ms usual wait.
        // When given up, it took between 1900 ms and 2000 ms + kBound.
        QVERIFY2(took >= holdMs - 100 && took < usual, qPrintable(QString::number(took)));
    } else {
        QVERIFY2(took >= usual - 100 && took < usual + kBound, qPrintable(QString::number(took)));
        QVERIFY(other.held->release());
    }
    other.brief.reset();
    // 120 means the Strich reached the file; 20 is the first X alone.
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), stored ? 120 : 20);
}

void TestJudgingSession::printOnAHeldFile_data()
{
    QTest::addColumn<bool>("athleteMissing");
    // The load read the line-up: printing needs nothing more of the file.
    QTest::newRow("line-up read at the load") << false;
    // An athlete missing from the file at the load is not asked for again.
    QTest::newRow("athlete missing from the file") << true;
}

void TestJudgingSession::printOnAHeldFile()
{
    QFETCH(bool, athleteMissing);
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    ACCompetitorData record
        = data.file.makeSheet(data.club, { athleteMissing ? 4711 : data.athlete }, 1, 2, 3, 0, QStringLiteral("Kür"));
    record.setFigure(0, QStringLiteral("1001a"));
    const int sheet = data.file.db.insertACCompetitor(record);
    QVERIFY(sheet > 0);
    Session s(data, sheet);
    QVERIFY(s.loaded);
    s.session.stepX(true);
    s.requestFinish();
    // The judgement is closed, so it is printable before the file is locked.
    s.session.abschliessen();
    QVERIFY(s.session.isPrintable());

    QTemporaryDir dir;
    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    int printed = 0;
    // The lock failure count before printing. Finding it unchanged afterwards shows printing did
    // not touch the file.
    const quint64 locks = data.file.db.lockFailures();
    const qint64 took = millisecondsOf([&] { printed = printToPdf(s.session, dir); });
    QVERIFY2(took < kBound, qPrintable(QString::number(took)));
    // One page was printed.
    QCOMPARE(printed, 1);
    QCOMPARE(s.session.failureText(), QString());
    QCOMPARE(data.file.db.lockFailures(), locks);
}

ZELMO_TEST_MAIN(TestJudgingSession)
#include "tst_JudgingSession.moc"
