#ifndef POWERCUT_H
#define POWERCUT_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

struct sqlite3;

/**
 * A power cut at every write, sync and removal of the files in a data file's
 * folder, as SQLite's own crash tests make one, and a check of what the disk
 * may hold after each.
 *
 * While it lives, a file-system layer of its own is SQLite's default, and
 * file calls of its own are the program's (FileSeam): every call goes on to
 * the real "unix" layer or to the calls installed before, so the program works
 * on real files as always. Beside that it keeps what the disk holds for sure
 * once start() took the folder as it lies: each file's bytes as of its last
 * sync and the writes and truncations since, and which files were made,
 * renamed, linked or removed since the folder's last sync. SQLite's calls and the
 * program's count alike: a file made is a change of the folder, its writes are
 * on disk once it is synced, a rename (the new name takes the file, the old
 * name goes, in one step), a link (a second name for the same bytes) and a
 * removal are changes of the folder until the folder is synced (a removal with SQLite's syncDir flag syncs it, and so
 * does the first sync of a journal SQLite made, as the real layer does).
 *
 * At each write, truncation, sync, rename, link, removal and sync of the folder,
 * before it takes effect, the disk is laid out as a power cut at that instant
 * may leave it: none of what is not synced, all of it, and twice a seeded
 * random part of it (the folder's changes in their order up to a random one;
 * each write or not; one of the writes torn, only some of its 512-byte sectors
 * on disk). A watched file (one the program writes and removes outside both,
 * syncing its folder) lies in each image as it lay on the disk then; its
 * change is a moment of its own, cut before and after. A watched file the
 * program then writes through its file calls is seen from there on instead.
 *
 * finish() opens each image with a plain connection (one of the real layer),
 * which rolls back a journal it finds, and counts an image as
 *  - damaged: the data file is missing, does not open, or fails
 *    PRAGMA integrity_check;
 *  - lost: it holds what the file held before the last commit that had
 *    returned by the cut (a commit is the journal's removal);
 *  - half: it holds what the file never held at the end of a transaction;
 *  - untold: it lacks a file told as written before the cut (told()), or
 *    holds other bytes under its name;
 *  - refused: the test's own check says why.
 * Anything else is exactly the last commit that returned before the cut or
 * the one under way then: every store acknowledged is there, and no record
 * is half. A data file that was not there at start() may be missing from an
 * image until a commit returned or it was told as made.
 */
class PowerCut
{
public:
    /** The test's own look at an image: why it fails, or empty. watchedPresent lists the watched files in it. */
    using Check = std::function<QString(sqlite3 *image, const QStringList &watchedPresent)>;
    /** The test's look at a whole image, laid out in folder under the files' names: why it fails, or empty. */
    using FolderCheck = std::function<QString(const QString &folder)>;

    /** What came of the images of a run. */
    struct Outcome
    {
        /** The moments cut: writes, truncations, syncs, removals, watched changes and the end. */
        int cuts = 0;
        /** The different images laid out and opened. */
        int images = 0;
        int damaged = 0;
        int lost = 0;
        int half = 0;
        int untold = 0;
        int refused = 0;
        /** The first few failures, each with its moment and what was on disk. */
        QStringList failures;

        int failed() const { return damaged + lost + half + untold + refused; }
        QString summary() const;
    };

    /**
     * Makes the layer SQLite's default and the program's file calls for the
     * files in dataFile's folder (which may be made during the run); files
     * elsewhere pass through untouched. Made before the program opens the data
     * file, so that its connection writes through it.
     */
    PowerCut(const QString &dataFile, quint32 seed);
    /** The real layer is the default again; connections still open pass through. */
    ~PowerCut();
    Q_DISABLE_COPY(PowerCut)

    /**
     * For a writer that tells nobody of some of its commits (an import's
     * short writes, which its summary tells): from now on a commit of the
     * data file is owed only once the data file is told as written (told()).
     * An image may then hold any commit from the last one told until the one
     * under way, never an older one (lost) nor one in part (half).
     */
    void commitsOwedWhenTold();
    /** A file of the folder that the program writes and removes itself: each image holds it as it lay. */
    void watch(const QString &path);
    /** From now on every write is a cut: what lies in the folder counts as on disk. No transaction may be open. */
    void start();
    /**
     * The program has just told the file at path (in the folder) as written:
     * every image from here on must hold it with the bytes it has now, and the
     * data file at all. A cut of its own: the moment after the success.
     */
    void told(const QString &path);
    /** A last cut after the run; then every image is opened and checked. */
    Outcome finish(const Check &check = Check());
    /**
     * As finish(), for a run in which the data file's name passes to another
     * file (a file moved aside and a new one made in its place): each image is
     * judged by the files told as written and by check alone (a failure counts
     * as refused), not by the data file's commits.
     */
    Outcome finishByFolder(const FolderCheck &check);

    class Model;

private:
    std::unique_ptr<Model> d;
};

/** What came of a write under a power cut: whether the program told it as done, and the images. */
struct CutWrite
{
    bool written = false;
    PowerCut::Outcome outcome;
};

/**
 * The program writes the file at path, in dataFile's folder, under a power
 * cut from the write's start on: a cut at every step of write(), and one just
 * after it returned true, when the file is told as written. With leftOut
 * named ("sync", "syncFolder"), the program's first file call of that kind is
 * left out: the rows without it show what the cut catches. The outcome's
 * summary goes to the log.
 */
CutWrite writeUnderAPowerCut(const QString &dataFile, const QString &path, const std::function<bool()> &write,
    const QString &leftOut = QString());

#endif
