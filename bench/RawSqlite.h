#ifndef RAWSQLITE_H
#define RAWSQLITE_H

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QByteArray>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

/** One value of a row as SQLite stores it: its storage class and its content. */
struct RawValue
{
    /** SQLITE_INTEGER (1), SQLITE_FLOAT (2), SQLITE_TEXT (3), SQLITE_BLOB (4) or SQLITE_NULL (5). */
    int type = 5;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    bool operator==(const RawValue &other) const
    {
        return type == other.type && integer == other.integer && real == other.real && bytes == other.bytes;
    }
};

using RawRow = QVector<RawValue>;

/**
 * A bare SQLite connection for the floors of the benchmarks: the same open
 * flags and synchronous setting as the data-file wrapper, prepared
 * statements, and nothing else. Whatever a layer costs beyond this is the
 * layer's own.
 */
class RawSqlite
{
public:
    RawSqlite() = default;
    ~RawSqlite();
    Q_DISABLE_COPY(RawSqlite)

    /** Opens the file for reading and writing; false with the reason in error(). */
    bool open(const QString &fileName);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    /** Prepares one statement, owned by this connection until it closes; null on failure. */
    sqlite3_stmt *prepare(const QString &sql);
    /** Runs a statement without result rows. */
    bool exec(const char *sql);

    /**
     * Steps a prepared query to its end, reading every column as text the way
     * the layers receive their results, then resets it; the row count, or -1.
     */
    int stepAll(sqlite3_stmt *statement);
    /** Steps a statement without result rows once and resets it. */
    bool stepOnce(sqlite3_stmt *statement);

    /** Every row of a query with its values as stored; false with the reason in error(). */
    bool readRows(const QString &sql, QList<RawRow> &rows);
    /** Binds each row to the prepared statement in turn and steps it once. */
    bool writeRows(sqlite3_stmt *statement, const QList<RawRow> &rows);

    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_error; }

private:
    void finalizeAll();

    sqlite3 *m_db = nullptr;
    QList<sqlite3_stmt *> m_statements;
    QString m_error;
};

#endif
