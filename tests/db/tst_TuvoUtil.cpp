/*
 * Checks the string, number, date, blob, similarity, message and file helpers of the database
 * layer with Qt Test. Each slot ending in _data fills a table of named rows. Qt Test then runs the
 * slot of the same name without the suffix once per row, and QFETCH reads that row's columns by
 * the names they were added under. The file tests work only inside a QTemporaryDir, so every file
 * they make goes away with it. They write and read through the two helpers in the anonymous
 * namespace.
 */
#include "ZelmoTest.h"

#include "db/TuvoDBString.h"
#include "db/TuvoUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <limits>

namespace {

// Returns true only when the file opens for writing and every byte lands, so a short write fails
// the QVERIFY around it instead of leaving a partial file unnoticed.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// On a failed open it returns a marker text rather than an empty array, so a comparison against
// expected content fails with a visible value.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Qt Test runs these private slots as test functions and pairs each one with the slot whose name
// adds _data, which supplies its rows.
class TestTuvoUtil : public QObject
{
    Q_OBJECT

private slots:
    void sqlSafeReplaces_data();
    void sqlSafeReplaces();
    void sqlSafeKeepsNull();
    void sqlQuoteDoublesApostrophes();
    void dbStringCleansOnRequest();
    void fromUtf8OrLatin1Decodes_data();
    void fromUtf8OrLatin1Decodes();
    void copyToUtf8BufCuts();
    void copyToUtf8BufCutsOnCharacters_data();
    void copyToUtf8BufCutsOnCharacters();
    void roundAndClampToInt_data();
    void roundAndClampToInt();
    void textToBlobRefusesHugeDeclaredSize();
    void stringToIntReadsLeadingNumber_data();
    void stringToIntReadsLeadingNumber();
    void leadingIntInRefusesWhatDoesNotFit_data();
    void leadingIntInRefusesWhatDoesNotFit();
    void blobsRoundTrip_data();
    void blobsRoundTrip();
    void parseDateForms_data();
    void parseDateForms();
    void dateSeconds_data();
    void dateSeconds();
    void secondsOutsideDateRange_data();
    void secondsOutsideDateRange();
    void isSimilarScores_data();
    void isSimilarScores();
    void findMostSimilarPicksBest();
    void showMessageUsesSeam();
    void ensureSuffixAppends_data();
    void ensureSuffixAppends();
    void copyFileCopies();
    void copyFileOntoItself();
    void failedCopyKeepsTarget();
};

void TestTuvoUtil::sqlSafeReplaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    // Each of the four replaced characters appears once: the double quote becomes an apostrophe,
    // the backslash a slash, the ampersand a plus and the semicolon a comma.
    QTest::newRow("all four") << "a\"b\\c&d;e"
                              << "a'b/c+d,e";
    // Apostrophes, hyphens and non-ASCII letters pass through unchanged.
    QTest::newRow("nothing to do") << "O'Neil - Müller"
                                   << "O'Neil - Müller";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTuvoUtil::sqlSafeReplaces()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(sqlSafe(text), cleaned);

    // The char* overload rewrites the buffer in place. QCOMPARE on two char pointers compares
    // their texts, and the check after it reads the buffer itself to show it was changed.
    QByteArray bytes = text.toUtf8();
    char *result = sqlSafe(bytes.data());
    QCOMPARE(result, bytes.data());
    QCOMPARE(QString::fromUtf8(bytes), cleaned);

    // decodeSqlSafe takes UTF-8 bytes, so the umlaut row also checks that non-ASCII letters
    // survive the decoding.
    QCOMPARE(decodeSqlSafe(text.toUtf8().constData()), cleaned);
}

void TestTuvoUtil::sqlSafeKeepsNull()
{
    // Null in gives null out for all three forms, so callers can tell an absent value from an
    // empty one.
    QVERIFY(sqlSafe(static_cast<char *>(nullptr)) == nullptr);
    QVERIFY(sqlSafe(QString()).isNull());
    QVERIFY(decodeSqlSafe(nullptr).isNull());
}

