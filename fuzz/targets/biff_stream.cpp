// The BIFF8 records of a workbook stream without the compound file around
// them, so that every input reaches the record parser.

#include "FuzzSupport.h"

#include "exchange/formats/BiffParser.h"
#include "exchange/formats/SpreadsheetBook.h"

#include <QByteArray>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SpreadsheetBook book;
    QString error;
    if (!BiffParser::parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)), book, error))
        return 0;
    for (int sheet = 0; sheet < int(book.sheets.size()); ++sheet) {
        const SpreadsheetSheet &cells = book.sheets[size_t(sheet)];
        for (int row = 0; row <= std::min(cells.lastRow, 63); ++row)
            for (int column = 0; column <= std::min(cells.lastColumn, 31); ++column)
                book.value(sheet, row, column).toString();
    }
    return 0;
}
