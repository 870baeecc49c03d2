#ifndef HELPER_FILESIZELIMIT_H
#define HELPER_FILESIZELIMIT_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

/**
 * A disk that fills: while it lives, no file of this process grows beyond
 * `bytes`. A write past that fails (EFBIG, not ENOSPC, but through the same
 * road), and the signal the system sends with it is ignored instead of ending
 * the process. The limit holds for the whole process and everything it
 * writes, so it is kept short.
 */
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    Q_DISABLE_COPY(FileSizeLimit)

    /** The limit is in force. */
    bool active = false;

    /**
     * What the system says when a file in folder grows past `bytes`, found by
     * trying it while the limit holds; empty when nothing failed.
     */
    static QString reasonIn(const QString &folder, rlim_t bytes)
    {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/probe.bin"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return QString();
        const QByteArray data(int(bytes) + 1, 'p');
        int code = 0;
        qint64 written = 0;
        while (written < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
            if (n < 0) {
                code = errno;
                break;
            }
            written += n;
        }
        ::close(fd);
        ::unlink(path.constData());
        return code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : QString();
    }

private:
    rlimit saved {};
    void (*previousHandler)(int) = SIG_DFL;
};

#endif
