/*
 * Tests how Athlete records are stored in the sportler table through SportlerTable: the table
 * layout and its upgrade from older layouts, insert, update, read and delete, filtered and sorted
 * queries, the text of the generated statements, and birth dates kept as seconds. init opens a
 * fresh persons.db in a new temporary directory and cleanup deletes both, so every test starts
 * without the table and creates it itself. person and fillEveryField build records, and surnames
 * turns a query result into its surnames in row order. recordMessage and the logged pointer catch
 * log output, to check that search statements are logged only when the SQL logging category is
 * switched on.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"
#include "TableDump.h"

#include "db/Athlete.h"
#include "db/SportlerTable.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

namespace {

// The exact text expected in sqlite_master, down to the double blank after Nachname and the blank
// in "VARCHAR (32)". SQLite keeps a CREATE statement without its closing semicolon, so the
// comparison appends " ;" to the stored text.
const char createText[]
    = "CREATE TABLE sportler ( Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,Lizense VARCHAR(12),"
      "Vorname VARCHAR(32),Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),Ort VARCHAR(32),Str VARCHAR(32),"
      "Tel VARCHAR(32),Email VARCHAR(64),Nation VARCHAR(4),Language VARCHAR(32),POC VARCHAR(32),"
      "EmergencyPhone VARCHAR(32),Attributes VARCHAR (32) ) ;";

// Sets only names, club, attribute bits, gender and birth date. The ID keeps its default, so
// insertInto assigns a new one.
Athlete person(
    const QString &first, const QString &last, int club, quint32 attributes, Geschlecht gender, const QDate &born)
{
    Athlete a;
    a.setVorname(first);
    a.setNachname(last);
    a.Verein = club;
    a.Attributes = attributes;
    a.gender = gender;
    a.birthDate = born;
    return a;
}

/** Gives every stored field beside the names a value: the place is the test's, the rest the same each time. */
void fillEveryField(Athlete &a, const QString &place)
{
    a.Lizense = QStringLiteral("10012345678");
    a.setPLZ(QStringLiteral("12345"));
    a.setOrt(place);
    a.setStr(QStringLiteral("Hauptstr. 1"));
    a.setTel(QStringLiteral("0171"));
    a.setEmail(QStringLiteral("a@b.de"));
    a.setNation(QStringLiteral("GER"));
    a.setLanguage(QStringLiteral("DE"));
    a.setPOC(QStringLiteral("Mutter"));
    a.setEmergencyPhone(QStringLiteral("0172"));
    a.setFax(QStringLiteral("0999"));
}

// Keeps the order of the result, so comparisons check both which rows came back and their order.
QStringList surnames(const TuvoDBList<Athlete> &list)
{
    QStringList names;
    for (const Athlete &a : list)
        names << a.Nachname;
    return names;
}

// Where recordMessage appends while its handler is installed. It is set just before
// qInstallMessageHandler and cleared right after the old handler is restored, so the handler must
// never be installed while this is null.
QStringList *logged = nullptr;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged->append(message);
}

} // namespace

class TestSportlerTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsTableWithItsLayout();
    void insertAssignsNewId();
    void writeStatementHoldsCleanedValues();
    void roundTripsEveryStoredField();
    void boundStoreWritesTheStatementsRow_data();
    void boundStoreWritesTheStatementsRow();
    void birthDates_data();
    void birthDates();
    void updateNeedsId();
    void updateReplacesRow();
    void doubleQuoteNameIsStoredAndFound();
    void queryByAttributes_data();
    void queryByAttributes();
    void queryByFilter_data();
    void queryByFilter();
    void sortOrders_data();
    void sortOrders();
    void queryStatementOfClubFilter_data();
    void queryStatementOfClubFilter();
    void failedQueryLeavesListEmpty();
    void readNeedsExactlyOneRow();
    void deleteSportler();
    void removeAllSportler();
    void shortAndLongRows();
    void upgradesOldTableOnce();
    void upgradeOfTableWithoutAttributesOnly();
    void statementsStayOutOfTheLogUnlessAsked();

private:
    int rowCount();
    QString cell(const QString &sql);

    // Both are created in init and deleted in cleanup.
    QTemporaryDir *m_dir = nullptr;
    TuvoDB *m_db = nullptr;
};

void TestSportlerTable::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_db = new TuvoDB;
    QVERIFY(m_db->open(m_dir->filePath(QStringLiteral("persons.db"))));
}

