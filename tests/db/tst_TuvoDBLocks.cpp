#include "LockedFile.h"
#include "ZelmoTest.h"
#include "helper_ProbeLayer.h"

#include "db/TuvoDB.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

/** The data file while another program holds it: what a read, a write and an open make of the lock. */
class TestTuvoDBLocks : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readDescriptorKeepsWhatWasKnownUnderALock();
    void fileHeldByAnotherProgramIsNeitherNewNorForeign_data();
    void fileHeldByAnotherProgramIsNeitherNewNorForeign();
    void selectReportsLockedFile();
    void lockFailuresAreTold_data();
    void lockFailuresAreTold();
    void retriesUnderALockStayOutOfTheLog();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestTuvoDBLocks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTuvoDBLocks::readDescriptorKeepsWhatWasKnownUnderALock()
{
    const QString file = path(QStringLiteral("held.db"));
    ProbeLayer db(ownMagic);
    QVERIFY(db.open(file, false));
    db.setConnectionBusyTimeout(0);
    const quint64 locks = db.lockFailures();
    ExclusiveLock lock(file);
    QVERIFY(lock.held);
    QVERIFY(!db.readDescriptor());
    // Not a file without Descriptor: the magic read before stays, and the lock is the reason.
    QVERIFY(db.isDescriptorValid());
    QCOMPARE(db.getMagic(), ownMagic);
    QVERIFY(db.failedOnOtherConnectionsLock());
    QVERIFY2(db.errorText().contains(QStringLiteral("locked")), qPrintable(db.errorText()));
    QCOMPARE(db.lockFailures(), locks + 2);
    QVERIFY(lock.release());
    QVERIFY(db.readDescriptor());
    QCOMPARE(db.getMagic(), ownMagic);
}

void TestTuvoDBLocks::fileHeldByAnotherProgramIsNeitherNewNorForeign_data()
{
    QTest::addColumn<int>("held");
    QTest::newRow("data file of the layer") << int(LayerFile);
    QTest::newRow("empty file") << int(EmptyFile);
    QTest::newRow("file of another layer") << int(ForeignFile);
}

void TestTuvoDBLocks::fileHeldByAnotherProgramIsNeitherNewNorForeign()
{
    QFETCH(int, held);
    // The open may wait as usual, once: a wait long enough that a second one would show.
    const int usualWait = 400;
    const UsualWait wait(usualWait);
    const QString file = path(QStringLiteral("held.db"));
    switch (HeldFile(held)) {
    case LayerFile: {
        ProbeLayer writer(ownMagic);
        QVERIFY(writer.open(file, false));
        QVERIFY(writer.exec("INSERT INTO probe VALUES ('Anna', 1990);"));
        break;
    }
    case EmptyFile:
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        break;
    case ForeignFile: {
        ProbeLayer book(ruleBookMagic);
        QVERIFY(book.open(file, false));
        break;
    }
    }
    const QByteArray before = bytesOf(file);
    const QStringList folderBefore = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);

    ExclusiveLock lock(file);
    QVERIFY(lock.held);
    RecordingResponder boxes;
    ProbeLayer db(ownMagic);
    QSignalSpy announced(&db, &TuvoDB::newDB);
    // No statement of a set-up runs: a failed one would be an unannounced "SQL FAILED".
    // The start opens the file as work the user waits for.
    bool opened = true;
    const qint64 took = millisecondsOf([&] {
        const TuvoWork start(&db);
        opened = db.open(file, false);
    });
    QVERIFY(!opened);
    // The open gave up where it met the lock instead of waiting for it again.
    QVERIFY2(took >= usualWait - 50 && took < 2 * usualWait - 50, qPrintable(QString::number(took)));
    QVERIFY(!db.isOpen());
    QVERIFY(db.failedOnOtherConnectionsLock());
    QVERIFY2(db.errorText().contains(QStringLiteral("locked")), qPrintable(db.errorText()));
    QCOMPARE(db.upgrades, 0);
    QCOMPARE(announced.count(), 1);
    // The caller asks the user; the box of a refused file would name a wrong reason.
    QCOMPARE(boxes.count(), 0);
    QVERIFY(lock.release());
    QCOMPARE(bytesOf(file), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), folderBefore);

    // Once the other program is done, the file is what it is.
    const bool ours = db.open(file, false);
    switch (HeldFile(held)) {
    case LayerFile: {
        QVERIFY(ours);
        QCOMPARE(db.upgrades, 1);
        QueryResult rows;
        QVERIFY(db.select("SELECT name FROM probe;", rows));
        QCOMPARE(rows.value(0, 0), QStringLiteral("Anna"));
        break;
    }
    case EmptyFile:
        QVERIFY(ours);
        QCOMPARE(db.getMagic(), ownMagic);
        break;
    case ForeignFile:
        QVERIFY(!ours);
        QCOMPARE(db.errorText(), TuvoDB::errorText(DB_WRONG_TYPE));
        QCOMPARE(boxes.count(), 1);
        break;
    }
}

