#ifndef XLSREADER_H
#define XLSREADER_H

#include "SpreadsheetReader.h"

#include <QByteArray>

#include <cstddef>

class CompoundFile;

/**
 * Reads XLS workbooks (BIFF8, Excel 97 and later): the "Workbook" stream of
 * the OLE2 compound file, its shared strings, formats and every sheet's
 * cells, all at `open`. Encrypted workbooks and older BIFF versions are
 * refused. After `open` no sheet is selected.
 */
class XlsReader : public SpreadsheetReader
{
public:
    XlsReader();
    ~XlsReader() override;
    Q_DISABLE_COPY(XlsReader)

    bool open(const QString &fileName) override;
    /** Reads a workbook from the bytes of a compound file in memory. */
    bool openData(const QByteArray &data);

private:
    bool openInput(CompoundFile &file);
};

/**
 * Decodes UTF-16LE bytes (an odd last byte is ignored) to a NUL-terminated
 * UTF-8 text allocated with malloc; the caller frees it with free. Stores the
 * UTF-8 length without the NUL in `resultLength` when given. The encoding
 * name is ignored: the result is always UTF-8.
 */
char *decodeUtf16Le(const char *bytes, int byteLength, size_t *resultLength = nullptr, const char *encoding = "UTF-8");

#endif
