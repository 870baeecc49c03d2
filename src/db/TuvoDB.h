#ifndef TUVODB_H
#define TUVODB_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

/** Status codes of the database layer, also kept by records after their last operation. */
enum DBError {
    DB_OK = 0,
    DB_NO_DATABASE = 1,
    DB_ACCESS_PROTECTED = 2,
    DB_READ_PROTECTED = 3,
    DB_WRITE_PROTECTED = 4,
    DB_LAYOUT = 5,
    DB_RESULTS = 7,
    DB_WRONG_TYPE = 8,
    DB_INVALID_INDEX = 9
};

/** The answer of a query: column names, declared types and the rows as texts. */
struct QueryResult
{
    QStringList names;
    QStringList types;
    QList<QStringList> rows;

    void clear()
    {
        names.clear();
        types.clear();
        rows.clear();
    }
    int rowCount() const { return rows.size(); }
    int columnCount() const { return names.size(); }
    /** The text at row and column, empty when outside the result. */
    QString value(int row, int column) const
    {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
            return QString();
        return rows.at(row).at(column);
    }
};

/**
 * One row of a query as SQLite hands it out, valid only while the row handler
 * runs. Numbers give what stringToInt of the column's text gives: an integer
 * is read as it is stored, any other value from its text without making a
 * QString of it.
 */
class QueryRow
{
public:
    int columnCount() const { return m_columns; }
    /** The column's text as select() gives it: empty for NULL and outside the row. */
    QString text(int column) const;
    /** Whether text(column) would be empty, without making the text. */
    bool isEmpty(int column) const;
    int toInt(int column) const;
    qint64 toInt64(int column) const;
    /**
     * A 64-bit hash of the row's values as stored (each column's type and
     * bytes): a reader that keeps only the hash tells whether the row
     * changed, without keeping the row.
     */
    quint64 valuesHash() const;

private:
    friend class TuvoDB;
    QueryRow(sqlite3_stmt *statement, int columns) : m_statement(statement), m_columns(columns) { }

    sqlite3_stmt *m_statement;
    int m_columns;
};

/**
 * A value bound to a parameter of a kept statement: NULL, a whole number or a
 * text. It is stored as the same statement with the value written as a
 * literal would store it (a number as INTEGER, a text as TEXT).
 */
class SqlValue
{
public:
    enum Kind { Null, Number, Text };

    SqlValue() = default;
    explicit SqlValue(qint64 number) : m_kind(Number), m_number(number) { }
    explicit SqlValue(const QString &text) : m_kind(Text), m_text(text) { }

    Kind kind() const { return m_kind; }
    qint64 number() const { return m_number; }
    const QString &text() const { return m_text; }

private:
    Kind m_kind = Null;
    qint64 m_number = 0;
    QString m_text;
};

/**
 * The one class that talks to SQLite: owns the connection of one file, runs
 * SQL given as text, returns query results as texts and keeps the last error.
 * Every file carries a one-row Descriptor table with the magic number of the
 * layer it belongs to; on every open the most derived layer checks the file
 * through the virtual checkDB().
 */
class TuvoDB : public QObject
{
    Q_OBJECT

public:
    /**
     * How long, in all, what one click, key or timer starts waits for another
     * program's lock on a file; see TuvoWait for the one rule of every wait.
     */
    static constexpr int clickWaitMs = 300;

    /**
     * How every connection of the program writes: a commit returns only once
     * it is on disk, the journal's removal included. The raw floors of the
     * benchmarks run the same statement.
     */
    static constexpr const char *durableWrites = "PRAGMA synchronous=EXTRA";

    TuvoDB();
    ~TuvoDB() override;
    Q_DISABLE_COPY(TuvoDB)

    /**
     * Opens the file (closing the current one) and lets the layers check it;
     * a file that fails to open or that the layers refuse is shown in a box.
     * A file that another program holds while it is read is neither set up nor
     * refused as foreign: the open fails closed, without a box, and
     * failedOnLock() tells the caller to ask the user.
     */
    bool open(const QString &fileName, bool readOnly = false);
    void close();

