/*
 * Exercises the SQLite wrapper TuvoDB and the ProbeLayer built on it, using temporary files:
 * opening, creating and refusing files, the Descriptor's type and password protection, text
 * queries, and kept statements run with bound values. Before each test, init() makes a fresh
 * temporary folder. A test builds its file through the wrapper, or writes it directly with rawExec
 * or a raw sqlite3 connection standing in for another program. It then checks return values, error
 * texts, newDB signals, and the message boxes and file calls that the recording helpers collect.
 * Tests that watch the log swap in a forwarding message handler and put the old one back before
 * any check can return early.
 */
#include "LockedFile.h"
#include "LogCapture.h"
#include "RecordingFiles.h"
#include "RichTextShown.h"
#include "SqlFailures.h"
#include "ZelmoTest.h"
#include "helper_ProbeLayer.h"

#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <crypt.h>
#include <sqlite3.h>

#include <limits>
#include <memory>

namespace {

// Gives the classic crypt(3) DES hash of a password, salted with its first two characters, as the
// Descriptor stores it. The tests expect 13 characters that start with the salt. A null result
// from crypt_r comes back as an empty string.
QString desHash(const char *password)
{
    // The password must have at least two characters: the salt is its first two, followed by a
    // terminator.
    const char salt[3] = { password[0], password[1], 0 };
    // crypt_data is large, so it lives on the heap. make_unique value-initialises it, which
    // zero-fills the struct as crypt_r needs before its first use.
    auto data = std::make_unique<crypt_data>();
    const char *hash = crypt_r(password, salt, data.get());
    return QString::fromLatin1(hash ? hash : "");
}

// Collects every message while a test runs, to check what reaches the log.
QStringList *capturedMessages = nullptr;
// Holds the handler that was installed before captureHandler, so that messages still reach the
// usual output. It is set and reset together with capturedMessages.
QtMessageHandler forwardHandler = nullptr;

// Appends each message to the list the running test points at, then passes it on to the previous
// handler. When no list is set, it only forwards.
void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (capturedMessages)
        capturedMessages->append(message);
    if (forwardHandler)
        forwardHandler(type, context, message);
}

/** A copy of the file as a crash in the middle of a write leaves it: pages of the write in it, beside its journal. */
void copyInTheMiddleOfAWrite(const QString &from, const QString &to)
{
    // Opens a second, raw connection beside the wrapper so that it can hold an open write
    // transaction while the file is copied.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(from.toUtf8().constData(), &db), SQLITE_OK);
    // A cache of a few pages: the write spills into the file long before its commit.
    const int rc = sqlite3_exec(
        db, "PRAGMA cache_size=5; BEGIN; UPDATE probe SET name = 'changed ' || name;", nullptr, nullptr, nullptr);
    // The file and its rollback journal are copied while the transaction is still open, so the
    // copy holds a hot journal and already-changed pages. Every row is renamed, so the update
    // touches far more pages than the five cached ones.
    const bool copied = rc == SQLITE_OK && QFile::copy(from, to)
        && QFile::copy(from + QStringLiteral("-journal"), to + QStringLiteral("-journal"));
    // The rollback restores the source file, so it can still be used after the copy has been made.
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The checks come after the close, because a failing QCOMPARE returns at once and would
    // otherwise leave the connection open.
    QCOMPARE(rc, SQLITE_OK);
    QVERIFY(copied);
}

} // namespace

// Qt Test runs each private slot as a test in the order declared and calls init() before each one.
// The *_data slots supply the rows of the test of the same name.
class TestTuvoDB : public QObject
{
    Q_OBJECT

private slots:
    void sqlTextIsOffByDefault();
    void init();

    void missingFileReadWriteIsCreated();
    void missingFileReadOnlyFails();
    void newFileIsSyncedIntoItsFolder_data();
    void newFileIsSyncedIntoItsFolder();
    void failedFileIsNamedAsText_data();
    void failedFileIsNamedAsText();
    void descriptorCountsOnlyWithFourColumns_data();
    void descriptorCountsOnlyWithFourColumns();
    void readDescriptorRestoresState();
    void readPasswordMakesEverySelectFail();
    void otherMagicIsRefusedAndClosed();
    void ownMagicWithFailingCheckStaysOpenWriteProtected();
    void readOnlyFileWithoutDescriptorShowsTypeError();
    void readOnlyFileWithDescriptorIsWriteProtected();
    void failedDurableSettingFailsTheOpen_data();
    void failedDurableSettingFailsTheOpen();
    void closedWrapperRefuses();
    void failingStatementReportsUntilNextSuccess();
    void insertAnswersRowId();
    void selectWithoutRowsFillsNamesAndTypes();
    void columnsAreThoseOfTheTableAsItIsNow_data();
    void columnsAreThoseOfTheTableAsItIsNow();
    void selectReportsTruncatedFile();
    void valueEqualToColumnNameIsText();
    void countAppliesCondition();
    void versionIsStoredAsLiteral();
    void unlockComparesDesHash();
    void passwordFlagsFollowTheDescriptor_data();
    void passwordFlagsFollowTheDescriptor();
    void keptQueryBindsNumbersAndReadsRows();
    void keptQueryReadsNumbersOfEveryStoredKind_data();
    void keptQueryReadsNumbersOfEveryStoredKind();
    void keptQueryFailuresKeepTheReason();
    void keptQueryFollowsSchemaAndReleasesLocks();
    void rowByKeyNeedsExactlyOneRow();
    void keptWriteStoresWhatALiteralStores();
    void keptWriteFailuresAndProtection();
    void keptStatementKeepsNoValueOfItsLastRun();

private:
    // Each test gets a new folder. Replacing the pointer destroys the previous QTemporaryDir,
    // which removes that folder and its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only after init() has made m_dir, which Qt Test ensures before each test.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestTuvoDB::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A missing file opened read-write is created and set up by the layer. Exactly one newDB signal is
// emitted, and no message box is shown.
void TestTuvoDB::missingFileReadWriteIsCreated()
{
    RecordingResponder boxes;
    ProbeLayer db(ownMagic);
    QSignalSpy spy(&db, &TuvoDB::newDB);
    const QString file = path(QStringLiteral("new.db"));

    QVERIFY(db.open(file, false));
    QVERIFY(QFile::exists(file));
    // newDB is emitted for a file created just now, too, not only for one that already existed.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(db.isOpen());
    QVERIFY(!db.isReadProtected());
    QVERIFY(!db.isWriteProtected());
    // The layer set the file up: its magic and its table are there.
    QCOMPARE(db.getMagic(), ownMagic);
    QVERIFY(db.tableExists(QStringLiteral("probe")));
    QVERIFY(db.tableExists(QStringLiteral("Descriptor")));

    // Opened again, the same file runs the layer's upgrade instead.
    ProbeLayer again(ownMagic);
    QVERIFY(again.open(file, false));
    QCOMPARE(again.upgrades, 1);
}

// Crosses an existing or new file with the error the folder sync reports. An error code of 0 means
// the sync succeeds.
void TestTuvoDB::newFileIsSyncedIntoItsFolder_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("syncError");
    QTest::newRow("a new file") << false << 0;
    QTest::newRow("a file there before") << true << 0;
    QTest::newRow("a new file whose folder does not sync") << false << EIO;
    // A file system that offers no sync of a folder orders its names by its own rules: the open goes on.
    QTest::newRow("a new file whose folder has no sync") << false << EINVAL;
}