void TestTuvoUtil::sqlQuoteDoublesApostrophes()
{
    // Each apostrophe is doubled and the whole is wrapped in apostrophes; a null string still
    // yields the two quotes of an empty SQL literal.
    QCOMPARE(sqlQuote(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    QCOMPARE(sqlQuote(QStringLiteral("Nachname")), QStringLiteral("'Nachname'"));
    QCOMPARE(sqlQuote(QString()), QStringLiteral("''"));
    // The const char* overload leaves a double quote alone, unlike sqlSafe.
    QCOMPARE(sqlQuote("a\"b"), QStringLiteral("'a\"b'"));
    QCOMPARE(sqlQuote(static_cast<const char *>(nullptr)), QStringLiteral("''"));
}

void TestTuvoUtil::dbStringCleansOnRequest()
{
    // Without the third argument the text is kept as given, blanks and semicolon included, and the
    // id stays -3.
    const TuvoDBString plain(QStringLiteral("  a;b  "), -3);
    QCOMPARE(plain.text(), QStringLiteral("  a;b  "));
    QCOMPARE(plain.id(), -3);

    // With cleaning on, outer blanks are trimmed, the run of blank, tab and blank collapses to one
    // space, and the sqlSafe replacements apply. The id comes back as 0 rather than -3.
    const TuvoDBString cleaned(QStringLiteral("  RV \t \"Muster\";  1900 "), -3, true);
    QCOMPARE(cleaned.text(), QStringLiteral("RV 'Muster', 1900"));
    QCOMPARE(cleaned.id(), 0);

    // A default-constructed string has a null text and id 0.
    const TuvoDBString empty;
    QVERIFY(empty.text().isNull());
    QCOMPARE(empty.id(), 0);
}

void TestTuvoUtil::fromUtf8OrLatin1Decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");

    // The bytes are not valid UTF-8, so the whole run is read as Latin-1; the next row gives the
    // same word as UTF-8.
    QTest::newRow("latin-1") << QByteArray("\x4D\xFC\x6C\x6C\x65\x72") << -1 << QString::fromUtf8("Müller");
    QTest::newRow("utf-8") << QByteArray("M\xC3\xBCller") << -1 << QString::fromUtf8("Müller");
    // A length of -1 reads up to the NUL. A positive length stops there, and a length past the end
    // still stops at the NUL.
    QTest::newRow("cut at length") << QByteArray("abcdef") << 3 << "abc";
    QTest::newRow("length beyond end") << QByteArray("abc") << 10 << "abc";
    // A trailing lead byte with no continuation makes the run invalid UTF-8, so every byte, the
    // lead byte too, is taken as Latin-1.
    QTest::newRow("incomplete sequence at end") << QByteArray("ab\xC3") << -1 << QString::fromLatin1("ab\xC3");
    // A length of 2 splits the two-byte letter, so the cut prefix is read as Latin-1.
    QTest::newRow("sequence cut by length") << QByteArray("M\xC3\xBCller") << 2 << QString::fromLatin1("M\xC3");
    // A UTF-8 byte order mark is not stripped; it stays as the character U+FEFF at the front.
    QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBFx") << -1 << QString(QChar(0xFEFF)) + "x";
    QTest::newRow("empty") << QByteArray("") << -1 << "";
}

void TestTuvoUtil::fromUtf8OrLatin1Decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(QString, text);
    // A buffer of its own, NUL-terminated just after the bytes, so the
    // sanitizer sees any read past the text.
    QByteArray buffer(bytes.constData(), bytes.size() + 1);
    QCOMPARE(fromUtf8OrLatin1(buffer.constData(), length), text);
}

void TestTuvoUtil::copyToUtf8BufCuts()
{
    // Filling the buffer with 'x' first makes any byte the copy leaves alone visible.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // A size of 16 leaves room for 15 letters and the terminating NUL, so the 20-letter text is
    // cut after 'o'.
    copyToUtf8Buf(buffer, QStringLiteral("abcdefghijklmnopqrst"), 16);
    QCOMPARE(QByteArray(buffer), QByteArray("abcdefghijklmno"));

    // toUtf8Buf returns its buffer so it can sit inside an expression; a null buffer gives null
    // back.
    QCOMPARE(QByteArray(toUtf8Buf(buffer, QString::fromUtf8("Müller"), 16)), QByteArray("M\xC3\xBCller"));
    QVERIFY(toUtf8Buf(nullptr, QStringLiteral("abc"), 16) == nullptr);

    // With a size of 1 only the NUL fits, so the result is an empty string.
    copyToUtf8Buf(buffer, QStringLiteral("abc"), 1);
    QCOMPARE(buffer[0], '\0');
}

