/*
 * Converts a club between its in-memory value and a row of table vereine, and decides when two
 * clubs count as the same or alike. Writes build a single INSERT OR REPLACE statement from the
 * fields in column order; the contact person's name and address are spread over the Fachwart to
 * Fax columns. Reads go through clubFromRow, which relies on the same positional order given by
 * ColumnIndex and the schema. Duplicate tests compare a lazily cached normalised name. merge and
 * mergeMatched use these tests to take values over from another version of the club while
 * collecting the differences left as HTML.
 */
#include "db/Club.h"

#include "db/DbLog.h"
#include "db/TableSchema.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

const char tableName[] = "vereine";

/** Table vereine; rows are written and read by position. */
const TableSchema &schema()
{
    // Built once, on first use. The column order here must match ColumnIndex and the value order
    // in sqlInsertOrReplace, because neither of them names the columns. Nation and Logo come last,
    // so a read without the logo can take the first COL_LOGO names.
    static const TableSchema table(QString::fromLatin1(tableName),
        {
            { QStringLiteral("ID"), QStringLiteral("INTEGER PRIMARY KEY") },
            { QStringLiteral("Name"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Verband"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Nummer"), QStringLiteral("VARCHAR(16)") },
            { QStringLiteral("Fachwart"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("PLZ"), QStringLiteral("VARCHAR(10)") },
            { QStringLiteral("Ort"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Str"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Tel"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Email"), QStringLiteral("VARCHAR(64)") },
            { QStringLiteral("Fax"), QStringLiteral("VARCHAR(32)") },
            { QStringLiteral("Nation"), QStringLiteral("VARCHAR (4)"), QString(), true },
            { QStringLiteral("Logo"), QStringLiteral("BLOB"), QString(), true },
        });
    return table;
}

// The table was always created with its names padded to this width.
const int createNamePad = 8;

// Positions of the columns in a row read with SELECT *. COL_LOGO is also the number of columns
// before the logo, which the logo-less selects pass to mid(0, COL_LOGO).
enum ColumnIndex {
    COL_ID,
    COL_NAME,
    COL_VERBAND,
    COL_NUMMER,
    COL_FACHWART,
    COL_PLZ,
    COL_ORT,
    COL_STR,
    COL_TEL,
    COL_EMAIL,
    COL_FAX,
    COL_NATION,
    COL_LOGO,
};

// Escapes report values, so a name containing < or & is shown as text and does not become markup.
QString html(const QString &value)
{
    return value.toHtmlEscaped();
}

// Appends a difference line, or takes the other's value over when allowed.
bool mergeText(QString &own, const QString &other, bool force, const char *label, QString *report)
{
    // An empty other value never clears the own one, and an equal value changes nothing.
    if (other.isEmpty() || other == own)
        return false;
    // An empty own value is always filled. A differing value is replaced only with force: own
    // "TSV" and other "TSV Nord" give "TSV Nord" only when forced.
    if (force || own.isEmpty()) {
        own = other;
        return true;
    }
    // Without force the differing value stays and becomes a report line of the form label: own -->
    // other, with both values escaped.
    if (report)
        *report += QStringLiteral("<b>%1:</b>  ").arg(QLatin1String(label)) + html(own) + QStringLiteral(" --> ")
            + html(other) + QStringLiteral("<br>\n");
    return false;
}

} // namespace

Club::Club() : logo(logoMaxSize())
{
    // Every field is set, including the contact's attribute F, so a newly built club starts in the
    // same state as a cleared one.
    clear();
}

const Club &Club::emptyClub()
{
    static const Club empty;
    return empty;
}

void Club::clear()
{
    ID = 0;
    dbError = DB_OK;
    Name.clear();
    normalizedName.clear();
    Verband.clear();
    Nation.clear();
    Nummer.clear();
    contact.clear();
    // Athlete::clear drops all attributes, so the F bit is set again afterwards; with it,
    // needsEmail and isContact hold for the contact.
    contact.Attributes |= ATTRIBUTE_CONTACT;
    logo.clear();
}

void Club::setName(const QString &name)
{
    Name = name.simplified();
    // Clearing the cache makes normalized recompute from the new name on its next use. Code that
    // assigns Name directly must clear the cache itself, as mergeMatched does.
    normalizedName.clear();
}

bool Club::operator==(const Club &other) const
{
    // Compares ID, the texts, the contact and the logo bytes, but not normalizedName, dbError or
    // sqlText. Two copies that differ only in their cache or their last statement are therefore
    // equal.
    return ID == other.ID && Name == other.Name && Verband == other.Verband && Nation == other.Nation
        && Nummer == other.Nummer && contact == other.contact && logo.png == other.logo.png;
}

const QString &Club::normalized() const
{
    // Cached in a mutable member. An empty result cannot be told apart from "not yet computed", so
    // a name that normalises to nothing is recomputed on every call.
    if (normalizedName.isEmpty()) {
        // For example, "RV 1890 Nord-Ost" becomes "RVNord-Ost" before sqlSafe; hyphens and other
        // characters stay.
        static const QRegularExpression removed(QStringLiteral("[ 0-9.'\"]"));
        normalizedName = sqlSafe(Name.simplified().remove(removed));
    }
    return normalizedName;
}

bool Club::isSame(const Club &other) const
{
    // A name of digits and points alone ("1860") normalises to nothing; it
    // must not match every other club, so such names are compared as written.
    if (normalized().isEmpty() || other.normalized().isEmpty())
        return Name.simplified().compare(other.Name.simplified(), Qt::CaseInsensitive) == 0;
    // "RV Nord" and "R.V. nord" both normalise to a case variant of "RVNord", so they count as the
    // same club.
    return normalized().compare(other.normalized(), Qt::CaseInsensitive) == 0;
}

bool Club::isSimilar(const Club &other) const
{
    if (isSame(other))
        return true;
    const QString &own = normalized();
    const QString &theirs = other.normalized();
    // Empty normalised names were already compared as written in isSame. Here they would be
    // contained in every other name, so they match nothing further.
    if (own.isEmpty() || theirs.isEmpty())
        return false;
    // Containment either way counts as similar: "RVNord" lies inside "RVNordost".
    if (own.contains(theirs, Qt::CaseInsensitive) || theirs.contains(own, Qt::CaseInsensitive))
        return true;
    return ::isSimilar(own, theirs, 80, 3, Qt::CaseInsensitive);
}

bool Club::merge(const Club &other, bool force, QString *report)
{
    // Similarity is tested first, so an unrelated club is never touched; mergeMatched on its own
    // skips only the name when the clubs are not similar.
    return isSimilar(other) && mergeMatched(other, force, report);
}

bool Club::mergeMatched(const Club &other, bool force, QString *report)
{
    bool changed = false;
    // The name is merged only while it is still similar. When it changes, the cache is cleared so
    // that later comparisons use the new name.
    if (isSimilar(other) && mergeText(Name, other.Name, force, "Name", report)) {
        normalizedName.clear();
        changed = true;
    }
    // Uses |= rather than ||, so every field is visited and reported even after an earlier one has
    // changed.
    changed |= mergeText(Verband, other.Verband, force, "Verband", report);
    changed |= mergeText(Nation, other.Nation, force, "Nation", report);
    changed |= mergeText(Nummer, other.Nummer, force, "Nummer", report);

    // Logos are compared by their PNG bytes. A differing logo replaces only a missing one unless
    // forced; otherwise it only adds a line to the report.
    if (!other.logo.isNull() && other.logo.png != logo.png) {
        if (logo.isNull() || force) {
            logo.png = other.logo.png;
            // The size limit is copied together with the bytes, so the two stay consistent.
            logo.maxSize = other.logo.maxSize;
            changed = true;
        } else if (report) {
            *report += QStringLiteral("<b>Logo</b> ist geändert<br>\n");
        }
    }

    // The contact reports into a separate string, so its heading is added only when the contact
    // has differences left. force is passed as Athlete::merge's apply argument.
    QString contactReport;
    if (contact.merge(other.contact, force, &contactReport))
        changed = true;
    if (report) {
        if (!contactReport.isEmpty())
            *report += QStringLiteral("<p>Kontakt:<br>") + contactReport;
        // Logs the whole report string, which also holds any lines the caller had put in before.
        qCDebug(zelmoDb).noquote() << "Club.merge" << *report;
    }
    return changed;
}

QString Club::sqlInsertOrReplace()
{
    // The contact is flattened into the Fachwart to Fax columns. Its name is stored in display
    // form and split again by setName when read.
    const QString values[] = { Name, Verband, Nummer, Person::displayName(contact), contact.PLZ, contact.Ort,
        contact.Str, contact.Tel, contact.Email, contact.Fax, Nation };
    QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ").arg(QLatin1String(tableName));
    // An ID below 1 writes NULL, so the database assigns a new row ID; a positive ID replaces the
    // row with that ID.
    sql += ID < 1 ? QStringLiteral("NULL") : QString::number(ID);
    for (const QString &value : values)
        sql += QStringLiteral(", ") + sqlQuote(sqlSafe(value));
    // The logo goes last as text made by blobToText, matching COL_LOGO; clubFromRow turns it back
    // with textToBlob.
    sql += QStringLiteral(", ") + sqlQuote(blobToText(logo.png)) + QStringLiteral(" );");
    sqlText = sql;
    return sqlText;
}

int Club::insertInto(TuvoDB &db)
{
    // Clearing ID first makes the statement write NULL, so even a club that was read from the
    // table is stored as a new row. ID then holds whatever db.insert returns.
    ID = 0;
    ID = db.insert(sqlInsertOrReplace());
    return ID;
}

bool Club::updateIn(TuvoDB &db)
{
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        return false;
    }
    return db.exec(sqlInsertOrReplace());
}

bool Club::deleteById(TuvoDB &db, int id)
{
    // Only id 0 is refused; a negative id still runs the DELETE.
    if (id == 0)
        return false;
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(tableName)).arg(id));
}

