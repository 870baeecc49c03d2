#ifndef TUVOSAVEPOINT_H
#define TUVOSAVEPOINT_H

#include <QByteArray>
#include <QtGlobal>

class TuvoDB;

/**
 * A savepoint on a data file for one multi-step write: SAVEPOINT when made,
 * RELEASE on commit(), and ROLLBACK TO plus RELEASE when it ends without a
 * commit. Savepoints nest, so a write guarded this way may run inside a
 * caller's open savepoint without ending or wiping the caller's work.
 *
 * Every statement's result is checked. A commit that fails (a busy file, a
 * full disk) rolls the work back and answers false; the file is never left
 * in an open transaction. Rolling back keeps the file's error text (and
 * SQLite's code) of the failure that caused it.
 */
class TuvoSavepoint
{
public:
    /** Opens the savepoint; the name is a plain SQL identifier. Check isOpen(). */
    TuvoSavepoint(TuvoDB &db, const char *name);
    /** Rolls back what was not committed. */
    ~TuvoSavepoint();
    Q_DISABLE_COPY(TuvoSavepoint)

    /** False when the SAVEPOINT statement failed; the reason is the file's error text. */
    bool isOpen() const { return m_open; }
    /** Releases the savepoint. False, with everything rolled back, when that fails or it was not open. */
    bool commit();
    /** Rolls back now and ends the savepoint; true when the file is back as it was. */
    bool rollback();

private:
    TuvoDB &m_db;
    QByteArray m_name;
    bool m_open = false;
    /** No transaction was open before: this savepoint is the transaction. */
    bool m_outermost = false;
};

#endif
