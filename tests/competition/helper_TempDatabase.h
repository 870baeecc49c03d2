#ifndef HELPER_TEMPDATABASE_H
#define HELPER_TEMPDATABASE_H

#include "db/TuvoDB.h"

#include <QString>
#include <QTemporaryDir>

/**
 * A plain data file in a temporary folder, opened for writing; the record
 * statements run on it without any database layer above.
 */
class TempDatabase
{
public:
    TempDatabase()
    {
        if (dir.isValid())
            opened = db.open(path());
    }
    Q_DISABLE_COPY(TempDatabase)

    QString path() const { return dir.filePath(QStringLiteral("data.tdb")); }
    bool isOpen() const { return opened; }

    /** Closes the file and opens it again, read-only when asked. */
    bool reopen(bool readOnly)
    {
        db.close();
        opened = db.open(path(), readOnly);
        return opened;
    }

    /** The column names of a table in stored order. */
    QStringList columns(const char *table)
    {
        QueryResult result;
        db.getColumns(table, result);
        return result.names;
    }

    QTemporaryDir dir;
    TuvoDB db;
    bool opened = false;
};

#endif