void TestSportlerTable::cleanup()
{
    // The database is deleted before its directory, so the file is closed before the directory is
    // removed.
    delete m_db;
    m_db = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

int TestSportlerTable::rowCount()
{
    return m_db->count("sportler");
}

// A failed select returns "<failed>" instead of empty text, so a broken query cannot match an
// expected empty cell. On success it returns the first column of the first row.
QString TestSportlerTable::cell(const QString &sql)
{
    QueryResult result;
    if (!m_db->select(sql, result))
        return QStringLiteral("<failed>");
    return result.value(0, 0);
}

void TestSportlerTable::createsTableWithItsLayout()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    // The stored statement comes back without " ;", so it is appended before comparing with
    // createText.
    QCOMPARE(cell(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'sportler';")) + QStringLiteral(" ;"),
        QString::fromLatin1(createText));
    // A second call finds the table complete and changes nothing.
    RecordingResponder responder;
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    QCOMPARE(responder.count(), 0);
}

void TestSportlerTable::boundStoreWritesTheStatementsRow_data()
{
    QTest::addColumn<QString>("text"); // every text field of the person
    QTest::addColumn<int>("gender");
    QTest::addColumn<QDate>("born");

    // One text goes into every text column. The rows cover quotes, SQL separators and a backslash,
    // empty versus null text, and characters outside ASCII. Gender values 0 and 3 are outside m
    // and w, and the dates include none, 1899 and a leap day after 2038.
    QTest::newRow("plain") << "Meier" << 2 << QDate(2001, 5, 17);
    QTest::newRow("quotes and separators") << "O'Neil \"B\"; & Co\\" << 1 << QDate(1970, 1, 1);
    QTest::newRow("empty, no birth date") << "" << 0 << QDate();
    QTest::newRow("null") << QString() << 3 << QDate(1899, 12, 31);
    QTest::newRow("umlauts") << "Größer – Ärger" << 2 << QDate(2040, 2, 29);
}

void TestSportlerTable::boundStoreWritesTheStatementsRow()
{
    QFETCH(QString, text);
    QFETCH(int, gender);
    QFETCH(QDate, born);
    // The store binds its values; the statement text it stood for writes the same row, value and type.
    TuvoDB other;
    QVERIFY(other.open(m_dir->filePath(QStringLiteral("text.db"))));
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    QVERIFY(SportlerTable::createSportlerTable(other));
    // Club -3 also exercises a negative number in the bound row.
    Athlete a = person(text, text, -3, ATTRIBUTE_ATHLETE | ATTRIBUTE_CONTACT, Geschlecht(gender), born);
    a.Lizense = text;
    a.PLZ = a.Ort = a.Str = a.Tel = a.Email = a.Nation = a.Language = a.POC = a.EmergencyPhone = text;
    Athlete copy = a;
    QCOMPARE(a.insertInto(*m_db), 1);
    // The second database runs the statement text instead of the bound insert. Equal dumps mean
    // both paths give every column the same value and type.
    QCOMPARE(other.insert(copy.insertStatement()), 1);
    QCOMPARE(tableDump(*m_db, "sportler"), tableDump(other, "sportler"));
    QCOMPARE(tableDump(*m_db, "sportler").size(), 1);

    // Written over its row, the same again.
    a.setVorname(text + QStringLiteral(" 2"));
    a.Verein = 4;
    copy = a;
    QVERIFY(a.updateIn(*m_db));
    // The text is INSERT OR REPLACE keyed on the ID, so executing it on the other database
    // replaces that row, just as updateIn does here.
    QVERIFY(other.exec(copy.insertStatement()));
    QCOMPARE(tableDump(*m_db, "sportler"), tableDump(other, "sportler"));
}

void TestSportlerTable::insertAssignsNewId()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete a = person(QStringLiteral("Anna"), QStringLiteral("Meier"), 3, ATTRIBUTE_ATHLETE, 2, QDate(2001, 5, 17));
    const int first = a.insertInto(*m_db);
    QVERIFY(first > 0);
    QCOMPARE(a.ID, first);
    // No statement text is kept beside the record: an import holds thousands of them.
    QVERIFY(a.sqlText.isEmpty());
    // insertInto always makes a new row, even for a record that has an ID.
    const int second = a.insertInto(*m_db);
    // The second insert gets a fresh row even though the record already carries the first ID.
    QVERIFY(second > first);
    QCOMPARE(rowCount(), 2);
}

