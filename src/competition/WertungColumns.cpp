/*
 * Builds the column list of table wertung once, and derives from it the table schema and the
 * REPLACE and UPDATE statements. As a result, a column's position in wertungColumns() is also the
 * number of its SQL parameter. Each column carries its WertungField and, for marks, an exercise
 * row and part, so callers can map values to columns by field rather than by name. Every result is
 * a function-local static built on first use, so the returned references and pointers stay valid
 * for the rest of the program. Table zeiten has a fixed schema of its own.
 */
#include "competition/WertungColumns.h"

#include <QByteArray>
#include <QStringList>

const char *const WertungTable = "wertung";
const char *const ZeitenTable = "zeiten";

namespace {

QVector<WertungColumn> buildColumns()
{
    QVector<WertungColumn> columns;
    // row and part default to 0 and groupEnd to false for the plain columns; groupEnd marks the
    // last column of a group.
    auto add = [&columns](const QString &name, const char *type, WertungField field, int row = 0, int part = 0,
                   bool groupEnd = false) {
        columns.append({ name, QString::fromLatin1(type), field, row, part, groupEnd });
    };
    add(QStringLiteral("ID"), "INTEGER PRIMARY KEY", WertungField::ID);
    add(QStringLiteral("WbID"), "INTEGER", WertungField::WbID);
    add(QStringLiteral("WettID"), "INTEGER", WertungField::WettID);
    add(QStringLiteral("Startnummer"), "INTEGER", WertungField::Startnummer);
    add(QStringLiteral("timeStamp"), "INTEGER", WertungField::TimeStamp);
    add(QStringLiteral("State"), "INT", WertungField::State);
    add(QStringLiteral("Gericht"), "INT", WertungField::Gericht);
    add(QStringLiteral("Ansager"), "VARCHAR(32)", WertungField::Ansager);
    add(QStringLiteral("Schreiber"), "VARCHAR(32)", WertungField::Schreiber);
    add(QStringLiteral("Obmann"), "VARCHAR(32)", WertungField::Obmann);
    add(QStringLiteral("AbzugSchw"), "INT", WertungField::AbzugSchw);
    add(QStringLiteral("AbzugAusf"), "INT", WertungField::AbzugAusf);

    // part indexes these letters, so row 3 gives X3, W3, S3, O3 and P3, with groupEnd set on P3.
    const char letters[] = { 'X', 'W', 'S', 'O', 'P' };
    // Exercise rows 1 ... 30 with all five fields.
    for (int row = 1; row <= 30; ++row) {
        for (int part = 0; part < 5; ++part)
            add(QStringLiteral("%1%2").arg(QLatin1Char(letters[part])).arg(row), "INT", WertungField::Mark, row, part,
                part == 4);
    }
    // The rows before the first and after the last exercise keep no P.
    for (int part = 0; part < 4; ++part)
        add(QStringLiteral("A_%1").arg(QLatin1Char(letters[part])), "INT", WertungField::Mark, 0, part, part == 3);
    // Rows 0 and 31 are named A_ and E_ and get four columns each, ending with A_O and E_O.
    for (int part = 0; part < 4; ++part)
        add(QStringLiteral("E_%1").arg(QLatin1Char(letters[part])), "INT", WertungField::Mark, 31, part, part == 3);

    // The row value holds the slot index counted from 0, while the name counts from 1: slot 0
    // gives T1_LFD, T1_CNT and T1_PKT.
    for (int entry = 0; entry < WertungTaktSlots; ++entry) {
        const QString prefix = QStringLiteral("T%1_").arg(entry + 1);
        add(prefix + QLatin1String("LFD"), "INT", WertungField::TaktRow, entry);
        add(prefix + QLatin1String("CNT"), "INT", WertungField::TaktCount, entry);
        add(prefix + QLatin1String("PKT"), "INT", WertungField::TaktPoints, entry, 0, true);
    }
    return columns;
}

} // namespace

const QVector<WertungColumn> &wertungColumns()
{
    static const QVector<WertungColumn> columns = buildColumns();
    return columns;
}

const TableSchema &wertungSchema()
{
    static const TableSchema schema = [] {
        // Files before these columns lack them; the upgrade appends them in this order.
        const int firstLater = 12 + 28 * 5;
        const int untypedPointsEntries = 5;
        QVector<TableColumn> list;
        for (const WertungColumn &column : wertungColumns()) {
            // list.size() is the index the column is about to get, the same as its index in
            // wertungColumns().
            TableColumn stored { column.name, column.type, QString(), list.size() >= firstLater };
            // For T1_PKT to T5_PKT (slots 0 to 4), the declared type moves to alterType and the
            // type itself is left empty.
            if (column.field == WertungField::TaktPoints && column.row < untypedPointsEntries) {
                stored.alterType = stored.type;
                stored.type.clear();
            }
            list.append(stored);
        }
        return TableSchema(
            QString::fromLatin1(WertungTable), list, { { QStringLiteral("wertung_WbID"), QStringLiteral("WbID") } });
    }();
    return schema;
}

const char *wertungReplaceStatement()
{
    static const QByteArray sql = [] {
        // One numbered parameter per column, ?1 to ?N in column order, so values bind by their
        // position in wertungColumns().
        QStringList parameters;
        for (int i = 1; i <= wertungColumns().size(); ++i)
            parameters.append(QStringLiteral("?%1").arg(i));
        return QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( %2 );")
            .arg(QLatin1String(WertungTable), parameters.join(QStringLiteral(", ")))
            .toUtf8();
    }();
    return sql.constData();
}

const char *wertungUpdateStatement()
{
    static const QByteArray sql = [] {
        QStringList assignments;
        int idParameter = 0;
        int sheetParameter = 0;
        const QVector<WertungColumn> &columns = wertungColumns();
        // ID and WbID are left out of SET but keep their numbers, ?1 and ?2, for the WHERE clause.
        // Every other column keeps its number from the REPLACE statement, so the same bound values
        // serve both statements.
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).field == WertungField::ID)
                idParameter = i + 1;
            else if (columns.at(i).field == WertungField::WbID)
                sheetParameter = i + 1;
            else
                assignments.append(QStringLiteral("%1 = ?%2").arg(columns.at(i).name).arg(i + 1));
        }
        return QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?%3 AND WbID = ?%4;")
            .arg(QLatin1String(WertungTable), assignments.join(QStringLiteral(", ")))
            .arg(idParameter)
            .arg(sheetParameter)
            .toUtf8();
    }();
    return sql.constData();
}

const TableSchema &zeitenSchema()
{
    // The trailing blanks keep the CREATE text files have always carried.
    static const TableSchema schema(QString::fromLatin1(ZeitenTable),
        {
            { QStringLiteral("ID"), QStringLiteral("INTEGER ") },
            { QStringLiteral("total"), QStringLiteral("INTEGER") },
            { QStringLiteral("u1"), QStringLiteral("INTEGER") },
            { QStringLiteral("u2"), QStringLiteral("INTEGER") },
            { QStringLiteral("u3"), QStringLiteral("INTEGER") },
            { QStringLiteral("u4"), QStringLiteral("INTEGER") },
            { QStringLiteral("u5"), QStringLiteral("INTEGER") },
            { QStringLiteral("u6"), QStringLiteral("INTEGER ") },
        },
        { { QStringLiteral("zeiten_ID"), QStringLiteral("ID") } });
    return schema;
}

int wertungCreateColumnCount()
{
    // 12 leading columns, 30 rows of five, then four A_ and four E_ columns: 170, without the T
    // slot columns.
    return 12 + 30 * 5 + 4 + 4;
}
