// The reader of the judgements kept at the program's end over the bytes of a
// kept file: read as the next start reads it, the entries taken each once, and
// every accepted judgement turned into the values the store would write.

#include "FuzzSupport.h"

#include "db/TuvoDB.h"
#include "judging/KeptJudgements.h"

#include <QVector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const KeptFile file
        = KeptJudgements::readFile(fuzz::scratchFile(QStringLiteral("data.ldb.pending-judgements"), data, size));
    for (const KeptJudgement &entry : KeptJudgements::merged(file.entries)) {
        QVector<SqlValue> values;
        entry.judgement.columnValues(values);
        if (entry.inFile.ID > 0)
            entry.inFile.columnValues(values);
    }
    return 0;
}
