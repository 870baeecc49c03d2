// A workbook module of the kind built before modules named their interface:
// its one export answers the object itself, and nothing tells which
// interface it serves or in which version.

#include "NoWorkbooks.h"

#include "exchange/formats/WorkbookAccess.h"

extern "C" Q_DECL_EXPORT void *zelmoModule()
{
    static auto *workbooks = new NoWorkbooks;
    return static_cast<WorkbookModule *>(workbooks);
}
