/*
 * Tests the TuvoProps key/value store, a single shared instance, against a TuvoDB file in a fresh
 * temporary folder for each test. init opens props.ldb and attaches it, and cleanup detaches the
 * store before the database is destroyed. Because several tests call setDB themselves, attach and
 * detach must be paired with care. Each test writes and reads through the store and checks the
 * table directly with rowsFor. The free setting functions, such as the decimal separator, header
 * values and joint-start flags, are checked through the same store, both with and without a
 * database. Data-driven tests pair a _data function with QFETCH.
 */
#include "LockedFile.h"
#include "ZelmoTest.h"

#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

class TestTuvoProps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsWithoutDatabase();
    void attachingCreatesTable();
    void secondWriteUpdatesTheOneRow();
    void nullValueDeletesEveryRow();
    void quotesRoundTrip_data();
    void quotesRoundTrip();
    void keyEqualToColumnNameIsText();
    void getIntOfEmptyOrNonNumber();
    void getBoolIsTrueOnlyForOne();
    void setStringCutsOnCharacterBoundary_data();
    void setStringCutsOnCharacterBoundary();
    void failedWriteRollsBack();
    void writeProtectedFileRefusesWrites();
    void namedSettings();
    void numberKeysAndTheirDefaults_data();
    void numberKeysAndTheirDefaults();
    void textKeysAndTheirDefaults_data();
    void textKeysAndTheirDefaults();
    void musicFileKeyPerTeam();
    void jointStartDefaultsPerDiscipline_data();
    void jointStartDefaultsPerDiscipline();
    void imagesRoundTrip();
    void headerLogoFromWorkingFolder();
    void destroyedFileDetachesItself();
    void keptSeparatorFollowsTheStoreAndTheOpen_data();
    void keptSeparatorFollowsTheStoreAndTheOpen();

private:
    int rowsFor(const QString &key);
    /** A second data file whose stored separator is ':', written without the store. */
    QString otherFile();

    // Holds the folder for props.ldb and other.ldb; it must outlive m_db, whose file lies inside
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The database the store is attached to during a test; some tests reset it early or reopen it
    // on another file.
    std::unique_ptr<TuvoDB> m_db;
};

void TestTuvoProps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<TuvoDB>();
    // False opens the file writable; writeProtectedFileRefusesWrites passes true to get a
    // read-only object.
    QVERIFY(m_db->open(m_dir->filePath(QStringLiteral("props.ldb")), false));
    // Attaching is what creates the TuvoProps table, as attachingCreatesTable checks.
    TuvoProps::instance()->setDB(m_db.get());
}

void TestTuvoProps::cleanup()
{
    // The store outlives every test: detach it before its database goes away.
    TuvoProps::instance()->setDB(nullptr);
    // The database goes first, then the folder that holds its file.
    m_db.reset();
    m_dir.reset();
}

// Counts the rows stored for a key by a direct SELECT, bypassing the store. It returns -1 if the
// select fails, for example when the table is missing, and 0 if the key has no rows. sqlQuote lets
// keys containing apostrophes be looked up.
int TestTuvoProps::rowsFor(const QString &key)
{
    QueryResult result;
    if (!m_db->select(QStringLiteral("SELECT value FROM TuvoProps WHERE key = %1;").arg(sqlQuote(key)), result))
        return -1;
    return result.rowCount();
}

QString TestTuvoProps::otherFile()
{
    // Builds a second file whose table has the same two columns the store creates, with ':' as its
    // one row. It returns an empty path on failure so that the caller's open fails. The local
    // TuvoDB is destroyed on return, before the caller reopens the path.
    const QString path = m_dir->filePath(QStringLiteral("other.ldb"));
    TuvoDB other;
    if (!other.open(path, false)
        || !other.exec("CREATE TABLE TuvoProps ( key VARCHAR(64), value VARCHAR(1024));"
                       "INSERT INTO TuvoProps VALUES ('DEZIMALSEPARATION', ':');"))
        return QString();
    return path;
}

