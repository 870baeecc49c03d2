#ifndef TABLEDUMP_H
#define TABLEDUMP_H

#include "db/TuvoDB.h"

#include <QChar>
#include <QString>
#include <QStringList>

/**
 * Every row of the table, each value as SQLite's quote() gives it, so that its
 * type shows (1 and '1' differ); "<failed>" alone when the table cannot be read.
 */
inline QStringList tableDump(TuvoDB &db, const char *table)
{
    QueryResult columns;
    db.getColumns(table, columns);
    QStringList quoted;
    for (const QString &name : qAsConst(columns.names))
        quoted << QStringLiteral("quote(%1)").arg(name);
    QueryResult result;
    if (quoted.isEmpty()
        || !db.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid;")
                          .arg(quoted.join(QStringLiteral(", ")), QString::fromLatin1(table)),
            result))
        return { QStringLiteral("<failed>") };
    QStringList rows;
    for (const QStringList &row : qAsConst(result.rows))
        rows << row.join(QLatin1Char('|'));
    return rows;
}

#endif