    bool exec(const char *sql, int *rowId = nullptr);
    bool exec(const QString &sql, int *rowId = nullptr);
    /**
     * Runs one write statement whose parameters ?1, ?2 ... take the values
     * given; a parameter without a value is NULL, whatever an earlier run of
     * the same text bound. The statement is prepared once and kept while the
     * file is open, so a write repeated at every key press of live judging is
     * not parsed again. rowId gets the last inserted row id, changes the
     * number of rows the statement changed. False, with the reason, when it
     * fails; the failure is logged as exec logs it.
     */
    bool exec(const char *sql, const QVector<SqlValue> &values, int *rowId = nullptr, int *changes = nullptr);
    /** Runs an insert; the new row id, or -1 when the statement failed. */
    int insert(const QString &sql);
    int insert(const char *sql);
    bool select(const char *sql, QueryResult &result);
    bool select(const QString &sql, QueryResult &result);
    /**
     * Runs a query whose parameters ?1, ?2 ... take the numbers given (NULL
     * for those without one, as in exec) and hands every row to the handler,
     * which must not call back into this object. The statement is prepared
     * once and kept while the file is open, so a query asked again and again
     * (a sheet's judgements at every key press of live judging) is not parsed
     * again. False, with the reason, when it fails; the rows handed out until
     * then do not count.
     */
    bool select(const char *sql, const QVector<qint64> &values, const std::function<void(const QueryRow &)> &handler);
    /**
     * The row of a record read by its key through a kept statement (`sql` binds
     * the key as its one parameter), as texts like select(const char *,
     * QueryResult &) gives them. False when the query fails or does not give
     * exactly one row.
     */
    bool selectRowByKey(const char *sql, qint64 key, QStringList &row);
    bool getColumns(const char *table, QueryResult &result);
    /** The names of all tables; ok (when given) is false when they could not be read. */
    QStringList getTables(bool *ok = nullptr);
    bool tableExists(const QString &name);
    int count(const char *table, const char *condition = nullptr);

    /**
     * Reads the Descriptor row into the members; a file without one reads as
     * magic -1. False when another lock kept the row from being read: the
     * members then keep what was known, and the lock is the error text.
     */
    bool readDescriptor();
    int getMagic();
    QString getVersion();
    bool ensureDescriptor();
    bool setMagic(int magic);
    bool setVersion(const QString &version);
    /** Compacts the file; skipped (true) while a transaction is open, where SQLite refuses it. */
    bool vacuum();
    /** True while a transaction or savepoint is open on the connection. */
    bool inTransaction();
    /**
     * True while the connection holds the file in any way: a transaction or
     * savepoint is open, or a statement that runs holds a lock on it.
     */
    bool holdsFile() const;
    /**
     * To be called as the user is about to be asked (a box, a dialog, a
     * chooser): a file of the program that a connection holds then (see
     * holdsFile) keeps every other program out for as long as the user takes.
     * Each such file is logged as a fault, with what asks; true when none is.
     */
    static bool nothingHeldWhileAsking(const char *asking);

    /** What readColumnAside found. */
    enum class AsideRead {
        /** The table is there: values holds the column of its rows. */
        Read,
        /** The file is no SQLite file, or it has no such table. */
        NoTable,
        /** It could not be read: another program's lock, a fault of the disk, no such file. */
        Failed
    };
    /**
     * The first column of the table's rows in the file at fileName, read
     * aside from the program's connections: opened read-only and without the
     * layers (nothing is checked, set up, written or shown), waiting on
     * another program's lock for at most clickWaitMs. For a glance at another
     * file (a kept file names one); not for the files the program works on.
     */
    static AsideRead readColumnAside(
        const QString &fileName, const QString &table, const QString &column, QStringList &values);
    /**
     * A number that grows whenever a statement that may write runs through
     * this object, a row changes through its connection, or the file is
     * closed: a reader may keep what it read while the number stays the same.
     * Writes of other connections are not counted.
     */
    quint64 changeStamp();
    /**
     * The usual wait: how long, in all, the statements of work the user
     * started on purpose (TuvoWork) wait for another program's lock.
     */
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();
    /** The most one statement of this connection waits for another connection's lock, whatever the scope. */
    int connectionBusyTimeout() const { return m_busyTimeout; }
    /** Changes that most for the open connection, until the next open gives it busyTimeout() again. */
    void setConnectionBusyTimeout(int milliseconds);
    /** How long a statement of this connection run now would wait for another program's lock at most. */
    int waitInForce() const;
    /** How many TuvoSavepoint are open on the connection now (1 the outermost). */
    int savepointDepth() const { return m_savepointDepth; }
    bool unlockRead(const char *password);
    bool unlockWrite(const char *password);

