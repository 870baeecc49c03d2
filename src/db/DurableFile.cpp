/*
 * Writes a file whole and durably. open makes a new temporary beside the target, write appends to
 * it through FileSeam, and commit syncs and closes it, renames it onto the target and syncs the
 * folder. Calls must come in the order open, then write or setPermissions, then commit. The first
 * error stays in m_error and makes every later step fail. m_made marks the temporary as this
 * write's own, so cancel, which the destructor also runs, removes only that file.
 */
#include "db/DurableFile.h"

#include "db/DbLog.h"
#include "db/FileSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>

namespace {

/** Tries at a free temporary name before the write gives up. */
constexpr int kNameTries = 16;
/** Links followed to the file they name; a longer chain is replaced itself, as the rename would do. */
constexpr int kLinkDepth = 40;

// Each character comes from the 62 letters and digits; sizeof counts the closing NUL too, hence
// the minus one, so bounded yields 0 to 61.
QString randomLetters(int count)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return text;
}

// A chain that is still a link after kLinkDepth steps, a loop included, returns the path as given,
// so the link itself is replaced; symLinkTarget answers an absolute path, so each step resolves
// from the link's own folder.
QString followedLinks(const QString &target)
{
    QFileInfo info(target);
    for (int depth = 0; depth < kLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? target : info.filePath();
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Always false, so a caller can return it directly; reason gets the system's text only when a
// pointer is given.
bool failWith(int error, QString *reason)
{
    if (reason)
        *reason = qt_error_string(error);
    return false;
}

// Any error other than EINVAL is logged and returned, and the caller decides whether it fails the
// write.
int folderSync(const QString &folder)
{
    const int error = FileSeam::syncFolder(folder);
    // A file system that cannot sync a folder orders its names by its own rules: nothing more can be done there.
    if (error == 0 || error == EINVAL)
        return 0;
    qCWarning(zelmoDb).noquote() << "folder not synced:" << folder << qt_error_string(error);
    return error;
}

} // namespace

// Links are resolved once here, so fileName and the temporary's folder both name the file the
// links point to.
DurableFile::DurableFile(const QString &target, Mode mode) : m_target(followedLinks(target)), m_mode(mode)
{ }

// An uncommitted write, or one whose commit failed, loses its temporary here; after a successful
// commit m_made is false and nothing is removed.
DurableFile::~DurableFile()
{
    cancel();
}

QString DurableFile::errorString() const
{
    return qt_error_string(m_error);
}

// Only the first error is kept, so error() names the step that broke first even when later cleanup
// fails too; every failure is logged.
bool DurableFile::fail(int error, const char *step)
{
    if (m_error == 0)
        m_error = error;
    qCWarning(zelmoDb).noquote() << "not written:" << m_target << step << qt_error_string(error);
    return false;
}

// Refuses while a descriptor is open or a temporary still lies there, and after any failure,
// reusing that error (else EBADF).
bool DurableFile::open()
{
    if (m_fd >= 0 || m_made || m_error != 0)
        return fail(m_error != 0 ? m_error : EBADF, "open again");
    const QFileInfo existing(m_target);
    if (existing.isDir())
        return fail(EISDIR, "is a folder");
    if (existing.exists() && !existing.isWritable())
        return fail(EACCES, "may not be written");
    // Until it takes the old file's permissions, nobody else reads the temporary.
    const int mode = existing.exists() ? 0600 : 0666;
    const QFileInfo info(m_target);
    // The value starts at EEXIST so the loop runs at least once; only a name clash tries new
    // letters, and after 16 clashes EEXIST is the failure.
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < kNameTries; ++attempt) {
        m_temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(temporaryMark)
            + randomLetters(temporaryLetters);
        error = FileSeam::create(m_temporary, mode, &m_fd);
    }
    if (error != 0) {
        // Cleared so that cancel never closes a descriptor that the failed create did not hand
        // out.
        m_fd = -1;
        return fail(error, "temporary not made");
    }
    // Set before the permissions are copied, so a failure there still lets cancel remove the
    // temporary.
    m_made = true;
    if (existing.exists() && !QFile::setPermissions(m_temporary, existing.permissions()))
        return fail(EPERM, "permissions not taken over");
    return true;
}

