#ifndef TUVOBUSYLIMIT_H
#define TUVOBUSYLIMIT_H

#include <QtGlobal>

class TuvoDB;

/**
 * A shorter wait for other connections' locks on one data file while it
 * lives: a statement that finds the file locked gives up after at most the
 * given time instead of the connection's usual wait. When it ends the wait
 * before is back. It never lengthens a shorter wait.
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
    int m_previous = 0;
};

#endif
