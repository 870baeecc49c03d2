// The reader of the judgements kept at the program's end over the bytes of a
// kept file and its further files: the input is split at each line "--8<--"
// into the kept file and its further files "-2", "-3" ... (as a keep writes
// them past a file's limits), read as the next start reads them, the entries
// of all of them taken each once, and every accepted judgement turned into
// the values the store would write. What the reader takes, the keep writes
// again and the reader takes back unchanged.

#include "FuzzSupport.h"

#include "db/TuvoDB.h"
#include "judging/KeptJudgementFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdlib>

namespace {

/** Where the input splits into the next file. */
const QByteArray kNextFile = QByteArrayLiteral("\n--8<--\n");
/** The most files of one input: the kept file and its further files up to "-8". */
const int kMostFiles = 8;

bool sameEntry(const KeptJudgement &a, const KeptJudgement &b)
{
    return a.judgement == b.judgement && a.inFile == b.inFile && a.starter == b.starter && a.sheet == b.sheet
        && a.athletes == b.athletes && a.reason == b.reason;
}

/** Removes what an earlier input left beside the scratch data file: its kept files and what a reading moved aside. */
void clearBeside(const QString &dataFile)
{
    const QFileInfo data(dataFile);
    const QDir folder = data.absoluteDir();
    const QStringList names = folder.entryList(
        { data.fileName() + QStringLiteral(".*"), QLatin1Char('.') + data.fileName() + QStringLiteral(".*") },
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        QFile::remove(folder.filePath(name));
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

/** The entries of a file that the reader took: each passes the check that the keep writes with. */
void checkEntries(const QList<KeptJudgement> &entries)
{
    for (const KeptJudgement &entry : entries) {
        // The reader and the keep share one check: what one takes, the other writes.
        if (!KeptJudgements::fits(entry))
            std::abort();
        QVector<SqlValue> values;
        entry.judgement.columnValues(values);
        if (entry.inFile.ID > 0)
            entry.inFile.columnValues(values);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> parts;
    int from = 0;
    while (parts.size() < kMostFiles - 1) {
        const int at = input.indexOf(kNextFile, from);
        if (at < 0)
            break;
        parts << input.mid(from, at - from);
        from = at + kNextFile.size();
    }
    parts << input.mid(from);

    const QString dataFile = QFileInfo(fuzz::scratchFile(QStringLiteral("data.ldb"), nullptr, 0)).absoluteFilePath();
    clearBeside(dataFile);
    const QString place = KeptJudgements::pathFor(dataFile);
    for (int n = 0; n < parts.size(); ++n) {
        const QString name = QFileInfo(place).fileName() + (n == 0 ? QString() : QStringLiteral("-%1").arg(n + 1));
        fuzz::scratchFile(name, reinterpret_cast<const uint8_t *>(parts.at(n).constData()), size_t(parts.at(n).size()));
    }

    // As the keep and the start read the place: each file with its owner, then all entries of the place at once.
    const KeptFile first = KeptJudgements::readFile(place);
    QList<KeptJudgement> all;
    for (const KeptPlaceFile &met : KeptJudgements::readPlaces(dataFile, first.identity)) {
        checkEntries(met.file.entries);
        if (met.owner == KeptPlaceFile::Owner::This)
            all += met.file.entries;
    }
    const QList<KeptJudgement> entries = KeptJudgements::merged(all);
    checkEntries(entries);
    clearBeside(dataFile);
    if (!entries.isEmpty())
        keepAgain(first, entries.first());
    return 0;
}
