#include "ZelmoTest.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgements.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

namespace {

const QStringList kSlots { "1001a", "1001b", "1002a", "1018a", "1020a" };

/** A judging session on a sheet of the file, as the judging screen holds one. */
struct Judging
{
    explicit Judging(JudgingFile &data, int sheet) : session(&data.file.db, &data.book, 0, 0)
    {
        session.scorer()->setState(ACJudgementData::StateNew);
        loaded = session.load(sheet, 0, 0);
    }

    JudgingSession session;
    bool loaded = false;
};

/** The marks of all rows, to compare a judgement in the file with the one on the screen. */
QString marksOf(const ACJudgementData &judgement)
{
    QStringList rows;
    for (const MarkRecord &row : judgement.marks)
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(row.X)
                    .arg(row.W)
                    .arg(row.S)
                    .arg(row.O)
                    .arg(row.P)
                    .arg(row.taktCount);
    return rows.join(QLatin1Char('|'));
}

} // namespace

/** What the judge entered but the data file did not take before the program ended, and its next start. */
class TestKeptJudgements : public QObject
{
    Q_OBJECT

private slots:
    void keptJudgementIsCompletedOnceAtTheNextStart_data();
    void keptJudgementIsCompletedOnceAtTheNextStart();
    void judgementChangedSinceIsNotOverwritten_data();
    void judgementChangedSinceIsNotOverwritten();
    void fileHeldAtTheStartIsWaitedOutAside_data();
    void fileHeldAtTheStartIsWaitedOutAside();
    void unreadableKeptFileIsLeftAlone();
};

void TestKeptJudgements::keptJudgementIsCompletedOnceAtTheNextStart_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<int>("judgements");
    // Stored in part: the rest of its marks follow.
    QTest::newRow("stored in part") << true << 1;
    // Never in the file: it comes as a new judgement.
    QTest::newRow("never stored") << false << 1;
    // Two runs that each kept one.
    QTest::newRow("two judgements") << true << 2;
}

void TestKeptJudgements::keptJudgementIsCompletedOnceAtTheNextStart()
{
    QFETCH(bool, storedBefore);
    QFETCH(int, judgements);
    announceSqlFailures();
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
    QList<ACJudgementData> onScreen;
    for (int n = 0; n < judgements; ++n) {
        Judging judging(data, sheet);
        QVERIFY(judging.loaded);
        JudgingSession &session = judging.session;
        session.stepUebung(true);
        std::unique_ptr<ExclusiveLock> lock;
        if (!storedBefore)
            lock = std::make_unique<ExclusiveLock>(data.file.path());
        session.stepX(true);
        QCOMPARE(session.judgement().ID > 0, storedBefore);
        if (storedBefore)
            lock = std::make_unique<ExclusiveLock>(data.file.path());
        QVERIFY(lock->held);
        TuvoWait::newTurn();
        // Three more marks the file does not take.
        session.stepWelle(true);
        session.stepStrich(true);
        session.stepX(true);
        QVERIFY(session.storePending());
        QVERIFY(session.keepUnstored());
        QVERIFY(!session.storePending());
        onScreen << session.judgement();
        lock.reset();
        TuvoWait::newTurn();
    }
    const QString kept = KeptJudgements::pathFor(data.file.path());
    QVERIFY(QFile::exists(kept));
    QCOMPARE(KeptJudgements::read(data.file.path()).size(), judgements);
    QCOMPARE(data.file.countRows("wertung"), storedBefore ? judgements : 0);

    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QVERIFY(!QFile::exists(kept));
    QCOMPARE(data.file.countRows("wertung"), judgements);
    ACJudgementList stored;
    QVERIFY(data.file.db.getJudgement(stored));
    QCOMPARE(stored.size(), judgements);
    for (int n = 0; n < judgements; ++n) {
        QCOMPARE(marksOf(stored.at(n)), marksOf(onScreen.at(n)));
        QCOMPARE(stored.at(n).AbzugAusf, 20 + 50 + 100 + 20);
        QCOMPARE(stored.at(n).State, int(ACJudgementData::StateRunning));
    }
    // The user is told once which judgements were completed.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().format, Qt::PlainText);
    QCOMPARE(boxes.last().icon, MessageBox::Information);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Zeller")), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Wertungsbogen „Kür 2026“")), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));

    // A later start finds nothing kept: nothing is stored twice, nobody is told again.
    KeptJudgementStore later(&data.file.db, nullptr);
    QCOMPARE(later.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(data.file.countRows("wertung"), judgements);
}

