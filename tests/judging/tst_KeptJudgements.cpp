#include "ZelmoTest.h"
#include "helper_KeptJudgements.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "RecordingFiles.h"
#include "SqlFailures.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/KeptJudgementStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

/**
 * The program ends while another program holds the file: an X stored (or,
 * with storedBefore false, nothing stored), then a Welle, a Strich and an X
 * the file does not take, kept beside it. The judgement as the screen shows it.
 */
ACJudgementData keptAtAnEnd(JudgingFile &data, int sheet, bool storedBefore)
{
    Judging judging(data, sheet);
    std::unique_ptr<ExclusiveLock> lock = storeAnXThenLock(judging, data.file.path(), storedBefore);
    if (!lock)
        return ACJudgementData();
    JudgingSession &session = judging.session;
    session.stepWelle(true);
    session.stepStrich(true);
    session.stepX(true);
    const ACJudgementData onScreen = session.judgement();
    if (!lock->held || !session.storePending() || !session.keepUnstored())
        return ACJudgementData();
    lock.reset();
    TuvoWait::newTurn();
    return onScreen;
}

/**
 * An X stored, then a Strich the file does not take while another program
 * holds it, kept at the program's end: the judgement's ID, 0 when it was not
 * stored or not kept.
 */
int storedXThenKeptStrich(JudgingFile &data, int sheet)
{
    Judging judging(data, sheet);
    judging.session.stepUebung(true);
    judging.session.stepX(true);
    const int id = judging.session.judgement().ID;
    ExclusiveLock lock(data.file.path());
    if (id <= 0 || !lock.held)
        return 0;
    judging.session.stepStrich(true);
    return judging.session.keepUnstored() ? id : 0;
}

