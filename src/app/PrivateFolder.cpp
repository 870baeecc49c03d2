#include "app/PrivateFolder.h"

#include "app/AppLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString privateRuntimeFolder()
{
    // The session's runtime folder, when the session names one; Qt's stand-in
    // for a missing one lies in the shared temporary folder and is not used.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!session.isEmpty() && QDir::cleanPath(runtime) == QDir::cleanPath(session) && isPrivateFolder(runtime))
        return runtime;

    const QString fallback = QDir::homePath() + QLatin1String("/.ViLo_Zelmo-run");
    const QByteArray name = QFile::encodeName(fallback);
    ::mkdir(name.constData(), 0700);
    struct stat info;
    if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) != 0)
        ::chmod(name.constData(), 0700); // our own folder, opened by hand: closed again
    if (isPrivateFolder(fallback))
        return fallback;
    qCWarning(zelmoApp) << "no private folder for the run-time files:" << fallback;
    return QString();
}
