#ifndef KEPTJUDGEMENTS_H
#define KEPTJUDGEMENTS_H

#include "competition/ACJudgementData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
 * The judgements of a data file kept at the program's end for the next start:
 * small JSON files of the judgements' own fields, each written whole or not
 * at all, "<data file>.pending-judgements" beside the data file, or, when
 * nothing can be written there (a full disk), a file named for the data file
 * in the user's data folder, else in the user's state folder. It carries the
 * data file's identity, so that it is never stored into another file of the
 * same name.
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
 *         "athletes": [ the sheet's line-up as read, at most 8 IDs, 0 an empty place ] } ],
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
 * A keep that would write more than maxEntries entries or maxFileBytes bytes
 * keeps the rest in further files of the same place, "<kept file>-2", "-3"
 * and on (placesFor lists them); a keep writes through a temporary of its
 * own, ".<kept file>.tmp-<random>" beside it, created new, synced and renamed
 * over; one that a kill left is read like a kept file (placesFor lists it too).
 *
 * Format 1 named no data file: such a file is not stored into any. Format 2
 * is the one above; its files of earlier releases (shorter texts, one file per
 * place) are read as they are.
 *
 * A kept file is read only when it is a regular file of at most maxFileBytes,
 * opened so that nothing at its path can block the program. A kept file that
 * cannot be read is moved aside, never written over and never deleted.
 */
namespace KeptJudgements {

/** The most a kept file may hold: a few judgements of the last ends take a few dozen kilobytes. */
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
/** The most entries (and notices of files moved aside) a kept file holds; a keep puts more into a further file. */
constexpr int maxEntries = 100;

/** Where the judgements of the data file are kept first: beside it. */
QString pathFor(const QString &dataFile);
/**
 * Every file the next start reads for the data file: first the places a keep
 * tries, in that order (always three, there or not), then the further files
 * of those places and the temporaries a killed keep left there (only those
 * that are there).
 */
QStringList placesFor(const QString &dataFile);

/**
 * Whether the kept file was kept for this data file: by the identity, or,
 * when the kept file names none (its data file had none yet), by the data
 * file's path it names. Whether each entry may be stored is decided later.
 */
bool belongsTo(const KeptFile &file, const QString &dataFile, const QString &identity);
/** Whether the entry lies within what a kept entry may hold (see above); why names the first fault. */
bool fits(const KeptJudgement &entry, QString *why = nullptr);

/** What the bytes of a kept file hold; a file that is not this program's format is Refused. */
KeptFile parse(const QByteArray &bytes);
/** Reads the kept file at path: only a regular file of at most maxFileBytes, without waiting on anything. */
KeptFile readFile(const QString &path);
/**
 * The judgements kept for the data file at all its places, those that passed
 * the checks; ok false when a kept file is there that cannot be read.
 */
QList<KeptJudgement> read(const QString &dataFile, bool *ok = nullptr);
/** The same entries, taking each once: the newest of a judgement, none that a newer one replaced. */
QList<KeptJudgement> merged(const QList<KeptJudgement> &entries);

/**
 * Adds the judgement to those kept for the data file (replacing an older
 * entry of the same judgement, whose inFile it takes over), at the first
 * place that takes the files. identity is the data file's (see
 * WertungListeDB::fileIdentity). A kept file there that is not this data
 * file's or cannot be read is moved aside first; one of this data file's is
 * never moved aside (one with entries that were refused stays as it is). False
 * when nothing could be written anywhere, or the judgement does not fit a
 * kept file: it then went to standard error, and lostThisRun() is set.
 */
bool keep(const QString &dataFile, const QString &identity, const KeptJudgement &kept);

/**
 * Moves what lies at path (a file, a folder, a link, a FIFO) to a free name
 * beside it, never over anything; the new path, empty when it could not be moved.
 */
QString moveAside(const QString &path);
/**
 * Removes the temporaries of a keep that was killed before its last step
 * beside the kept file at path, those only that are provably redundant: of
 * the program's own name, a kept file of the same data file whose every
 * entry the file at path holds. Others stay for the start to read (see
 * placesFor); nothing else is touched.
 */
void removeStrayTemporaries(const QString &path);

/** The next start stored these entries: a later keep of this run does not keep them again. */
void noteCompleted(const QStringList &tokens);
/** A judgement could be kept nowhere in this run: the program ends with a failure. */
bool lostThisRun();

/** Where "beside the data file" is for the kept file; tests point it at a folder that refuses new files. */
void setFolderBeside(const std::function<QString(const QString &dataFile)> &folder);
/** How a kept file that was stored is removed; tests make it fail. Null restores QFile::remove. */
void setRemover(const std::function<bool(const QString &path)> &remover);
/** Removes a kept file that was stored, through the remover. */
bool remove(const QString &path);
/** Forgets what this run noted (completed entries, a loss); for tests that play several runs. */
void forgetRun();

} // namespace KeptJudgements

#endif
