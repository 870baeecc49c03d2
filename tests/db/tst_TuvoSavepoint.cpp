#include "LockedFile.h"
#include "ZelmoTest.h"

#include "db/AddressDB.h"
#include "db/Club.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoSavepoint.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

namespace {

/**
 * A second copy of the program reading the file: a connection of its own that
 * holds a read lock until it is released, so no other connection can commit.
 */
class ReadingCopy
{
public:
    explicit ReadingCopy(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        locked = m_db
            && sqlite3_exec(m_db, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ReadingCopy() { sqlite3_close(m_db); }
    Q_DISABLE_COPY(ReadingCopy)

    void release() { sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr); }

    /** A number read by this connection, outside the program's wrapper. */
    int number(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        int value = -1;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    bool locked = false;

private:
    sqlite3 *m_db = nullptr;
};

const QRegularExpression busyFailure(QStringLiteral("^SQL FAILED: .*database is locked"));
const QRegularExpression notReleased(QStringLiteral("^savepoint .* could not be released: .*database is locked"));

} // namespace

class TestTuvoSavepoint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commitKeepsAndDestructorRollsBack();
    void nestedGuardKeepsTheCallersWork_data();
    void nestedGuardKeepsTheCallersWork();
    void failedCommitIsReportedAndRolledBack_data();
    void failedCommitIsReportedAndRolledBack();
    void vacuumWaitsForTheOutermostRelease();
    void writeRefusedByALockWaitsOnce();
    void fileHearsHowEachSavepointEnds_data();
    void fileHearsHowEachSavepointEnds();
    void writerTakesTheFileAtOnceAndWaitsForAnotherWriter_data();
    void writerTakesTheFileAtOnceAndWaitsForAnotherWriter();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("data.tdb")); }
    int rows(const char *table) { return m_db->count(table); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AddressDB> m_db;
};

void TestTuvoSavepoint::init()
{
    // Short, so a commit against a reading copy fails at once in the tests.
    TuvoDB::setBusyTimeout(50);
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<AddressDB>();
    QVERIFY(m_db->open(path()));
    QVERIFY(m_db->exec("CREATE TABLE callers ( n INTEGER );"));
    TuvoProps::instance()->setDB(m_db.get());
}

void TestTuvoSavepoint::cleanup()
{
    TuvoProps::instance()->setDB(nullptr);
    m_db.reset();
    m_dir.reset();
    TuvoDB::setBusyTimeout(5000);
}

void TestTuvoSavepoint::commitKeepsAndDestructorRollsBack()
{
    QCOMPARE(TuvoDB::busyTimeout(), 50);
    {
        TuvoSavepoint savepoint(*m_db, "kept");
        QVERIFY(savepoint.isOpen());
        QVERIFY(m_db->inTransaction());
        QVERIFY(m_db->exec("INSERT INTO callers VALUES (1);"));
        QVERIFY(savepoint.commit());
        QVERIFY(!savepoint.commit());
    }
    QVERIFY(!m_db->inTransaction());
    {
        TuvoSavepoint savepoint(*m_db, "dropped");
        QVERIFY(m_db->exec("INSERT INTO callers VALUES (2);"));
        m_db->setErrorText(QStringLiteral("the reason"));
    }
    QVERIFY(!m_db->inTransaction());
    // Rolling back keeps the reason of the failure, not the rollback's "Ok".
    QCOMPARE(m_db->errorText(), QStringLiteral("the reason"));
    QCOMPARE(rows("callers"), 1);
}

void TestTuvoSavepoint::nestedGuardKeepsTheCallersWork_data()
{
    QTest::addColumn<int>("site");
    QTest::newRow("settings write") << 0;
    QTest::newRow("image setting") << 1;
    QTest::newRow("all clubs deleted") << 2;
    QTest::newRow("all athletes deleted") << 3;
}