// A new file's folder entry must reach the disk before open() reports success. When that sync
// fails, the file is removed again and the open fails.
void TestTuvoDB::newFileIsSyncedIntoItsFolder()
{
    QFETCH(bool, existing);
    QFETCH(int, syncError);
    // EINVAL means the file system has no folder sync, so it is not a failure. For example, EIO
    // gives syncFails true, while EINVAL gives false even though the sync line still ends in "
    // failed".
    const bool syncFails = syncError != 0 && syncError != EINVAL;
    const QString file = path(QStringLiteral("new.db"));
    // The scope closes the earlier layer before the recorded open, so its own sync is not among
    // the recorded lines.
    if (existing) {
        ProbeLayer before(ownMagic);
        QVERIFY(before.open(file, false));
    }
    RecordingResponder boxes;
    RecordingFiles files;
    if (syncError != 0)
        files.failCall(QStringLiteral("syncFolder"), 1, syncError);
    ProbeLayer db(ownMagic);

    QCOMPARE(db.open(file, false), !syncFails);
    // SQLite syncs the folder of the journals it makes, not of the file: the open does, before it succeeds.
    QStringList expected;
    // A file that was already there is never synced into its folder: its entry already exists, so
    // no line is expected.
    if (!existing)
        expected << QStringLiteral("syncFolder ") + m_dir->path()
                + (syncError != 0 ? QStringLiteral(" failed") : QString());
    // After a real sync failure, the new file is removed, so a later open does not find a
    // half-set-up file.
    if (syncFails)
        expected << QStringLiteral("remove ") + file;
    QCOMPARE(files.lines(), expected);
    QCOMPARE(QFile::exists(file), !syncFails);
    QCOMPARE(boxes.count(), syncFails ? 1 : 0);
    if (syncFails) {
        // The message is the German sentence shown in the box. The prefix compared here is the
        // start of that sentence.
        QVERIFY2(db.errorText().startsWith(QStringLiteral("Die neue Datendatei konnte nicht sicher")),
            qPrintable(db.errorText()));
        QVERIFY(!db.isOpen());
    }
}

// A read-only open never creates the file. It fails before any newDB signal and shows one critical
// box that holds the path and the reason.
void TestTuvoDB::missingFileReadOnlyFails()
{
    RecordingResponder boxes;
    ProbeLayer db(ownMagic);
    QSignalSpy spy(&db, &TuvoDB::newDB);
    const QString file = path(QStringLiteral("missing.db"));

    QVERIFY(!db.open(file, true));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!db.isOpen());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!db.errorText().isEmpty());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    // The box text is the path, a "<br>" and the error text. This shape recurs in every failed
    // open below.
    QCOMPARE(boxes.last().text, file + QStringLiteral("<br>") + db.errorText());
}

// One row for each hostile folder name that hostileNames() supplies. The folder does not exist, so
// the open fails in every row.
void TestTuvoDB::failedFileIsNamedAsText_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

// The box is rich text, so the file name could act as markup. The rendered box must show the name
// only as plain text: no links, pictures or styled spans.
void TestTuvoDB::failedFileIsNamedAsText()
{
    QFETCH(QString, name);
    RecordingResponder boxes;
    ProbeLayer db(ownMagic);
    // A folder that does not exist: the file cannot be made there.
    const QString file = path(name + QStringLiteral("/data.db"));

    QVERIFY(!db.open(file, false));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().format, Qt::RichText);
    const RichTextShown shown(boxes.last().text);
    // RichTextShown renders the "<br>" as a newline, which is why a newline stands between path
    // and reason here.
    QCOMPARE(shown.text, file + QLatin1Char('\n') + db.errorText());
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
    QCOMPARE(shown.styled, QStringList());
}

// Only a Descriptor with exactly four columns counts, whatever its row holds. With three or five
// columns, the stored magic is not reported.
void TestTuvoDB::descriptorCountsOnlyWithFourColumns_data()
{
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("magic");
    QTest::addColumn<bool>("valid");

    QTest::newRow("three") << "CREATE TABLE Descriptor (magic INTEGER, version TEXT, rdPasswd TEXT);"
                           << "(4711, 'v', '')" << -1 << false;
    QTest::newRow("four") << "CREATE TABLE Descriptor (magic INTEGER, version TEXT, rdPasswd TEXT, wrPasswd TEXT);"
                          << "(4711, 'v', '', '')" << 4711 << true;
    QTest::newRow("five")
        << "CREATE TABLE Descriptor (magic INTEGER, version TEXT, rdPasswd TEXT, wrPasswd TEXT, extra TEXT);"
        << "(4711, 'v', '', '', 'x')" << -1 << false;
}

// rawExec writes the file outside the wrapper. A plain TuvoDB opened read-write accepts any file,
// so the open succeeds and only the Descriptor reads differ.
void TestTuvoDB::descriptorCountsOnlyWithFourColumns()
{
    QFETCH(QString, create);
    QFETCH(QString, row);
    QFETCH(int, magic);
    QFETCH(bool, valid);
    const QString file = path(QStringLiteral("columns.db"));
    rawExec(file, create + QStringLiteral(" INSERT INTO Descriptor VALUES ") + row + QLatin1Char(';'));

    TuvoDB db;
    QVERIFY(db.open(file, false));
    // With the wrong column count, getMagic answers -1 even though the row stores a magic number,
    // and getVersion answers an empty string.
    QCOMPARE(db.getMagic(), magic);
    QCOMPARE(db.isDescriptorValid(), valid);
    QCOMPARE(db.getVersion(), valid ? QStringLiteral("v") : QString());
}

// Reading the Descriptor must leave the wrapper's error text and its read protection as they were
// before the read.
void TestTuvoDB::readDescriptorRestoresState()
{
    const QString file = path(QStringLiteral("restore.db"));
    TuvoDB plain;
    QVERIFY(plain.open(file, false));
    // A file without Descriptor: the failed query leaves no trace in the error text.
    plain.setErrorText(QStringLiteral("earlier failure"));
    QCOMPARE(plain.getMagic(), -1);
    QVERIFY(!plain.isDescriptorValid());
    QCOMPARE(plain.errorText(), QStringLiteral("earlier failure"));
    // setMagic stores the magic, so the layer that opens the file next recognises it as its own.
    QVERIFY(plain.setMagic(ownMagic));
    plain.close();

    // Locked for reading, the Descriptor is still read, and the lock stays.
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(file, false));
    // With no password, unlockRead fails and puts the read protection on. The later password test
    // shows the same when a password exists.
    QVERIFY(!db.unlockRead(nullptr));
    QVERIFY(db.isReadProtected());
    db.setErrorText(QStringLiteral("kept"));
    // The magic is still read while the file is locked. Afterwards both the lock and the error
    // text set just before are unchanged.
    QCOMPARE(db.getMagic(), ownMagic);
    QVERIFY(db.isDescriptorValid());
    QVERIFY(db.isReadProtected());
    QCOMPARE(db.errorText(), QStringLiteral("kept"));
    QueryResult result;
    QVERIFY(!db.select("SELECT * FROM Descriptor;", result));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_READ_PROTECTED));
}

// A non-empty read hash in the Descriptor leaves the file open but read-protected. Every read path
// is then refused, and a write is refused as well.
void TestTuvoDB::readPasswordMakesEverySelectFail()
{
    const QString file = path(QStringLiteral("locked.db"));
    // The file is written raw, with a stored read hash and an empty write hash.
    rawExec(file,
        QStringLiteral("CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd "
                       "VARCHAR(16), wrPasswd VARCHAR(16) ); "
                       "INSERT INTO Descriptor VALUES (%1, '', 'abPq8RZm1sTuQ', '');"
                       "CREATE TABLE probe (name TEXT); INSERT INTO probe VALUES ('x');")
            .arg(ownMagic));

    ProbeLayer db(ownMagic);
    QSignalSpy spy(&db, &TuvoDB::newDB);
    // The check sees the true magic: the Descriptor is read with the protection lifted.
    QVERIFY(db.open(file, false));
    // The upgrade still runs once and newDB fires once, so protection does not hide the file's
    // magic from the layer.
    QCOMPARE(db.upgrades, 1);
    QCOMPARE(spy.count(), 1);
    QVERIFY(db.isReadProtected());

    QueryResult result;
    QVERIFY(!db.select("SELECT * FROM probe;", result));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_READ_PROTECTED));
    // A refused select must leave the result empty.
    QCOMPARE(result.rowCount(), 0);
    QVERIFY(!db.getColumns("probe", result));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_READ_PROTECTED));
    // getTables and count do not report an error code; they answer empty and 0 instead.
    QVERIFY(db.getTables().isEmpty());
    QCOMPARE(db.count("probe"), 0);
    QVERIFY(!db.exec("DELETE FROM probe;"));
    // A write is refused with DB_ACCESS_PROTECTED, not with the read-protection code.
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_ACCESS_PROTECTED));
}

