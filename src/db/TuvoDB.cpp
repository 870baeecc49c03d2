#include "db/TuvoDB.h"

#include "db/DbLog.h"
#include "db/MessageSeam.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include <crypt.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The Descriptor columns of a new file are written with this statement, so
// the column layout stays the same in every file the program has written.
const char createDescriptor[]
    = "CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd VARCHAR(16), wrPasswd VARCHAR(16) ); ";

int busyTimeoutMs = 5000;

QString cutUtf8(const QString &text, int bytes)
{
    // Cut on a character boundary: half a UTF-8 sequence would be stored as garbage.
    const QByteArray utf8 = text.toUtf8();
    return QString::fromUtf8(utf8.left(utf8PrefixLength(utf8, bytes)));
}

/** False with code 1 without connection, code 2 on a read- or write-protected file. */
bool mayWrite(TuvoDB &db)
{
    if (!db.isOpen()) {
        db.setError(DB_NO_DATABASE);
        return false;
    }
    if (db.isReadProtected() || db.isWriteProtected()) {
        db.setError(DB_ACCESS_PROTECTED);
        return false;
    }
    return true;
}

/** Tells which file did not open and why; the path is shown as it is, whatever it holds. */
void showOpenFailure(const QString &fileName, const QString &reason)
{
    showMessage(
        fileName.toHtmlEscaped() + QStringLiteral("<br>") + reason.toHtmlEscaped(), MessageBox::Critical, Qt::RichText);
}

} // namespace

TuvoDB::TuvoDB() = default;

TuvoDB::~TuvoDB()
{
    close();
}

QString TuvoDB::errorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Ok");
    case 1:
        return QCoreApplication::translate("TuvoDB", "Keine Datenbank geöffnet.");
    case 2:
        return QCoreApplication::translate("TuvoDB", "Die Datenbank ist Zugriffgeschützt.");
    case 3:
        return QCoreApplication::translate("TuvoDB", "Die Datenbank ist lesegeschützt.");
    case 4:
        return QCoreApplication::translate("TuvoDB", "Die Datenbank ist schreibgeschützt.");
    case 5:
        return QCoreApplication::translate("TuvoDB", "Das Layout konnte nicht gelesen werden.");
    case 7:
        return QCoreApplication::translate("TuvoDB", "Die Ergebnisse konnten nicht gelesen werden.");
    case 8:
        return QCoreApplication::translate("TuvoDB", "Dies ist keine Datenbank vom erforderlichen Typ!");
    case 9:
        return QCoreApplication::translate("TuvoDB", "Der angegebene Index ist ungültig (<=0).");
    default:
        return QStringLiteral("????");
    }
}