void TestTuvoSavepoint::nestedGuardKeepsTheCallersWork()
{
    QFETCH(int, site);
    Club club;
    club.setName(QStringLiteral("RV Musterstadt"));
    QVERIFY(m_db->insertVerein(club) > 0);

    // An import has its own savepoint open while a window stores a setting or
    // clears a table: neither may end or wipe the import's rows.
    QVERIFY(m_db->exec("SAVEPOINT import; INSERT INTO callers VALUES (7);"));
    switch (site) {
    case 0:
        QVERIFY(TuvoProps::instance()->setInt("TOOLTIP", 0));
        break;
    case 1:
        QVERIFY(TuvoProps::instance()->setImage("HEADER_LOGO_0", QImage(2, 2, QImage::Format_RGB32)));
        break;
    case 2:
        QVERIFY(m_db->removeAllVereine());
        break;
    case 3:
        QVERIFY(m_db->removeAllSportler());
        break;
    }
    QVERIFY(m_db->inTransaction());
    QCOMPARE(rows("callers"), 1);
    QVERIFY(m_db->exec("RELEASE import;"));
    QVERIFY(!m_db->inTransaction());

    m_db->close();
    QVERIFY(m_db->open(path()));
    QCOMPARE(rows("callers"), 1);
    QCOMPARE(rows("vereine"), site == 2 ? 0 : 1);
}

void TestTuvoSavepoint::failedCommitIsReportedAndRolledBack_data()
{
    QTest::addColumn<int>("site");
    QTest::newRow("settings write") << 0;
    QTest::newRow("all clubs deleted") << 1;
    QTest::newRow("all athletes deleted") << 2;
}

void TestTuvoSavepoint::failedCommitIsReportedAndRolledBack()
{
    QFETCH(int, site);
    Club club;
    club.setName(QStringLiteral("RV Musterstadt"));
    QVERIFY(m_db->insertVerein(club) > 0);
    QVERIFY(TuvoProps::instance()->setInt("TOOLTIP", 1));

    ReadingCopy copy(path());
    QVERIFY(copy.locked);
    expectSqlFailure(busyFailure);
    QTest::ignoreMessage(QtWarningMsg, notReleased);
    bool done = true;
    switch (site) {
    case 0:
        done = TuvoProps::instance()->setInt("TOOLTIP", 0);
        break;
    case 1:
        done = m_db->removeAllVereine();
        break;
    case 2:
        done = m_db->removeAllSportler();
        break;
    }
    QVERIFY(!done);
    QVERIFY(m_db->errorText().contains(QStringLiteral("locked")));
    // The rollback's own statements leave the cause as it was: another connection's lock.
    QVERIFY(m_db->failedOnLock());
    // Nothing stays open: the next store is not swallowed by a dead transaction.
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(copy.number("SELECT COUNT(*) FROM vereine;"), 1);
    copy.release();

    QVERIFY(TuvoProps::instance()->setInt("HEADER_CONTENT", 3));
    QVERIFY(m_db->removeAllVereine());
    m_db->close();
    QVERIFY(m_db->open(path()));
    TuvoProps::instance()->setDB(m_db.get());
    QCOMPARE(TuvoProps::instance()->getInt("TOOLTIP", -1), 1);
    QCOMPARE(TuvoProps::instance()->getInt("HEADER_CONTENT", -1), 3);
    QCOMPARE(rows("vereine"), 0);
}

void TestTuvoSavepoint::vacuumWaitsForTheOutermostRelease()
{
    QVERIFY(m_db->exec("SAVEPOINT outer_work;"));
    // SQLite refuses VACUUM inside a transaction; the wrapper leaves it out there.
    QVERIFY(m_db->vacuum());
    QVERIFY(m_db->inTransaction());
    QVERIFY(m_db->exec("RELEASE outer_work;"));
    QVERIFY(m_db->vacuum());
}

