#include "db/TuvoDB.h"

#include "db/DbLog.h"
#include "db/TuvoUtil.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <iterator>

// The statements of a data file: writes, queries and their failures, and how
// long a statement waits for another program's lock.

namespace {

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

} // namespace

TuvoDB::Entry::Entry(TuvoDB &db) : m_db(db), m_entered(db.m_mutex.tryLock())
{
    // The connection is used on the GUI thread only: a held mutex means a statement of the same thread is running.
    if (!m_entered) {
        // A lock like any other: a watch of the step that asked sees it.
        m_db.noteSqliteFailure(
            QStringLiteral("statement asked for while another statement of the connection runs"), SQLITE_LOCKED);
        qCWarning(zelmoDb) << "a statement was asked for while another of the same connection ran";
    }
}

TuvoDB::Entry::~Entry()
{
    if (m_entered)
        m_db.m_mutex.unlock();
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

bool TuvoDB::startWrite()
{
    // SQLite counts no changed rows for a table made, renamed or dropped.
    ++m_writeCount;
    startStatement();
    const bool wasInTransaction = sqlite3_get_autocommit(m_db) == 0;
    m_hookCommitted = false;
    m_hookRolledBack = false;
    return wasInTransaction;
}

void TuvoDB::announce(TransactionEnd end)
{
    if (end == TransactionEnd::None)
        return;
    m_savepointDepth = 0;
    emit transactionEnded(end == TransactionEnd::Committed);
}

bool TuvoDB::exec(const char *sql, int *rowId)
{
    TransactionEnd end = TransactionEnd::None;
    const bool ok = execLocked(sql, rowId, end, false);
    announce(end);
    return ok;
}

bool TuvoDB::execRollback(const char *sql)
{
    TransactionEnd end = TransactionEnd::None;
    const bool ok = execLocked(sql, nullptr, end, true);
    announce(end);
    return ok;
}

bool TuvoDB::execLocked(const char *sql, int *rowId, TransactionEnd &end, bool rollback)
{
    const Entry entry(*this);
    if (!entry.entered())
        return false;
    if (rollback ? !isOpen() : !mayWrite(*this)) {
        if (rollback)
            setError(DB_NO_DATABASE);
        return false;
    }
    const bool wasInTransaction = startWrite();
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
    const Entry entry(*this);
    if (!entry.entered() || !mayWrite(*this))
        return false;
    const bool wasInTransaction = startWrite();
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
    result.clear();
    const Entry entry(*this);
    if (!entry.entered() || !canRead())
        return false;
    startStatement();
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

bool QueryRow::isEmpty(int column) const
{
    if (column < 0 || column >= m_columns)
        return true;
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // A number's text always has a digit.
        return false;
    default:
        return sqlite3_column_bytes(m_statement, column) == 0;
    }
}

qint64 QueryRow::toInt64(int column) const
{
    if (column < 0 || column >= m_columns)
        return 0;
    // An integer is its own text read back; asking for the text would only format it.
    // Every other kind keeps the text's reading: SQLite's own conversion of a real
    // or of a text past 255 bytes gives other numbers. One look at the value gives
    // its kind and the integer (a sheet's judgements are 197 columns a row).
    sqlite3_value *value = sqlite3_column_value(m_statement, column);
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return leadingInt64(text, sqlite3_column_bytes(m_statement, column));
}

int QueryRow::toInt(int column) const
{
    return static_cast<int>(toInt64(column));
}

namespace {

/** FNV-1a over the bytes, 64 bits wide: cheap, and any change of a value changes it but for chance. */
quint64 hashBytes(quint64 hash, const void *data, int size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (int i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

quint64 QueryRow::valuesHash() const
{
    quint64 hash = 14695981039346656037ull;
    for (int column = 0; column < m_columns; ++column) {
        // The type goes in too: the number 1 and the text "1" are different values.
        const unsigned char type = static_cast<unsigned char>(sqlite3_column_type(m_statement, column));
        hash = hashBytes(hash, &type, 1);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_column_int64(m_statement, column);
            hash = hashBytes(hash, &number, sizeof number);
        } else if (type == SQLITE_FLOAT) {
            const double number = sqlite3_column_double(m_statement, column);
            hash = hashBytes(hash, &number, sizeof number);
        } else if (type != SQLITE_NULL) {
            const void *bytes = sqlite3_column_blob(m_statement, column);
            const int size = sqlite3_column_bytes(m_statement, column);
            // The length first: values that run into each other stay apart.
            hash = hashBytes(hash, &size, sizeof size);
            if (bytes)
                hash = hashBytes(hash, bytes, size);
        }
    }
    return hash;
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
    if (m_statements.size() >= 64)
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
    if (!failedOnLock())
        return;
    m_lockText = m_errorText;
    m_lockCode = m_sqliteCode;
    // A lock met on the side is nobody's: no watch sees it.
    if (TuvoWait::aside())
        return;
    ++m_lockFailures;
    const int level = TuvoWait::loopLevel();
    if (m_locksAtLevel.size() <= level)
        m_locksAtLevel.resize(level + 1);
    ++m_locksAtLevel[level];
}

quint64 TuvoDB::locksMetHere() const
{
    return locksMetAt(TuvoWait::loopLevel());
}

int TuvoDB::busyHandler(void *self, int count)
{
    // SQLite's own steps: short sleeps first, for a lock that is over at once.
    static const int steps[] = { 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100 };
    auto *db = static_cast<TuvoDB *>(self);
    const qint64 left = qMin<qint64>(TuvoWait::remainingMs(), db->m_busyTimeout - db->m_statementWaitedMs);
    if (left <= 0) {
        ++db->m_gaveUp;
        TuvoWait::gaveUp();
        return 0;
    }
    const int step = static_cast<int>(qMin<qint64>(left, steps[qMin(count, int(std::size(steps)) - 1)]));
    QElapsedTimer slept;
    slept.start();
    sqlite3_sleep(step);
    const qint64 spent = qMax<qint64>(step, slept.elapsed());
    db->m_statementWaitedMs += spent;
    TuvoWait::spend(spent);
    return 1;
}

int TuvoDB::waitInForce() const
{
    return static_cast<int>(qMax<qint64>(0, qMin<qint64>(TuvoWait::remainingMs(), m_busyTimeout)));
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

void TuvoDB::finalizeKeptStatements()
{
    for (sqlite3_stmt *statement : qAsConst(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
}

bool TuvoDB::select(
    const char *sql, const QVector<qint64> &values, const std::function<void(const QueryRow &)> &handler)
{
    const Entry entry(*this);
    if (!entry.entered() || !canRead())
        return false;
    startStatement();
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
    // Every open asks for the columns of each layer's tables, and preparing a
    // query of all columns costs with every column (the judgements' table has
    // about two hundred). A table's columns follow from its text in the
    // schema alone (an added column is written into it), so the answer for a
    // text is kept for the process and the text is all a later open reads.
    // The first answer comes from the file's list of the table's columns
    // (those not hidden are the ones a query of all columns gives), which
    // costs half as much. Views and tables not found are asked the long way.
    result.clear();
    const QByteArray name(table ? table : "");
    const auto textOf = [](sqlite3_stmt *statement, int column) {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(statement, column)),
            sqlite3_column_bytes(statement, column));
    };

    QByteArray text;
    int tables = 0;
    if (!readKeptRows("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE;", name,
            [&text, &tables, &textOf](sqlite3_stmt *row) {
                text = textOf(row, 0);
                ++tables;
            }))
        return false;
    if (tables != 1)
        text.clear();

    // Connections of other threads (an import's) ask too.
    static QMutex guard;
    static QHash<QByteArray, QueryResult> columnsOfText;
    if (!text.isEmpty()) {
        {
            const QMutexLocker locked(&guard);
            const auto known = columnsOfText.constFind(text);
            if (known != columnsOfText.constEnd()) {
                result = known.value();
                return true;
            }
        }
        // Taken byte for byte like a query's column names; a column without a declared type has none.
        if (!readKeptRows("SELECT name, type FROM pragma_table_xinfo(?1) WHERE hidden <> 1;", name,
                [&result, &textOf](sqlite3_stmt *row) {
                    result.names.append(QString::fromLatin1(textOf(row, 0)));
                    const QByteArray type = textOf(row, 1);
                    result.types.append(type.isEmpty() ? QString() : QString::fromLatin1(type));
                })) {
            result.clear();
            return false;
        }
    }
    if (result.names.isEmpty()
        && !select(QStringLiteral("SELECT *  FROM %1  LIMIT 0;").arg(QString::fromUtf8(table)), result))
        return false;
    // The layers' tables are a handful: texts of other tables, or grown by upgrades, are few.
    const QMutexLocker locked(&guard);
    if (!text.isEmpty() && columnsOfText.size() < 256)
        columnsOfText.insert(text, result);
    return true;
}

QStringList TuvoDB::getTables(bool *ok)
{
    if (ok)
        *ok = false;
    const Entry entry(*this);
    if (!entry.entered() || !canRead())
        return QStringList();
    startStatement();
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
    // Asked for a few tables at every open: one row looked up by a kept
    // statement instead of every table's name and text read and listed.
    // Names are compared byte for byte, as the list of the tables gives them.
    const QByteArray bytes = name.toLatin1();
    if (QString::fromLatin1(bytes) != name)
        return false;
    bool found = false;
    return readKeptRows("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1;", bytes,
               [&found](sqlite3_stmt *) { found = true; })
        && found;
}

bool TuvoDB::readKeptRows(const char *sql, const QByteArray &parameter, const std::function<void(sqlite3_stmt *)> &row)
{
    const Entry entry(*this);
    if (!entry.entered() || !canRead())
        return false;
    startStatement();
    sqlite3_stmt *statement = nullptr;
    if (!keptStatement(sql, statement) || !statement)
        return false;
    int rc = sqlite3_bind_text(statement, 1, parameter.constData(), parameter.size(), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
    }
    if (rc != SQLITE_DONE) {
        takeSqliteFailure(rc);
        m_statements.remove(QByteArray(sql));
        sqlite3_finalize(statement);
        return false;
    }
    // Reset at once: a kept statement that is not reset holds the file's read lock.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return true;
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