QJsonObject jsonOf(const QString &path)
{
    return QJsonDocument::fromJson(bytesOf(path)).object();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/** Changes one field of the first kept entry: "judgement/State" or "sheet". */
QJsonObject withEntryField(QJsonObject root, const QString &field, const QJsonValue &value)
{
    QJsonArray entries = root.value(QStringLiteral("judgements")).toArray();
    QJsonObject entry = entries.at(0).toObject();
    const QStringList parts = field.split(QLatin1Char('/'));
    if (parts.size() == 2) {
        QJsonObject judgement = entry.value(parts.at(0)).toObject();
        judgement[parts.at(1)] = value;
        entry[parts.at(0)] = judgement;
    } else {
        entry[field] = value;
    }
    entries[0] = entry;
    root[QStringLiteral("judgements")] = entries;
    return root;
}

/** What lies at a path, as lstat sees it, without following a link. */
QString whatLiesAt(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("fifo");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link");
    return QStringLiteral("file");
}

/** The records of kept files' places in the program's folders of the test home, whatever lies at their names. */
QStringList recordsInTheHome()
{
    QStringList records;
    for (const QString &folder : { QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
             QDir::homePath() + QStringLiteral("/.qttest/state") }) {
        const QDir kept(folder + QStringLiteral("/ViLo_Zelmo/pending-judgements"));
        for (const QString &name : kept.entryList({ QStringLiteral("*.pending-judgements-where") },
                 QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            records << kept.filePath(name);
    }
    return records;
}

/** Standard error of the process while it lives, read back by text(). */
class CapturedStderr
{
public:
    CapturedStderr()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { restore(); }
    Q_DISABLE_COPY(CapturedStderr)

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

/** A folder "beside the data file" that takes no new file: its path runs through a regular file. */
class RefusingFolderBeside
{
public:
    explicit RefusingFolderBeside(const QString &blocker)
    {
        writeBytes(blocker, "not a folder");
        KeptJudgements::setFolderBeside([blocker](const QString &) { return blocker + QStringLiteral("/beside"); });
    }
    ~RefusingFolderBeside() { KeptJudgements::setFolderBeside(nullptr); }
    Q_DISABLE_COPY(RefusingFolderBeside)
};

/** Where a kept file of the user's data or state folder lies (place 1 or 2) cannot be made: a file is there. */
bool blockPlace(const QString &place)
{
    const QString folder = QFileInfo(place).absolutePath();
    return QDir().mkpath(QFileInfo(folder).absolutePath()) && writeBytes(folder, "not a folder");
}

} // namespace

/** What the judge entered but the data file did not take before the program ended, and its next start. */
class TestKeptJudgements : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keptJudgementIsCompletedOnceAtTheNextStart_data();
    void keptJudgementIsCompletedOnceAtTheNextStart();
    void judgementChangedSinceIsNotOverwritten_data();
    void judgementChangedSinceIsNotOverwritten();
    void fileHeldAtTheStartIsWaitedOutAside_data();
    void fileHeldAtTheStartIsWaitedOutAside();
    void keptFileTheNextStartMeets_data();
    void keptFileTheNextStartMeets();
    void judgementWhoseKeptInputsWaitIsNotJudgedAnew();
    void killAtAnExactPointStoresEachJudgementOnce_data();
    void killAtAnExactPointStoresEachJudgementOnce();
    void keepNeverWritesOverWhatItCannotRead_data();
    void keepNeverWritesOverWhatItCannotRead();
    void fullDiskAtTheEndKeepsTheMarksElsewhere_data();
    void fullDiskAtTheEndKeepsTheMarksElsewhere();

    // The store at the next start: what is given up, what waits, what goes.
    void givenUpKeptInputsAreMovedAsideAndNamed_data();
    void givenUpKeptInputsAreMovedAsideAndNamed();
    void refusalOtherThanALockWaitsVisiblyAndIsTriedAgain_data();
    void refusalOtherThanALockWaitsVisiblyAndIsTriedAgain();
    void keptFileGoesOnlyOnceItsStoreIsOnTheDisk();
    void manyJudgementsAreNamedInTheBoxesDetails();

    // What the keep writes, the next start reads, and nothing else beside it is touched.
    void everyKeepOfManyEndsIsStoredByTheNextStart_data();
    void everyKeepOfManyEndsIsStoredByTheNextStart();
    void longTextsOfTheDataFileAreKeptAndStored();
    void usersFilesBesideTheKeptFileSurviveKeepAndStart();

    // A data file renamed or moved after an end, and kept files the start finds under other names.
    void keptFileOfAnEarlierNameIsStoredHere_data();
    void keptFileOfAnEarlierNameIsStoredHere();
    void keptFileOfACopyStillThereIsLeftToIt_data();
    void keptFileOfACopyStillThereIsLeftToIt();
    void foundFileThatCannotBePlacedIsToldAndLeft_data();
    void foundFileThatCannotBePlacedIsToldAndLeft();
    void foundFileIsToldOncePerStartNotAtEachRetry();
    void manyFoundFilesOfGoneDataFilesAreNamedInOneBox();
    void recordOfAKeptFilesPlaceIsReadAsInputFromOutside_data();
    void recordOfAKeptFilesPlaceIsReadAsInputFromOutside();
    void recordGoesOnlyOnceEveryEntryItNamesIsStored();

    // What the start's boxes say, and when the store tries.
    void storedBoxNamesTheReasonThatHeldEachJudgement_data();
    void storedBoxNamesTheReasonThatHeldEachJudgement();
    void retriesRunWhileTheWaitingBoxStands();
};

void TestKeptJudgements::init()
{
    KeptJudgements::forgetRun();
}

void TestKeptJudgements::cleanup()
{
    KeptJudgements::setFolderBeside(nullptr);
    KeptJudgements::forgetRun();
    removeKeptFilesOfTheHome();
}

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
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    QList<ACJudgementData> onScreen;
    for (int n = 0; n < judgements; ++n) {
        onScreen << keptAtAnEnd(data, sheet, storedBefore);
        QCOMPARE(onScreen.last().AbzugAusf, 20 + 50 + 100 + 20);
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
    const int id = storedXThenKeptStrich(data, data.addSheet(kSlots, 0, QStringLiteral("Kür 2026")));
    QVERIFY(id > 0);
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
    ManualTime time;
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int id = storedXThenKeptStrich(data, data.sheet);
    QVERIFY(id > 0);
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
    QSignalSpy waiting(&store, &KeptJudgementStore::waitingChanged);
    KeptJudgementStore::Outcome outcome = KeptJudgementStore::Outcome::Done;
    const qint64 took = millisecondsOf([&] { outcome = store.start(); });
    QCOMPARE(outcome, KeptJudgementStore::Outcome::Waiting);
    QVERIFY2(took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
    QVERIFY(store.isWaiting());
    // The main window learns which judgement waits, and which judgement of the file is not final yet.
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(store.waitingJudgements(), QStringList { QStringLiteral("Anna Zeller, Wertungsbogen „Kür 2026“") });
    QCOMPARE(store.waitingIds(), QList<int> { id });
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
    QCOMPARE(waiting.size(), 2);
    QVERIFY(store.waitingJudgements().isEmpty());
    QVERIFY(store.waitingIds().isEmpty());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!QFile::exists(KeptJudgements::pathFor(data.file.path())));
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 120);
}

void TestKeptJudgements::keptFileTheNextStartMeets_data()
{
    // What lies at the kept file's path: "file" with the bytes of a kept document (the one an end wrote, with one
    // field changed, or raw bytes), a "folder", a "fifo" or a "link" to a device.
    QTest::addColumn<QString>("lying");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("raw");
    // Judgements in the file afterwards (the kept one was never stored: 1 means it was stored now).
    QTest::addColumn<int>("rows");
    // What the one box says; empty: no box.
    QTest::addColumn<QStringList>("told");
    // Where what lay at the path is afterwards: "gone" (stored and removed), "aside" (unchanged at a free name
    // beside it), "left" (unchanged where it was).
    QTest::addColumn<QString>("after");

    const QStringList completed { "vollständig gespeichert", "Wertungsbogen „Kür 2026“" };
    const QStringList unreadable { "kann nicht gelesen werden", "pending-judgements", "verschoben" };
    const QStringList refused { "so nicht eingegeben werden können", "Wertungsbogen „Kür 2026“", "verschoben" };
    const QStringList sheetGone { "nicht übernommen", "Wertungsbogen nicht mehr", "nichts gelöscht" };
    // Kept for the data file that lay at this path before: it is not there any more, and the box says how the two
    // come together.
    const QStringList foreign { "Diese Datendatei ist dort nicht mehr", "ALTERNATIVE_DB", "bleibt unverändert" };
    const QJsonValue none;
    const QByteArray noBytes;

    QTest::newRow("its own") << "file"
                             << "" << none << noBytes << 1 << completed << "gone";
    QTest::newRow("another data file's") << "file"
                                         << "identity" << QJsonValue("0f0e0d0c-0b0a-4998-8776-655443322110") << noBytes
                                         << 0 << foreign << "left";
    // Kept while the data file had no identity: it names this data file's path.
    QTest::newRow("no identity") << "file"
                                 << "identity" << QJsonValue("") << noBytes << 1 << completed << "gone";
    QTest::newRow("format 1") << "file"
                              << "format" << QJsonValue(1) << noBytes << 0 << unreadable << "aside";
    QTest::newRow("later format") << "file"
                                  << "format" << QJsonValue(3) << noBytes << 0 << unreadable << "aside";
    QTest::newRow("garbage") << "file"
                             << "" << none << QByteArray("\x01{ not what this program writes\xff") << 0 << unreadable
                             << "aside";
    QTest::newRow("empty") << "file"
                           << "" << none << QByteArray("") << 0 << unreadable << "aside";
    QTest::newRow("torn") << "file"
                          << "" << none << QByteArray("{\"format\": 2, \"identity\": \"") << 0 << unreadable << "aside";
    QTest::newRow("a JSON array") << "file"
                                  << "" << none << QByteArray("[ 1, 2 ]") << 0 << unreadable << "aside";
    QTest::newRow("too large") << "file"
                               << "" << none << QByteArray("{}") + QByteArray(int(KeptJudgements::maxFileBytes), ' ')
                               << 0 << unreadable << "aside";
    QTest::newRow("folder") << "folder"
                            << "" << none << noBytes << 0 << unreadable << "aside";
    QTest::newRow("fifo") << "fifo"
                          << "" << none << noBytes << 0 << unreadable << "aside";
    QTest::newRow("link to /dev/zero") << "link"
                                       << "" << none << noBytes << 0 << unreadable << "aside";
    QTest::newRow("state 99") << "file"
                              << "judgement/State" << QJsonValue(99) << noBytes << 0 << refused << "aside";
    QTest::newRow("judge -7") << "file"
                              << "judgement/Gericht" << QJsonValue(-7) << noBytes << 0 << refused << "aside";
    QTest::newRow("deduction -100000") << "file"
                                       << "judgement/AbzugAusf" << QJsonValue(-100000) << noBytes << 0 << refused
                                       << "aside";
    QTest::newRow("time stamp 1e300") << "file"
                                      << "judgement/timeStamp" << QJsonValue(1e300) << noBytes << 0 << refused
                                      << "aside";
    QTest::newRow("a fraction for an ID") << "file"
                                          << "judgement/WbID" << QJsonValue(1.5) << noBytes << 0 << refused << "aside";
    // Texts as long as the data file holds them: another program may have written them.
    QTest::newRow("name of 100000 letters")
        << "file"
        << "judgement/Obmann" << QJsonValue(QString(100000, QLatin1Char('x'))) << noBytes << 1 << completed << "gone";
    QTest::newRow("an X count past 255") << "file"
                                         << "mark" << QJsonValue(300) << noBytes << 0 << refused << "aside";
    QTest::newRow("sheet the file lacks")
        << "file"
        << "judgement/WbID" << QJsonValue(999) << noBytes << 0 << sheetGone << "aside";
    QTest::newRow("sheet of another name")
        << "file"
        << "sheet" << QJsonValue("Andere Veranstaltung 1") << noBytes << 0 << sheetGone << "aside";
    QTest::newRow("other athletes") << "file"
                                    << "athletes" << QJsonValue(QJsonArray { 999 }) << noBytes << 0 << sheetGone
                                    << "aside";
    QTest::newRow("competition the file lacks")
        << "file"
        << "judgement/WettID" << QJsonValue(77) << noBytes << 0 << sheetGone << "aside";
    QTest::newRow("stored already") << "file"
                                    << "completed" << none << noBytes << 0 << QStringList() << "gone";
    // A start gave it up, then was killed before it moved the kept file aside: moved aside now, not deleted.
    QTest::newRow("given up already") << "file"
                                      << "given up" << none << noBytes << 0
                                      << QStringList { "nichts gelöscht", "verschoben" } << "aside";
}

void TestKeptJudgements::keptFileTheNextStartMeets()
{
    QFETCH(QString, lying);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, raw);
    QFETCH(int, rows);
    QFETCH(QStringList, told);
    QFETCH(QString, after);
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    // A judgement of the end, never stored, as the program keeps it; then what the row puts in its place.
    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    const QString path = KeptJudgements::pathFor(data.file.path());
    QCOMPARE(data.file.countRows("wertung"), 0);
    const QJsonObject kept = jsonOf(path);
    QVERIFY(QFile::remove(path));
    QByteArray bytes = raw;
    if (field == QLatin1String("completed") || field == QLatin1String("given up")) {
        // A start stored it, then was killed before it removed the kept file.
        const QString token
            = kept.value(QStringLiteral("judgements")).toArray().at(0).toObject().value("token").toString();
        QVERIFY(data.file.db.recordKeptCompletion(token, field == QLatin1String("completed") ? 1 : 0));
        bytes = QJsonDocument(kept).toJson();
    } else if (field == QLatin1String("mark")) {
        // The X count of the first exercise.
        QJsonArray marks = kept.value("judgements")
                               .toArray()
                               .at(0)
                               .toObject()
                               .value("judgement")
                               .toObject()
                               .value("marks")
                               .toArray();
        QJsonArray row = marks.at(1).toArray();
        row[0] = value;
        marks[1] = row;
        bytes = QJsonDocument(withEntryField(kept, QStringLiteral("judgement/marks"), marks)).toJson();
    } else if (field.contains(QLatin1Char('/')) || field == QLatin1String("sheet")
        || field == QLatin1String("athletes")) {
        bytes = QJsonDocument(withEntryField(kept, field, value)).toJson();
    } else if (!field.isEmpty()) {
        QJsonObject changed = kept;
        changed[field] = value;
        bytes = QJsonDocument(changed).toJson();
    } else if (raw.isNull()) {
        bytes = QJsonDocument(kept).toJson();
    }
    if (lying == QLatin1String("file")) {
        QVERIFY(writeBytes(path, bytes));
    } else if (lying == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeBytes(path + QStringLiteral("/inside.txt"), "kept"));
    } else if (lying == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }

    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    KeptJudgementStore::Outcome outcome = KeptJudgementStore::Outcome::Failed;
    // Nothing at the path may hold the start: a FIFO without a writer, a device without an end.
    const qint64 took = millisecondsOf([&] { outcome = store.start(); });
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(outcome, KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), rows);
    if (rows == 1)
        QCOMPARE(data.file.column(QStringLiteral("SELECT AbzugAusf FROM wertung;")), QStringList { "190" });
    QCOMPARE(boxes.count(), told.isEmpty() ? 0 : 1);
    for (const QString &words : told)
        QVERIFY2(boxes.last().text.contains(words), qPrintable(boxes.last().text));
    if (!told.isEmpty())
        QCOMPARE(boxes.last().icon, rows == 1 ? MessageBox::Information : MessageBox::Warning);

    const bool left = after == QLatin1String("left");
    QCOMPARE(whatLiesAt(path), left ? lying : QStringLiteral("nothing"));
    const QString aside = path + QStringLiteral(".set-aside-1");
    QCOMPARE(whatLiesAt(aside), after == QLatin1String("aside") ? lying : QStringLiteral("nothing"));
    const QString now = left ? path : aside;
    if (after != QLatin1String("gone")) {
        QVERIFY2(boxes.last().text.contains(now), qPrintable(boxes.last().text));
        if (lying == QLatin1String("file"))
            QCOMPARE(bytesOf(now), bytes);
        if (lying == QLatin1String("folder"))
            QCOMPARE(bytesOf(now + QStringLiteral("/inside.txt")), QByteArray("kept"));
        if (lying == QLatin1String("link"))
            QCOMPARE(QFileInfo(now).symLinkTarget(), QStringLiteral("/dev/zero"));
    }

    // The next start after that: stored once; what is left is told at each start, what went is not told again.
    KeptJudgementStore later(&data.file.db, nullptr);
    QCOMPARE(later.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(boxes.count(), told.isEmpty() ? 0 : left ? 2 : 1);
    QCOMPARE(data.file.countRows("wertung"), rows);
    if (left)
        QCOMPARE(bytesOf(path), bytes);
}

