// The entry-list reader over the bytes of a compressed ".xqz" file: length
// field, zlib stream and, once that holds, the document inside.

#include "FuzzSupport.h"
#include "XmlImportRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runXmlImport(fuzz::scratchFile(QStringLiteral("entry.XQZ"), data, size));
    return 0;
}