void TestTuvoUtil::copyToUtf8BufCutsOnCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("stored");
    // The size counts the NUL: 4 bytes hold three letters plus the terminator.
    QTest::newRow("ascii cut") << "abcdef" << 4 << QByteArray("abc");
    // The word is 7 bytes in UTF-8, so size 8 holds it all with its NUL.
    QTest::newRow("fits exactly") << "M\u00fcller" << 8 << QByteArray("M\xC3\xBCller");
    // M plus the two-byte letter would need 3 bytes and the NUL a fourth, so only M is kept rather
    // than half a letter.
    QTest::newRow("two-byte letter at the cut") << "M\u00fcller" << 3 << QByteArray("M");
    QTest::newRow("after the two-byte letter") << "M\u00fcller" << 4 << QByteArray("M\xC3\xBC");
    // The a and one euro sign take 4 bytes; the second sign would bring it to 7, past the 5 usable
    // bytes.
    QTest::newRow("three-byte sign at the cut") << "a\u20ac\u20ac" << 6 << QByteArray("a\xE2\x82\xAC");
    // The four-byte sign after x would need 5 bytes plus the NUL, one more than the size allows,
    // so only x is kept.
    QTest::newRow("four-byte sign at the cut") << QString::fromUtf8("x\xF0\x9F\x98\x80") << 5 << QByteArray("x");
    // The letter needs 2 bytes and the NUL a third, so the buffer holds only the NUL and reads
    // back as an empty array.
    QTest::newRow("nothing fits") << "\u00fc" << 2 << QByteArray();
}

void TestTuvoUtil::copyToUtf8BufCutsOnCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QByteArray, stored);
    // The extra byte at index size keeps its 'x' only if the copy never writes past the size it
    // was given.
    QByteArray buffer(size + 1, 'x');
    copyToUtf8Buf(buffer.data(), text, size);
    QCOMPARE(QByteArray(buffer.constData()), stored);
    QCOMPARE(buffer.at(size), 'x');
    // utf8PrefixLength, given size - 1 (the room left once the NUL is counted), must agree with
    // the number of bytes copied.
    QCOMPARE(utf8PrefixLength(text.toUtf8(), size - 1), stored.size());
    // What is stored reads back as UTF-8, the start of the text.
    QVERIFY(text.startsWith(fromUtf8OrLatin1(buffer.constData())));
}