void TestTuvoProps::defaultsWithoutDatabase()
{
    // The store is detached first, so every getter must answer its default with found false.
    TuvoProps *props = TuvoProps::instance();
    props->setDB(nullptr);
    bool found = true;
    QCOMPARE(props->getString("LANGUAGE", "DE", &found), QStringLiteral("DE"));
    QVERIFY(!found);
    QVERIFY(props->getString("STYLE").isNull());
    QCOMPARE(props->getInt("TOOLTIP", 1), 1);
    QVERIFY(!props->getBool("ClockSoundOn"));
    found = true;
    QVERIFY(props->getImage("HEADER_LOGO_0", &found).isNull());
    QVERIFY(!found);

    // With no database, every setter fails and no transaction is counted.
    const int writes = props->transactionCount();
    QVERIFY(!props->setInt("TOOLTIP", 0));
    QVERIFY(!props->setString("STYLE", QStringLiteral("Fusion")));
    QVERIFY(!props->setValue("LANGUAGE", "EN"));
    QVERIFY(!props->setImage("HEADER_LOGO_0", QImage(2, 2, QImage::Format_RGB32)));
    // Called directly, the store has nothing to write to; a delete of a missing key needs nothing.
    QVERIFY(!props->storeValue("LANGUAGE", "EN"));
    QVERIFY(props->storeValue("LANGUAGE", nullptr));
    QCOMPARE(props->transactionCount(), writes);

    // Without a database the setter stores nothing, so the read gives the default ',' rather than
    // '.'.
    setDezimalTrenner('.');
    QCOMPARE(getDezimalTrenner(), ',');
    // The joint-start default is false for discipline 1 and true for 2;
    // jointStartDefaultsPerDiscipline covers more numbers.
    QVERIFY(!isStartgemeinschaftAllowed(1));
    QVERIFY(isStartgemeinschaftAllowed(2));
    QCOMPARE(getDefaultClub(), 0);
    QVERIFY(!getHeaderLayout());
    QCOMPARE(getHeaderContent(), 7);
    QVERIFY(getBannerLayout());
    QCOMPARE(getHeaderMaxHeight(), 64);
    QVERIFY(!getNameFormat());
    QVERIFY(!isSurnameFirst());
}

void TestTuvoProps::attachingCreatesTable()
{
    QVERIFY(m_db->tableExists(QStringLiteral("TuvoProps")));
    QueryResult result;
    QVERIFY(m_db->getColumns("TuvoProps", result));
    QCOMPARE(result.names, QStringList({ "key", "value" }));
    // The value column holds at most 1024 characters; setStringCutsOnCharacterBoundary depends on
    // this width.
    QCOMPARE(result.types, QStringList({ "VARCHAR(64)", "VARCHAR(1024)" }));
    // Attaching again keeps what is stored.
    QVERIFY(TuvoProps::instance()->setInt("DEFAULT_CLUB", 5));
    // Attaching the same database again must not clear or recreate the table: DEFAULT_CLUB still
    // reads 5.
    TuvoProps::instance()->setDB(m_db.get());
    QCOMPARE(getDefaultClub(), 5);
}

void TestTuvoProps::secondWriteUpdatesTheOneRow()
{
    TuvoProps *props = TuvoProps::instance();
    // Two writes count as exactly two transactions and leave one row, so the second write is an
    // update, not another insert.
    const int before = props->transactionCount();
    QVERIFY(props->setInt("DEFAULT_CLUB", 12));
    QVERIFY(props->setInt("DEFAULT_CLUB", 34));
    QCOMPARE(props->transactionCount(), before + 2);
    QCOMPARE(rowsFor(QStringLiteral("DEFAULT_CLUB")), 1);
    bool found = false;
    QCOMPARE(props->getInt("DEFAULT_CLUB", 0, &found), 34);
    QVERIFY(found);
    QCOMPARE(getDefaultClub(), 34);
}

void TestTuvoProps::nullValueDeletesEveryRow()
{
    TuvoProps *props = TuvoProps::instance();
    const int before = props->transactionCount();
    // A missing key: nothing to delete, no statement run.
    QVERIFY(props->storeValue("MISSING", nullptr));
    QCOMPARE(props->transactionCount(), before);

    // Inserted directly, because the store itself never writes two rows for one key. A null value
    // must remove both STYLE rows in a single transaction and leave OTHER alone.
    QVERIFY(m_db->exec("INSERT INTO TuvoProps VALUES ('STYLE', 'a'); INSERT INTO TuvoProps VALUES ('STYLE', 'b');"
                       "INSERT INTO TuvoProps VALUES ('OTHER', 'c');"));
    QCOMPARE(rowsFor(QStringLiteral("STYLE")), 2);
    QVERIFY(props->setValue("STYLE", nullptr));
    QCOMPARE(props->transactionCount(), before + 1);
    QCOMPARE(rowsFor(QStringLiteral("STYLE")), 0);
    QCOMPARE(rowsFor(QStringLiteral("OTHER")), 1);
    bool found = true;
    QCOMPARE(props->getString("STYLE", "none", &found), QStringLiteral("none"));
    QVERIFY(!found);
}

