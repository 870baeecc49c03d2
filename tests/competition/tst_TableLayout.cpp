/*
 * Checks the SQLite layout that WertungListeDB gives each table, both on a new file and after
 * opening a file that holds an older layout. The sqlite3 helpers go to the file directly and
 * bypass WertungListeDB: storedColumns reads back each column's name, type and key flag, and
 * rawExec replaces a table with an older one. The builder functions spell out the expected
 * layouts, and the upgrade rows build older layouts by cutting those lists short. Each
 * WertungListeDB sits in its own block, so it is closed before the raw helpers read or change the
 * file.
 */
#include "ZelmoTest.h"

#include "competition/WertungListeDB.h"
#include "db/Federations.h"
#include "db/Nations.h"

#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// The layouts below are typed from the stored file format, not taken from the
// code: a column that moves, changes its type or goes missing breaks every
// file already written, and these lists are what catches it.

/** "name TYPE" per column as SQLite reports it, " PRIMARY KEY" appended for the key. */
QStringList storedColumns(const QString &path, const QString &table)
{
    // An empty list means the file could not be opened or the table does not exist, and the later
    // QCOMPARE fails on it.
    QStringList columns;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even when it fails, so that connection is
        // closed before returning.
        sqlite3_close(db);
        return columns;
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = "PRAGMA table_info(" + table.toUtf8() + ");";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)));
            // A column declared without a type, like the untyped T<n>_PKT, reports an empty type
            // and is written as the bare name with no trailing blank.
            if (!type.isEmpty())
                column += QLatin1Char(' ') + type;
            if (sqlite3_column_int(statement, 5) != 0)
                column += QLatin1String(" PRIMARY KEY");
            columns.append(column);
        }
    }
    // sqlite3_finalize accepts a null statement, so this also runs when prepare failed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return columns;
}

bool rawExec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    // The && skips the exec when the open failed, but the connection is closed in either case.
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QStringList split(const char *layout)
{
    // Splitting on commas works only because no type spelling here contains a comma.
    return QString::fromLatin1(layout).split(QLatin1Char(','));
}

QStringList vereine()
{
    // Thirteen columns; the upgrade rows cut this to 11 (through Fax) and 12 (through Nation).
    return split("ID INTEGER PRIMARY KEY,Name VARCHAR(32),Verband VARCHAR(32),Nummer VARCHAR(16),Fachwart VARCHAR(32),"
                 "PLZ VARCHAR(10),Ort VARCHAR(32),Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64),Fax VARCHAR(32),"
                 "Nation VARCHAR (4),Logo BLOB");
}

QStringList sportlerUpTo(const char *last)
{
    const QStringList all = split("Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,Lizense VARCHAR(12),"
                                  "Vorname VARCHAR(32),Nachname VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),Ort VARCHAR(32),"
                                  "Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64),Nation VARCHAR(4),"
                                  "Language VARCHAR(32),POC VARCHAR(32),EmergencyPhone VARCHAR(32),"
                                  "Attributes VARCHAR (32)");
    QStringList columns;
    for (const QString &column : all) {
        columns.append(column);
        // Matching the name followed by a blank keeps a column from matching a longer name that
        // starts the same. An unknown name gives the whole list, and "Email" gives the first 12
        // columns.
        if (column.startsWith(QLatin1String(last) + QLatin1Char(' ')))
            break;
    }
    return columns;
}

QStringList teams()
{
    // Eighteen columns; the upgrade rows cut this to 13 (through Best) and 17 (through r2).
    return split("ID INTEGER PRIMARY KEY,s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,Diszi CHAR,"
                 "Name VARCHAR(32),UCIName VARCHAR(4),BestDatum INTEGER,BestOrt VARCHAR(32),Best INTEGER,m_w CHAR,"
                 "ak CHAR,r1 INTEGER,r2 INTEGER,Email VARCHAR(32)");
}

/** Table starter with figure slots u0 ... u(slotCount - 1), then teamID when asked. */
QStringList starter(int slotCount, bool teamId)
{
    // Seventeen fixed columns come before the figure slots.
    QStringList columns
        = split("ID INTEGER PRIMARY KEY,Verein INTEGER,WbName VARCHAR(32),s0 INTEGER,s1 INTEGER,"
                "s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,Prufsumme INTEGER,PbDatum INTEGER,"
                "PbOrt VARCHAR(32),m_w CHAR,Diszi CHAR,AK CHAR,Bestleistung INTEGER,aufgestellt INTEGER");
    for (int i = 0; i < slotCount; ++i)
        columns.append(QStringLiteral("u%1 CHAR(8)").arg(i));
    if (teamId)
        columns.append(QStringLiteral("teamID INTEGER"));
    return columns;
}