void TestTuvoUtil::roundAndClampToInt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    QTest::newRow("plain") << 12.4 << 12;
    // Halves round to the even neighbour: 2.5 goes down to 2 and 3.5 up to 4.
    QTest::newRow("half to even down") << 2.5 << 2;
    QTest::newRow("half to even up") << 3.5 << 4;
    // Rounding is to the nearest value, not toward zero: -7.6 becomes -8.
    QTest::newRow("negative") << -7.6 << -8;
    QTest::newRow("largest int") << 2147483647.0 << most;
    // Values beyond the int range, infinities included, saturate at its ends, and NaN becomes 0.
    QTest::newRow("above the int range") << 1e300 << most;
    QTest::newRow("below the int range") << -1e300 << least;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << most;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << least;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestTuvoUtil::roundAndClampToInt()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(roundToInt(value), rounded);
    // These clampToInt checks do not depend on the row. Four times the int limits lies far outside
    // int yet inside qint64, so each clamps to the nearer end, while a value in range passes
    // through.
    QCOMPARE(clampToInt(qint64(4) * std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    QCOMPARE(clampToInt(qint64(4) * std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
    QCOMPARE(clampToInt(-5), -5);
}

void TestTuvoUtil::textToBlobRefusesHugeDeclaredSize()
{
    // Twelve bytes: a qCompress header declaring 0x7FFFFFF0 bytes and eight bytes of stream.
    QByteArray forged = QByteArray::fromHex("7ffffff0789c030000000001");
    const QString text = QString::fromLatin1(forged.toBase64());
    // Twelve bytes are four groups of three, so they encode to 16 Base64 characters.
    QCOMPARE(text.size(), 16);
    // ignoreMessage both silences the warning and requires it, so a refusal without the message
    // fails the test.
    QTest::ignoreMessage(QtWarningMsg, "textToBlob: a picture of 2147483632 bytes is refused");
    QVERIFY(textToBlob(text).isEmpty());

    // Up to the cap a picture unpacks as before.
    const QByteArray largest(int(maxBlobSize), 'z');
    // Exactly maxBlobSize bytes still round-trip; one byte more, 16777217 in the message, is
    // refused with an empty result.
    QCOMPARE(textToBlob(blobToText(largest)), largest);
    const QByteArray tooLarge(int(maxBlobSize) + 1, 'z');
    QTest::ignoreMessage(QtWarningMsg, "textToBlob: a picture of 16777217 bytes is refused");
    QVERIFY(textToBlob(blobToText(tooLarge)).isEmpty());
}

void TestTuvoUtil::stringToIntReadsLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<qint64>("value64");
    // Only leading blanks, one sign and the digits right after it count. Reading stops at the
    // first other character, and text with no number gives 0.
    QTest::newRow("number then letters") << "42abc" << 42 << qint64(42);
    QTest::newRow("letters") << "abc" << 0 << qint64(0);
    QTest::newRow("negative") << "-7" << -7 << qint64(-7);
    QTest::newRow("blanks and plus") << "  +12 " << 12 << qint64(12);
    QTest::newRow("empty") << "" << 0 << qint64(0);
    // 4102488000 exceeds the int range, so this row's int column is never fetched; the int check
    // runs only for values that survive the cast to int unchanged.
    QTest::newRow("after 2038") << "4102488000" << int(4102488000LL) << qint64(4102488000LL);
    QTest::newRow("tab and newline") << "\t\n 9" << 9 << qint64(9);
    // A second sign, or a blank after the sign, means no number at all.
    QTest::newRow("two signs") << "+-5" << 0 << qint64(0);
    QTest::newRow("sign then blank") << "- 5" << 0 << qint64(0);
    // Text beyond 64 bits saturates at the qint64 ends. The int columns of these rows are never
    // compared.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << -1 << std::numeric_limits<qint64>::max();
    QTest::newRow("below 64 bits") << "-99999999999999999999" << 0 << std::numeric_limits<qint64>::min();
    QTest::newRow("smallest 64-bit") << "-9223372036854775808" << 0 << std::numeric_limits<qint64>::min();
    QTest::newRow("umlaut stops") << "12\u00fc3" << 12 << qint64(12);
    // Only the first 255 bytes are looked at. With 255 blanks no digit is left; with 254 blanks
    // the 7 is byte 255 and the 8 is cut off.
    QTest::newRow("number after 255 blanks") << QString(255, QLatin1Char(' ')) + QStringLiteral("7") << 0 << qint64(0);
    QTest::newRow("number cut at 255 bytes") << QString(254, QLatin1Char(' ')) + QStringLiteral("78") << 7 << qint64(7);
}

void TestTuvoUtil::stringToIntReadsLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, value64);
    QCOMPARE(stringToInt64(text), value64);
    // The same number read from the UTF-8 bytes, as query rows are read.
    const QByteArray bytes = text.toUtf8();
    // leadingInt64 is given an explicit byte count rather than relying on a terminating NUL.
    QCOMPARE(leadingInt64(bytes.constData(), bytes.size()), value64);
    // Casting value64 to int and comparing it with itself holds only when it lies inside the int
    // range.
    if (value64 == qint64(int(value64))) {
        QFETCH(int, value);
        QCOMPARE(stringToInt(text), value);
    }
}

void TestTuvoUtil::leadingIntInRefusesWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("value");
    const int least = std::numeric_limits<int>::min();
    const int most = std::numeric_limits<int>::max();
    // Unlike stringToInt, leadingIntIn yields no value when there is no number or it lies outside
    // [min, max]. Both ends are inclusive, as the row with 30 shows.
    QTest::newRow("number then letters") << "42abc" << least << most << true << 42;
    QTest::newRow("zero") << " 0" << 0 << 3 << true << 0;
    QTest::newRow("no number") << "abc" << least << most << false << 0;
    QTest::newRow("empty") << "" << least << most << false << 0;
    QTest::newRow("sign only") << "-" << least << most << false << 0;
    QTest::newRow("below the range") << "0" << 1 << 30 << false << 0;
    QTest::newRow("above the range") << "31" << 1 << 30 << false << 0;
    QTest::newRow("ends of the range") << "30" << 1 << 30 << true << 30;
    QTest::newRow("largest int") << "2147483647" << least << most << true << most;
    QTest::newRow("smallest int") << "-2147483648" << least << most << true << least;
    // Cut to 32 bits, 2^32 + 1 would be 1.
    QTest::newRow("2^32 + 1") << "4294967297" << least << most << false << 0;
    QTest::newRow("2^32 + 1 in a small range") << "4294967297" << 1 << 30 << false << 0;
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << least << most << false << 0;
    QTest::newRow("below 64 bits") << "-99999999999999999999" << least << most << false << 0;
}