void TestTuvoDBLocks::selectReportsLockedFile()
{
    const QString file = path(QStringLiteral("busy.db"));
    TuvoDB db;
    QVERIFY(db.open(file, false));
    QVERIFY(db.exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);"));
    QueryResult result;
    QVERIFY(db.select("SELECT a FROM t;", result));

    // A second connection holds an exclusive lock while it writes.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO t VALUES (2);", nullptr, nullptr, nullptr), SQLITE_OK);

    const bool answered = db.select("SELECT a FROM t;", result);
    const QString error = db.errorText();
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    QVERIFY(!answered);
    QCOMPARE(result.rowCount(), 0);
    QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
    QVERIFY(db.select("SELECT a FROM t;", result));
    QCOMPARE(result.rowCount(), 1);
}

void TestTuvoDBLocks::lockFailuresAreTold_data()
{
    // The lock another connection holds ("" for none) and the statement this one runs.
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("statement");
    QTest::addColumn<int>("code");
    QTest::newRow("write beside a writer") << "BEGIN IMMEDIATE;" << int(Write) << SQLITE_BUSY;
    QTest::newRow("kept write beside a writer") << "BEGIN IMMEDIATE;" << int(KeptWrite) << SQLITE_BUSY;
    QTest::newRow("read beside an exclusive writer") << "BEGIN EXCLUSIVE;" << int(Read) << SQLITE_BUSY;
    QTest::newRow("kept read beside an exclusive writer") << "BEGIN EXCLUSIVE;" << int(KeptRead) << SQLITE_BUSY;
    QTest::newRow("missing table") << "" << int(Broken) << SQLITE_ERROR;
    QTest::newRow("read beside a writer") << "BEGIN IMMEDIATE;" << int(Read) << SQLITE_OK;
}

void TestTuvoDBLocks::lockFailuresAreTold()
{
    QFETCH(QString, lock);
    QFETCH(int, statement);
    QFETCH(int, code);
    const QString file = path(QStringLiteral("shared.db"));
    TuvoDB db;
    QVERIFY(db.open(file, false));
    QCOMPARE(db.connectionBusyTimeout(), TuvoDB::busyTimeout());
    // Gives up at once: the lock stays for the whole statement.
    db.setConnectionBusyTimeout(0);
    QCOMPARE(db.waitInForce(), 0);
    QVERIFY(db.exec("CREATE TABLE t (a INTEGER);"));

    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    if (!lock.isEmpty())
        QCOMPARE(sqlite3_exec(other, lock.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Writes tell their failures in the log; reads leave them to the caller.
    if (code != SQLITE_OK && statement != KeptRead && statement != Read)
        expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: ")));
    QueryResult result;
    bool ok = false;
    switch (statement) {
    case Write:
        ok = db.exec("INSERT INTO t VALUES (1);");
        break;
    case KeptWrite:
        ok = db.exec("INSERT INTO t VALUES (?1);", { SqlValue(qint64(1)) });
        break;
    case Read:
        ok = db.select("SELECT a FROM t;", result);
        break;
    case KeptRead:
        ok = db.select("SELECT a FROM t WHERE a > ?1;", { 0 }, [](const QueryRow &) {});
        break;
    default:
        ok = db.exec("INSERT INTO missing VALUES (1);");
        break;
    }
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    QCOMPARE(ok, code == SQLITE_OK);
    QCOMPARE(db.sqliteCode(), code);
    QCOMPARE(db.failedOnLock(), code == SQLITE_BUSY);
    QCOMPARE(db.failedOnOtherConnectionsLock(), code == SQLITE_BUSY);
    QCOMPARE(db.lockFailures(), quint64(code == SQLITE_BUSY ? 1 : 0));
    // A failure of the layers' own carries no SQLite code; a success clears it.
    if (ok)
        return;
    db.setError(DB_ACCESS_PROTECTED);
    QCOMPARE(db.sqliteCode(), 0);
    QVERIFY(!db.failedOnLock());
    db.close();
    QVERIFY(db.open(file, false));
    QCOMPARE(db.connectionBusyTimeout(), TuvoDB::busyTimeout());
}

void TestTuvoDBLocks::retriesUnderALockStayOutOfTheLog()
{
    TuvoDB db;
    QVERIFY(db.open(path(QStringLiteral("quiet.db")), false));
    QVERIFY(db.exec("CREATE TABLE t (a INTEGER);"));
    db.setConnectionBusyTimeout(0);
    ExclusiveLock lock(db.fileName());
    QVERIFY(lock.held);
    // The first failure is logged as ever.
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: ' INSERT INTO t VALUES \\(1\\);.*locked")));
    QVERIFY(!db.exec("INSERT INTO t VALUES (1);"));
    {
        // The retries are not: an unannounced "SQL FAILED" would fail the test here.
        const TuvoDB::QuietLocks quiet(&db);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!db.exec("INSERT INTO t VALUES (1);"));
            QVERIFY(!db.exec("INSERT INTO t VALUES (?1);", { SqlValue(qint64(1)) }));
            QVERIFY(db.failedOnOtherConnectionsLock());
        }
        QVERIFY(lock.release());
        // Another failure than a lock is logged all the same.
        expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: ' INSERT INTO missing.*no such table")));
        QVERIFY(!db.exec("INSERT INTO missing VALUES (1);"));
    }
    QVERIFY(db.exec("INSERT INTO t VALUES (1);"));
}

ZELMO_TEST_MAIN(TestTuvoDBLocks)
#include "tst_TuvoDBLocks.moc"
