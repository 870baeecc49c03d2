#include "LockedFile.h"
#include "ZelmoTest.h"

#include "db/TuvoBusyLimit.h"
#include "db/TuvoDB.h"

#include <QTemporaryDir>

#include <memory>

namespace {

/**
 * A data file with a table, held by another program, on a connection that
 * waits long as the program's does, so that a wait that must not happen is plain.
 */
struct HeldFile
{
    HeldFile()
    {
        if (db.open(dir.filePath(QStringLiteral("data.tdb"))) && db.exec("CREATE TABLE t (a INTEGER);")) {
            db.setConnectionBusyTimeout(30000);
            lock = std::make_unique<ExclusiveLock>(db.fileName());
        }
    }

    QTemporaryDir dir;
    TuvoDB db;
    std::unique_ptr<ExclusiveLock> lock;
};

} // namespace

class TestTuvoBusyLimit : public QObject
{
    Q_OBJECT

private slots:
    void limitHoldsForItsScope_data();
    void limitHoldsForItsScope();
    void nestedLimitsUnwindInOrder();
    void limitWithoutFileLeavesTheNextOpenAlone();
    void waitIsCountedForTheWholeScope();
    void lockMetInAnInnerLimitEndsTheOuterWait();
};

void TestTuvoBusyLimit::limitHoldsForItsScope_data()
{
    QTest::addColumn<int>("usual");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("inForce");
    QTest::newRow("shorter wait") << 5000 << 300 << 300;
    QTest::newRow("no wait at all") << 5000 << 0 << 0;
    QTest::newRow("never a longer wait") << 100 << 300 << 100;
}

void TestTuvoBusyLimit::limitHoldsForItsScope()
{
    QFETCH(int, usual);
    QFETCH(int, limit);
    QFETCH(int, inForce);
    QTemporaryDir dir;
    TuvoDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("data.tdb"))));
    db.setConnectionBusyTimeout(usual);
    {
        const TuvoBusyLimit scoped(&db, limit);
        // What is left of the limit: the milliseconds since it began are counted.
        QVERIFY(busyTimeoutInForce(db) <= inForce);
        QVERIFY(busyTimeoutInForce(db) >= inForce - 100);
        // Statements still run under the limit.
        QVERIFY(db.exec("CREATE TABLE t (a INTEGER);"));
    }
    QCOMPARE(busyTimeoutInForce(db), usual);
    // The program-wide wait is not the scope's to change.
    QCOMPARE(TuvoDB::busyTimeout(), 5000);
}

void TestTuvoBusyLimit::nestedLimitsUnwindInOrder()
{
    QTemporaryDir dir;
    TuvoDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("data.tdb"))));
    QCOMPARE(busyTimeoutInForce(db), TuvoDB::busyTimeout());
    {
        const TuvoBusyLimit outer(&db, 300);
        {
            const TuvoBusyLimit inner(&db, 50);
            QVERIFY(busyTimeoutInForce(db) <= 50);
        }
        QVERIFY(busyTimeoutInForce(db) > 50);
        QVERIFY(busyTimeoutInForce(db) <= 300);
    }
    QCOMPARE(busyTimeoutInForce(db), TuvoDB::busyTimeout());
}

void TestTuvoBusyLimit::limitWithoutFileLeavesTheNextOpenAlone()
{
    const TuvoBusyLimit none(nullptr, 300);
    TuvoDB closed;
    {
        const TuvoBusyLimit scoped(&closed, 0);
    }
    // A file opened later waits as every connection does.
    QTemporaryDir dir;
    QVERIFY(closed.open(dir.filePath(QStringLiteral("data.tdb"))));
    QCOMPARE(busyTimeoutInForce(closed), TuvoDB::busyTimeout());
}

void TestTuvoBusyLimit::waitIsCountedForTheWholeScope()
{
    HeldFile file;
    QVERIFY(file.lock && file.lock->held);
    TuvoDB &db = file.db;
    ExclusiveLock &lock = *file.lock;
    int failed = 0;
    const qint64 took = millisecondsOf([&] {
        const TuvoBusyLimit click(&db, 300);
        // A click that reads five times: the first read waits, the others know the file is held.
        for (int i = 0; i < 5; ++i) {
            QueryResult result;
            if (!db.select("SELECT * FROM t;", result) && db.failedOnOtherConnectionsLock())
                ++failed;
        }
    });
    QCOMPARE(failed, 5);
    QVERIFY2(took >= 250 && took < 1000, qPrintable(QString::number(took)));
    QVERIFY(lock.release());
    QCOMPARE(busyTimeoutInForce(db), 30000);
}

void TestTuvoBusyLimit::lockMetInAnInnerLimitEndsTheOuterWait()
{
    HeldFile file;
    QVERIFY(file.lock && file.lock->held);
    TuvoDB &db = file.db;
    const TuvoBusyLimit outer(&db, 2000);
    {
        const TuvoBusyLimit inner(&db, 100);
        QueryResult result;
        QVERIFY(!db.select("SELECT * FROM t;", result));
    }
    QueryResult result;
    bool read = true;
    const qint64 took = millisecondsOf([&] { read = db.select("SELECT * FROM t;", result); });
    QVERIFY(!read);
    QVERIFY(db.failedOnOtherConnectionsLock());
    QVERIFY2(took < 200, qPrintable(QString::number(took)));
}

ZELMO_TEST_MAIN(TestTuvoBusyLimit)
#include "tst_TuvoBusyLimit.moc"