// A file that holds another layer's magic is refused and closed, after newDB has fired once and
// before any upgrade runs.
void TestTuvoDB::otherMagicIsRefusedAndClosed()
{
    const QString file = path(QStringLiteral("rulebook.db"));
    {
        // The scope closes the rule-book layer, so its connection is gone before the own-magic
        // layer opens the file.
        ProbeLayer ruleBook(ruleBookMagic);
        QVERIFY(ruleBook.open(file, false));
    }

    RecordingResponder boxes;
    ProbeLayer db(ownMagic);
    QSignalSpy spy(&db, &TuvoDB::newDB);
    QVERIFY(!db.open(file, false));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!db.isOpen());
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_WRONG_TYPE));
    // This pins the table entry to its German wording, so a change to the text shows up here.
    QCOMPARE(db.errorText(), QString::fromUtf8("Dies ist keine Datenbank vom erforderlichen Typ!"));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().text, file + QStringLiteral("<br>") + TuvoDB::errorText(DB_WRONG_TYPE));
    QCOMPARE(db.upgrades, 0);
}

// A file with the right magic whose upgrade fails is not closed. open() answers false, and the
// file stays readable but write-protected.
void TestTuvoDB::ownMagicWithFailingCheckStaysOpenWriteProtected()
{
    const QString file = path(QStringLiteral("own.db"));
    {
        ProbeLayer creator(ownMagic);
        QVERIFY(creator.open(file, false));
    }

    RecordingResponder boxes;
    // The test expects this layer, built with true as its second argument, to report "upgrade
    // failed", as the box text below confirms.
    ProbeLayer db(ownMagic, true);
    QSignalSpy spy(&db, &TuvoDB::newDB);
    QVERIFY(!db.open(file, false));
    QCOMPARE(spy.count(), 1);
    QVERIFY(db.isOpen());
    QVERIFY(db.isWriteProtected());
    QVERIFY(!db.isReadProtected());
    QCOMPARE(boxes.count(), 1);
    // The box shows the path, a "<br>" and the upgrade's own failure text.
    QCOMPARE(boxes.last().text, file + QStringLiteral("<br>upgrade failed"));

    // Still readable, but every write is refused.
    QueryResult result;
    QVERIFY(db.select("SELECT * FROM probe;", result));
    // Each write path is refused: exec with DB_ACCESS_PROTECTED, insert with -1, and setMagic with
    // DB_WRITE_PROTECTED.
    QVERIFY(!db.exec("INSERT INTO probe VALUES ('x', 1);"));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_ACCESS_PROTECTED));
    QCOMPARE(db.insert("INSERT INTO probe VALUES ('x', 1);"), -1);
    QVERIFY(!db.setMagic(1));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_WRITE_PROTECTED));
    QVERIFY(!db.vacuum());
}

// Read-only, a plain TuvoDB cannot add a Descriptor, so a file without one is refused with the
// wrong-type error and closed. Read-write, as in the four-column test, such a file opens.
void TestTuvoDB::readOnlyFileWithoutDescriptorShowsTypeError()
{
    const QString file = path(QStringLiteral("plain.db"));
    rawExec(file, QStringLiteral("CREATE TABLE other (a INTEGER);"));

    RecordingResponder boxes;
    TuvoDB db;
    QSignalSpy spy(&db, &TuvoDB::newDB);
    QVERIFY(!db.open(file, true));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!db.isOpen());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, file + QStringLiteral("<br>") + TuvoDB::errorText(DB_WRONG_TYPE));
}

// Read-only, a file that holds the layer's Descriptor opens without a box. It is write-protected,
// though no password is stored, and not read-protected.
void TestTuvoDB::readOnlyFileWithDescriptorIsWriteProtected()
{
    const QString file = path(QStringLiteral("ro.db"));
    {
        ProbeLayer creator(ownMagic);
        QVERIFY(creator.open(file, false));
    }
    RecordingResponder boxes;
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(file, true));
    QCOMPARE(boxes.count(), 0);
    QVERIFY(db.isWriteProtected());
    QVERIFY(!db.isReadProtected());
    QVERIFY(!db.exec("INSERT INTO probe VALUES ('x', 1);"));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_ACCESS_PROTECTED));
}

// Each row is a file that SQLite cannot use, together with the SQLite code the open must report.
void TestTuvoDB::failedDurableSettingFailsTheOpen_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("code");
    // A read-only connection cannot roll the write back, so it cannot read the file at all.
    QTest::newRow("unfinished write, read-only") << "unfinished" << true << SQLITE_READONLY;
    QTest::newRow("no SQLite file") << "garbage" << false << SQLITE_NOTADB;
    // Its header counts more pages than the file has.
    QTest::newRow("cut short") << "cut" << false << SQLITE_CORRUPT;
}

// The layer file is filled with 2000 rows of 300 characters each at 4096-byte pages. This gives
// many pages, enough for the cache spill in the unfinished write and for a cut far below the
// header's page count.
void TestTuvoDB::failedDurableSettingFailsTheOpen()
{
    QFETCH(QString, fixture);
    QFETCH(bool, readOnly);
    QFETCH(int, code);
    const QString made = path(QStringLiteral("made.db"));
    const QString file = path(QStringLiteral("data.db"));
    {
        ProbeLayer creator(ownMagic);
        QVERIFY(creator.open(made, false));
    }
    rawExec(made,
        QStringLiteral("PRAGMA page_size=4096; WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                       "WHERE n < 2000) INSERT INTO probe SELECT printf('%0300d', n), n FROM c;"));
    if (fixture == QLatin1String("unfinished")) {
        // Copies the file in the middle of a write, with its hot journal beside it.
        copyInTheMiddleOfAWrite(made, file);
    } else if (fixture == QLatin1String("garbage")) {
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 8192 bytes that do not start with an SQLite header, so SQLite rejects the file as not a
        // database.
        QVERIFY(garbage.write(QByteArray(8192, 'z')) == 8192);
    } else {
        QVERIFY(QFile::copy(made, file));
        // The copy is cut to four pages, while its header still counts the full number.
        QVERIFY(QFile(file).resize(4 * 4096));
    }
    // Snapshots of the file and its journal, taken so that the open can be shown to change
    // neither.
    const QByteArray before = bytesOf(file);
    const QByteArray journalBefore = bytesOf(file + QStringLiteral("-journal"));

    announceSqlFailures();
    const LogCapture log;
    RecordingResponder boxes;
    ProbeLayer db(ownMagic);
    QVERIFY(!db.open(file, readOnly));
    QVERIFY(!db.isOpen());
    // Told as every failed open is: the file and the reason, SQLite's own text after the German sentence.
    const QString reason
        = QStringLiteral("Die Datei kann nicht gelesen werden: ") + QString::fromUtf8(sqlite3_errstr(code));
    QCOMPARE(db.errorText(), reason);
    QCOMPARE(db.sqliteCode(), code);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().text, file + QStringLiteral("<br>") + reason);
    // The log line naming this file must appear exactly once for the failed open.
    QCOMPARE(log.count(QStringLiteral("the durable setting failed at the open of %1").arg(file)), 1);
    QCOMPARE(db.upgrades, 0);
    // Nothing of the file was touched: the unfinished write still waits for an open that may roll it back.
    QCOMPARE(bytesOf(file), before);
    QCOMPARE(bytesOf(file + QStringLiteral("-journal")), journalBefore);
    // The journal must still exist only for the unfinished fixture. The failed read-only open must
    // not delete it, and the other fixtures never had one.
    QCOMPARE(QFile::exists(file + QStringLiteral("-journal")), fixture == QLatin1String("unfinished"));
}
// A wrapper that was never opened refuses every call. select still clears the stale column names
// it was handed.
void TestTuvoDB::closedWrapperRefuses()
{
    TuvoDB db;
    QueryResult result;
    result.names << QStringLiteral("stale");
    QVERIFY(!db.select("SELECT 1;", result));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_NO_DATABASE));
    QVERIFY(result.names.isEmpty());
    QVERIFY(!db.exec("SELECT 1;"));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_NO_DATABASE));
    QCOMPARE(db.insert(QStringLiteral("INSERT INTO x VALUES (1);")), -1);
    QVERIFY(db.getTables().isEmpty());
    QVERIFY(!db.ensureDescriptor());
    // ensureDescriptor reports DB_WRITE_PROTECTED here, not DB_NO_DATABASE.
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_WRITE_PROTECTED));
}

