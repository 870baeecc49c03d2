#include "ZelmoTest.h"

#include "DataFile.h"
#include "ManualTime.h"
#include "PowerCut.h"
#include "RecordingFiles.h"
#include "SqlFailures.h"
#include "app/ApplicationWindow.h"
#include "app/DatabaseFile.h"
#include "app/PlatformFolders.h"
#include "competition/WertungListeDB.h"
#include "db/MessageSeam.h"
#include "db/TuvoUtil.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>

namespace {

const QString standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/ViLo_Zelmo/databases/");
}

const QString oldPathFile()
{
    return QDir::homePath() + QStringLiteral("/Kunstrad/update/oldPath_Zelmo Tronvelt.txt");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** A file of n bytes whose content says where it came from. */
QByteArray content(const char *origin, int n)
{
    QByteArray bytes(origin);
    bytes.append(QByteArray(n - bytes.size(), 'x'));
    return bytes;
}

/** The rows of the table that an unfinished write changes, each 300 characters long. */
constexpr int fillerRows = 2000;

/** The first value a statement reads; null when it reads nothing or fails. */
QString valueOf(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

/**
 * Lays out at path what a write cut off in the middle leaves: a data file of the edition with some of the write's
 * pages in it (its rows read half changed), the pages as they were in its journal beside it. With a log instead,
 * another program's file in write-ahead mode: its rows committed in its log "-wal", none in the file yet.
 */
bool layOutUnfinishedWrite(const QString &path, bool log)
{
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.ldb"));
    const char *fill = "CREATE TABLE filler (n INTEGER, text TEXT); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                       "SELECT n + 1 FROM c WHERE n < 2000) INSERT INTO filler SELECT n, printf('%0300d', n) FROM c;";
    if (!log) {
        WertungListeDB db;
        if (!db.open(made) || !db.exec(fill))
            return false;
    }
    sqlite3 *writer = nullptr;
    bool laidOut
        = sqlite3_open_v2(made.toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix")
        == SQLITE_OK;
    const QByteArray unfinished = log ? QByteArray("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; ") + fill
                                      : QByteArray("PRAGMA cache_size=5; BEGIN; UPDATE filler SET text = 'changed';");
    laidOut = laidOut && sqlite3_exec(writer, unfinished.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    const QString ending = log ? QStringLiteral("-wal") : QStringLiteral("-journal");
    laidOut = laidOut && QFile::copy(made, path) && QFile::copy(made + ending, path + ending);
    if (!log)
        sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    return laidOut;
}

/**
 * Why the file at path, opened where it lies with what lies beside it, does not read as before the unfinished
 * write (every row there, none changed); empty when it does or holds no such rows (holds says which).
 */
QString readsAsBeforeTheWrite(const QString &path, bool *holds = nullptr)
{
    bool found = false;
    QString why;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
        found = valueOf(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'filler';") == QStringLiteral("1");
        const QString integrity = valueOf(db, "PRAGMA integrity_check;");
        const QString rows = valueOf(db, "SELECT COUNT(*) FROM filler;");
        const QString changed = valueOf(db, "SELECT COUNT(*) FROM filler WHERE text = 'changed';");
        if (found && (integrity != QStringLiteral("ok") || rows != QString::number(fillerRows) || changed != "0"))
            why = QStringLiteral("integrity %1, %2 rows, %3 of them changed").arg(integrity, rows, changed);
    }
    sqlite3_close(db);
    if (holds)
        *holds = found;
    return why;
}

/** Why the folder holds no copy of the data as before the unfinished write, under one of the names; or empty. */
QString wholeCopyIn(const QString &folder, const QStringList &names)
{
    int copies = 0;
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        bool holds = false;
        const QString why = readsAsBeforeTheWrite(path, &holds);
        if (!why.isEmpty())
            return name + QStringLiteral(": ") + why;
        copies += holds ? 1 : 0;
    }
    return copies > 0 ? QString() : QStringLiteral("no copy of the data under ") + names.join(QStringLiteral(", "));
}

/** The main-window base with the fields an edition sets. */
class Window : public ApplicationWindow
{
    Q_OBJECT
public:
    Window() : ApplicationWindow(QStringLiteral("ZelmoTronvelt"), QStringLiteral("4.3.6"), "TrainingHelp.html", false)
    { }
    void setDBName(const QString &name) { m_DBName = name; }
    /** The file and its open connection, as the edition sets them. */
    void setDataFile(TuvoDB *db)
    {
        m_DataFile = db;
        m_DBName = db->fileName();
    }
    QAction *addVirtualStoreAction()
    {
        m_VirtualStoreAction = new QAction(this);
        m_VirtualStoreAction->setCheckable(true);
        return m_VirtualStoreAction;
    }
};

} // namespace

class TestDatabaseFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void alternativeFileIsUsedWithANotice();
    void standardFileIsMadeInTheUsersDataFolder();
    void migrationCopiesTheOldFileOnce_data();
    void migrationCopiesTheOldFileOnce();
    void existingStandardFileIsNeverMigratedOver();
    void emptyOldPathFileMigratesNothing();
    void writableFileMayBeEdited();
    void protectedFileIsShownReadOnly_data();
    void protectedFileIsShownReadOnly();
    void unusableFileIsMovedAsideAndReplaced_data();
    void unusableFileIsMovedAsideAndReplaced();
    void unfinishedWriteIsMovedAsideWithItsJournal_data();
    void unfinishedWriteIsMovedAsideWithItsJournal();
    void moveAsideCallsInTheirOrder_data();
    void moveAsideCallsInTheirOrder();
    void moveAsideThatFailsLeavesTheDataWhole_data();
    void moveAsideThatFailsLeavesTheDataWhole();
    void moveAsideKilledAtEveryCallThenAStart_data();
    void moveAsideKilledAtEveryCallThenAStart();
    void moveAsideUnderAPowerCutAtEveryCall_data();
    void moveAsideUnderAPowerCutAtEveryCall();
    void fileThatCannotBeMadeIsReported();
    void backupCopiesTheDataFile();
    void backupWithoutNameOrChoice();
    void failedBackupShowsTheReason();
    void backupSurvivesAPowerCutJustAfterItsSuccess_data();
    void backupSurvivesAPowerCutJustAfterItsSuccess();
    void firstStartSyncsEachNewFolderIntoItsParent();
    void firstStartDataFileSurvivesAPowerCut();
    void virtualStoreSwitchIsAskedAndStored();
};