// Shows the cleaning in the statement text. ';' becomes ',', a double quote becomes an apostrophe
// that is then doubled inside the SQL literal, '&' becomes '+', and a backslash becomes '/'. Fax
// is not among the 17 values. Unlike insertInto, insertStatement also leaves its text in sqlText.
void TestSportlerTable::writeStatementHoldsCleanedValues()
{
    Athlete a = person(QStringLiteral("Jean;Luc"), QStringLiteral("O\"Brien & Co"), 3,
        ATTRIBUTE_CONTACT | ATTRIBUTE_ATHLETE, 1, QDate(1970, 1, 3));
    a.ID = 7;
    fillEveryField(a, QStringLiteral("C:\\Orte"));
    const QString expected = QStringLiteral(
        "INSERT OR REPLACE INTO sportler VALUES ( 3, 7, 216000, '10012345678', 'Jean,Luc', 'O''Brien + Co', 'm', "
        "'12345', 'C:/Orte', 'Hauptstr. 1', '0171', 'a@b.de', 'GER', 'DE', 'Mutter', '0172', 'AF' );");
    QCOMPARE(a.insertStatement(), expected);
    QCOMPARE(a.sqlText, expected);
}

// Fax is cleared before comparing because the table has no column for it. Attributes are stored as
// letters ("AR" for athlete and responsible) and gender as 'w'.
void TestSportlerTable::roundTripsEveryStoredField()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete a = person(QStringLiteral("Anna Lena"), QStringLiteral("Meier"), 3,
        ATTRIBUTE_ATHLETE | ATTRIBUTE_RESPONSIBLE, 2, QDate(2001, 5, 17));
    fillEveryField(a, QStringLiteral("Köln"));
    QVERIFY(a.insertInto(*m_db) > 0);

    Athlete read;
    QVERIFY(SportlerTable::readSportler(*m_db, read, a.ID));
    QCOMPARE(read.Fax, QString()); // persons of this table keep no fax
    a.Fax.clear();
    QVERIFY(read == a);
    QCOMPARE(cell(QStringLiteral("SELECT Attributes FROM sportler;")), QStringLiteral("AR"));
    QCOMPARE(cell(QStringLiteral("SELECT m_w FROM sportler;")), QStringLiteral("w"));
}

// Dates are stored as seconds through dateToSeconds. No date and 1970-01-01 are both stored as 0
// and read back as no date. Dates before 1970 (negative seconds) and after 2038 (past 32-bit
// seconds) must round trip.
void TestSportlerTable::birthDates_data()
{
    QTest::addColumn<QDate>("written");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("read");
    QTest::newRow("no date") << QDate() << "0" << QDate();
    QTest::newRow("1970-01-01 counts as none") << QDate(1970, 1, 1) << "0" << QDate();
    QTest::newRow("ordinary date") << QDate(2001, 5, 17) << QString::number(dateToSeconds(QDate(2001, 5, 17)))
                                   << QDate(2001, 5, 17);
    QTest::newRow("before 1970") << QDate(1950, 2, 3) << QString::number(dateToSeconds(QDate(1950, 2, 3)))
                                 << QDate(1950, 2, 3);
    QTest::newRow("after 2038") << QDate(2040, 6, 1) << QString::number(dateToSeconds(QDate(2040, 6, 1)))
                                << QDate(2040, 6, 1);
}

void TestSportlerTable::birthDates()
{
    QFETCH(QDate, written);
    QFETCH(QString, stored);
    QFETCH(QDate, read);
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete a = person(QStringLiteral("Anna"), QStringLiteral("Meier"), 3, ATTRIBUTE_ATHLETE, 2, written);
    QVERIFY(a.insertInto(*m_db) > 0);
    QCOMPARE(cell(QStringLiteral("SELECT Jahrgang FROM sportler;")), stored);
    Athlete back;
    QVERIFY(SportlerTable::readSportler(*m_db, back, a.ID));
    QCOMPARE(back.birthDate, read);
}

// Without a positive ID, updateIn refuses with DB_INVALID_INDEX and writes nothing. The default ID
// of a new record counts as missing, and so does -4.
void TestSportlerTable::updateNeedsId()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete a = person(QStringLiteral("Anna"), QStringLiteral("Meier"), 3, ATTRIBUTE_ATHLETE, 2, QDate());
    QVERIFY(!a.updateIn(*m_db));
    QCOMPARE(a.dbError, DB_INVALID_INDEX);
    QCOMPARE(rowCount(), 0);
    a.ID = -4;
    QVERIFY(!a.updateIn(*m_db));
    QCOMPARE(rowCount(), 0);
}

