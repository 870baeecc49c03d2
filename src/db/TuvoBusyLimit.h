#ifndef TUVOBUSYLIMIT_H
#define TUVOBUSYLIMIT_H

#include <QDeadlineTimer>
#include <QtGlobal>

class TuvoDB;

/**
 * A shorter wait for other connections' locks on one data file while it
 * lives, counted for the whole scope: the statements run in it wait at most
 * the given time together, and once one of them met a lock none waits again
 * (the file is held; a second wait would only freeze the window once more).
 * Limits nest: the shorter deadline counts, and a lock met inside an inner
 * limit ends the wait of the outer one too. When the last ends, the
 * connection's usual wait is back. It never lengthens a shorter wait.
 */
class TuvoBusyLimit
{
public:
    /** Limits the wait of db's connection (may be null: then nothing changes). */
    TuvoBusyLimit(TuvoDB *db, int milliseconds);
    ~TuvoBusyLimit();
    Q_DISABLE_COPY(TuvoBusyLimit)

private:
    TuvoDB *m_db;
    QDeadlineTimer m_previous;
    quint64 m_locksBefore = 0;
};

#endif
