#ifndef NAMEICON_H
#define NAMEICON_H

#include "db/TuvoDBList.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

class TuvoDB;

/**
 * One row of a code table with icons: a code ("GER"), a long name ("Germany")
 * and the bytes of an icon file. Nations and Federations derive from it and fix
 * the table; a plain NameIcon belongs to no table.
 */
class NameIcon
{
public:
    NameIcon();
    NameIcon(const NameIcon &) = default;
    NameIcon &operator=(const NameIcon &) = default;
    virtual ~NameIcon();

    /** Empties icon, code and long name and sets ID 0; table name and sqlText stay. */
    virtual void clear();
    /** True when the code or the long name is set. */
    virtual bool isValid() const;
    /** Creates the table of the record and seeds it (seedRows). */
    virtual bool createTable(TuvoDB &db);

    void setName(const QString &name);
    void setLongName(const QString &longName);

    /** Same ID, code, long name and icon bytes; the table takes no part. */
    bool operator==(const NameIcon &other) const;
    bool operator!=(const NameIcon &other) const { return !(*this == other); }
    bool isSameTable(const NameIcon &other) const { return tableName == other.tableName; }
    void debugPrint() const;
    /** Takes ID, code, long name and icon from a row record; keeps its own table. */
    void assign(const NameIcon &row);

    QString sqlInsertOrReplace();
    /** Always stores a new row; the new row ID (or -1) is kept in ID and returned. */
    int insertInto(TuvoDB &db);
    bool updateIn(TuvoDB &db);
    /** Deletes the stored row and clears the record. */
    bool deleteFrom(TuvoDB &db);
    /** Creates (and seeds) the table when the file does not hold it yet. */
    bool ensureTable(TuvoDB &db);

    /** Rows of this record's table: by the filter's ID when above 0, else by its code, else all. */
    bool selectRows(TuvoDB &db, TuvoDBList<NameIcon> &list, const NameIcon *filter = nullptr);
    /** Exactly one row with that ID is copied into the record; otherwise it is left unchanged. */
    bool selectById(TuvoDB &db, NameIcon &record, int id);

    QByteArray Icon;
    QString tableName;
    int ID = 0;
    QString sqlText;
    QString Name;
    QString LongName;

protected:
    /** Fills the record from the first row that it selects as its own filter; clears it when none does. */
    void loadFirstMatch(TuvoDB &db);
    /** The code tables are created and seeded the first time a file is asked for them. */
    void ensureOnFirstUse(TuvoDB &db);
    /** True when the next access will create and seed the table: the file is writable and lacks it. */
    bool seedsOnFirstUse(TuvoDB &db);
    int insertRow(TuvoDB &db);
    /** Fills a freshly created table; a plain record has no built-in rows. The code tables seed theirs. */
    virtual bool seedRows(TuvoDB &db);
    /** Stores built-in codes and long names with the icons beside the program. */
    void seedFrom(TuvoDB &db, const char *const (*rows)[2], int count, const QString &iconFolder);
    /**
     * Appends the codes of this record's table in row order; false, with
     * nothing appended, when the table cannot be read. `seeded` tells whether
     * this call created and seeded the table.
     */
    bool selectCodes(TuvoDB &db, QStringList &codes, bool &seeded);

    /** The row of a code table (Record fixes which) with that code; a cleared record when there is none. */
    template<typename Record> static Record findByName(TuvoDB &db, const QString &code)
    {
        Record record;
        record.setName(code);
        // No code names no row: an empty filter would select the whole table.
        if (record.Name.isEmpty())
            record.clear();
        else
            record.loadFirstMatch(db);
        return record;
    }
    /** The row of a code table with that ID; an empty record for an ID of 0 or less. */
    template<typename Record> static Record findByID(TuvoDB &db, int id)
    {
        Record record;
        if (id <= 0)
            return record;
        record.ID = id;
        record.loadFirstMatch(db);
        return record;
    }
};

/**
 * A record of the class that owns the named code table (Nations, Federations),
 * so that a plain row record creates and seeds its table as that class does;
 * null for a table without a class of its own.
 */
std::unique_ptr<NameIcon> codeTableRecord(const QString &tableName);

Q_DECLARE_METATYPE(NameIcon)

#endif