void TestKeptJudgements::judgementWhoseKeptInputsWaitIsNotJudgedAnew()
{
    ManualTime time;
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    const QString path = KeptJudgements::pathFor(data.file.path());
    int id = 0;
    std::unique_ptr<WriterLock> writer;
    // The first end: an X stored, then a Welle that another program's long write keeps out.
    {
        Judging judging(data, sheet);
        judging.session.stepUebung(true);
        judging.session.stepX(true);
        id = judging.session.judgement().ID;
        QVERIFY(id > 0);
        writer = std::make_unique<WriterLock>(data.file.path());
        QVERIFY(writer->held);
        TuvoWait::newTurn();
        judging.session.stepWelle(true);
        QVERIFY(judging.session.storePending());
        QVERIFY(judging.session.keepUnstored());
    }
    const QByteArray keptBytes = bytesOf(path);
    // The second run: the write goes on, so the kept judgement waits. Judged anew now, the judgement would read
    // without the Welle, and its next end would keep new marks over the kept ones: the session refuses it.
    KeptJudgements::forgetRun();
    RecordingResponder boxes;
    {
        KeptJudgementStore waiting(&data.file.db, nullptr);
        QCOMPARE(waiting.start(), KeptJudgementStore::Outcome::Waiting);
        QVERIFY(KeptJudgementStore::holdsBack(&data.file.db, id));
        TuvoWait::newTurn();
        Judging judging(data, sheet, id);
        QVERIFY(!judging.loaded);
        QVERIFY2(judging.session.failureText().contains(QStringLiteral("wartet noch darauf")),
            qPrintable(judging.session.failureText()));
        QVERIFY(!judging.session.storePending());
        // A new judgement of the same sheet is no judgement that waits.
        Judging other(data, sheet);
        QVERIFY(other.loaded);
    }
    QVERIFY(!KeptJudgementStore::holdsBack(&data.file.db, id));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(bytesOf(path), keptBytes);

    // The third start, with the file free: the marks of the first end, told as completed; judged anew after that.
    QVERIFY(writer->release());
    writer.reset();
    TuvoWait::newTurn();
    KeptJudgements::forgetRun();
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 70);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QVERIFY2(!boxes.last().text.contains(QStringLiteral("nicht übernommen")), qPrintable(boxes.last().text));
    QVERIFY(!QFile::exists(path));
    Judging again(data, sheet, id);
    QVERIFY(again.loaded);
    QCOMPARE(again.session.judgement().AbzugAusf, 70);
}

void TestKeptJudgements::killAtAnExactPointStoresEachJudgementOnce_data()
{
    QTest::addColumn<QString>("point");
    // A keep was killed after writing its temporary file, before renaming it.
    QTest::newRow("before the rename") << "before the rename";
    // The start committed the judgement and was killed before it removed the kept file.
    QTest::newRow("between the commit and the removal") << "between the commit and the removal";
    // The kept file could not be removed (at either of two starts).
    QTest::newRow("removal fails") << "removal fails";
    // The kept file lay in two places (an end that could not write beside the data file, then one that could);
    // the start removed the first and was killed before the second.
    QTest::newRow("during the removal") << "during the removal";
}

void TestKeptJudgements::killAtAnExactPointStoresEachJudgementOnce()
{
    QFETCH(QString, point);
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    const QString path = KeptJudgements::pathFor(data.file.path());
    const QString stray
        = QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName() + ".tmp-Ab3xZ9q7";
    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    const QByteArray kept = bytesOf(path);
    const QString elsewhere = KeptJudgements::placesFor(data.file.path()).at(1);
    if (point == QLatin1String("before the rename"))
        QVERIFY(writeBytes(stray, kept));
    RecordingFiles files;
    if (point == QLatin1String("removal fails"))
        files.failCall(QStringLiteral("remove"), 0, EACCES);
    if (point == QLatin1String("during the removal")) {
        QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
        QVERIFY(writeBytes(elsewhere, kept));
    }

    RecordingResponder boxes;
    QCOMPARE(startStore(data), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QCOMPARE(whatLiesAt(stray), QStringLiteral("nothing"));
    if (point == QLatin1String("removal fails")) {
        QVERIFY2(boxes.last().text.contains(QStringLiteral("nicht entfernt")), qPrintable(boxes.last().text));
        QCOMPARE(bytesOf(path), kept);
    } else {
        QCOMPARE(whatLiesAt(path), QStringLiteral("nothing"));
        QCOMPARE(whatLiesAt(elsewhere), QStringLiteral("nothing"));
    }
    // What a kill left behind for the next run.
    if (point == QLatin1String("between the commit and the removal"))
        QVERIFY(writeBytes(path, kept));
    if (point == QLatin1String("during the removal")) {
        QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
        QVERIFY(writeBytes(elsewhere, kept));
    }

    // The next run: a fresh start of the store.
    KeptJudgements::forgetRun();
    boxes.clear();
    QCOMPARE(startStore(data), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(data.file.column(QStringLiteral("SELECT AbzugAusf FROM wertung;")), QStringList { "190" });
    if (point == QLatin1String("removal fails")) {
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(!boxes.last().text.contains(QStringLiteral("vollständig")), qPrintable(boxes.last().text));
        QVERIFY2(boxes.last().text.contains(QStringLiteral("nicht entfernt")), qPrintable(boxes.last().text));
    } else {
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(whatLiesAt(path), QStringLiteral("nothing"));
        QCOMPARE(whatLiesAt(elsewhere), QStringLiteral("nothing"));
    }
}

void TestKeptJudgements::keepNeverWritesOverWhatItCannotRead_data()
{
    QTest::addColumn<QString>("lying");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("folder") << "folder";
    QTest::newRow("another data file's kept file") << "foreign";
    // A torn temporary file of a keep that was killed: moved aside beside itself, out of the way.
    QTest::newRow("stray temporary file") << "stray";
}

void TestKeptJudgements::keepNeverWritesOverWhatItCannotRead()
{
    QFETCH(QString, lying);
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    const QString path = KeptJudgements::pathFor(data.file.path());
    const QString aside = path + QStringLiteral(".set-aside-1");
    QByteArray before = "\x01 not what this program writes";
    if (lying == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeBytes(path + QStringLiteral("/inside.txt"), before));
    } else if (lying == QLatin1String("foreign")) {
        // Kept for the file that stood here before, the next end of this file finds it.
        QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
        QJsonObject other = jsonOf(path);
        other[QStringLiteral("identity")] = QStringLiteral("0f0e0d0c-0b0a-4998-8776-655443322110");
        before = QJsonDocument(other).toJson();
        QVERIFY(writeBytes(path, before));
    } else if (lying == QLatin1String("stray")) {
        QVERIFY(writeBytes(QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName()
                + QStringLiteral(".tmp-q1W2e3r4"),
            before));
    } else {
        QVERIFY(writeBytes(path, before));
    }

    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    const bool foreign = lying == QLatin1String("foreign");
    // Another data file's stays where it lies, unchanged: the keep writes the next file of the place.
    const QString written = foreign ? path + QStringLiteral("-2") : path;
    QCOMPARE(KeptJudgements::readFile(written).entries.size(), 1);
    QCOMPARE(whatLiesAt(path + QStringLiteral(".q1W2e3")), QStringLiteral("nothing"));
    if (lying == QLatin1String("stray") || foreign) {
        QCOMPARE(whatLiesAt(aside), QStringLiteral("nothing"));
    } else if (lying == QLatin1String("folder")) {
        QCOMPARE(bytesOf(aside + QStringLiteral("/inside.txt")), before);
    } else {
        QCOMPARE(bytesOf(aside), before);
    }
    if (foreign)
        QCOMPARE(bytesOf(path), before);

    // The next start stores the new judgement and tells what the keep moved aside, or left.
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().text.contains(aside), lying != QLatin1String("stray") && !foreign);
    QCOMPARE(boxes.last().text.contains(QStringLiteral("Diese Datendatei ist dort nicht mehr")), foreign);
    if (foreign)
        QVERIFY2(boxes.last().text.contains(QStringLiteral("„%1“").arg(path)), qPrintable(boxes.last().text));
    QCOMPARE(whatLiesAt(written), QStringLiteral("nothing"));
    QCOMPARE(whatLiesAt(path), foreign ? QStringLiteral("file") : QStringLiteral("nothing"));
}

void TestKeptJudgements::fullDiskAtTheEndKeepsTheMarksElsewhere_data()
{
    // How many of the places (beside the data file, the user's data folder, the user's state folder) refuse.
    QTest::addColumn<int>("refusing");
    QTest::newRow("beside the data file") << 1;
    QTest::newRow("the data folder too") << 2;
    QTest::newRow("everywhere") << 3;
}

void TestKeptJudgements::fullDiskAtTheEndKeepsTheMarksElsewhere()
{
    QFETCH(int, refusing);
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    const QStringList places = KeptJudgements::placesFor(data.file.path());
    QCOMPARE(places.size(), 3);
    QVERIFY(places.at(1).startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    QVERIFY(places.at(2).startsWith(QDir::homePath() + QStringLiteral("/.qttest/state")));
    QVERIFY(places.at(1).contains(QFileInfo(data.file.path()).fileName()));
    const RefusingFolderBeside beside(QFileInfo(data.file.path()).absolutePath() + QStringLiteral("/blocker"));
    for (int place = 1; place < refusing; ++place)
        QVERIFY(blockPlace(places.at(place)));

    ACJudgementData onScreen;
    QString standardError;
    {
        CapturedStderr captured;
        onScreen = keptAtAnEnd(data, sheet, true);
        standardError = captured.text();
    }
    QCOMPARE(KeptJudgements::lostThisRun(), refusing == 3);
    if (refusing == 3) {
        // Nothing could be written: the judgement with its marks is on standard error, as a kept file would hold it.
        QCOMPARE(onScreen.ID, 0);
        QVERIFY2(standardError.contains(QStringLiteral("konnte weder in der Datendatei")), qPrintable(standardError));
        const int start = standardError.indexOf(QLatin1Char('{'));
        const KeptFile printed = KeptJudgements::parse(standardError.mid(start).toUtf8());
        QCOMPARE(printed.state, KeptFile::State::Readable);
        QCOMPARE(printed.entries.size(), 1);
        QCOMPARE(printed.entries.first().judgement.AbzugAusf, 190);
        QCOMPARE(printed.identity, data.file.db.fileIdentity());
        return;
    }
    QCOMPARE(onScreen.AbzugAusf, 190);
    QVERIFY(!QFile::exists(places.at(0)));
    QVERIFY(QFile::exists(places.at(refusing)));

    // The next start, with the disk free again, finds it there.
    KeptJudgements::setFolderBeside(nullptr);
    KeptJudgements::forgetRun();
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), onScreen.ID), 190);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QVERIFY(!QFile::exists(places.at(refusing)));
}

