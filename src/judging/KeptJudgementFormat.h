#ifndef KEPTJUDGEMENTFORMAT_H
#define KEPTJUDGEMENTFORMAT_H

#include "competition/ACJudgementData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/** A judgement that the data file did not take before the program ended, kept for the next start. */
struct KeptJudgement
{
    /** The judgement as the judge left it. */
    ACJudgementData judgement;
    /**
     * What the file held of it after its last successful store; ID 0 for a
     * judgement the file never took (it is stored as a new one).
     */
    ACJudgementData inFile;
    /** Who was judged on which sheet, as the judging screen named them: the next start tells the user. */
    QString starter;
    QString sheet;
    /** The athletes of the sheet's line-up, in order (0 an empty place): the next start stores only onto it. */
    QList<int> athletes;
    /** Names this entry for good; the data file records it once the entry is stored. Set by keep(). */
    QString token;
    /** The tokens of the older entries of the same judgement that this one took the place of. */
    QStringList replaces;
    /**
     * Why the data file did not take it at the end, as the judge was told
     * (storeRefusal): the next start names it when it is stored. Empty when
     * not known (a file of an earlier release, or one that named none).
     */
    QString reason;
};

/** A kept file moved aside by the keep of an end: the next start tells the user. */
struct KeptAside
{
    QString from;
    QString to;
};

/** What a kept file holds, as read from its bytes. */
struct KeptFile
{
    enum class State {
        /** Nothing at the path. */
        Missing,
        /** Read; its entries that passed the checks are in entries. */
        Readable,
        /** Not a regular file, too large, not this program's format: nothing of it is taken. */
        Refused
    };

    State state = State::Missing;
    /** Why it was refused, for the log. */
    QString reason;
    /** The identity of the data file the judgements belong to; empty when that file had none. */
    QString identity;
    /** The data file it was kept for, as the keep named it. */
    QString dataFile;
    QList<KeptJudgement> entries;
    /** Entries that failed the checks, as far as they can be named: never stored. */
    QStringList refusedEntries;
    /** Kept files that the keep which wrote this one moved aside. */
    QList<KeptAside> setAside;
};

/**
 * The bytes of a kept file: the judgements of a data file kept at the
 * program's end for its next start, as small JSON documents of the
 * judgements' own fields. Where such files lie and how they are written is
 * KeptJudgementFiles.h. A kept file carries the data file's identity, so that
 * it is never stored into another file of the same name.
 *
 * The format, written once here (a new column of table wertung, see
 * WertungColumns.h, needs its field here, in the writer and in the reader):
 *
 *   { "format": 2,
 *     "identity": the data file's identity (FileIdentity), "" when it had none,
 *     "dataFile": the data file's absolute path when it was kept,
 *     "judgements": [ at most maxEntries entries:
 *       { "token": a UUID naming the entry for good (table KeptCompleted),
 *         "replaces": [ tokens of older entries of the same judgement ],
 *         "judgement": the judgement as the judge left it,
 *         "inFile": what the file held of it at its last store, null when never stored,
 *         "starter", "sheet": texts, who was judged on which sheet, as shown,
 *         "athletes": [ the sheet's line-up as read, at most 8 IDs, 0 an empty place ],
 *         "reason": why the file did not take it, a German sentence of at most maxReasonLength
 *           characters; optional (earlier releases wrote none), and one that is no such text is read as none } ],
 *     "setAside": [ at most maxEntries { "from": path, "to": path }: what a keep moved aside ] }
 *
 *   A judgement: "ID", "WbID", "WettID", "Startnummer", "Gericht", "State",
 *   "AbzugSchw", "AbzugAusf" (hundredths), each an int; "timeStamp" (seconds
 *   since 1970 UTC, or null); "Ansager", "Schreiber", "Obmann" (texts);
 *   "marks" (32 rows of [X, W, S, O, P, tactical level, tactical points], 0
 *   to 255 each, the points 0 to 65535) and "times" ([total seconds, the rows
 *   at minutes 1 to 6 (0 to 255)]). Whole numbers only. inFile may hold any
 *   of these values: what the columns can carry.
 *
 * The judgement holds what the judging keys give, or, where it differs, what
 * the data file held of it (the same value in inFile): an ID 0 (never stored)
 * or above, a sheet ID above 0, a competition ID 0 or above, a jury 0 to 3, a
 * state 0 to 6, a time stamp from 1970 to the year 9999, a routine time of 0
 * or more seconds, minute marks on the rows 0 to 31, a devaluation of 0, 10,
 * 50 or 100 percent and tactical marks only on the exercises 1 to 30,
 * tactical points only with a level, and at most nine rows of tactical marks
 * (the room of table wertung) in any case. Its execution deduction is the one
 * its marks give (JudgementScorer::faultSummary), its difficulty deduction 0
 * unless an exercise is devalued: the screen reckons both after every key.
 * Texts are as long as the data file holds them; only a file's bytes are
 * bounded. The keep and the reader check an entry with the same code (fits),
 * so what the keep writes, the reader takes.
 *
 * Format 1 named no data file: such a file is not stored into any. Format 2
 * is the one above; its files of earlier releases (shorter texts, one file per
 * place) are read as they are. A later format is not read.
 */
namespace KeptJudgements {

/** The most a kept file may hold: a few judgements of the last ends take a few dozen kilobytes. */
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
/** The most entries (and notices of files moved aside) a kept file holds; a keep puts more into a further file. */
constexpr int maxEntries = 100;
/** The longest reason of an entry that is read: a sentence for a box, never a page. */
constexpr int maxReasonLength = 500;

/** Whether the entry lies within what a kept entry may hold (see above); why names the first fault. */
bool fits(const KeptJudgement &entry, QString *why = nullptr);
/** What the bytes of a kept file hold; a file that is not this program's format is Refused. */
KeptFile parse(const QByteArray &bytes);
/** The same entries, taking each once: the newest of a judgement, none that a newer one replaced. */
QList<KeptJudgement> merged(const QList<KeptJudgement> &entries);

/** The bytes of one kept file of the data file with the entries and the notices, whatever their number. */
QByteArray document(const QString &dataFile, const QString &identity, const QList<KeptJudgement> &entries,
    const QList<KeptAside> &setAside);
/**
 * The entries and notices spread over as many kept files as the limits ask,
 * at most maxEntries of each and maxFileBytes per file, in their order; empty
 * when one entry alone does not fit a file.
 */
QList<QByteArray> spread(const QString &dataFile, const QString &identity, const QList<KeptJudgement> &entries,
    const QList<KeptAside> &setAside);

} // namespace KeptJudgements

#endif
