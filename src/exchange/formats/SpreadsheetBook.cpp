#include "SpreadsheetBook.h"

#include "exchange/formats/ExchangeLog.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QTime>

#include <algorithm>
#include <cmath>

void SpreadsheetSheet::finish()
{
    const auto before = [](const SpreadsheetCell &a, const SpreadsheetCell &b) {
        return a.row < b.row || (a.row == b.row && a.column < b.column);
    };
    std::stable_sort(cells.begin(), cells.end(), before);
    // A file may write a place twice; the later record is what a spreadsheet program shows.
    std::vector<SpreadsheetCell> unique;
    unique.reserve(cells.size());
    for (const SpreadsheetCell &cell : cells) {
        if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
            unique.back() = cell;
        else
            unique.push_back(cell);
    }
    cells.swap(unique);
    cells.shrink_to_fit();
    lastRow = -1;
    lastColumn = -1;
    for (const SpreadsheetCell &cell : cells) {
        lastRow = std::max(lastRow, int(cell.row));
        lastColumn = std::max(lastColumn, int(cell.column));
    }
}

const SpreadsheetCell *SpreadsheetSheet::find(int row, int column) const
{
    if (row < 0 || column < 0 || row > lastRow || column > lastColumn)
        return nullptr;
    SpreadsheetCell key;
    key.row = quint32(row);
    key.column = quint16(column);
    const auto it
        = std::lower_bound(cells.begin(), cells.end(), key, [](const SpreadsheetCell &a, const SpreadsheetCell &b) {
              return a.row < b.row || (a.row == b.row && a.column < b.column);
          });
    if (it == cells.end() || int(it->row) != row || int(it->column) != column)
        return nullptr;
    return &*it;
}

QVariant SpreadsheetBook::value(int sheet, int row, int column) const
{
    if (sheet < 0 || sheet >= int(sheets.size()))
        return QVariant();
    const SpreadsheetCell *cell = sheets[size_t(sheet)].find(row, column);
    if (!cell)
        return QVariant();
    switch (cell->kind) {
    case SpreadsheetCell::Blank:
        return QString(QLatin1String(""));
    case SpreadsheetCell::Text:
        if (cell->ref >= quint32(strings.size()))
            return QVariant();
        return strings[int(cell->ref)];
    case SpreadsheetCell::Number:
        return cell->number;
    case SpreadsheetCell::FormattedNumber:
        return formattedValue(*cell);
    case SpreadsheetCell::Error:
        break;
    }
    return QVariant();
}

namespace {

/** What the built-in number formats (those a file need not write into its styles) show. */
FormatKind builtinKind(int format)
{
    FormatKind kind;
    switch (format) {
    case 14:
    case 15:
    case 16:
    case 17:
        kind.date = true;
        break;
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
    case 47:
        kind.time = true;
        break;
    case 22:
        kind.date = true;
        kind.time = true;
        break;
    default:
        break;
    }
    return kind;
}

bool isLetter(QChar c, char letter)
{
    return c.toLower() == QLatin1Char(letter);
}

/** The time of day of a serial's fraction, to the millisecond. */
QTime timeOfDay(double serial)
{
    if (!std::isfinite(serial))
        return QTime();
    constexpr qint64 dayMs = 86400000;
    const qint64 ms = std::llround((serial - std::floor(serial)) * double(dayMs));
    return QTime::fromMSecsSinceStartOfDay(int(std::min(ms, dayMs - 1)));
}

} // namespace

