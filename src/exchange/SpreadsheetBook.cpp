#include "SpreadsheetBook.h"

#include "exchange/ExchangeLog.h"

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

QVariant SpreadsheetBook::formattedValue(const SpreadsheetCell &cell) const
{
    int format = 0;
    if (cell.ref < quint32(xfFormats.size())) {
        format = xfFormats[int(cell.ref)];
    } else {
        qCWarning(zelmoExchange, "XF not found!");
    }
    switch (format) {
    case 14:
    case 15:
    case 16:
    case 17:
        return serialDate(cell.number);
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
        return QTime();
    case 22:
        return QDateTime();
    default:
        break;
    }
    const QString code = formatCodes.value(format);
    // Only upper-case date letters mark a custom date format: files written with
    // lower-case codes have always been read as plain numbers.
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

quint32 SpreadsheetBook::addString(const QString &text)
{
    strings.append(text);
    return quint32(strings.size() - 1);
}
