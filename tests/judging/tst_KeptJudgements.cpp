#include "ZelmoTest.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementStore.h"
#include "judging/KeptJudgements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kSlots { "1001a", "1001b", "1002a", "1018a", "1020a" };

/** A judging session on a sheet of the file, as the judging screen holds one. */
struct Judging
{
    explicit Judging(JudgingFile &data, int sheet, int judgementId = 0) : session(&data.file.db, &data.book, 0, 0)
    {
        session.scorer()->setState(ACJudgementData::StateNew);
        loaded = session.load(sheet, 0, judgementId);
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

/**
 * The program ends while another program holds the file: an X stored (or,
 * with storedBefore false, nothing stored), then a Welle, a Strich and an X
 * the file does not take, kept beside it. The judgement as the screen shows it.
 */
ACJudgementData keptAtAnEnd(JudgingFile &data, int sheet, bool storedBefore)
{
    Judging judging(data, sheet);
    JudgingSession &session = judging.session;
    if (!judging.loaded)
        return ACJudgementData();
    session.stepUebung(true);
    std::unique_ptr<ExclusiveLock> lock;
    if (!storedBefore)
        lock = std::make_unique<ExclusiveLock>(data.file.path());
    session.stepX(true);
    if (storedBefore)
        lock = std::make_unique<ExclusiveLock>(data.file.path());
    TuvoWait::newTurn();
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
    void judgementKeptOverTwoEndsIsStoredWithItsNewestMarks();
    void killAtAnExactPointStoresEachJudgementOnce_data();
    void killAtAnExactPointStoresEachJudgementOnce();
    void keepNeverWritesOverWhatItCannotRead_data();
    void keepNeverWritesOverWhatItCannotRead();
    void fullDiskAtTheEndKeepsTheMarksElsewhere_data();
    void fullDiskAtTheEndKeepsTheMarksElsewhere();

    // What the keep writes, the next start reads, and nothing else beside it is touched.
    void everyKeepOfManyEndsIsStoredByTheNextStart_data();
    void everyKeepOfManyEndsIsStoredByTheNextStart();
    void longTextsOfTheDataFileAreKeptAndStored();
    void usersFilesBesideTheKeptFileSurviveKeepAndStart();
};

void TestKeptJudgements::init()
{
    KeptJudgements::forgetRun();
}

void TestKeptJudgements::cleanup()
{
    KeptJudgements::setRemover(nullptr);
    KeptJudgements::setFolderBeside(nullptr);
    KeptJudgements::forgetRun();
    // The user's data and state folders of the test home hold kept files of earlier rows.
    for (const QString &folder : { QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
             QDir::homePath() + QStringLiteral("/.qttest/state") }) {
        const QString kept = folder + QStringLiteral("/ViLo_Zelmo/pending-judgements");
        QFile::remove(kept);
        QDir(kept).removeRecursively();
    }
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
    announceSqlFailures();
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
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
    // Whether what lay at the path lies unchanged at a free name beside it; nothing is at the path either way.
    QTest::addColumn<bool>("movedAside");

    const QStringList completed { "vollständig gespeichert", "Wertungsbogen „Kür 2026“" };
    const QStringList unreadable { "kann nicht gelesen werden", "pending-judgements", "verschoben" };
    const QStringList refused { "so nicht eingegeben werden können", "Wertungsbogen „Kür 2026“", "verschoben" };
    const QStringList sheetGone { "nicht übernommen", "Wertungsbogen nicht mehr" };
    const QStringList foreign { "gehört nicht zu dieser Datendatei", "verschoben" };
    const QJsonValue none;
    const QByteArray noBytes;

    QTest::newRow("its own") << "file"
                             << "" << none << noBytes << 1 << completed << false;
    QTest::newRow("another data file's") << "file"
                                         << "identity" << QJsonValue("0f0e0d0c-0b0a-4998-8776-655443322110") << noBytes
                                         << 0 << foreign << true;
    // Kept while the data file had no identity: it names this data file's path.
    QTest::newRow("no identity") << "file"
                                 << "identity" << QJsonValue("") << noBytes << 1 << completed << false;
    QTest::newRow("format 1") << "file"
                              << "format" << QJsonValue(1) << noBytes << 0 << unreadable << true;
    QTest::newRow("later format") << "file"
                                  << "format" << QJsonValue(3) << noBytes << 0 << unreadable << true;
    QTest::newRow("garbage") << "file"
                             << "" << none << QByteArray("\x01{ not what this program writes\xff") << 0 << unreadable
                             << true;
    QTest::newRow("empty") << "file"
                           << "" << none << QByteArray("") << 0 << unreadable << true;
    QTest::newRow("torn") << "file"
                          << "" << none << QByteArray("{\"format\": 2, \"identity\": \"") << 0 << unreadable << true;
    QTest::newRow("a JSON array") << "file"
                                  << "" << none << QByteArray("[ 1, 2 ]") << 0 << unreadable << true;
    QTest::newRow("too large") << "file"
                               << "" << none << QByteArray("{}") + QByteArray(int(KeptJudgements::maxFileBytes), ' ')
                               << 0 << unreadable << true;
    QTest::newRow("folder") << "folder"
                            << "" << none << noBytes << 0 << unreadable << true;
    QTest::newRow("fifo") << "fifo"
                          << "" << none << noBytes << 0 << unreadable << true;
    QTest::newRow("link to /dev/zero") << "link"
                                       << "" << none << noBytes << 0 << unreadable << true;
    QTest::newRow("state 99") << "file"
                              << "judgement/State" << QJsonValue(99) << noBytes << 0 << refused << true;
    QTest::newRow("judge -7") << "file"
                              << "judgement/Gericht" << QJsonValue(-7) << noBytes << 0 << refused << true;
    QTest::newRow("deduction -100000") << "file"
                                       << "judgement/AbzugAusf" << QJsonValue(-100000) << noBytes << 0 << refused
                                       << true;
    QTest::newRow("time stamp 1e300") << "file"
                                      << "judgement/timeStamp" << QJsonValue(1e300) << noBytes << 0 << refused << true;
    QTest::newRow("a fraction for an ID") << "file"
                                          << "judgement/WbID" << QJsonValue(1.5) << noBytes << 0 << refused << true;
    // Texts as long as the data file holds them: another program may have written them.
    QTest::newRow("name of 100000 letters")
        << "file"
        << "judgement/Obmann" << QJsonValue(QString(100000, QLatin1Char('x'))) << noBytes << 1 << completed << false;
    QTest::newRow("an X count past 255") << "file"
                                         << "mark" << QJsonValue(300) << noBytes << 0 << refused << true;
    QTest::newRow("sheet the file lacks") << "file"
                                          << "judgement/WbID" << QJsonValue(999) << noBytes << 0 << sheetGone << false;
    QTest::newRow("sheet of another name")
        << "file"
        << "sheet" << QJsonValue("Andere Veranstaltung 1") << noBytes << 0 << sheetGone << false;
    QTest::newRow("other athletes") << "file"
                                    << "athletes" << QJsonValue(QJsonArray { 999 }) << noBytes << 0 << sheetGone
                                    << false;
    QTest::newRow("competition the file lacks")
        << "file"
        << "judgement/WettID" << QJsonValue(77) << noBytes << 0 << sheetGone << false;
    QTest::newRow("stored already") << "file"
                                    << "completed" << none << noBytes << 0 << QStringList() << false;
}

void TestKeptJudgements::keptFileTheNextStartMeets()
{
    QFETCH(QString, lying);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, raw);
    QFETCH(int, rows);
    QFETCH(QStringList, told);
    QFETCH(bool, movedAside);
    announceSqlFailures();
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
    // A judgement of the end, never stored, as the program keeps it; then what the row puts in its place.
    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    const QString path = KeptJudgements::pathFor(data.file.path());
    QCOMPARE(data.file.countRows("wertung"), 0);
    const QJsonObject kept = jsonOf(path);
    QVERIFY(QFile::remove(path));
    QByteArray bytes = raw;
    if (field == QLatin1String("completed")) {
        // A start stored it, then was killed before it removed the kept file.
        const QString token
            = kept.value(QStringLiteral("judgements")).toArray().at(0).toObject().value("token").toString();
        QVERIFY(data.file.db.recordKeptCompletion(token, 0));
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

    QCOMPARE(whatLiesAt(path), QStringLiteral("nothing"));
    const QString aside = path + QStringLiteral(".set-aside-1");
    QCOMPARE(whatLiesAt(aside), movedAside ? lying : QStringLiteral("nothing"));
    if (movedAside) {
        QVERIFY2(boxes.last().text.contains(aside), qPrintable(boxes.last().text));
        if (lying == QLatin1String("file"))
            QCOMPARE(bytesOf(aside), bytes);
        if (lying == QLatin1String("folder"))
            QCOMPARE(bytesOf(aside + QStringLiteral("/inside.txt")), QByteArray("kept"));
        if (lying == QLatin1String("link"))
            QCOMPARE(QFileInfo(aside).symLinkTarget(), QStringLiteral("/dev/zero"));
    }

    // The next start after that meets nothing: told once, stored once.
    KeptJudgementStore later(&data.file.db, nullptr);
    QCOMPARE(later.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(boxes.count(), told.isEmpty() ? 0 : 1);
    QCOMPARE(data.file.countRows("wertung"), rows);
}

void TestKeptJudgements::judgementKeptOverTwoEndsIsStoredWithItsNewestMarks()
{
    announceSqlFailures();
    ManualTime time;
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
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
    // The second run: the write goes on, so the kept judgement waits; the judge opens the judgement (it reads as
    // the file holds it) and goes on, and the program ends again before the file is free.
    KeptJudgements::forgetRun();
    RecordingResponder boxes;
    {
        KeptJudgementStore waiting(&data.file.db, nullptr);
        QCOMPARE(waiting.start(), KeptJudgementStore::Outcome::Waiting);
        TuvoWait::newTurn();
        Judging judging(data, sheet, id);
        QVERIFY(judging.loaded);
        QCOMPARE(judging.session.judgement().AbzugAusf, 20);
        judging.session.stepStrich(true);
        judging.session.stepStrich(true);
        QVERIFY(judging.session.storePending());
        QVERIFY(judging.session.keepUnstored());
    }
    QCOMPARE(boxes.count(), 0);
    // One entry, the newest marks over what the file held before both ends.
    const QJsonArray entries = jsonOf(path).value(QStringLiteral("judgements")).toArray();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).toObject().value("judgement").toObject().value("AbzugAusf").toInt(), 220);
    QCOMPARE(entries.at(0).toObject().value("inFile").toObject().value("AbzugAusf").toInt(), 20);
    QCOMPARE(entries.at(0).toObject().value("replaces").toArray().size(), 1);

    // The third start, with the file free.
    QVERIFY(writer->release());
    writer.reset();
    TuvoWait::newTurn();
    KeptJudgements::forgetRun();
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 220);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QVERIFY2(!boxes.last().text.contains(QStringLiteral("nicht übernommen")), qPrintable(boxes.last().text));
    QVERIFY(!QFile::exists(path));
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
    announceSqlFailures();
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
    const QString path = KeptJudgements::pathFor(data.file.path());
    const QString stray
        = QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName() + ".tmp-Ab3xZ9q7";
    QCOMPARE(keptAtAnEnd(data, sheet, false).AbzugAusf, 190);
    const QByteArray kept = bytesOf(path);
    const QString elsewhere = KeptJudgements::placesFor(data.file.path()).at(1);
    if (point == QLatin1String("before the rename"))
        QVERIFY(writeBytes(stray, kept));
    if (point == QLatin1String("removal fails"))
        KeptJudgements::setRemover([](const QString &) { return false; });
    if (point == QLatin1String("during the removal")) {
        QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
        QVERIFY(writeBytes(elsewhere, kept));
    }

