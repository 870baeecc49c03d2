#ifndef KEPTJUDGEMENTFILES_H
#define KEPTJUDGEMENTFILES_H

#include "judging/KeptJudgementFormat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/** A kept file that a reading of the places met, and whose it is. */
struct KeptPlaceFile
{
    enum class Owner {
        /** This data file's: its entries are stored into it. */
        This,
        /** Cannot be read (not a regular file, too large, not this program's format). */
        Unreadable,
        /** Another data file's; one found under another name is such only when its data file is not there. */
        Other,
        /**
         * Found under another name with this data file's identity, kept for a
         * data file of another path that could not be read now: it may be a
         * copy of this one that holds it still.
         */
        Unsure
    };

    QString path;
    /** The place it lies at, an index of the first places of placesFor; -1 for one found under another name. */
    int place = -1;
    /** At a place: 1 the place itself, 2 and on its further files, 0 a temporary of a keep. */
    int number = 0;
    KeptFile file;
    Owner owner = Owner::Unreadable;
    /** Where the reading moved it aside; empty while it lies at path. */
    QString movedTo;
};

/**
 * What a keep that wrote beside the data file leaves in the program's folder
 * of kept files: where it wrote them, so that the data file finds them after
 * a move to another folder.
 */
struct KeptRecord
{
    /** The record itself. */
    QString path;
    /** The data file's identity and its path when it was kept. */
    QString identity;
    QString dataFile;
    /** The place the kept files lie at: the first of them; its further files and temporaries beside it. */
    QString keptFile;
    /** The tokens of every entry kept there: once the data file holds each as dealt with, the record goes. */
    QStringList tokens;
};

/** The kept files found under other names (findElsewhere). */
struct KeptFilesFound
{
    /** Those of this data file and those to tell the user of; another data file's that is there is not listed. */
    QList<KeptPlaceFile> files;
    /** The records of this data file's identity, wherever their kept files lie. */
    QList<KeptRecord> records;
    /** Folders with more such names than a start reads (maxFoundFiles): the rest were not read. */
    QStringList crowded;
};

/**
 * Where the judgements of a data file kept at the program's end lie (their
 * bytes are KeptJudgementFormat.h), how they are written and how the next
 * start finds them.
 *
 * A keep writes "<data file>.pending-judgements" beside the data file, or,
 * when nothing can be written there (a full disk), a file named for the data
 * file (its name and a hash of its path) in the folder
 * "ViLo_Zelmo/pending-judgements" of the user's data folder, else of the
 * user's state folder: the places of the data file. A keep that would write
 * more than maxEntries entries or maxFileBytes bytes keeps the rest in further
 * files of the same place, "<kept file>-2", "-3" and on, the new further
 * files before the last file is rewritten. Each file is written through a
 * temporary of its own, ".<kept file>.tmp-<random>" beside it, made new,
 * synced, renamed over (or only where nothing is) and its folder synced
 * (DurableFile, so all of it goes through FileSeam); a place whose file or
 * folder does not reach the disk is a place that refused. A temporary that a
 * kill or a failed rename left is read like a kept file. Folders made for a
 * place are synced into their parents. placesFor lists them all.
 *
 * A kept file is read only when it is a regular file of at most
 * maxFileBytes, opened so that nothing at its path can block the program. One
 * at a place of the data file that cannot be read is moved aside, never
 * written over and never deleted; another data file's is never moved or
 * removed.
 *
 * A data file renamed or moved after a keep finds its kept files under the
 * old name: the start also reads the kept files beside it and in the
 * program's folders of the user that carry its identity under another name
 * (findElsewhere). A keep that wrote beside the data file also leaves a
 * record of that place in the first of the program's folders that takes it
 * ("<data file's name>-<hash of the place>.pending-judgements-where", written
 * as the kept files are, KeptRecord), so that the data file finds its kept
 * files after a move to another folder too. A record is read as what it is,
 * input from outside the program: only a regular file of at most
 * maxRecordBytes, no link followed, and one that is not this format (or a
 * later one) is left as it is. It goes once every entry it names is dealt
 * with in the data file (the store removes it).
 */
namespace KeptJudgements {

/** The most kept files under other names a start reads in one folder; names are matched before anything is opened. */
constexpr int maxFoundFiles = 1000;
/** The most a record of a kept file's place may hold: the tokens of some thousand entries. */
constexpr qint64 maxRecordBytes = 256 * 1024;

/** Where the judgements of the data file are kept first: beside it. */
QString pathFor(const QString &dataFile);
/**
 * Every file the next start reads for the data file: first the places a keep
 * tries, in that order, there or not (beside the data file, then the user's
 * data and state folders; one that cannot be named, or names an earlier one
 * again, is left out), then the further files of those places and the
 * temporaries a killed keep left there (only those that are there).
 */
QStringList placesFor(const QString &dataFile);

/**
 * Whether the kept file was kept for this data file: by the identity, or,
 * when the kept file names none (its data file had none yet), by the data
 * file's path it names. Whether each entry may be stored is decided later.
 */
bool belongsTo(const KeptFile &file, const QString &dataFile, const QString &identity);
/** Reads the kept file at path: only a regular file of at most maxFileBytes, without waiting on anything. */
KeptFile readFile(const QString &path);
/** Reads the record at path as readFile does a kept file; false for anything but a whole record of this format. */
bool readRecord(const QString &path, KeptRecord *record);
/** The bytes of a record of the kept files at keptFile, of the data file's identity, with the tokens kept there. */
QByteArray recordDocument(
    const QString &dataFile, const QString &identity, const QString &keptFile, const QStringList &tokens);
/**
 * Reads every kept file at the data file's places (placesFor), in that
 * order, each with its owner: the one reader of the keep and the start. What
 * cannot be read there is moved aside (movedTo), so that nothing is written
 * over it; this data file's and another data file's stay where they are.
 */
QList<KeptPlaceFile> readPlaces(const QString &dataFile, const QString &identity);
/**
 * Kept files under other names than the data file's places, beside it and in
 * the kept files' folder of the user's data and state folders, and at the
 * places that the records of the data file's identity name (KeptRecord): the
 * kept files, their further files and the keep's temporaries of any data
 * file, matched by their names. Listed are this data file's (its identity, kept for
 * a data file of another path that is gone or holds no file of this identity
 * any more), those that cannot be read, and another data file's whose data
 * file is not there; left out is one that another file holds: a copy of this
 * data file at the path it names, or the other data file that it names.
 * Nothing is moved or removed.
 */
KeptFilesFound findElsewhere(const QString &dataFile, const QString &identity);
/**
 * The judgements kept for the data file at all its places, those that passed
 * the checks; ok false when a kept file is there that cannot be read.
 */
QList<KeptJudgement> read(const QString &dataFile, bool *ok = nullptr);

/**
 * Adds the judgement to those kept for the data file (replacing an older
 * entry of the same judgement, whose inFile it takes over), at the first
 * place that takes the files. identity is the data file's (see
 * WertungListeDB::fileIdentity). A kept file there that cannot be read is
 * moved aside first; this data file's is never moved aside (one with entries
 * that were refused stays as it is), and another data file's stays too, the
 * keep writing after it. False when nothing could be written anywhere, or the
 * judgement does not fit a kept file: it then went to standard error, and
 * lostThisRun() is set.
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
/**
 * Removes a kept file that was stored, and syncs its folder; false when it
 * is still there.
 */
bool remove(const QString &path);
/** Forgets what this run noted (completed entries, a loss); for tests that play several runs. */
void forgetRun();

} // namespace KeptJudgements

#endif
