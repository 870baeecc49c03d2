#include "ExcelReader.h"

#include "XlsReader.h"
#include "XlsxReader.h"
#include "exchange/ExchangeLog.h"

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
    qCDebug(zelmoExchange, "not an Xlsx file, trying Xls...");
    reader.reset(new XlsReader);
    if (reader->open(fileName))
        return reader.release();
    qCDebug(zelmoExchange, "%s neither Xlsx nor XLS", qUtf8Printable(fileName));
    return nullptr;
}
