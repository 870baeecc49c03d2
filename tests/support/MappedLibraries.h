#ifndef MAPPEDLIBRARIES_H
#define MAPPEDLIBRARIES_H

#include <QFile>
#include <QString>
#include <QStringList>

/**
 * Whether a shared object whose file name starts with prefix is mapped into
 * this process now, as /proc/self/maps lists them: a module loaded at first
 * use shows there once it is loaded, and not before.
 */
inline bool isMapped(const QString &prefix)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The file's size reads as 0: read it to its end line by line.
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        const int slash = line.lastIndexOf('/');
        if (slash >= 0 && QString::fromLocal8Bit(line.mid(slash + 1).trimmed()).startsWith(prefix))
            return true;
    }
    return false;
}

/**
 * The paths of the shared objects whose file name starts with prefix mapped
 * into this process now, each once: the files themselves, whatever name the
 * loader was given for them.
 */
inline QStringList mappedFiles(const QString &prefix)
{
    QStringList files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        const int start = line.indexOf('/');
        if (start < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(start).trimmed());
        if (path.section(QLatin1Char('/'), -1).startsWith(prefix) && !files.contains(path))
            files.append(path);
    }
    return files;
}

#endif