// Updating keeps the ID and the single row, and the changed place and attribute bits are what come
// back.
void TestSportlerTable::updateReplacesRow()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete a = person(QStringLiteral("Anna"), QStringLiteral("Meier"), 3, ATTRIBUTE_ATHLETE, 2, QDate(2001, 5, 17));
    const int id = a.insertInto(*m_db);
    a.setOrt(QStringLiteral("Bonn"));
    a.Attributes = ATTRIBUTE_COMMISSAIRE;
    QVERIFY(a.updateIn(*m_db));
    QCOMPARE(a.ID, id);
    QCOMPARE(rowCount(), 1);
    Athlete back;
    QVERIFY(SportlerTable::readSportler(*m_db, back, id));
    QCOMPARE(back.Ort, QStringLiteral("Bonn"));
    QCOMPARE(back.Attributes, quint32(ATTRIBUTE_COMMISSAIRE));
    // A record whose row was deleted meanwhile is written again under its ID.
    QVERIFY(SportlerTable::deleteSportler(*m_db, id));
    QVERIFY(a.updateIn(*m_db));
    QVERIFY(SportlerTable::readSportler(*m_db, back, id));
}

// The double quote is stored as an apostrophe. Filtering with the original text still finds the
// row, so the filter is cleaned the same way. The second person, whose surname is the word
// "Nachname", makes a filter that matched every row show up as a list size of 2.
void TestSportlerTable::doubleQuoteNameIsStoredAndFound()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete a = person(QStringLiteral("Anna"), QStringLiteral("O\"Brien"), 3, ATTRIBUTE_ATHLETE, 2, QDate());
    QVERIFY(a.insertInto(*m_db) > 0);
    person(QStringLiteral("Nachname"), QStringLiteral("Nachname"), 3, ATTRIBUTE_ATHLETE, 2, QDate()).insertInto(*m_db);
    QCOMPARE(cell(QStringLiteral("SELECT Nachname FROM sportler WHERE ID = %1;").arg(a.ID)), QStringLiteral("O'Brien"));

    Athlete filter;
    filter.setNachname(QStringLiteral("O\"Brien"));
    TuvoDBList<Athlete> list;
    QVERIFY(SportlerTable::querySportler(*m_db, list, &filter, 0, 0));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, a.ID);
    QCOMPARE(list.first().Nachname, QStringLiteral("O'Brien"));
}

// Attributes 0 selects everyone. Otherwise every requested bit must be set, so AthCom appears
// under both athletes and commissaires. Results come back in insertion order.
void TestSportlerTable::queryByAttributes_data()
{
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all persons") << quint32(0) << QStringList { "Ath", "Com", "Res", "AthCom" };
    QTest::newRow("athletes") << quint32(ATTRIBUTE_ATHLETE) << QStringList { "Ath", "AthCom" };
    QTest::newRow("commissaires") << quint32(ATTRIBUTE_COMMISSAIRE) << QStringList { "Com", "AthCom" };
    QTest::newRow("responsibles") << quint32(ATTRIBUTE_RESPONSIBLE) << QStringList { "Res" };
    QTest::newRow("athlete and commissaire")
        << quint32(ATTRIBUTE_ATHLETE | ATTRIBUTE_COMMISSAIRE) << QStringList { "AthCom" };
}

void TestSportlerTable::queryByAttributes()
{
    QFETCH(quint32, attributes);
    QFETCH(QStringList, names);
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    person(QStringLiteral("A"), QStringLiteral("Ath"), 1, ATTRIBUTE_ATHLETE, 1, QDate()).insertInto(*m_db);
    person(QStringLiteral("C"), QStringLiteral("Com"), 1, ATTRIBUTE_COMMISSAIRE, 1, QDate()).insertInto(*m_db);
    person(QStringLiteral("R"), QStringLiteral("Res"), 1, ATTRIBUTE_RESPONSIBLE, 1, QDate()).insertInto(*m_db);
    person(QStringLiteral("AC"), QStringLiteral("AthCom"), 1, ATTRIBUTE_ATHLETE | ATTRIBUTE_COMMISSAIRE, 1, QDate())
        .insertInto(*m_db);
    TuvoDBList<Athlete> list;
    QVERIFY(SportlerTable::querySportler(*m_db, list, nullptr, attributes, 0));
    QCOMPARE(surnames(list), names);
}