void TestTuvoProps::quotesRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Each row puts apostrophes, double quotes, backslashes, semicolons or SQL text into the key
    // or value; all must come back unchanged.
    QTest::newRow("apostrophe") << "music_O'Neil"
                                << "/musik/O'Neil's Kür.mp3";
    QTest::newRow("double quotes and cleaning characters") << "STYLE"
                                                           << "\"Fusion\"; a&b \\ c";
    QTest::newRow("sql in value") << "MELDE_IMPORT_PATH"
                                  << "x'); DROP TABLE TuvoProps; --";
}

void TestTuvoProps::quotesRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Kept in a local so that the const char pointers passed below stay valid while they are used.
    const QByteArray keyBytes = key.toUtf8();
    QVERIFY(TuvoProps::instance()->setString(keyBytes.constData(), value));
    QCOMPARE(TuvoProps::instance()->getString(keyBytes.constData()), value);
    // Written a second time it goes through the update.
    QVERIFY(TuvoProps::instance()->setString(keyBytes.constData(), value + QLatin1Char('\'')));
    QCOMPARE(TuvoProps::instance()->getString(keyBytes.constData()), value + QLatin1Char('\''));
    QCOMPARE(rowsFor(key), 1);
    // The table still exists, so the SQL text in the value was stored as text and not run.
    QVERIFY(m_db->tableExists(QStringLiteral("TuvoProps")));
}

void TestTuvoProps::keyEqualToColumnNameIsText()
{
    TuvoProps *props = TuvoProps::instance();
    QVERIFY(props->setValue("LANGUAGE", "EN"));
    // Read as a column name, "key" would match every row.
    bool found = true;
    QCOMPARE(props->getString("key", "none", &found), QStringLiteral("none"));
    QVERIFY(!found);
    QVERIFY(props->setValue("key", "value"));
    QCOMPARE(props->getString("key"), QStringLiteral("value"));
    QCOMPARE(props->getString("LANGUAGE"), QStringLiteral("EN"));
    QCOMPARE(rowsFor(QStringLiteral("key")), 1);
}

void TestTuvoProps::getIntOfEmptyOrNonNumber()
{
    TuvoProps *props = TuvoProps::instance();
    // An empty stored value counts as found but does not parse, so the default 5 is returned.
    QVERIFY(props->setValue("WertungKeyMap", ""));
    bool found = false;
    QCOMPARE(props->getInt("WertungKeyMap", 5, &found), 5);
    QVERIFY(found);
    // A non-number gives 0, not the default; only an empty value falls back to the default.
    QVERIFY(props->setValue("WertungKeyMap", "abc"));
    QCOMPARE(props->getInt("WertungKeyMap", 5), 0);
    // A null QString is stored as an empty text, so the default "x" is not returned.
    QVERIFY(props->setString("WertungKeyMap", QString()));
    QCOMPARE(props->getString("WertungKeyMap", "x"), QString(""));
    QCOMPARE(props->getInt("ClockUseWav", 3, &found), 3);
    QVERIFY(!found);
}

void TestTuvoProps::getBoolIsTrueOnlyForOne()
{
    TuvoProps *props = TuvoProps::instance();
    // The key is unset, so the default true is returned.
    QVERIFY(props->getBool("ClockSoundOn", true));
    QVERIFY(props->setBool("ClockSoundOn", true));
    QVERIFY(props->getBool("ClockSoundOn"));
    // Only a stored 1 reads as true: 2 gives false even with a true default.
    QVERIFY(props->setInt("ClockSoundOn", 2));
    QVERIFY(!props->getBool("ClockSoundOn", true));
}