/**
 * Table wertung: the fixed columns, mark rows 1 ... rows, the rows before the
 * first and after the last exercise when asked, and tactical entries
 * 1 ... takt, of which those up to untypedPoints carry their points untyped.
 */
QStringList wertung(int rows, bool ends, int takt, int untypedPoints)
{
    // Twelve fixed columns, then five per mark row, eight for the two end rows and three per
    // tactical entry.
    QStringList columns = split("ID INTEGER PRIMARY KEY,WbID INTEGER,WettID INTEGER,Startnummer INTEGER,"
                                "timeStamp INTEGER,State INT,Gericht INT,Ansager VARCHAR(32),Schreiber VARCHAR(32),"
                                "Obmann VARCHAR(32),AbzugSchw INT,AbzugAusf INT");
    for (int row = 1; row <= rows; ++row) {
        for (const char letter : { 'X', 'W', 'S', 'O', 'P' })
            columns.append(QStringLiteral("%1%2 INT").arg(QLatin1Char(letter)).arg(row));
    }
    if (ends) {
        for (const char *prefix : { "A_", "E_" }) {
            for (const char letter : { 'X', 'W', 'S', 'O' })
                columns.append(QStringLiteral("%1%2 INT").arg(QLatin1String(prefix)).arg(QLatin1Char(letter)));
        }
    }
    for (int j = 1; j <= takt; ++j) {
        columns.append(QStringLiteral("T%1_LFD INT").arg(j));
        columns.append(QStringLiteral("T%1_CNT INT").arg(j));
        // The first untypedPoints entries declare T<n>_PKT with no type, as older files do.
        columns.append(j <= untypedPoints ? QStringLiteral("T%1_PKT").arg(j) : QStringLiteral("T%1_PKT INT").arg(j));
    }
    return columns;
}

/** A CREATE statement over "name TYPE" columns, for older layouts planted in a file. */
QString createStatement(const QString &table, const QStringList &columns)
{
    // For example, table "t" with columns "a INT" and "b" gives "CREATE TABLE t ( a INT,b );".
    return QStringLiteral("CREATE TABLE %1 ( %2 );").arg(table, columns.join(QLatin1Char(',')));
}

} // namespace

class TestTableLayout : public QObject
{
    Q_OBJECT

private slots:
    void newFileHasTheStoredLayout_data();
    void newFileHasTheStoredLayout();
    void upgradeReachesTheStoredLayout_data();
    void upgradeReachesTheStoredLayout();
};

void TestTableLayout::newFileHasTheStoredLayout_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("Descriptor") << "Descriptor"
                                << split(
                                       "magic INTEGER,version VARCHAR(128),rdPasswd VARCHAR(16),wrPasswd VARCHAR(16)");
    QTest::newRow("namen") << "namen" << split("ID INTEGER PRIMARY KEY,NAME VARCHAR");
    QTest::newRow("sportler") << "sportler" << sportlerUpTo("Attributes");
    QTest::newRow("vereine") << "vereine" << vereine();
    QTest::newRow("wettkampf") << "wettkampf"
                               << split("ID INTEGER PRIMARY KEY,Datum INTEGER,Ort VARCHAR(32),"
                                        "Veranstalter VARCHAR(32),Name VARCHAR(32)");
    for (const char *table : { "Nations", "Federations" })
        QTest::newRow(table) << table
                             << split("ID INTEGER PRIMARY KEY,Name VARCHAR(32),LongName VARCHAR(32),Icon BLOB");
    QTest::newRow("Teams") << "Teams" << teams();
    QTest::newRow("starter") << "starter" << starter(30, true);
    QTest::newRow("wertung") << "wertung" << wertung(30, true, 9, 5);
    QTest::newRow("zeiten") << "zeiten"
                            << split("ID INTEGER,total INTEGER,u1 INTEGER,u2 INTEGER,u3 INTEGER,u4 INTEGER,"
                                     "u5 INTEGER,u6 INTEGER");
    QTest::newRow("OOC") << "OOC" << split("competition INTEGER,wb INTEGER");
    QTest::newRow("FileIdentity") << "FileIdentity" << split("token TEXT");
    QTest::newRow("KeptCompleted") << "KeptCompleted" << split("token TEXT PRIMARY KEY,wertung INTEGER");
}

