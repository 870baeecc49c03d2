/*
 * Wraps every FileSeam call in a lambda that first asks failsNow whether to fail or skip the call.
 * Otherwise the lambda forwards the call to the calls captured at construction. Calls on a
 * descriptor are logged under the path remembered from its create. failCall, skipCall and stopAt
 * set the rules that failsNow checks, and m_answer carries the chosen result back to the wrapper
 * that returns it.
 */
#include "RecordingFiles.h"

#include <cerrno>

RecordingFiles::RecordingFiles() : m_previous(FileSeam::calls())
{
    FileSeam::Calls calls;
    // Only a successful create enters m_paths. A later call on a descriptor that is not in the map
    // logs an empty path.
    calls.create = [this](const QString &path, int mode, int *fd) {
        if (failsNow(QStringLiteral("create"), path))
            return m_answer;
        const int error = m_previous.create(path, mode, fd);
        if (error == 0)
            m_paths.insert(*fd, path);
        else
            noteFailed();
        return error;
    };
    calls.write = [this](int fd, const char *data, qint64 size) {
        if (failsNow(QStringLiteral("write"), m_paths.value(fd)))
            return m_answer;
        const int error = m_previous.write(fd, data, size);
        if (error != 0)
            noteFailed();
        return error;
    };
    calls.sync = [this](int fd) {
        if (failsNow(QStringLiteral("sync"), m_paths.value(fd)))
            return m_answer;
        const int error = m_previous.sync(fd);
        if (error != 0)
            noteFailed();
        return error;
    };
    calls.close = [this](int fd) {
        // A killed program's files are closed all the same: by the system.
        const bool fails = failsNow(QStringLiteral("close"), m_paths.value(fd));
        // The descriptor leaves m_paths whether or not the close fails, so a reused number gets
        // the path of its new create.
        const int error = m_previous.close(fd);
        m_paths.remove(fd);
        if (fails)
            return m_answer;
        if (error != 0)
            noteFailed();
        return error;
    };
    calls.rename = [this](const QString &from, const QString &to, bool replace) {
        const QString kind = QStringLiteral("rename");
        // The "(no replace) " prefix changes only the text of the line, so linesOf("rename") still
        // counts the call.
        if (failsNow(
                kind, (replace ? QString() : QStringLiteral("(no replace) ")) + from + QStringLiteral(" -> ") + to))
            return m_answer;
        const int error = m_previous.rename(from, to, replace);
        if (error != 0)
            noteFailed();
        return error;
    };
    calls.syncFolder = [this](const QString &folder) {
        if (failsNow(QStringLiteral("syncFolder"), folder))
            return m_answer;
        const int error = m_previous.syncFolder(folder);
        if (error != 0)
            noteFailed();
        return error;
    };
    calls.makeFolder = [this](const QString &folder, int mode) {
        if (failsNow(QStringLiteral("makeFolder"), folder))
            return m_answer;
        const int error = m_previous.makeFolder(folder, mode);
        if (error != 0)
            noteFailed();
        return error;
    };
    calls.remove = [this](const QString &path) {
        if (failsNow(QStringLiteral("remove"), path))
            return m_answer;
        const int error = m_previous.remove(path);
        if (error != 0)
            noteFailed();
        return error;
    };
    calls.link = [this](const QString &from, const QString &to) {
        if (failsNow(QStringLiteral("link"), from + QStringLiteral(" -> ") + to))
            return m_answer;
        const int error = m_previous.link(from, to);
        if (error != 0)
            noteFailed();
        return error;
    };
    FileSeam::setCalls(calls);
}

RecordingFiles::~RecordingFiles()
{
    FileSeam::setCalls(m_previous);
}

void RecordingFiles::failCall(const QString &kind, int nth, int error)
{
    m_failKind = kind;
    m_failNth = nth;
    m_failError = error;
    // failCall and skipCall share one rule, so the later call replaces the earlier one, and only
    // one kind is targeted at a time.
    m_skip = false;
}

void RecordingFiles::skipCall(const QString &kind, int nth)
{
    m_failKind = kind;
    m_failNth = nth;
    // A skipped call returns 0, so the program sees success.
    m_failError = 0;
    m_skip = true;
}

void RecordingFiles::stopAt(int nth)
{
    // nth counts lines of every kind, and 0 turns stopping off.
    m_stopAt = nth;
}

QStringList RecordingFiles::linesOf(const QString &kind) const
{
    QStringList found;
    for (const QString &line : m_lines) {
        if (line.startsWith(kind + QLatin1Char(' ')))
            found << line;
    }
    return found;
}

bool RecordingFiles::failsNow(const QString &kind, const QString &line)
{
    m_lines << kind + QLatin1Char(' ') + line;
    // Once the log reaches m_stopAt lines, every call fails with EIO. With stopAt(3), the third
    // call of any kind and every call after it are marked failed and never made.
    if (m_stopAt > 0 && m_lines.size() >= m_stopAt) {
        m_answer = EIO;
        noteFailed();
        return true;
    }
    // The count includes the line just appended for this call, so failCall("sync", 2, e) fails
    // exactly the second sync. With nth 0, every call of the kind matches.
    if (kind != m_failKind || (m_failNth > 0 && linesOf(kind).size() != m_failNth))
        return false;
    m_answer = m_failError;
    if (m_skip)
        m_lines.last() += QStringLiteral(" skipped");
    else
        noteFailed();
    return true;
}

void RecordingFiles::noteFailed()
{
    // Marks the newest line, which belongs to the current call because failsNow appends it before
    // anything is forwarded.
    m_lines.last() += QStringLiteral(" failed");
}
