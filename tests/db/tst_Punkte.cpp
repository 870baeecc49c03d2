/*
 * Tests the points helpers, which keep a score as an int in hundredths ("12,34" is 1234), along
 * with the small code conversions for age class, discipline, gender and category keys. The decimal
 * separator those helpers use is held in the TuvoProps store. So initTestCase opens a TuvoDB in a
 * temporary directory and hands it to the TuvoProps singleton, and cleanupTestCase takes it back
 * before closing. init writes ',' back before every test, because formatPunkte rows set '.' and
 * would otherwise carry it into later tests.
 */
#include "ZelmoTest.h"

#include "db/Punkte.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"

#include <QTemporaryDir>

#include <limits>
#include <memory>

class tst_Punkte : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void punkteFromText_data();
    void punkteFromText();
    void refusesIntegerPartAbove999();
    void parsePunkteReadsFirst15Bytes();
    void formatPunkte_data();
    void formatPunkte();
    void formatPunkteCutsToEightCharacters();
    void formatPunkteDoubleTiesToEven_data();
    void formatPunkteDoubleTiesToEven();
    void formatZeit_data();
    void formatZeit();
    void codes();
    void geschlechtFromString_data();
    void geschlechtFromString();
    void disziFromNr_data();
    void disziFromNr();
    void splitKategorie_data();
    void splitKategorie();
    void makeKategorieRoundTrip();

private:
    // Kept for the whole run so the props file outlives every test and is removed only with the
    // test object.
    QTemporaryDir m_dir;
    // Owned here, while TuvoProps only gets the raw pointer, so the store must be detached before
    // this database is closed or destroyed.
    std::unique_ptr<TuvoDB> m_db;
};

void tst_Punkte::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<TuvoDB>();
    QVERIFY2(m_db->open(m_dir.filePath("props.tdb")), qPrintable(m_db->errorText()));
    TuvoProps::instance()->setDB(m_db.get());
}

void tst_Punkte::cleanupTestCase()
{
    // Detaching first keeps the singleton from ever pointing at a closed database.
    TuvoProps::instance()->setDB(nullptr);
    m_db->close();
}

void tst_Punkte::init()
{
    // Every test starts with the default separator in the store.
    setDezimalTrenner(',');
    QCOMPARE(getDezimalTrenner(), ',');
}

// Expected values are hundredths, and digits past the second decimal are dropped, not rounded:
// "12,345" gives 1234. A comma outranks a point. In "1.2,5" the integer part stops at the point,
// giving 1, and the 5 after the comma is tenths, so the result is 150. A non-digit in a decimal
// place counts as 0 there, and the minus sign also applies when the integer part is 0 ("-0,50" is
// -50).
void tst_Punkte::punkteFromText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("12") << QByteArray("12") << 1200;
    QTest::newRow("12,3") << QByteArray("12,3") << 1230;
    QTest::newRow("12,34") << QByteArray("12,34") << 1234;
    QTest::newRow("12.34") << QByteArray("12.34") << 1234;
    QTest::newRow("12,345") << QByteArray("12,345") << 1234;
    QTest::newRow(",5") << QByteArray(",5") << 50;
    QTest::newRow("separator last") << QByteArray("12,") << 1200;
    QTest::newRow("abc") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("leading blanks") << QByteArray("  7,05") << 705;
    QTest::newRow("999,99") << QByteArray("999,99") << 99999;
    QTest::newRow("comma wins over point") << QByteArray("1.2,5") << 150;
    QTest::newRow("non-digit tenths") << QByteArray("12,x5") << 1205;
    QTest::newRow("non-digit hundredths") << QByteArray("12,5x") << 1250;
    QTest::newRow("-12,34") << QByteArray("-12,34") << -1234;
    QTest::newRow("-0,50") << QByteArray("-0,50") << -50;
    QTest::newRow("blank -0,05") << QByteArray(" -0,05") << -5;
    QTest::newRow("-3") << QByteArray("-3") << -300;
}