void TestKeptJudgements::judgementChangedSinceIsNotOverwritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("changed by another program") << "UPDATE wertung SET AbzugAusf = 999;";
    QTest::newRow("deleted meanwhile") << "DELETE FROM wertung;";
}

void TestKeptJudgements::judgementChangedSinceIsNotOverwritten()
{
    QFETCH(QString, change);
    announceSqlFailures();
    JudgingFile data;
    QVERIFY(data.ready);
    Judging judging(data, data.addSheet(kSlots, 0, QStringLiteral("Kür 2026")));
    judging.session.stepUebung(true);
    judging.session.stepX(true);
    const int id = judging.session.judgement().ID;
    QVERIFY(id > 0);
    {
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        judging.session.stepStrich(true);
        QVERIFY(judging.session.keepUnstored());
    }
    // Another program (or a later run) changes the judgement before the next start.
    TuvoWait::newTurn();
    QVERIFY(data.file.db.exec(change));
    const QStringList before = data.file.column(QStringLiteral("SELECT AbzugAusf FROM wertung;"));

    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.column(QStringLiteral("SELECT AbzugAusf FROM wertung;")), before);
    QVERIFY(!QFile::exists(KeptJudgements::pathFor(data.file.path())));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("nicht übernommen")), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Wertungsbogen „Kür 2026“")), qPrintable(boxes.last().text));
    QVERIFY2(!boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
}

void TestKeptJudgements::fileHeldAtTheStartIsWaitedOutAside_data()
{
    QTest::addColumn<bool>("ownWrite");
    // Another program holds the file.
    QTest::newRow("another program") << false;
    // A write of this program's own is open on the connection (an import's).
    QTest::newRow("a write of this program") << true;
}

void TestKeptJudgements::fileHeldAtTheStartIsWaitedOutAside()
{
    QFETCH(bool, ownWrite);
    announceSqlFailures();
    ManualTime time;
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    Judging judging(data, data.addSheet(kSlots));
    judging.session.stepUebung(true);
    judging.session.stepX(true);
    const int id = judging.session.judgement().ID;
    QVERIFY(id > 0);
    {
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        judging.session.stepStrich(true);
        QVERIFY(judging.session.keepUnstored());
    }
    TuvoWait::newTurn();

    std::unique_ptr<ExclusiveLock> other;
    std::unique_ptr<TuvoSavepoint> own;
    if (ownWrite)
        own = std::make_unique<TuvoSavepoint>(data.file.db, "import", TuvoSavepoint::AsWriter);
    else
        other = std::make_unique<ExclusiveLock>(data.file.path());
    QVERIFY(ownWrite ? own->isOpen() : other->held);
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QSignalSpy finished(&store, &KeptJudgementStore::finished);
    KeptJudgementStore::Outcome outcome = KeptJudgementStore::Outcome::Done;
    const qint64 took = millisecondsOf([&] { outcome = store.start(); });
    QCOMPARE(outcome, KeptJudgementStore::Outcome::Waiting);
    QVERIFY2(took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
    QVERIFY(store.isWaiting());
    // The retries do not wait on the file.
    const qint64 retries = millisecondsOf([&] { time.advance(8 * JudgingSession::storeRetryMs); });
    QVERIFY2(retries < 2 * TuvoDB::clickWaitMs, qPrintable(QString::number(retries)));
    QVERIFY(store.isWaiting());
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(finished.size(), 0);
    QVERIFY(QFile::exists(KeptJudgements::pathFor(data.file.path())));

    if (ownWrite) {
        QVERIFY(own->rollback());
        own.reset();
    } else {
        QVERIFY(other->release());
    }
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!store.isWaiting());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!QFile::exists(KeptJudgements::pathFor(data.file.path())));
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 120);
}

void TestKeptJudgements::unreadableKeptFileIsLeftAlone()
{
    JudgingFile data;
    QVERIFY(data.ready);
    const QString kept = KeptJudgements::pathFor(data.file.path());
    QFile file(kept);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("{ not what this program writes") > 0);
    file.close();
    bool ok = true;
    QVERIFY(KeptJudgements::read(data.file.path(), &ok).isEmpty());
    QVERIFY(!ok);

    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^kept judgements cannot be read")));
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Failed);
    QVERIFY(QFile::exists(kept));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(data.file.countRows("wertung"), 0);
}

ZELMO_TEST_MAIN(TestKeptJudgements)
#include "tst_KeptJudgements.moc"