void TestTuvoUtil::leadingIntInRefusesWhatDoesNotFit()
{
    QFETCH(QString, text);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, fits);
    QFETCH(int, value);
    // The optional is empty for every row whose fits column is false, and it is dereferenced only
    // when a value is expected.
    const std::optional<int> number = leadingIntIn(text, min, max);
    QCOMPARE(number.has_value(), fits);
    if (fits)
        QCOMPARE(*number, value);
}

void TestTuvoUtil::blobsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("text") << QByteArray("Kunstradfahren");
    // char(i * 7) wraps to a byte. Because 7 and 256 share no factor, the 1000 bytes cover every
    // byte value.
    QByteArray binary;
    for (int i = 0; i < 1000; ++i)
        binary.append(char(i * 7));
    QTest::newRow("binary") << binary;
    // A single zero byte checks that the blob is not cut at a NUL.
    QTest::newRow("one zero byte") << QByteArray(1, '\0');
}

void TestTuvoUtil::blobsRoundTrip()
{
    QFETCH(QByteArray, data);
    const QString text = blobToText(data);
    // Converting to Latin-1 and back leaves the text unchanged only if every character fits
    // Latin-1.
    QCOMPARE(QString::fromLatin1(text.toLatin1()), text);
    QCOMPARE(textToBlob(text), data);
    // The stored form is qCompress output in Base64.
    QCOMPARE(qUncompress(QByteArray::fromBase64(text.toLatin1())), data);
}

void TestTuvoUtil::parseDateForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDate>("date");
    // Day comes before month in the dotted, slashed and dashed forms, so 1.2.2003 is the first of
    // February; a four-digit first part puts the year first.
    const QDate february(2003, 2, 1);
    QTest::newRow("dots") << QByteArray("1.2.2003") << february;
    QTest::newRow("slashes") << QByteArray("1/2/2003") << february;
    QTest::newRow("dashes") << QByteArray("1-2-2003") << february;
    // Eight digits with no separator read as year, month and day.
    QTest::newRow("digits") << QByteArray("20030201") << february;
    QTest::newRow("year first") << QByteArray("2003.2.1") << february;
    QTest::newRow("iso") << QByteArray("2003-02-01") << february;
    // Parts that name no real day give an invalid QDate rather than one rolled over into March.
    QTest::newRow("impossible day") << QByteArray("31.2.2003") << QDate();
    QTest::newRow("two numbers") << QByteArray("1.2") << QDate();
    QTest::newRow("no number") << QByteArray("heute") << QDate();
    // A two-digit year is taken as written, year 3, with no century added.
    QTest::newRow("two-digit year") << QByteArray("1.2.03") << QDate(3, 2, 1);
    // With both dots and a dash present, the dotted reading wins and still gives the same date.
    QTest::newRow("dot wins over dash") << QByteArray("1.2.2003-5") << february;
    QTest::newRow("blanks before the parts") << QByteArray(" 1. 2. 2003") << february;
    // Blanks may come before a part but not between a number and its separator.
    QTest::newRow("blank before a separator") << QByteArray("1 .2.2003") << QDate();
    // Cut to 32 bits these parts would name 1 February 2003.
    QTest::newRow("year 2^32 + 2003") << QByteArray("1.2.4294969299") << QDate();
    QTest::newRow("year first, 2^32 + 2003") << QByteArray("4294969299-02-01") << QDate();
    QTest::newRow("month 2^32 + 2") << QByteArray("1.4294967298.2003") << QDate();
    // A digit run past 32 or 64 bits gives no date instead of being cut down to a valid one.
    QTest::newRow("digits beyond 32 bits") << QByteArray("42949692990201") << QDate();
    QTest::newRow("digits beyond 64 bits") << QByteArray("99999999999999999999999") << QDate();
}

void TestTuvoUtil::parseDateForms()
{
    QFETCH(QByteArray, text);
    QFETCH(QDate, date);
    QCOMPARE(parseDate(text.constData()), date);
}