// All three entry points must agree on every row: the plain C function, parsePunkte on a char
// pointer, and parsePunkte on a QString built from the same Latin-1 bytes.
void tst_Punkte::punkteFromText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QCOMPARE(::punkteFromText(text.constData()), expected);
    QCOMPARE(parsePunkte(text.constData()), expected);
    QCOMPARE(parsePunkte(QString::fromLatin1(text)), expected);
}

// An integer part of 1000 or more is refused with 0 and a debug message showing the text and the
// integer read. ignoreMessage also makes each of those messages an expectation of the test.
void tst_Punkte::refusesIntegerPartAbove999()
{
    QTest::ignoreMessage(QtDebugMsg, "invalid Punkte: 1000 -> 1000");
    QCOMPARE(::punkteFromText("1000"), 0);
    QTest::ignoreMessage(QtDebugMsg, "invalid Punkte: 1234,5 -> 1234");
    QCOMPARE(parsePunkte(QStringLiteral("1234,5")), 0);
    // A negative number too large for hundredths is refused instead of overflowing.
    QTest::ignoreMessage(QtDebugMsg, "invalid Punkte: -99999999999 -> -99999999999");
    QCOMPARE(::punkteFromText("-99999999999"), 0);
    // A null pointer gives 0 through both the overload and the plain function.
    QCOMPARE(parsePunkte(static_cast<const char *>(nullptr)), 0);
    QCOMPARE(::punkteFromText(nullptr), 0);
}

// The QString overload reads only the first 15 bytes. "12" plus 11 blanks plus ",5" is exactly 15,
// so it gives 1250. One more blank pushes the 5 past the limit and leaves the text ending in the
// separator, which gives 1200 just as "12," does.
void tst_Punkte::parsePunkteReadsFirst15Bytes()
{
    const QString blanks11(11, QLatin1Char(' '));
    // 15 bytes: everything is read.
    QCOMPARE(parsePunkte(QStringLiteral("12") + blanks11 + QStringLiteral(",5")), 1250);
    // 16 bytes: the separator is the 15th and last byte read.
    QCOMPARE(parsePunkte(QStringLiteral("12 ") + blanks11 + QStringLiteral(",5")), 1200);
    // 17 bytes: the separator is cut away as well.
    QCOMPARE(parsePunkte(QStringLiteral("12  ") + blanks11 + QStringLiteral(",5")), 1200);
}

// Every case is added once with ',' and once with '.', with the expected text rewritten to use
// that separator. 100000 formats to "1000,00", which lies past the parse limit.
void tst_Punkte::formatPunkte_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    const struct
    {
        int value;
        const char *text;
    } cases[] = { { 0, "0,00" }, { 5, "0,05" }, { -5, "-0,05" }, { 99, "0,99" }, { -99, "-0,99" }, { -1, "-0,01" },
        { -100, "-1,00" }, { 1234, "12,34" }, { -1234, "-12,34" }, { 100000, "1000,00" } };
    for (char separator : { ',', '.' }) {
        for (const auto &c : cases) {
            QString expected = QString::fromLatin1(c.text);
            expected.replace(QLatin1Char(','), QLatin1Char(separator));
            QTest::addRow("%d with '%c'", c.value, separator) << separator << c.value << expected;
        }
    }
}

void tst_Punkte::formatPunkte()
{
    QFETCH(char, separator);
    QFETCH(int, value);
    QFETCH(QString, expected);

    // formatPunkte takes the separator from the store, so each row writes its own and init
    // restores ',' afterwards.
    setDezimalTrenner(separator);
    QCOMPARE(getDezimalTrenner(), separator);
    QCOMPARE(QString::fromLatin1(::formatPunkte(value)), expected);
    // Parsing the formatted text gives the value back (up to the 999 limit).
    if (qAbs(value) < 100000)
        QCOMPARE(parsePunkte(expected), value);
}

// The formatted text is cut to eight characters. 12345678 hundredths would be "123456,78", so its
// last digit is lost. The negative "-123456.78" keeps "-123456." and loses both decimals.
void tst_Punkte::formatPunkteCutsToEightCharacters()
{
    QCOMPARE(QByteArray(::formatPunkte(12345678)), QByteArray("123456,7"));
    setDezimalTrenner('.');
    QCOMPARE(QByteArray(::formatPunkte(-12345678)), QByteArray("-123456."));
}

