// The entry-list reader over the bytes of a plain XML file. The name makes a
// one-entry file take its start number from it.

#include "FuzzSupport.h"
#include "XmlImportRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runXmlImport(fuzz::scratchFile(QStringLiteral("123.xml"), data, size));
    return 0;
}
