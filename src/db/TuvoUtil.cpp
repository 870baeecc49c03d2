#include "db/TuvoUtil.h"

#include "db/DbLog.h"
#include "db/DurableFile.h"
#include "db/MessageSeam.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

QChar cleanChar(QChar c)
{
    switch (c.unicode()) {
    case '"':
        return QLatin1Char('\'');
    case '\\':
        return QLatin1Char('/');
    case '&':
        return QLatin1Char('+');
    case ';':
        return QLatin1Char(',');
    default:
        return c;
    }
}

const QDate &epoch()
{
    static const QDate date(1970, 1, 1);
    return date;
}

} // namespace

char *sqlSafe(char *text)
{
    if (!text)
        return text;
    for (char *p = text; *p; ++p) {
        switch (*p) {
        case '"':
            *p = '\'';
            break;
        case '\\':
            *p = '/';
            break;
        case '&':
            *p = '+';
            break;
        case ';':
            *p = ',';
            break;
        default:
            break;
        }
    }
    return text;
}

QString sqlSafe(const QString &text)
{
    return sqlSafe(QString(text));
}

QString sqlSafe(QString &&text)
{
    if (text.isNull())
        return std::move(text);
    for (QChar &c : text)
        c = cleanChar(c);
    return std::move(text);
}

QString decodeSqlSafe(const char *text)
{
    return sqlSafe(fromUtf8OrLatin1(text));
}

