// A workbook module as an older build made it: the interface it answers is
// one version behind the program's. Its workbooks are none, so a program that
// called it all the same would fail at once.

#include "NoWorkbooks.h"

#include "db/ModuleEntry.h"
#include "exchange/formats/WorkbookAccess.h"

extern "C" Q_DECL_EXPORT const ModuleEntry *zelmoModuleEntry()
{
    static const ModuleEntry entry { ModuleEntry::currentMagic, WorkbookModule::moduleInterface,
        WorkbookModule::moduleVersion - 1, static_cast<WorkbookModule *>(new NoWorkbooks) };
    return &entry;
}