void TestTuvoUtil::dateSeconds_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("seconds");
    // Each date maps to noon of that day: days since 1 January 1970 times 86400, plus 43200. So 2
    // January gives 86400 + 43200 = 129600, and 31 December 1969 gives -86400 + 43200 = -43200.
    QTest::newRow("second day") << QDate(1970, 1, 2) << qint64(129600);
    QTest::newRow("before 1970") << QDate(1969, 12, 31) << qint64(-43200);
    QTest::newRow("2003") << QDate(2003, 2, 1) << qint64(12084 * 86400LL + 43200);
    // The year 2100 lies past the 32-bit seconds limit, so the qint64 path is needed in both
    // directions.
    QTest::newRow("after 2038") << QDate(2100, 1, 1) << qint64(47482 * 86400LL + 43200);
}

void TestTuvoUtil::dateSeconds()
{
    QFETCH(QDate, date);
    QFETCH(qint64, seconds);
    QCOMPARE(dateToSeconds(date), seconds);
    // Converting back must give the same date; the next check goes through the decimal text a
    // column holds.
    QCOMPARE(secondsToDate(seconds), date);
    // Through the text of a column, as the layers read it back.
    QCOMPARE(secondsToDate(stringToInt64(QString::number(seconds))), date);
}

void TestTuvoUtil::secondsOutsideDateRange_data()
{
    QTest::addColumn<QString>("stored");
    // Each stored text parses to a qint64 end, directly or by saturation, and secondsToDate must
    // turn those extremes into an invalid date.
    QTest::newRow("smallest 64-bit") << "-9223372036854775808";
    QTest::newRow("below 64 bits") << "-99999999999999999999";
    QTest::newRow("largest 64-bit") << "9223372036854775807";
    QTest::newRow("above 64 bits") << "99999999999999999999";
}

void TestTuvoUtil::secondsOutsideDateRange()
{
    // A hostile date column gives no date, never an overflow.
    QFETCH(QString, stored);
    QVERIFY(!secondsToDate(stringToInt64(stored)).isValid());
}

void TestTuvoUtil::isSimilarScores_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("similar");
    QTest::addColumn<double>("score");

    // Columns: the two strings, the threshold the score must exceed, the n passed on, the expected
    // verdict, and the expected score written through the last argument.
    QTest::newRow("same") << "Meier"
                          << "Meier" << 75.0 << 3 << true << 100.0;
    // One changed letter drops the score to 400/7, about 57.1, below 75.
    QTest::newRow("one letter off") << "Meier"
                                    << "Maier" << 75.0 << 3 << false << 400.0 / 7;
    // The extra year lowers the score only to 93.75, above 80.
    QTest::newRow("club with year") << "RV Musterstadt"
                                    << "RV Musterstadt 1900" << 80.0 << 3 << true << 93.75;
    QTest::newRow("case ignored") << "MEIER"
                                  << "meier" << 75.0 << 3 << true << 100.0;
    QTest::newRow("blanks simplified") << "  Anna   Meier "
                                       << "Anna Meier" << 75.0 << 3 << true << 100.0;
    // A score equal to the threshold is not similar; it must lie strictly above it.
    QTest::newRow("score equal to threshold") << "Meier"
                                              << "Meier" << 100.0 << 3 << false << 100.0;
    // Scores can exceed 100: 1200/7 is about 171.4, above 150.
    QTest::newRow("longer first above 100") << "Meier Meier"
                                            << "Meier" << 150.0 << 3 << true << 1200.0 / 7;
    // An empty string, or an n of zero, scores 0 and is not similar, even against a threshold of
    // 0.
    QTest::newRow("empty") << ""
                           << "Meier" << 0.0 << 3 << false << 0.0;
    QTest::newRow("n zero") << "Meier"
                            << "Meier" << 0.0 << 0 << false << 0.0;
}

void TestTuvoUtil::isSimilarScores()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, threshold);
    QFETCH(int, n);
    QFETCH(bool, similar);
    QFETCH(double, score);
    // Because it starts at -1, a result the call never wrote fails the score check.
    double result = -1;
    QCOMPARE(isSimilar(first, second, threshold, n, Qt::CaseInsensitive, &result), similar);
    // The check uses a tolerance because the scores are fractions, and its message prints the
    // actual score.
    QVERIFY2(qAbs(result - score) < 1e-9, qPrintable(QString::number(result)));
}