void TestTuvoProps::setStringCutsOnCharacterBoundary_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("storedBytes");
    // Every row expects at most 1023 bytes, cut back to the last whole UTF-8 character. For
    // example, 1000 two-byte characters give 2000 bytes, and 1023 would split one, so 1022 are
    // kept. "a" plus 700 three-byte characters keeps 1 + 3 * 340 = 1021 bytes. "Kür" is 1 + 2 + 1
    // = 4 bytes and is not cut.
    QTest::newRow("ascii") << QString(2000, QLatin1Char('a')) << 1023;
    QTest::newRow("two-byte characters") << QString(1000, QChar(0xE4)) << 1022;
    QTest::newRow("two-byte after one ascii") << QLatin1String("a") + QString(999, QChar(0xE4)) << 1023;
    QTest::newRow("three-byte characters") << QString(700, QChar(0x20AC)) << 1023;
    QTest::newRow("three-byte after one ascii") << QLatin1String("a") + QString(700, QChar(0x20AC)) << 1021;
    QTest::newRow("short") << QString::fromUtf8("Kür") << 4;
}

void TestTuvoProps::setStringCutsOnCharacterBoundary()
{
    QFETCH(QString, value);
    QFETCH(int, storedBytes);
    QVERIFY(TuvoProps::instance()->setString("MELDE_IMPORT_PATH", value));
    const QString stored = TuvoProps::instance()->getString("MELDE_IMPORT_PATH");
    const QByteArray bytes = stored.toUtf8();
    // Checks the length, that the stored text is a prefix of the original bytes, and that no
    // replacement character appears, as it would if a character had been split.
    QCOMPARE(bytes.size(), storedBytes);
    QCOMPARE(bytes, value.toUtf8().left(storedBytes));
    QVERIFY(!stored.contains(QChar(QChar::ReplacementCharacter)));
}

void TestTuvoProps::failedWriteRollsBack()
{
    TuvoProps *props = TuvoProps::instance();
    QVERIFY(props->setInt("HEADER_CONTENT", 3));
    // With the table renamed, the store cannot look up the key's rows, so the next write fails.
    QVERIFY(m_db->exec("ALTER TABLE TuvoProps RENAME TO kept;"));

    const int before = props->transactionCount();
    QVERIFY(!props->setInt("HEADER_CONTENT", 4));
    // The rows of the key could not be looked up: nothing was written.
    QCOMPARE(props->transactionCount(), before);
    QVERIFY(m_db->errorText().contains(QStringLiteral("no such table")));
    // No transaction is left open after the failure.
    QVERIFY(!m_db->inTransaction());
    // The read still answers the previously written 3 while the table is missing.
    QCOMPARE(getHeaderContent(), 3);

    // The transaction was rolled back: the file takes the next write.
    QVERIFY(m_db->exec("ALTER TABLE kept RENAME TO TuvoProps;"));
    // The write succeeds again once the table is back, so nothing from the failed attempt blocks
    // the file.
    QVERIFY(props->setInt("HEADER_CONTENT", 5));
    QCOMPARE(getHeaderContent(), 5);
}

void TestTuvoProps::writeProtectedFileRefusesWrites()
{
    QVERIFY(TuvoProps::instance()->setInt("HEADER_MAX_HEIGHT", 80));
    // A read-only file is accepted only with a Descriptor row.
    QVERIFY(m_db->setMagic(1));
    // A second, read-only object on the same file; the store is attached to it in place of m_db.
    TuvoDB readOnly;
    QVERIFY(readOnly.open(m_dir->filePath(QStringLiteral("props.ldb")), true));
    TuvoProps::instance()->setDB(&readOnly);
    QCOMPARE(getHeaderMaxHeight(), 80);
    // The write is refused with the protected-access error text, and the stored 80 stays.
    QVERIFY(!TuvoProps::instance()->setInt("HEADER_MAX_HEIGHT", 90));
    QCOMPARE(readOnly.errorText(), TuvoDB::errorText(DB_ACCESS_PROTECTED));
    QCOMPARE(getHeaderMaxHeight(), 80);
    // Detached before the local readOnly is destroyed at the end of this test.
    TuvoProps::instance()->setDB(nullptr);
}