QString sqlQuote(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString sqlQuote(const char *value)
{
    return sqlQuote(QString::fromUtf8(value ? value : ""));
}

QString fromUtf8OrLatin1(const char *text, int length)
{
    if (!text)
        return QString();
    int len;
    if (length < 0) {
        len = static_cast<int>(std::strlen(text));
    } else {
        // Stop at the first NUL without reading past it: the text may be shorter than the length.
        len = 0;
        while (len < length && text[len] != '\0')
            ++len;
    }
    // Most stored values are numbers and plain words: pure ASCII reads the same in
    // both encodings, so it skips the codec (every value of every query passes here).
    bool ascii = true;
    for (int i = 0; i < len && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(text, len);
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    static QTextCodec *const latin1 = QTextCodec::codecForName("ISO-8859-1");
    // Keep a leading byte-order mark as a character: the value must come back as stored.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = utf8->toUnicode(text, len, &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return decoded;
    return latin1->toUnicode(text, len);
}

int utf8PrefixLength(const QByteArray &utf8, int maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    if (utf8.size() <= maxBytes)
        return utf8.size();
    // Back off while the first byte left out continues the character before it.
    int cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return cut;
}

void copyToUtf8Buf(char *buffer, const QString &text, int size)
{
    if (!buffer || size <= 0)
        return;
    const QByteArray bytes = text.toUtf8();
    const int n = utf8PrefixLength(bytes, size - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
}

char *toUtf8Buf(char *buffer, const QString &text, int size)
{
    if (!buffer)
        return nullptr;
    copyToUtf8Buf(buffer, text, size);
    return buffer;
}

namespace {

/** Where leadingNumber stopped: whether it read a digit, and the position after the last one. */
struct NumberEnd
{
    bool digits = false;
    int end = 0;
};

/**
 * What strtoll reads in base 10: blanks, a sign and digits, saturated at the
 * 64-bit ends. Only ASCII counts, so reading UTF-16 units or UTF-8 bytes
 * gives the same number; like the callers always did, only the first 255
 * bytes are looked at (the number part is ASCII, one byte a character).
 */
template<typename Unit> qint64 leadingNumber(const Unit *text, int length, NumberEnd *stop = nullptr)
{
    const int end = std::min(length, 255);
    const auto at = [text](int i) { return static_cast<quint32>(static_cast<std::make_unsigned_t<Unit>>(text[i])); };
    int i = 0;
    while (i < end && (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r')))
        ++i;
    bool negative = false;
    if (i < end && (at(i) == '+' || at(i) == '-')) {
        negative = at(i) == '-';
        ++i;
    }
    const quint64 limit
        = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    const int first = i;
    bool saturated = false;
    for (; i < end && at(i) >= '0' && at(i) <= '9'; ++i) {
        const quint32 digit = at(i) - '0';
        if (saturated || value > (limit - digit) / 10) {
            // The rest of the digits still belong to the number.
            saturated = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (stop) {
        stop->digits = i > first;
        stop->end = i;
    }
    if (saturated)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (!negative)
        return static_cast<qint64>(value);
    return value == limit ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(value);
}

} // namespace

qint64 leadingInt64(const char *text, int length)
{
    return text ? leadingNumber(text, length) : 0;
}

qint64 stringToInt64(const QString &text)
{
    return leadingNumber(text.utf16(), text.size());
}

int stringToInt(const QString &text)
{
    // Beyond the int range the value is cut to its low 32 bits, as it always was.
    return static_cast<int>(stringToInt64(text));
}

std::optional<int> leadingIntIn(const QString &text, int min, int max)
{
    NumberEnd stop;
    const qint64 value = leadingNumber(text.utf16(), text.size(), &stop);
    if (!stop.digits || value < min || value > max)
        return std::nullopt;
    return static_cast<int>(value);
}

int roundToInt(double value)
{
    // Outside the int range a conversion would be undefined: hold the value at the ends.
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

int clampToInt(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString blobToText(const QByteArray &data)
{
    return QString::fromLatin1(qCompress(data).toBase64());
}

QByteArray textToBlob(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const QByteArray compressed = QByteArray::fromBase64(text.toLatin1());
    // qUncompress allocates the size the first four bytes declare before it reads
    // anything: a few bytes of a damaged or foreign file could ask for gigabytes.
    if (compressed.size() >= 4) {
        const quint32 declared = (quint32(quint8(compressed.at(0))) << 24) | (quint32(quint8(compressed.at(1))) << 16)
            | (quint32(quint8(compressed.at(2))) << 8) | quint32(quint8(compressed.at(3)));
        if (declared > maxBlobSize) {
            qCWarning(zelmoDb, "textToBlob: a picture of %u bytes is refused", declared);
            return QByteArray();
        }
    }
    return qUncompress(compressed);
}

QDate parseDate(const char *text)
{
    if (!text)
        return QDate();
    qint64 first = 0;
    qint64 second = 0;
    qint64 third = 0;
    char separator = '\0';
    if (std::strchr(text, '.'))
        separator = '.';
    else if (std::strchr(text, '/'))
        separator = '/';
    else if (std::strchr(text, '-'))
        separator = '-';
    const int length = static_cast<int>(std::strlen(text));
    if (separator) {
        // As sscanf reads "%d.%d.%d": three numbers, each after blanks and a
        // sign, the separator right after the first two.
        qint64 *const parts[] = { &first, &second, &third };
        int at = 0;
        for (int i = 0; i < 3; ++i) {
            NumberEnd stop;
            *parts[i] = leadingNumber(text + at, length - at, &stop);
            if (!stop.digits)
                return QDate();
            at += stop.end;
            if (i < 2 && (at >= length || text[at++] != separator))
                return QDate();
        }
    } else {
        const qint64 v = leadingNumber(text, length);
        first = v % 100;
        second = (v % 10000) / 100;
        third = v / 10000;
    }
    // A part beyond the int range names no date; cut to its low bits it would name another.
    const auto fits = [](qint64 part) {
        return part >= std::numeric_limits<int>::min() && part <= std::numeric_limits<int>::max();
    };
    if (!fits(first) || !fits(second) || !fits(third))
        return QDate();
    if (first < 32)
        return QDate(int(third), int(second), int(first));
    return QDate(int(first), int(second), int(third));
}

QDate parseDateText(const QString &text)
{
    char buffer[64];
    copyToUtf8Buf(buffer, text, sizeof buffer);
    return parseDate(buffer);
}

qint64 dateToSeconds(const QDate &date)
{
    if (!date.isValid())
        return 0;
    const qint64 days = epoch().daysTo(date);
    if (days == 0)
        return 0;
    return days * 86400 + 43200;
}

QDate secondsToDate(qint64 seconds)
{
    if (seconds == 0)
        return QDate();
    // Only a hostile column holds this: the noon offset would overflow, and it is no date anyway.
    if (seconds < std::numeric_limits<qint64>::min() + 43200)
        return QDate();
    return epoch().addDays((seconds - 43200) / 86400);
}

bool isSimilar(
    const QString &first, const QString &second, double threshold, int n, Qt::CaseSensitivity cs, double *score)
{
    if (score)
        *score = 0;
    if (first.isEmpty() || second.isEmpty() || n < 1)
        return false;
    const QString pad(n - 1, QLatin1Char(' '));
    const QString a = pad + first.simplified() + pad;
    const QString b = pad + second.simplified() + pad;
    int hits = 0;
    for (int i = 0; i + n <= a.size(); ++i) {
        if (b.contains(a.mid(i, n), cs))
            ++hits;
    }
    const int base = std::min(a.size(), b.size()) - (n - 1);
    const double value = base > 0 ? hits * 100.0 / base : 0.0;
    if (score)
        *score = value;
    return value > threshold;
}

int findMostSimilar(const QStringList &list, const QString &text, double *score)
{
    double best = score ? *score : 0.0;
    int index = -1;
    for (int i = 0; i < list.size(); ++i) {
        double s = 0;
        if (isSimilar(list.at(i), text, best, 3, Qt::CaseInsensitive, &s)) {
            best = s;
            index = i;
        }
    }
    if (score)
        *score = index >= 0 ? best : 0.0;
    return index;
}

void showMessage(const QString &text, int icon, Qt::TextFormat format)
{
    MessageRequest request;
    request.icon = static_cast<MessageBox::Icon>(icon);
    request.format = format;
    request.title = QStringLiteral("ViLo - Qt");
    request.text = text;
    request.buttons = MessageBox::Ok;
    request.defaultButton = MessageBox::Ok;
    request.fixedSize = true;
    request.overActiveWindow = true;
    MessageSeam::show(request);
}

void ensureSuffix(QString &fileName, const QString &suffix)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && fileName.mid(dot + 1).compare(suffix, Qt::CaseInsensitive) == 0)
        return;
    fileName += QLatin1Char('.') + suffix;
}

bool copyFile(const QString &source, const QString &target, QString *errorText)
{
    const auto fail = [errorText](const QString &reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists()) {
        QFile missing(source);
        missing.open(QIODevice::ReadOnly);
        return fail(missing.errorString());
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;

    // The copy is written to a temporary file beside the target and renamed
    // over it only when complete and synced, so a failed copy never costs the
    // old target, and the folder is synced before the copy is told as made.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    DurableFile out(target);
    if (!out.open())
        return fail(out.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0)
            return fail(in.errorString());
        if (read == 0)
            break;
        if (!out.write(buffer, read))
            return fail(out.errorString());
    }
    if (!out.setPermissions(in.permissions()) || !out.commit())
        return fail(out.errorString());
    return true;
}
