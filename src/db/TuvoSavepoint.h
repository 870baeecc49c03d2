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
 *
 * The file hears of every savepoint released or rolled back (its signals),
 * so that what is kept in memory of a write can follow the file.
 */
class TuvoSavepoint
{
public:
    enum Mode {
        /** Takes the file as a writer at its first write, as SQLite does. */
        Deferred,
        /**
         * An outermost one takes the file as a writer at once (BEGIN
         * IMMEDIATE), waiting for another program's write as long as the
         * connection waits: a write after reads in a deferred transaction is
         * refused at once while another program writes.
         */
        AsWriter,
        /**
         * An outermost one takes the file for itself at once (BEGIN
         * EXCLUSIVE), the lock its commit needs: any lock of another program,
         * a reader's too, refuses it before anything is written, where a
         * writer's savepoint would write everything and be refused at its
         * commit. For a write tried again and again while the file is held.
         */
        Alone
    };

    /** Opens the savepoint; the name is a plain SQL identifier. Check isOpen(). */
    TuvoSavepoint(TuvoDB &db, const char *name, Mode mode = Deferred);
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
    /** The savepoint is over: the depth of the file's savepoints is that of the one around it. */
    void ended();

    TuvoDB &m_db;
    QByteArray m_name;
    bool m_open = false;
    /** No transaction was open before: this savepoint is the transaction. */
    bool m_outermost = false;
    /** Opened by BEGIN IMMEDIATE or BEGIN EXCLUSIVE, so ended by COMMIT or ROLLBACK. */
    bool m_began = false;
    /** Its place among the file's open savepoints, 1 the outermost. */
    int m_depth = 0;
};

#endif
