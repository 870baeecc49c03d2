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
    /** The athletes of the sheet's line-up (IDs above 0, in order): the next start stores only onto that line-up. */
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
 * a small JSON file of the judgements' own fields, written whole or not at
 * all, "<data file>.pending-judgements" beside the data file, or, when
 * nothing can be written there (a full disk), a file named for the data file
 * in the user's data folder, else in the user's state folder. It carries the
 * data file's identity, so that it is never stored into another file of the
 * same name.
 *
 * A kept file is read only when it is a regular file of at most maxFileBytes,
 * opened so that nothing at its path can block the program; every value is
 * checked against what the judging screen can produce. A kept file that
 * cannot be read is moved aside, never written over and never deleted.
 */
namespace KeptJudgements {

/** The most a kept file may hold: a few judgements of the last ends take a few dozen kilobytes. */
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
/** The most entries a kept file may hold; a keep that would write more starts a new file. */
constexpr int maxEntries = 100;

/** Where the judgements of the data file are kept first: beside it. */
QString pathFor(const QString &dataFile);
/** Every place a keep tries for the data file, in that order; the next start looks in all of them. */
QStringList placesFor(const QString &dataFile);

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
 * place that takes the file. identity is the data file's (see
 * WertungListeDB::fileIdentity). A kept file there that this run cannot read
 * is moved aside first. False when nothing could be written anywhere: the
 * judgement then went to standard error, and lostThisRun() is set.
 */
bool keep(const QString &dataFile, const QString &identity, const KeptJudgement &kept);

/**
 * Moves what lies at path (a file, a folder, a link, a FIFO) to a free name
 * beside it, never over anything; the new path, empty when it could not be moved.
 */
QString moveAside(const QString &path);
/** Removes the temporary files that a keep killed before its last step left beside path. */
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