void TestTuvoProps::namedSettings()
{
    // Defaults with a database but without stored values.
    QCOMPARE(getDezimalTrenner(), ',');
    QVERIFY(!isStartgemeinschaftAllowed(1));
    QVERIFY(isStartgemeinschaftAllowed(4));
    QVERIFY(getBannerLayout());
    QCOMPARE(getHeaderContent(), 7);

    setDezimalTrenner('.');
    QCOMPARE(getDezimalTrenner(), '.');
    QCOMPARE(TuvoProps::instance()->getString("DEZIMALSEPARATION"), QStringLiteral("."));

    setNameFormat(1);
    QVERIFY(isSurnameFirst());
    QCOMPARE(TuvoProps::instance()->getInt("NAMEFORMAT"), 1);
    setNameFormat(0);
    QVERIFY(!isSurnameFirst());
    // A direct setInt does not change what isSurnameFirst answers; only the next getNameFormat
    // call brings the stored 1 into it.
    QVERIFY(TuvoProps::instance()->setInt("NAMEFORMAT", 1));
    QVERIFY(!isSurnameFirst());
    QVERIFY(getNameFormat());
    QVERIFY(isSurnameFirst());
    setNameFormat(0);

    setStartgemeinschaftAllowed(1, true);
    setStartgemeinschaftAllowed(2, false);
    QVERIFY(isStartgemeinschaftAllowed(1));
    QVERIFY(!isStartgemeinschaftAllowed(2));
    // Disallowing a discipline stores 0 under STARTGEMEINSCHAFT_ followed by its number, so the
    // default 9 is not returned.
    QCOMPARE(TuvoProps::instance()->getInt("STARTGEMEINSCHAFT_2", 9), 0);

    // A stored 2 reads back as false and 1 as true.
    setHeaderLayout(2);
    QVERIFY(!getHeaderLayout());
    setHeaderLayout(1);
    QVERIFY(getHeaderLayout());
    setBannerLayout(0);
    QVERIFY(!getBannerLayout());
    setHeaderMaxHeight(100);
    QCOMPARE(getHeaderMaxHeight(), 100);
    setHeaderContent(0);
    QCOMPARE(getHeaderContent(), 0);
    setDefaultClub(17);
    QCOMPARE(getDefaultClub(), 17);
}

namespace {

// The keys in the order of the rows below.
const TuvoProps::IntKey *const numberKeys[] = { &TuvoProps::Tooltip, &TuvoProps::NameFormat, &TuvoProps::WertungKeyMap,
    &TuvoProps::ClockSoundOn, &TuvoProps::ClockUseWav, &TuvoProps::DefaultClub, &TuvoProps::HeaderLayout,
    &TuvoProps::HeaderContent, &TuvoProps::BannerLayout, &TuvoProps::HeaderMaxHeight };
// Indexed by the index column of textKeysAndTheirDefaults_data, from Style at 0 to MeldeImportPath
// at 4; the order must match those rows.
const TuvoProps::TextKey *const textKeys[] = { &TuvoProps::Style, &TuvoProps::DezimalSeparation, &TuvoProps::Language,
    &TuvoProps::FbsLanguage, &TuvoProps::MeldeImportPath };

} // namespace

void TestTuvoProps::numberKeysAndTheirDefaults_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("defaultValue");
    // Columns: index into numberKeys, the key name stored in the table, and the default returned
    // when no row exists.
    QTest::newRow("tool tips") << 0 << "TOOLTIP" << 1;
    QTest::newRow("name format") << 1 << "NAMEFORMAT" << 0;
    QTest::newRow("key map") << 2 << "WertungKeyMap" << 0;
    QTest::newRow("clock sound") << 3 << "ClockSoundOn" << 0;
    QTest::newRow("clock sound files") << 4 << "ClockUseWav" << 0;
    QTest::newRow("club of a new person") << 5 << "DEFAULT_CLUB" << 0;
    QTest::newRow("header layout") << 6 << "HEADER_LAYOUT" << 0;
    QTest::newRow("header content") << 7 << "HEADER_CONTENT" << 7;
    QTest::newRow("banner layout") << 8 << "BANNER_LAYOUT" << 1;
    QTest::newRow("header height") << 9 << "HEADER_MAX_HEIGHT" << 64;
}

