// The reader of the judgements kept at the program's end over the bytes of a
// kept file: read as the next start reads it, the entries taken each once, and
// every accepted judgement turned into the values the store would write. What
// the reader takes, the keep writes again and the reader takes back unchanged.

#include "FuzzSupport.h"

#include "db/TuvoDB.h"
#include "judging/KeptJudgementFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVector>

#include <cstdlib>

namespace {

bool sameEntry(const KeptJudgement &a, const KeptJudgement &b)
{
    return a.judgement == b.judgement && a.inFile == b.inFile && a.starter == b.starter && a.sheet == b.sheet
        && a.athletes == b.athletes;
}

/** The entry kept anew beside a data file of its own, read back as the next start reads it. */
void keepAgain(const KeptFile &file, const KeptJudgement &entry)
{
    const QFileInfo data(fuzz::scratchFile(QStringLiteral("again.ldb"), nullptr, 0));
    // Only what the keep wrote beside the scratch data file goes; nothing of the user's folders is touched.
    const auto clear = [&data] {
        for (const QString &place : KeptJudgements::placesFor(data.absoluteFilePath())) {
            if (QFileInfo(place).absolutePath() == data.absolutePath())
                QFile::remove(place);
        }
    };
    clear();
    KeptJudgements::forgetRun();
    if (!KeptJudgements::keep(data.absoluteFilePath(), file.identity, entry))
        return;
    const QList<KeptJudgement> back = KeptJudgements::read(data.absoluteFilePath());
    if (back.size() != 1 || !sameEntry(back.first(), entry))
        std::abort();
    clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const KeptFile file
        = KeptJudgements::readFile(fuzz::scratchFile(QStringLiteral("data.ldb.pending-judgements"), data, size));
    const QList<KeptJudgement> entries = KeptJudgements::merged(file.entries);
    for (const KeptJudgement &entry : entries) {
        // The reader and the keep share one check: what one takes, the other writes.
        if (!KeptJudgements::fits(entry))
            std::abort();
        QVector<SqlValue> values;
        entry.judgement.columnValues(values);
        if (entry.inFile.ID > 0)
            entry.inFile.columnValues(values);
    }
    if (!entries.isEmpty())
        keepAgain(file, entries.first());
    return 0;
}
