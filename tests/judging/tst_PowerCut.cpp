#include "PowerCut.h"
#include "RecordingFiles.h"
#include "SqlFailures.h"
#include "ZelmoTest.h"
#include "helper_KeptJudgements.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "db/TuvoWait.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/KeptJudgementStore.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

/** A data file with a sheet to judge, in a temporary folder whose every write a power cut of the seed watches. */
struct CutFolder
{
    explicit CutFolder(quint32 seed)
        : path(dir.filePath(QStringLiteral("data.tdb"))), cut(path, seed), data(path), sheet(data.addSheet(kSlots))
    { }
    Q_DISABLE_COPY(CutFolder)

    bool ready() const { return dir.isValid() && data.ready && sheet > 0; }

    QTemporaryDir dir;
    const QString path;
    /** Made before the data file is opened, so that its connection writes through the cut's layer. */
    PowerCut cut;
    JudgingFile data;
    const int sheet;
};

/**
 * Keeps a judgement at the program's end as the judging screen does while
 * another program holds the file: an X stored first (unless storedBefore is
 * false), then marks the file does not take. True when it was kept.
 */
bool keepAtAnEnd(JudgingFile &data, int sheet, bool storedBefore)
{
    Judging judging(data, sheet);
    std::unique_ptr<ExclusiveLock> lock = storeAnXThenLock(judging, data.file.path(), storedBefore);
    if (!lock)
        return false;
    JudgingSession &session = judging.session;
    session.stepWelle(true);
    session.stepStrich(true);
    const bool kept = lock->held && session.storePending() && session.keepUnstored();
    lock.reset();
    TuvoWait::newTurn();
    return kept;
}

/** The tokens the image records as stored kept judgements; empty when it cannot be read. */
QStringList completedIn(sqlite3 *image)
{
    QStringList tokens;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(image, "SELECT token FROM KeptCompleted;", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            tokens << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return tokens;
}

/** The data file of an image, where its kept files lie beside it. */
QString imagePath(sqlite3 *image)
{
    return QString::fromUtf8(sqlite3_db_filename(image, "main"));
}

/** The tokens of the kept judgements an image's kept files hold, as a start reads them there. */
QStringList keptIn(sqlite3 *image)
{
    QStringList tokens;
    for (const KeptJudgement &entry : KeptJudgements::read(imagePath(image)))
        tokens << entry.token;
    return tokens;
}

} // namespace

/**
 * A power cut at every write and sync of the data file's folder while a judge
 * keys, while the program's end keeps what the file refused and while the
 * next start stores what was kept: the file opens whole, holds every store
 * that returned, a kept file told as written is there whole, and no kept
 * judgement is lost between the file and its kept file. The rows with a weaker pragma forced on the
 * connection show what the cut catches.
 */
class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void judgesKeysSurviveACutAtEveryWrite_data();
    void judgesKeysSurviveACutAtEveryWrite();
    void keptJudgementsSurviveACutAtEveryWrite_data();
    void keptJudgementsSurviveACutAtEveryWrite();
    void theEndsKeepSurvivesACutAtEveryWrite_data();
    void theEndsKeepSurvivesACutAtEveryWrite();
};

void TestPowerCut::init()
{
    KeptJudgements::forgetRun();
}

void TestPowerCut::cleanup()
{
    KeptJudgements::forgetRun();
}

void TestPowerCut::judgesKeysSurviveACutAtEveryWrite_data()
{
    QTest::addColumn<QByteArray>("pragma");
    QTest::addColumn<bool>("durable");
    QTest::newRow("as the program writes") << QByteArray() << true;
    // The journal's removal, which commits, is not synced: the last store may be rolled back.
    QTest::newRow("synchronous=FULL") << QByteArray("PRAGMA synchronous=FULL") << false;
    QTest::newRow("synchronous=OFF") << QByteArray("PRAGMA synchronous=OFF") << false;
}

void TestPowerCut::judgesKeysSurviveACutAtEveryWrite()
{
    QFETCH(QByteArray, pragma);
    QFETCH(bool, durable);
    CutFolder folder(66);
    QVERIFY(folder.ready());
    Judging judging(folder.data, folder.sheet);
    QVERIFY(judging.loaded);
    if (!pragma.isEmpty())
        QVERIFY(folder.data.file.db.exec(pragma.constData()));

    folder.cut.start();
    // Every key stores the judgement at once; the finish stores it closed with its times.
    JudgingSession &session = judging.session;
    session.stepUebung(true);
    session.stepX(true);
    session.stepX(true);
    session.stepUebung(true);
    session.stepWelle(true);
    session.stepStrich(true);
    session.stepUebung(true);
    session.stepKreis(true);
    session.setCurrentRow(JudgementScorer::ERow);
    session.stepUebung(true);
    session.abschliessen();
    QCOMPARE(session.state(), int(ACJudgementData::StateClosed));
    QVERIFY(!session.storePending());
    const PowerCut::Outcome outcome = folder.cut.finish();

    qInfo().noquote() << outcome.summary();
    QVERIFY2(outcome.cuts > 50, qPrintable(outcome.summary()));
    if (durable) {
        QVERIFY2(outcome.failed() == 0, qPrintable(outcome.summary()));
    } else {
        QVERIFY2(outcome.lost > 0, qPrintable(outcome.summary()));
    }
}