// Zero or empty filter fields are ignored, and the fields that are set must all match. The inserts
// are checked to get IDs 1 to 4, so ID 2 is always Huber.
void TestSportlerTable::queryByFilter_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("verein");
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty filter") << 0 << 0 << ""
                                  << "" << 0 << QStringList { "Meier", "Huber", "Meier", "Schulz" };
    QTest::newRow("by ID") << 2 << 0 << ""
                           << "" << 0 << QStringList { "Huber" };
    QTest::newRow("by club") << 0 << 5 << ""
                             << "" << 0 << QStringList { "Meier", "Huber" };
    QTest::newRow("by first name") << 0 << 0 << "Otto"
                                   << "" << 0 << QStringList { "Meier", "Schulz" };
    QTest::newRow("by surname") << 0 << 0 << ""
                                << "Meier" << 0 << QStringList { "Meier", "Meier" };
    QTest::newRow("by gender") << 0 << 0 << ""
                               << "" << 2 << QStringList { "Meier", "Huber" };
    QTest::newRow("club and first name") << 0 << 6 << "Otto"
                                         << "" << 0 << QStringList { "Meier", "Schulz" };
    QTest::newRow("everything") << 3 << 6 << "Otto"
                                << "Meier" << 1 << QStringList { "Meier" };
    QTest::newRow("no match") << 0 << 5 << "Otto"
                              << "" << 0 << QStringList {};
}

// The four people span two clubs, two genders, a shared first name and a shared surname, so each
// row picks a distinct subset.
void TestSportlerTable::queryByFilter()
{
    QFETCH(int, id);
    QFETCH(int, verein);
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(int, gender);
    QFETCH(QStringList, names);
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    QCOMPARE(
        person(QStringLiteral("Anna"), QStringLiteral("Meier"), 5, ATTRIBUTE_ATHLETE, 2, QDate()).insertInto(*m_db), 1);
    QCOMPARE(
        person(QStringLiteral("Berta"), QStringLiteral("Huber"), 5, ATTRIBUTE_ATHLETE, 2, QDate()).insertInto(*m_db),
        2);
    QCOMPARE(
        person(QStringLiteral("Otto"), QStringLiteral("Meier"), 6, ATTRIBUTE_ATHLETE, 1, QDate()).insertInto(*m_db), 3);
    QCOMPARE(person(QStringLiteral("Otto"), QStringLiteral("Schulz"), 6, ATTRIBUTE_COMMISSAIRE, 1, QDate())
                 .insertInto(*m_db),
        4);
    Athlete filter;
    filter.ID = id;
    filter.Verein = verein;
    filter.setVorname(vorname);
    filter.setNachname(nachname);
    filter.gender = gender;
    TuvoDBList<Athlete> list;
    QVERIFY(SportlerTable::querySportler(*m_db, list, &filter, 0, 0));
    QCOMPARE(surnames(list), names);
}

// Order 1 sorts by surname, 2 by club (Zander 1, Meier 5, Albers 9) and 3 by birth date. Order 0
// and the unknown code 4 both leave insertion order.
void TestSportlerTable::sortOrders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << 0 << QStringList { "Meier", "Albers", "Zander" };
    QTest::newRow("by surname") << 1 << QStringList { "Albers", "Meier", "Zander" };
    QTest::newRow("by club") << 2 << QStringList { "Zander", "Meier", "Albers" };
    QTest::newRow("by birth date") << 3 << QStringList { "Albers", "Zander", "Meier" };
    QTest::newRow("unknown order") << 4 << QStringList { "Meier", "Albers", "Zander" };
}

void TestSportlerTable::sortOrders()
{
    QFETCH(int, order);
    QFETCH(QStringList, names);
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    person(QStringLiteral("Anna"), QStringLiteral("Meier"), 5, ATTRIBUTE_ATHLETE, 2, QDate(2005, 1, 2))
        .insertInto(*m_db);
    person(QStringLiteral("Anna"), QStringLiteral("Albers"), 9, ATTRIBUTE_ATHLETE, 2, QDate(1960, 1, 2))
        .insertInto(*m_db);
    person(QStringLiteral("Anna"), QStringLiteral("Zander"), 1, ATTRIBUTE_ATHLETE, 2, QDate(1990, 1, 2))
        .insertInto(*m_db);
    TuvoDBList<Athlete> list;
    QVERIFY(SportlerTable::querySportler(*m_db, list, nullptr, ATTRIBUTE_ATHLETE, order));
    QCOMPARE(surnames(list), names);
}