// A batch is run statement by statement. The CREATE before the failing INSERT stays in effect,
// which is why the later count finds the table.
void TestTuvoDB::failingStatementReportsUntilNextSuccess()
{
    TuvoDB db;
    QVERIFY(db.open(path(QStringLiteral("two.db")), false));
    // The logged failure starts with the batch's text and names SQLite's reason.
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: ' CREATE TABLE kept.*': .*no such table")));
    QVERIFY(!db.exec("CREATE TABLE kept (a INTEGER); INSERT INTO missing VALUES (1);"));
    QVERIFY(db.errorText().contains(QStringLiteral("no such table: missing")));
    // A later success clears the error text, as a successful select does: an old
    // failure must not be shown as the reason of a later one that set none.
    QVERIFY(db.exec("INSERT INTO kept VALUES (1);"));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_OK));
    QCOMPARE(db.count("kept"), 1);
}

// insert answers the connection's last inserted row id, or -1 on failure.
void TestTuvoDB::insertAnswersRowId()
{
    TuvoDB db;
    QVERIFY(db.open(path(QStringLiteral("ids.db")), false));
    QVERIFY(db.exec("CREATE TABLE t (a INTEGER);"));
    // Nothing inserted yet: the connection's last row id is 0.
    QCOMPARE(db.insert("INSERT INTO t SELECT a FROM t;"), 0);
    QCOMPARE(db.insert(QStringLiteral("INSERT INTO t VALUES (1);")), 1);
    QCOMPARE(db.insert("INSERT INTO t VALUES (2);"), 2);
    // A statement that inserts nothing answers the most recent row id.
    QCOMPARE(db.insert("INSERT INTO t SELECT a FROM t WHERE a > 99;"), 2);
    int id = 0;
    // exec with an id pointer hands back the same row id that insert would answer.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO t VALUES (3);"), &id));
    QCOMPARE(id, 3);
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED")));
    QCOMPARE(db.insert("INSERT INTO nowhere VALUES (1);"), -1);
}

// Names and declared types are filled even when no row comes back. A column declared without a
// type reports an empty type.
void TestTuvoDB::selectWithoutRowsFillsNamesAndTypes()
{
    TuvoDB db;
    QVERIFY(db.open(path(QStringLiteral("cols.db")), false));
    QVERIFY(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(64), anything);"));
    QueryResult result;
    QVERIFY(db.select("SELECT * FROM t;", result));
    QCOMPARE(result.names, QStringList({ "id", "name", "anything" }));
    QCOMPARE(result.types, QStringList({ "INTEGER", "VARCHAR(64)", "" }));
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_OK));

    // getColumns reads the table's columns without its rows, so result ends with the three names.
    QVERIFY(db.getColumns("t", result));
    QCOMPARE(result.names.size(), 3);

    // NULL reads as an empty text, Latin-1 bytes are decoded as such.
    QVERIFY(db.exec("INSERT INTO t VALUES (1, NULL, X'4DFC6C6C6572');"));
    QVERIFY(db.select("SELECT name, CAST(anything AS TEXT) FROM t;", result));
    QCOMPARE(result.rowCount(), 1);
    // NULL comes back as a null QString, which compares equal to an empty one.
    QCOMPARE(result.value(0, 0), QString());
    QCOMPARE(result.value(0, 1), QString::fromUtf8("Müller"));

    // A failed select puts SQLite's message into the error text.
    QVERIFY(!db.select("SELECT * FROM nowhere;", result));
    QVERIFY(db.errorText().contains(QStringLiteral("no such table")));
}

// Every row first reads the columns of the original table, so any remembered columns exist before
// the change. It then checks that the second read shows the table as it is after the change.
void TestTuvoDB::columnsAreThoseOfTheTableAsItIsNow_data()
{
    QTest::addColumn<bool>("otherFile");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("types");

    // Every row first asks for the columns of the table in a file of its own: t (id INTEGER, name VARCHAR(64)) and
    // the view v of all its columns.
    const QStringList both { "id", "name" };
    const QStringList bothTypes { "INTEGER", "VARCHAR(64)" };
    QTest::newRow("unchanged") << false << QString() << QByteArray("t") << true << both << bothTypes;
    // Table names are looked up without regard to letter case.
    QTest::newRow("name in other letter case") << false << QString() << QByteArray("T") << true << both << bothTypes;
    QTest::newRow("column added by another program")
        << false << QStringLiteral("ALTER TABLE t ADD COLUMN born REAL;") << QByteArray("t") << true
        << QStringList { "id", "name", "born" } << QStringList { "INTEGER", "VARCHAR(64)", "REAL" };
    // The new first column has no declared type, so its type reads as empty.
    QTest::newRow("table made anew by another program")
        << false << QStringLiteral("DROP TABLE t; CREATE TABLE t (club, id INTEGER);") << QByteArray("t") << true
        << QStringList { "club", "id" } << QStringList { "", "INTEGER" };
    QTest::newRow("same name in another file")
        << true << QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(64), born INT);") << QByteArray("t") << true
        << QStringList { "id", "name", "born" } << QStringList { "INTEGER", "VARCHAR(64)", "INT" };
    QTest::newRow("same text in another file")
        << true << QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(64));") << QByteArray("t") << true << both
        << bothTypes;
    // A view reports the columns of its table along with their declared types.
    QTest::newRow("view") << false << QString() << QByteArray("v") << true << both << bothTypes;
    // The view is defined with SELECT *, so it picks up a column added to the table after the view
    // was made.
    QTest::newRow("view of a table changed since")
        << false << QStringLiteral("ALTER TABLE t ADD COLUMN born REAL;") << QByteArray("v") << true
        << QStringList { "id", "name", "born" } << QStringList { "INTEGER", "VARCHAR(64)", "REAL" };
    QTest::newRow("missing table") << false << QString() << QByteArray("nowhere") << false << QStringList()
                                   << QStringList();
}

// The schema is changed by rawExec, another connection, or another file is opened into the same
// wrapper. Columns read earlier must not be answered again in either case.
void TestTuvoDB::columnsAreThoseOfTheTableAsItIsNow()
{
    QFETCH(bool, otherFile);
    QFETCH(QString, change);
    QFETCH(QByteArray, table);
    QFETCH(bool, found);
    QFETCH(QStringList, names);
    QFETCH(QStringList, types);

    const QString first = path(QStringLiteral("first.db"));
    rawExec(first, QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(64)); CREATE VIEW v AS SELECT * FROM t;"));
    TuvoDB db;
    QVERIFY(db.open(first, false));
    QueryResult result;
    QCOMPARE(db.getColumns(table.constData(), result), found);
    if (found)
        QCOMPARE(result.names, QStringList({ "id", "name" }));

    const QString second = otherFile ? path(QStringLiteral("second.db")) : first;
    if (!change.isEmpty())
        rawExec(second, change);
    // The same wrapper opens a second file without being closed first. The table name is the same,
    // but the columns must come from the new file.
    if (otherFile)
        QVERIFY(db.open(second, false));
    QCOMPARE(db.getColumns(table.constData(), result), found);
    QCOMPARE(result.names, names);
    QCOMPARE(result.types, types);
    // getColumns never leaves rows in the result.
    QCOMPARE(result.rowCount(), 0);
    if (!found)
        QVERIFY(db.errorText().contains(QStringLiteral("no such table: nowhere")));
}

