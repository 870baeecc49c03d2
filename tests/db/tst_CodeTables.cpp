/*
 * Tests the Nations and Federations code tables, which are NameIcon records bound to a table name,
 * against a SQLite file in a temporary folder. On first use a table is created and seeded with
 * built-in codes: 36 nations and 17 federations, given IDs in list order. The slots check when
 * seeding happens, when getCodes falls back to built-in or empty lists, how lookups by name, ID or
 * filter behave, and how rows are written, updated, deleted and rendered as SQL. init only removes
 * the file; each slot opens m_db itself, some on files prepared by makeFile.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"
#include "TestPictures.h"

#include "db/Federations.h"
#include "db/Nations.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

// A Qt Test object whose private slots run as test cases, with init before each one and cleanup
// after it.
class tst_CodeTables : public QObject
{
    Q_OBJECT

private:
    // Folder holding codes.db for the lifetime of the test object.
    QTemporaryDir m_dir;
    // Database that each slot opens itself, sometimes read-only.
    TuvoDB m_db;

    QString dbPath() const { return m_dir.filePath(QStringLiteral("codes.db")); }

    // A file with a Descriptor row, so the plain wrapper also accepts it read-only.
    void makeFile(const QStringList &statements)
    {
        // The file is prepared through a separate TuvoDB, so m_db can later open it in whichever
        // mode the row asks for.
        QFile::remove(dbPath());
        TuvoDB db;
        QVERIFY(db.open(dbPath()));
        QVERIFY(db.setMagic(1));
        for (const QString &sql : statements)
            QVERIFY(db.exec(sql));
    }

    // The four-column layout (ID, Name, LongName, Icon) that the INSERT statements in
    // getCodesFallbacks fill by position.
    static QString emptyTable(const QString &name)
    {
        return QStringLiteral("CREATE TABLE %1 ( ID INTEGER PRIMARY KEY,Name VARCHAR(32),LongName VARCHAR(32),"
                              "Icon BLOB ) ;")
            .arg(name);
    }

    // Icon bytes built from a colour; different colours give different bytes to compare after a
    // round trip.
    static QByteArray pngBytes(const QColor &color) { return pngOfSize(4, 3, color); }

private slots:
    // Only the file is removed here; slots open m_db themselves because some need read-only mode
    // or a prepared file.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(dbPath());
    }

    void cleanup() { m_db.close(); }

    // defaultNationCodes replaces the list contents rather than appending to them; ARM is at index
    // 0, GER at 12, UNK at 33 and USA at 35.
    void defaultNationCodesAreTheBuiltInOnes()
    {
        QStringList codes { QStringLiteral("old") };
        defaultNationCodes(codes);
        QCOMPARE(codes.size(), 36);
        QCOMPARE(codes.first(), QStringLiteral("ARM"));
        QCOMPARE(codes.at(12), QStringLiteral("GER"));
        QCOMPARE(codes.at(33), QStringLiteral("UNK"));
        QCOMPARE(codes.last(), QStringLiteral("USA"));
        QVERIFY(!codes.contains(QStringLiteral("old")));
    }

    // getCodes returns true when it hands back the built-in list, here because it seeded the
    // table. Seeding assigns IDs in list order, so USA at index 35 gets ID 36.
    void firstUseSeedsTheNations()
    {
        QVERIFY(m_db.open(dbPath()));
        QVERIFY(!m_db.tableExists(QStringLiteral("Nations")));
        QStringList codes;
        // The first call seeds the table with the built-in codes: that is no failure.
        QVERIFY(Nations::getCodes(m_db, codes));
        QVERIFY(m_db.tableExists(QStringLiteral("Nations")));
        QStringList builtIn;
        defaultNationCodes(builtIn);
        QCOMPARE(codes, builtIn);
        QCOMPARE(m_db.count("Nations"), 36);
        // Later calls read the table the file now holds.
        codes.clear();
        QVERIFY(!Nations::getCodes(m_db, codes));
        QCOMPARE(codes, builtIn);

        const Nations usa = Nations::byName(m_db, QStringLiteral("USA"));
        QCOMPARE(usa.ID, 36);
        QCOMPARE(usa.LongName, QStringLiteral("United States of Amerika"));
        QCOMPARE(Nations::byID(m_db, 20).LongName, QStringLiteral("Lichtenstein"));
        QCOMPARE(Nations::byName(m_db, QStringLiteral("HKG")).LongName, QStringLiteral("Hong Kong, China"));
        QVERIFY(usa.Icon.isEmpty());
    }

    // THÜ is three characters, with a non-ASCII last letter, and sits at index 15, so its seeded
    // ID is 16. Records from byName carry their table name.
    void firstUseSeedsTheFederations()
    {
        QVERIFY(m_db.open(dbPath()));
        QStringList codes;
        QVERIFY(Federations::getCodes(m_db, codes));
        QCOMPARE(codes.size(), 17);
        const QStringList seeded = codes;
        QVERIFY(!Federations::getCodes(m_db, codes));
        QCOMPARE(codes, seeded);
        QCOMPARE(codes.first(), QStringLiteral("BAD"));
        QCOMPARE(codes.last(), QStringLiteral("WTB"));
        const QString thu = QStringLiteral("TH") + QChar(0x00DC);
        QCOMPARE(codes.at(15), thu);
        QCOMPARE(codes.at(15).size(), 3);
        const Federations federation = Federations::byName(m_db, thu);
        QCOMPARE(federation.LongName, QStringLiteral("Th") + QChar(0x00FC) + QStringLiteral("ringen"));
        QCOMPARE(federation.tableName, QStringLiteral("Federations"));
        QCOMPARE(Federations::byName(m_db, QStringLiteral("MEV")).LongName, QStringLiteral("Mecklenburg-Vorpommern"));
    }

    // A read-only file without tables, or empty tables, gives the built-in nations and an empty
    // federation list; filled tables give their rows in stored order. Federations::getCodes
    // returns false in all three rows.
    void getCodesFallbacks_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QStringList>("nations");
        QTest::addColumn<bool>("nationsFallback");
        QTest::addColumn<QStringList>("federations");
        QStringList builtIn;
        defaultNationCodes(builtIn);
        QTest::newRow("no tables, write-protected") << QStringList() << true << builtIn << true << QStringList();
        QTest::newRow("empty tables") << QStringList { emptyTable("Nations"), emptyTable("Federations") } << false
                                      << builtIn << true << QStringList();
        QTest::newRow("two rows each") << QStringList { emptyTable("Nations"), emptyTable("Federations"),
            "INSERT INTO Nations VALUES (NULL, 'GER', 'Germany', NULL);",
            "INSERT INTO Nations VALUES (NULL, 'XYZ', 'Nowhere', NULL);",
            "INSERT INTO Federations VALUES (NULL, 'BAD', 'Baden', NULL);",
            "INSERT INTO Federations VALUES (NULL, 'NRW', 'Nordrhein-Westfalen', NULL);" }
                                       << false << QStringList { "GER", "XYZ" } << false
                                       << QStringList { "BAD", "NRW" };
    }

    // The list starts with "stale" so the test sees that getCodes replaces its contents rather
    // than appending.
    void getCodesFallbacks()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, nations);
        QFETCH(bool, nationsFallback);
        QFETCH(QStringList, federations);
        makeFile(statements);
        QVERIFY(m_db.open(dbPath(), readOnly));
        QStringList codes { QStringLiteral("stale") };
        QCOMPARE(Nations::getCodes(m_db, codes), nationsFallback);
        QCOMPARE(codes, nations);
        codes = QStringList { QStringLiteral("stale") };
        QVERIFY(!Federations::getCodes(m_db, codes));
        QCOMPARE(codes, federations);
        // Tables that exist are never reseeded.
        if (!readOnly)
            QCOMPARE(m_db.count("Nations"), nationsFallback ? 0 : 2);
    }

    // On a read-only file, byName finds nothing and insertInto returns -1. Reopening the file
    // writable shows that neither call created the Nations table.
    void writeProtectedFileStaysWithoutTables()
    {
        makeFile({});
        QVERIFY(m_db.open(dbPath(), true));
        const Nations nation = Nations::byName(m_db, QStringLiteral("GER"));
        QCOMPARE(nation.ID, 0);
        Nations added;
        added.setName(QStringLiteral("GER"));
        QCOMPARE(added.insertInto(m_db), -1);
        m_db.close();
        QVERIFY(m_db.open(dbPath()));
        QVERIFY(!m_db.tableExists(QStringLiteral("Nations")));
    }

    // An unknown code or ID yields a cleared record (ID 0, empty fields) that still names its
    // table.
    void byNameOfUnknownCodeIsCleared()
    {
        QVERIFY(m_db.open(dbPath()));
        const Nations nation = Nations::byName(m_db, QStringLiteral("XXX"));
        QCOMPARE(nation.ID, 0);
        QVERIFY(nation.Name.isEmpty());
        QVERIFY(nation.LongName.isEmpty());
        QVERIFY(nation.Icon.isEmpty());
        QCOMPARE(nation.tableName, QStringLiteral("Nations"));
        QCOMPARE(Nations::byID(m_db, 0).ID, 0);
        QCOMPARE(Federations::byID(m_db, 99).ID, 0);
    }

    void byNameOfEmptyCodeIsCleared()
    {
        // A team without nation or federation must not show the first row of the table.
        QVERIFY(m_db.open(dbPath()));
        // Both tables are seeded first, so an empty-code lookup would have rows it could wrongly
        // return.
        QStringList codes;
        Nations::getCodes(m_db, codes);
        Federations::getCodes(m_db, codes);
        QCOMPARE(m_db.count("Nations"), 36);
        QCOMPARE(m_db.count("Federations"), 17);
        // A code of only spaces must behave like an empty code.
        for (const QString &code : { QString(), QStringLiteral("   ") }) {
            const Nations nation = Nations::byName(m_db, code);
            QCOMPARE(nation.ID, 0);
            QVERIFY(!nation.isValid());
            QCOMPARE(nation.tableName, QStringLiteral("Nations"));
            const Federations federation = Federations::byName(m_db, code);
            QCOMPARE(federation.ID, 0);
            QVERIFY(!federation.isValid());
            QCOMPARE(federation.tableName, QStringLiteral("Federations"));
        }
    }

    // Expected IDs follow the seed counts: a new row gets builtIn + 1, that is 37 or 18.
    void plainRecordSeedsItsTableOnFirstUse_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("builtIn");
        QTest::newRow("nations") << QStringLiteral("Nations") << 36;
        QTest::newRow("federations") << QStringLiteral("Federations") << 17;
    }

    void plainRecordSeedsItsTableOnFirstUse()
    {
        // Row records are plain NameIcons; writing one first must still give the built-in rows.
        QFETCH(QString, table);
        QFETCH(int, builtIn);
        // insertInto on a plain NameIcon seeds the table first, so the inserted row comes after
        // the built-in ones.
        QVERIFY(m_db.open(dbPath()));
        NameIcon item;
        item.tableName = table;
        item.setName(QStringLiteral("NEU"));
        QCOMPARE(item.insertInto(m_db), builtIn + 1);
        QCOMPARE(m_db.count(table.toLatin1().constData()), builtIn + 1);
    }

    // A non-zero filter ID wins over the name: ID 5 returns BRA although the name says GER. With
    // ID 0 the name is used, and GER, at index 12 of the seed list, has ID 13.
    void filterIdTakesPrecedenceOverName()
    {
        QVERIFY(m_db.open(dbPath()));
        Nations query;
        NameIcon filter;
        filter.ID = 5;
        filter.setName(QStringLiteral("GER"));
        TuvoDBList<NameIcon> rows;
        // Rows returned by selectRows carry the querying table's name.
        QVERIFY(query.selectRows(m_db, rows, &filter));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().Name, QStringLiteral("BRA"));
        QCOMPARE(rows.first().tableName, QStringLiteral("Nations"));
        filter.ID = 0;
        QVERIFY(query.selectRows(m_db, rows, &filter));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().ID, 13);
    }

    // After 17 seeded federations the new row gets ID 18. setName trims, while setLongName
    // collapses space runs and turns double quotes into single ones.
    void writeReadAndDelete()
    {
        QVERIFY(m_db.open(dbPath()));
        Federations item;
        item.setName(QStringLiteral("  NEU  "));
        item.setLongName(QStringLiteral("Neu \"Land\"   Ost"));
        item.Icon = pngBytes(Qt::red);
        const int id = item.insertInto(m_db);
        QCOMPARE(id, 18);
        QCOMPARE(item.Name, QStringLiteral("NEU"));

        Federations back;
        QVERIFY(back.selectById(m_db, back, id));
        QCOMPARE(back.LongName, QStringLiteral("Neu 'Land' Ost"));
        QCOMPARE(back.Icon, item.Icon);

        back.setLongName(QStringLiteral("Neuland"));
        QVERIFY(back.updateIn(m_db));
        QCOMPARE(Federations::byID(m_db, id).LongName, QStringLiteral("Neuland"));
        QCOMPARE(m_db.count("Federations"), 18);

        // A record with ID 0 cannot be updated or deleted.
        NameIcon unstored = Federations();
        QVERIFY(!unstored.updateIn(m_db));
        QVERIFY(!unstored.deleteFrom(m_db));

        // deleteFrom clears the record's fields and ID but keeps its table name.
        QVERIFY(back.deleteFrom(m_db));
        QCOMPARE(back.ID, 0);
        QVERIFY(back.Name.isEmpty() && back.LongName.isEmpty() && back.Icon.isEmpty());
        QCOMPARE(back.tableName, QStringLiteral("Federations"));
        QCOMPARE(Federations::byID(m_db, id).ID, 0);
        QVERIFY(!back.selectById(m_db, back, 0));
    }

    // Seeding reads LOGOS/Nationen/<code>.png and LOGOS/Verband/<code>.png relative to the current
    // directory and stores the file bytes unchanged. The directory is switched only for the two
    // seeding calls and then restored for the tests that follow.
    void seedingStoresIconFilesAsTheyAre()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("LOGOS/Nationen")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("LOGOS/Verband")));
        const QByteArray flag = pngBytes(Qt::black);
        const QByteArray logo = pngBytes(Qt::blue);
        QFile ger(folder.filePath(QStringLiteral("LOGOS/Nationen/GER.png")));
        QVERIFY(ger.open(QIODevice::WriteOnly));
        ger.write(flag);
        ger.close();
        QFile bad(folder.filePath(QStringLiteral("LOGOS/Verband/BAD.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(logo);
        bad.close();

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        QVERIFY(m_db.open(dbPath()));
        QVERIFY(Nations().ensureTable(m_db));
        QVERIFY(Federations().ensureTable(m_db));
        QVERIFY(QDir::setCurrent(previous));

        QCOMPARE(Nations::byName(m_db, QStringLiteral("GER")).Icon, flag);
        QVERIFY(Nations::byName(m_db, QStringLiteral("ARM")).Icon.isEmpty());
        QCOMPARE(Federations::byName(m_db, QStringLiteral("BAD")).Icon, logo);
        // A missing icon file still gives the row.
        const Federations thu = Federations::byName(m_db, QStringLiteral("TH") + QChar(0x00DC));
        // THÜ keeps its list-order ID 16 even though it has no icon file.
        QCOMPARE(thu.ID, 16);
        QVERIFY(thu.Icon.isEmpty());
    }

    // A NameIcon without a table name can neither ensure nor create a table. ensureTable seeds
    // only once, so calling it twice still gives 36 rows.
    void ensureTableAndCreateTable()
    {
        announceSqlFailures();
        QVERIFY(m_db.open(dbPath()));
        NameIcon plain;
        QVERIFY(!plain.ensureTable(m_db));
        QVERIFY(!plain.createTable(m_db));
        Nations nations;
        QVERIFY(nations.ensureTable(m_db));
        QVERIFY(nations.ensureTable(m_db));
        QCOMPARE(m_db.count("Nations"), 36);
        // A second create fails on the existing table and seeds nothing.
        QVERIFY(!nations.createTable(m_db));
        QCOMPARE(m_db.count("Nations"), 36);
        // The Nations object itself stays invalid, since none of these calls loads a row into it.
        QVERIFY(!nations.isValid());
    }

    // assign copies the row data but keeps the target's table name; equality ignores the table but
    // compares Icon and LongName exactly. LongName is set directly here, so its trailing space is
    // not trimmed, and clear() keeps the table name.
    void equalityIgnoresTheTable()
    {
        Nations nation;
        nation.ID = 3;
        nation.setName(QStringLiteral("AUT"));
        nation.setLongName(QStringLiteral("Austria"));
        Federations federation;
        federation.assign(nation);
        QCOMPARE(federation.tableName, QStringLiteral("Federations"));
        QVERIFY(!federation.isSameTable(nation));
        QVERIFY(federation == nation);
        federation.Icon = QByteArray("x");
        QVERIFY(federation != nation);
        federation.Icon.clear();
        federation.LongName = QStringLiteral("Austria ");
        QVERIFY(federation != nation);
        QVERIFY(nation.isValid());
        nation.clear();
        QVERIFY(!nation.isValid());
        QCOMPARE(nation.tableName, QStringLiteral("Nations"));
    }

    // With ID 0 the statement writes NULL for the ID. Single quotes are doubled and double quotes
    // become doubled single quotes, and even an empty Icon is written through blobToText.
    void insertStatementText()
    {
        Nations nation;
        nation.setName(QStringLiteral("O'K"));
        nation.setLongName(QStringLiteral("A \"B\""));
        QCOMPARE(nation.sqlInsertOrReplace(),
            QStringLiteral("INSERT OR REPLACE INTO Nations VALUES ( NULL, 'O''K', "
                           "'A ''B''', '")
                + blobToText(QByteArray()) + QStringLiteral("' );"));
        // A non-zero ID is written literally, so INSERT OR REPLACE overwrites that row.
        nation.ID = 7;
        QVERIFY(nation.sqlInsertOrReplace().startsWith(QStringLiteral("INSERT OR REPLACE INTO Nations VALUES ( 7, ")));
    }
};

ZELMO_TEST_MAIN(tst_CodeTables)
#include "tst_CodeTables.moc"