// A club filter becomes a WHERE on Verein followed by the ORDER BY for the chosen code. The
// attribute filter is a LIKE on the letter column, and for athletes it is "%A%".
void TestSportlerTable::queryStatementOfClubFilter_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("statement");
    QTest::newRow("none") << 0 << "SELECT * FROM sportler WHERE Verein = 5;";
    QTest::newRow("surname") << 1 << "SELECT * FROM sportler WHERE Verein = 5 ORDER BY Nachname;";
    QTest::newRow("club") << 2 << "SELECT * FROM sportler WHERE Verein = 5 ORDER BY Verein;";
    QTest::newRow("birth date") << 3 << "SELECT * FROM sportler WHERE Verein = 5 ORDER BY Jahrgang;";
}

void TestSportlerTable::queryStatementOfClubFilter()
{
    QFETCH(int, order);
    QFETCH(QString, statement);
    Athlete filter;
    filter.Verein = 5;
    QCOMPARE(SportlerTable::queryStatement(&filter, 0, order), statement);
    QCOMPARE(SportlerTable::queryStatement(nullptr, ATTRIBUTE_ATHLETE, 0),
        QStringLiteral("SELECT * FROM sportler WHERE Attributes LIKE '%A%';"));
}

// Without a table the query fails and also empties a list that already held an entry.
void TestSportlerTable::failedQueryLeavesListEmpty()
{
    TuvoDBList<Athlete> list;
    list.append(Athlete());
    QVERIFY(!SportlerTable::querySportler(*m_db, list, nullptr, 0, 0)); // no table
    QVERIFY(list.isEmpty());
}

// Reading a missing ID, 0 or -1 fails and leaves every field of the record as it was. A successful
// read overwrites them, ID included.
void TestSportlerTable::readNeedsExactlyOneRow()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete stored = person(QStringLiteral("Anna"), QStringLiteral("Meier"), 5, ATTRIBUTE_ATHLETE, 2, QDate());
    QVERIFY(stored.insertInto(*m_db) > 0);
    Athlete record = person(QStringLiteral("Otto"), QStringLiteral("Huber"), 1, ATTRIBUTE_RESPONSIBLE, 1, QDate());
    record.ID = 77;
    const Athlete before = record;
    QVERIFY(!SportlerTable::readSportler(*m_db, record, stored.ID + 1));
    QVERIFY(record == before);
    QVERIFY(!SportlerTable::readSportler(*m_db, record, 0));
    QVERIFY(!SportlerTable::readSportler(*m_db, record, -1));
    QVERIFY(record == before);
    QVERIFY(SportlerTable::readSportler(*m_db, record, stored.ID));
    QCOMPARE(record.Vorname, QStringLiteral("Anna"));
    QCOMPARE(record.ID, stored.ID);
}

void TestSportlerTable::deleteSportler()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    // A row under ID 0 shows that ID 0 runs no statement at all.
    QVERIFY(m_db->exec("INSERT INTO sportler (Verein, ID, Vorname) VALUES (1, 0, 'Null');"));
    Athlete a = person(QStringLiteral("Anna"), QStringLiteral("Meier"), 5, ATTRIBUTE_ATHLETE, 2, QDate());
    QVERIFY(a.insertInto(*m_db) > 0);
    // Refused even though a row with ID 0 exists, and the count shows nothing was deleted.
    QVERIFY(!SportlerTable::deleteSportler(*m_db, 0));
    QCOMPARE(rowCount(), 2);
    QVERIFY(SportlerTable::deleteSportler(*m_db, a.ID));
    QCOMPARE(rowCount(), 1);
}