bool TuvoDB::open(const QString &fileName, bool readOnly)
{
    const QByteArray name = fileName.toUtf8();
    if (m_db)
        close();
    setError(DB_OK);
    m_fileName = fileName;

    const int flags = readOnly
        ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE)
        : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setErrorText(db ? fromUtf8OrLatin1(sqlite3_errmsg(db)) : fromUtf8OrLatin1(sqlite3_errstr(rc)), rc & 0xff);
        if (db)
            sqlite3_close(db);
        showOpenFailure(fileName, m_errorText);
        return false;
    }
    m_db = db;
    m_busyTimeout = busyTimeoutMs;
    m_appliedBusyTimeout = -1;
    m_savepointDepth = 0;
    m_hookCommitted = false;
    m_hookRolledBack = false;
    sqlite3_commit_hook(m_db, &TuvoDB::commitHook, this);
    sqlite3_rollback_hook(m_db, &TuvoDB::rollbackHook, this);
    applyWaitLimit();
    m_readProtected = false;
    m_writeProtected = false;
    // Nothing known of an earlier file may pass for this one's.
    m_descriptorValid = false;
    m_magic = -1;
    m_version.clear();
    m_rdPasswd.clear();
    m_wrPasswd.clear();

    // A file held by another program reads as nothing at all: it must not be
    // taken for a new file to set up, nor for one of another kind. The pragma
    // reads the file's schema already, so it is the first to meet the lock;
    // any other failure of it is of no account.
    const quint64 locksBefore = m_lockFailures;
    char *message = nullptr;
    const int pragma = sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, &message);
    if ((pragma & 0xff) == SQLITE_BUSY || (pragma & 0xff) == SQLITE_LOCKED)
        noteSqliteFailure(fromUtf8OrLatin1(message ? message : sqlite3_errmsg(m_db)), pragma);
    sqlite3_free(message);
    if (m_lockFailures != locksBefore)
        return refuseLockedOpen(fileName);

    const bool countsReadOnly = readOnly || !QFileInfo(fileName).isWritable();
    if (!readDescriptor())
        return refuseLockedOpen(fileName);
    if (!m_rdPasswd.isEmpty())
        m_readProtected = true;

    bool accept = true;
    if (!m_wrPasswd.isEmpty()) {
        m_writeProtected = true;
        accept = !(countsReadOnly && !m_descriptorValid);
    } else if (countsReadOnly) {
        m_writeProtected = true;
        accept = m_descriptorValid;
    } else {
        m_writeProtected = false;
    }
    if (!accept) {
        // A read-only file without a Descriptor row belongs to no layer: say so
        // instead of refusing it with "Ok".
        setError(DB_WRONG_TYPE);
    } else if (m_readProtected || m_writeProtected) {
        // Nothing is written to a protected file: the layers take it as it is.
        if (checkDB() && m_lockFailures == locksBefore) {
            emit newDB();
            return true;
        }
    } else {
        // Setting up a new file and upgrading an older one is all or nothing:
        // a failure or a killed process leaves the file as it was, so it is set
        // up or upgraded anew at the next open instead of staying half made.
        // A read of a layer that met a lock may have answered as if a table were
        // missing: then nothing of the check counts. The check takes the file as
        // a writer from its start: a write after its reads would be refused at
        // once while another program writes, where the start means to wait.
        TuvoSavepoint check(*this, "check_layers", TuvoSavepoint::AsWriter);
        if (check.isOpen() && checkDB() && m_lockFailures == locksBefore && check.commit()) {
            emit newDB();
            return true;
        }
        check.rollback();
    }
    if (m_lockFailures != locksBefore)
        return refuseLockedOpen(fileName);

    readDescriptor();
    if (m_magic == m_expectedMagic)
        m_writeProtected = true;
    else
        close();
    showOpenFailure(fileName, m_errorText);
    emit newDB();
    return false;
}

bool TuvoDB::refuseLockedOpen(const QString &fileName)
{
    // Closed, not kept write-protected: what the file holds was never seen. The
    // caller tells the user that the file is in use; the box of a refused file
    // would name a wrong reason.
    qCWarning(zelmoDb).noquote() << "the data file" << fileName << "is in use:" << m_lockText;
    close();
    setErrorText(m_lockText, m_lockCode);
    emit newDB();
    return false;
}

void TuvoDB::close()
{
    bool abandoned = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_db) {
            // SQLite rolls an open transaction back without its hook.
            abandoned = sqlite3_get_autocommit(m_db) == 0;
            // A statement left unfinalized would keep the connection open.
            finalizeKeptStatements();
            // The next connection counts its changes from 0 again.
            m_writeCount += quint64(sqlite3_total_changes64(m_db)) + 1;
            sqlite3_close(m_db);
            m_db = nullptr;
            m_savepointDepth = 0;
        }
    }
    if (abandoned)
        announce(TransactionEnd::RolledBack);
    qCDebug(zelmoDb) << "TuvoDB::close()";
}

int TuvoDB::commitHook(void *self)
{
    static_cast<TuvoDB *>(self)->m_hookCommitted = true;
    return 0;
}

void TuvoDB::rollbackHook(void *self)
{
    static_cast<TuvoDB *>(self)->m_hookRolledBack = true;
}

TuvoDB::TransactionEnd TuvoDB::takeTransactionEnd(bool wasInTransaction)
{
    // A commit that failed (a busy file) leaves the transaction open: only a
    // connection back in autocommit has ended it, and the hooks tell how.
    TransactionEnd end = TransactionEnd::None;
    if (wasInTransaction && m_db && sqlite3_get_autocommit(m_db) != 0)
        end = m_hookRolledBack ? TransactionEnd::RolledBack : TransactionEnd::Committed;
    m_hookCommitted = false;
    m_hookRolledBack = false;
    return end;
}

