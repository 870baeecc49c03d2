/*
 * Implements the system's file calls as small POSIX wrappers that answer 0 or an errno, and holds
 * the one set of calls the program uses. installed keeps a single static Calls, first filled from
 * system(). calls reads that set, and setCalls replaces it, falling back to system() when any
 * member is empty. Every open and create retries on EINTR, and each descriptor carries O_CLOEXEC.
 */
#include "db/FileSeam.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_EXCL with O_NOFOLLOW refuses anything at the path, a dangling link included; *fd is set only
// on success.
int systemCreate(const QString &path, int mode, int *fd)
{
    int made = -1;
    do {
        made = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
            static_cast<mode_t>(mode));
    } while (made < 0 && errno == EINTR);
    if (made < 0)
        return errno;
    *fd = made;
    return 0;
}

// Resumes after a short write at data + done: for size 10, a first write of 6 leaves 4 bytes
// written from offset 6; EINTR retries the same step.
int systemWrite(int fd, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, data + done, size_t(size - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        // A write that takes nothing and says no reason: the disk is full.
        if (wrote == 0)
            return ENOSPC;
        done += wrote;
    }
    return 0;
}

int systemSync(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int systemClose(int fd)
{
    // Linux frees the descriptor even when close fails: it is never closed twice.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Plain rename replaces. Otherwise renameat2 with RENAME_NOREPLACE checks and moves in one step;
// where the kernel or file system lacks it (EINVAL, ENOSYS), lstat, which does not follow a link,
// looks at the target, so even a dangling link counts as taken.
int systemRename(const QString &from, const QString &to, bool replace)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (replace)
        return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    struct stat taken
    {
    };
    if (::lstat(target.constData(), &taken) == 0)
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// A folder's names reach the disk through fsync on a descriptor of the folder itself; the answer
// is the sync's, whatever close does.
int systemSyncFolder(const QString &folder)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int systemMakeFolder(const QString &folder, int mode)
{
    return ::mkdir(QFile::encodeName(folder).constData(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int systemRemove(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

int systemLink(const QString &from, const QString &to)
{
    // Without AT_SYMLINK_FOLLOW a link at from gets the second name itself, as a rename would move it.
    return ::linkat(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(), 0) == 0
        ? 0
        : errno;
}

// A function-local static, built from system() on first use, so calls never finds it empty.
FileSeam::Calls &installed()
{
    static FileSeam::Calls calls = FileSeam::system();
    return calls;
}

} // namespace

FileSeam::Calls FileSeam::system()
{
    Calls calls;
    calls.create = systemCreate;
    calls.write = systemWrite;
    calls.sync = systemSync;
    calls.close = systemClose;
    calls.rename = systemRename;
    calls.syncFolder = systemSyncFolder;
    calls.makeFolder = systemMakeFolder;
    calls.remove = systemRemove;
    calls.link = systemLink;
    return calls;
}

const FileSeam::Calls &FileSeam::calls()
{
    return installed();
}

void FileSeam::setCalls(Calls calls)
{
    // Half of the calls would mix a test's files with the system's.
    installed() = calls.complete() ? std::move(calls) : system();
}