void TestDatabaseFile::init()
{
    QSettings().remove(QStringLiteral("ALTERNATIVE_DB"));
    QDir(standardFolder()).removeRecursively();
    QDir(QDir::homePath() + QStringLiteral("/Kunstrad")).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/VirtualStore"))
        .removeRecursively();
    QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
    PlatformFolders::setWindowsVersion(0x90);
}

void TestDatabaseFile::cleanup()
{
    PlatformFolders::setWindowsVersion(-1);
}

void TestDatabaseFile::alternativeFileIsUsedWithANotice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("elsewhere/<club>.ldb"));
    QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), path);
    RecordingResponder boxes;
    QCOMPARE(getFullDBName("ZelmoTraining.ldb"), path);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Information);
    QCOMPARE(boxes.last().title, QStringLiteral("ZelmoTronvelt"));
    QCOMPARE(boxes.last().text,
        QStringLiteral("Hinweis:<p>Sie verwenden die <b>alternative Datenbank</b><br>'%1'").arg(path.toHtmlEscaped()));
    QVERIFY(!QFileInfo::exists(standardFolder()));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

void TestDatabaseFile::standardFileIsMadeInTheUsersDataFolder()
{
    RecordingResponder boxes;
    QCOMPARE(getFullDBName("ZelmoTraining.ldb"), standardFolder() + QStringLiteral("ZelmoTraining.ldb"));
    QVERIFY(QFileInfo(standardFolder()).isDir());
    QCOMPARE(boxes.count(), 0);
}

void TestDatabaseFile::migrationCopiesTheOldFileOnce_data()
{
    QTest::addColumn<int>("windowsVersion");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("storeSize");
    QTest::addColumn<QByteArray>("copied");
    QTest::addColumn<bool>("warned");
    // The old folder is "C:\Program Files\Zelmo".
    QTest::newRow("old file of 2048 bytes") << 0 << 2048 << 0 << QByteArray("old") << false;
    QTest::newRow("old file of 2047 bytes") << 0 << 2047 << 0 << QByteArray() << true;
    QTest::newRow("no old file") << 0 << 0 << 0 << QByteArray() << true;
    QTest::newRow("Windows 7, store of 4096 bytes") << 0x90 << 3000 << 4096 << QByteArray("store") << false;
    QTest::newRow("Windows 7, store of 2048 bytes") << 0x90 << 3000 << 2048 << QByteArray("old") << false;
    QTest::newRow("Windows XP, store not looked at") << 0x30 << 3000 << 4096 << QByteArray("old") << false;
    QTest::newRow("off Windows, store not looked at") << 0 << 3000 << 4096 << QByteArray("old") << false;
}

