#ifndef HELPER_SPREADSHEETFILES_H
#define HELPER_SPREADSHEETFILES_H

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

/**
 * Writers of small spreadsheet files for the reader tests: BIFF8 records in
 * an OLE2 compound file written with libgsf, and XLSX packages written with
 * QuaZip. Each writes exactly what a test names, broken or sound.
 */
namespace SpreadsheetFiles {

using Part = QPair<QString, QByteArray>;

/** The bytes of a committed fixture in tests/exchange/fixtures. */
QByteArray fixture(const QString &name);

QByteArray le16(int value);
QByteArray le32(quint32 value);
QByteArray leDouble(double value);

/** One BIFF record; `size` overrides the length field (-1: the data's length). */
QByteArray record(quint16 type, const QByteArray &data, int size = -1);
/** A 16-bit-counted BIFF string: count, flags byte, characters in one or two bytes. */
QByteArray biffString(const QString &text, bool wide);

QByteArray bof(quint16 kind, quint16 version = 0x0600);
QByteArray eof();
QByteArray xf(int format);
QByteArray format(int index, const QString &code);
QByteArray label(int row, int column, const QString &text);
QByteArray number(int row, int column, double value);
QByteArray blank(int row, int column);
/** A FORMULA record whose cached result is a number. */
QByteArray formulaNumber(int row, int column, int xf, double value);
/** A FORMULA record with a non-number result: 0 text (a STRING follows), 1 boolean, 2 error, 3 empty text. */
QByteArray formulaOther(int row, int column, int xf, int kind, int value = 0);
/** A shared-string table of compressed strings, in one SST record. */
QByteArray sst(const QStringList &strings);
QByteArray labelSst(int row, int column, quint32 index);

/**
 * A workbook stream: the globals (start record, `globals`, a sheet record per
 * sheet pointing at it, end record), then each sheet's records between its
 * own start and end records.
 */
QByteArray biffWorkbook(const QByteArray &globals, const QVector<Part> &sheets);
/** An OLE2 compound file holding one stream. */
QByteArray compoundFile(const QByteArray &stream, const char *streamName = "Workbook");

/** A zip holding the entries as given, deflated. */
QByteArray zip(const QVector<Part> &entries);
/**
 * An XLSX package: one worksheet per (name, sheetData content) pair, with
 * optional styles and shared-string parts and the 1904 date base.
 */
QVector<Part> xlsxParts(const QVector<Part> &sheets, const QByteArray &styles = QByteArray(),
    const QByteArray &sharedStrings = QByteArray(), bool date1904 = false);
/** A styles part whose cell styles have these number formats, plus custom format codes. */
QByteArray xlsxStyles(const QVector<int> &cellFormats, const QVector<QPair<int, QString>> &codes);

/**
 * Compares a cell value with the expected one, type included. A date-time
 * must be local time with the expected day and time of day; null dates and
 * times must be null.
 */
bool sameCell(const QVariant &actual, const QVariant &expected);

/** Peak resident memory of this process so far, in bytes. */
qint64 peakMemory();

/**
 * Runs a script of tests/exchange/fixtures with Debian's python3 (the one
 * with python3-openpyxl, python3-xlsxwriter and python3-xlwt), which writes
 * its workbooks into the folder; false with the script's output in error.
 */
bool writeWithPython(const QString &script, const QString &folder, QString &error);

/** What a piece of work cost in a child process of its own. */
struct ChildCost
{
    bool ran = false;
    /** Growth of the child's peak resident memory over the work, in bytes. */
    qint64 peakGrowth = 0;
    qint64 milliseconds = 0;
};

/**
 * Runs the work in a forked child and measures it there with getrusage, so
 * that neither this process's earlier peak nor its later tests hide it.
 */
ChildCost costInChild(const std::function<void()> &work);

} // namespace SpreadsheetFiles

#endif
