/*
 * Converts the program's small value types between stored text and numbers: points as hundredths
 * with up to two decimal places, times as m:ss, one-digit codes for age class and discipline, a
 * letter for gender, and a category key that packs discipline, gender and age class into one int.
 * The formatters write into function-local static buffers. Input out of range mostly becomes 0,
 * '0' or '?' without a report; only a too-large point value is logged.
 */
#include "db/Punkte.h"

#include "db/DbLog.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"

#include <QDebug>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Unparsable text, empty text included, gives 0, which inRange also turns into 0: " 3 " is 3, "x"
// is 0.
int codeValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int inRange(int value)
{
    return value >= 1 && value <= 7 ? value : 0;
}

} // namespace

Punkte_t parsePunkte(const QString &text)
{
    char buffer[16];
    copyToUtf8Buf(buffer, text, sizeof buffer);
    return punkteFromText(buffer);
}

Punkte_t parsePunkte(const char *text)
{
    return text ? punkteFromText(text) : 0;
}

Punkte_t punkteFromText(const char *text)
{
    if (!text)
        return 0;
    // strtoll reads only the leading integer and stops at the separator: "12,34" gives 12, ",5"
    // gives 0.
    const long long whole = std::strtoll(text, nullptr, 10);
    if (whole > 999) {
        qCDebug(zelmoDb, "invalid Punkte: %s -> %lld", text, whole);
        return 0;
    }
    // Beyond the int range the hundredths cannot be held: refused the same way.
    if (whole < std::numeric_limits<Punkte_t>::min() / 100 + 1) {
        qCDebug(zelmoDb, "invalid Punkte: %s -> %lld", text, whole);
        return 0;
    }
    // The sign is taken from the text because whole cannot carry it when the integer part is zero:
    // strtoll reads "-0,50" as 0.
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';

    // A comma is taken before a dot wherever it stands. separator[2] is read only after
    // separator[1] proved not to be the terminator, so it lies within the string. A third place is
    // ignored: "1,239" gives 123.
    const char *separator = std::strchr(text, ',');
    if (!separator)
        separator = std::strchr(text, '.');
    int fraction = 0;
    if (separator && separator[1] != '\0') {
        // Each of the two places counts on its own; a non-digit adds nothing.
        if (std::isdigit(static_cast<unsigned char>(separator[1])))
            fraction += (separator[1] - '0') * 10;
        if (std::isdigit(static_cast<unsigned char>(separator[2])))
            fraction += separator[2] - '0';
    }
    // The sign of a negative text belongs to its fraction as well: -12,34 is -1234, -0,50 is -50.
    const Punkte_t result = static_cast<Punkte_t>(whole) * 100;
    return negative ? result - fraction : result + fraction;
}

const char *formatPunkte(Punkte_t value)
{
    static char buffer[10];
    const char separator = getDezimalTrenner();
    char text[32];
    // Between -99 and -1, value / 100 is 0 and would drop the minus, so it is written out: -50
    // gives "-0,50". Otherwise the remainder's absolute value gives the places: -1234 is -12 and
    // 34, "-12,34".
    if (value >= -99 && value <= -1)
        std::snprintf(text, sizeof text, "-%d%c%02d", 0, separator, -value);
    else
        std::snprintf(text, sizeof text, "%d%c%02d", value / 100, separator, std::abs(value % 100));
    // At most 8 characters are kept, and the terminator is set by hand because strncpy adds none
    // when it stops at that limit.
    std::strncpy(buffer, text, 8);
    buffer[8] = '\0';
    return buffer;
}

Punkte_t punkteFromDouble(double points)
{
    return roundToInt(points * 100.0);
}

const char *formatPunkteDouble(double points)
{
    return formatPunkte(punkteFromDouble(points));
}

