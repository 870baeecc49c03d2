#ifndef DATABASEFILE_H
#define DATABASEFILE_H

#include <QString>

class QWidget;
class TuvoDB;

/**
 * Where an edition's data file lives, and whether it can be worked on.
 *
 * The file is the one the user chose in the settings ("ALTERNATIVE_DB"), or
 * the edition's file in "ViLo_Zelmo/databases" of the user's local
 * application data; when that file is missing, the file of an old Windows
 * installation named in "~/Kunstrad/update/oldPath_<name>" is copied there
 * once.
 */

/** Full path of the edition's data file; may copy an old installation's file there. */
QString getFullDBName(const char *fileName, const QString &oldPathName = QStringLiteral("Zelmo Tronvelt.txt"));

/**
 * Checks the data file right after the edition tried to open it: true when it
 * is open and may be edited. A protected file stays open for showing and
 * printing, with a warning. A file that is no data file of the edition is moved
 * aside in its folder (never deleted) and a new one is made in its place; a
 * file that did not open because another program held it is left alone.
 */
bool checkDatabaseAccess(QWidget *window, TuvoDB *database);

/** What came of opening the data file at the start. */
enum class DataFileOpened {
    /** Open, and it may be edited. */
    Usable,
    /** Open for showing and printing only, or not open at all; the user was told. */
    NotUsable,
    /** Another program held the file and the user chose to end the program (in the question or while waiting). */
    Ended
};

/**
 * Opens the edition's data file read-write and checks it (checkDatabaseAccess).
 * While another program holds the file, nothing of it is read as new or
 * foreign, nothing is written or moved: the user is asked to try again
 * ("Wiederholen", which waits for the file once more) or to end the program
 * ("Beenden"). While an open waits longer than a click, a small window says
 * that the program waits for the file; its "Beenden" stops the wait and the
 * start ends (DataFileOpened::Ended).
 */
DataFileOpened openDataFile(QWidget *window, TuvoDB *database, const QString &fileName);

/**
 * Asks whether to wait for a data file that another program holds: true for
 * "Wiederholen", false for "Beenden" (or a box closed otherwise).
 */
bool askToWaitForDataFile(QWidget *window, const QString &fileName);

/**
 * The name a file is moved aside to: "<name>.<yyyyMMdd-hhmmss>.bad", with a
 * number when that or one of its side files' names ("-journal", "-wal") is taken.
 */
QString asideName(const QString &fileName);

/** What came of moving a data file aside. */
enum class MovedAside {
    /** Moved with its side files, all on disk; the old names are free for a new file. */
    Moved,
    /** Not moved: the file and its side files lie as they were. */
    NotMoved,
    /**
     * Moved with its side files, but an old name of a side file could not be
     * removed, or a name not put on disk: nothing may be made under the old
     * name now (a side file there would be read as the new file's).
     */
    MovedOnly
};

/**
 * Moves the data file at fileName to asideName(fileName), with the journal of
 * an unfinished write and a write-ahead log beside it, so that opened there it
 * reads as it was before that write. At every instant a kill or a power cut
 * may fall on, the file and its side files lie together under the old names
 * or under the new ones. All through FileSeam; aside gets the new name once
 * the file has it.
 */
MovedAside moveAside(const QString &fileName, QString *aside);

#endif
