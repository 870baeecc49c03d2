// The XLS reader over the bytes of a whole file: compound file, workbook
// stream, every sheet and a bounded window of its cells.

#include "FuzzSupport.h"
#include "WorkbookRun.h"

#include "exchange/formats/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runWorkbookReader<XlsReader>(data, size);
    return 0;
}