    /** The text of a status code. */
    static QString errorText(int code);
    /** The text of the last failure. */
    QString errorText() const { return m_errorText; }
    /** A failure's text, with SQLite's result code when SQLite reported it (0 for a failure of the layers). */
    void setErrorText(const QString &text, int sqliteCode = 0)
    {
        m_errorText = text;
        m_sqliteCode = sqliteCode;
    }
    /**
     * Puts words of a layer before the text of the last failure; SQLite's code
     * of that failure stays, so a lock can still be told apart.
     */
    void prefixErrorText(const QString &words) { m_errorText.prepend(words); }
    /** Sets the error text to that of a status code. */
    void setError(int code) { setErrorText(errorText(code)); }
    /** SQLite's primary result code of the last failure; 0 after a success or a failure of the layers. */
    int sqliteCode() const { return m_sqliteCode; }
    /** True when the last failure was a lock (SQLite's busy or locked). */
    bool failedOnLock() const;
    /**
     * What the user is told of the last failure: a lock and a full disk in a
     * German sentence of their own (inUseSentence() for another program's
     * lock), any other failure in the database's words. SQLite's own words
     * stay in the log.
     */
    QString refusalText() const;
    /** The sentence that tells the user that another program holds the data file. */
    static QString inUseText();
    /** The sentence of a lock of this program's own on the data file (SQLite's locked, or a write of its own open). */
    static QString ownLockText();
    /** The sentence that tells the user that another program holds this file: inUseText() unless set otherwise. */
    QString inUseSentence() const;
    /** The sentence of full disk when this file could not be written. */
    static QString diskFullText();
    /** True when the last failure was a full disk. */
    bool failedOnFullDisk() const;
    /**
     * What the user is told after a step in which a lock was met: the lock's
     * sentence, also when a later statement of the step gave up with another
     * failure (statements after a lock in the same click or work do not wait).
     */
    QString lockRefusalText() const { return failedOnLock() ? refusalText() : inUseSentence(); }
    /**
     * True when the last failure was a lock held by another connection to the
     * file: another program (SQLite's busy). A lock of this connection's own
     * (SQLite's locked) is not.
     */
    bool failedOnOtherConnectionsLock() const;
    /**
     * How many failures so far were locks, none of them met aside (TuvoAside):
     * a caller that counts before and after a composite step knows whether a
     * lock hid something in it, even where a layer read a failed query as an
     * empty answer.
     */
    quint64 lockFailures() const { return m_lockFailures; }
    /** The same, of the statements run by the event loop of that level only (see TuvoLockWatch). */
    quint64 locksMetAt(int loopLevel) const
    {
        return loopLevel >= 0 && loopLevel < m_locksAtLevel.size() ? m_locksAtLevel.at(loopLevel) : 0;
    }

    QString fileName() const { return m_fileName; }
    bool isOpen() const { return m_db != nullptr; }
    bool isReadProtected() const { return m_readProtected; }
    bool isWriteProtected() const { return m_writeProtected; }
    bool isDescriptorValid() const { return m_descriptorValid; }
    /** Whether the open file's Descriptor carries a read password; the hash itself never leaves the object. */
    bool hasReadPassword() const { return m_db && !m_rdPasswd.isEmpty(); }
    /** Whether the open file's Descriptor carries a write password. */
    bool hasWritePassword() const { return m_db && !m_wrPasswd.isEmpty(); }
    int expectedMagic() const { return m_expectedMagic; }