const char *formatZeit(int seconds)
{
    static char buffer[16];
    if (seconds <= 0) {
        buffer[0] = '\0';
        return buffer;
    }
    char text[32];
    // 125 seconds give "2:05"; minutes are not split into hours.
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    std::strncpy(buffer, text, 8);
    buffer[8] = '\0';
    return buffer;
}

char akChar(AK ak)
{
    return inRange(ak) ? static_cast<char>('0' + ak) : '0';
}

AK akFromString(const QString &text)
{
    // The stored code is one character; only a longer text needs the number's reading.
    if (text.size() == 1)
        return akFromChar(text.at(0).toLatin1());
    // A longer text is read as a number, so " 3" gives 3 but "12" gives 0.
    return inRange(codeValue(text));
}

AK akFromChar(char c)
{
    return c >= '1' && c <= '7' ? c - '0' : 0;
}

char disziChar(DISZIPLINART diszi)
{
    return inRange(diszi) ? static_cast<char>('0' + diszi) : '0';
}

DISZIPLINART disziFromString(const QString &text)
{
    // The stored code is one character; only a longer text needs the number's reading.
    if (text.size() == 1)
        return disziFromChar(text.at(0).toLatin1());
    return inRange(codeValue(text));
}

DISZIPLINART disziFromChar(char c)
{
    return c >= '1' && c <= '7' ? c - '0' : 0;
}

DISZIPLINART disziFromNr(const char *number)
{
    if (!number)
        return 0;
    // The discipline is the thousands of the number: "3012" gives 3, while "8000" or "-3000" give
    // 0.
    const long diszi = std::strtol(number, nullptr, 10) / 1000;
    return diszi >= 0 && diszi <= 7 ? static_cast<int>(diszi) : 0;
}

DISZIPLINART disziFromNrText(const QString &number)
{
    return disziFromNr(number.toLatin1().constData());
}

char geschlechtChar(Geschlecht g)
{
    return g == 1 ? 'm' : g == 2 ? 'w' : '?';
}

Geschlecht geschlechtFromChar(char c)
{
    if (c == 'm' || c == 'M')
        return 1;
    if (c == 'w' || c == 'W')
        return 2;
    return 0;
}

Geschlecht geschlechtFromString(const QString &text)
{
    // The stored letter, read without a cleaned copy of the text.
    if (text.size() == 1) {
        const QChar c = text.at(0);
        if (c == QLatin1Char('f') || c == QLatin1Char('F'))
            return 2;
        return geschlechtFromChar(c.toLatin1());
    }
    // A longer text is matched by its first letter after trimming, so "männlich" gives 1 and
    // "weiblich" or "female" give 2.
    const QString s = text.simplified();
    if (s.isEmpty())
        return 0;
    if (s.startsWith(QLatin1Char('m'), Qt::CaseInsensitive))
        return 1;
    if (s.startsWith(QLatin1Char('w'), Qt::CaseInsensitive) || s.startsWith(QLatin1Char('f'), Qt::CaseInsensitive))
        return 2;
    return 0;
}

Kategorie_t makeKategorie(DISZIPLINART diszi, Geschlecht g, AK ak)
{
    // Gender below 3 and age class below 8 keep the parts apart: discipline 3, gender 2, age class
    // 5 give 72 + 16 + 5 = 93.
    return diszi * 24 + g * 8 + ak;
}

bool splitKategorie(Kategorie_t key, DISZIPLINART &diszi, Geschlecht &g, AK &ak)
{
    // The reverse of makeKategorie: 93 % 8 is 5, (93 / 8) % 3 is 2, 93 / 24 is 3. All three parts
    // are checked, so each invalid one is zeroed even after an earlier one failed.
    ak = key % 8;
    g = (key / 8) % 3;
    diszi = key / 24;
    bool ok = true;
    if (ak < 1 || ak > 7) {
        ak = 0;
        ok = false;
    }
    if (g < 1 || g > 2) {
        g = 0;
        ok = false;
    }
    if (diszi < 1 || diszi > 7) {
        diszi = 0;
        ok = false;
    }
    return ok;
}