// The store at the next start: what is given up, what waits, what goes.

namespace {

/** Another program runs the statements on the data file: a connection of its own, no layer of this program. */
bool otherProgramRuns(const QString &path, const QString &sql)
{
    sqlite3 *other = nullptr;
    const bool ran = sqlite3_open(path.toUtf8().constData(), &other) == SQLITE_OK
        && sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(other);
    return ran;
}

} // namespace

void TestKeptJudgements::givenUpKeptInputsAreMovedAsideAndNamed_data()
{
    // What happened to the second of two judgements kept in one file before the next start.
    QTest::addColumn<QString>("road");
    // Why the box says it was not taken over.
    QTest::addColumn<QString>("why");
    QTest::newRow("sheet renamed") << "sheet renamed"
                                   << "Wertungsbogen nicht mehr";
    QTest::newRow("sheet deleted") << "sheet deleted"
                                   << "Wertungsbogen nicht mehr";
    QTest::newRow("judgement changed") << "judgement changed"
                                       << "geändert oder gelöscht";
    // The data file was put back from a copy made before the judgement was stored; the kept file lay beside it.
    QTest::newRow("a copy that lacks the judgement") << "copy"
                                                     << "geändert oder gelöscht";
}

void TestKeptJudgements::givenUpKeptInputsAreMovedAsideAndNamed()
{
    QFETCH(QString, road);
    QFETCH(QString, why);
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int kept = data.sheet;
    const int lost = data.addSheet(kSlots, 0, QStringLiteral("Kür 2027"));
    const QString copyPath = QFileInfo(data.file.path()).absolutePath() + QStringLiteral("/Kopie.ldb");
    if (road == QLatin1String("copy"))
        QVERIFY(QFile::copy(data.file.path(), copyPath));
    // One end kept a judgement never stored, another the rest of one stored in part: one kept file holds both.
    QCOMPARE(keptAtAnEnd(data, kept, false).AbzugAusf, 190);
    const int id = keptAtAnEnd(data, lost, true).ID;
    QVERIFY(id > 0);
    QCOMPARE(KeptJudgements::read(data.file.path()).size(), 2);

    std::unique_ptr<DataFile> copy;
    DataFile *file = &data.file;
    if (road == QLatin1String("copy")) {
        QVERIFY(QFile::rename(KeptJudgements::pathFor(data.file.path()), KeptJudgements::pathFor(copyPath)));
        copy = std::make_unique<DataFile>(copyPath);
        QVERIFY(copy->opened);
        QCOMPARE(copy->db.fileIdentity(), data.file.db.fileIdentity());
        file = copy.get();
    } else if (road == QLatin1String("sheet renamed")) {
        QVERIFY(otherProgramRuns(
            data.file.path(), QStringLiteral("UPDATE starter SET WbName = 'Kür alt' WHERE ID = %1;").arg(lost)));
    } else if (road == QLatin1String("sheet deleted")) {
        QVERIFY(otherProgramRuns(data.file.path(), QStringLiteral("DELETE FROM starter WHERE ID = %1;").arg(lost)));
    } else {
        QVERIFY(otherProgramRuns(
            data.file.path(), QStringLiteral("UPDATE wertung SET AbzugAusf = 999 WHERE ID = %1;").arg(id)));
    }
    const QString path = KeptJudgements::pathFor(file->path());
    const QString aside = path + QStringLiteral(".set-aside-1");
    const QByteArray bytes = bytesOf(path);
    const QString lostBefore
        = file->column(QStringLiteral("SELECT AbzugAusf FROM wertung WHERE WbID = %1;").arg(lost)).join(',');

    RecordingResponder boxes;
    KeptJudgementStore store(&file->db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    // The first is stored, the second is not, and nothing of the kept file is gone: it lies beside, named.
    QCOMPARE(file->column(QStringLiteral("SELECT AbzugAusf FROM wertung WHERE WbID = %1;").arg(kept)),
        QStringList { "190" });
    QCOMPARE(
        file->column(QStringLiteral("SELECT AbzugAusf FROM wertung WHERE WbID = %1;").arg(lost)).join(','), lostBefore);
    QCOMPARE(whatLiesAt(path), QStringLiteral("nothing"));
    QCOMPARE(bytesOf(aside), bytes);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    for (const QString &words : { QStringLiteral("vollständig gespeichert"), QStringLiteral("Wertungsbogen „Kür 2026“"),
             QStringLiteral("nicht übernommen"), why, QStringLiteral("Wertungsbogen „Kür 2027“"), aside,
             QStringLiteral("nichts gelöscht") })
        QVERIFY2(boxes.last().text.contains(words), qPrintable(boxes.last().text));
    // Both are dealt with: the one stored as its judgement, the one given up as none.
    QCOMPARE(file->column(QStringLiteral("SELECT wertung > 0 FROM KeptCompleted ORDER BY wertung;")),
        (QStringList { "0", "1" }));

    // The user puts the file back to look at it: nothing is stored twice, and it goes aside again, named.
    QVERIFY(QFile::rename(aside, path));
    KeptJudgements::forgetRun();
    boxes.clear();
    KeptJudgementStore again(&file->db, nullptr);
    QCOMPARE(again.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(file->countRows("wertung"), road == QLatin1String("copy") ? 1 : 2);
    QCOMPARE(whatLiesAt(path), QStringLiteral("nothing"));
    QCOMPARE(bytesOf(aside), bytes);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(aside), qPrintable(boxes.last().text));
    QVERIFY2(!boxes.last().text.contains(QStringLiteral("vollständig")), qPrintable(boxes.last().text));
}

void TestKeptJudgements::refusalOtherThanALockWaitsVisiblyAndIsTriedAgain_data()
{
    QTest::addColumn<QString>("road");
    // What the user is told of the reason, in German, in the box and the status bar's text.
    QTest::addColumn<QString>("reason");
    // What SQLite said: in the box's details and the log only.
    QTest::addColumn<QString>("words");
    QTest::newRow("a full disk") << "full disk"
                                 << "kein Platz mehr frei"
                                 << "database or disk is full";
    // A trigger of another program refuses the token of the store's write.
    QTest::newRow("the token refused") << "trigger"
                                       << "Die Datendatei nahm sie nicht an"
                                       << "Kein Eintrag jetzt";
    // Another program dropped the table of completions.
    QTest::newRow("a damaged file") << "table gone"
                                    << "Die Datendatei nahm sie nicht an"
                                    << "no such table: KeptCompleted";
}

void TestKeptJudgements::refusalOtherThanALockWaitsVisiblyAndIsTriedAgain()
{
    QFETCH(QString, road);
    QFETCH(QString, reason);
    QFETCH(QString, words);
    ManualTime time;
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    const int id = keptAtAnEnd(data, sheet, true).ID;
    QVERIFY(id > 0);
    const QString path = KeptJudgements::pathFor(data.file.path());
    const QByteArray bytes = bytesOf(path);
    WertungListeDB *db = &data.file.db;
    if (road == QLatin1String("full disk")) {
        QVERIFY(fillTheDisk(data.file.db));
    } else if (road == QLatin1String("trigger")) {
        QVERIFY(otherProgramRuns(data.file.path(),
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON KeptCompleted BEGIN "
                           "SELECT RAISE(ABORT, 'Kein Eintrag jetzt'); END;")));
    } else {
        QVERIFY(otherProgramRuns(data.file.path(), QStringLiteral("DROP TABLE KeptCompleted;")));
    }

    RecordingResponder boxes;
    LogCapture log;
    auto store = std::make_unique<KeptJudgementStore>(db, nullptr);
    QSignalSpy finished(store.get(), &KeptJudgementStore::finished);
    QSignalSpy waiting(store.get(), &KeptJudgementStore::waitingChanged);
    QCOMPARE(store->start(), KeptJudgementStore::Outcome::Waiting);
    // It waits as a lock's would, named with its true reason, and told once in a box.
    QVERIFY(store->isWaiting());
    QVERIFY(!store->waitsForLock());
    QVERIFY2(store->waitReason().contains(reason), qPrintable(store->waitReason()));
    QCOMPARE(store->waitingJudgements(), QStringList { QStringLiteral("Anna Zeller, Wertungsbogen „Kür 2026“") });
    QCOMPARE(store->waitingIds(), QList<int> { id });
    QVERIFY(KeptJudgementStore::holdsBack(db, id));
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QVERIFY2(boxes.last().text.contains(reason), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Anna Zeller, Wertungsbogen „Kür 2026“")),
        qPrintable(boxes.last().text));
    // SQLite's own words are for whoever helps the user: in the details and the log, never in the text.
    QVERIFY2(!store->waitReason().contains(words), qPrintable(store->waitReason()));
    QVERIFY2(!boxes.last().text.contains(words), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().details.contains(words), qPrintable(boxes.last().details));
    QCOMPARE(log.count(QStringLiteral("kept judgements not stored: ") + words), 1);
    // Nothing of it is in the file, and the kept file stays as it was.
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 20);
    QCOMPARE(bytesOf(path), bytes);
    // Tried again on the clock, less and less often, told no more.
    const auto *retry = store->findChild<TimeSourceTimer *>(QStringLiteral("keptJudgementRetry"));
    QVERIFY(retry);
    QCOMPARE(retry->interval(), KeptJudgementStore::retryAfterRefusalMs);
    time.advance(7 * KeptJudgementStore::retryAfterRefusalMs);
    // Tried after 2, 6 and 14 seconds: the next one after 16.
    QCOMPARE(retry->interval(), KeptJudgementStore::longestRetryAfterRefusalMs);
    QVERIFY(store->isWaiting());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 20);

    // The same refusal at every retry is logged once.
    QCOMPARE(log.count(QStringLiteral("kept judgements not stored: ") + words), 1);

    // Space freed, the trigger dropped, the table back: the next try stores it, without a restart.
    if (road == QLatin1String("full disk"))
        QVERIFY(data.file.db.exec("PRAGMA max_page_count = 1073741823;"));
    else if (road == QLatin1String("trigger"))
        QVERIFY(otherProgramRuns(data.file.path(), QStringLiteral("DROP TRIGGER refuse;")));
    else
        QVERIFY(otherProgramRuns(
            data.file.path(), QStringLiteral("CREATE TABLE KeptCompleted (token TEXT PRIMARY KEY, wertung INTEGER);")));
    time.advance(KeptJudgementStore::longestRetryAfterRefusalMs);
    QVERIFY(!store->isWaiting());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(waiting.size(), 2);
    QVERIFY(!KeptJudgementStore::holdsBack(db, id));
    QCOMPARE(boxes.count(), 2);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    // Why the end kept them is told as the judge was told then (another program held the file), not why the start's
    // tries were refused.
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Der Grund damals: ") + TuvoDB::inUseText()),
        qPrintable(boxes.last().text));
    QVERIFY2(!boxes.last().text.contains(reason), qPrintable(boxes.last().text));
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 190);
    QCOMPARE(whatLiesAt(path), QStringLiteral("nothing"));

    // The start after that: stored once, told once.
    store.reset();
    KeptJudgements::forgetRun();
    KeptJudgementStore later(&data.file.db, nullptr);
    QCOMPARE(later.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 190);
}