    RecordingResponder boxes;
    {
        KeptJudgementStore store(&data.file.db, nullptr);
        QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    }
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
    {
        KeptJudgementStore store(&data.file.db, nullptr);
        QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    }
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
    announceSqlFailures();
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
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
    QCOMPARE(KeptJudgements::read(data.file.path()).size(), 1);
    QCOMPARE(whatLiesAt(path + QStringLiteral(".q1W2e3")), QStringLiteral("nothing"));
    if (lying == QLatin1String("stray")) {
        QCOMPARE(whatLiesAt(aside), QStringLiteral("nothing"));
    } else if (lying == QLatin1String("folder")) {
        QCOMPARE(bytesOf(aside + QStringLiteral("/inside.txt")), before);
    } else {
        QCOMPARE(bytesOf(aside), before);
    }

    // The next start stores the new judgement and tells what the keep moved aside.
    RecordingResponder boxes;
    KeptJudgementStore store(&data.file.db, nullptr);
    QCOMPARE(store.start(), KeptJudgementStore::Outcome::Done);
    QCOMPARE(data.file.countRows("wertung"), 1);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().text.contains(aside), lying != QLatin1String("stray"));
    QCOMPARE(whatLiesAt(path), QStringLiteral("nothing"));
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
    announceSqlFailures();
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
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
    for (int n = 0; n < ends; ++n) {
        KeptJudgement kept;
        kept.judgement.WbID = sheet;
        kept.judgement.State = ACJudgementData::StateRunning;
        kept.judgement.Startnummer = n;
        kept.judgement.marks[1].X = 1;
        kept.judgement.AbzugAusf = 20;
        kept.starter = QStringLiteral("Anna Zeller");
        kept.sheet = QStringLiteral("Kür 2026");
        kept.athletes = { data.athlete };
        QVERIFY(KeptJudgements::keep(data.file.path(), data.file.db.fileIdentity(), kept));
    }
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
    announceSqlFailures();
    const UsualWait longWait(30000);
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
    announceSqlFailures();
    const UsualWait longWait(30000);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kSlots, 0, QStringLiteral("Kür 2026"));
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

ZELMO_TEST_MAIN(TestKeptJudgements)
#include "tst_KeptJudgements.moc"