// 0.125 and 0.375 are exact in binary, so they are true ties and round to the even hundredth: 12
// and 38. Out-of-range values are held to the int range: the largest int in hundredths is
// "21474836,47", which the eight-character cut leaves as "21474836", and the negative end leaves
// "-2147483".
void tst_Punkte::formatPunkteDoubleTiesToEven_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.125") << 0.125 << "0,12";
    QTest::newRow("0.375") << 0.375 << "0,38";
    QTest::newRow("2.5") << 2.5 << "2,50";
    QTest::newRow("-0.125") << -0.125 << "-0,12";
    QTest::newRow("12.34") << 12.34 << "12,34";
    // A spreadsheet cell may hold anything: the value is held to the points range, NaN counts as 0.
    QTest::newRow("1e300") << 1e300 << "21474836";
    QTest::newRow("-1e300") << -1e300 << "-2147483";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "21474836";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0,00";
}

void tst_Punkte::formatPunkteDoubleTiesToEven()
{
    QFETCH(double, points);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromLatin1(formatPunkteDouble(points)), expected);
    // The double path must land on the same text as converting to int hundredths first and
    // formatting that.
    QCOMPARE(
        QString::fromLatin1(formatPunkteDouble(points)), QString::fromLatin1(::formatPunkte(punkteFromDouble(points))));
}

// Zero and negative seconds give empty text. Minutes are not folded into hours (3600 is "60:00"),
// and 600000000 seconds, which is 10000000 minutes plus ":00", is cut to eight characters.
void tst_Punkte::formatZeit_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << "";
    QTest::newRow("negative") << -5 << "";
    QTest::newRow("59") << 59 << "0:59";
    QTest::newRow("61") << 61 << "1:01";
    QTest::newRow("3600") << 3600 << "60:00";
    QTest::newRow("cut to 8") << 600000000 << "10000000";
}

void tst_Punkte::formatZeit()
{
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromLatin1(::formatZeit(seconds)), expected);
}

// Codes 1 to 7 map to the digits '1' to '7' both ways. Any other number gives '0', and any other
// character gives 0. disziFromString trims blanks but refuses trailing letters. The gender letter
// is read in either case, but 'f' as a single char gives 0.
void tst_Punkte::codes()
{
    for (int v = 1; v <= 7; ++v) {
        const char c = char('0' + v);
        QCOMPARE(akChar(v), c);
        QCOMPARE(disziChar(v), c);
        QCOMPARE(akFromChar(c), v);
        QCOMPARE(disziFromChar(c), v);
        QCOMPARE(akFromString(QString(QLatin1Char(c))), v);
        QCOMPARE(disziFromString(QStringLiteral(" %1 ").arg(v)), v);
    }
    for (int v : { 0, 8, -1 }) {
        QCOMPARE(akChar(v), '0');
        QCOMPARE(disziChar(v), '0');
    }
    for (char c : { '0', '8', 'a', ' ' }) {
        QCOMPARE(akFromChar(c), 0);
        QCOMPARE(disziFromChar(c), 0);
    }
    QCOMPARE(akFromString(QStringLiteral("8")), 0);
    QCOMPARE(akFromString(QStringLiteral("x")), 0);
    QCOMPARE(disziFromString(QStringLiteral("3a")), 0);

    QCOMPARE(geschlechtChar(1), 'm');
    QCOMPARE(geschlechtChar(2), 'w');
    QCOMPARE(geschlechtChar(0), '?');
    QCOMPARE(geschlechtChar(3), '?');
    QCOMPARE(geschlechtFromChar('m'), 1);
    QCOMPARE(geschlechtFromChar('M'), 1);
    QCOMPARE(geschlechtFromChar('w'), 2);
    QCOMPARE(geschlechtFromChar('W'), 2);
    QCOMPARE(geschlechtFromChar('f'), 0);
}

