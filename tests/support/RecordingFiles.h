#ifndef RECORDINGFILES_H
#define RECORDINGFILES_H

#include "db/FileSeam.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * Records the program's own file calls (FileSeam) while it lives and passes
 * them on to the calls installed before it; a chosen call can be failed
 * instead of made. On destruction the calls installed before it are back.
 *
 * Each call is one line: its kind and the path it names, a call on an open
 * file with the path the file was made at ("create /d/.x.tmp-ab", "write
 * /d/.x.tmp-ab", "sync ...", "close ...", "rename /d/a -> /d/b" or "rename
 * (no replace) ...", "syncFolder /d", "makeFolder /d/e", "remove /d/f", "link /d/a -> /d/b"), and
 * " failed" after one that failed, " skipped" after one answered without being made.
 */
class RecordingFiles
{
public:
    RecordingFiles();
    ~RecordingFiles();
    Q_DISABLE_COPY(RecordingFiles)

    /**
     * The nth call (from 1) of the kind ("sync", "rename", ...) fails with
     * error instead of being made; with nth 0 every call of the kind does.
     */
    void failCall(const QString &kind, int nth, int error);
    /**
     * The nth call (from 1) of the kind is answered as done without being
     * made (" skipped"): a program that leaves the call out. Not for create,
     * write or close, whose files must exist for the calls after them.
     */
    void skipCall(const QString &kind, int nth);
    /**
     * From the nth call (from 1) of all on, every call fails without being
     * made, as when the program is killed there: what it leaves is what lies
     * on disk then.
     */
    void stopAt(int nth);

    const QStringList &lines() const { return m_lines; }
    /** The lines of the kind, in their order. */
    QStringList linesOf(const QString &kind) const;
    void clear() { m_lines.clear(); }

private:
    /** Records the call; true when it is to fail or to be skipped instead (m_answer is the answer). */
    bool failsNow(const QString &kind, const QString &line);
    void noteFailed();

    FileSeam::Calls m_previous;
    QStringList m_lines;
    QHash<int, QString> m_paths;
    QString m_failKind;
    int m_failNth = 0;
    int m_failError = 0;
    bool m_skip = false;
    int m_stopAt = 0;
    int m_answer = 0;
};

#endif