void TuvoDB::announce(TransactionEnd end)
{
    if (end == TransactionEnd::None)
        return;
    m_savepointDepth = 0;
    emit transactionEnded(end == TransactionEnd::Committed);
}

void TuvoDB::applyWaitLimit()
{
    int wait = m_busyTimeout;
    if (m_limitScopes > 0) {
        const qint64 left = m_waitDeadline.remainingTime();
        if (left >= 0 && left < wait)
            wait = static_cast<int>(left);
    }
    if (wait != m_appliedBusyTimeout) {
        sqlite3_busy_timeout(m_db, wait);
        m_appliedBusyTimeout = wait;
    }
}

bool TuvoDB::exec(const char *sql, int *rowId)
{
    TransactionEnd end = TransactionEnd::None;
    const bool ok = execLocked(sql, rowId, end);
    announce(end);
    return ok;
}

bool TuvoDB::execLocked(const char *sql, int *rowId, TransactionEnd &end)
{
    QMutexLocker lock(&m_mutex);
    if (!mayWrite(*this))
        return false;
    // SQLite counts no changed rows for a table made, renamed or dropped.
    ++m_writeCount;
    applyWaitLimit();
    const bool wasInTransaction = sqlite3_get_autocommit(m_db) == 0;
    m_hookCommitted = false;
    m_hookRolledBack = false;
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql ? sql : "", nullptr, nullptr, &message);
    end = takeTransactionEnd(wasInTransaction);
    if (rc != SQLITE_OK) {
        if (message) {
            noteSqliteFailure(fromUtf8OrLatin1(message), rc);
            sqlite3_free(message);
        } else {
            takeSqliteFailure(rc);
        }
        logFailure(sql);
        return false;
    }
    setError(DB_OK);
    if (rowId)
        *rowId = static_cast<int>(sqlite3_last_insert_rowid(m_db));
    return true;
}

bool TuvoDB::exec(const QString &sql, int *rowId)
{
    return exec(sql.toUtf8().constData(), rowId);
}

bool TuvoDB::exec(const char *sql, const QVector<SqlValue> &values, int *rowId, int *changes)
{
    TransactionEnd end = TransactionEnd::None;
    const bool ok = execBoundLocked(sql, values, rowId, changes, end);
    announce(end);
    return ok;
}

bool TuvoDB::execBoundLocked(
    const char *sql, const QVector<SqlValue> &values, int *rowId, int *changes, TransactionEnd &end)
{
    QMutexLocker lock(&m_mutex);
    if (!mayWrite(*this))
        return false;
    ++m_writeCount;
    applyWaitLimit();
    const bool wasInTransaction = sqlite3_get_autocommit(m_db) == 0;
    m_hookCommitted = false;
    m_hookRolledBack = false;
    const char *text = sql ? sql : "";
    sqlite3_stmt *statement = nullptr;
    if (!keptStatement(text, statement)) {
        logFailure(text);
        return false;
    }
    int rc = SQLITE_DONE;
    if (statement) {
        rc = SQLITE_OK;
        for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
            const SqlValue &value = values.at(i);
            switch (value.kind()) {
            case SqlValue::Null:
                rc = sqlite3_bind_null(statement, i + 1);
                break;
            case SqlValue::Number:
                rc = sqlite3_bind_int64(statement, i + 1, value.number());
                break;
            case SqlValue::Text: {
                // The same bytes a literal of the text would carry in a statement.
                const QByteArray utf8 = value.text().toUtf8();
                rc = sqlite3_bind_text(statement, i + 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) { }
        }
    }
    end = takeTransactionEnd(wasInTransaction);
    if (rc != SQLITE_DONE) {
        takeSqliteFailure(rc);
        logFailure(text);
        // A statement that failed is prepared anew next time.
        m_statements.remove(QByteArray(text));
        sqlite3_finalize(statement);
        return false;
    }
    setError(DB_OK);
    if (rowId)
        *rowId = static_cast<int>(sqlite3_last_insert_rowid(m_db));
    if (changes)
        *changes = statement ? sqlite3_changes(m_db) : 0;
    if (statement) {
        // Reset at once, as the kept queries are: between two runs a kept statement holds nothing.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    return true;
}

int TuvoDB::insert(const QString &sql)
{
    int id = -1;
    if (!exec(sql, &id))
        return -1;
    return id;
}

int TuvoDB::insert(const char *sql)
{
    int id = -1;
    if (!exec(sql, &id))
        return -1;
    return id;
}

bool TuvoDB::canRead()
{
    if (!m_db) {
        setError(DB_NO_DATABASE);
        return false;
    }
    if (m_readProtected) {
        setError(DB_READ_PROTECTED);
        return false;
    }
    setError(DB_OK);
    return true;
}

bool TuvoDB::select(const char *sql, QueryResult &result)
{
    QMutexLocker lock(&m_mutex);
    result.clear();
    if (!canRead())
        return false;
    applyWaitLimit();
    sqlite3_stmt *statement = nullptr;
    const int prepared = sqlite3_prepare_v2(m_db, sql ? sql : "", -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        takeSqliteFailure(prepared);
        sqlite3_finalize(statement);
        return false;
    }
    if (!statement) // only blanks or comments: nothing to run
        return true;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
        result.names.append(QString::fromLatin1(sqlite3_column_name(statement, c)));
        result.types.append(QString::fromLatin1(sqlite3_column_decltype(statement, c)));
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const int values = sqlite3_data_count(statement);
        QStringList row;
        row.reserve(values);
        for (int c = 0; c < values; ++c) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            const int bytes = sqlite3_column_bytes(statement, c);
            row.append(text ? fromUtf8OrLatin1(text, bytes) : QString(QLatin1String("")));
        }
        result.rows.append(row);
    }
    // A busy or corrupt file ends the rows early: that is a failure, not a short answer.
    if (rc != SQLITE_DONE) {
        takeSqliteFailure(rc);
        sqlite3_finalize(statement);
        result.rows.clear();
        return false;
    }
    sqlite3_finalize(statement);
    return true;
}