// A file cut in the middle of a table still opens. Reading that table must fail with SQLite's
// "malformed" message instead of handing out the rows before the cut.
void TestTuvoDB::selectReportsTruncatedFile()
{
    const QString file = path(QStringLiteral("cut.db"));
    rawExec(file,
        QStringLiteral("PRAGMA page_size=4096; CREATE TABLE big (n INTEGER, filler TEXT);"
                       "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 2000) "
                       "INSERT INTO big SELECT n, printf('%0300d', n) FROM c;"));
    QFile cut(file);
    // 2000 rows of 300 characters take more than 40 pages, so cutting to 20 pages leaves the
    // table's later pages missing.
    QVERIFY(cut.size() > 40 * 4096);
    QVERIFY(cut.resize(20 * 4096));
    // The header counts the pages that are left (big-endian at byte 28): the file opens, and the table breaks off
    // in the middle of its pages.
    QVERIFY(cut.open(QIODevice::ReadWrite));
    QVERIFY(cut.seek(28));
    QCOMPARE(cut.write(QByteArray::fromHex("00000014")), qint64(4));
    cut.close();

    TuvoDB db;
    // The open's check reads only what it needs of the layers: the cut table is not among it.
    QVERIFY(db.open(file, false));
    QueryResult result;
    QVERIFY(!db.select("SELECT n, filler FROM big;", result));
    // No partial rows are handed out as an answer.
    QCOMPARE(result.rowCount(), 0);
    QVERIFY2(db.errorText().contains(QStringLiteral("malformed")), qPrintable(db.errorText()));
    // count answers 0 when its query fails.
    QCOMPARE(db.count("big"), 0);
}

// A quoted value that equals a column name is compared as text. It does not act as a reference to
// that column.
void TestTuvoDB::valueEqualToColumnNameIsText()
{
    TuvoDB db;
    QVERIFY(db.open(path(QStringLiteral("names.db")), false));
    QVERIFY(db.exec("CREATE TABLE namen (Nachname VARCHAR(64), Vorname VARCHAR(64));"));
    // Each value is written as a quoted literal, including the one that equals the column name and
    // the one that holds an apostrophe.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO namen VALUES (%1, %2);")
                        .arg(sqlQuote(sqlSafe(QStringLiteral("Meier"))), sqlQuote(sqlSafe(QStringLiteral("Anna"))))));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO namen VALUES (%1, %2);")
                        .arg(sqlQuote(sqlSafe(QStringLiteral("Nachname"))), sqlQuote(QStringLiteral("O'Neil")))));

    QueryResult result;
    // Only the row whose value is the text Nachname matches. With the value taken as a column, the
    // first row would match as well.
    QVERIFY(db.select(QStringLiteral("SELECT Nachname, Vorname FROM namen WHERE Nachname = %1;")
                          .arg(sqlQuote(QStringLiteral("Nachname"))),
        result));
    QCOMPARE(result.rowCount(), 1);
    QCOMPARE(result.value(0, 0), QStringLiteral("Nachname"));
    QCOMPARE(result.value(0, 1), QStringLiteral("O'Neil"));
    QCOMPARE(db.count("namen", "WHERE Vorname = 'Nachname'"), 0);
}

// count applies its WHERE clause. A missing table counts 0.
void TestTuvoDB::countAppliesCondition()
{
    TuvoDB db;
    QVERIFY(db.open(path(QStringLiteral("count.db")), false));
    QVERIFY(db.exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2); "
                    "INSERT INTO t VALUES (3);"));
    QCOMPARE(db.count("t"), 3);
    QCOMPARE(db.count("t", "WHERE a > 1"), 2);
    QCOMPARE(db.count("nowhere"), 0);

    // A condition too long for the statement buffer gives no count rather than a wrong one.
    const QByteArray tooLong = "WHERE a > 1 " + QByteArray(5000, ' ') + "AND a > 2";
    QCOMPARE(db.count("t", tooLong.constData()), 0);
}

// A version that holds both kinds of quote comes back unchanged. setMagic overwrites the stored
// magic.
void TestTuvoDB::versionIsStoredAsLiteral()
{
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(path(QStringLiteral("version.db")), false));
    QVERIFY(db.setVersion(QStringLiteral("Ausgabe \"2024\" 'Mai'")));
    QCOMPARE(db.getVersion(), QStringLiteral("Ausgabe \"2024\" 'Mai'"));
    QCOMPARE(db.getMagic(), ownMagic);
    QVERIFY(db.setMagic(12));
    QCOMPARE(db.getMagic(), 12);
}

// Unlocking compares DES hashes of the given password with those in the Descriptor. No password or
// hash may reach the log.
void TestTuvoDB::unlockComparesDesHash()
{
    const QString readHash = desHash("lesen01");
    const QString writeHash = desHash("schreib");
    // A classic DES hash is 13 characters long and starts with its two-character salt.
    QCOMPARE(readHash.size(), 13);
    QVERIFY(readHash.startsWith(QStringLiteral("le")));

    const QString file = path(QStringLiteral("password.db"));
    rawExec(file,
        QStringLiteral("CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd "
                       "VARCHAR(16), wrPasswd VARCHAR(16) ); "
                       "INSERT INTO Descriptor VALUES (%1, '', '%2', '%3');"
                       "CREATE TABLE probe (name TEXT); INSERT INTO probe VALUES ('x');")
            .arg(ownMagic)
            .arg(readHash, writeHash));

    // The handler is installed around the calls only, and every outcome is saved to a local. All
    // checks run after the old handler is back, so a failing check that returns early cannot leave
    // a handler pointing at this destroyed list.
    QStringList messages;
    capturedMessages = &messages;
    forwardHandler = qInstallMessageHandler(captureHandler);

    ProbeLayer db(ownMagic);
    const bool opened = db.open(file, false);
    const bool readProtected = db.isReadProtected();
    const bool writeProtected = db.isWriteProtected();
    const bool wrongRead = db.unlockRead("lesen02");
    const bool stillReadProtected = db.isReadProtected();
    const bool rightRead = db.unlockRead("lesen01");
    QueryResult result;
    const bool selected = db.select("SELECT name FROM probe;", result);
    // The read password does not open the write lock, even though it unlocks reading.
    const bool writeWithReadPassword = db.unlockWrite("lesen01");
    const bool rightWrite = db.unlockWrite("schreib");
    const bool written = db.exec("INSERT INTO probe VALUES ('y');");
    // A one-character password is refused.
    const bool shortPassword = db.unlockWrite("s");
    // Passing no password puts both protections back on, as relocked confirms.
    const bool nullRead = db.unlockRead(nullptr);
    const bool relocked = db.isReadProtected() && db.isWriteProtected();

    qInstallMessageHandler(forwardHandler);
    capturedMessages = nullptr;

    QVERIFY(opened);
    QVERIFY(readProtected);
    QVERIFY(writeProtected);
    QVERIFY(!wrongRead);
    QVERIFY(stillReadProtected);
    QVERIFY(rightRead);
    QVERIFY(selected);
    QCOMPARE(result.value(0, 0), QStringLiteral("x"));
    QVERIFY(!writeWithReadPassword);
    QVERIFY(rightWrite);
    QVERIFY(written);
    QVERIFY(!shortPassword);
    QVERIFY(!nullRead);
    QVERIFY(relocked);
    // Every captured message is searched for the plain passwords and for both hashes.
    for (const QString &message : qAsConst(messages)) {
        QVERIFY2(!message.contains(QStringLiteral("lesen")) && !message.contains(QStringLiteral("schreib")),
            qPrintable(message));
        QVERIFY2(!message.contains(readHash) && !message.contains(writeHash), qPrintable(message));
    }
}

// Each row sets which hashes the Descriptor holds and whether the file is opened read-only.
void TestTuvoDB::passwordFlagsFollowTheDescriptor_data()
{
    QTest::addColumn<bool>("readPassword");
    QTest::addColumn<bool>("writePassword");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("none") << false << false << false;
    QTest::newRow("none, opened read-only") << false << false << true;
    QTest::newRow("read") << true << false << false;
    QTest::newRow("write") << false << true << false;
    QTest::newRow("write, opened read-only") << false << true << true;
    QTest::newRow("both") << true << true << false;
}