void TestKeptJudgements::keptFileGoesOnlyOnceItsStoreIsOnTheDisk()
{
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int id = keptAtAnEnd(data, data.sheet, true).ID;
    QVERIFY(id > 0);
    // Whatever the file's ordinary setting: here none at all.
    QVERIFY(data.file.db.exec("PRAGMA synchronous = OFF;"));
    // The commits and the program's own file calls, in their order.
    QStringList steps;
    RecordingFiles files;
    QObject watch;
    connect(&data.file.db, &TuvoDB::transactionEnded, &watch, [&](bool committed) {
        QueryResult level;
        steps << files.lines();
        files.clear();
        if (committed && data.file.db.select("PRAGMA synchronous;", level))
            steps << QStringLiteral("commit, synchronous %1").arg(level.value(0, 0));
    });

    const QStringList records = recordsInTheHome();
    QCOMPARE(records.size(), 1);

    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 190);
    steps << files.lines();
    // EXTRA (3): the commit syncs the file, and the folder once the journal is gone, before the kept file goes; its
    // removal reaches the disk too, and then that of the record of its place, which has nothing more to find.
    const QString kept = KeptJudgements::pathFor(data.file.path());
    QCOMPARE(steps,
        (QStringList { "commit, synchronous 3", "remove " + kept, "syncFolder " + QFileInfo(kept).absolutePath(),
            "remove " + records.first(), "syncFolder " + QFileInfo(records.first()).absolutePath() }));
    // The ordinary setting is back for the rest of the run.
    QCOMPARE(data.file.column(QStringLiteral("PRAGMA synchronous;")), QStringList { "0" });
}

void TestKeptJudgements::manyJudgementsAreNamedInTheBoxesDetails()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int many = KeptJudgementStore::maxNamesInABox + 2;
    for (int n = 0; n < many; ++n)
        QCOMPARE(keptAtAnEnd(
                     data, data.addSheet(kSlots, 0, QStringLiteral("Bogen %1").arg(n, 2, 10, QLatin1Char('0'))), false)
                     .AbzugAusf,
            190);
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), many);
    // The box stays as high as a window: it names the first ones and how many more; its details name all.
    QCOMPARE(boxes.count(), 1);
    const MessageRequest &box = boxes.last();
    QVERIFY2(box.text.contains(QStringLiteral("Bogen 00")), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("Bogen %1").arg(many - 1)), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("und 2 weitere")), qPrintable(box.text));
    for (int n = 0; n < many; ++n)
        QVERIFY2(
            box.details.contains(QStringLiteral("Bogen %1").arg(n, 2, 10, QLatin1Char('0'))), qPrintable(box.details));
}

void TestKeptJudgements::everyKeepOfManyEndsIsStoredByTheNextStart_data()
{
    QTest::addColumn<int>("ends");
    // More than one kept file holds: the rest goes into further files.
    QTest::newRow("101 ends") << 101;
    QTest::newRow("150 ends") << 150;
}

void TestKeptJudgements::everyKeepOfManyEndsIsStoredByTheNextStart()
{
    QFETCH(int, ends);
    announceSqlFailures();
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
    // Each end kept one new judgement (an X on the first exercise) that the file did not take.
    for (int n = 0; n < ends; ++n)
        QVERIFY(keepNewJudgement(data, sheet, n));
    QVERIFY(KeptJudgements::placesFor(data.file.path()).size() > 3);

    KeptJudgements::forgetRun();
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), ends);
    QCOMPARE(data.file.column(QStringLiteral("SELECT COUNT(DISTINCT Startnummer) FROM wertung;")),
        QStringList { QString::number(ends) });
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("%1 Wertungen").arg(ends)), qPrintable(boxes.last().text));
    // Every kept file went with the store, none was moved aside.
    QCOMPARE(KeptJudgements::placesFor(data.file.path()).size(), 3);
    for (const QString &place : KeptJudgements::placesFor(data.file.path()))
        QCOMPARE(whatLiesAt(place), QStringLiteral("nothing"));
    QCOMPARE(QDir(QFileInfo(data.file.path()).absolutePath())
                 .entryList({ QStringLiteral("*set-aside*") }, QDir::AllEntries | QDir::Hidden),
        QStringList());
}

void TestKeptJudgements::longTextsOfTheDataFileAreKeptAndStored()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    // Longer than the columns are declared: the import and other programs write such texts.
    const QString name = QString(300, QChar(0x00C4));
    const QString judge = QString(100, QLatin1Char('o'));
    const int sheet = data.addSheet(kSlots, 0, name);
    Judging judging(data, sheet);
    QVERIFY(judging.loaded);
    judging.session.setKampfrichter(judge, judge, judge);
    judging.session.stepUebung(true);
    {
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        TuvoWait::newTurn();
        judging.session.stepX(true);
        QVERIFY(judging.session.storePending());
        QVERIFY(judging.session.keepUnstored());
    }
    TuvoWait::newTurn();
    QCOMPARE(data.file.countRows("wertung"), 0);

    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.column(QStringLiteral("SELECT Obmann FROM wertung;")), QStringList { judge });
    QCOMPARE(data.file.column(QStringLiteral("SELECT AbzugAusf FROM wertung;")), QStringList { "20" });
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QVERIFY(!QFile::exists(KeptJudgements::pathFor(data.file.path())));
}

void TestKeptJudgements::usersFilesBesideTheKeptFileSurviveKeepAndStart()
{
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    const QString path = KeptJudgements::pathFor(data.file.path());
    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    // The user's copies of the kept file, under names of their own (one as a temporary of the last release).
    const QByteArray copy = bytesOf(path);
    const QStringList users { path + QStringLiteral(".backup"), path + QStringLiteral(".orig12"),
        path + QStringLiteral(".Ab3xZ9") };
    for (const QString &file : users)
        QVERIFY(writeBytes(file, copy));

    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    for (const QString &file : users)
        QCOMPARE(bytesOf(file), copy);
    KeptJudgements::forgetRun();
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    // The two kept judgements, each once; the copies are not read, not moved, not removed.
    QCOMPARE(data.file.countRows("wertung"), 2);
    for (const QString &file : users)
        QCOMPARE(bytesOf(file), copy);
    QVERIFY(!QFile::exists(path));
}

// A data file renamed or moved after an end, and kept files the start finds under other names.

namespace {

const QString kOtherIdentity = QStringLiteral("0f0e0d0c-0b0a-4998-8776-655443322110");

/** A judgement kept at an end of another data file: an X on the first exercise, never stored. */
KeptJudgement otherFilesJudgement()
{
    return newJudgementWithAnX(1, QStringLiteral("Berta Berg"), QStringLiteral("Kür 2025"), 1);
}

/** The user's data folder's kept file of the data file (a full disk beside it at the end). */
QString dataFolderPlace(const QString &dataFile)
{
    return KeptJudgements::placesFor(dataFile).at(1);
}

} // namespace

void TestKeptJudgements::keptFileOfAnEarlierNameIsStoredHere_data()
{
    // How the data file left the path its kept file names: "renamed" in its folder, "moved" to another folder, or
    // renamed (or "moved, ...") with a "new file" of another identity, or a file of "other kind" than a data file,
    // made under the old name afterwards.
    QTest::addColumn<QString>("road");
    // Where the end left the judgement: "beside" the old name, in the user's "data folder" (the disk beside it was
    // full), or in a "temporary" beside the old name (the keep was killed before its rename).
    QTest::addColumn<QString>("keptIn");
    QTest::newRow("renamed, kept beside it") << "renamed"
                                             << "beside";
    QTest::newRow("renamed, kept in the user's data folder") << "renamed"
                                                             << "data folder";
    QTest::newRow("moved, kept in the user's data folder") << "moved"
                                                           << "data folder";
    // Moved to another folder: the keep's record in the program's folder names where it kept them.
    QTest::newRow("moved, kept beside it") << "moved"
                                           << "beside";
    QTest::newRow("moved, a temporary of a killed keep") << "moved"
                                                         << "temporary";
    QTest::newRow("moved, a new file under the old name") << "moved, new file"
                                                          << "beside";
    QTest::newRow("renamed, a temporary of a killed keep") << "renamed"
                                                           << "temporary";
    QTest::newRow("renamed, a new file under the old name") << "new file"
                                                            << "beside";
    QTest::newRow("renamed, a file of another kind under the old name") << "other kind"
                                                                        << "beside";
}