bool TuvoDB::select(const QString &sql, QueryResult &result)
{
    return select(sql.toUtf8().constData(), result);
}

QString QueryRow::text(int column) const
{
    if (column < 0 || column >= m_columns)
        return QString();
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int bytes = sqlite3_column_bytes(m_statement, column);
    return text ? fromUtf8OrLatin1(text, bytes) : QString(QLatin1String(""));
}

qint64 QueryRow::toInt64(int column) const
{
    if (column < 0 || column >= m_columns)
        return 0;
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return leadingInt64(text, sqlite3_column_bytes(m_statement, column));
}

int QueryRow::toInt(int column) const
{
    return static_cast<int>(toInt64(column));
}

bool TuvoDB::keptStatement(const char *sql, sqlite3_stmt *&statement)
{
    const QByteArray key(sql);
    statement = m_statements.value(key);
    if (statement)
        return true;
    const int prepared = sqlite3_prepare_v2(m_db, key.constData(), -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        takeSqliteFailure(prepared);
        sqlite3_finalize(statement);
        statement = nullptr;
        return false;
    }
    if (!statement) // only blanks or comments: nothing to run
        return true;
    // The layers ask a handful of such queries; texts built wrongly must not make the cache grow.
    if (m_statements.size() >= 32)
        finalizeKeptStatements();
    m_statements.insert(key, statement);
    return true;
}

void TuvoDB::takeSqliteFailure(int rc)
{
    noteSqliteFailure(fromUtf8OrLatin1(sqlite3_errmsg(m_db)), rc);
}

void TuvoDB::noteSqliteFailure(const QString &text, int rc)
{
    // The primary code: a lock shows as SQLITE_BUSY or SQLITE_LOCKED whatever its extended code.
    setErrorText(text, rc & 0xff);
    if (failedOnLock()) {
        // The file is held: in a scope that may wait only so long in all, nothing waits again.
        if (m_limitScopes > 0)
            m_waitDeadline = QDeadlineTimer(0);
        ++m_lockFailures;
        m_lockText = m_errorText;
        m_lockCode = m_sqliteCode;
    }
}

bool TuvoDB::failedOnLock() const
{
    return m_sqliteCode == SQLITE_BUSY || m_sqliteCode == SQLITE_LOCKED;
}

bool TuvoDB::failedOnOtherConnectionsLock() const
{
    return m_sqliteCode == SQLITE_BUSY;
}

void TuvoDB::logFailure(const char *sql) const
{
    if (m_quietLocks && failedOnLock())
        return;
    qCWarning(zelmoSql) << "SQL FAILED: '" << sql << "': " << m_errorText;
}

