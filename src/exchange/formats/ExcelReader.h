#ifndef EXCELREADER_H
#define EXCELREADER_H

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

/**
 * Reads the cells of a spreadsheet workbook (XLS or XLSX); nothing is ever
 * written back. Rows, columns and sheet indexes count from 0. Failures are
 * answered by the result: false, -1 or an invalid value.
 */
class ExcelReader
{
public:
    virtual ~ExcelReader() = default;

    /** Closes any open workbook, then answers whether the file could be read. */
    virtual bool open(const QString &fileName) = 0;
    virtual void close() = 0;
    /** The number of sheets, -1 when nothing is open. */
    virtual int sheetCount() const = 0;
    /** All sheet names in workbook order. */
    virtual QStringList sheetNames() const = 0;
    /** The selected sheet's name, empty when none is selected. */
    virtual QString currentSheetName() const = 0;
    /** Selects a sheet by index; a bad index leaves the selection as it was. */
    virtual bool selectSheet(int index) = 0;
    /** Selects the first sheet of exactly that name (case-sensitive). */
    virtual bool selectSheet(const QString &name) = 0;
    /** Rows from row 0 to the selected sheet's last cell, -1 without a selected sheet. */
    virtual int rowCount() const = 0;
    /** Columns from column 0 to the selected sheet's last cell, -1 without a selected sheet. */
    virtual int columnCount() const = 0;
    /** The value of a cell of the selected sheet; invalid when there is none. */
    virtual QVariant cell(int row, int column) const = 0;
    /**
     * Whether the open workbook counts serial day numbers from 1904-01-01
     * instead of 1899-12-30, for numbers that stand in for dates outside a
     * date-formatted cell.
     */
    virtual bool usesDateBase1904() const = 0;
};

/**
 * The largest workbook file taken, as it stands on disk: an entry form is
 * read whole, and no real one comes near this.
 */
constexpr qint64 MaxWorkbookFileBytes = 32 * 1024 * 1024;

/**
 * Opens a workbook with whichever reader accepts it, XLSX first, then XLS.
 * Answers null for a missing or unreadable file; the caller owns the reader.
 * A workbook beyond the readers' limits is null as well, and tooLarge, when
 * given, gets what the limit allows as the user is told it ("höchstens 10000
 * Einträge"); a file larger than MaxWorkbookFileBytes is refused so before
 * a byte of it is read, whatever it holds. Without the workbook module
 * (loaded here at the first workbook) nothing can be read: null, and
 * unreadable, when given, gets the reason as the user is told it. Both are
 * empty after any other result.
 */
ExcelReader *openExcelReader(const QString &fileName, QString *tooLarge = nullptr, QString *unreadable = nullptr);

#endif