void TestKeptJudgements::keptFileOfAnEarlierNameIsStoredHere()
{
    QFETCH(QString, road);
    QFETCH(QString, keptIn);
    const bool moved = road.startsWith(QLatin1String("moved"));
    const bool newFile = road.endsWith(QLatin1String("new file"));
    const QDateTime friday(QDate(2026, 5, 8), QTime(18, 30, 15));
    ManualTime time(1000, friday);
    const HeldFileWait longWait;
    // The season's file under its first name.
    QTemporaryDir seasons;
    const QString folder = seasons.path();
    const QString oldPath = folder + QStringLiteral("/Zelmo.ldb");
    JudgingFile data(oldPath);
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
    const QString identity = data.file.db.fileIdentity();
    ACJudgementData judged;
    {
        std::unique_ptr<RefusingFolderBeside> full;
        if (keptIn == QLatin1String("data folder"))
            full = std::make_unique<RefusingFolderBeside>(folder + QStringLiteral("/blocker"));
        judged = keptAtAnEnd(data, sheet, false);
        QCOMPARE(judged.AbzugAusf, 190);
    }
    QString kept = keptIn == QLatin1String("data folder") ? dataFolderPlace(oldPath) : KeptJudgements::pathFor(oldPath);
    QVERIFY(QFile::exists(kept));
    // A keep beside the data file leaves the record of its place; one in the program's folder needs none.
    const int records = keptIn == QLatin1String("data folder") ? 0 : 1;
    QCOMPARE(recordsInTheHome().size(), records);
    if (keptIn == QLatin1String("temporary")) {
        const QString temporary = folder + QStringLiteral("/.Zelmo.ldb.pending-judgements.tmp-Ab3xZ9q7");
        QVERIFY(QFile::rename(kept, temporary));
        kept = temporary;
    }
    const QByteArray bytes = bytesOf(kept);

    // Between the runs the user renames or moves the file; the next run opens it there, a day later.
    data.file.db.close();
    time.advance(24 * 3600 * 1000);
    QTemporaryDir elsewhere;
    const QString newPath = (moved ? elsewhere.path() : folder) + QStringLiteral("/Zelmo-2026.ldb");
    QVERIFY(QFile::rename(oldPath, newPath));
    RecordingResponder boxes;
    if (newFile) {
        // The new file under the old name is not the one the kept file was written for: it leaves it there, and
        // tells how the kept file and its data file come together.
        DataFile newFile(oldPath);
        QVERIFY(newFile.opened);
        QVERIFY(newFile.db.fileIdentity() != identity);
        KeptJudgementStore store(&newFile.db, nullptr);
        QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
        QCOMPARE(newFile.countRows("wertung"), 0);
        QCOMPARE(bytesOf(kept), bytes);
        QCOMPARE(recordsInTheHome().size(), records);
        QCOMPARE(boxes.count(), 1);
        for (const QString &words : { QStringLiteral("„%1“").arg(kept), QStringLiteral("„%1“").arg(oldPath),
                 QStringLiteral("Diese Datendatei ist dort nicht mehr"), QStringLiteral("ALTERNATIVE_DB"),
                 QStringLiteral("Hilfe") })
            QVERIFY2(boxes.last().text.contains(words), qPrintable(boxes.last().text));
        QVERIFY2(!boxes.last().text.contains(QStringLiteral("gehört nicht zu dieser Datendatei")),
            qPrintable(boxes.last().text));
        boxes.clear();
    }
    if (road == QLatin1String("other kind"))
        QVERIFY(writeBytes(oldPath, "Notizen zur Saison 2026"));
    DataFile renamed(newPath);
    QVERIFY(renamed.opened);
    QCOMPARE(renamed.db.fileIdentity(), identity);
    KeptJudgements::forgetRun();
    {
        KeptJudgementStore store(&renamed.db, nullptr);
        QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    }
    QCOMPARE(renamed.column(QStringLiteral("SELECT AbzugAusf FROM wertung;")), QStringList { "190" });
    // With the time it was judged at, not that of the store a day later.
    ACJudgementList stored;
    QVERIFY(renamed.db.getJudgement(stored));
    QCOMPARE(stored.size(), 1);
    QVERIFY(judged.timeStamp.isValid());
    QCOMPARE(stored.first().timeStamp, judged.timeStamp);
    QCOMPARE(whatLiesAt(kept), QStringLiteral("nothing"));
    // Its record goes with it: all it named is stored.
    QCOMPARE(recordsInTheHome(), QStringList());
    // Told as stored, with the kept file it came from and the name the data file had then.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Information);
    for (const QString &words : { QStringLiteral("vollständig gespeichert"), QStringLiteral("Wertungsbogen „Kür 2026“"),
             QStringLiteral("„%1“").arg(kept), QStringLiteral("„%1“").arg(oldPath) })
        QVERIFY2(boxes.last().text.contains(words), qPrintable(boxes.last().text));
    QCOMPARE(QDir(folder).entryList({ QStringLiteral("*set-aside*") }, QDir::AllEntries | QDir::Hidden), QStringList());

    // The next start finds nothing: stored once, told once.
    KeptJudgements::forgetRun();
    KeptJudgementStore later(&renamed.db, nullptr);
    QCOMPARE(later.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(renamed.countRows("wertung"), 1);
}

void TestKeptJudgements::keptFileOfACopyStillThereIsLeftToIt_data()
{
    // Another program holds the data file the kept file names while the copy starts: whose it is cannot be told.
    QTest::addColumn<bool>("originalHeld");
    QTest::newRow("the original there") << false;
    QTest::newRow("the original held by another program") << true;
}

void TestKeptJudgements::keptFileOfACopyStillThereIsLeftToIt()
{
    QFETCH(bool, originalHeld);
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.sheet;
    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    const QString kept = KeptJudgements::pathFor(data.file.path());
    const QByteArray bytes = bytesOf(kept);
    // A copy of the data file beside it (a backup, last week's state): the same identity, another name.
    const QString copyPath = QFileInfo(data.file.path()).absolutePath() + QStringLiteral("/Kopie.ldb");
    QVERIFY(QFile::copy(data.file.path(), copyPath));
    DataFile copy(copyPath);
    QVERIFY(copy.opened);
    QCOMPARE(copy.db.fileIdentity(), data.file.db.fileIdentity());

    RecordingResponder boxes;
    {
        std::unique_ptr<ExclusiveLock> held;
        if (originalHeld) {
            held = std::make_unique<ExclusiveLock>(data.file.path());
            QVERIFY(held->held);
        }
        KeptJudgements::forgetRun();
        KeptJudgementStore store(&copy.db, nullptr);
        QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    }
    // The copy takes nothing of it, and the kept file stays as it is for the original.
    QCOMPARE(copy.countRows("wertung"), 0);
    QCOMPARE(bytesOf(kept), bytes);
    QCOMPARE(boxes.count(), originalHeld ? 1 : 0);
    if (originalHeld) {
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        for (const QString &words : { QStringLiteral("„%1“").arg(kept), QStringLiteral("„%1“").arg(data.file.path()),
                 QStringLiteral("bleibt unverändert") })
            QVERIFY2(boxes.last().text.contains(words), qPrintable(boxes.last().text));
    }

    // The original's start stores it, as ever.
    TuvoWait::newTurn();
    KeptJudgements::forgetRun();
    KeptJudgementStore original(&data.file.db, nullptr);
    QCOMPARE(original.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.column(QStringLiteral("SELECT AbzugAusf FROM wertung;")), QStringList { "190" });
    QCOMPARE(whatLiesAt(kept), QStringLiteral("nothing"));
    QCOMPARE(copy.countRows("wertung"), 0);
}

void TestKeptJudgements::foundFileThatCannotBePlacedIsToldAndLeft_data()
{
    // What lies under a kept file's name of another data file ("Andere.ldb"): "kept" a kept file of that data file,
    // a "folder", a "fifo", a "link" to a kept file of this data file, or a "file" of raw bytes.
    QTest::addColumn<QString>("lying");
    // The name beside the data file, or in the user's data folder with "data folder/" before it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("raw");
    // Whether the data file it names is there: then it is that file's, and this start says nothing of it.
    QTest::addColumn<bool>("otherThere");
    // What the box says; empty: no box.
    QTest::addColumn<QStringList>("told");
    const QStringList stranded { "gehört zu einer anderen Datendatei, die nicht mehr da ist", "bleibt unverändert",
        "Andere.ldb“" };
    const QStringList unreadable { "kann aber nicht gelesen werden", "bleibt unverändert" };
    const QByteArray none;
    QTest::newRow("another data file's, gone") << "kept"
                                               << "Andere.ldb.pending-judgements" << none << false << stranded;
    QTest::newRow("another data file's, there") << "kept"
                                                << "Andere.ldb.pending-judgements" << none << true << QStringList();
    QTest::newRow("another data file's further file, gone")
        << "kept"
        << "Andere.ldb.pending-judgements-2" << none << false << stranded;
    QTest::newRow("another data file's temporary, gone")
        << "kept"
        << ".Andere.ldb.pending-judgements.tmp-q1W2e3r4" << none << false << stranded;
    QTest::newRow("in the user's data folder, gone")
        << "kept"
        << "data folder/Andere.ldb-0123456789abcdef.pending-judgements" << none << false << stranded;
    QTest::newRow("in the user's data folder, there")
        << "kept"
        << "data folder/Andere.ldb-0123456789abcdef.pending-judgements" << none << true << QStringList();
    QTest::newRow("a later format") << "file"
                                    << "Andere.ldb.pending-judgements"
                                    << QByteArray("{ \"format\": 3, \"identity\": \"\", \"dataFile\": \"\" }") << true
                                    << unreadable;
    QTest::newRow("garbage") << "file"
                             << "Andere.ldb.pending-judgements" << QByteArray("\x01 not what this program writes")
                             << true << unreadable;
    QTest::newRow("too large") << "file"
                               << "Andere.ldb.pending-judgements"
                               << QByteArray("{}") + QByteArray(int(KeptJudgements::maxFileBytes), ' ') << true
                               << unreadable;
    QTest::newRow("a folder") << "folder"
                              << "Andere.ldb.pending-judgements" << none << true << unreadable;
    QTest::newRow("a fifo") << "fifo"
                            << "Andere.ldb.pending-judgements" << none << true << unreadable;
    // Not followed, though what it leads to is this data file's.
    QTest::newRow("a link to this data file's kept file")
        << "link"
        << "Andere.ldb.pending-judgements" << none << true << unreadable;
}

void TestKeptJudgements::foundFileThatCannotBePlacedIsToldAndLeft()
{
    QFETCH(QString, lying);
    QFETCH(QString, name);
    QFETCH(QByteArray, raw);
    QFETCH(bool, otherThere);
    QFETCH(QStringList, told);
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const QString folder = QFileInfo(data.file.path()).absolutePath();
    const QString other = folder + QStringLiteral("/Andere.ldb");
    const QString dataFolder = QFileInfo(dataFolderPlace(data.file.path())).absolutePath();
    const QString path = name.startsWith(QLatin1String("data folder/")) ? dataFolder + QLatin1Char('/') + name.mid(12)
                                                                        : folder + QLatin1Char('/') + name;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (lying == QLatin1String("kept")) {
        // As the other data file's end wrote it.
        QVERIFY(KeptJudgements::keep(other, kOtherIdentity, otherFilesJudgement()));
        if (path != KeptJudgements::pathFor(other))
            QVERIFY(QFile::rename(KeptJudgements::pathFor(other), path));
    } else if (lying == QLatin1String("file")) {
        QVERIFY(writeBytes(path, raw));
    } else if (lying == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (lying == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QCOMPARE(keptAtAnEnd(data, data.addSheet(kSlots, 0, QStringLiteral("Kür 2026")), false).AbzugAusf, 190);
        QVERIFY(QFile::rename(KeptJudgements::pathFor(data.file.path()), folder + QStringLiteral("/target")));
        QVERIFY(QFile::link(folder + QStringLiteral("/target"), path));
    }
    if (otherThere)
        QVERIFY(writeBytes(other, "SQLite format 3"));
    const QString before = whatLiesAt(path);
    // Read only where reading cannot block or fail.
    const bool hasBytes = lying != QLatin1String("folder") && lying != QLatin1String("fifo");
    const QByteArray bytes = hasBytes ? bytesOf(path) : QByteArray();

    RecordingResponder boxes;
    for (int start = 1; start <= 2; ++start) {
        KeptJudgements::forgetRun();
        KeptJudgementStore store(&data.file.db, nullptr);
        KeptJudgementStore::Outcome outcome = KeptJudgementStore::Outcome::Failed;
        // Nothing at a found path may hold the start: a FIFO without a writer, a file of megabytes.
        const qint64 took = millisecondsOf([&] { outcome = store.start(); });
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QCOMPARE(outcome, KeptJudgementStore::Outcome::Done);
        // Told at every start while it lies there, never stored, never moved.
        QCOMPARE(boxes.count(), told.isEmpty() ? 0 : start);
        for (const QString &words : told)
            QVERIFY2(boxes.last().text.contains(words), qPrintable(boxes.last().text));
        if (!told.isEmpty()) {
            QCOMPARE(boxes.last().icon, MessageBox::Warning);
            QVERIFY2(boxes.last().text.contains(path), qPrintable(boxes.last().text));
        }
        QCOMPARE(data.file.countRows("wertung"), 0);
        QCOMPARE(whatLiesAt(path), before);
        if (hasBytes)
            QCOMPARE(bytesOf(path), bytes);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({ QStringLiteral("*set-aside*") }, QDir::AllEntries),
            QStringList());
    }
}

void TestKeptJudgements::foundFileIsToldOncePerStartNotAtEachRetry()
{
    ManualTime time;
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int id = keptAtAnEnd(data, data.sheet, true).ID;
    QVERIFY(id > 0);
    // A kept file of a data file that is gone lies beside this one.
    const QString other = QFileInfo(data.file.path()).absolutePath() + QStringLiteral("/Andere.ldb");
    QVERIFY(KeptJudgements::keep(other, kOtherIdentity, otherFilesJudgement()));
    const QString stranded = KeptJudgements::pathFor(other);

    // Another program holds the file at the start: the kept judgement waits and is tried again and again.
    auto lock = std::make_unique<ExclusiveLock>(data.file.path());
    QVERIFY(lock->held);
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Waiting);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(stranded), qPrintable(boxes.last().text));
    time.advance(8 * JudgingSession::storeRetryMs);
    QVERIFY(store.isWaiting());
    QCOMPARE(boxes.count(), 1);

    QVERIFY(lock->release());
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!store.isWaiting());
    QCOMPARE(boxes.count(), 2);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QVERIFY2(!boxes.last().text.contains(stranded), qPrintable(boxes.last().text));
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 190);
    QVERIFY(QFile::exists(stranded));
}