void TestTuvoProps::numberKeysAndTheirDefaults()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, defaultValue);
    const TuvoProps::IntKey &key = *numberKeys[index];
    TuvoProps *props = TuvoProps::instance();
    // Confirms that the key object carries the same name as the string written to the table.
    QCOMPARE(QString::fromLatin1(key.name), name);
    bool found = true;
    QCOMPARE(props->getInt(key, &found), defaultValue);
    QVERIFY(!found);
    // getBool is true only where the default is 1, which holds for TOOLTIP and BANNER_LAYOUT.
    QCOMPARE(props->getBool(key), defaultValue == 1);

    QVERIFY(props->setInt(key, 5));
    QCOMPARE(rowsFor(name), 1);
    // The key object and its plain name reach the same row.
    QCOMPARE(props->getInt(name.toLatin1().constData(), -1), 5);
    QCOMPARE(props->getInt(key, &found), 5);
    QVERIFY(found);
    // A stored 5 is not 1, so it reads as false.
    QVERIFY(!props->getBool(key));
    QVERIFY(props->setBool(key, true));
    QVERIFY(props->getBool(key));

    // After detaching, the default comes back even though the file still holds a row. cleanup's
    // second detach finds nothing attached.
    props->setDB(nullptr);
    QCOMPARE(props->getInt(key), defaultValue);
    QVERIFY(!props->setInt(key, 3));
}

void TestTuvoProps::textKeysAndTheirDefaults_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultValue");
    QTest::newRow("style") << 0 << "STYLE"
                           << "";
    QTest::newRow("decimal separator") << 1 << "DEZIMALSEPARATION"
                                       << ",";
    QTest::newRow("language") << 2 << "LANGUAGE"
                              << "DE";
    QTest::newRow("fallback language") << 3 << "FBS_LANGUAGE"
                                       << "de";
    QTest::newRow("import folder") << 4 << "MELDE_IMPORT_PATH"
                                   << "";
}

void TestTuvoProps::textKeysAndTheirDefaults()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, defaultValue);
    const TuvoProps::TextKey &key = *textKeys[index];
    TuvoProps *props = TuvoProps::instance();
    QCOMPARE(QString::fromLatin1(key.name), name);
    bool found = true;
    QCOMPARE(props->getString(key, &found), defaultValue);
    QVERIFY(!found);

    // Contains an apostrophe, double quotes and non-ASCII letters, so quoting and encoding are
    // both exercised through the key objects.
    const QString value = QStringLiteral("/home/trainer/Kunstrad/O'Neil \"Süd\"");
    QVERIFY(props->setString(key, value));
    QCOMPARE(rowsFor(name), 1);
    QCOMPARE(props->getString(name.toLatin1().constData()), value);
    QCOMPARE(props->getString(key, &found), value);
    QVERIFY(found);

    props->setDB(nullptr);
    QCOMPARE(props->getString(key), defaultValue);
    QVERIFY(!props->setString(key, value));
}

void TestTuvoProps::musicFileKeyPerTeam()
{
    TuvoProps *props = TuvoProps::instance();
    // musicKey puts "music_" before the name and keeps spaces, slashes, colons and apostrophes as
    // they are, in UTF-8.
    QCOMPARE(TuvoProps::musicKey(QStringLiteral("Anna Meier")), QByteArray("music_Anna Meier"));
    const QByteArray team = TuvoProps::musicKey(QStringLiteral("SG: RV Süd / 'Ost'"));
    QCOMPARE(team, QStringLiteral("music_SG: RV Süd / 'Ost'").toUtf8());
    // No music is chosen until one is stored; each team keeps its own.
    QVERIFY(props->getString(team.constData()).isEmpty());
    QVERIFY(props->setString(team.constData(), QStringLiteral("/musik/kür.wav")));
    QCOMPARE(props->getString(team.constData()), QStringLiteral("/musik/kür.wav"));
    // Storing one team's file leaves the other team's key empty.
    QVERIFY(props->getString(TuvoProps::musicKey(QStringLiteral("Anna Meier")).constData()).isEmpty());
    QCOMPARE(rowsFor(QStringLiteral("music_SG: RV Süd / 'Ost'")), 1);
}

void TestTuvoProps::jointStartDefaultsPerDiscipline_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<bool>("allowed");
    // Disciplines 0 and 1 default to false; all other listed numbers default to true.
    QTest::newRow("none") << 0 << false;
    QTest::newRow("singles") << 1 << false;
    QTest::newRow("pairs") << 2 << true;
    QTest::newRow("unicycle singles") << 3 << true;
    QTest::newRow("fours") << 4 << true;
    QTest::newRow("six unicycles") << 7 << true;
}

