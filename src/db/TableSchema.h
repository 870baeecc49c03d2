#ifndef TABLESCHEMA_H
#define TABLESCHEMA_H

#include <QString>
#include <QStringList>
#include <QVector>

/** One column of a stored table. */
struct TableColumn
{
    QString name;
    /**
     * The type as CREATE declares it, spelled as files have always been
     * created (some carry a blank or no type at all: stored files keep them).
     */
    QString type;
    /** The type an upgrade's ALTER gives the column; empty: the CREATE type. */
    QString alterType = QString();
    /** Missing in older files: the upgrade appends it. */
    bool addedLater = false;
};

/** An index of a stored table. */
struct TableIndex
{
    QString name;
    /** The indexed columns as SQL text, e.g. "WbID". */
    QString columns;
};

/**
 * The one description of a stored table: its name, its columns in stored
 * order and its indexes. Rows are written without column names and read by
 * position, so CREATE, the upgrade's ALTERs, the insert and the reads all take
 * their columns from here and cannot drift apart.
 */
class TableSchema
{
public:
    TableSchema(const QString &name, const QVector<TableColumn> &columns, const QVector<TableIndex> &indexes = {});

    const QString &name() const { return m_name; }
    const QVector<TableColumn> &columns() const { return m_columns; }
    const QVector<TableIndex> &indexes() const { return m_indexes; }
    int columnCount() const { return m_columns.size(); }
    /** The column's position, -1 when the table has no such column. */
    int indexOf(const QString &column) const;
    /** The names in stored order. */
    QStringList names() const;

    /**
     * "CREATE TABLE name ( a TYPE,b TYPE ) ;" over the first count columns (all
     * when count is negative); names are padded to namePad characters, as some
     * tables were always created.
     */
    QString createStatement(int count = -1, int namePad = 0) const;
    /** "ALTER TABLE name ADD COLUMN column TYPE;" for a column of this table. */
    QString addColumnStatement(const QString &column) const;
    /** "CREATE INDEX IF NOT EXISTS ..." for each index. */
    QStringList indexStatements() const;
    /** The columns' names joined by ", ", each prefixed "table." when qualified. */
    QString columnList(bool qualified = false) const;
    /** The later columns a table with these present names lacks, in stored order. */
    QStringList missingColumns(const QStringList &present) const;

private:
    QString m_name;
    QVector<TableColumn> m_columns;
    QVector<TableIndex> m_indexes;
};

#endif
