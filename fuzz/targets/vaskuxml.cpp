// The federation's registration reader over the bytes of an XML file: the
// reading run twice, the competition and the rule-book year.

#include "FuzzSupport.h"

#include "db/Competition.h"
#include "exchange/formats/VaskuXmlImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VaskuXmlImport reader(fuzz::scratchFile(QStringLiteral("meldung.xml"), data, size));
    reader.readAll();
    reader.readAll();
    Competition competition;
    reader.readCompetition(competition);
    reader.reglementYear();
    return 0;
}