void TestTuvoProps::jointStartDefaultsPerDiscipline()
{
    // Every caller passes the discipline number; the key carries it as it is.
    QFETCH(int, diszi);
    QFETCH(bool, allowed);
    QCOMPARE(isStartgemeinschaftAllowed(diszi), allowed);
    // Flipping the default must store exactly one row under a key that carries the unchanged
    // discipline number.
    setStartgemeinschaftAllowed(diszi, !allowed);
    QCOMPARE(isStartgemeinschaftAllowed(diszi), !allowed);
    QCOMPARE(rowsFor(QStringLiteral("STARTGEMEINSCHAFT_%1").arg(diszi)), 1);
}

void TestTuvoProps::imagesRoundTrip()
{
    QImage image(6, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(5, 2, QColor(255, 0, 0));
    TuvoProps *props = TuvoProps::instance();
    QVERIFY(props->setImage("HEADER_LOGO_1", image));
    bool found = false;
    QImage back = props->getImage("HEADER_LOGO_1", &found);
    QVERIFY(found);
    // Compared after conversion, so that a different format of the decoded image does not fail the
    // comparison.
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image);
    // Stored as PNG in Base64.
    QVERIFY(QByteArray::fromBase64(props->getString("HEADER_LOGO_1").toLatin1()).startsWith("\x89PNG"));

    image.fill(Qt::blue);
    // setHeaderLogo writes the same HEADER_LOGO_1 row, as the row count below shows.
    setHeaderLogo(1, image);
    QCOMPARE(getHeaderLogo(1).convertToFormat(QImage::Format_ARGB32), image);
    QCOMPARE(rowsFor(QStringLiteral("HEADER_LOGO_1")), 1);

    // A stored text that is no picture: found, but a null image.
    QVERIFY(props->setValue("HEADER_LOGO_2", "kein Bild"));
    found = false;
    QVERIFY(props->getImage("HEADER_LOGO_2", &found).isNull());
    QVERIFY(found);
}

void TestTuvoProps::headerLogoFromWorkingFolder()
{
    // Holds the logo file; getHeaderLogo looks in the current working folder when nothing is
    // stored.
    QTemporaryDir work;
    QImage logo(8, 4, QImage::Format_ARGB32);
    logo.fill(QColor(0, 0, 255));
    logo.setPixelColor(0, 0, QColor(255, 255, 0));
    QVERIFY(logo.save(work.filePath(QStringLiteral("logo_left.png"))));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // Each lookup without a stored row logs this debug message, and ignoreMessage expects it.
    QTest::ignoreMessage(QtDebugMsg, "logo HEADER_LOGO_0 not present");
    // Number 0 is loaded from logo_left.png in the working folder.
    const QImage loaded = getHeaderLogo(0);
    QTest::ignoreMessage(QtDebugMsg, "logo HEADER_LOGO_1 not present");
    const QImage right = getHeaderLogo(1);
    // The file is removed so that the later calls can succeed only from what was stored.
    QVERIFY(QFile::remove(work.filePath(QStringLiteral("logo_left.png"))));
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(loaded.convertToFormat(QImage::Format_ARGB32), logo);
    QVERIFY(right.isNull());
    // Both were stored: the next calls find them without the files.
    bool found = false;
    TuvoProps::instance()->getImage("HEADER_LOGO_0", &found);
    QVERIFY(found);
    QCOMPARE(getHeaderLogo(0).convertToFormat(QImage::Format_ARGB32), logo);
    found = false;
    TuvoProps::instance()->getImage("HEADER_LOGO_1", &found);
    QVERIFY(found);
    // The null image found for number 1 was stored as well, so it stays null without any lookup.
    QVERIFY(getHeaderLogo(1).isNull());

    // Any other number has no file: the null image is stored.
    QVERIFY(QDir::setCurrent(work.path()));
    QTest::ignoreMessage(QtDebugMsg, "logo HEADER_LOGO_2 not present");
    // No file exists for number 2 either, yet the lookup still stores a row.
    const QImage other = getHeaderLogo(2);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(other.isNull());
    found = false;
    TuvoProps::instance()->getImage("HEADER_LOGO_2", &found);
    QVERIFY(found);
}