    /**
     * While it lives, a statement of the file that fails on a lock is not
     * logged as "SQL FAILED": for a retry a few times a second until another
     * program lets the file go, whose first failure the log holds already.
     */
    class QuietLocks
    {
    public:
        explicit QuietLocks(TuvoDB *db) : m_db(db), m_previous(db && db->m_quietLocks)
        {
            if (m_db)
                m_db->m_quietLocks = true;
        }
        ~QuietLocks()
        {
            if (m_db)
                m_db->m_quietLocks = m_previous;
        }
        Q_DISABLE_COPY(QuietLocks)

    private:
        TuvoDB *m_db;
        bool m_previous;
    };

    /**
     * Keeps the file's last failure (its text and SQLite's code) while it
     * lives and puts it back at the end: for work on the side (a settings
     * read, a rollback, announcements) that must not overwrite the reason a
     * caller is about to report.
     */
    class KeptFailure
    {
    public:
        explicit KeptFailure(TuvoDB &db) : m_db(db), m_text(db.errorText()), m_code(db.sqliteCode()) { }
        ~KeptFailure() { m_db.setErrorText(m_text, m_code); }
        Q_DISABLE_COPY(KeptFailure)

    private:
        TuvoDB &m_db;
        QString m_text;
        int m_code;
    };

    /** The type check after open: creates, upgrades or refuses the file. */
    virtual bool checkDB();
    /**
     * Has the call made once the layers' check of the open that runs now is
     * kept (its one write committed), at once outside such a check: for a
     * notice of an upgrade, which must neither ask the user while the check
     * holds the file nor tell of an upgrade that was rolled back.
     */
    void afterCheck(std::function<void()> call);

signals:
    void newDB();
    /**
     * A transaction of the connection ended: committed, or rolled back (also
     * one that SQLite rolled back by itself, a full disk say), as SQLite's
     * commit and rollback hooks told.
     */
    void transactionEnded(bool committed);
    /** The TuvoSavepoint at that depth was released: what it holds now belongs to the one around it. */
    void savepointReleased(int depth);
    /** What was written since the TuvoSavepoint at that depth opened was rolled back (ROLLBACK TO). */
    void savepointRolledBack(int depth);

protected:
    void setExpectedMagic(int magic) { m_expectedMagic = magic; }
    /** The sentence of inUseSentence() for a file that is not the data file (the rule book). */
    void setInUseSentence(const QString &sentence) { m_inUseSentence = sentence; }

private:
    friend class TuvoSavepoint;

    /**
     * The connection taken for one statement. A statement asked for while
     * another of the same connection runs (from an event handled while a
     * statement waits for another program's lock) is refused at once as a
     * lock of this program's own, instead of hanging on the mutex or
     * reentering SQLite.
     */
    class Entry
    {
    public:
        explicit Entry(TuvoDB &db);
        ~Entry();
        Q_DISABLE_COPY(Entry)
        bool entered() const { return m_entered; }

    private:
        TuvoDB &m_db;
        bool m_entered;
    };