void TestTuvoUtil::findMostSimilarPicksBest()
{
    const QStringList clubs
        = { QStringLiteral("RV Nord"), QStringLiteral("RV Musterstadt 1900"), QStringLiteral("RV Musterstadt") };
    double score = 0;
    // The exact match at index 2 beats the entry with the year, and its score of 100 is written
    // back.
    QCOMPARE(findMostSimilar(clubs, QStringLiteral("RV Musterstadt"), &score), 2);
    QCOMPARE(score, 100.0);

    // The score passed in acts as the bar to beat. Since 100 is not exceeded even by the exact
    // entry, -1 comes back and the score is reset to 0.
    score = 100;
    QCOMPARE(findMostSimilar(clubs, QStringLiteral("RV Musterstadt"), &score), -1);
    QCOMPARE(score, 0.0);
    // An empty list gives -1, and the score pointer may be left out.
    QCOMPARE(findMostSimilar(QStringList(), QStringLiteral("x")), -1);
}

void TestTuvoUtil::showMessageUsesSeam()
{
    // While it lives, the responder records each box showMessage asks for, so nothing appears on
    // screen and the test can read the last one.
    RecordingResponder boxes;
    // The argument 2 yields a warning icon with a single Ok button that is also the default.
    showMessage(QStringLiteral("<b>Achtung</b>"), 2);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().title, QStringLiteral("ViLo - Qt"));
    QCOMPARE(boxes.last().text, QStringLiteral("<b>Achtung</b>"));
    QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
    QCOMPARE(boxes.last().defaultButton, MessageBox::Ok);
}

void TestTuvoUtil::ensureSuffixAppends_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    // The suffix check ignores case, so .LDB is kept. Only the part after the last dot counts, and
    // a name that merely ends in the letters still gets a dot and the suffix.
    QTest::newRow("other case") << "data.LDB"
                                << "data.LDB";
    QTest::newRow("no suffix") << "data"
                               << "data.ldb";
    QTest::newRow("last dot counts") << "data.ldb.bak"
                                     << "data.ldb.bak.ldb";
    QTest::newRow("suffix without dot") << "dataldb"
                                        << "dataldb.ldb";
}

void TestTuvoUtil::ensureSuffixAppends()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    ensureSuffix(name, QStringLiteral("ldb"));
    QCOMPARE(name, result);
}

void TestTuvoUtil::copyFileCopies()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.ldb"));
    const QString target = dir.filePath(QStringLiteral("b.ldb"));
    QVERIFY(writeFile(source, "new content"));

    QString reason;
    // A missing source fails, creates no target, and fills reason with the system's text for the
    // error.
    QVERIFY(!copyFile(dir.filePath(QStringLiteral("missing")), target, &reason));
    QVERIFY(!QFile::exists(target));
    QVERIFY2(reason.contains(QLatin1String("No such file")), qPrintable(reason));

    QVERIFY(copyFile(source, target));
    QCOMPARE(readFile(target), QByteArray("new content"));

    // An existing target is replaced, and nothing is left beside it.
    QVERIFY(writeFile(source, "newer content"));
    QVERIFY(copyFile(source, target));
    QCOMPARE(readFile(target), QByteArray("newer content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestTuvoUtil::copyFileOntoItself()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.ldb"));
    QVERIFY(writeFile(source, "content"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // Copying a file onto itself, whether named directly, through sub/.. or through a symbolic
    // link, succeeds and leaves its content intact.
    QVERIFY(copyFile(source, source));
    QVERIFY(copyFile(source, dir.filePath(QStringLiteral("sub/../a.ldb"))));
    QVERIFY(QFile::link(source, dir.filePath(QStringLiteral("link.ldb"))));
    QVERIFY(copyFile(dir.filePath(QStringLiteral("link.ldb")), source));
    QCOMPARE(readFile(source), QByteArray("content"));
    // The two entries are a.ldb and link.ldb; the sub folder is not counted by QDir::Files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestTuvoUtil::failedCopyKeepsTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("b.ldb"));
    QVERIFY(writeFile(target, "old content"));
    // A folder exists but cannot be read as a file: the copy fails.
    const QString source = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    QString reason;
    // After the failure the target must still hold its old content, and no stray file may appear
    // beside it.
    QVERIFY(!copyFile(source, target, &reason));
    QCOMPARE(readFile(target), QByteArray("old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ "b.ldb" }));
    // The reason is the file layer's text, not an empty one.
    QVERIFY(!reason.isEmpty());
}

ZELMO_TEST_MAIN(TestTuvoUtil)
#include "tst_TuvoUtil.moc"