void TestKeptJudgements::manyFoundFilesOfGoneDataFilesAreNamedInOneBox()
{
    announceSqlFailures();
    JudgingFile data;
    QVERIFY(data.ready);
    const QString folder = QFileInfo(data.file.path()).absolutePath();
    // The kept files of a dozen data files that are gone lie beside this one.
    const int many = KeptJudgementStore::maxNamesInABox + 2;
    QStringList paths;
    for (int n = 0; n < many; ++n) {
        const QString other = folder + QStringLiteral("/Andere-%1.ldb").arg(n, 2, 10, QLatin1Char('0'));
        QVERIFY(KeptJudgements::keep(other, kOtherIdentity, otherFilesJudgement()));
        paths << KeptJudgements::pathFor(other);
    }
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    // One box: the first ones by name, the rest by their count and folder.
    QCOMPARE(boxes.count(), 1);
    const QString &text = boxes.last().text;
    QVERIFY2(
        text.contains(QStringLiteral("gehören zu anderen Datendateien, die nicht mehr da sind")), qPrintable(text));
    for (int n = 0; n < many; ++n)
        QCOMPARE(text.contains(paths.at(n)), n < KeptJudgementStore::maxNamesInABox);
    QVERIFY2(text.contains(QStringLiteral("… und 2 weitere in „%1“").arg(folder)), qPrintable(text));
    for (const QString &path : qAsConst(paths))
        QVERIFY(QFile::exists(path));
}

void TestKeptJudgements::recordOfAKeptFilesPlaceIsReadAsInputFromOutside_data()
{
    // What lies at the record's name when the data file, moved to another folder, starts.
    QTest::addColumn<QString>("record");
    // What lies there after the start: "nothing" once what it named is stored, else what was put there.
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("stored");
    QTest::newRow("the record the keep left") << "whole"
                                              << "nothing" << true;
    QTest::newRow("garbage") << "garbage"
                             << "file" << false;
    QTest::newRow("a later format") << "later format"
                                    << "file" << false;
    QTest::newRow("larger than a record may be") << "too large"
                                                 << "file" << false;
    QTest::newRow("naming a file that is no kept file") << "names the data file"
                                                        << "file" << false;
    QTest::newRow("a folder") << "folder"
                              << "folder" << false;
    QTest::newRow("a FIFO") << "fifo"
                            << "fifo" << false;
    QTest::newRow("a link to the record the keep left") << "link"
                                                        << "link" << false;
    // Not provably stored: the record stays.
    QTest::newRow("its kept file gone") << "kept file gone"
                                        << "file" << false;
}

