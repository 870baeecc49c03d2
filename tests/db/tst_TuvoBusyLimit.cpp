#include "LockedFile.h"
#include "ZelmoTest.h"

#include "db/TuvoBusyLimit.h"
#include "db/TuvoDB.h"

#include <QTemporaryDir>

class TestTuvoBusyLimit : public QObject
{
    Q_OBJECT

private slots:
    void limitHoldsForItsScope_data();
    void limitHoldsForItsScope();
    void nestedLimitsUnwindInOrder();
    void limitWithoutFileLeavesTheNextOpenAlone();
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
        QCOMPARE(busyTimeoutInForce(db), inForce);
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
            QCOMPARE(busyTimeoutInForce(db), 50);
        }
        QCOMPARE(busyTimeoutInForce(db), 300);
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

ZELMO_TEST_MAIN(TestTuvoBusyLimit)
#include "tst_TuvoBusyLimit.moc"