// hasReadPassword and hasWritePassword report the stored hashes, not the current lock state. Both
// are false after close.
void TestTuvoDB::passwordFlagsFollowTheDescriptor()
{
    QFETCH(bool, readPassword);
    QFETCH(bool, writePassword);
    QFETCH(bool, readOnly);
    const QString readHash = desHash("lesen01");
    const QString writeHash = desHash("schreib");
    const QString file = path(QStringLiteral("flags.db"));
    rawExec(file,
        QStringLiteral("CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd "
                       "VARCHAR(16), wrPasswd VARCHAR(16) ); "
                       "INSERT INTO Descriptor VALUES (%1, '2.1', '%2', '%3');")
            .arg(ownMagic)
            .arg(readPassword ? readHash : QString(), writePassword ? writeHash : QString()));

    QStringList messages;
    capturedMessages = &messages;
    forwardHandler = qInstallMessageHandler(captureHandler);
    ProbeLayer db(ownMagic);
    const bool opened = db.open(file, readOnly);
    const bool hasRead = db.hasReadPassword();
    const bool hasWrite = db.hasWritePassword();
    const bool writeProtected = db.isWriteProtected();
    // Unlocking lifts the protection, not the password the file carries.
    db.unlockRead("lesen01");
    db.unlockWrite("schreib");
    const bool stillRead = db.hasReadPassword();
    const bool stillWrite = db.hasWritePassword();
    // The error text, the version and the file name are kept so the loop below can search them for
    // hashes and passwords.
    const QStringList texts { db.errorText(), db.getVersion(), db.fileName() };
    db.close();
    const bool closedRead = db.hasReadPassword();
    const bool closedWrite = db.hasWritePassword();
    qInstallMessageHandler(forwardHandler);
    capturedMessages = nullptr;

    QVERIFY(opened);
    QCOMPARE(hasRead, readPassword);
    QCOMPARE(hasWrite, writePassword);
    QCOMPARE(stillRead, readPassword);
    QCOMPARE(stillWrite, writePassword);
    // A file opened read-only is write-protected without carrying a password.
    QCOMPARE(writeProtected, writePassword || readOnly);
    QVERIFY(!closedRead);
    QVERIFY(!closedWrite);
    QCOMPARE(texts.at(1), QStringLiteral("2.1"));
    for (const QString &text : texts + messages) {
        QVERIFY2(!text.contains(readHash) && !text.contains(writeHash), qPrintable(text));
        QVERIFY2(
            !text.contains(QStringLiteral("lesen01")) && !text.contains(QStringLiteral("schreib")), qPrintable(text));
    }
}

// selectRowByKey binds one key and succeeds only when exactly one row comes back. Otherwise the
// caller's row is left as it was.
void TestTuvoDB::rowByKeyNeedsExactlyOneRow()
{
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(path(QStringLiteral("bykey.db"))));
    QVERIFY(db.exec("CREATE TABLE r ( ID INTEGER, name, note );"));
    QVERIFY(
        db.exec(QStringLiteral("INSERT INTO r VALUES ( 1, %1, NULL );").arg(sqlQuote(QString::fromUtf8("Jürgen")))));
    QVERIFY(db.exec("INSERT INTO r VALUES ( 2, 'a', 'x' );"));
    QVERIFY(db.exec("INSERT INTO r VALUES ( 2, 'b', 'y' );"));
    const char *sql = "SELECT * FROM r WHERE ID = ?;";

    // The texts are those of the text query, NULL as an empty text.
    QueryResult expected;
    QVERIFY(db.select("SELECT * FROM r WHERE ID = 1;", expected));
    // The row starts with a leftover entry, to show that a successful read replaces the row rather
    // than appending to it.
    QStringList row { QStringLiteral("left over") };
    QVERIFY(db.selectRowByKey(sql, 1, row));
    QCOMPARE(row, expected.rows.value(0));
    QCOMPARE(row, QStringList({ "1", QString::fromUtf8("Jürgen"), "" }));

    // No row, two rows or a failing query: false, and the caller's row stays as it was.
    const QStringList before = row;
    QVERIFY(!db.selectRowByKey(sql, 3, row));
    // Key 2 matches two rows, so it fails, just as key 3 does with no row.
    QVERIFY(!db.selectRowByKey(sql, 2, row));
    QVERIFY(!db.selectRowByKey("SELECT * FROM nowhere WHERE ID = ?;", 1, row));
    QVERIFY(db.errorText().contains(QLatin1String("nowhere")));
    QCOMPARE(row, before);
    // The kept statement serves again after the failures.
    QVERIFY(db.selectRowByKey(sql, 1, row));
}

// A kept query binds integer parameters and hands each row to a handler. Its texts must equal
// those of the text query, and its numbers must equal stringToInt64 and stringToInt applied to
// those texts.
void TestTuvoDB::keptQueryBindsNumbersAndReadsRows()
{
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(path(QStringLiteral("kept.db"))));
    QVERIFY(db.exec("CREATE TABLE v ( k INTEGER, value );"));
    const QStringList values { "42", "'  12abc'", "'-5'", "'x'", "NULL", "'99999999999999999999'", "12.7",
        "'-9223372036854775808'", "'J\u00fcrgen'", "'+-3'", "' \t\n7'", "-2147483649" };
    // Row i holds values[i] under key i. This covers integers, reals, NULL, padded and signed
    // texts, overflowing digits and non-ASCII text.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO v VALUES ( %1, %2 );").arg(i).arg(values.at(i))));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO v VALUES ( 99, %1 );").arg(sqlQuote(QString::fromUtf8("Jürgen")))));

    // The rows as the text query reads them are the oracle.
    QueryResult expected;
    QVERIFY(db.select("SELECT k, value FROM v WHERE k >= 0 ORDER BY k;", expected));
    // The twelve literal rows plus the quoted one give thirteen rows, all with keys of 0 or more.
    QCOMPARE(expected.rowCount(), values.size() + 1);
    // A second run reuses the kept statement, so reset and rebinding must give the same rows
    // again.
    for (int run = 0; run < 2; ++run) {
        QList<QStringList> texts;
        QList<qint64> numbers;
        QList<int> ints;
        QVERIFY(db.select("SELECT k, value FROM v WHERE k >= ?1 ORDER BY k;", { 0 }, [&](const QueryRow &row) {
            QCOMPARE(row.columnCount(), 2);
            texts.append({ row.text(0), row.text(1) });
            numbers.append(row.toInt64(1));
            ints.append(row.toInt(1));
            // An index past the last column gives a null text, and a negative one gives 0.
            QVERIFY(row.text(2).isNull());
            QCOMPARE(row.toInt64(-1), qint64(0));
        }));
        QCOMPARE(texts, expected.rows);
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(numbers.at(i), stringToInt64(expected.value(i, 1)));
            QCOMPARE(ints.at(i), stringToInt(expected.value(i, 1)));
        }
    }
    QList<int> keys;
    QVERIFY(db.select("SELECT k FROM v WHERE k BETWEEN ?1 AND ?2 ORDER BY k;", { 3, 5 },
        [&keys](const QueryRow &row) { keys.append(row.toInt(0)); }));
    QCOMPARE(keys, QList<int>({ 3, 4, 5 }));
    keys.clear();
    QVERIFY(db.select("SELECT k FROM v WHERE k BETWEEN ?1 AND ?2 ORDER BY k;", { 10, 99 },
        [&keys](const QueryRow &row) { keys.append(row.toInt(0)); }));
    // Both numbered parameters are bound, so rows 10, 11 and 99 fall between the bounds.
    QCOMPARE(keys, QList<int>({ 10, 11, 99 }));
    // Text that holds only a comment has no statement. select succeeds and the handler is never
    // called.
    QVERIFY(db.select("  -- nothing to run\n", {}, [](const QueryRow &) { QFAIL("a row of no statement"); }));
}

