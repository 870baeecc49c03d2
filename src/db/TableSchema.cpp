/*
 * Keeps one table's name, columns in stored order and indexes, and builds the SQL text for them:
 * CREATE TABLE, ALTER ADD COLUMN, CREATE INDEX and column lists. It only produces strings; running
 * them is left to the caller.
 */
#include "db/TableSchema.h"

TableSchema::TableSchema(const QString &name, const QVector<TableColumn> &columns, const QVector<TableIndex> &indexes)
    : m_name(name), m_columns(columns), m_indexes(indexes)
{ }

int TableSchema::indexOf(const QString &column) const
{
    // An exact, case-sensitive match; the first column of that name wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name == column)
            return i;
    }
    return -1;
}

QStringList TableSchema::names() const
{
    QStringList list;
    for (const TableColumn &column : m_columns)
        list.append(column.name);
    return list;
}

QString TableSchema::createStatement(int count, int namePad) const
{
    // Any count outside 0 to columnCount means all columns; a count of 0 gives an empty column
    // list.
    if (count < 0 || count > m_columns.size())
        count = m_columns.size();
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        // leftJustified pads but never cuts: with namePad 8, "ID" becomes "ID" and six blanks,
        // then a blank and the type. The parts are joined by a bare comma.
        const TableColumn &column = m_columns.at(i);
        // A column declared without a type is the bare name.
        parts.append(
            column.type.isEmpty() ? column.name : column.name.leftJustified(namePad) + QLatin1Char(' ') + column.type);
    }
    return QStringLiteral("CREATE TABLE %1 ( %2 ) ;").arg(m_name, parts.join(QLatin1Char(',')));
}

QString TableSchema::addColumnStatement(const QString &name) const
{
    const int i = indexOf(name);
    // A name not in the schema stops a debug build; other builds get an empty string.
    Q_ASSERT_X(i >= 0, "TableSchema::addColumnStatement", qPrintable(name));
    if (i < 0)
        return QString();
    const TableColumn &column = m_columns.at(i);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;")
        .arg(m_name, column.name, column.alterType.isEmpty() ? column.type : column.alterType);
}

QStringList TableSchema::indexStatements() const
{
    QStringList statements;
    for (const TableIndex &index : m_indexes)
        statements.append(
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 ( %3 );").arg(index.name, m_name, index.columns));
    return statements;
}

QString TableSchema::columnList(bool qualified) const
{
    QStringList parts;
    for (const TableColumn &column : m_columns)
        parts.append(qualified ? m_name + QLatin1Char('.') + column.name : column.name);
    return parts.join(QStringLiteral(", "));
}

QStringList TableSchema::missingColumns(const QStringList &present) const
{
    QStringList missing;
    for (const TableColumn &column : m_columns) {
        // Only columns marked addedLater can be reported, and the names are compared
        // case-sensitively.
        if (column.addedLater && !present.contains(column.name))
            missing.append(column.name);
    }
    return missing;
}