void TestSportlerTable::removeAllSportler()
{
    announceSqlFailures();
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    person(QStringLiteral("Anna"), QStringLiteral("Meier"), 5, ATTRIBUTE_ATHLETE, 2, QDate()).insertInto(*m_db);
    person(QStringLiteral("Otto"), QStringLiteral("Huber"), 5, ATTRIBUTE_ATHLETE, 1, QDate()).insertInto(*m_db);
    // The rows are removed inside a transaction.
    QVERIFY(SportlerTable::removeAllSportler(*m_db));
    QCOMPARE(rowCount(), 0);
    // The transaction was closed: later writes work.
    QVERIFY(
        person(QStringLiteral("Eva"), QStringLiteral("Lang"), 5, ATTRIBUTE_ATHLETE, 2, QDate()).insertInto(*m_db) > 0);
    QVERIFY(m_db->exec("DROP TABLE sportler;"));
    // The delete now fails because the table is gone.
    QVERIFY(!SportlerTable::removeAllSportler(*m_db));
    // SQLite refuses BEGIN inside an open transaction, so this succeeds only if the failed run
    // above closed its transaction.
    QVERIFY(m_db->exec("BEGIN TRANSACTION check_closed; COMMIT TRANSACTION check_closed;"));
}

// A short row fills only the columns it has and leaves the rest at their defaults, and the first
// name is trimmed. A Jahrgang of 1987 is read as a year (1 January), while 3000 is read as
// seconds.
void TestSportlerTable::shortAndLongRows()
{
    const Athlete shortRow = SportlerTable::fromRow({ "5", "9", "1987", "L", " Anna ", "Meier" });
    QCOMPARE(shortRow.Verein, 5);
    QCOMPARE(shortRow.ID, 9);
    QCOMPARE(shortRow.birthDate, QDate(1987, 1, 1));
    QCOMPARE(shortRow.Vorname, QStringLiteral("Anna"));
    QCOMPARE(shortRow.gender, 0);
    QVERIFY(shortRow.Nation.isEmpty());
    QCOMPARE(shortRow.Attributes, quint32(0));

    // An 18th column is ignored, and "CR" gives the commissaire and responsible bits.
    QStringList longRow { "1", "2", "3000", "", "A", "B", "w", "", "", "", "", "", "GER", "", "", "", "CR", "extra" };
    const Athlete a = SportlerTable::fromRow(longRow);
    QCOMPARE(a.birthDate, secondsToDate(3000));
    QCOMPARE(a.gender, 2);
    QCOMPARE(a.Nation, QStringLiteral("GER"));
    QCOMPARE(a.Attributes, quint32(ATTRIBUTE_COMMISSAIRE | ATTRIBUTE_RESPONSIBLE));
    longRow[2] = QStringLiteral("0");
    QVERIFY(!SportlerTable::fromRow(longRow).birthDate.isValid());
    // The far ends of the column's range are no date, and no overflow either.
    longRow[2] = QStringLiteral("-9223372036854775808");
    QVERIFY(!SportlerTable::fromRow(longRow).birthDate.isValid());
    longRow[2] = QStringLiteral("9223372036854775807");
    QVERIFY(!SportlerTable::fromRow(longRow).birthDate.isValid());
}

