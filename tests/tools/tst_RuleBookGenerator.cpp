/*
 * Checks the SQLite files that writeRuleBook and writeLanguagePack produce. The files are read
 * back through RawBook, which uses the sqlite3 C API directly instead of the program's own
 * database code. Each test writes into a fresh QTemporaryDir and compares query results as
 * '|'-joined strings. Together the tests cover the Descriptor row and its columns, the set of
 * tables and the columns that rule-book queries use, and the options for magic, version text,
 * omitted tables and extra SQL. They also cover replacing an existing file, the error text of a
 * failing extra statement, and the contents of a language pack folder.
 */
#include "ZelmoTest.h"

#include "rulebookgen/RuleBookGenerator.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

// Reads a generated file with SQLite directly, independent of the program's wrapper.
class RawBook
{
public:
    // Opened read-only, so reading back can never change the file under test.
    explicit RawBook(const QString &fileName)
    {
        sqlite3_open_v2(fileName.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    // sqlite3_close accepts a null handle, so this works even when the open left m_db unset.
    ~RawBook() { sqlite3_close(m_db); }
    // Copying is disabled so that only one object ever closes the handle.
    Q_DISABLE_COPY(RawBook)

    /** The rows of a query, columns joined by '|'; "ERROR" when it fails. */
    QStringList rows(const char *sql) const
    {
        QStringList result;
        sqlite3_stmt *statement = nullptr;
        // A length of -1 makes SQLite read the statement up to its terminating NUL.
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return { QStringLiteral("ERROR") };
        // Stepping stops at the first result that is not a row, whether that is SQLITE_DONE or an
        // error; an error in stepping just ends the list.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
            result << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

class TestRuleBookGenerator : public QObject
{
    Q_OBJECT

private slots:
    void writesDescriptorWithMagicAndEdition();
    void writesEveryRuleBookTable();
    void appliesOptions();
    void replacesAnExistingFile();
    void reportsFailingExtraStatement();
    void writesLanguagePack();
};

void TestRuleBookGenerator::writesDescriptorWithMagicAndEdition()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("book.ldb");
    QVERIFY(writeRuleBook(file, QDate(2017, 3, 15)));
    RawBook book(file);
    // The row is the magic number 640925, the edition date formatted as dd.MM.yyyy, and two empty
    // password fields, hence the trailing "||".
    QCOMPARE(book.rows("SELECT * FROM Descriptor;"), QStringList { "640925|15.03.2017||" });
    QCOMPARE(book.rows("SELECT name FROM pragma_table_info('Descriptor');"),
        (QStringList { "magic", "version", "rdPasswd", "wrPasswd" }));
}

void TestRuleBookGenerator::writesEveryRuleBookTable()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("book.ldb");
    QVERIFY(writeRuleBook(file, QDate(2020, 1, 1)));
    RawBook book(file);
    QCOMPARE(book.rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"),
        (QStringList { "Altersklassen", "Descriptor", "Disziplinen", "Figures", "Folgeuebungen", "Standdrehungen",
            "einzeln", "taktisch", "uebungen" }));
    // The columns the rule-book queries name.
    QCOMPARE(book.rows("SELECT count(*) FROM Figures WHERE diszi = '2' AND ak = '6';"), QStringList { "1" });
    // The row picked by Nr must have both Folge1 and Folge2 filled, shown here joined as
    // "1018|1020".
    QCOMPARE(book.rows("SELECT Folge1, Folge2 FROM Folgeuebungen WHERE Nr = '1017b';"), QStringList { "1018|1020" });
    QCOMPARE(book.rows("SELECT Ziffer FROM taktisch WHERE Nr = '1020a' ORDER BY anzahl;"),
        (QStringList { "0.5", "1.0", "1.4" }));
    // The doubled quote inside the SQL string matches texts that contain an apostrophe.
    QCOMPARE(book.rows("SELECT Nr FROM uebungen WHERE Text LIKE '%''%' AND Ziffer >= 3.0;"), QStringList { "1017b" });
    QCOMPARE(book.rows("SELECT count(*) FROM Altersklassen WHERE diszi = '0' AND Ak = '3';"), QStringList { "1" });
    // The exercise numbers of uebungen begin with six different leading characters.
    QCOMPARE(book.rows("SELECT count(DISTINCT substr(Nr, 1, 1)) FROM uebungen;"), QStringList { "6" });
}

void TestRuleBookGenerator::appliesOptions()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("book.ldb");
    RuleBookOptions options;
    options.magic = 940829;
    options.versionText = "kein Datum";
    // Omitted tables are not created at all, and the check at 0 rows in sqlite_master proves it.
    options.omitTables = QStringList { "Figures", "taktisch" };
    // The extra statements must run after the standard rows are inserted: otherwise the DELETE
    // would leave Standdrehungen filled. The INSERT shows that extra SQL can add rows as well.
    options.extraSql = QStringList { "DELETE FROM Standdrehungen;", "INSERT INTO einzeln VALUES ('4001a');" };
    QVERIFY(writeRuleBook(file, QDate(2020, 1, 1), options));
    RawBook book(file);
    QCOMPARE(book.rows("SELECT magic, version FROM Descriptor;"), QStringList { "940829|kein Datum" });
    QCOMPARE(
        book.rows("SELECT count(*) FROM sqlite_master WHERE name IN ('Figures', 'taktisch');"), QStringList { "0" });
    QCOMPARE(book.rows("SELECT count(*) FROM Standdrehungen;"), QStringList { "0" });
    QCOMPARE(book.rows("SELECT count(*) FROM einzeln WHERE Nr = '4001a';"), QStringList { "1" });
}

void TestRuleBookGenerator::replacesAnExistingFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("book.ldb");
    QVERIFY(writeRuleBook(file, QDate(2017, 1, 1)));
    // The second write has to replace the file, not add to it: the version comes from the second
    // date, and Disziplinen still holds 6 rows rather than 12.
    QVERIFY(writeRuleBook(file, QDate(2022, 6, 30)));
    RawBook book(file);
    QCOMPARE(book.rows("SELECT version FROM Descriptor;"), QStringList { "30.06.2022" });
    QCOMPARE(book.rows("SELECT count(*) FROM Disziplinen;"), QStringList { "6" });
}

