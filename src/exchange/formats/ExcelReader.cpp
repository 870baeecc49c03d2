#include "ExcelReader.h"

#include "XlsReader.h"
#include "XlsxReader.h"
#include "db/ProgramModule.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/WorkbookAccess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <memory>

ExcelReader *openExcelReader(const QString &fileName, QString *tooLarge, QString *unreadable)
{
    if (tooLarge)
        tooLarge->clear();
    if (unreadable)
        unreadable->clear();
    const QFileInfo file(fileName);
    if (!file.exists())
        return nullptr;
    // What the readers count is what the workbook holds; the file itself may be larger still (padded, or with
    // parts no reader looks at), and all of it would be mapped or copied: its size on disk decides first.
    if (file.size() > MaxWorkbookFileBytes) {
        qCWarning(zelmoExchange).noquote() << "workbook refused:" << fileName << "of" << file.size() << "bytes";
        if (tooLarge)
            *tooLarge = QCoreApplication::translate("ExcelReader", "höchstens %1 MiB").arg(MaxWorkbookFileBytes >> 20);
        return nullptr;
    }
    QString missing;
    if (!ProgramModule::load<WorkbookModule>("workbook", &missing)) {
        qCWarning(zelmoExchange).noquote() << "workbook not read:" << fileName << missing;
        if (unreadable)
            *unreadable = missing;
        return nullptr;
    }
    auto xlsx = std::make_unique<XlsxReader>();
    if (xlsx->open(fileName))
        return xlsx.release();
    // A package too large to read is a package all the same: no XLS workbook, and told as too large.
    if (!xlsx->tooLarge().isEmpty()) {
        qCWarning(zelmoExchange).noquote() << "workbook refused:" << fileName << xlsx->errorText();
        if (tooLarge)
            *tooLarge = xlsx->tooLarge();
        return nullptr;
    }
    if (!xlsx->refusal().isEmpty()) {
        qCWarning(zelmoExchange).noquote() << "workbook refused:" << fileName << xlsx->errorText();
        if (unreadable)
            *unreadable = xlsx->refusal();
        return nullptr;
    }
    // The end stopped the reading: the file is not read once more as the other kind.
    if (!ImportProgress::goOn(ImportProgress::Reading))
        return nullptr;
    qCDebug(zelmoExchange, "not an Xlsx file, trying Xls...");
    auto reader = std::make_unique<XlsReader>();
    if (reader->open(fileName))
        return reader.release();
    if (!reader->tooLarge().isEmpty()) {
        qCWarning(zelmoExchange).noquote() << "workbook refused:" << fileName << reader->errorText();
        if (tooLarge)
            *tooLarge = reader->tooLarge();
        return nullptr;
    }
    qCDebug(zelmoExchange, "%s neither Xlsx nor XLS", qUtf8Printable(fileName));
    return nullptr;
}
