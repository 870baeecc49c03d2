// The XLSX reader over the bytes of a whole file: zip package, relationships,
// XML parts, every sheet and a bounded window of its cells.

#include "FuzzSupport.h"
#include "WorkbookRun.h"

#include "exchange/formats/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runWorkbookReader<XlsxReader>(data, size);
    return 0;
}
