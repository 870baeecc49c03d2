#ifndef WORKBOOKRUN_H
#define WORKBOOKRUN_H

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// What the import asks of a workbook reader over the bytes of a whole file:
// every sheet selected and a bounded window of its cells read as text.
template<typename Reader> void runWorkbookReader(const uint8_t *data, size_t size)
{
    Reader reader;
    if (!reader.openData(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size))))
        return;
    for (int sheet = 0; sheet < reader.sheetCount(); ++sheet) {
        reader.selectSheet(sheet);
        for (int row = 0; row < std::min(reader.rowCount(), 64); ++row)
            for (int column = 0; column < std::min(reader.columnCount(), 32); ++column)
                reader.cell(row, column).toString();
    }
}

#endif
