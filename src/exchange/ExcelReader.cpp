#include "ExcelReader.h"

#include "XlsReader.h"
#include "XlsxReader.h"
#include "exchange/ExchangeLog.h"
#include "exchange/ImportProgress.h"

#include <QDebug>
#include <QFileInfo>

#include <memory>

ExcelReader *openExcelReader(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return nullptr;
    std::unique_ptr<ExcelReader> reader(new XlsxReader);
    if (reader->open(fileName))
        return reader.release();
    // The end stopped the reading: the file is not read once more as the other kind.
    if (!ImportProgress::goOn(ImportProgress::Reading))
        return nullptr;
    qCDebug(zelmoExchange, "not an Xlsx file, trying Xls...");
    reader.reset(new XlsReader);
    if (reader->open(fileName))
        return reader.release();
    qCDebug(zelmoExchange, "%s neither Xlsx nor XLS", qUtf8Printable(fileName));
    return nullptr;
}
