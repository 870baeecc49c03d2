#ifndef XLSXREADER_H
#define XLSXREADER_H

#include "SpreadsheetReader.h"

#include <QByteArray>

class QIODevice;
class QXmlStreamReader;
class XlsxPackage;

/**
 * Reads XLSX workbooks (Office Open XML): the sheets named by the workbook
 * part, shared and inline strings, numbers, booleans, errors, formula
 * results and the number formats of the cell styles (a date, time or date-time style
 * makes a number a date, time or date-time, see formatKind), all at `open`. After
 * `open` the first worksheet is selected. Chart sheets are listed but cannot
 * be selected.
 */
class XlsxReader : public SpreadsheetReader
{
public:
    XlsxReader();
    ~XlsxReader() override;
    Q_DISABLE_COPY(XlsxReader)

    bool open(const QString &fileName) override;
    /** Reads a workbook from the bytes of a zip package in memory. */
    bool openData(const QByteArray &data);
    using SpreadsheetReader::selectSheet;
    /** Selects by the name at that index: of two sheets of one name the first is taken. */
    bool selectSheet(int index) override;

private:
    bool openDevice(QIODevice *device);
    /** fail() for the parse error of a part, or failRefused for a tag beyond its bounds. */
    bool failXml(const QString &part, const QXmlStreamReader &xml);
    /**
     * Reads the part as XML through the bounds of a tag, handing each token to take; false, with the part's error,
     * when it cannot be read or parsed.
     */
    template<typename Take> bool readPart(XlsxPackage &package, const QString &part, Take take);
    bool readWorkbook(XlsxPackage &package, SpreadsheetBook &book);
    bool readStyles(XlsxPackage &package, const QString &part, SpreadsheetBook &book);
    bool readSharedStrings(XlsxPackage &package, const QString &part, SpreadsheetBook &book);
    bool readSheet(XlsxPackage &package, const QString &part, SpreadsheetBook &book);

    /** The shared strings of the workbook being read; a text cell's index must lie below it. */
    int m_sharedCount = 0;
};

#endif
