#ifndef FILEWAIT_H
#define FILEWAIT_H

#include "db/TuvoBusyLimit.h"
#include "db/TuvoDB.h"

#include <QCursor>
#include <QList>
#include <QString>
#include <QtGlobal>

/**
 * How long one piece of an editor's or the import's work waits for another
 * program's lock on the data file, and whether a lock kept something from it.
 * A click or a key waits TuvoDB::clickWaitMs in all; work the user starts on
 * purpose and waits for (a save, an import) waits the connection's usual wait
 * in all, under a busy cursor. In either, once a statement met a lock none
 * waits again (see TuvoBusyLimit).
 */
class FileWait
{
public:
    enum Kind { Click, Work };

    /** db may be null: then nothing waits and no lock is met. */
    FileWait(TuvoDB *db, Kind kind);
    ~FileWait();
    Q_DISABLE_COPY(FileWait)

    /**
     * A statement of the scope failed on a lock so far, also one whose
     * failure a layer read as an empty answer.
     */
    bool metLock() const;
    /** What the user is told of it: the file's own sentence for the lock, the in-use sentence otherwise. */
    QString refusalText() const;

private:
    TuvoLockWatch m_watch;
    bool m_busy;
    TuvoBusyLimit m_limit;
};

/**
 * Takes the busy cursor away while it lives and puts it back afterwards: a
 * box that asks or tells the user in the middle of some work waits for the
 * user, not for the file.
 */
class CursorLift
{
public:
    CursorLift();
    ~CursorLift();
    Q_DISABLE_COPY(CursorLift)

private:
    QList<QCursor> m_taken;
};

#endif
