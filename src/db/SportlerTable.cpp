/*
 * Reads and writes the table of persons through TuvoDB. The layout in schema() feeds both the
 * CREATE of a new file and the ALTERs that bring an older file up to date, and fromRow turns each
 * row of SELECT * back into an Athlete by column position. createSportlerTable is the entry point:
 * it creates the table, or upgrades it when it already exists. Queries are built as SQL text with
 * their conditions and sort order appended; single reads go through a kept statement bound to the
 * ID.
 */
#include "db/SportlerTable.h"

#include "db/DbLog.h"
#include "db/MessageSeam.h"
#include "db/Punkte.h"
#include "db/TableSchema.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QCoreApplication>
#include <QDebug>

const char SportlerTable::tableName[] = "sportler";

namespace {

// Table sportler. Rows are read by position, so the order is part of the
// file format. The declared types are kept exactly as files have always been
// created (the blank before Nachname's type included); the columns later
// versions appended carry the type spelling of their ALTER.
const TableSchema &schema()
{
    // Built on the first call and shared by create and upgrade, so the ALTER types come from the
    // same list as the CREATE.
    static const TableSchema table(QString::fromLatin1(SportlerTable::tableName),
        {
            { QStringLiteral("Verein"), QStringLiteral("INTEGER") },
            { QStringLiteral("ID"), QStringLiteral("INTEGER PRIMARY KEY") },
            { QStringLiteral("Jahrgang"), QStringLiteral("INTEGER") },
            { QStringLiteral("Lizense"), QStringLiteral("VARCHAR(12)") },
            { QStringLiteral("Vorname"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Nachname"), QStringLiteral(" VARCHAR(32)") },
            { QStringLiteral("m_w"), QStringLiteral("CHAR") },
            { QStringLiteral("PLZ"), QStringLiteral("VARCHAR(10)") },
            { QStringLiteral("Ort"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Str"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Tel"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Email"), QStringLiteral("VARCHAR(64)") },
            { QStringLiteral("Nation"), QStringLiteral("VARCHAR(4)"), QStringLiteral("VARCHAR (4)"), true },
            { QStringLiteral("Language"), QStringLiteral("VARCHAR(32)"), QStringLiteral("VARCHAR (32)"), true },
            { QStringLiteral("POC"), QStringLiteral("VARCHAR(32)"), QStringLiteral("VARCHAR (32)"), true },
            { QStringLiteral("EmergencyPhone"), QStringLiteral("VARCHAR(32)"), QStringLiteral("VARCHAR (32)"), true },
            { QStringLiteral("Attributes"), QStringLiteral("VARCHAR (32)"), QStringLiteral("VARCHAR (32)"), true },
        });
    return table;
}

// The upgrade's steps: when the first column of a step is missing, the whole
// step is added (older files gained these columns together).
const char *const upgradeSteps[][3] = {
    { "Nation", nullptr, nullptr },
    { "Language", "POC", "EmergencyPhone" },
    { "Attributes", nullptr, nullptr },
};

// Positions of the columns in the order schema() lists them; fromRow depends on this order, and
// COLUMN_COUNT (17) caps how many cells of a row are read.
enum ColumnIndex {
    COL_VEREIN,
    COL_ID,
    COL_JAHRGANG,
    COL_LIZENSE,
    COL_VORNAME,
    COL_NACHNAME,
    COL_M_W,
    COL_PLZ,
    COL_ORT,
    COL_STR,
    COL_TEL,
    COL_EMAIL,
    COL_NATION,
    COL_LANGUAGE,
    COL_POC,
    COL_EMERGENCYPHONE,
    COL_ATTRIBUTES,
    COLUMN_COUNT
};

} // namespace

bool SportlerTable::createSportlerTable(TuvoDB &db)
{
    // A new file gets every column at once, the later ones included, so it needs no upgrade.
    if (db.tableExists(QLatin1String(tableName)))
        return upgradeSportlerTable(db);
    return db.exec(schema().createStatement());
}

bool SportlerTable::upgradeSportlerTable(TuvoDB &db)
{
    // The names of the columns the table holds now; each step below is compared against them
    // case-sensitively.
    QueryResult result;
    db.getColumns(tableName, result);
    const QStringList present = result.names;

    bool ok = true;
    // Each step is judged by its first column only: when Language is present, POC and
    // EmergencyPhone are taken to be present as well.
    for (const auto &step : upgradeSteps) {
        if (present.contains(QLatin1String(step[0]), Qt::CaseSensitive))
            continue;
        qCDebug(zelmoDb) << "ALTER AdressDB";
        // The nullptr entries only pad the shorter steps to three.
        for (const char *column : step) {
            if (!column)
                continue;
            const QString sql = schema().addColumnStatement(QLatin1String(column));
            qCDebug(zelmoSql) << sql;
            // exec runs before the &&, so every ALTER is tried even after one has failed; ok only
            // remembers that some statement failed.
            ok = db.exec(sql) && ok;
        }
        // The UPDATE gives every existing row the attribute text "A". It runs only in the upgrade
        // that adds the column, so marks set later are not overwritten at the next open.
        if (qstrcmp(step[0], "Attributes") == 0) {
            // Every person stored before the table held more than athletes was an athlete. The user hears of it
            // once the upgrade is kept: nothing of the file may be held while the notice waits for the user.
            db.afterCheck([] {
                MessageSeam::inform(nullptr, MessageBox::Information, QStringLiteral("Sportler Daten"),
                    QCoreApplication::translate("Athlete",
                        "Das Datenfeld <b>Sportler</b> wurde verallgemeinert und wird als <b>Personen</b> auch für "
                        "Kommissäre und Verantwortliche genutzt.<p>Alle bisher gespeicherten Personen werden jetzt "
                        "als <b>Sportler</b> gekennzeichnet.<p>Bitte ergänzen Sie selbständig die Kennzeichnung als "
                        "Kommissär und/oder Verantworlicher.<br>Weitere Hinweise finden Sie in der Hilfe."));
            });
            ok = db.exec(QString::asprintf(
                     "UPDATE %s SET Attributes = %s;", tableName, qPrintable(sqlQuote(QStringLiteral("A")))))
                && ok;
        }
    }
    return ok;
}

bool SportlerTable::deleteSportler(TuvoDB &db, int id)
{
    // Only ID 0 is refused; any other value, negative included, runs the DELETE.
    if (id == 0)
        return false;
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(QLatin1String(tableName)).arg(id));
}

bool SportlerTable::removeAllSportler(TuvoDB &db)
{
    // The delete runs inside a savepoint; a failure of opening, deleting or committing answers
    // false before any vacuum.
    TuvoSavepoint savepoint(db, "delete_sportler");
    if (!savepoint.isOpen() || !db.exec(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(tableName)))
        || !savepoint.commit())
        return false;
    // The vacuum runs only after the commit, and its outcome does not change the answer.
    db.vacuum();
    return true;
}

QString SportlerTable::queryStatement(const Athlete *filter, quint32 attributes, int sortOrder)
{
    // Conditions are joined with AND; with no attributes and no filter the query selects every
    // row.
    QStringList conditions;
    // The % on both sides lets the attribute text match anywhere within the stored Attributes
    // value.
    if (attributes != 0)
        conditions << QStringLiteral("Attributes LIKE ")
                + sqlQuote(QLatin1Char('%') + attributesText(attributes) + QLatin1Char('%'));
    if (filter) {
        // Only filled fields filter: ID and Verein above 0, non-empty names, a gender other than
        // 0. With ID 7, Verein 4 and BY_VEREIN the statement is "SELECT * FROM sportler WHERE ID =
        // 7 AND Verein = 4 ORDER BY Verein;".
        if (filter->ID > 0)
            conditions << QStringLiteral("ID = %1").arg(filter->ID);
        if (filter->Verein > 0)
            conditions << QStringLiteral("Verein = %1").arg(filter->Verein);
        // Stored names were cleaned the same way when written, so equal names compare equal.
        if (!filter->Vorname.isEmpty())
            conditions << QStringLiteral("Vorname = ") + sqlQuote(sqlSafe(filter->Vorname));
        if (!filter->Nachname.isEmpty())
            conditions << QStringLiteral("Nachname = ") + sqlQuote(sqlSafe(filter->Nachname));
        // geschlechtChar turns gender 1 into 'm' and 2 into 'w'; any other non-zero value becomes
        // '?'.
        if (filter->gender != 0)
            conditions << QStringLiteral("m_w = ") + sqlQuote(QString(QLatin1Char(geschlechtChar(filter->gender))));
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tableName));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    switch (sortOrder) {
    case BY_NACHNAME:
        sql += QStringLiteral(" ORDER BY Nachname");
        break;
    case BY_VEREIN:
        sql += QStringLiteral(" ORDER BY Verein");
        break;
    case BY_JAHRGANG:
        sql += QStringLiteral(" ORDER BY Jahrgang");
        break;
    // UNSORTED and unknown values add no ORDER BY, leaving the row order to the database.
    default:
        break;
    }
    sql += QLatin1Char(';');
    return sql;
}

bool SportlerTable::querySportler(
    TuvoDB &db, TuvoDBList<Athlete> &list, const Athlete *filter, quint32 attributes, int sortOrder)
{
    // Cleared first, so a failed select leaves the list empty rather than holding an earlier
    // result.
    list.clear();
    const QString sql = queryStatement(filter, attributes, sortOrder);
    qCDebug(zelmoSql) << "getAthletes" << sql;
    QueryResult result;
    if (!db.select(sql, result))
        return false;
    for (const QStringList &row : qAsConst(result.rows))
        list.append(fromRow(row));
    return true;
}

bool SportlerTable::readSportler(TuvoDB &db, Athlete &record, int id)
{
    // IDs of 0 or below are refused before any statement runs.
    if (id <= 0)
        return false;
    // Persons are read one by one, often thousands in a row (team names, lists):
    // a kept statement with the key bound saves compiling the query every time.
    static const QByteArray sql = QByteArray("SELECT * FROM ") + tableName + " WHERE ID = ?;";
    QStringList row;
    // On failure the record is left as it was; it is overwritten only after a row was read.
    if (!db.selectRowByKey(sql.constData(), id, row))
        return false;
    record = fromRow(row);
    return true;
}

Athlete SportlerTable::fromRow(const QStringList &row)
{
    Athlete person;
    // A shorter row, as from an older file, leaves the remaining fields at their defaults; cells
    // past the known columns are ignored.
    const int n = std::min<int>(row.size(), COLUMN_COUNT);
    for (int i = 0; i < n; ++i) {
        const QString &text = row.at(i);
        switch (i) {
        case COL_VEREIN:
            person.Verein = stringToInt(text);
            break;
        case COL_ID:
            person.ID = stringToInt(text);
            break;
        case COL_JAHRGANG: {
            // Older files hold a plain year; newer ones seconds since 1970 at noon.
            const qint64 value = stringToInt64(text);
            // Values within ±2999 are taken as a year: 1985 becomes 1 January 1985, while
            // 500000000 is read as seconds. A value of 0 gives QDate(0, 1, 1), which Qt holds
            // invalid since it has no year 0.
            if (value > 2999 || value < -2999)
                person.birthDate = secondsToDate(value);
            else
                person.birthDate = QDate(static_cast<int>(value), 1, 1);
            break;
        }
        case COL_LIZENSE:
            person.Lizense = text;
            break;
        case COL_VORNAME:
            person.setVorname(text);
            break;
        case COL_NACHNAME:
            person.setNachname(text);
            break;
        case COL_M_W:
            // The column may hold a single letter or a longer word; geschlechtFromString reads
            // both.
            person.gender = geschlechtFromString(text);
            break;
        case COL_PLZ:
            person.setPLZ(text);
            break;
        case COL_ORT:
            person.setOrt(text);
            break;
        case COL_STR:
            person.setStr(text);
            break;
        case COL_TEL:
            person.setTel(text);
            break;
        case COL_EMAIL:
            person.setEmail(text);
            break;
        case COL_NATION:
            person.setNation(text);
            break;
        case COL_LANGUAGE:
            person.setLanguage(text);
            break;
        case COL_POC:
            person.setPOC(text);
            break;
        case COL_EMERGENCYPHONE:
            person.setEmergencyPhone(text);
            break;
        case COL_ATTRIBUTES:
            person.setAttributes(text);
            break;
        default:
            break;
        }
    }
    return person;
}