void TestPowerCut::keptJudgementsSurviveACutAtEveryWrite_data()
{
    QTest::addColumn<QByteArray>("pragma");
    // The write that completes kept judgements syncs itself whatever the file's ordinary setting, so the
    // row with OFF holds too: it fails when that write leaves the syncing to the ordinary setting.
    QTest::newRow("as the program writes") << QByteArray();
    QTest::newRow("ordinary setting synchronous=OFF") << QByteArray("PRAGMA synchronous=OFF");
}

void TestPowerCut::keptJudgementsSurviveACutAtEveryWrite()
{
    QFETCH(QByteArray, pragma);
    // The keep meets the other program's lock.
    announceSqlFailures();
    CutFolder folder(65);
    QVERIFY(folder.ready());
    JudgingFile &data = folder.data;
    // One judgement stored in part before the end, one never stored.
    QVERIFY(keepAtAnEnd(data, folder.sheet, true));
    QVERIFY(keepAtAnEnd(data, folder.sheet, false));
    const QString keptFile = KeptJudgements::pathFor(folder.path);
    const QList<KeptJudgement> kept = KeptJudgements::read(folder.path);
    QCOMPARE(kept.size(), 2);
    QStringList tokens;
    for (const KeptJudgement &entry : kept)
        tokens << entry.token;
    if (!pragma.isEmpty())
        QVERIFY(data.file.db.exec(pragma.constData()));

    // The kept file lies on disk as the end left it; the store's removal of it is one of the cuts.
    folder.cut.start();
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QVERIFY(!QFile::exists(keptFile));
    QCOMPARE(data.file.countRows("wertung"), 2);
    // Every kept judgement is in the image's data file as stored, or in a kept file beside it.
    const PowerCut::Outcome outcome = folder.cut.finish([&](sqlite3 *image, const QStringList &) {
        const QStringList completed = completedIn(image);
        const QStringList kept = keptIn(image);
        for (const QString &token : qAsConst(tokens)) {
            if (!completed.contains(token) && !kept.contains(token))
                return QStringLiteral("kept judgement %1 in neither the file nor a kept file").arg(token);
        }
        return QString();
    });

    qInfo().noquote() << outcome.summary();
    QVERIFY2(outcome.cuts > 10, qPrintable(outcome.summary()));
    QVERIFY2(outcome.failed() == 0, qPrintable(outcome.summary()));
}

void TestPowerCut::theEndsKeepSurvivesACutAtEveryWrite_data()
{
    // A kept file there before (the keep rewrites it) or not (the keep makes it).
    QTest::addColumn<bool>("keptBefore");
    // A call of the program's own the keep leaves out: the rows without it show what the cut catches.
    QTest::addColumn<QString>("leftOut");
    for (bool before : { false, true }) {
        const char *over = before ? "over a kept file" : "a new kept file";
        QTest::addRow("%s", over) << before << QString();
        QTest::addRow("%s, its temporary not synced", over) << before << QStringLiteral("sync");
        QTest::addRow("%s, the folder not synced", over) << before << QStringLiteral("syncFolder");
    }
}

void TestPowerCut::theEndsKeepSurvivesACutAtEveryWrite()
{
    QFETCH(bool, keptBefore);
    QFETCH(QString, leftOut);
    // The end's last store meets the other program's lock.
    announceSqlFailures();
    CutFolder folder(67);
    QVERIFY(folder.ready());
    JudgingFile &data = folder.data;
    if (keptBefore)
        QVERIFY(keepAtAnEnd(data, folder.sheet, false));
    const QString keptFile = KeptJudgements::pathFor(folder.path);
    const QString keptName = QFileInfo(keptFile).fileName();
    const QString identity = data.file.db.fileIdentity();
    RecordingFiles files;
    if (!leftOut.isEmpty())
        files.skipCall(leftOut, 1);

    // From the judge's first key on: the end keeps what the file refused, and tells it as kept.
    folder.cut.start();
    QVERIFY(keepAtAnEnd(data, folder.sheet, true));
    QVERIFY(files.linesOf(QStringLiteral("rename"))
                .value(0)
                .startsWith(keptBefore ? QStringLiteral("rename ") + folder.dir.path()
                                       : QStringLiteral("rename (no replace) ")));
    folder.cut.told(keptFile);
    const QList<KeptJudgement> kept = KeptJudgements::read(folder.path);
    QCOMPARE(kept.size(), keptBefore ? 2 : 1);
    // Before the keep's success the kept file may be missing or as it was, never torn or of another file.
    const PowerCut::Outcome outcome = folder.cut.finish([&](sqlite3 *image, const QStringList &) {
        const QString there = QFileInfo(imagePath(image)).absolutePath() + QLatin1Char('/') + keptName;
        const KeptFile file = KeptJudgements::readFile(there);
        if (file.state == KeptFile::State::Missing)
            return QString();
        if (file.state != KeptFile::State::Readable)
            return QStringLiteral("the kept file cannot be read: ") + file.reason;
        if (!KeptJudgements::belongsTo(file, imagePath(image), identity))
            return QStringLiteral("the kept file is another data file's");
        return QString();
    });

    qInfo().noquote() << outcome.summary();
    QVERIFY2(outcome.cuts > 10, qPrintable(outcome.summary()));
    if (leftOut.isEmpty())
        QVERIFY2(outcome.failed() == 0, qPrintable(outcome.summary()));
    else
        QVERIFY2(outcome.untold > 0, qPrintable(outcome.summary()));
}

ZELMO_TEST_MAIN(TestPowerCut)
#include "tst_PowerCut.moc"