QString TuvoDB::inUseText()
{
    return QCoreApplication::translate("TuvoDB", "Die Datendatei wird gerade von einem anderen Programm benutzt.");
}

QString TuvoDB::refusalText() const
{
    if (failedOnOtherConnectionsLock())
        return inUseText();
    if (failedOnLock())
        return QCoreApplication::translate("TuvoDB", "Die Datendatei ist gerade gesperrt.");
    return m_errorText;
}

void TuvoDB::finalizeKeptStatements()
{
    for (sqlite3_stmt *statement : qAsConst(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
}

bool TuvoDB::select(
    const char *sql, const QVector<qint64> &values, const std::function<void(const QueryRow &)> &handler)
{
    QMutexLocker lock(&m_mutex);
    if (!canRead())
        return false;
    applyWaitLimit();
    sqlite3_stmt *statement = nullptr;
    if (!keptStatement(sql ? sql : "", statement))
        return false;
    if (!statement)
        return true;
    bool bound = true;
    for (int i = 0; i < values.size() && bound; ++i)
        bound = sqlite3_bind_int64(statement, i + 1, values.at(i)) == SQLITE_OK;
    int rc = bound ? SQLITE_ROW : SQLITE_RANGE;
    if (bound) {
        // Counted per row: a step may prepare the statement anew for a changed table.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            handler(QueryRow(statement, sqlite3_data_count(statement)));
    }
    if (rc != SQLITE_DONE) {
        takeSqliteFailure(rc);
        // A statement that failed is prepared anew next time.
        m_statements.remove(QByteArray(sql ? sql : ""));
        sqlite3_finalize(statement);
        return false;
    }
    // Reset at once: a kept statement that is not reset holds the file's read lock.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return true;
}

bool TuvoDB::selectRowByKey(const char *sql, qint64 key, QStringList &row)
{
    int rows = 0;
    QStringList texts;
    const bool ok = select(sql, { key }, [&rows, &texts](const QueryRow &read) {
        texts.clear();
        texts.reserve(read.columnCount());
        for (int i = 0; i < read.columnCount(); ++i)
            texts.append(read.text(i));
        ++rows;
    });
    if (!ok || rows != 1)
        return false;
    row = texts;
    return true;
}

bool TuvoDB::getColumns(const char *table, QueryResult &result)
{
    return select(QStringLiteral("SELECT *  FROM %1  LIMIT 0;").arg(QString::fromUtf8(table)), result);
}

QStringList TuvoDB::getTables(bool *ok)
{
    if (ok)
        *ok = false;
    QMutexLocker lock(&m_mutex);
    if (!canRead())
        return QStringList();
    applyWaitLimit();
    sqlite3_stmt *statement = nullptr;
    const int prepared
        = sqlite3_prepare_v2(m_db, "SELECT name, sql FROM sqlite_master WHERE type='table';", -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        takeSqliteFailure(prepared);
        sqlite3_finalize(statement);
        return QStringList();
    }
    // Table names are taken byte for byte, like column names.
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        names.append(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    if (rc != SQLITE_DONE) {
        takeSqliteFailure(rc);
        names.clear();
    } else if (ok) {
        *ok = true;
    }
    sqlite3_finalize(statement);
    return names;
}

bool TuvoDB::tableExists(const QString &name)
{
    return getTables().contains(name, Qt::CaseSensitive);
}

int TuvoDB::count(const char *table, const char *condition)
{
    char buffer[4096];
    const int length = std::snprintf(
        buffer, sizeof buffer, "SELECT COUNT(*) FROM %s %s;", table ? table : "", condition ? condition : "");
    // A cut statement would count under a shorter condition: no answer is better than a wrong one.
    if (length < 0 || length >= static_cast<int>(sizeof buffer))
        return 0;
    QueryResult result;
    if (!select(buffer, result) || result.rows.isEmpty())
        return 0;
    const QString value = result.value(0, 0);
    return value.isEmpty() ? 0 : stringToInt(value);
}

bool TuvoDB::readDescriptor()
{
    const QString savedError = m_errorText;
    const int savedCode = m_sqliteCode;
    const bool savedReadProtected = m_readProtected;
    m_readProtected = false;
    QueryResult result;
    const bool read = select("SELECT * FROM Descriptor;", result);
    m_readProtected = savedReadProtected;
    // A lock says nothing about the row: what was known stays, and the lock
    // is the reason the caller sees.
    if (!read && failedOnLock())
        return false;
    setErrorText(savedError, savedCode);
    m_descriptorValid = false;
    if (!result.rows.isEmpty() && result.rows.first().size() == 4) {
        const QStringList &row = result.rows.first();
        m_magic = stringToInt(row.at(0));
        m_version = row.at(1);
        m_rdPasswd = row.at(2);
        m_wrPasswd = row.at(3);
        m_descriptorValid = true;
    } else {
        m_magic = -1;
        m_version.clear();
        m_rdPasswd.clear();
        m_wrPasswd.clear();
    }
    return true;
}

int TuvoDB::getMagic()
{
    readDescriptor();
    return m_magic;
}

QString TuvoDB::getVersion()
{
    readDescriptor();
    return m_version;
}

bool TuvoDB::ensureDescriptor()
{
    if (!m_db || m_readProtected || m_writeProtected) {
        setError(DB_WRITE_PROTECTED);
        return false;
    }
    if (m_descriptorValid)
        return true;
    // A new file has no Descriptor yet; IF EXISTS keeps that ordinary case out
    // of the "SQL FAILED" lines of the log.
    if (!exec("DROP TABLE IF EXISTS Descriptor;") || !exec(createDescriptor))
        return false;
    const QString insert = QStringLiteral("INSERT INTO Descriptor VALUES (  %1 , %2, %3 , %4 ); ")
                               .arg(m_magic)
                               .arg(sqlQuote(cutUtf8(m_version, 15)), sqlQuote(cutUtf8(m_rdPasswd, 15)),
                                   sqlQuote(cutUtf8(m_wrPasswd, 15)));
    return exec(insert);
}

bool TuvoDB::setMagic(int magic)
{
    if (!ensureDescriptor())
        return false;
    return exec(QStringLiteral("UPDATE Descriptor SET magic = %1;").arg(magic));
}

bool TuvoDB::setVersion(const QString &version)
{
    if (!ensureDescriptor())
        return false;
    return exec(QStringLiteral("UPDATE Descriptor SET version = %1;").arg(sqlQuote(cutUtf8(version, 128))));
}

bool TuvoDB::vacuum()
{
    if (!m_db || m_readProtected || m_writeProtected) {
        setError(DB_WRITE_PROTECTED);
        return false;
    }
    if (inTransaction())
        return true;
    return exec("VACUUM;");
}

bool TuvoDB::inTransaction()
{
    QMutexLocker lock(&m_mutex);
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

quint64 TuvoDB::changeStamp()
{
    QMutexLocker lock(&m_mutex);
    // SQLite's count also covers a write run through select.
    return m_writeCount + (m_db ? quint64(sqlite3_total_changes64(m_db)) : 0);
}

void TuvoDB::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs = qMax(0, milliseconds);
}

int TuvoDB::busyTimeout()
{
    return busyTimeoutMs;
}

void TuvoDB::setConnectionBusyTimeout(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_busyTimeout = qMax(0, milliseconds);
    if (m_db)
        applyWaitLimit();
}

bool TuvoDB::checkPassword(const char *password, const QString &hash) const
{
    if (hash.isEmpty() || std::strlen(password) < 2)
        return false;
    const char salt[3] = { password[0], password[1], 0 };
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char *computed = crypt_r(password, salt, data.get());
    if (!computed || computed[0] == '*')
        return false;
    const QByteArray expected = hash.toUtf8();
    return expected.size() == static_cast<int>(std::strlen(computed))
        && std::memcmp(expected.constData(), computed, static_cast<size_t>(expected.size())) == 0;
}

bool TuvoDB::unlockRead(const char *password)
{
    readDescriptor();
    if (password && checkPassword(password, m_rdPasswd)) {
        m_readProtected = false;
        return true;
    }
    m_readProtected = true;
    return false;
}

bool TuvoDB::unlockWrite(const char *password)
{
    readDescriptor();
    if (password && checkPassword(password, m_wrPasswd)) {
        m_writeProtected = false;
        return true;
    }
    m_writeProtected = true;
    return false;
}

bool TuvoDB::checkDB()
{
    return true;
}
