/*
 * A record of a code table of four columns (ID, Name, LongName and an icon blob) whose table name
 * is set per instance. Every read and write first calls ensureOnFirstUse, which on an open,
 * unprotected file creates a missing table and seeds it through the record class that owns that
 * table name. Statements are built as text with values passed through sqlSafe and sqlQuote; rows
 * come back as string lists and are read by column position. seedFrom inserts built-in code rows,
 * each with an icon read from a PNG file named after its code.
 */
#include "db/NameIcon.h"

#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QDebug>
#include <QFile>

NameIcon::NameIcon()
{
    // Clearing sets ID to 0, which every write method treats as a record not yet stored.
    clear();
}

NameIcon::~NameIcon() = default;

void NameIcon::clear()
{
    Icon.clear();
    Name.clear();
    LongName.clear();
    ID = 0;
}

bool NameIcon::isValid() const
{
    return !Name.isEmpty() || !LongName.isEmpty();
}

bool NameIcon::createTable(TuvoDB &db)
{
    // Without a table name the statement would name no table, so nothing is tried.
    if (tableName.isEmpty())
        return false;
    // A table that could not be created is not seeded: the rows would fail one by one.
    if (!db.exec(QStringLiteral("CREATE TABLE %1 ( ID INTEGER PRIMARY KEY,Name     VARCHAR(32),"
                                "LongName VARCHAR(32),Icon     BLOB ) ;")
                     .arg(tableName)))
        return false;
    return seedRows(db);
}

// The base has no built-in rows, so a freshly created table counts as seeded while empty.
bool NameIcon::seedRows(TuvoDB &)
{
    return true;
}

void NameIcon::setName(const QString &name)
{
    // simplified trims the ends and collapses inner whitespace: "  de   DE " becomes "de DE", so
    // names compare equal whatever spacing they were typed with.
    Name = name.simplified();
}

void NameIcon::setLongName(const QString &longName)
{
    LongName = longName.simplified();
}

bool NameIcon::operator==(const NameIcon &other) const
{
    // tableName is not compared, so equal rows from two different tables compare equal.
    return ID == other.ID && Name == other.Name && LongName == other.LongName && Icon == other.Icon;
}

void NameIcon::debugPrint() const
{
    qCDebug(zelmoDb).noquote() << QStringLiteral("NameIcon(%1): %2 %3 %4").arg(tableName).arg(ID).arg(Name, LongName);
}

void NameIcon::assign(const NameIcon &row)
{
    ID = row.ID;
    // Going through the setters simplifies the copied names as if they had been typed; the icon
    // bytes are taken as they are.
    setName(row.Name);
    setLongName(row.LongName);
    Icon = row.Icon;
}

void NameIcon::loadFirstMatch(TuvoDB &db)
{
    TuvoDBList<NameIcon> rows;
    // With several matches the first is taken; with none, or a failed select, the record is
    // cleared, including its ID.
    if (selectRows(db, rows, this) && !rows.isEmpty())
        assign(rows.first());
    else
        clear();
}

QString NameIcon::sqlInsertOrReplace()
{
    QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + tableName + QStringLiteral(" VALUES ( ");
    // An ID below 1 gives NULL, so SQLite picks a new rowid for the INTEGER PRIMARY KEY; a
    // positive ID replaces the row with that ID.
    sql += ID < 1 ? QStringLiteral("NULL") : QString::number(ID);
    sql += QStringLiteral(", ") + sqlQuote(sqlSafe(Name));
    sql += QStringLiteral(", ") + sqlQuote(sqlSafe(LongName));
    sql += QStringLiteral(", ") + sqlQuote(blobToText(Icon));
    sql += QStringLiteral(" );");
    sqlText = sql;
    qCDebug(zelmoSql).noquote() << sqlText;
    return sqlText;
}

bool NameIcon::selectCodes(TuvoDB &db, QStringList &codes, bool &seeded)
{
    // Taken before selectRows, which would create and seed the table, so seeded tells whether this
    // very call is the one that seeds it.
    seeded = seedsOnFirstUse(db);
    TuvoDBList<NameIcon> rows;
    if (!selectRows(db, rows))
        return false;
    for (const NameIcon &row : qAsConst(rows))
        codes.append(row.Name);
    return true;
}

bool NameIcon::seedsOnFirstUse(TuvoDB &db)
{
    return db.isOpen() && !db.isReadProtected() && !db.isWriteProtected() && !db.tableExists(tableName);
}