void TestTuvoDB::keptQueryReadsNumbersOfEveryStoredKind_data()
{
    // What the number getters gave when every value was read from its text:
    // blanks, a sign and decimal digits of the first 255 bytes, held at the
    // 64-bit ends; toInt the low 32 bits of that.
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("low");

    const qint64 most = std::numeric_limits<qint64>::max();
    // For example, 2147483648 keeps its low 32 bits as -2147483648, 4294967297 keeps 1, and the
    // 64-bit largest keeps -1.
    const qint64 least = std::numeric_limits<qint64>::min();
    const auto row = [](const char *name, const char *declared, const QString &stored, const char *kind, qint64 number,
                         int low) {
        QTest::newRow(name) << QString::fromLatin1(declared) << stored << QString::fromLatin1(kind) << number << low;
    };
    row("integer zero", "", "0", "integer", 0, 0);
    row("integer", "", "42", "integer", 42, 42);
    row("negative integer", "", "-7", "integer", -7, -7);
    row("int's largest", "", "2147483647", "integer", 2147483647, 2147483647);
    row("past int", "", "2147483648", "integer", 2147483648, -2147483647 - 1);
    row("below int", "", "-2147483649", "integer", -2147483649, 2147483647);
    row("low bits only", "", "4294967297", "integer", 4294967297, 1);
    row("64-bit largest", "", "9223372036854775807", "integer", most, -1);
    row("64-bit least", "", "-9223372036854775808", "integer", least, 0);
    row("text taken as integer", "INTEGER", "' 0012 '", "integer", 12, 12);
    row("null", "", "NULL", "null", 0, 0);
    row("null in integer column", "INTEGER", "NULL", "null", 0, 0);

    // A real is read from SQLite's text of it, exponent and all.
    row("real", "", "12.7", "real", 12, 12);
    row("negative real", "", "-12.7", "real", -12, -12);
    row("real above -1", "", "-0.5", "real", 0, 0);
    row("whole real", "", "3.0", "real", 3, 3);
    // The REAL column turns the stored 5 into a real, which still reads as 5.
    row("whole real in real column", "REAL", "5", "real", 5, 5);
    row("real with exponent", "", "1e20", "real", 1, 1);
    row("small real with exponent", "", "-1e-5", "real", -1, -1);
    row("real past int", "", "2147483648.9", "real", 2147483648, -2147483647 - 1);
    row("infinite real", "", "1e999", "real", 0, 0);
    row("negative infinite real", "", "-1e999", "real", 0, 0);

    row("digits", "", "'123'", "text", 123, 123);
    row("blanks and a tail", "", "'  12abc'", "text", 12, 12);
    row("tab and line feed", "", "' ' || char(9, 10, 13, 11, 12) || '7'", "text", 7, 7);
    row("minus", "", "'-5'", "text", -5, -5);
    row("plus", "", "'+8'", "text", 8, 8);
    row("two signs", "", "'+-3'", "text", 0, 0);
    row("blank after the sign", "", "'- 4'", "text", 0, 0);
    row("hexadecimal", "", "'0x1F'", "text", 0, 0);
    row("exponent", "", "'1e3'", "text", 1, 1);
    row("decimal point", "", "'12.9'", "text", 12, 12);
    row("leading zeros", "", "'007'", "text", 7, 7);
    row("empty", "", "''", "text", 0, 0);
    row("letters", "", "'x'", "text", 0, 0);
    row("letters in integer column", "INTEGER", "'12a'", "text", 12, 12);
    row("umlaut after digits", "", QString::fromUtf8("'12\u00fc'"), "text", 12, 12);
    row("other digits", "", QString::fromUtf8("'\u0663'"), "text", 0, 0);
    row("text past int", "", "'2147483648'", "text", 2147483648, -2147483647 - 1);
    row("64-bit least as text", "", "'-9223372036854775808'", "text", least, 0);
    row("overflow", "", "'99999999999999999999'", "text", most, -1);
    row("negative overflow", "", "'-99999999999999999999'", "text", least, 0);
    // 254 spaces put the digit at byte 255, which is still read. With 255 spaces, the digit is the
    // 256th byte and is not.
    row("digit as byte 255", "", "printf('%254s5', '')", "text", 5, 5);
    row("digit as byte 256", "", "printf('%255s5', '')", "text", 0, 0);

    // A blob is read from its bytes as text. Reading ends at its first NUL, so a blob that starts
    // with NUL reads 0.
    row("blob of digits", "", "X'3432'", "blob", 42, 42);
    row("blob with a NUL after", "", "X'2D3900'", "blob", -9, -9);
    row("blob with a NUL first", "", "X'0034'", "blob", 0, 0);
    row("empty blob", "", "X''", "blob", 0, 0);
    row("blob of no text", "", "X'FF35'", "blob", 0, 0);
}

// Each row stores one value in its own file, then reads its storage kind, its 64-bit number and
// its low 32 bits through a kept query.
void TestTuvoDB::keptQueryReadsNumbersOfEveryStoredKind()
{
    QFETCH(QString, declared);
    QFETCH(QString, stored);
    QFETCH(QString, kind);
    QFETCH(qint64, number);
    QFETCH(int, low);

    const QString file = path(QStringLiteral("kinds.db"));
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(file));
    // The layer sets the file up and closes it, so rawExec can add the table through its own
    // connection.
    db.close();
    // Written by another program, as a file may hold it.
    rawExec(
        file, QStringLiteral("CREATE TABLE kinds ( v %1 ); INSERT INTO kinds VALUES ( %2 );").arg(declared, stored));
    QVERIFY(db.open(file));

    int rows = 0;
    QVERIFY(db.select("SELECT typeof(v), v FROM kinds WHERE rowid > ?1;", { 0 }, [&](const QueryRow &row) {
        ++rows;
        QCOMPARE(row.text(0), kind);
        QCOMPARE(row.toInt64(1), number);
        QCOMPARE(row.toInt(1), low);
        // Once SQLite has made a text of the value, the number stays the same.
        row.text(1);
        QCOMPARE(row.toInt64(1), number);
        QCOMPARE(row.toInt(1), low);
    }));
    QCOMPARE(rows, 1);
}

// Each failed kept query leaves SQLite's reason or the wrapper's code in the error text. A later
// success resets it to DB_OK.
void TestTuvoDB::keptQueryFailuresKeepTheReason()
{
    const auto ignore = [](const QueryRow &) {};
    ProbeLayer db(ownMagic);
    QVERIFY(!db.select("SELECT * FROM probe;", {}, ignore));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_NO_DATABASE));

    const QString file = path(QStringLiteral("kept.db"));
    QVERIFY(db.open(file));
    QVERIFY(!db.select("SELECT * FROM missing WHERE a = ?1;", { 1 }, ignore));
    QVERIFY2(db.errorText().contains(QStringLiteral("missing")), qPrintable(db.errorText()));
    // Two values for a query with one parameter fail with SQLite's range error.
    QVERIFY(!db.select("SELECT * FROM probe WHERE name = ?1;", { 1, 2 }, ignore));
    QVERIFY2(db.errorText().contains(QStringLiteral("range")), qPrintable(db.errorText()));
    // A failure in the middle of the rows: the handler saw rows, the answer is still false.
    QVERIFY(db.exec("INSERT INTO probe VALUES ('a', 1); INSERT INTO probe VALUES ('b', 2);"));
    int rows = 0;
    // For born 1, the difference is -9223372036854775807, which abs can take. For born 2, it is
    // the 64-bit least, and abs overflows. So exactly one row reaches the handler before the
    // failure.
    QVERIFY(
        !db.select("SELECT abs(-9223372036854775806 - born) FROM probe;", {}, [&rows](const QueryRow &) { ++rows; }));
    QCOMPARE(rows, 1);
    QVERIFY2(db.errorText().contains(QStringLiteral("overflow")), qPrintable(db.errorText()));
    QVERIFY(db.select("SELECT born FROM probe WHERE born = ?1;", { 2 }, ignore));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_OK));

    db.close();
    // A read hash is written behind the wrapper's back, so the reopened file is read-protected and
    // the kept query is refused.
    rawExec(file, QStringLiteral("UPDATE Descriptor SET rdPasswd = '%1';").arg(desHash("lesen01")));
    QVERIFY(db.open(file));
    QVERIFY(db.isReadProtected());
    QVERIFY(!db.select("SELECT born FROM probe;", {}, ignore));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_READ_PROTECTED));
}

