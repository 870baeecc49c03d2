#ifndef FILESEAM_H
#define FILESEAM_H

#include <QString>
#include <QtGlobal>

#include <functional>

/**
 * The one road of the program's own calls on files and folders (SQLite makes
 * its own): by default the system's. Tests install calls of their own that
 * record each call, fail a chosen one or model what a power cut leaves on
 * disk, and pass the rest on to the calls installed before them.
 *
 * Every call answers 0 on success and the errno of its failure otherwise.
 */
class FileSeam
{
public:
    struct Calls
    {
        /**
         * Makes a new file at path for writing, never over anything there and
         * never through a link (O_CREAT | O_EXCL | O_NOFOLLOW), with the mode
         * less the umask; its descriptor goes to *fd.
         */
        std::function<int(const QString &path, int mode, int *fd)> create;
        /** Writes all of the bytes at the file's end (a short write goes on; one that writes nothing is ENOSPC). */
        std::function<int(int fd, const char *data, qint64 size)> write;
        /** Puts the file's bytes and its own metadata on disk (fsync); not its name in its folder. */
        std::function<int(int fd)> sync;
        std::function<int(int fd)> close;
        /**
         * Renames from to to in one step. replace: over whatever is at to; else
         * EEXIST when something is there (where the file system cannot rename
         * without replacing, it is looked at first, with the small race that leaves).
         */
        std::function<int(const QString &from, const QString &to, bool replace)> rename;
        /** Puts the folder's names on disk: files made, renamed or removed in it, and folders made in it (fsync). */
        std::function<int(const QString &folder)> syncFolder;
        /** Makes one folder (its parent must exist), with the mode less the umask; EEXIST when something is there. */
        std::function<int(const QString &folder, int mode)> makeFolder;
        /** Removes a file (not a folder). */
        std::function<int(const QString &path)> remove;
        /**
         * Gives the file at from a second name to in the same file system (a
         * hard link; a link at from is linked itself, not followed); never over
         * anything there (EEXIST). A file system without hard links fails it
         * (EPERM, EOPNOTSUPP, ...).
         */
        std::function<int(const QString &from, const QString &to)> link;

        bool complete() const
        {
            return create && write && sync && close && rename && syncFolder && makeFolder && remove && link;
        }
    };

    /** The system's calls. */
    static Calls system();
    /** The calls in use: the installed ones, or the system's. */
    static const Calls &calls();
    /** Installs calls for the whole program; incomplete calls restore the system's. */
    static void setCalls(Calls calls);

    static int create(const QString &path, int mode, int *fd) { return calls().create(path, mode, fd); }
    static int write(int fd, const char *data, qint64 size) { return calls().write(fd, data, size); }
    static int sync(int fd) { return calls().sync(fd); }
    static int close(int fd) { return calls().close(fd); }
    static int rename(const QString &from, const QString &to, bool replace)
    {
        return calls().rename(from, to, replace);
    }
    static int syncFolder(const QString &folder) { return calls().syncFolder(folder); }
    static int makeFolder(const QString &folder, int mode) { return calls().makeFolder(folder, mode); }
    static int remove(const QString &path) { return calls().remove(path); }
    static int link(const QString &from, const QString &to) { return calls().link(from, to); }
};

#endif