void TestTuvoSavepoint::writeRefusedByALockWaitsOnce()
{
    // The connection's usual wait is long: a wait of the rollback's own would be plain.
    m_db->setConnectionBusyTimeout(3000);
    ExclusiveLock lock(path());
    QVERIFY(lock.held);
    TuvoSavepoint savepoint(*m_db, "refused");
    QVERIFY(savepoint.isOpen());
    {
        // The write gives up after a click's wait, as a judging key's store does.
        const TuvoClickWait shortWait;
        expectSqlFailure(busyFailure);
        QVERIFY(!m_db->exec("INSERT INTO callers VALUES (1);"));
    }
    QVERIFY(m_db->failedOnOtherConnectionsLock());
    const QString reason = m_db->errorText();
    bool rolledBack = false;
    const qint64 took = millisecondsOf([&] { rolledBack = savepoint.rollback(); });
    QVERIFY2(took < 300, qPrintable(QString::number(took)));
    QVERIFY(rolledBack);
    QVERIFY(!m_db->inTransaction());
    // The Descriptor that the lock kept from being read again is what the connection knew.
    QVERIFY(m_db->isDescriptorValid());
    QCOMPARE(m_db->errorText(), reason);
    QVERIFY(m_db->failedOnOtherConnectionsLock());
    QCOMPARE(m_db->connectionBusyTimeout(), 3000);
    QVERIFY(lock.release());
    QCOMPARE(m_db->getMagic(), AddressDB::magic);
}

// How a piece of work ends, and what the file announces of it.
enum Ending {
    OuterCommitted,
    OuterRolledBack,
    InnerReleased,
    InnerRolledBack,
    PlainCommit,
    PlainRollback,
    CommitRefused
};

void TestTuvoSavepoint::fileHearsHowEachSavepointEnds_data()
{
    QTest::addColumn<int>("ending");
    // Announcements as text: "end:1" a committed transaction, "end:0" a rolled back one,
    // "released:N" and "rolledBackTo:N" a savepoint at depth N.
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("outermost committed") << int(OuterCommitted) << QStringList { "end:1" };
    QTest::newRow("outermost rolled back") << int(OuterRolledBack) << QStringList { "end:0" };
    QTest::newRow("nested released, outer committed") << int(InnerReleased) << QStringList { "released:2", "end:1" };
    QTest::newRow("nested rolled back, outer committed")
        << int(InnerRolledBack) << QStringList { "rolledBackTo:2", "end:1" };
    QTest::newRow("BEGIN and COMMIT of a caller") << int(PlainCommit) << QStringList { "released:1", "end:1" };
    QTest::newRow("BEGIN and ROLLBACK of a caller") << int(PlainRollback) << QStringList { "released:1", "end:0" };
    // The commit meets a reading copy: the transaction stays open until the savepoint rolls it back.
    QTest::newRow("commit refused by a reader") << int(CommitRefused) << QStringList { "end:0" };
}

void TestTuvoSavepoint::fileHearsHowEachSavepointEnds()
{
    QFETCH(int, ending);
    QFETCH(QStringList, heard);
    QStringList announced;
    connect(m_db.get(), &TuvoDB::transactionEnded, this,
        [&announced](bool committed) { announced << QStringLiteral("end:%1").arg(committed ? 1 : 0); });
    connect(m_db.get(), &TuvoDB::savepointReleased, this,
        [&announced](int depth) { announced << QStringLiteral("released:%1").arg(depth); });
    connect(m_db.get(), &TuvoDB::savepointRolledBack, this,
        [&announced](int depth) { announced << QStringLiteral("rolledBackTo:%1").arg(depth); });
    const int before = rows("callers");

    switch (Ending(ending)) {
    case OuterCommitted:
    case OuterRolledBack: {
        TuvoSavepoint work(*m_db, "work");
        QCOMPARE(m_db->savepointDepth(), 1);
        QVERIFY(m_db->exec("INSERT INTO callers VALUES (1);"));
        QVERIFY(ending == OuterCommitted ? work.commit() : work.rollback());
        break;
    }
    case InnerReleased:
    case InnerRolledBack: {
        TuvoSavepoint outer(*m_db, "outer");
        QVERIFY(m_db->exec("INSERT INTO callers VALUES (1);"));
        {
            TuvoSavepoint inner(*m_db, "inner");
            QCOMPARE(m_db->savepointDepth(), 2);
            QVERIFY(m_db->exec("INSERT INTO callers VALUES (2);"));
            QVERIFY(ending == InnerReleased ? inner.commit() : inner.rollback());
        }
        QCOMPARE(m_db->savepointDepth(), 1);
        QVERIFY(outer.commit());
        break;
    }
    case PlainCommit:
    case PlainRollback: {
        QVERIFY(m_db->exec("BEGIN;"));
        TuvoSavepoint inside(*m_db, "inside");
        QCOMPARE(m_db->savepointDepth(), 1);
        QVERIFY(m_db->exec("INSERT INTO callers VALUES (1);"));
        QVERIFY(inside.commit());
        QVERIFY(m_db->exec(ending == PlainCommit ? "COMMIT;" : "ROLLBACK;"));
        break;
    }
    case CommitRefused: {
        TuvoSavepoint work(*m_db, "work");
        QVERIFY(m_db->exec("INSERT INTO callers VALUES (1);"));
        ReadingCopy reader(path());
        QVERIFY(reader.locked);
        expectSqlFailure(busyFailure);
        QVERIFY(!work.commit());
        break;
    }
    }
    QCOMPARE(announced, heard);
    QCOMPARE(m_db->savepointDepth(), 0);
    QVERIFY(!m_db->inTransaction());
    const int kept = ending == OuterCommitted || ending == PlainCommit ? 1
        : ending == InnerReleased                                      ? 2
        : ending == InnerRolledBack                                    ? 1
                                                                       : 0;
    QCOMPARE(rows("callers"), before + kept);
}