void TestRuleBookGenerator::reportsFailingExtraStatement()
{
    QTemporaryDir dir;
    RuleBookOptions options;
    options.extraSql = QStringList { "INSERT INTO nosuchtable VALUES (1);" };
    QString error;
    // A failing extra statement makes writeRuleBook return false, and the error must name the
    // table that SQLite complained about.
    QVERIFY(!writeRuleBook(dir.filePath("book.ldb"), QDate(2020, 1, 1), options, &error));
    QVERIFY2(error.contains("nosuchtable"), qPrintable(error));
}

void TestRuleBookGenerator::writesLanguagePack()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("DE");
    QString error;
    QVERIFY2(writeLanguagePack(folder, QDate(2024, 1, 1), &error), qPrintable(error));
    QFile lang(folder + "/lang.txt");
    QVERIFY(lang.open(QIODevice::ReadOnly));
    // The first line of lang.txt names the language.
    QCOMPARE(lang.readLine().trimmed(), QByteArray("Deutsch"));
    const QImage flag(folder + "/flag.png");
    QVERIFY(!flag.isNull());
    // The pixel sampled in the middle column at row 15 must have the colour (221, 0, 0).
    QCOMPARE(flag.pixelColor(flag.width() / 2, 15), QColor(221, 0, 0));
    RawBook book(folder + "/Reglement.ldb");
    // The pack's Reglement.ldb carries the default magic and the date given to writeLanguagePack.
    QCOMPARE(book.rows("SELECT magic, version FROM Descriptor;"), QStringList { "640925|01.01.2024" });
}

ZELMO_TEST_MAIN(TestRuleBookGenerator)
#include "tst_RuleBookGenerator.moc"
