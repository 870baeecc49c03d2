#include "app/DebugLog.h"

#include "app/PrivateFolder.h"
#include "db/TimeSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** Everything the handler touches, behind one lock: Qt's own threads log too. */
struct LogState
{
    QMutex mutex;
    QFile file;
    qint64 lastFlushMs = 0;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogState &state()
{
    static LogState log;
    return log;
}

const char *typeWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    default:
        return "Assert";
    }
}

/**
 * A descriptor of a regular file at path, truncated and readable by its owner
 * only; -1 when there is none. A symbolic link in the log's place is removed,
 * never followed, and so is anything else that is no regular file.
 */
int openPrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Truncated only once it is known to be ours: root could cut anybody's file.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0 && (errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == EACCES)) {
        ::unlink(name.constData());
        fd = ::open(name.constData(), flags | O_EXCL, 0600);
    }
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid != ::geteuid()) {
        // Somebody else's file in the log's place (root may open any): it is
        // replaced by our own, never written into.
        ::close(fd);
        if (::unlink(name.constData()) != 0)
            return -1;
        fd = ::open(name.constData(), flags | O_EXCL, 0600);
        if (fd < 0)
            return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || ::fchmod(fd, 0600) != 0
        || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

QString debugLogFolder()
{
    return privateRuntimeFolder();
}

QString openDebugLog()
{
    LogState &log = state();
    const QString folder = debugLogFolder();
    const QString path = folder.isEmpty()
        ? QString()
        : folder + QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1String(".log");
    std::printf("open debugfile: %s\n", path.toLatin1().constData());
    std::fflush(stdout);
    {
        QMutexLocker lock(&log.mutex);
        if (log.file.isOpen())
            log.file.close();
        const int fd = path.isEmpty() ? -1 : openPrivateFile(path);
        if (fd >= 0 && !log.file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            ::close(fd);
        log.lastFlushMs = TimeSource::monotonicMs();
    }
    QtMessageHandler previous = qInstallMessageHandler(debugMessageHandler);
    if (!log.installed) {
        log.previous = previous;
        log.installed = true;
    }
    return path;
}

void debugMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QString line = QStringLiteral("%1 %2 %3")
                             .arg(TimeSource::currentDateTime().toString(QStringLiteral("hh:mm:ss:zzz")),
                                 QLatin1String(typeWord(type)), message);
    LogState &log = state();
    QMutexLocker lock(&log.mutex);
    if (!log.file.isOpen())
        return;
    QByteArray bytes = line.toLocal8Bit();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    bytes.append('\n');
    log.file.write(bytes);
    const qint64 now = TimeSource::monotonicMs();
    if (type != QtDebugMsg || now - log.lastFlushMs > 1000) {
        log.file.flush();
        log.lastFlushMs = now;
    }
}

void flushDebugLog()
{
    LogState &log = state();
    QMutexLocker lock(&log.mutex);
    if (!log.file.isOpen())
        return;
    log.file.flush();
    log.lastFlushMs = TimeSource::monotonicMs();
}

void closeDebugLog()
{
    LogState &log = state();
    if (log.installed) {
        qInstallMessageHandler(log.previous);
        log.installed = false;
        log.previous = nullptr;
    }
    QMutexLocker lock(&log.mutex);
    log.file.close();
}