void TestKeptJudgements::recordOfAKeptFilesPlaceIsReadAsInputFromOutside()
{
    QFETCH(QString, record);
    QFETCH(QString, after);
    QFETCH(bool, stored);
    const HeldFileWait longWait;
    QTemporaryDir seasons;
    const QString oldPath = seasons.path() + QStringLiteral("/Zelmo.ldb");
    JudgingFile data(oldPath);
    QVERIFY(data.ready);
    QCOMPARE(keptAtAnEnd(data, data.addSheet(kSlots, 0, QStringLiteral("Kür 2026")), false).AbzugAusf, 190);
    const QString kept = KeptJudgements::pathFor(oldPath);
    const QStringList records = recordsInTheHome();
    QCOMPARE(records.size(), 1);
    const QString path = records.first();
    QJsonObject root = jsonOf(path);
    QCOMPARE(root.value(QStringLiteral("keptFile")).toString(), kept);
    data.file.db.close();
    QTemporaryDir elsewhere;
    const QString newPath = elsewhere.path() + QStringLiteral("/Zelmo.ldb");
    QVERIFY(QFile::rename(oldPath, newPath));

    if (record == QLatin1String("garbage")) {
        QVERIFY(writeBytes(path, "kein Verweis \xff\x00"));
    } else if (record == QLatin1String("later format")) {
        root[QStringLiteral("format")] = 2;
        QVERIFY(writeBytes(path, QJsonDocument(root).toJson()));
    } else if (record == QLatin1String("too large")) {
        QVERIFY(writeBytes(path, QJsonDocument(root).toJson() + QByteArray(int(KeptJudgements::maxRecordBytes), ' ')));
    } else if (record == QLatin1String("names the data file")) {
        root[QStringLiteral("keptFile")] = newPath;
        QVERIFY(writeBytes(path, QJsonDocument(root).toJson()));
    } else if (record == QLatin1String("folder")) {
        QVERIFY(QFile::remove(path) && QDir().mkdir(path));
    } else if (record == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (record == QLatin1String("link")) {
        const QString real = elsewhere.path() + QStringLiteral("/record");
        QVERIFY(QFile::rename(path, real) && QFile::link(real, path));
    } else if (record == QLatin1String("kept file gone")) {
        QVERIFY(QFile::remove(kept));
    }
    const QByteArray bytes = whatLiesAt(path) == QLatin1String("file") ? bytesOf(path) : QByteArray();

    RecordingResponder boxes;
    DataFile movedFile(newPath);
    QVERIFY(movedFile.opened);
    {
        KeptJudgementStore store(&movedFile.db, nullptr);
        QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    }
    QCOMPARE(movedFile.countRows("wertung"), stored ? 1 : 0);
    QCOMPARE(whatLiesAt(path), after);
    if (after == QLatin1String("file"))
        QCOMPARE(bytesOf(path), bytes);
    // A kept file not found stays for the start that finds it; what was stored is told.
    if (record != QLatin1String("kept file gone"))
        QCOMPARE(whatLiesAt(kept), stored ? QStringLiteral("nothing") : QStringLiteral("file"));
    QCOMPARE(boxes.count(), stored ? 1 : 0);
}

void TestKeptJudgements::recordGoesOnlyOnceEveryEntryItNamesIsStored()
{
    const HeldFileWait longWait;
    QTemporaryDir seasons;
    const QString oldPath = seasons.path() + QStringLiteral("/Zelmo.ldb");
    JudgingFile data(oldPath);
    QVERIFY(data.ready);
    // Two ends, each keeping a judgement beside the data file: the record of that place names both.
    const QString kept = KeptJudgements::pathFor(oldPath);
    QCOMPARE(keptAtAnEnd(data, data.addSheet(kSlots, 0, QStringLiteral("Kür 2026")), false).AbzugAusf, 190);
    const QByteArray first = bytesOf(kept);
    QCOMPARE(keptAtAnEnd(data, data.addSheet(kSlots, 0, QStringLiteral("Kür 2027")), false).AbzugAusf, 190);
    const QByteArray both = bytesOf(kept);
    const QStringList records = recordsInTheHome();
    QCOMPARE(records.size(), 1);
    QCOMPARE(jsonOf(records.first()).value(QStringLiteral("tokens")).toArray().size(), 2);

    // The data file moves to another folder, and the kept file at the old place is put back as a backup held it
    // after the first end: the second judgement is not in it.
    data.file.db.close();
    QTemporaryDir elsewhere;
    const QString newPath = elsewhere.path() + QStringLiteral("/Zelmo.ldb");
    QVERIFY(QFile::rename(oldPath, newPath));
    QVERIFY(writeBytes(kept, first));
    RecordingResponder boxes;
    DataFile moved(newPath);
    QVERIFY(moved.opened);
    const auto start = [&moved] {
        KeptJudgements::forgetRun();
        KeptJudgementStore store(&moved.db, nullptr);
        QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    };
    start();
    QCOMPARE(moved.countRows("wertung"), 1);
    QCOMPARE(whatLiesAt(kept), QStringLiteral("nothing"));
    // One of the two it names is stored: the record stays for the other.
    QCOMPARE(recordsInTheHome(), records);

    // The newer kept file is back at the place: the next start finds it through the record and stores the other
    // judgement; with both stored the record goes.
    QVERIFY(writeBytes(kept, both));
    start();
    QCOMPARE(moved.countRows("wertung"), 2);
    QCOMPARE(moved.column(QStringLiteral("SELECT count(DISTINCT WbID) FROM wertung;")), QStringList { "2" });
    QCOMPARE(whatLiesAt(kept), QStringLiteral("nothing"));
    QCOMPARE(recordsInTheHome(), QStringList());
}

void TestKeptJudgements::storedBoxNamesTheReasonThatHeldEachJudgement_data()
{
    // What held each judgement at the end, one per sheet: "lock" (another program held the file), "own" (a write of
    // this program's own was open), "read-only" (the file took no write).
    QTest::addColumn<QStringList>("causes");
    QTest::newRow("another program's lock") << QStringList { "lock" };
    QTest::newRow("a write of this program's own") << QStringList { "own" };
    QTest::newRow("a read-only file") << QStringList { "read-only" };
    QTest::newRow("one of each") << QStringList { "lock", "read-only", "own" };
}

void TestKeptJudgements::storedBoxNamesTheReasonThatHeldEachJudgement()
{
    QFETCH(QStringList, causes);
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    QStringList sheets;
    for (int n = 0; n < causes.size(); ++n) {
        sheets << QStringLiteral("Kür %1").arg(2026 + n);
        Judging judging(data, data.addSheet(kSlots, 0, sheets.last()));
        QVERIFY(judging.loaded);
        judging.session.stepUebung(true);
        judging.session.stepX(true);
        QVERIFY(judging.session.judgement().ID > 0);
        std::unique_ptr<ExclusiveLock> lock;
        std::unique_ptr<TuvoSavepoint> own;
        if (causes.at(n) == QLatin1String("lock")) {
            lock = std::make_unique<ExclusiveLock>(data.file.path());
            QVERIFY(lock->held);
        } else if (causes.at(n) == QLatin1String("own")) {
            own = std::make_unique<TuvoSavepoint>(data.file.db, "import", TuvoSavepoint::AsWriter);
            QVERIFY(own->isOpen());
        } else {
            QVERIFY(data.file.db.exec("PRAGMA query_only = 1;"));
        }
        TuvoWait::newTurn();
        judging.session.stepStrich(true);
        QVERIFY(judging.session.storePending());
        QVERIFY(judging.session.keepUnstored());
        lock.reset();
        if (own)
            own->rollback();
        QVERIFY(data.file.db.exec("PRAGMA query_only = 0;"));
        TuvoWait::newTurn();
    }

    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), causes.size());
    QCOMPARE(boxes.count(), 1);
    const QString text = boxes.last().text;
    // Each under the reason the judge was told when the file refused it, never one it did not have.
    for (int n = 0; n < causes.size(); ++n) {
        QString reason = TuvoDB::inUseText();
        if (causes.at(n) == QLatin1String("own"))
            reason = TuvoDB::ownLockText();
        else if (causes.at(n) == QLatin1String("read-only"))
            reason = QStringLiteral("Die Datendatei ist schreibgeschützt: Sie kann nur gelesen werden.");
        const QString name = QStringLiteral("Anna Zeller, Wertungsbogen „%1“").arg(sheets.at(n));
        const QString told = QStringLiteral("Der Grund damals: ") + reason + QLatin1Char('\n')
            + (causes.size() == 1 ? QStringLiteral("Sie ist jetzt vollständig gespeichert:\n") : QString()) + name;
        QVERIFY2(text.contains(told), qPrintable(text));
    }
    if (!causes.contains(QStringLiteral("lock")))
        QVERIFY2(!text.contains(TuvoDB::inUseText()), qPrintable(text));
    if (!causes.contains(QStringLiteral("read-only")))
        QVERIFY2(!text.contains(QStringLiteral("schreibgeschützt")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("nicht annahm")), qPrintable(text));
}

void TestKeptJudgements::retriesRunWhileTheWaitingBoxStands()
{
    ManualTime time;
    HeldJudgingFile data;
    QVERIFY(data.ready);
    const int id = keptAtAnEnd(data, data.sheet, true).ID;
    QVERIFY(id > 0);
    QVERIFY(fillTheDisk(data.file.db));

    RecordingResponder boxes;
    const MessageSeam::Responder record = MessageSeam::responder();
    // The user reads the box for a while; meanwhile space is freed (another window of the desktop).
    int standing = 0;
    int mostStanding = 0;
    int storedUnderTheBox = -1;
    bool waitingUnderTheBox = true;
    std::unique_ptr<KeptJudgementStore> store;
    MessageSeam::setResponder([&](const MessageRequest &request) {
        mostStanding = qMax(mostStanding, ++standing);
        if (boxes.count() == 0 && request.text.contains(QStringLiteral("werden immer wieder versucht"))) {
            if (data.file.db.exec("PRAGMA max_page_count = 1073741823;")) {
                time.advance(KeptJudgementStore::retryAfterRefusalMs);
                storedUnderTheBox = data.storedInt(QStringLiteral("AbzugAusf"), id);
                waitingUnderTheBox = store->isWaiting();
            }
        }
        const MessageBox::StandardButton answer = record(request);
        --standing;
        return answer;
    });
    store = std::make_unique<KeptJudgementStore>(&data.file.db, nullptr);
    QSignalSpy finished(store.get(), &KeptJudgementStore::finished);
    store->start();
    // Tried, and stored, while the box that says so stands.
    QCOMPARE(storedUnderTheBox, 190);
    QVERIFY(!waitingUnderTheBox);
    QCOMPARE(finished.size(), 1);
    // What it stored is told once that box is closed, never in a box over it.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(mostStanding, 1);
    QVERIFY2(boxes.requests.first().text.contains(QStringLiteral("werden immer wieder versucht")),
        qPrintable(boxes.requests.first().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QVERIFY(!store->isWaiting());
    QCOMPARE(whatLiesAt(KeptJudgements::pathFor(data.file.path())), QStringLiteral("nothing"));
}

ZELMO_TEST_MAIN(TestKeptJudgements)
#include "tst_KeptJudgements.moc"
