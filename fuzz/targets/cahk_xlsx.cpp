// The entry-workbook reader over the bytes of a file named ".xlsx".

#include "CahkImportRun.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runCahkImport(fuzz::scratchFile(QStringLiteral("entry.xlsx"), data, size));
    return 0;
}