void TestTuvoSavepoint::writerTakesTheFileAtOnceAndWaitsForAnotherWriter_data()
{
    QTest::addColumn<int>("releasedAfter");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the other writer is done within the wait") << 300 << true;
    QTest::newRow("the other writer goes on") << -1 << false;
}

void TestTuvoSavepoint::writerTakesTheFileAtOnceAndWaitsForAnotherWriter()
{
    QFETCH(int, releasedAfter);
    QFETCH(bool, opens);
    const int usualWait = 1500;
    const UsualWait wait(usualWait);
    m_db->setConnectionBusyTimeout(usualWait);
    WriterLock writer(path());
    QVERIFY(writer.held);
    // A deferred transaction that has read is refused the write at once: no wait would help it.
    {
        TuvoSavepoint deferred(*m_db, "deferred");
        QVERIFY(deferred.isOpen());
        QCOMPARE(rows("callers"), 0);
        expectSqlFailure(busyFailure);
        const qint64 refused = millisecondsOf([this] { QVERIFY(!m_db->exec("INSERT INTO callers VALUES (1);")); });
        QVERIFY2(refused < usualWait / 3, qPrintable(QString::number(refused)));
    }
    std::unique_ptr<QThread> releasing;
    if (releasedAfter >= 0) {
        releasing.reset(QThread::create([&writer, releasedAfter] {
            QThread::msleep(static_cast<unsigned long>(releasedAfter));
            writer.release();
        }));
        releasing->start();
    } else {
        expectSqlFailure(busyFailure);
    }
    bool open = false;
    const qint64 took = millisecondsOf([&] {
        // A write the user started and waits for.
        const TuvoWork save;
        TuvoSavepoint asWriter(*m_db, "as_writer", TuvoSavepoint::AsWriter);
        open = asWriter.isOpen() && m_db->exec("INSERT INTO callers VALUES (1);") && asWriter.commit();
    });
    if (releasing)
        QVERIFY(releasing->wait(5000));
    QCOMPARE(open, opens);
    // It waited for the other writer: within the usual wait when that was done, the whole wait when not.
    QVERIFY2(took >= (opens ? releasedAfter - 50 : usualWait - 100), qPrintable(QString::number(took)));
    QVERIFY2(took < usualWait + 1000, qPrintable(QString::number(took)));
    if (!opens) {
        QVERIFY(m_db->failedOnOtherConnectionsLock());
        QVERIFY(writer.release());
    }
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(rows("callers"), opens ? 1 : 0);
}

ZELMO_TEST_MAIN(TestTuvoSavepoint)
#include "tst_TuvoSavepoint.moc"