bool Club::deleteAll(TuvoDB &db)
{
    TuvoSavepoint savepoint(db, "delete_vereine");
    // The DELETE runs inside a savepoint. A failed open, delete or commit returns false without
    // committing.
    if (!savepoint.isOpen() || !db.exec(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(tableName)))
        || !savepoint.commit())
        return false;
    // SQLite refuses VACUUM inside an open transaction, so it runs only after the commit. Its
    // result is not checked.
    db.vacuum();
    return true;
}

bool Club::createTable(TuvoDB &db)
{
    // An existing table is never recreated; only the missing columns are added to it.
    if (db.tableExists(QLatin1String(tableName)))
        return upgradeTable(db);
    return db.exec(schema().createStatement(-1, createNamePad));
}

bool Club::upgradeTable(TuvoDB &db)
{
    QueryResult result;
    if (!db.getColumns(tableName, result))
        return false;
    // A half-upgraded table would break every positional read after it: stop at the first failure.
    for (const QString &column : schema().missingColumns(result.names)) {
        qCDebug(zelmoDb) << "ALTER Club";
        if (!db.exec(schema().addColumnStatement(column)))
            return false;
    }
    return true;
}

namespace {

/** A club from a row of the club table, in its column order; the logo only when the row has it. */
Club clubFromRow(const QStringList &row)
{
    // row.value returns an empty string past the end of the row, so a shorter row, such as one
    // read without the logo, still fills the fields it has and leaves the rest at their defaults.
    Club club;
    const int n = row.size();
    club.ID = stringToInt(row.value(COL_ID));
    club.Name = row.value(COL_NAME);
    club.Verband = row.value(COL_VERBAND);
    club.Nummer = row.value(COL_NUMMER);
    // The contact's name was stored in display form; setName reads both orders back.
    if (n > COL_FACHWART)
        club.contact.setName(row.at(COL_FACHWART));
    club.contact.setPLZ(row.value(COL_PLZ));
    club.contact.setOrt(row.value(COL_ORT));
    club.contact.setStr(row.value(COL_STR));
    club.contact.setTel(row.value(COL_TEL));
    club.contact.setEmail(row.value(COL_EMAIL));
    club.contact.setFax(row.value(COL_FAX));
    club.Nation = row.value(COL_NATION);
    // The logo column exists only in rows read with SELECT *. An empty blob keeps the empty logo
    // the constructor made.
    if (n > COL_LOGO) {
        const QByteArray bytes = textToBlob(row.at(COL_LOGO));
        if (!bytes.isEmpty())
            club.logo.setData(bytes);
    }
    return club;
}

} // namespace