void TestTableLayout::newFileHasTheStoredLayout()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // The temporary directory and the file in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.tdb"));
    {
        WertungListeDB db;
        QVERIFY2(db.open(path), qPrintable(db.errorText()));
        // Reading the code tables makes them on a new file.
        QStringList codes;
        Nations::getCodes(db, codes);
        Federations::getCodes(db, codes);
    }
    // The list compares the full order, so a moved column fails just as a changed or missing one
    // does.
    QCOMPARE(storedColumns(path, table), columns);
}

void TestTableLayout::upgradeReachesTheStoredLayout_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("older");
    QTest::addColumn<QStringList>("upgraded");

    QTest::newRow("vereine without nation and logo") << "vereine" << QStringList(vereine().mid(0, 11)) << vereine();
    QTest::newRow("vereine without logo") << "vereine" << QStringList(vereine().mid(0, 12)) << vereine();

    // Columns added by ALTER keep the type spelling of their upgrade.
    QStringList sportler = sportlerUpTo("Email");
    // Columns added later carry the spelling "VARCHAR (n)" with a blank, unlike the "VARCHAR(n)"
    // of the columns from the first layout.
    sportler << "Nation VARCHAR (4)"
             << "Language VARCHAR (32)"
             << "POC VARCHAR (32)"
             << "EmergencyPhone VARCHAR (32)"
             << "Attributes VARCHAR (32)";
    QTest::newRow("sportler of athletes only") << "sportler" << sportlerUpTo("Email") << sportler;
    QStringList withNation = sportlerUpTo("Nation");
    QTest::newRow("sportler without language")
        << "sportler" << withNation << QStringList(withNation + sportler.mid(13));
    QTest::newRow("sportler without attributes")
        << "sportler" << sportlerUpTo("EmergencyPhone") << sportlerUpTo("Attributes");

    QTest::newRow("Teams without gender to e-mail") << "Teams" << QStringList(teams().mid(0, 13)) << teams();
    QTest::newRow("Teams without e-mail") << "Teams" << QStringList(teams().mid(0, 17)) << teams();

    QTest::newRow("starter with 28 figures") << "starter" << starter(28, false) << starter(30, true);
    QTest::newRow("starter without team") << "starter" << starter(30, false) << starter(30, true);

    QTest::newRow("wertung with 28 rows")
        << "wertung" << wertung(28, false, 0, 0)
        << QStringList(wertung(28, false, 0, 0) + wertung(30, true, 9, 0).mid(12 + 28 * 5));
    QTest::newRow("wertung without tactical marks") << "wertung" << wertung(30, true, 0, 0) << wertung(30, true, 9, 0);
    QTest::newRow("wertung with five tactical entries")
        << "wertung" << wertung(30, true, 5, 5) << wertung(30, true, 9, 5);
}

void TestTableLayout::upgradeReachesTheStoredLayout()
{
    QFETCH(QString, table);
    QFETCH(QStringList, older);
    QFETCH(QStringList, upgraded);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("older.tdb"));
    {
        WertungListeDB db;
        QVERIFY2(db.open(path), qPrintable(db.errorText()));
    }
    // The first open makes the current layout, and the table is then dropped and made again with
    // the older columns.
    QVERIFY(rawExec(path, QStringLiteral("DROP TABLE %1; ").arg(table) + createStatement(table, older)));
    // Confirms the older layout was planted as written before the upgrade runs on it.
    QCOMPARE(storedColumns(path, table), older);

    RecordingResponder boxes;
    {
        WertungListeDB db;
        // This second open is the one that upgrades the older table.
        QVERIFY2(db.open(path), qPrintable(db.errorText()));
    }
    QCOMPARE(storedColumns(path, table), upgraded);
    // Opening once more changes nothing.
    {
        // A third open must find nothing left to upgrade.
        WertungListeDB db;
        QVERIFY2(db.open(path), qPrintable(db.errorText()));
    }
    QCOMPARE(storedColumns(path, table), upgraded);
}

ZELMO_TEST_MAIN(TestTableLayout)
#include "tst_TableLayout.moc"
