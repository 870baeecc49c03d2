// The entry-workbook reader over the bytes of a file named ".xls": the XLSX
// reader refuses it first, then the XLS reader opens it.

#include "CahkImportRun.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runCahkImport(fuzz::scratchFile(QStringLiteral("entry.xls"), data, size));
    return 0;
}
