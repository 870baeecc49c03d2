#ifndef TUVOUTIL_H
#define TUVOUTIL_H

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>

// Text, blob, date and similarity helpers shared by the database code and the windows.

/**
 * Cleans a text for the data file in place: " becomes ', \ becomes /, & becomes +
 * and ; becomes ,. Stored data was written this way, so the replacements stay.
 */
char *sqlSafe(char *text);
QString sqlSafe(const QString &text);
/** The same, cleaning a text handed over where it stands. */
QString sqlSafe(QString &&text);
/** fromUtf8OrLatin1, then sqlSafe. */
QString decodeSqlSafe(const char *text);

/**
 * The value as an SQL string literal: single quotes around it, inner single
 * quotes doubled. Every text value reaches SQL through this (or as a bound
 * parameter); a double-quoted word would be read as a column name by SQLite.
 */
QString sqlQuote(const QString &value);
QString sqlQuote(const char *value);

/** UTF-8, or ISO-8859-1 when the bytes are not valid UTF-8. A negative length means up to the NUL. */
QString fromUtf8OrLatin1(const char *text, int length = -1);
/** How many leading bytes of the UTF-8 text fit into maxBytes without splitting a character. */
int utf8PrefixLength(const QByteArray &utf8, int maxBytes);
/**
 * Writes the UTF-8 text, cut to at most size - 1 bytes on a character
 * boundary, and a NUL: a split character would make the whole field read back
 * as Latin-1.
 */
void copyToUtf8Buf(char *buffer, const QString &text, int size);
char *toUtf8Buf(char *buffer, const QString &text, int size);
/** The leading decimal number of the text (blanks and a sign allowed), 0 otherwise. */
int stringToInt(const QString &text);
/**
 * The leading decimal number of a text read from a file, as stringToInt reads
 * it, when the text begins with one and it lies within [min, max]. A text
 * without a number and a number outside the range both give nothing: a value
 * too large for its field is refused, never cut to one that fits.
 */
std::optional<int> leadingIntIn(
    const QString &text, int min = std::numeric_limits<int>::min(), int max = std::numeric_limits<int>::max());
/** As stringToInt, for 64-bit values such as stored dates. */
qint64 stringToInt64(const QString &text);
/**
 * stringToInt64 of UTF-8 bytes, without decoding them: what strtoll reads of
 * the first 255 bytes (blanks, a sign, decimal digits), held at the 64-bit
 * ends when longer.
 */
qint64 leadingInt64(const char *text, int length);
/** The value rounded to the nearest integer (ties to even), held to the int range; NaN gives 0. */
int roundToInt(double value);
/** The value held to the int range. */
int clampToInt(qint64 value);

/** qCompress at the default level, then Base64, as Latin-1 text. */
QString blobToText(const QByteArray &data);
/** The largest picture textToBlob unpacks (16 MiB): logos and icons are far smaller. */
constexpr quint32 maxBlobSize = 16u * 1024u * 1024u;
/** The bytes of a blobToText text; empty when the text declares more than maxBlobSize bytes. */
QByteArray textToBlob(const QString &text);

QDate parseDate(const char *text);
/** parseDate of the text's UTF-8 form, cut to 63 bytes on a character boundary. */
QDate parseDateText(const QString &text);
/** Seconds since 1970-01-01 12:00 of the day; 0 means no date. */
qint64 dateToSeconds(const QDate &date);
QDate secondsToDate(qint64 seconds);

/** Trigram likeness: true when the score (hits per hundred n-grams) exceeds the threshold. */
bool isSimilar(const QString &first, const QString &second, double threshold, int n,
    Qt::CaseSensitivity cs = Qt::CaseInsensitive, double *score = nullptr);
int findMostSimilar(const QStringList &list, const QString &text, double *score = nullptr);

/**
 * The shared message box over the active window. The icon is a MessageBox::Icon
 * (1 information, 2 warning, 3 critical), taken as a number so the data code
 * needs no widget header. Qt::RichText where the text holds outside values
 * escaped for HTML: guessing the format would show an escaped text without tags
 * as it is.
 */
void showMessage(const QString &text, int icon = 1, Qt::TextFormat format = Qt::AutoText);

void ensureSuffix(QString &fileName, const QString &suffix);
/**
 * Copies source onto target without ever losing the old target on failure,
 * with the source's permissions; true once the copy is on disk (DurableFile).
 * On failure errorText (when given) receives the reason as the file layer gives it.
 */
bool copyFile(const QString &source, const QString &target, QString *errorText = nullptr);

#endif