void TestDatabaseFile::migrationCopiesTheOldFileOnce()
{
    QFETCH(int, windowsVersion);
    QFETCH(int, oldSize);
    QFETCH(int, storeSize);
    QFETCH(QByteArray, copied);
    QFETCH(bool, warned);
    PlatformFolders::setWindowsVersion(windowsVersion);

    // The old installation's folder, written as Windows writes it; here it lies under the temporary home.
    QTemporaryDir root;
    const QString oldFolder = root.path() + QStringLiteral("/C:/Program Files/Zelmo");
    QString line = oldFolder;
    line.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QVERIFY(writeBytes(oldPathFile(), line.toLatin1() + "\r\n"));
    if (oldSize > 0)
        QVERIFY(writeBytes(oldFolder + QStringLiteral("/ZelmoTraining.ldb"), content("old", oldSize)));
    const QString store = PlatformFolders::localAppData() + QStringLiteral("/VirtualStore")
        + oldFolder.mid(oldFolder.indexOf(QLatin1Char('/'))) + QStringLiteral("/ZelmoTraining.ldb");
    if (storeSize > 0)
        QVERIFY(writeBytes(store, content("store", storeSize)));

    RecordingResponder boxes;
    const QString path = getFullDBName("ZelmoTraining.ldb");
    QCOMPARE(path, standardFolder() + QStringLiteral("ZelmoTraining.ldb"));
    if (copied.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path));
    } else {
        QVERIFY(readBytes(path).startsWith(copied));
        QCOMPARE(QFileInfo(path).size(), qint64(copied == "store" ? storeSize : oldSize));
    }
    QCOMPARE(boxes.count(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(boxes.last().title, QStringLiteral("Windows Migration"));
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QVERIFY(boxes.last().text.contains(QStringLiteral("<b>'%1/ZelmoTraining.ldb'</b>").arg(oldFolder)));
        QVERIFY(boxes.last().text.contains(QStringLiteral("mailto:")));
    }
    // The old-path file is renamed, so a second start migrates nothing.
    QVERIFY(!QFileInfo::exists(oldPathFile()));
    QVERIFY(QFileInfo::exists(oldPathFile() + QStringLiteral(".txt")));
    QFile::remove(path);
    boxes.clear();
    QCOMPARE(getFullDBName("ZelmoTraining.ldb"), path);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(boxes.count(), 0);
}

void TestDatabaseFile::existingStandardFileIsNeverMigratedOver()
{
    QTemporaryDir root;
    QVERIFY(writeBytes(oldPathFile(), root.path().toLatin1()));
    QVERIFY(writeBytes(root.filePath(QStringLiteral("ZelmoTraining.ldb")), content("old", 4096)));
    QVERIFY(writeBytes(standardFolder() + QStringLiteral("ZelmoTraining.ldb"), content("mine", 3000)));
    RecordingResponder boxes;
    const QString path = getFullDBName("ZelmoTraining.ldb");
    QVERIFY(readBytes(path).startsWith("mine"));
    QVERIFY(QFileInfo::exists(oldPathFile()));
    QCOMPARE(boxes.count(), 0);
}

void TestDatabaseFile::emptyOldPathFileMigratesNothing()
{
    QVERIFY(writeBytes(oldPathFile(), QByteArray("\n")));
    RecordingResponder boxes;
    const QString path = getFullDBName("ZelmoTraining.ldb");
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(boxes.count(), 0);
    QVERIFY(QFileInfo::exists(oldPathFile() + QStringLiteral(".txt")));
}

void TestDatabaseFile::writableFileMayBeEdited()
{
    DataFile file;
    QVERIFY(file.opened);
    RecordingResponder boxes;
    QVERIFY(checkDatabaseAccess(nullptr, &file.db));
    QCOMPARE(boxes.count(), 0);
}

void TestDatabaseFile::protectedFileIsShownReadOnly_data()
{
    QTest::addColumn<bool>("password");
    QTest::newRow("write password") << true;
    QTest::newRow("opened read-only") << false;
}

void TestDatabaseFile::protectedFileIsShownReadOnly()
{
    QFETCH(bool, password);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("club.ldb"));
    {
        DataFile file(path);
        QVERIFY(file.opened);
        if (password)
            QVERIFY(file.db.exec("UPDATE Descriptor SET wrPasswd = 'secret';"));
    }
    WertungListeDB db;
    QVERIFY(db.open(path, !password));
    Window window;
    window.setWindowTitle(QStringLiteral("Zelmo window"));
    RecordingResponder boxes;
    QVERIFY(!checkDatabaseAccess(&window, &db));
    QVERIFY(db.isOpen());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Zelmo window"));
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    if (password) {
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("Die Datenbank ist <b>Passwort geschützt und kann nicht bearbeitet werden!</b>")));
    } else {
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("Die Datenbank ist <b>schreibgeschützt und kann nicht bearbeitet werden!</b>")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("der Datei '<b>%1</b>' Schreibrechte").arg(path)));
    }
}

