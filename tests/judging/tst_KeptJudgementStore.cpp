#include "ZelmoTest.h"
#include "helper_KeptJudgements.h"
#include "helper_RetryRounds.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "competition/Ergebnis_t.h"
#include "db/TimeSource.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/KeptJudgementStore.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

/** The next start's store of kept judgements: the time they carry, the waits it costs, a file it cannot write. */
class TestKeptJudgementStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keptJudgementKeepsTheTimeItWasJudged_data();
    void keptJudgementKeepsTheTimeItWasJudged();
    void latestJudgementOfAJuryIsTheOneJudgedLastThoughStoredEarlier();
    void everyLockStopsATryBeforeItWrites_data();
    void everyLockStopsATryBeforeItWrites();
    void fileOpenedReadOnlyWaitsUntriedForTheNextStartThatCanWrite();
};

void TestKeptJudgementStore::init()
{
    KeptJudgements::forgetRun();
}

void TestKeptJudgementStore::cleanup()
{
    KeptJudgements::forgetRun();
    removeKeptFilesOfTheHome();
}

void TestKeptJudgementStore::keptJudgementKeepsTheTimeItWasJudged_data()
{
    // What refused the judgement's stores until the end: "another program" holds the file, or an "own write" of
    // this program (an import's) is open on the connection, so that not even a statement is tried.
    QTest::addColumn<QString>("refusedBy");
    QTest::addColumn<bool>("storedBefore");
    // Never in the file: the next start stores it as a new judgement.
    QTest::newRow("never stored, another program held the file") << "another program" << false;
    QTest::newRow("never stored, a write of this program was open") << "own write" << false;
    // Stored in part: the file holds its time already.
    QTest::newRow("stored in part") << "another program" << true;
}

void TestKeptJudgementStore::keptJudgementKeepsTheTimeItWasJudged()
{
    QFETCH(QString, refusedBy);
    QFETCH(bool, storedBefore);
    const QDateTime friday(QDate(2026, 5, 8), QTime(18, 30, 15));
    ManualTime time(1000, friday);
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    Judging judging(data, data.addSheet(kSlots, 0, QStringLiteral("Kür 2026")));
    QVERIFY(judging.loaded);
    JudgingSession &session = judging.session;
    session.stepUebung(true);
    if (storedBefore) {
        session.stepX(true);
        QVERIFY(session.judgement().ID > 0);
        time.advance(20 * 1000);
    }
    std::unique_ptr<ExclusiveLock> other;
    std::unique_ptr<TuvoSavepoint> own;
    if (refusedBy == QLatin1String("own write")) {
        own = std::make_unique<TuvoSavepoint>(data.file.db, "import", TuvoSavepoint::AsWriter);
        QVERIFY(own->isOpen());
    } else {
        other = std::make_unique<ExclusiveLock>(data.file.path());
        QVERIFY(other->held);
    }
    TuvoWait::newTurn();
    session.stepWelle(true);
    QVERIFY(session.storePending());
    // The judge goes on for minutes, every key and the screen's retries another try.
    for (int minute = 0; minute < 3; ++minute) {
        time.advance(60 * 1000);
        session.stepStrich(true);
    }
    QVERIFY(session.storePending());
    QVERIFY(session.keepUnstored());
    if (own)
        QVERIFY(own->rollback());
    own.reset();
    other.reset();
    TuvoWait::newTurn();
    // The keep carries the time it was judged: its first store's, or, never stored, its first try's.
    const QList<KeptJudgement> kept = KeptJudgements::read(data.file.path());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().judgement.timeStamp, friday);

    // Stored two days later by the next start.
    time.setDateTime(friday.addDays(2));
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    ACJudgementList stored;
    QVERIFY(data.file.db.getJudgement(stored));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().AbzugAusf, (storedBefore ? 20 : 0) + 50 + 3 * 100);
    QCOMPARE(stored.first().timeStamp, friday);
    QCOMPARE(data.storedInt(QStringLiteral("timeStamp"), stored.first().ID), int(friday.toSecsSinceEpoch()));
}

void TestKeptJudgementStore::latestJudgementOfAJuryIsTheOneJudgedLastThoughStoredEarlier()
{
    const QDateTime friday(QDate(2026, 5, 8), QTime(18, 0));
    ManualTime time(1000, friday);
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int competition = data.file.addCompetition(QStringLiteral("Vereinsmeisterschaft"));
    QVERIFY(competition > 0);
    const int sheet = data.addSheet(kSlots, 1500, QStringLiteral("Kür 2026"));

    // Friday: jury 1 judges while another program holds the file throughout; the end keeps the closed judgement.
    {
        Judging friday(data, sheet, 1, competition, 7);
        QVERIFY(friday.loaded);
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        TuvoWait::newTurn();
        friday.session.stepUebung(true);
        friday.session.stepX(true);
        friday.close();
        QCOMPARE(friday.session.state(), int(ACJudgementData::StateClosed));
        QVERIFY(friday.session.storePending());
        QVERIFY(friday.session.keepUnstored());
    }
    TuvoWait::newTurn();
    // Saturday: the same jury judges the sheet again, and the file takes it at once.
    const QDateTime saturday = friday.addDays(1);
    time.setDateTime(saturday);
    {
        Judging again(data, sheet, 1, competition, 7);
        QVERIFY(again.loaded);
        again.session.stepUebung(true);
        again.session.stepWelle(true);
        again.close();
        QCOMPARE(again.session.state(), int(ACJudgementData::StateClosed));
        QVERIFY(!again.session.storePending());
    }
    // Sunday: the next start stores Friday's judgement.
    time.setDateTime(friday.addDays(2));
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), 2);

    // The result list takes the jury's latest closed judgement: Saturday's, though Friday's reached the file later.
    PtrList<Ergebnis_t> list;
    QVERIFY(data.file.db.getErgebnisListe(list, competition, 0, QString()));
    const Ergebnis_t *result = nullptr;
    for (const Ergebnis_t *record : list) {
        if (record->WbID == sheet)
            result = record;
    }
    QVERIFY(result);
    QCOMPARE(result->AbzugAusf, 50);
    QCOMPARE(result->Ergebnis, 1500 - 50);
    QCOMPARE(qint64(result->timeStamp), saturday.toSecsSinceEpoch());
}

