// The XLSX reader over the bytes of a whole file: zip package, relationships,
// XML parts, every sheet and a bounded window of its cells.

#include "FuzzSupport.h"

#include "exchange/formats/XlsxReader.h"

#include <QByteArray>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    XlsxReader reader;
    if (!reader.openData(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    for (int sheet = 0; sheet < reader.sheetCount(); ++sheet) {
        reader.selectSheet(sheet);
        for (int row = 0; row < std::min(reader.rowCount(), 64); ++row)
            for (int column = 0; column < std::min(reader.columnCount(), 32); ++column)
                reader.cell(row, column).toString();
    }
    return 0;
}