bool DurableFile::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_error != 0)
        return fail(m_error != 0 ? m_error : EBADF, "write without a temporary");
    const int error = FileSeam::write(m_fd, data, size);
    // After a failed write the temporary holds part of the bytes, and m_error keeps commit from
    // renaming it.
    return error == 0 || fail(error, "write");
}

bool DurableFile::setPermissions(QFileDevice::Permissions permissions)
{
    if (m_fd < 0 || m_error != 0)
        return fail(m_error != 0 ? m_error : EBADF, "permissions without a temporary");
    return QFile::setPermissions(m_temporary, permissions) || fail(EPERM, "permissions");
}

// The sync comes before the close and the rename, so the bytes are on disk before the name points
// at them; the folder sync comes last, so the new name is on disk too. Each failure before the
// rename leaves the target untouched.
bool DurableFile::commit()
{
    if (m_fd < 0 || m_error != 0) {
        fail(m_error != 0 ? m_error : EBADF, "commit without a temporary");
        cancel();
        return false;
    }
    int error = FileSeam::sync(m_fd);
    if (error != 0) {
        fail(error, "sync");
        cancel();
        return false;
    }
    error = FileSeam::close(m_fd);
    // Cleared whatever close answered, so cancel never closes the descriptor a second time.
    m_fd = -1;
    if (error != 0) {
        fail(error, "close");
        cancel();
        return false;
    }
    // With NoReplace, anything at the target gives EEXIST, and the temporary is then removed
    // unless it is to be kept.
    error = FileSeam::rename(m_temporary, m_target, m_mode == Replace);
    if (error != 0) {
        fail(error, "rename");
        if (m_keepUnrenamed) {
            // Whole and synced: its name reaches the disk too, and nothing removes it.
            m_made = false;
            folderSync(folderOf(m_temporary));
        }
        cancel();
        return false;
    }
    // The temporary is the target now.
    m_made = false;
    error = folderSync(folderOf(m_target));
    return error == 0 || fail(error, "folder not synced");
}

// Each step clears its own flag, so a second call, as from the destructor after a failed commit,
// does nothing.
void DurableFile::cancel()
{
    if (m_fd >= 0)
        FileSeam::close(m_fd);
    m_fd = -1;
    if (m_made)
        FileSeam::remove(m_temporary);
    m_made = false;
}

QString DurableFile::temporaryEnding()
{
    return QRegularExpression::escape(QLatin1String(temporaryMark))
        + QStringLiteral("[A-Za-z0-9]{%1}").arg(temporaryLetters);
}

// A failed step skips the rest; the local's destructor removes the temporary, and error() holds
// the first errno.
bool DurableFile::writeFile(const QString &target, const QByteArray &bytes, Mode mode, QString *reason)
{
    DurableFile file(target, mode);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    return failWith(file.error(), reason);
}

bool DurableFile::syncFolder(const QString &folder, QString *reason)
{
    const int error = folderSync(folder);
    return error == 0 || failWith(error, reason);
}

bool DurableFile::makeFolders(const QString &folder, QString *reason)
{
    // The missing folders from the first that existed down to the one asked for.
    QStringList missing;
    // Walks up from the cleaned absolute path; prepending keeps the list top-down, so each parent
    // is made before its child. For example, if /a exists and the folder is /a/b/c, the list is
    // [/a/b, /a/b/c].
    QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        // At the root the path is its own parent, so the walk stops there.
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &made : qAsConst(missing)) {
        const int error = FileSeam::makeFolder(made, 0777);
        // Made by another program meanwhile: there all the same.
        if (error != 0 && !(error == EEXIST && QFileInfo(made).isDir())) {
            qCWarning(zelmoDb).noquote() << "folder not made:" << made << qt_error_string(error);
            return failWith(error, reason);
        }
        // The parent is synced so that the new name is on disk before the next folder is made
        // inside it.
        if (!syncFolder(folderOf(made), reason))
            return false;
    }
    if (!missing.isEmpty() && !syncFolder(missing.last(), reason))
        return false;
    // A path that already existed as a file ends here with ENOTDIR.
    if (!QFileInfo(folder).isDir())
        return failWith(ENOTDIR, reason);
    return true;
}