void TestKeptJudgementStore::everyLockStopsATryBeforeItWrites_data()
{
    addLockKindRows();
}

void TestKeptJudgementStore::everyLockStopsATryBeforeItWrites()
{
    QFETCH(int, held);
    ManualTime time;
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    WertungListeDB &db = data.file.db;
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
    const int kept = 6;
    for (int n = 1; n <= kept; ++n)
        QVERIFY(keepNewJudgement(data, sheet, n));
    KeptJudgements::forgetRun();

    const auto lock = otherProgramHolding(Held(held), data.file.path());
    QVERIFY(lock->held);
    LogCapture log;
    RecordingResponder boxes;
    KeptJudgementStore store(&db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Waiting);
    QVERIFY(store.waitsForLock());
    // The wait is logged once, as it begins.
    QCOMPARE(log.count(QStringLiteral("kept judgements wait for the data file")), 1);
    const int linesAtTheStart = log.lines.size();

    RetryRounds retries(store, QStringLiteral("keptJudgementRetry"), db);
    QVERIFY(retries.timer);
    const int rounds = 40;
    const quint64 statements = retries.run(time, rounds);
    QCOMPARE(retries.tries.size(), rounds);
    QVERIFY(store.waitsForLock());
    // Each try ends before it writes: fewer statements than judgements to store, however many there are, and
    // nothing more in the log.
    QVERIFY2(statements < quint64(rounds * kept), qPrintable(QString::number(statements)));
    QCOMPARE(log.lines.mid(linesAtTheStart), QStringList());
    QCOMPARE(boxes.count(), 0);

    // The lock ends: the next try, one retry's interval later, stores each judgement once.
    QVERIFY(lock->release());
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!store.isWaiting());
    QCOMPARE(data.file.countRows("wertung"), kept);
    QCOMPARE(data.file.countRows("KeptCompleted"), kept);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("%1 Wertungen").arg(kept)), qPrintable(boxes.last().text));
    time.advance(4 * JudgingSession::storeRetryMs);
    QCOMPARE(retries.tries.size(), rounds + 1);
    QCOMPARE(data.file.countRows("wertung"), kept);
}

void TestKeptJudgementStore::fileOpenedReadOnlyWaitsUntriedForTheNextStartThatCanWrite()
{
    ManualTime time;
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    QVERIFY(keepNewJudgement(data, sheet, 1));
    const QString keptAt = KeptJudgements::pathFor(data.file.path());
    const QByteArray keptBytes = bytesOf(keptAt);
    KeptJudgements::forgetRun();

    // The start could open the data file for reading only (a write-protected file, a medium that takes no write).
    auto readOnly = std::make_unique<WertungListeDB>();
    QVERIFY(readOnly->open(data.file.path(), true));
    LogCapture log;
    RecordingResponder boxes;
    auto store = std::make_unique<KeptJudgementStore>(readOnly.get(), nullptr);
    QSignalSpy waiting(store.get(), &KeptJudgementStore::waitingChanged);
    QSignalSpy finished(store.get(), &KeptJudgementStore::finished);
    QCOMPARE(store->start(), KeptJudgementStore::Outcome::Waiting);
    QVERIFY(store->isWaiting());
    QVERIFY(store->waitsForAWritableStart());
    QVERIFY(!store->waitsForLock());
    QVERIFY2(store->waitReason().contains(QStringLiteral("kann nur gelesen werden")), qPrintable(store->waitReason()));
    QCOMPARE(store->waitingJudgements(), QStringList { QStringLiteral("Anna Zeller, Wertungsbogen „Kür 2026“") });
    QCOMPARE(waiting.size(), 1);
    // Told once, and truly: not tried again in this run, stored by the next start that can write the file.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("kann nur gelesen werden")), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral(
                 "beim nächsten Start des Programms gespeichert, bei dem die Datendatei geschrieben werden kann")),
        qPrintable(boxes.last().text));
    QVERIFY2(!boxes.last().text.contains(QStringLiteral("immer wieder")), qPrintable(boxes.last().text));
    QCOMPARE(log.count(QStringLiteral("opened read-only")), 1);

    // Nothing is tried on a connection that can never write, however long the program runs.
    const auto *retry = store->findChild<TimeSourceTimer *>(QStringLiteral("keptJudgementRetry"));
    QVERIFY(retry);
    QVERIFY(!retry->isActive());
    QSignalSpy tries(retry, &TimeSourceTimer::timeout);
    const int lines = log.lines.size();
    time.advance(10 * 60 * 1000);
    QCOMPARE(tries.size(), 0);
    QCOMPARE(log.lines.size(), lines);
    QVERIFY(store->isWaiting());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(bytesOf(keptAt), keptBytes);
    QCOMPARE(data.file.countRows("wertung"), 0);

    // The next start that can write the file stores it, once.
    store.reset();
    readOnly.reset();
    KeptJudgements::forgetRun();
    KeptJudgementStore next(&data.file.db, nullptr);
    QCOMPARE(next.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(boxes.count(), 2);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QCOMPARE(data.file.countRows("wertung"), 1);
    QVERIFY(!QFile::exists(keptAt));
}

ZELMO_TEST_MAIN(TestKeptJudgementStore)
#include "tst_KeptJudgementStore.moc"
