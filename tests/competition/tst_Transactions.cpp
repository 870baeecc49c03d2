/*
 * Checks that grouped database writes act as one unit. They must nest inside a caller's savepoint,
 * leave no transaction open after a failure, and undo everything they wrote when one statement
 * fails. A SQLite authorizer is attached to every connection, counts write statements and denies a
 * chosen one; failWriteNumber and writesSeen are its shared state, and the tests set them before
 * each open. Other failures are forced by a full disk through max_page_count, a second connection
 * holding a read lock, dropped tables and triggers that raise ABORT. After each failure the tests
 * reopen or reread the file to show that nothing half-written reached it.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "competition/ACJudgementData.h"
#include "competition/ACTeamData.h"
#include "competition/Starter_t.h"
#include "competition/WertungListeDB.h"
#include "db/Club.h"
#include "db/SportlerTable.h"
#include "db/TuvoProps.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// Fails the n-th write statement that any connection prepares, as a process
// killed at that point would leave its work undone; 0 fails none.
int failWriteNumber = 0;
// Number of write statements authorised since the test last set it to 0, so failWriteNumber counts
// from the start of the open that follows the reset.
int writesSeen = 0;

int denyNthWrite(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
        ++writesSeen;
        return failWriteNumber > 0 && writesSeen == failWriteNumber ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// Auto-extension entry point that SQLite runs for each new connection, including those opened
// inside the code under test. It attaches denyNthWrite, and returning SQLITE_OK lets the open
// continue.
int installAuthorizer(sqlite3 *db, char **, const void *)
{
    sqlite3_set_authorizer(db, denyNthWrite, nullptr);
    return SQLITE_OK;
}

// Whole file as bytes for an exact comparison. An empty array also stands for a file that could
// not be opened, which is why the caller checks that its first snapshot is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The *_data slots supply rows to the slot of the same name without that suffix, which then runs
// once per row.
class TestTransactions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void writesNestInsideACallersSavepoint_data();
    void writesNestInsideACallersSavepoint();
    void failedTimesWriteFailsTheStore();
    void removingJudgementsAgainstAReadingCopy();
    void setUpIsCompleteOrRedone();
    void failedUpgradeLeavesTheFileAlone();
    void refusedTeamUpdateStoresNoSheet_data();
    void refusedTeamUpdateStoresNoSheet();
};

void TestTransactions::initTestCase()
{
    // Registered once for the whole run, so every connection opened later by any test gets the
    // counting authorizer. While failWriteNumber is 0 it only counts.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installAuthorizer));
}

// Runs after every test function, a failed one too. It stops write denial, detaches the settings
// singleton from a DataFile that is about to be destroyed, and restores the 5000 ms busy timeout
// that removingJudgementsAgainstAReadingCopy cuts to 50.
void TestTransactions::cleanup()
{
    failWriteNumber = 0;
    TuvoProps::instance()->setDB(nullptr);
    TuvoDB::setBusyTimeout(5000);
}

void TestTransactions::writesNestInsideACallersSavepoint_data()
{
    QTest::addColumn<int>("site");
    QTest::newRow("settings write") << 0;
    QTest::newRow("all clubs deleted") << 1;
    QTest::newRow("all athletes deleted") << 2;
    QTest::newRow("upgrade") << 3;
    QTest::newRow("all judgements removed") << 4;
    QTest::newRow("all sheets removed") << 5;
    QTest::newRow("team conversion") << 6;
}

// Opens a savepoint named import and inserts a row of its own, then runs the one bulk write picked
// by site. Each write must leave the connection inside the caller's savepoint instead of
// committing or rolling it back. Releasing import then commits all of it, and reopening the file
// shows that the caller's row survived. Sites 4 and 6 first create what their write needs: a
// judgement to remove, and an older mannschaft table to convert.
void TestTransactions::writesNestInsideACallersSavepoint()
{
    QFETCH(int, site);
    DataFile file;
    QVERIFY(file.opened);
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int athlete = file.addAthlete(QStringLiteral("Eva"), QStringLiteral("Eins"), club);
    if (site == 4)
        file.addJudgement(file.addSheet(club, { athlete }), 0, 1, 1, 1);
    if (site == 6) {
        QVERIFY(file.db.exec("CREATE TABLE mannschaft ( s0 INTEGER, s1 INTEGER, s2 INTEGER, s3 INTEGER, "
                             "s4 INTEGER, s5 INTEGER, Diszi INTEGER, Name VARCHAR(32) );"));
        QVERIFY(file.db.exec(
            QStringLiteral("INSERT INTO mannschaft VALUES ( %1, 0, 0, 0, 0, 0, 1, 'Eins' );").arg(athlete)));
    }
    QVERIFY(file.db.exec("CREATE TABLE callers ( n INTEGER );"));

    QVERIFY(file.db.exec("SAVEPOINT import; INSERT INTO callers VALUES (7);"));
    switch (site) {
    case 0:
        TuvoProps::instance()->setDB(&file.db);
        QVERIFY(TuvoProps::instance()->setInt("TOOLTIP", 0));
        break;
    case 1:
        QVERIFY(Club::deleteAll(file.db));
        break;
    case 2:
        QVERIFY(SportlerTable::removeAllSportler(file.db));
        break;
    case 3:
        QVERIFY(file.db.upgradeTables());
        break;
    case 4:
        QVERIFY(ACJudgementData::removeAll(&file.db, 0));
        break;
    case 5:
        QVERIFY(file.db.removeAllStarters());
        break;
    case 6:
        QVERIFY2(file.db.convertMannschaft2Team(), qPrintable(file.db.errorText()));
        break;
    }
    // Had the write issued its own COMMIT or ROLLBACK, the outer savepoint would be gone here and
    // the RELEASE below would fail.
    QVERIFY(file.db.inTransaction());
    QVERIFY(file.db.exec("RELEASE import;"));
    QVERIFY(!file.db.inTransaction());

    // Detached before close, so the settings singleton holds no pointer to a closed connection.
    TuvoProps::instance()->setDB(nullptr);
    file.db.close();
    // The count after reopening reads what reached the file, not what the old connection still
    // held.
    QVERIFY(file.db.open(file.path()));
    QCOMPARE(file.db.count("callers"), 1);
}

// A judgement whose times are already stored is updated while the file cannot grow. The times
// write fails, and the update must undo itself as a whole: the stored total stays 245, no
// transaction is left open, and a new judgement whose times fail is not stored either.
void TestTransactions::failedTimesWriteFailsTheStore()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, { file.addAthlete(QStringLiteral("Eva"), QStringLiteral("Eins"), club) });
    ACJudgementData judgement;
    judgement.WbID = sheet;
    judgement.Gericht = 1;
    judgement.State = ACJudgementData::StateClosed;
    judgement.times.total = 245;
    QVERIFY(file.db.insertJudgement(judgement) > 0);

    // The disk is full: the file may not grow by a single page, and the last
    // page of the times is filled up to the brim.
    QueryResult pages;
    QVERIFY(file.db.select("PRAGMA page_count;", pages));
    // A max_page_count equal to the current page count forbids any new page. The loop then inserts
    // filler rows numbered from 100000 until the first one fails, so the pages already allocated
    // are full as well. That single failure is the one announced just before.
    QVERIFY(file.db.exec(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages.value(0, 0))));
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*INSERT INTO zeiten.*full")));
    int filler = 100000;
    while (file.db.exec(QStringLiteral("INSERT INTO zeiten VALUES (%1, 1, 0, 0, 0, 0, 0, 0);").arg(filler)))
        ++filler;

    judgement.times.total = 999;
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*INSERT INTO zeiten.*full")));
    // The changed total 999 needs a new times row; that insert fails on the full file and the
    // update returns false with the disk error in errorText.
    QVERIFY(!file.db.updateJudgement(judgement));
    QVERIFY(file.db.errorText().contains(QStringLiteral("full")));
    QVERIFY(!file.db.inTransaction());

    ACJudgementData stored;
    QVERIFY(file.db.getJudgementById(stored, judgement.ID));
    QCOMPARE(stored.times.total, 245);

    // A new judgement whose times cannot be written is not stored either.
    ACJudgementData second = judgement;
    // ID 0 makes insertJudgement add a new row instead of writing over the first.
    second.ID = 0;
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*full")));
    QVERIFY(file.db.insertJudgement(second) <= 0);
    // Still one wertung row: the new judgement was rolled back together with its failed times.
    QCOMPARE(file.db.count("wertung"), 1);
}

// A second, read-only connection keeps a read transaction open on the file. With a 50 ms busy
// timeout removeAll cannot get the write lock, fails, warns that its savepoint could not be
// released, and must still leave no transaction open and the judgement in place. After the reader
// commits and closes, the same call succeeds and the deletion survives reopening.
void TestTransactions::removingJudgementsAgainstAReadingCopy()
{
    TuvoDB::setBusyTimeout(50);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, { file.addAthlete(QStringLiteral("Eva"), QStringLiteral("Eins"), club) });
    file.addJudgement(sheet, 0, 1, 1, 1);

    sqlite3 *copy = nullptr;
    QCOMPARE(sqlite3_open_v2(file.path().toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN followed by a SELECT takes a shared lock that lasts until COMMIT; a deferred BEGIN
    // alone would take no lock yet.
    QCOMPARE(sqlite3_exec(copy, "BEGIN; SELECT COUNT(*) FROM wertung;", nullptr, nullptr, nullptr), SQLITE_OK);
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*locked")));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^savepoint .* could not be released: .*locked")));
    QVERIFY(!ACJudgementData::removeAll(&file.db, sheet));
    QVERIFY(!file.db.inTransaction());
    sqlite3_exec(copy, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(copy);
    QCOMPARE(file.db.count("wertung"), 1);

    QVERIFY(ACJudgementData::removeAll(&file.db, sheet));
    file.db.close();
    QVERIFY(file.db.open(file.path()));
    QCOMPARE(file.db.count("wertung"), 0);
}

// First sets up a new file with nothing denied, to count the writes a whole set-up takes and to
// note the tables it makes. Then, for each n from 1 to that count, a fresh file is set up with the
// n-th write denied. Either the open still succeeds, or it shows exactly one box naming the denial
// and leaves the file without any table. In both cases a later open without denial must give a
// complete file with the same magic and tables.
void TestTransactions::setUpIsCompleteOrRedone()
{
    QTemporaryDir dir;
    // Count the writes of a whole set-up first.
    failWriteNumber = 0;
    writesSeen = 0;
    QStringList tables;
    {
        WertungListeDB db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("count.tdb"))));
        tables = db.getTables();
    }
    const int writes = writesSeen;
    // More than 10 writes, so the loop below stops the set-up at many different points.
    QVERIFY(writes > 10);
    QVERIFY(tables.contains(QStringLiteral("wertung")));

    for (int n = 1; n <= writes; ++n) {
        // Each n gets its own file name, so no earlier half-made file is reused.
        const QString path = dir.filePath(QStringLiteral("killed%1.tdb").arg(n));
        failWriteNumber = n;
        writesSeen = 0;
        bool opened = false;
        {
            RecordingResponder boxes;
            WertungListeDB db;
            expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*not authorized")));
            opened = db.open(path);
            // Only a missing index (an optimisation) lets the set-up go on.
            if (!opened) {
                QCOMPARE(boxes.count(), 1);
                QVERIFY2(boxes.last().text.contains(QStringLiteral("not authorized")), qPrintable(boxes.last().text));
            }
        }
        failWriteNumber = 0;
        if (!opened) {
            // Nothing of the half-made set-up is left: the file is set up anew.
            TuvoDB raw;
            QVERIFY(raw.open(path));
            QVERIFY2(raw.getTables().isEmpty(), qPrintable(raw.getTables().join(QLatin1Char(' '))));
        }
        WertungListeDB db;
        QVERIFY2(db.open(path), qPrintable(QString::number(n)));
        // The same magic and table list as the undisturbed first run show that the set-up was
        // completed or redone in full.
        QCOMPARE(db.getMagic(), 640112);
        QCOMPARE(db.getTables(), tables);
    }
}

// Creates a judgement file, drops its wertung and zeiten tables and takes a byte snapshot.
// Reopening it must fail: both upgrade steps report "no such table", and a single box names that
// cause. The file must then be byte for byte as before, so the failed open wrote nothing, not even
// a new zeiten table.
void TestTransactions::failedUpgradeLeavesTheFileAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nowertung.tdb"));
    {
        WertungListeDB db;
        QVERIFY(db.open(path));
        QVERIFY(db.exec("DROP TABLE wertung; DROP TABLE zeiten;"));
    }
    const QByteArray before = fileBytes(path);
    QVERIFY(!before.isEmpty());
    {
        RecordingResponder boxes;
        WertungListeDB db;
        expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*no such table")));
        expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*no such table")));
        QVERIFY(!db.open(path));
        QCOMPARE(boxes.count(), 1);
        // The box names the real reason, not "Ok".
        QVERIFY2(boxes.last().text.contains(QStringLiteral("no such table: ")), qPrintable(boxes.last().text));
        QVERIFY(!db.tableExists(QStringLiteral("zeiten")));
    }
    QCOMPARE(fileBytes(path), before);
}

ZELMO_TEST_MAIN(TestTransactions)
#include "tst_Transactions.moc"

void TestTransactions::refusedTeamUpdateStoresNoSheet_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("new sheet") << 0;
    QTest::newRow("sheet written over") << 1;
    QTest::newRow("older record written over") << 2;
}

// A sheet that carries a team is stored in one of three ways: as a new sheet, as an update of the
// sheet, or through the older Starter_t record. A trigger refuses any change of a Teams row. The
// store must fail as a whole, with no transaction left open, and after reopening every starter and
// Teams row is as before. Once the trigger is dropped, the same store succeeds once. It adds a
// starter row only for way 0, and the team's bestValue 4711 is stored.
void TestTransactions::refusedTeamUpdateStoresNoSheet()
{
    QFETCH(int, way);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int teamId = file.addSinglesTeam(anna);
    QVERIFY(teamId > 0);
    ACCompetitorData sheet = file.makeSheet(club, { anna }, 1, 2, 3, 100, QStringLiteral("A"));
    sheet.team.ID = teamId;
    // Ways 1 and 2 write over a sheet that already exists, so it is stored first.
    if (way > 0)
        QVERIFY(file.db.insertACCompetitor(sheet) > 0);
    const int sheetsBefore = file.db.count("starter");
    sheet.setName(QStringLiteral("Geändert"));
    // The changed bestValue must reach the Teams row, so the store has to write the team as well
    // as the sheet.
    sheet.team.bestValue = 4711;

    // Another program's rule refuses every change of a team row.
    QVERIFY(file.db.exec("CREATE TRIGGER refuse_teams BEFORE UPDATE ON Teams "
                         "BEGIN SELECT RAISE(ABORT, 'team refused'); END;"));
    // Text snapshot of every starter and Teams row in ID order; two snapshots are equal only if
    // neither table changed.
    const auto dump = [&file] {
        QStringList rows;
        for (const char *sql : { "SELECT * FROM starter ORDER BY ID;", "SELECT * FROM Teams ORDER BY ID;" }) {
            QueryResult result;
            file.db.select(sql, result);
            for (const QStringList &row : qAsConst(result.rows))
                rows << row.join(QLatin1Char('|'));
        }
        return rows;
    };
    const QStringList before = dump();

    const auto store = [&]() -> bool {
        switch (way) {
        case 0:
            // ID reset before every call, so the retry after a refused insert again adds a new
            // sheet.
            sheet.ID = 0;
            return file.db.insertACCompetitor(sheet) > 0;
        case 1:
            return file.db.updateACCompetitor(sheet);
        default: {
            Starter_t older;
            sheet.toStarter(older);
            // updateStarter returns the number of rows written; only 1 counts as stored.
            return file.db.updateStarter(older) == 1;
        }
        }
    };
    expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: .*team refused")));
    QVERIFY(!store());
    QVERIFY(!file.db.inTransaction());
    file.db.close();
    QVERIFY(file.db.open(file.path()));
    QCOMPARE(dump(), before);

    // Once the rule is gone, the retry stores the one sheet.
    QVERIFY(file.db.exec("DROP TRIGGER refuse_teams;"));
    QVERIFY2(store(), qPrintable(file.db.errorText()));
    // Only way 0 adds a row; the other ways overwrite the sheet stored before the snapshot.
    QCOMPARE(file.db.count("starter"), way == 0 ? sheetsBefore + 1 : sheetsBefore);
    ACCompetitorData stored;
    QVERIFY(file.db.getACCompetitorById(stored, sheet.ID));
    if (way < 2)
        QCOMPARE(stored.name, QStringLiteral("Geändert"));
    ACTeamData storedTeam;
    QVERIFY(file.db.getTeam(storedTeam, teamId));
    QCOMPARE(storedTeam.bestValue, 4711);
}