// Builds the old 12-column layout with NULL IDs, so SQLite assigns them, and Jahrgang holding
// plain years. createSportlerTable must add the five newer columns, mark every existing person as
// an athlete and show exactly one information box with this title, icon, button and text.
void TestSportlerTable::upgradesOldTableOnce()
{
    QVERIFY(m_db->exec("CREATE TABLE sportler ( Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,"
                       "Lizense VARCHAR(12),Vorname VARCHAR(32),Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),"
                       "Ort VARCHAR(32),Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64) ) ;"));
    QVERIFY(m_db->exec("INSERT INTO sportler VALUES (1, NULL, 1987, '', 'Anna', 'Meier', 'w', '', '', '', '', '');"));
    QVERIFY(m_db->exec("INSERT INTO sportler VALUES (1, NULL, 1990, '', 'Otto', 'Huber', 'm', '', '', '', '', '');"));

    RecordingResponder responder;
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    QCOMPARE(responder.count(), 1);
    QCOMPARE(responder.last().title, QStringLiteral("Sportler Daten"));
    QCOMPARE(responder.last().icon, MessageBox::Information);
    QCOMPARE(responder.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
    QCOMPARE(responder.last().text,
        QStringLiteral("Das Datenfeld <b>Sportler</b> wurde verallgemeinert und wird als <b>Personen</b> auch "
                       "für Kommissäre und Verantwortliche genutzt.<p>Alle bisher gespeicherten Personen werden "
                       "jetzt als <b>Sportler</b> gekennzeichnet.<p>Bitte ergänzen Sie selbständig die "
                       "Kennzeichnung als Kommissär und/oder Verantworlicher.<br>Weitere Hinweise finden Sie in "
                       "der Hilfe."));

    QueryResult columns;
    QVERIFY(m_db->getColumns("sportler", columns));
    QCOMPARE(columns.names.mid(12), (QStringList { "Nation", "Language", "POC", "EmergencyPhone", "Attributes" }));
    TuvoDBList<Athlete> list;
    QVERIFY(SportlerTable::querySportler(*m_db, list, nullptr, ATTRIBUTE_ATHLETE, 1));
    QCOMPARE(surnames(list), (QStringList { "Huber", "Meier" }));
    // The old year 1987 is read back as 1 January of that year. Sorting by surname puts Meier
    // second.
    QCOMPARE(list.at(1).birthDate, QDate(1987, 1, 1));

    // The new persons written afterwards are not touched by a second run.
    Athlete r = person(QStringLiteral("Eva"), QStringLiteral("Lang"), 1, ATTRIBUTE_RESPONSIBLE, 2, QDate());
    QVERIFY(r.insertInto(*m_db) > 0);
    // A second run shows no further box and leaves the responsible person added afterwards as "R",
    // not marked as an athlete.
    QVERIFY(SportlerTable::upgradeSportlerTable(*m_db));
    QCOMPARE(responder.count(), 1);
    QCOMPARE(cell(QStringLiteral("SELECT Attributes FROM sportler WHERE ID = %1;").arg(r.ID)), QStringLiteral("R"));
}

// Here only Attributes is missing from a 16-column table. The upgrade adds just that column, which
// gives 17, marks the row "A" and still shows one box.
void TestSportlerTable::upgradeOfTableWithoutAttributesOnly()
{
    QVERIFY(m_db->exec("CREATE TABLE sportler ( Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,"
                       "Lizense VARCHAR(12),Vorname VARCHAR(32),Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),"
                       "Ort VARCHAR(32),Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64),Nation VARCHAR (4),"
                       "Language VARCHAR (32),POC VARCHAR (32),EmergencyPhone VARCHAR (32) ) ;"));
    QVERIFY(m_db->exec("INSERT INTO sportler VALUES (1, NULL, 0, '', 'Anna', 'Meier', 'w', '', '', '', '', '', "
                       "'GER', '', '', '');"));
    RecordingResponder responder;
    QVERIFY(SportlerTable::upgradeSportlerTable(*m_db));
    QCOMPARE(responder.count(), 1);
    QueryResult columns;
    QVERIFY(m_db->getColumns("sportler", columns));
    QCOMPARE(columns.names.size(), 17);
    QCOMPARE(cell(QStringLiteral("SELECT Attributes FROM sportler;")), QStringLiteral("A"));
}

void TestSportlerTable::statementsStayOutOfTheLogUnlessAsked()
{
    QVERIFY(SportlerTable::createSportlerTable(*m_db));
    Athlete filter;
    filter.setNachname(QStringLiteral("Zwiebelmeier"));
    // Swaps in the recording handler only for the query and restores the previous one afterwards.
    // A failed query returns "query failed", so it cannot pass the check that the name is absent.
    const auto query = [this, &filter] {
        QStringList messages;
        logged = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        TuvoDBList<Athlete> list;
        const bool read = SportlerTable::querySportler(*m_db, list, &filter, 0, 0);
        qInstallMessageHandler(previous);
        logged = nullptr;
        return read ? messages.join(QLatin1Char('\n')) : QStringLiteral("query failed");
    };

    // A searched name is personal data: by default the statement is not logged.
    const QString quiet = query();
    QVERIFY2(!quiet.contains(QStringLiteral("Zwiebelmeier")), qPrintable(quiet));
    QVERIFY(!quiet.contains(QStringLiteral("query failed")));

    // Asked for, the statements come through the SQL category.
    QLoggingCategory::setFilterRules(QStringLiteral("zelmo.sql.debug=true"));
    const QString loud = query();
    QLoggingCategory::setFilterRules(QString());
    QVERIFY2(loud.contains(QStringLiteral("Zwiebelmeier")), qPrintable(loud));
    QVERIFY2(!query().contains(QStringLiteral("Zwiebelmeier")), "the rule was reset");
}

ZELMO_TEST_MAIN(TestSportlerTable)
#include "tst_SportlerTable.moc"
