/*
 * Checks the Competition record against a TuvoDB opened on a fresh database file for each test. It
 * covers clearing and validity, how a date is stored in the wettkampf table and read back, the
 * text of the insert statement, insert, update, delete and select by ID, filtered listing, and
 * what failed queries leave behind. Before every test, init removes the earlier file, opens the
 * database and then creates and upgrades the table; cleanup closes it, so no row carries over from
 * one test to the next.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"

#include "db/Competition.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QTemporaryDir>

#include <limits>

class tst_Competition : public QObject
{
    Q_OBJECT

private:
    // Outlives every test; only its file c.db is removed and made again by init.
    QTemporaryDir m_dir;
    TuvoDB m_db;

    // Gives the SQL type and the value of the row's Datum column joined by a colon, such as
    // "integer:129600", or "null:" for a NULL date.
    QString storedDatum(int id)
    {
        QueryResult result;
        m_db.select(QStringLiteral("SELECT Datum, typeof(Datum) FROM wettkampf WHERE ID = %1;").arg(id), result);
        return result.value(0, 1) + QLatin1Char(':') + result.value(0, 0);
    }

    // Leaves ID at 0 and extraText empty, as a newly constructed record has them.
    static Competition make(const QDate &date, const QString &ort, const QString &name, const QString &organiser)
    {
        Competition c;
        c.Datum = date;
        c.Ort = ort;
        c.Name = name;
        c.Veranstalter = organiser;
        return c;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removing the file first gives each test an empty database, even after a test has dropped
        // the table.
        QFile::remove(m_dir.filePath(QStringLiteral("c.db")));
        QVERIFY(m_db.open(m_dir.filePath(QStringLiteral("c.db"))));
        QVERIFY(Competition::createTable(m_db));
        QVERIFY(Competition::upgradeTable(m_db));
    }

    // Closing here lets the next init remove and reopen the same file.
    void cleanup() { m_db.close(); }

    void constructedIsCleared()
    {
        Competition c;
        QVERIFY(!c.Datum.isValid());
        QVERIFY(c.Ort.isEmpty() && c.Name.isEmpty() && c.Veranstalter.isEmpty() && c.extraText.isEmpty());
        QCOMPARE(c.ID, 0);
        QCOMPARE(c.dbError, 0u);
        QVERIFY(!Competition::emptyForSheets().isValid());
        // The two empty records are distinct objects, not one shared instance.
        QVERIFY(&Competition::emptyForSheets() != &Competition::emptyForPrint());
    }

    // clear resets the four data fields and the ID, but leaves extraText, dbError and sqlText as
    // they were.
    void clearKeepsExtraTextAndError()
    {
        Competition c = make(QDate(2020, 5, 1), QStringLiteral("Ort"), QStringLiteral("Cup"), QStringLiteral("RV"));
        c.ID = 4;
        c.extraText = QStringLiteral("extra");
        c.dbError = 9;
        c.sqlText = QStringLiteral("sql");
        c.clear();
        QVERIFY(!c.Datum.isValid());
        QVERIFY(c.Ort.isEmpty() && c.Name.isEmpty() && c.Veranstalter.isEmpty());
        QCOMPARE(c.ID, 0);
        QCOMPARE(c.extraText, QStringLiteral("extra"));
        QCOMPARE(c.dbError, 9u);
        QCOMPARE(c.sqlText, QStringLiteral("sql"));
    }

    // A record is valid only with a date, a place and a name; the organiser is empty in every row
    // and plays no part.
    void isValid_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("complete") << QDate(2021, 3, 4) << "Ort"
                                  << "Cup" << true;
        QTest::newRow("no date") << QDate() << "Ort"
                                 << "Cup" << false;
        QTest::newRow("no place") << QDate(2021, 3, 4) << ""
                                  << "Cup" << false;
        QTest::newRow("no name") << QDate(2021, 3, 4) << "Ort"
                                 << "" << false;
    }

    void isValid()
    {
        QFETCH(QDate, date);
        QFETCH(QString, ort);
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(make(date, ort, name, QString()).isValid(), valid);
    }

    // A date is stored as integer seconds at its noon. For example, 1970-01-02 is 86400 + 43200 =
    // 129600, and 1969-12-30 is -2 × 86400 + 43200 = -129600. 1970-01-01 is stored as 0 rather
    // than at its noon, and it reads back as no date.
    void datesRoundTrip_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("readBack");
        QTest::newRow("no date") << QDate() << "null:" << QDate();
        QTest::newRow("1970-01-01 is no date") << QDate(1970, 1, 1) << "integer:0" << QDate();
        QTest::newRow("1970-01-02") << QDate(1970, 1, 2) << "integer:129600" << QDate(1970, 1, 2);
        // The expected value is taken from dateToSeconds rather than written out, so this row
        // checks that the stored value and the helper agree.
        QTest::newRow("2019") << QDate(2019, 6, 15)
                              << QStringLiteral("integer:%1").arg(dateToSeconds(QDate(2019, 6, 15)))
                              << QDate(2019, 6, 15);
        // Its seconds exceed the range of a signed 32-bit integer, so this row checks that the
        // value is stored in full.
        QTest::newRow("after 2038") << QDate(2040, 2, 29)
                                    << QStringLiteral("integer:%1").arg(dateToSeconds(QDate(2040, 2, 29)))
                                    << QDate(2040, 2, 29);
        QTest::newRow("before 1970") << QDate(1969, 12, 30) << "integer:-129600" << QDate(1969, 12, 30);
    }

    void datesRoundTrip()
    {
        QFETCH(QDate, date);
        QFETCH(QString, stored);
        QFETCH(QDate, readBack);
        Competition c = make(date, QStringLiteral("Neustadt"), QStringLiteral("Cup"), QStringLiteral("RV"));
        const int id = c.insertInto(m_db);
        QVERIFY(id > 0);
        QCOMPARE(storedDatum(id), stored);
        Competition back;
        QVERIFY(Competition::selectById(m_db, back, id));
        QCOMPARE(back.Datum, readBack);
        QCOMPARE(back.Ort, QStringLiteral("Neustadt"));
    }

    // A stored value whose size is under 3000 reads back as no date, and ±3000 reads back as a
    // date. The two 64-bit extremes also read back as no date.
    void smallStoredValuesAreNoDate_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("isDate");
        QTest::newRow("2999") << qint64(2999) << false;
        QTest::newRow("-2999") << qint64(-2999) << false;
        QTest::newRow("3000") << qint64(3000) << true;
        QTest::newRow("-3000") << qint64(-3000) << true;
        QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min() << false;
        QTest::newRow("largest 64-bit") << std::numeric_limits<qint64>::max() << false;
    }

    void smallStoredValuesAreNoDate()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, isDate);
        // Writes the raw value past insertInto, with ID 3 and the columns in the order ID, Datum,
        // Ort, Veranstalter, Name, as the insert statement below shows.
        QVERIFY(m_db.exec(QStringLiteral("INSERT INTO wettkampf VALUES (3, %1, 'a', 'b', 'c');").arg(seconds)));
        Competition back;
        QVERIFY(Competition::selectById(m_db, back, 3));
        QCOMPARE(back.Datum.isValid(), isDate);
    }

    void insertStatementText()
    {
        // In the expected text, the double quote in the place becomes a single quote and is then
        // doubled, the single quote in the name is doubled, and the semicolon in the organiser
        // becomes a comma. An ID of 0 and an invalid date are both written as NULL.
        Competition c = make(QDate(), QStringLiteral("O\"rt"), QStringLiteral("Na'me"), QStringLiteral("V;a"));
        QCOMPARE(c.sqlInsertOrReplace(),
            QStringLiteral("INSERT OR REPLACE INTO wettkampf VALUES ( NULL, NULL, 'O''rt', 'V,a', 'Na''me' );"));
        // Building the statement also stores it in sqlText.
        QCOMPARE(c.sqlText, c.sqlInsertOrReplace());
    }

    void insertCreatesNewRowAndUpdateReplacesIt()
    {
        Competition c = make(QDate(2022, 1, 2), QStringLiteral("A"), QStringLiteral("Cup"), QStringLiteral("RV"));
        const int first = c.insertInto(m_db);
        QVERIFY(first > 0);
        QCOMPARE(c.ID, first);
        // A second insert of the same record makes a new row: the ID is reset first.
        const int second = c.insertInto(m_db);
        QVERIFY(second > first);
        c.Name = QStringLiteral("Final");
        // The update replaces only the row of the current ID (the second one); the row count stays
        // at two, and the first row keeps its old name.
        QVERIFY(c.updateIn(m_db));
        QCOMPARE(m_db.count("wettkampf"), 2);
        Competition back;
        QVERIFY(Competition::selectById(m_db, back, second));
        QCOMPARE(back.Name, QStringLiteral("Final"));
        QVERIFY(Competition::selectById(m_db, back, first));
        QCOMPARE(back.Name, QStringLiteral("Cup"));
    }

    void insertFailureGivesMinusOne()
    {
        announceSqlFailures();
        QVERIFY(m_db.exec("DROP TABLE wettkampf;"));
        Competition c = make(QDate(2022, 1, 2), QStringLiteral("A"), QStringLiteral("Cup"), QStringLiteral("RV"));
        // On failure the ID is also set to -1, and the database keeps the SQL error text.
        QCOMPARE(c.insertInto(m_db), -1);
        QCOMPARE(c.ID, -1);
        QVERIFY(m_db.errorText().contains(QStringLiteral("no such table")));
    }

    void updateWithoutIdRunsNothing()
    {
        Competition c = make(QDate(2022, 1, 2), QStringLiteral("A"), QStringLiteral("Cup"), QStringLiteral("RV"));
        // Without an ID, the update reports DB_INVALID_INDEX, builds no SQL and changes no rows.
        QVERIFY(!c.updateIn(m_db));
        QCOMPARE(c.dbError, quint32(DB_INVALID_INDEX));
        QVERIFY(c.sqlText.isEmpty());
        QCOMPARE(m_db.count("wettkampf"), 0);
    }

    void deleteById()
    {
        Competition c = make(QDate(2022, 1, 2), QStringLiteral("A"), QStringLiteral("Cup"), QStringLiteral("RV"));
        const int id = c.insertInto(m_db);
        // An ID of 0 is refused, and the row stays in the table.
        QVERIFY(!Competition::deleteById(m_db, 0));
        QCOMPARE(m_db.count("wettkampf"), 1);
        QVERIFY(Competition::deleteById(m_db, id));
        QCOMPARE(m_db.count("wettkampf"), 0);
    }

    void selectByIdEdgeCases()
    {
        Competition c = make(QDate(2022, 1, 2), QStringLiteral("A"), QStringLiteral("Cup"), QStringLiteral("RV"));
        const int id = c.insertInto(m_db);
        Competition target = make(QDate(2000, 1, 1), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"));
        target.extraText = QStringLiteral("mine");
        // A failed select, whether for ID 0 or for an ID with no row, leaves every field of the
        // target as it was.
        QVERIFY(!Competition::selectById(m_db, target, 0));
        QVERIFY(!Competition::selectById(m_db, target, id + 10));
        QCOMPARE(target.Ort, QStringLiteral("X"));
        QCOMPARE(target.extraText, QStringLiteral("mine"));
        QVERIFY(Competition::selectById(m_db, target, id));
        QCOMPARE(target.ID, id);
        QCOMPARE(target.Name, QStringLiteral("Cup"));
        QCOMPARE(target.Veranstalter, QStringLiteral("RV"));
        // A successful select overwrites the whole target, so extraText comes back empty.
        QVERIFY(target.extraText.isEmpty());
    }

    // Empty filter fields match anything, and filled ones must all match. The date is left invalid
    // in every filter, so the undated Pokal row is found too. The organiser with double quotes
    // matches the cleaned form in which it was stored.
    void filters_data()
    {
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("organiser");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("none") << ""
                              << ""
                              << "" << QStringList { "Cup", "Open", "Pokal" };
        QTest::newRow("place") << "Bonn"
                               << ""
                               << "" << QStringList { "Cup", "Open" };
        QTest::newRow("place and name") << "Bonn"
                                        << "Open"
                                        << "" << QStringList { "Open" };
        QTest::newRow("organiser with double quote") << ""
                                                     << ""
                                                     << "RV \"Wanderer\"" << QStringList { "Pokal" };
        QTest::newRow("no match") << "Köln"
                                  << ""
                                  << "" << QStringList {};
    }

    void filters()
    {
        QFETCH(QString, ort);
        QFETCH(QString, name);
        QFETCH(QString, organiser);
        QFETCH(QStringList, found);
        make(QDate(2020, 1, 1), QStringLiteral("Bonn"), QStringLiteral("Cup"), QStringLiteral("RV")).insertInto(m_db);
        make(QDate(2020, 1, 2), QStringLiteral("Bonn"), QStringLiteral("Open"), QStringLiteral("RV")).insertInto(m_db);
        make(QDate(), QStringLiteral("Ulm"), QStringLiteral("Pokal"), QStringLiteral("RV \"Wanderer\""))
            .insertInto(m_db);

        Competition filter = make(QDate(), ort, name, organiser);
        TuvoDBList<Competition> list;
        // The placeholder entry is missing from every expected list, so selectCompetitions
        // replaces the list's contents rather than adding to them.
        list.append(Competition());
        QVERIFY(Competition::selectCompetitions(m_db, list, &filter));
        QStringList names;
        for (const Competition &c : qAsConst(list))
            names << c.Name;
        QCOMPARE(names, found);
    }

    void organiserIsStoredCleaned()
    {
        Competition c
            = make(QDate(), QStringLiteral("Ulm"), QStringLiteral("Pokal"), QStringLiteral("RV \"Wanderer\""));
        const int id = c.insertInto(m_db);
        Competition back;
        QVERIFY(Competition::selectById(m_db, back, id));
        // Double quotes in the organiser are stored as single quotes.
        QCOMPARE(back.Veranstalter, QStringLiteral("RV 'Wanderer'"));
    }

    void failedQueryEmptiesList()
    {
        QVERIFY(m_db.exec("DROP TABLE wettkampf;"));
        TuvoDBList<Competition> list;
        // The entry put in beforehand must be gone after the failed query.
        list.append(Competition());
        QVERIFY(!Competition::selectCompetitions(m_db, list));
        QVERIFY(list.isEmpty());
    }
};

ZELMO_TEST_MAIN(tst_Competition)
#include "tst_Competition.moc"