// The string form takes whole words in German or English as well as one letter. Unlike
// geschlechtFromChar, it reads "f" and "F" as female.
void tst_Punkte::geschlechtFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("Frau with blanks") << "  Frau " << 2;
    QTest::newRow("Mann") << "Mann" << 1;
    QTest::newRow("weiblich") << "weiblich" << 2;
    QTest::newRow("MALE") << "MALE" << 1;
    QTest::newRow("x") << "x" << 0;
    QTest::newRow("blank") << "   " << 0;
    // The one letter a sheet stores, in either case.
    QTest::newRow("m") << "m" << 1;
    QTest::newRow("M") << "M" << 1;
    QTest::newRow("w") << "w" << 2;
    QTest::newRow("W") << "W" << 2;
    QTest::newRow("f") << "f" << 2;
    QTest::newRow("F") << "F" << 2;
    QTest::newRow("one blank") << " " << 0;
    QTest::newRow("one tab") << "\t" << 0;
    QTest::newRow("one digit") << "1" << 0;
}

void tst_Punkte::geschlechtFromString()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(::geschlechtFromString(text), expected);
}

// The discipline is the leading digit of a number with at least four digits: "1234" is 1, a
// leading 8 or a three-digit number is 0, and letters after the four digits are accepted.
void tst_Punkte::disziFromNr_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("expected");

    QTest::newRow("1234") << "1234" << 1;
    QTest::newRow("7999") << "7999" << 7;
    QTest::newRow("8000") << "8000" << 0;
    QTest::newRow("1017b") << "1017b" << 1;
    QTest::newRow("999") << "999" << 0;
    QTest::newRow("text") << "abc" << 0;
}

void tst_Punkte::disziFromNr()
{
    QFETCH(QString, number);
    QFETCH(int, expected);
    QCOMPARE(::disziFromNr(number.toLatin1().constData()), expected);
    QCOMPARE(disziFromNrText(number), expected);
}

// A key packs discipline*24 + gender*8 + age class: 43 is 24+16+3. The call returns false when a
// part is outside 1..7 or 1..2, but it still writes all three outputs. In 201 = 8*24+9, the
// discipline 8 comes out as 0, while gender and age class are both 1.
void tst_Punkte::splitKategorie_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ak");
    QTest::addColumn<bool>("ok");

    QTest::newRow("43") << 43 << 1 << 2 << 3 << true;
    QTest::newRow("24") << 24 << 1 << 0 << 0 << false;
    QTest::newRow("8") << 8 << 0 << 1 << 0 << false;
    QTest::newRow("7*24+8+7") << 183 << 7 << 1 << 7 << true;
    QTest::newRow("8*24+9") << 201 << 0 << 1 << 1 << false;
}

void tst_Punkte::splitKategorie()
{
    QFETCH(int, key);
    QFETCH(int, diszi);
    QFETCH(int, gender);
    QFETCH(int, ak);
    QFETCH(bool, ok);

    // Starting every output at -1 shows that each one is written on every row, including the rows
    // that fail.
    DISZIPLINART d = -1;
    Geschlecht g = -1;
    AK a = -1;
    QCOMPARE(::splitKategorie(key, d, g, a), ok);
    QCOMPARE(d, diszi);
    QCOMPARE(g, gender);
    QCOMPARE(a, ak);
}

// Covers all 98 valid combinations of discipline, gender and age class both ways.
void tst_Punkte::makeKategorieRoundTrip()
{
    QCOMPARE(makeKategorie(1, 2, 3), 43);
    for (int d = 1; d <= 7; ++d) {
        for (int g = 1; g <= 2; ++g) {
            for (int a = 1; a <= 7; ++a) {
                DISZIPLINART d2 = 0;
                Geschlecht g2 = 0;
                AK a2 = 0;
                QVERIFY(::splitKategorie(makeKategorie(d, g, a), d2, g2, a2));
                QCOMPARE(d2, d);
                QCOMPARE(g2, g);
                QCOMPARE(a2, a);
            }
        }
    }
}

ZELMO_TEST_MAIN(tst_Punkte)
#include "tst_Punkte.moc"