void NameIcon::ensureOnFirstUse(TuvoDB &db)
{
    // A protected file cannot take the table; the callers then see the missing table.
    if (!db.isOpen() || db.isReadProtected() || db.isWriteProtected())
        return;
    // A plain row record of a code table must seed it as its class would, never leave it empty.
    if (const std::unique_ptr<NameIcon> owner = codeTableRecord(tableName))
        owner->ensureTable(db);
    else
        ensureTable(db);
}

int NameIcon::insertRow(TuvoDB &db)
{
    // Resetting ID first makes the statement carry NULL, so each call adds a new row instead of
    // replacing the record's old one; the new ID is what db.insert answers.
    ID = 0;
    ID = db.insert(sqlInsertOrReplace());
    return ID;
}

int NameIcon::insertInto(TuvoDB &db)
{
    ensureOnFirstUse(db);
    return insertRow(db);
}

bool NameIcon::updateIn(TuvoDB &db)
{
    // A record never stored has no row to update; with NULL the statement would insert instead.
    if (ID <= 0)
        return false;
    ensureOnFirstUse(db);
    return db.exec(sqlInsertOrReplace());
}

bool NameIcon::deleteFrom(TuvoDB &db)
{
    if (ID < 1)
        return false;
    ensureOnFirstUse(db);
    if (!db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(tableName).arg(ID)))
        return false;
    // Cleared only after the delete succeeded, so a failed delete leaves the record and its ID
    // intact.
    clear();
    return true;
}

bool NameIcon::ensureTable(TuvoDB &db)
{
    if (tableName.isEmpty())
        return false;
    if (db.tableExists(tableName))
        return true;
    return createTable(db);
}

bool NameIcon::selectRows(TuvoDB &db, TuvoDBList<NameIcon> &list, const NameIcon *filter)
{
    list.clear();
    // This may create and seed the table, so the first select on a fresh file already sees the
    // seeded rows.
    ensureOnFirstUse(db);
    QString sql = QStringLiteral("SELECT * FROM %1").arg(tableName);
    // The ID, when given, is the only condition.
    if (filter) {
        // A filter with ID 5 and Name "X" selects only ID = 5; a filter with neither, or no
        // filter, selects all rows.
        if (filter->ID > 0)
            sql += QStringLiteral(" WHERE ") + QStringLiteral(" ID = %1").arg(filter->ID);
        else if (!filter->Name.isEmpty())
            sql += QStringLiteral(" WHERE ") + QStringLiteral(" Name = ") + sqlQuote(sqlSafe(filter->Name));
    }
    sql += QLatin1Char(';');

    QueryResult result;
    if (!db.select(sql, result)) {
        qCDebug(zelmoDb) << "NameIcon::selectRows failed:" << db.errorText();
        return false;
    }
    for (const QStringList &row : qAsConst(result.rows)) {
        NameIcon item;
        item.tableName = tableName;
        // Columns are read by position in CREATE TABLE order: ID, Name, LongName, Icon.
        item.ID = stringToInt(row.value(0));
        item.Name = row.value(1);
        item.LongName = row.value(2);
        item.Icon = textToBlob(row.value(3));
        list.append(item);
    }
    return true;
}

bool NameIcon::selectById(TuvoDB &db, NameIcon &record, int id)
{
    if (id <= 0)
        return false;
    NameIcon filter;
    filter.ID = id;
    TuvoDBList<NameIcon> list;
    // Exactly one row is required; none means no row has that ID.
    if (!selectRows(db, list, &filter) || list.size() != 1)
        return false;
    record = list.first();
    return true;
}

void NameIcon::seedFrom(TuvoDB &db, const char *const (*rows)[2], int count, const QString &iconFolder)
{
    // One scratch record is reused for all rows; insertRow resets its ID on each call, so every
    // row is inserted as a new one.
    NameIcon scratch;
    scratch.tableName = tableName;
    for (int i = 0; i < count; ++i) {
        const QString code = QString::fromUtf8(rows[i][0]);
        scratch.setName(code);
        scratch.setLongName(QString::fromUtf8(rows[i][1]));
        // Only the built-in codes ever name an icon file; the file is stored as it is.
        QFile file(iconFolder + code + QStringLiteral(".png"));
        scratch.Icon = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The answer is not checked, so a row that fails does not stop the rows after it.
        scratch.insertRow(db);
    }
}