bool Club::selectClubs(TuvoDB &db, TuvoDBList<Club> &list, const Club *filter, int sortOrder, bool withLogo)
{
    // The list is emptied even when the select then fails.
    list.clear();
    QString sql;
    if (withLogo) {
        sql = QStringLiteral("SELECT * FROM ");
    } else {
        // Without the logo, the first COL_LOGO schema names are listed, so rows end before the
        // logo column and clubFromRow skips it.
        sql = QStringLiteral("SELECT ") + schema().names().mid(0, COL_LOGO).join(QStringLiteral(", "))
            + QStringLiteral(" FROM ");
    }
    sql += QLatin1String(tableName);
    if (filter) {
        // Filter fields that are 0 or empty are ignored, and the rest are joined with AND: ID 5
        // with a Name gives " WHERE ID = 5 AND Name = " followed by the quoted name.
        QStringList conditions;
        if (filter->ID != 0)
            conditions << QStringLiteral(" ID = %1").arg(filter->ID);
        if (!filter->Name.isEmpty())
            conditions << QStringLiteral(" Name = ") + sqlQuote(sqlSafe(filter->Name));
        if (!filter->Nummer.isEmpty())
            conditions << QStringLiteral(" Nummer = ") + sqlQuote(sqlSafe(filter->Nummer));
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE") + conditions.join(QStringLiteral(" AND"));
    }
    switch (sortOrder) {
    case 1:
        sql += QStringLiteral(" ORDER BY Name");
        break;
    case 2:
        sql += QStringLiteral(" ORDER BY Verband");
        break;
    case 3:
        sql += QStringLiteral(" ORDER BY PLZ");
        break;
    default:
        break;
    }
    sql += QLatin1Char(';');

    QueryResult result;
    if (!db.select(sql, result)) {
        qCDebug(zelmoDb) << "selectClubs failed:" << db.errorText();
        return false;
    }
    // qAsConst keeps the loop from detaching the shared row list.
    for (const QStringList &row : qAsConst(result.rows))
        list.append(clubFromRow(row));
    return true;
}

bool Club::selectById(TuvoDB &db, Club &club, int id, bool withLogo)
{
    if (id == 0)
        return false;
    if (!withLogo) {
        // Lists and sheets read clubs one by one, often hundreds in a row: a kept
        // statement with the key bound saves compiling the query every time.
        static const QByteArray sql
            = (QStringLiteral("SELECT ") + schema().names().mid(0, COL_LOGO).join(QStringLiteral(", "))
                + QStringLiteral(" FROM ") + QLatin1String(tableName) + QStringLiteral(" WHERE ID = ?;"))
                  .toUtf8();
        QStringList row;
        // A missing row returns before the assignment, so the club stays unchanged.
        if (!db.selectRowByKey(sql.constData(), id, row))
            return false;
        club = clubFromRow(row);
        return true;
    }
    // With the logo, the general select runs with a filter on ID alone; any row count other than
    // one leaves the club unchanged.
    Club filter;
    filter.ID = id;
    TuvoDBList<Club> list;
    if (!selectClubs(db, list, &filter, 0, withLogo) || list.size() != 1)
        return false;
    club = list.first();
    return true;
}
