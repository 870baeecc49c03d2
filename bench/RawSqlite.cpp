/*
 * Gives the benchmark floors direct SQLite access that bypasses the data layers. open replaces any
 * earlier connection and applies the wrapper's durableWrites statement. Statements from prepare
 * are kept in m_statements and finalized by close, which both the destructor and a reopen call.
 * stepAll and stepOnce reset a statement after each use, so one prepared statement can run in
 * every iteration. readRows prepares and finalizes its own statement, and writeRows binds values
 * by storage class. Each method that fails records its reason in m_error.
 */
#include "RawSqlite.h"

#include "db/TuvoDB.h"

#include <sqlite3.h>

// Closing here finalizes the owned statements and then the connection, in that order.
RawSqlite::~RawSqlite()
{
    close();
}

bool RawSqlite::open(const QString &fileName)
{
    // A second open first drops the previous handle and every statement prepared on it.
    close();
    // The flags and the synchronous setting of the data-file wrapper, so a
    // floor pays for the same journal, syncs and cache behaviour as the layer
    // does: a store's floor is a durable commit.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    // SQLite usually returns a handle even when opening fails, so the message is read from it when
    // present, and it is closed before being cleared.
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // The result of running durableWrites becomes the result of open. The handle stays open even
    // when that statement fails.
    return exec(TuvoDB::durableWrites);
}

void RawSqlite::close()
{
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    finalizeAll();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

sqlite3_stmt *RawSqlite::prepare(const QString &sql)
{
    if (!m_db) {
        m_error = QStringLiteral("not open");
        return nullptr;
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        // On failure the statement is usually null, and finalizing null does nothing.
        sqlite3_finalize(statement);
        return nullptr;
    }
    // The connection owns the statement from here on. The caller must not finalize it, and close
    // does that.
    m_statements.append(statement);
    return statement;
}

bool RawSqlite::exec(const char *sql)
{
    char *message = nullptr;
    // No callback is given, so any rows the statement yields are ignored. SQLite allocates the
    // message, and sqlite3_free releases it.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

int RawSqlite::stepAll(sqlite3_stmt *statement)
{
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            // Asking for the text makes SQLite convert numbers as the layers' results do.
            if (sqlite3_column_text(statement, c))
                sqlite3_column_bytes(statement, c);
        }
        ++rows;
    }
    // The reset happens before rc is checked, so the statement can be stepped again even after an
    // error.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return -1;
    }
    return rows;
}

bool RawSqlite::stepOnce(sqlite3_stmt *statement)
{
    // The statement is stepped only once. A statement that yields rows still counts as success
    // after its first row.
    const int rc = sqlite3_step(statement);
    // The reset keeps the bindings, so a caller may rebind only the parameters that change before
    // the next step.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

bool RawSqlite::readRows(const QString &sql, QList<RawRow> &rows)
{
    // On failure, rows holds whatever was read before the error, possibly nothing.
    rows.clear();
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (!m_db || sqlite3_prepare_v2(m_db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
        sqlite3_finalize(statement);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        RawRow row(sqlite3_column_count(statement));
        for (int c = 0; c < row.size(); ++c) {
            RawValue &value = row[c];
            value.type = sqlite3_column_type(statement, c);
            switch (value.type) {
            case SQLITE_INTEGER:
                value.integer = sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                value.real = sqlite3_column_double(statement, c);
                break;
            case SQLITE_TEXT:
            // Text is fetched as a blob so its stored bytes are copied unchanged. The length is
            // asked for after the pointer, as SQLite requires.
            case SQLITE_BLOB: {
                const void *data = sqlite3_column_blob(statement, c);
                value.bytes = QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(statement, c));
                break;
            }
            // NULL keeps the defaults: type 5 and empty content.
            default:
                break;
            }
        }
        rows.append(row);
    }
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool RawSqlite::writeRows(sqlite3_stmt *statement, const QList<RawRow> &rows)
{
    for (const RawRow &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            const RawValue &value = row.at(c);
            switch (value.type) {
            case SQLITE_INTEGER:
                // SQLite numbers its parameters from 1, so column c binds to parameter c + 1.
                sqlite3_bind_int64(statement, c + 1, value.integer);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(statement, c + 1, value.real);
                break;
            case SQLITE_TEXT:
                // SQLITE_STATIC makes SQLite use the bytes without copying them, so the row must
                // stay alive until the step.
                sqlite3_bind_text(statement, c + 1, value.bytes.constData(), value.bytes.size(), SQLITE_STATIC);
                break;
            case SQLITE_BLOB:
                sqlite3_bind_blob(statement, c + 1, value.bytes.constData(), value.bytes.size(), SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_null(statement, c + 1);
                break;
            }
        }
        // Writing stops at the first row that fails, and rows written before it stay written
        // unless the caller wraps this in a transaction.
        if (!stepOnce(statement))
            return false;
    }
    return true;
}

void RawSqlite::finalizeAll()
{
    for (sqlite3_stmt *statement : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
}