void TestTuvoProps::destroyedFileDetachesItself()
{
    TuvoProps *props = TuvoProps::instance();
    QVERIFY(props->setInt("TOOLTIP", 0));
    QCOMPARE(props->getInt("TOOLTIP", 1), 0);
    // The file goes first, without detaching the store: it must not read freed memory
    // (the sanitizer build checks that) but answer defaults and refuse writes.
    m_db.reset();
    // Destroying the database leaves the store with no database, so it no longer points at the
    // freed object.
    QVERIFY(!props->db());
    bool found = true;
    QCOMPARE(props->getInt("TOOLTIP", 1, &found), 1);
    QVERIFY(!found);
    QVERIFY(!props->setInt("TOOLTIP", 0));
    // Named settings also fall back to their defaults, with header content at 7.
    QCOMPARE(getHeaderContent(), 7);
}

// What changes the stored separator after it was read once, and what the next read answers.
enum SeparatorChange { Setter, TextSetter, RowUpdated, RowDeleted, TableDropped, OtherFileAttached, FileReopened };

void TestTuvoProps::keptSeparatorFollowsTheStoreAndTheOpen_data()
{
    // expected is what the reads answer right after the change; reattached is what they answer
    // after m_db is attached again.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("expected");
    // After the data file is attached again.
    QTest::addColumn<QString>("reattached");
    // Rows: a statement run directly on m_db is not seen until the reattach, which gives '/' or
    // the default ','. Attaching other.ldb gives its ':', and going back gives m_db's '.'.
    // Reopening m_db itself on other.ldb gives ':' at once.
    QTest::newRow("setter") << int(Setter) << ";"
                            << ";";
    QTest::newRow("text setter") << int(TextSetter) << "x"
                                 << "x";
    // Only the store writes its table; another statement is seen at the next open or attach.
    QTest::newRow("row updated by a statement") << int(RowUpdated) << "."
                                                << "/";
    QTest::newRow("row deleted by a statement") << int(RowDeleted) << "."
                                                << ",";
    QTest::newRow("table dropped") << int(TableDropped) << "."
                                   << ",";
    QTest::newRow("another file attached") << int(OtherFileAttached) << ":"
                                           << ".";
    QTest::newRow("another file opened in the same object") << int(FileReopened) << ":"
                                                            << ":";
}

void TestTuvoProps::keptSeparatorFollowsTheStoreAndTheOpen()
{
    QFETCH(int, change);
    QFETCH(QString, expected);
    QFETCH(QString, reattached);
    // Read twice, so that the change below comes after a value has been read and kept.
    setDezimalTrenner('.');
    QCOMPARE(getDezimalTrenner(), '.');
    QCOMPARE(getDezimalTrenner(), '.');

    // Declared before the switch: a case label cannot jump past its initialization, and it must
    // stay alive while attached until m_db is attached again below.
    TuvoDB other;
    switch (SeparatorChange(change)) {
    case Setter:
        setDezimalTrenner(';');
        break;
    case TextSetter:
        QVERIFY(TuvoProps::instance()->setString(TuvoProps::DezimalSeparation, QStringLiteral("x")));
        break;
    case RowUpdated:
        QVERIFY(m_db->exec("UPDATE TuvoProps SET value = '/' WHERE key = 'DEZIMALSEPARATION';"));
        break;
    case RowDeleted:
        QVERIFY(m_db->exec("DELETE FROM TuvoProps WHERE key = 'DEZIMALSEPARATION';"));
        break;
    case TableDropped:
        QVERIFY(m_db->exec("DROP TABLE TuvoProps;"));
        break;
    case OtherFileAttached:
        // otherFile writes ':' into other.ldb; attaching that object makes the store answer ':'.
        QVERIFY(other.open(otherFile(), false));
        TuvoProps::instance()->setDB(&other);
        break;
    case FileReopened:
        // The same object the store is attached to is reopened on other.ldb, and the store follows
        // that open.
        QVERIFY(m_db->open(otherFile(), false));
        break;
    }
    QCOMPARE(QString(QLatin1Char(getDezimalTrenner())), expected);
    // Read a second time to check that the kept value holds.
    QCOMPARE(QString(QLatin1Char(getDezimalTrenner())), expected);
    // The text getter must agree with the character getter.
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::DezimalSeparation).left(1), expected);
    // Attaching m_db again rereads its file. This also leaves m_db attached for cleanup, so
    // `other` is not attached when it is destroyed.
    TuvoProps::instance()->setDB(m_db.get());
    QCOMPARE(QString(QLatin1Char(getDezimalTrenner())), reattached);
}

ZELMO_TEST_MAIN(TestTuvoProps)
#include "tst_TuvoProps.moc"
