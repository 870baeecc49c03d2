// A library that answers the workbook module's entry, current in every field,
// linked by a module that answers none itself: a look-up in the module by its
// handle would find this one.

#include "NoWorkbooks.h"

#include "db/ModuleEntry.h"
#include "exchange/formats/WorkbookAccess.h"

extern "C" Q_DECL_EXPORT const ModuleEntry *zelmoModuleEntry()
{
    static const ModuleEntry entry = ModuleEntry::of<WorkbookModule>(new NoWorkbooks);
    return &entry;
}

extern "C" Q_DECL_EXPORT int zelmoTestEntryLibrary()
{
    return 1;
}
