#ifndef XLSXREADER_H
#define XLSXREADER_H

#include "ExcelReader.h"

#include <QByteArray>

#include <memory>

class QIODevice;
class SpreadsheetBook;
class XlsxPackage;

/**
 * Reads XLSX workbooks (Office Open XML): the sheets named by the workbook
 * part, shared and inline strings, numbers, booleans, errors, formula
 * results and the number formats of the cell styles (a date, time or date-time style
 * makes a number a date, time or date-time, see formatKind), all at `open`. After
 * `open` the first worksheet is selected. Chart sheets are listed but cannot
 * be selected.
 */
class XlsxReader : public ExcelReader
{
public:
    XlsxReader();
    ~XlsxReader() override;
    Q_DISABLE_COPY(XlsxReader)

    bool open(const QString &fileName) override;
    /** Reads a workbook from the bytes of a zip package in memory. */
    bool openData(const QByteArray &data);
    void close() override;
    int sheetCount() const override;
    QStringList sheetNames() const override;
    QString currentSheetName() const override;
    bool selectSheet(int index) override;
    bool selectSheet(const QString &name) override;
    int rowCount() const override;
    int columnCount() const override;
    QVariant cell(int row, int column) const override;
    bool usesDateBase1904() const override;

    /** Why the last `open` failed, for the log; empty after a success. */
    QString errorText() const { return m_error; }

private:
    bool openDevice(QIODevice *device);
    bool fail(const QString &reason);
    bool readWorkbook(XlsxPackage &package, SpreadsheetBook &book);
    bool readStyles(XlsxPackage &package, const QString &part, SpreadsheetBook &book);
    bool readSharedStrings(XlsxPackage &package, const QString &part, SpreadsheetBook &book);
    bool readSheet(XlsxPackage &package, const QString &part, SpreadsheetBook &book);

    std::unique_ptr<SpreadsheetBook> m_book;
    int m_selected = -1;
    int m_sharedCount = 0;
    QString m_error;
};

#endif
