#ifndef SPREADSHEETBOOK_H
#define SPREADSHEETBOOK_H

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

/**
 * Limits against untrusted workbooks: declared sizes are never trusted beyond
 * these. The defaults are what the program reads with; a reader takes others
 * so that a test can show a limit on a small workbook.
 */
struct SpreadsheetLimits
{
    /** Bytes of one decompressed package part or of the XLS workbook stream. */
    qint64 partBytes = 32 * 1024 * 1024;
    /** Bytes of all package parts read for one workbook. */
    qint64 totalBytes = 64 * 1024 * 1024;
    /** Entries of an XLSX package. */
    int zipEntries = 10000;
    /** Cells of one workbook, all sheets together. */
    int cells = 1000000;
};

/** What a number format shows of a number: a date, a time of day, both or neither. */
struct FormatKind
{
    bool date = false;
    bool time = false;
};

/**
 * The kind of a custom format code as spreadsheet programs read it: d, m and
 * y (any case) show a date, h and s a time, and an m right after an hour or
 * before seconds is minutes. Quoted text, backslash escapes, the characters
 * after "_" and "*", "AM/PM", "A/P" and bracketed parts such as "[$-409]" or
 * "[Red]" hold no date letters; an elapsed "[h]", "[m]" or "[s]" is a time.
 */
FormatKind formatKind(const QString &code);

/** One stored cell; a workbook keeps only the cells its file holds. */
struct SpreadsheetCell
{
    enum Kind : quint8 {
        /** A cell without content (an empty text). */
        Blank,
        /** A text, `ref` is its index in the book's strings. */
        Text,
        /** A number shown as it is stored, whatever its format. */
        Number,
        /** A number whose format decides between number, date and time; `ref` is the XF index. */
        FormattedNumber,
        /** An error value (#DIV/0! and the like): no value. */
        Error
    };

    /** `ref` of a text cell whose text is missing (an index beyond the shared strings). */
    static constexpr quint32 noText = 0xFFFFFFFFu;

    quint32 row = 0;
    quint16 column = 0;
    Kind kind = Blank;
    quint32 ref = 0;
    double number = 0.0;
};

/** The cells of one sheet, sorted by row and column once the sheet is complete. */
class SpreadsheetSheet
{
public:
    /** Sorts the cells; of two cells at one place the one added last stays. */
    void finish();
    /** The cell at a place, or null. Call after `finish`. */
    const SpreadsheetCell *find(int row, int column) const;

    std::vector<SpreadsheetCell> cells;
    /** Last row and column holding a cell, -1 for an empty sheet. */
    int lastRow = -1;
    int lastColumn = -1;
    /** Chart and dialog sheets hold no cells; the XLSX reader does not select them. */
    bool isWorksheet = true;
};

/**
 * A workbook read into memory by one of the spreadsheet readers: its sheets
 * and their cells, the texts, the number formats and the date base. Turns a
 * stored cell into the value the readers hand out.
 */
class SpreadsheetBook
{
public:
    /** The value of a cell of a sheet; invalid when there is no cell there. */
    QVariant value(int sheet, int row, int column) const;
    /** The value a formatted number takes by its format (date, time or number). */
    QVariant formattedValue(const SpreadsheetCell &cell) const;
    /** A date from a serial day number as stored in a date-formatted cell. */
    QVariant serialDate(double serial) const;
    /** The day of serialDate at the time of day the serial's fraction gives. */
    QVariant serialDateTime(double serial) const;
    /** Adds a text and answers its index, for a `Text` cell's `ref`. */
    quint32 addString(const QString &text);

    QStringList sheetNames;
    std::vector<SpreadsheetSheet> sheets;
    QVector<QString> strings;
    /** The number-format index of each XF (cell style) record, in file order. */
    QVector<int> xfFormats;
    /** Format codes of the formats the file defines, by format index. */
    QHash<int, QString> formatCodes;
    /** Serial day 0 is 1904-01-01 instead of 1899-12-30. */
    bool date1904 = false;
    /**
     * Which formats make a number a date or time: the XLS rule (built-in ids,
     * custom codes with upper-case "YY", "MM" or "DD") or, when set, the rule
     * of spreadsheet programs that XLSX files are written by (formatKind).
     */
    bool datesByFormatLetters = false;
    /**
     * Counts one more cell against the limit of cells; false, with the reason
     * in `error`, when the workbook holds more than that.
     */
    bool countCell(QString &error);

    /** Cells stored so far, all sheets together. */
    int cellCount = 0;
    /** The most cells the workbook may hold. */
    int cellLimit = SpreadsheetLimits().cells;
};

#endif