void TestDatabaseFile::unusableFileIsMovedAsideAndReplaced_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("damaged") << content("garbage that is no SQLite file", 4096);
    QTest::newRow("text") << QByteArray("name;club\nAnna;RV\n");
}

void TestDatabaseFile::unusableFileIsMovedAsideAndReplaced()
{
    QFETCH(QByteArray, bytes);
    ManualTime time(1000, QDateTime(QDate(2026, 12, 14), QTime(15, 4, 5)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZelmoTraining.ldb"));
    QVERIFY(writeBytes(path, bytes));
    WertungListeDB db;
    {
        // The open's own box (file and reason), then the window's check.
        RecordingResponder openBoxes;
        announceSqlFailures();
        QVERIFY(!db.open(path));
        QVERIFY(!db.isOpen());
    }
    RecordingResponder boxes;
    QVERIFY(checkDatabaseAccess(nullptr, &db));
    QVERIFY(db.isOpen());
    QVERIFY(!db.isWriteProtected());
    const QString aside = path + QStringLiteral(".20261214-150405.bad");
    QCOMPARE(readBytes(aside), bytes);
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(aside));
    // A new data file of the edition in its place.
    QCOMPARE(db.getMagic(), db.expectedMagic());
    QVERIFY(QFileInfo(path).size() > 0);
    QVERIFY(readBytes(path) != bytes);

    // Moved aside again in the same second: a name of its own, nothing lost.
    db.close();
    QVERIFY(QFile::remove(path));
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(asideName(path), path + QStringLiteral(".20261214-150405-2.bad"));
    // Nor beside a journal or log left at a name: it would be read as the moved file's.
    for (const QString &ending : { QStringLiteral("-journal"), QStringLiteral("-wal") }) {
        QVERIFY(QFile::rename(aside, aside + ending));
        QCOMPARE(asideName(path), path + QStringLiteral(".20261214-150405-2.bad"));
        QVERIFY(QFile::rename(aside + ending, aside));
    }
}

void TestDatabaseFile::unfinishedWriteIsMovedAsideWithItsJournal_data()
{
    QTest::addColumn<bool>("log");
    QTest::newRow("journal") << false;
    QTest::newRow("write-ahead log") << true;
}

void TestDatabaseFile::unfinishedWriteIsMovedAsideWithItsJournal()
{
    QFETCH(bool, log);
    ManualTime time(1000, QDateTime(QDate(2026, 12, 14), QTime(15, 4, 5)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZelmoTraining.ldb"));
    QVERIFY(layOutUnfinishedWrite(path, log));
    const QString ending = log ? QStringLiteral("-wal") : QStringLiteral("-journal");
    {
        // Without what lies beside it the file reads otherwise: half changed, or without the rows.
        QTemporaryDir alone;
        QVERIFY(QFile::copy(path, alone.filePath(QStringLiteral("alone.ldb"))));
        bool holds = false;
        const QString why = readsAsBeforeTheWrite(alone.filePath(QStringLiteral("alone.ldb")), &holds);
        QVERIFY(log ? !holds : !why.isEmpty());
    }

    WertungListeDB db;
    {
        // A connection that cannot write (a file the user may only read) cannot roll the write back, nor take the
        // log's commits into the file: the open fails (or finds a file of another program).
        RecordingResponder openBoxes;
        announceSqlFailures();
        QVERIFY(!db.open(path, true));
        QVERIFY(!db.isOpen());
    }
    QVERIFY(QFile::exists(path + ending));
    RecordingResponder boxes;
    QVERIFY(checkDatabaseAccess(nullptr, &db));
    QVERIFY(!QFile::exists(path + ending));
    const QString aside = path + QStringLiteral(".20261214-150405.bad");
    QVERIFY(QFile::exists(aside + ending));
    QVERIFY(boxes.last().text.contains(aside));
    QCOMPARE(db.getMagic(), db.expectedMagic());
    db.close();

    // Opened where it lies now, the moved file reads whole, as it was before the write.
    bool holds = false;
    QCOMPARE(readsAsBeforeTheWrite(aside, &holds), QString());
    QVERIFY(holds);
}

void TestDatabaseFile::moveAsideCallsInTheirOrder_data()
{
    QTest::addColumn<bool>("journal");
    QTest::addColumn<QStringList>("expected");
    // D: the data file, J: its journal, and the same after a "+" beside the moved file.
    QTest::newRow("with a journal") << true
                                    << QStringList { "link J -> J+", "syncFolder", "rename (no replace) D -> D+",
                                           "syncFolder", "remove J", "syncFolder" };
    QTest::newRow("without one") << false << QStringList { "rename (no replace) D -> D+", "syncFolder" };
}

void TestDatabaseFile::moveAsideCallsInTheirOrder()
{
    QFETCH(bool, journal);
    QFETCH(QStringList, expected);
    ManualTime time(1000, QDateTime(QDate(2026, 12, 14), QTime(15, 4, 5)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZelmoTraining.ldb"));
    if (journal)
        QVERIFY(layOutUnfinishedWrite(path, false));
    else
        QVERIFY(writeBytes(path, content("garbage that is no SQLite file", 4096)));
    const QString aside = path + QStringLiteral(".20261214-150405.bad");

    RecordingFiles files;
    QString movedTo;
    QCOMPARE(moveAside(path, &movedTo), MovedAside::Moved);
    QCOMPARE(movedTo, aside);
    // Each name on disk before the next step leans on it: the journal's new name before the file takes its new
    // name, that before the old names go, and those before a new file is made in their place.
    QStringList lines = files.lines();
    for (QString &line : lines) {
        line.replace(aside + QStringLiteral("-journal"), QStringLiteral("J+"));
        line.replace(path + QStringLiteral("-journal"), QStringLiteral("J"));
        line.replace(aside, QStringLiteral("D+"));
        line.replace(path, QStringLiteral("D"));
        line.replace(QStringLiteral("syncFolder ") + QFileInfo(path).absolutePath(), QStringLiteral("syncFolder"));
    }
    QCOMPARE(lines, expected);
}

void TestDatabaseFile::moveAsideThatFailsLeavesTheDataWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("moved");
    // Not moved: the start goes on with the file where it lies (here it opens for writing and rolls its write back).
    QTest::newRow("the journal's new name not synced") << "syncFolder" << 1 << false;
    QTest::newRow("the file not renamed") << "rename" << 1 << false;
    // Moved, but something of it is left under the old name, or not on disk: no new file is made there.
    QTest::newRow("the file's new name not synced") << "syncFolder" << 2 << true;
    QTest::newRow("the journal's old name not removed") << "remove" << 1 << true;
    QTest::newRow("the journal's removal not synced") << "syncFolder" << 3 << true;
}

void TestDatabaseFile::moveAsideThatFailsLeavesTheDataWhole()
{
    QFETCH(QString, kind);
    QFETCH(int, nth);
    QFETCH(bool, moved);
    ManualTime time(1000, QDateTime(QDate(2026, 12, 14), QTime(15, 4, 5)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZelmoTraining.ldb"));
    QVERIFY(layOutUnfinishedWrite(path, false));
    const QString aside = path + QStringLiteral(".20261214-150405.bad");
    WertungListeDB db;
    {
        RecordingResponder openBoxes;
        announceSqlFailures();
        QVERIFY(!db.open(path, true));
    }

    RecordingResponder boxes;
    {
        RecordingFiles files;
        files.failCall(kind, nth, EIO);
        QCOMPARE(checkDatabaseAccess(nullptr, &db), !moved);
        QVERIFY2(files.lines().join(QLatin1Char('\n')).contains(QStringLiteral(" failed")),
            qPrintable(files.lines().join(QLatin1Char('\n'))));
    }
    db.close();
    if (moved) {
        // The user learns where the file went and that no new one could be made.
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.requests.at(0).text.contains(aside));
        QVERIFY(!boxes.requests.at(0).text.contains(QStringLiteral("neue")));
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(wholeCopyIn(dir.path(), { QFileInfo(aside).fileName() }), QString());
    } else {
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!QFileInfo::exists(aside));
        QVERIFY(!QFileInfo::exists(aside + QStringLiteral("-journal")));
        QCOMPARE(wholeCopyIn(dir.path(), { QFileInfo(path).fileName() }), QString());
    }
}

void TestDatabaseFile::moveAsideKilledAtEveryCallThenAStart_data()
{
    QTest::addColumn<bool>("links");
    QTest::newRow("links") << true;
    // The journal is copied, synced, under its new name only once whole.
    QTest::newRow("no hard links") << false;
}

void TestDatabaseFile::moveAsideKilledAtEveryCallThenAStart()
{
    QFETCH(bool, links);
    ManualTime time(1000, QDateTime(QDate(2026, 12, 14), QTime(15, 4, 5)));
    int calls = 0;
    QStringList unbroken;
    for (int killedAt = 1; calls == 0 || killedAt <= calls + 1; ++killedAt) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ZelmoTraining.ldb"));
        QVERIFY(layOutUnfinishedWrite(path, false));
        const QString aside = path + QStringLiteral(".20261214-150405.bad");
        {
            RecordingFiles files;
            if (!links)
                files.failCall(QStringLiteral("link"), 0, EPERM);
            // The first run is not cut short: it counts the calls.
            if (calls > 0)
                files.stopAt(killedAt);
            QString movedTo;
            const MovedAside moved = moveAside(path, &movedTo);
            if (calls == 0) {
                QCOMPARE(moved, MovedAside::Moved);
                unbroken = files.lines();
                calls = unbroken.size();
                --killedAt;
                continue;
            }
        }
        // The next start: a data file of the edition under the old name, the data whole in one of the places.
        RecordingResponder boxes;
        WertungListeDB db;
        QCOMPARE(openDataFile(nullptr, &db, path), DataFileOpened::Usable);
        db.close();
        const QString whole = wholeCopyIn(dir.path(), { QFileInfo(path).fileName(), QFileInfo(aside).fileName() });
        QVERIFY2(whole.isEmpty(), qPrintable(QStringLiteral("killed at call %1: %2").arg(killedAt).arg(whole)));
    }
    // Each of the steps was cut: the journal's copy alone takes six calls.
    QVERIFY2(calls >= (links ? 6 : 11), qPrintable(unbroken.join(QLatin1Char('\n'))));
}

void TestDatabaseFile::moveAsideUnderAPowerCutAtEveryCall_data()
{
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("links");
    QTest::addColumn<bool>("earlier");
    QTest::newRow("journal") << false << true << false;
    QTest::newRow("journal, no hard links") << false << false << false;
    QTest::newRow("journal, an earlier file moved aside") << false << true << true;
    QTest::newRow("write-ahead log") << true << true << false;
}

void TestDatabaseFile::moveAsideUnderAPowerCutAtEveryCall()
{
    QFETCH(bool, log);
    QFETCH(bool, links);
    QFETCH(bool, earlier);
    ManualTime time(1000, QDateTime(QDate(2026, 12, 14), QTime(15, 4, 5)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZelmoTraining.ldb"));
    const QString ending = log ? QStringLiteral("-wal") : QStringLiteral("-journal");
    const QString first = path + QStringLiteral(".20261214-150405.bad");
    const QByteArray earlierBytes = content("earlier", 3000);
    const QByteArray earlierJournal = content("earlier journal", 1000);
    if (earlier) {
        QVERIFY(writeBytes(first, earlierBytes));
        QVERIFY(writeBytes(first + ending, earlierJournal));
    }
    const QString aside = earlier ? path + QStringLiteral(".20261214-150405-2.bad") : first;
    PowerCut cut(path, 74);
    QVERIFY(layOutUnfinishedWrite(path, log));
    WertungListeDB db;
    {
        RecordingResponder openBoxes;
        announceSqlFailures();
        QVERIFY(!db.open(path, true));
    }
    RecordingFiles files;
    if (!links)
        files.failCall(QStringLiteral("link"), 0, EPERM);
    RecordingResponder boxes;
    // The box tells the move as done: from then on the moved file and what lay beside it are there.
    const MessageSeam::Responder recorded = MessageSeam::responder();
    MessageSeam::setResponder([&](const MessageRequest &request) {
        if (request.text.contains(aside)) {
            cut.told(aside);
            cut.told(aside + ending);
        }
        return recorded(request);
    });
    cut.start();
    const bool usable = checkDatabaseAccess(nullptr, &db);
    MessageSeam::setResponder(recorded);
    QVERIFY(usable);
    db.close();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(aside));

    const QStringList names { QFileInfo(path).fileName(), QFileInfo(aside).fileName() };
    const PowerCut::Outcome outcome = cut.finishByFolder([&](const QString &image) {
        if (earlier
            && (readBytes(QDir(image).filePath(QFileInfo(first).fileName())) != earlierBytes
                || readBytes(QDir(image).filePath(QFileInfo(first + ending).fileName())) != earlierJournal))
            return QStringLiteral("the earlier file moved aside is not as it was");
        return wholeCopyIn(image, names);
    });
    qInfo().noquote() << outcome.summary();
    QVERIFY2(outcome.failed() == 0, qPrintable(outcome.summary()));
    QVERIFY2(outcome.cuts >= 8, qPrintable(outcome.summary()));
    // The row's road was taken: a link, or its failure and a copy.
    QCOMPARE(files.linesOf(QStringLiteral("link")).size(), 1);
}

void TestDatabaseFile::fileThatCannotBeMadeIsReported()
{
    QTemporaryDir dir;
    // In a folder that does not exist: there is nothing to move aside, and no file can be made.
    const QString path = dir.filePath(QStringLiteral("missing/folder/ZelmoTraining.ldb"));
    WertungListeDB db;
    {
        RecordingResponder openBoxes;
        QVERIFY(!db.open(path));
    }
    RecordingResponder boxes;
    QVERIFY(!checkDatabaseAccess(nullptr, &db));
    QVERIFY(!db.isOpen());
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QVERIFY(boxes.last().text.startsWith(
        QStringLiteral("Die Datenbank '<b>%1</b>' kann nicht angelegt werden!").arg(path)));
}

void TestDatabaseFile::backupCopiesTheDataFile()
{
    DataFile file;
    QVERIFY(file.opened);
    QVERIFY(file.addClub(QStringLiteral("RV Musterstadt")) > 0);
    Window window;
    window.setDataFile(&file.db);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("backup"));
    RecordingChooser chooser;
    chooser.answerFile(target);
    RecordingResponder boxes;
    QVERIFY(window.saveAs());
    QCOMPARE(chooser.fileRequests.size(), 1);
    QCOMPARE(chooser.fileRequests.at(0).acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(chooser.fileRequests.at(0).nameFilters, QStringList({ "Zelmo-Qt Datenbank (*.ldb)" }));
    QCOMPARE(readBytes(target + QStringLiteral(".ldb")), readBytes(file.path()));
    QCOMPARE(boxes.count(), 0);
    DataFile copy(target + QStringLiteral(".ldb"));
    QVERIFY(copy.opened);
    QCOMPARE(copy.countRows("vereine"), 1);
}

void TestDatabaseFile::backupWithoutNameOrChoice()
{
    Window window;
    RecordingResponder boxes;
    QVERIFY(!window.saveAs());
    window.setDBName(QStringLiteral("/nowhere/ZelmoTraining.ldb"));
    RecordingChooser chooser;
    chooser.cancelFile();
    QVERIFY(window.saveAs());
    QCOMPARE(chooser.fileRequests.size(), 1);
    QCOMPARE(boxes.count(), 0);
}

void TestDatabaseFile::failedBackupShowsTheReason()
{
    DataFile file;
    QVERIFY(file.opened);
    Window window;
    window.setWindowTitle(QStringLiteral("Zelmo window"));
    window.setDataFile(&file.db);
    QTemporaryDir dir;
    RecordingChooser chooser;
    chooser.answerFile(dir.filePath(QStringLiteral("no such folder/backup.ldb")));
    RecordingResponder boxes;
    QVERIFY(!window.saveAs());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().title, QStringLiteral("Zelmo window"));
    const QString start = QStringLiteral("Die Sicherung ist fehlgeschlagen!<br><br><b>");
    QVERIFY(boxes.last().text.startsWith(start));
    QVERIFY2(boxes.last().text.size() > start.size(), qPrintable(boxes.last().text));
}

void TestDatabaseFile::backupSurvivesAPowerCutJustAfterItsSuccess_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("folderSynced");
    QTest::newRow("a new name") << false << true;
    QTest::newRow("over an older copy") << true << true;
    // The rows without the folder's sync show what the cut catches: no copy, or the older one.
    QTest::newRow("a new name, folder not synced") << false << false;
    QTest::newRow("over an older copy, folder not synced") << true << false;
}

void TestDatabaseFile::backupSurvivesAPowerCutJustAfterItsSuccess()
{
    QFETCH(bool, older);
    QFETCH(bool, folderSynced);
    DataFile file;
    QVERIFY(file.opened);
    QVERIFY(file.addClub(QStringLiteral("RV Musterstadt")) > 0);
    // Beside the data file, in the folder the cut looks at.
    const QString target = QFileInfo(file.path()).absoluteDir().filePath(QStringLiteral("Sicherung.ldb"));
    if (older) {
        QVERIFY(copyFile(file.path(), target));
        QVERIFY(file.addClub(QStringLiteral("RV Neustadt")) > 0);
    }
    Window window;
    window.setDataFile(&file.db);
    RecordingChooser chooser;
    chooser.answerFile(target);
    RecordingResponder boxes;
    const CutWrite run = writeUnderAPowerCut(
        file.path(), target, [&] { return window.saveAs(); }, folderSynced ? QString() : QStringLiteral("syncFolder"));

    QVERIFY(run.written);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(readBytes(target), readBytes(file.path()));
    QVERIFY2(run.outcome.cuts >= 5, qPrintable(run.outcome.summary()));
    if (folderSynced)
        QVERIFY2(run.outcome.failed() == 0, qPrintable(run.outcome.summary()));
    else
        QVERIFY2(run.outcome.untold > 0, qPrintable(run.outcome.summary()));
}

void TestDatabaseFile::firstStartSyncsEachNewFolderIntoItsParent()
{
    // The user's data folder itself is new too: everything from the first folder that exists is made.
    QDir(PlatformFolders::localAppData()).removeRecursively();
    QStringList missing;
    for (QString folder = QDir::cleanPath(standardFolder()); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    QVERIFY(missing.size() >= 3);
    RecordingFiles files;

    RecordingResponder boxes;
    const QString path = getFullDBName("ZelmoTraining.ldb", QStringLiteral("Zelmo Tronvelt.txt"));
    WertungListeDB db;
    QCOMPARE(openDataFile(nullptr, &db, path), DataFileOpened::Usable);
    QCOMPARE(boxes.count(), 0);

    // Each folder's name on disk before the next is made in it, the last one synced itself, and the
    // data file's name on disk once SQLite made it.
    QStringList expected;
    for (const QString &folder : qAsConst(missing))
        expected << QStringLiteral("makeFolder ") + folder << QStringLiteral("syncFolder ") + QFileInfo(folder).path();
    expected << QStringLiteral("syncFolder ") + missing.last() << QStringLiteral("syncFolder ") + missing.last();
    QCOMPARE(files.lines(), expected);
    QVERIFY(QFileInfo(path).isFile());
}

void TestDatabaseFile::firstStartDataFileSurvivesAPowerCut()
{
    QDir(PlatformFolders::localAppData()).removeRecursively();
    const QString path = standardFolder() + QStringLiteral("ZelmoTraining.ldb");
    PowerCut cut(path, 70);
    cut.start();
    RecordingResponder boxes;
    QCOMPARE(getFullDBName("ZelmoTraining.ldb", QStringLiteral("Zelmo Tronvelt.txt")), path);
    WertungListeDB db;
    QCOMPARE(openDataFile(nullptr, &db, path), DataFileOpened::Usable);
    cut.told(path);
    const PowerCut::Outcome outcome = cut.finish();

    qInfo().noquote() << outcome.summary();
    QVERIFY2(outcome.cuts > 5, qPrintable(outcome.summary()));
    QVERIFY2(outcome.failed() == 0, qPrintable(outcome.summary()));
}

void TestDatabaseFile::virtualStoreSwitchIsAskedAndStored()
{
    Window window;
    RecordingResponder boxes;
    // Without the entry (the training edition) nothing is asked.
    window.toggleVirtualStore();
    QCOMPARE(boxes.count(), 0);

    QSettings().remove(QStringLiteral("EMULATE_VIRTUAL_STORE"));
    QAction *action = window.addVirtualStoreAction();
    int toggles = 0;
    connect(action, &QAction::toggled, [&toggles] { ++toggles; });
    boxes.answer({ MessageBox::Yes });
    window.toggleVirtualStore();
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Unter Windows gibt es gelegentlich Probleme")));
    QVERIFY(boxes.last().text.endsWith(QStringLiteral("damit die Änderung aktiv wird.")));
    QCOMPARE(boxes.last().defaultButton, MessageBox::Yes);
    QVERIFY(QSettings().value(QStringLiteral("EMULATE_VIRTUAL_STORE")).toBool());
    QVERIFY(action->isChecked());

    boxes.answer({ MessageBox::No });
    window.toggleVirtualStore();
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Zur Zeit ist die Windows <b>Problemlösung</b> aktive.")));
    QVERIFY(QSettings().value(QStringLiteral("EMULATE_VIRTUAL_STORE")).toBool());
    QVERIFY(action->isChecked());

    boxes.answer({ MessageBox::Yes });
    window.toggleVirtualStore();
    QVERIFY(!QSettings().value(QStringLiteral("EMULATE_VIRTUAL_STORE")).toBool());
    QVERIFY(!action->isChecked());
    // The switch is set with its signals blocked.
    QCOMPARE(toggles, 0);
}

ZELMO_TEST_MAIN(TestDatabaseFile)

#include "tst_DatabaseFile.moc"