// A kept statement holds no lock between runs. It is prepared again when the schema changes, and
// closing the wrapper drops it.
void TestTuvoDB::keptQueryFollowsSchemaAndReleasesLocks()
{
    const QString file = path(QStringLiteral("kept.db"));
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(file));
    QVERIFY(db.exec("INSERT INTO probe VALUES ('a', 1);"));
    const char *query = "SELECT * FROM probe WHERE born = ?1;";
    int columns = 0;
    const auto count = [&columns](const QueryRow &row) { columns = row.columnCount(); };
    QVERIFY(db.select(query, { 1 }, count));
    QCOMPARE(columns, 2);

    // Another program may write as soon as the query is done: the kept statement holds no lock.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    // An exclusive transaction from another connection succeeds only if the wrapper holds no read
    // lock after its query.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE probe SET born = 1; COMMIT;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    // vacuum succeeds here, so the kept statement is no longer running.
    QVERIFY(db.vacuum());

    // The same text after a change of the table reads the table as it is now.
    QVERIFY(db.exec("ALTER TABLE probe ADD COLUMN club INTEGER;"));
    QVERIFY(db.select(query, { 1 }, count));
    QCOMPARE(columns, 3);
    QVERIFY(db.exec("DROP TABLE probe;"));
    // With the table dropped, the kept query fails. After the table is made again, the same text
    // answers again with its two columns.
    QVERIFY(!db.select(query, { 1 }, count));
    QVERIFY(db.exec("CREATE TABLE probe ( name TEXT, born INTEGER ); INSERT INTO probe VALUES ('b', 1);"));
    QVERIFY(db.select(query, { 1 }, count));
    QCOMPARE(columns, 2);

    // Closing with kept statements closes the file; it opens again and answers again.
    db.close();
    QVERIFY(!db.isOpen());
    QVERIFY(db.open(file));
    QVERIFY(db.select(query, { 1 }, count));
    QCOMPARE(columns, 2);
}

// Values bound through a kept write must store exactly what the same values written as SQL
// literals store, with the same storage types.
void TestTuvoDB::keptWriteStoresWhatALiteralStores()
{
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(path(QStringLiteral("write.db"))));
    QVERIFY(db.exec("CREATE TABLE w ( k INTEGER PRIMARY KEY, n INT, t VARCHAR(8), u );"));
    const QString text = QString::fromUtf8("J\u00fcrgen 'O' \"x\"");
    const char *insert = "INSERT OR REPLACE INTO w VALUES ( ?1, ?2, ?3, ?4 );";
    int id = 0;
    int changes = -1;
    QVERIFY(db.exec(
        insert, { SqlValue(), SqlValue(qint64(-7)), SqlValue(text), SqlValue(qint64(1) << 40) }, &id, &changes));
    QCOMPARE(id, 1);
    QCOMPARE(changes, 1);
    QVERIFY(db.exec(QStringLiteral("INSERT INTO w VALUES ( NULL, -7, %1, 1099511627776 );").arg(sqlQuote(text))));
    // An empty QString binds as empty text, not as NULL. Row 2 must match row 3, which stores ''
    // and NULL.
    QVERIFY(db.exec(insert, { SqlValue(qint64(3)), SqlValue(qint64(0)), SqlValue(QString()), SqlValue() }, &id));
    QCOMPARE(id, 3);
    QVERIFY(db.exec("INSERT INTO w VALUES ( 4, 0, '', NULL );"));

    // The literal rows are the oracle: same values, same storage types.
    QueryResult rows;
    QVERIFY(db.select("SELECT n, typeof(n), t, typeof(t), u, typeof(u) FROM w ORDER BY k;", rows));
    QCOMPARE(rows.rowCount(), 4);
    QCOMPARE(rows.rows.at(0), rows.rows.at(1));
    QCOMPARE(rows.rows.at(2), rows.rows.at(3));
    QCOMPARE(rows.value(0, 2), text);

    // Run again with other values, and one that changes no row.
    const char *update = "UPDATE w SET n = ?2 WHERE k = ?1;";
    QVERIFY(db.exec(update, { SqlValue(qint64(1)), SqlValue(qint64(8)) }, nullptr, &changes));
    QCOMPARE(changes, 1);
    // Key 99 matches no row, so changes reports 0 while exec still succeeds.
    QVERIFY(db.exec(update, { SqlValue(qint64(99)), SqlValue(qint64(8)) }, nullptr, &changes));
    QCOMPARE(changes, 0);
    QCOMPARE(db.count("w", "WHERE n = 8"), 1);
    // No lock is kept between runs: the file can be compacted.
    QVERIFY(db.vacuum());
}

// Kept writes report a closed wrapper, SQLite's errors and write protection the same way text
// writes do.
void TestTuvoDB::keptWriteFailuresAndProtection()
{
    ProbeLayer db(ownMagic);
    QVERIFY(!db.exec("INSERT INTO probe VALUES ( ?1, ?2 );", { SqlValue(qint64(1)), SqlValue(qint64(2)) }));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_NO_DATABASE));

    const QString file = path(QStringLiteral("write.db"));
    QVERIFY(db.open(file));
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*missing.*no such table")));
    QVERIFY(!db.exec("INSERT INTO missing VALUES ( ?1 );", { SqlValue(qint64(1)) }));
    QVERIFY(db.errorText().contains(QStringLiteral("no such table")));
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*range")));
    // Three values for two parameters fail with SQLite's range error.
    QVERIFY(!db.exec("INSERT INTO probe VALUES ( ?1, ?2 );", { SqlValue(), SqlValue(), SqlValue() }));
    QVERIFY(db.exec("INSERT INTO probe VALUES ( ?1, ?2 );", { SqlValue(QStringLiteral("a")), SqlValue(qint64(2)) }));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_OK));
    QCOMPARE(db.count("probe"), 1);

    db.close();
    // A write hash is written behind the wrapper's back, so after reopening, the kept insert is
    // refused and the count stays 1.
    rawExec(file, QStringLiteral("UPDATE Descriptor SET wrPasswd = '%1';").arg(desHash("schreib1")));
    QVERIFY(db.open(file));
    QVERIFY(db.isWriteProtected());
    QVERIFY(!db.exec("INSERT INTO probe VALUES ( ?1, ?2 );", { SqlValue(QStringLiteral("b")), SqlValue(qint64(3)) }));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_ACCESS_PROTECTED));
    QCOMPARE(db.count("probe"), 1);
}

// Values bound in one run must not carry over to the next. A parameter left out binds NULL.
void TestTuvoDB::keptStatementKeepsNoValueOfItsLastRun()
{
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(path(QStringLiteral("bindings.db"))));
    QVERIFY(db.exec("CREATE TABLE w ( k INTEGER PRIMARY KEY, t TEXT );"));
    // One kept store for both: with the key given it writes that row, without it it adds one.
    const char *store = "INSERT OR REPLACE INTO w ( t, k ) VALUES ( ?1, ?2 );";
    QVERIFY(db.exec(store, { SqlValue(QStringLiteral("Anna")), SqlValue(qint64(7)) }));
    QVERIFY(db.exec(store, { SqlValue(QStringLiteral("Berta")), SqlValue(qint64(7)) }));
    int id = 0;
    // Only ?1 is given, so the key is NULL and SQLite assigns 8, one above the highest key 7. With
    // 7 kept from the run before, the row with key 7 would have been replaced instead.
    QVERIFY(db.exec(store, { SqlValue(QStringLiteral("Clara")) }, &id));
    QCOMPARE(id, 8);
    QueryResult rows;
    QVERIFY(db.select("SELECT k, t FROM w ORDER BY k;", rows));
    QCOMPARE(rows.rows, QList<QStringList>({ { "7", "Berta" }, { "8", "Clara" } }));

    // A kept query likewise: the key left out matches nothing.
    const char *query = "SELECT t FROM w WHERE k = ?1 OR k = ?2 ORDER BY k;";
    QStringList names;
    const auto collect = [&names](const QueryRow &row) { names << row.text(0); };
    QVERIFY(db.select(query, { 8, 7 }, collect));
    QCOMPARE(names, QStringList({ "Berta", "Clara" }));
    names.clear();
    // Only ?1 is bound, so k = ?2 compares with NULL and matches nothing.
    QVERIFY(db.select(query, { 8 }, collect));
    QCOMPARE(names, QStringList({ "Clara" }));
}

// The SQL category shows warnings but no debug lines by default, while the database category shows
// debug lines.
void TestTuvoDB::sqlTextIsOffByDefault()
{
    // Statements carry names and birth dates: their debug lines stay off unless
    // asked for, while failures and the library's own lines are shown.
    QVERIFY(!zelmoSql().isDebugEnabled());
    QVERIFY(zelmoSql().isWarningEnabled());
    QVERIFY(zelmoDb().isDebugEnabled());
    QCOMPARE(QByteArray(zelmoSql().categoryName()), QByteArray("zelmo.sql"));
}

ZELMO_TEST_MAIN(TestTuvoDB)
#include "tst_TuvoDB.moc"