FormatKind formatKind(const QString &code)
{
    FormatKind kind;
    // The last date or time letter met, for telling minutes from months.
    QChar previous;
    const int size = code.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? size : end;
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? size : end) - i - 1).toLower();
            if (!inside.isEmpty()
                && (inside.count(QLatin1Char('h')) == inside.size() || inside.count(QLatin1Char('m')) == inside.size()
                    || inside.count(QLatin1Char('s')) == inside.size())) {
                kind.time = true;
                previous = inside.at(0);
            }
            i = end < 0 ? size : end;
            continue;
        }
        if (code.midRef(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            i += 4;
            continue;
        }
        if (code.midRef(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            i += 2;
            continue;
        }
        if (isLetter(c, 'd') || isLetter(c, 'y')) {
            kind.date = true;
            previous = QLatin1Char('d');
        } else if (isLetter(c, 'h') || isLetter(c, 's')) {
            kind.time = true;
            previous = c.toLower();
        } else if (isLetter(c, 'm')) {
            int end = i;
            while (end < size && isLetter(code.at(end), 'm'))
                ++end;
            // Minutes follow an hour or come before seconds; otherwise m is the month.
            int next = end;
            while (next < size && !code.at(next).isLetter() && code.at(next) != QLatin1Char('"'))
                ++next;
            const bool minutes = previous == QLatin1Char('h') || (next < size && isLetter(code.at(next), 's'));
            if (minutes)
                kind.time = true;
            else
                kind.date = true;
            previous = QLatin1Char('m');
            i = end - 1;
        }
    }
    return kind;
}

QVariant SpreadsheetBook::formattedValue(const SpreadsheetCell &cell) const
{
    int format = 0;
    if (cell.ref < quint32(xfFormats.size())) {
        format = xfFormats[int(cell.ref)];
    } else {
        qCWarning(zelmoExchange, "XF not found!");
    }
    if (datesByFormatLetters) {
        // A code the file writes wins over the built-in meaning of its id.
        const auto code = formatCodes.constFind(format);
        const FormatKind kind = code != formatCodes.constEnd() ? formatKind(*code) : builtinKind(format);
        if (kind.date && kind.time)
            return serialDateTime(cell.number);
        if (kind.date)
            return serialDate(cell.number);
        if (kind.time)
            return timeOfDay(cell.number);
        return cell.number;
    }
    // The XLS library gives null values for its built-in times and date-times,
    // and knows format 47 as no time.
    const FormatKind builtin = builtinKind(format);
    if (builtin.date && builtin.time)
        return QDateTime();
    if (builtin.date)
        return serialDate(cell.number);
    if (builtin.time && format != 47)
        return QTime();
    const QString code = formatCodes.value(format);
    // The XLS rule: only upper-case date letters mark a custom date format, and
    // XLS files written with lower-case codes have always been read as numbers.
    if (!code.isEmpty()
        && (code.contains(QLatin1String("YY")) || code.contains(QLatin1String("MM"))
            || code.contains(QLatin1String("DD"))))
        return serialDate(cell.number);
    return cell.number;
}

QVariant SpreadsheetBook::serialDate(double serial) const
{
    // Beyond this a serial names no day a spreadsheet can show (9999-12-31 is 2958465).
    if (!std::isfinite(serial) || std::fabs(serial) >= 1.0e7)
        return QDateTime();
    const qint64 days = qint64(std::trunc(serial));
    // A small whole number in a date cell is a bare year of birth, as forms hold them.
    if (days <= 2100)
        return QDate(int(days), 1, 1);
    // Whole days from the base, no time zone involved: a date keeps its day everywhere.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return base.addDays(days).startOfDay();
}

QVariant SpreadsheetBook::serialDateTime(double serial) const
{
    const QVariant day = serialDate(serial);
    const QDate date = day.userType() == QMetaType::QDate ? day.toDate() : day.toDateTime().date();
    if (!date.isValid())
        return QDateTime();
    return QDateTime(date, timeOfDay(serial));
}

quint32 SpreadsheetBook::addString(const QString &text)
{
    strings.append(text);
    return quint32(strings.size() - 1);
}

bool SpreadsheetBook::countCell(QString &error)
{
    if (++cellCount <= cellLimit)
        return true;
    error = QStringLiteral("more than %1 cells").arg(cellLimit);
    return false;
}