    /** The connection's hooks: they only note what happened, the statement's caller announces it. */
    static int commitHook(void *self);
    static void rollbackHook(void *self);
    /**
     * SQLite asks it while another connection holds the file: true to try
     * again after a short sleep, as long as the wait rule (TuvoWait) and the
     * connection's most allow.
     */
    static int busyHandler(void *self, int count);
    /** Before a statement: it has waited nothing yet. */
    void startStatement() { m_statementWaitedMs = 0; }
    /** After a statement that was run inside a transaction: whether the transaction ended with it, and how. */
    enum class TransactionEnd { None, Committed, RolledBack };
    TransactionEnd takeTransactionEnd(bool wasInTransaction);
    /**
     * Before a statement that may write: counted as a write, nothing waited
     * yet, the hooks cleared. Whether a transaction was open before it (for
     * takeTransactionEnd()).
     */
    bool startWrite();
    void announce(TransactionEnd end);
    /** rollback: a statement that only undoes, run also on a file that a layer protected meanwhile. */
    bool execLocked(const char *sql, int *rowId, TransactionEnd &end, bool rollback);
    /**
     * Runs a statement of TuvoSavepoint that rolls back: a check that found a
     * file of another kind protects it, and what it wrote must still go.
     */
    bool execRollback(const char *sql);
    bool execBoundLocked(
        const char *sql, const QVector<SqlValue> &values, int *rowId, int *changes, TransactionEnd &end);
    bool checkPassword(const char *password, const QString &hash) const;
    /** False with code 1 or 3 without connection or on a read-protected file; else clears the error. */
    bool canRead();
    /** The kept statement of the text, prepared on first use (null for a text without one); false with the reason. */
    /**
     * Steps a kept statement of one text parameter, handing each row to row;
     * false when the file refused it (the statement is dropped then).
     */
    bool readKeptRows(const char *sql, const QByteArray &parameter, const std::function<void(sqlite3_stmt *)> &row);
    bool keptStatement(const char *sql, sqlite3_stmt *&statement);
    void finalizeKeptStatements();
    /** Takes SQLite's message and result code of the failure rc on the connection. */
    void takeSqliteFailure(int rc);
    /** Keeps a failure reported by SQLite with its text and code, counting the locks. */
    void noteSqliteFailure(const QString &text, int rc);
    /** The locks met by the statements of the event loop running now (see locksMetAt). */
    quint64 locksMetHere() const;
    /** Logs a failed statement, unless it met a lock while QuietLocks lives. */
    void logFailure(const char *sql) const;
    /** Ends an open whose reads met another lock: nothing of the file is known, nothing was written. */
    bool refuseLockedOpen(const QString &fileName);
    /** The connection to the file, with its hooks; false (with the box) when SQLite cannot open it. */
    bool openConnection(const QString &fileName, bool readOnly);
    /**
     * Reads the Descriptor and sets the protection flags; accept tells whether
     * the layers may look at the file (not when the durable setting failed:
     * the reason is the error text). False when another program's lock kept it from being read.
     */
    bool readProtection(bool readOnly, bool &accept);
    /** The layers' check of an open file, all or nothing. */
    bool checkLayers(quint64 locksBefore);
    /** The layers' check in one savepoint of that TuvoSavepoint::Mode; false (rolled back) when it failed. */
    bool checkInOneWrite(int mode, quint64 locksBefore);

    int m_expectedMagic = 0;
    /** Statements that may write, and for each closed connection its changed rows and one. */
    quint64 m_writeCount = 0;
    QString m_errorText;
    int m_sqliteCode = 0;
    quint64 m_lockFailures = 0;
    /** How often a statement gave up waiting for another program's lock. */
    quint64 m_gaveUp = 0;
    /** The last lock failure's text and code, for an open that a lock ended. */
    QString m_lockText;
    int m_lockCode = 0;
    /** Locks met per event loop level (see locksMetAt). */
    QVector<quint64> m_locksAtLevel;
    int m_busyTimeout = 0;
    /** How long the statement running now has waited for a lock so far. */
    qint64 m_statementWaitedMs = 0;
    QString m_inUseSentence;
    int m_savepointDepth = 0;
    /** The layers' check runs in its one write; what is to follow once it is kept (see afterCheck). */
    bool m_checking = false;
    QVector<std::function<void()>> m_afterCheck;
    bool m_quietLocks = false;
    bool m_hookCommitted = false;
    bool m_hookRolledBack = false;
    sqlite3 *m_db = nullptr;
    QString m_fileName;
    bool m_readProtected = false;
    bool m_writeProtected = false;
    bool m_descriptorValid = false;
    int m_magic = -1;
    QString m_version;
    QString m_rdPasswd;
    QString m_wrPasswd;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    QMutex m_mutex;
};

#include "db/TuvoWait.h"

#endif
