/*
 * Turns the person attribute bits into letters and back, checks a person record, compares and
 * merges two records, and writes a record to the person table. Athlete builds on Person: its
 * checks, comparisons and merges call Person's first and then add the club, licence and attribute
 * fields. A row is written either as full SQL text by insertStatement() or through storeBound(), a
 * prepared statement with bound values. insertInto() and updateIn() both go through storeBound(),
 * so both are an INSERT OR REPLACE keyed on ID.
 */
#include "db/Athlete.h"

#include "db/Punkte.h"
#include "db/SportlerTable.h"
#include "db/TuvoUtil.h"
#include "db/UciLicence.h"

namespace {

// The table's order sets the letter order of the text, so athlete plus contact always gives "AF".
const struct
{
    quint32 bit;
    QChar letter;
} attributeLetters[] = {
    { ATTRIBUTE_ATHLETE, QLatin1Char('A') },
    { ATTRIBUTE_COMMISSAIRE, QLatin1Char('C') },
    { ATTRIBUTE_RESPONSIBLE, QLatin1Char('R') },
    { ATTRIBUTE_CONTACT, QLatin1Char('F') },
};

} // namespace

// Bits missing from the table are dropped, and 0 gives an empty text.
QString attributesText(quint32 attributes)
{
    QString text;
    for (const auto &entry : attributeLetters) {
        if (attributes & entry.bit)
            text.append(entry.letter);
    }
    return text;
}

Athlete::Athlete()
{
    clear();
}

// All bits are replaced, letter order does not matter, and unknown letters are ignored: "CA" gives
// athlete plus commissaire.
void Athlete::setAttributes(const QString &text)
{
    Attributes = 0;
    for (const auto &entry : attributeLetters) {
        if (text.contains(entry.letter))
            Attributes |= entry.bit;
    }
}

// Person::isValid() fills checkFlags, and its return value is ignored: the answer comes only from
// checkFlags. A missing email that is needed returns false at once, whatever else was flagged.
bool Athlete::isValid()
{
    Person::isValid();
    if (Verein == 0)
        checkFlags |= CHECK_CLUB;
    if (Attributes & (ATTRIBUTE_ATHLETE | ATTRIBUTE_COMMISSAIRE)) {
        if (!isUciId(Lizense))
            checkFlags |= CHECK_LICENCE;
    } else {
        // Birth date and gender are asked only of athletes and commissaires.
        checkFlags &= ~(CHECK_BIRTHDATE | CHECK_GENDER);
    }
    if (needsEmail() && Email.isEmpty()) {
        checkFlags |= CHECK_EMAIL;
        return false;
    }
    return checkFlags == 0;
}

void Athlete::clear()
{
    Person::clear();
    Verein = 0;
    ID = 0;
    Attributes = 0;
    Lizense.clear();
}

// Records of different clubs never count as the same or similar person.
bool Athlete::isSame(const Athlete &other) const
{
    return Verein == other.Verein && Person::isSame(other);
}

bool Athlete::isSimilar(const Athlete &other) const
{
    return Verein == other.Verein && Person::isSimilar(other);
}

bool Athlete::operator==(const Athlete &other) const
{
    return ID == other.ID && Verein == other.Verein && Lizense == other.Lizense && Attributes == other.Attributes
        && Person::operator==(other);
}

bool Athlete::operator!=(const Athlete &other) const
{
    return !operator==(other);
}

bool Athlete::merge(const Athlete &other, bool apply, QString *report)
{
    return isSimilar(other) && mergeMatched(other, apply, report);
}

// The answer is true when any field was taken from other. Fields that were not taken go to the
// report as HTML lines.
bool Athlete::mergeMatched(const Athlete &other, bool apply, QString *report)
{
    bool taken = Person::mergeMatched(other, apply, report);

    if (Lizense != other.Lizense) {
        // An empty licence never replaces a known one, not even with apply.
        if ((apply || Lizense.isEmpty()) && !other.Lizense.isEmpty()) {
            Lizense = other.Lizense;
            taken = true;
        } else if (report) {
            report->append(QStringLiteral("<b>UCI-ID:</b>  %1 --> %2<br>\n")
                               .arg(Lizense.toHtmlEscaped(), other.Lizense.toHtmlEscaped()));
        }
    }

    if (Attributes != other.Attributes) {
        // Bits are joined, never dropped: with apply, attributes 1 and 2 become 3.
        if (apply || Attributes == 0) {
            Attributes |= other.Attributes;
            taken = true;
        } else if (report) {
            report->append(
                QStringLiteral("<b>Eigenschaften:</b>  %1 --> %2<br>\n").arg(Attributes).arg(other.Attributes));
        }
    }
    return taken;
}

// Column order is club, ID, birth date in seconds, then the fourteen texts. A NULL ID lets SQLite
// pick a new row ID.
QString Athlete::insertStatement()
{
    QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( %2, %3, %4")
                      .arg(QLatin1String(SportlerTable::tableName))
                      .arg(Verein)
                      .arg(ID < 1 ? QStringLiteral("NULL") : QString::number(ID))
                      .arg(dateToSeconds(birthDate));
    const QString texts[] = {
        Lizense,
        Vorname,
        Nachname,
        QString(QLatin1Char(geschlechtChar(gender))),
        PLZ,
        Ort,
        Str,
        Tel,
        Email,
        Nation,
        Language,
        POC,
        EmergencyPhone,
        attributesText(),
    };
    for (const QString &text : texts)
        sql += QStringLiteral(", ") + sqlQuote(sqlSafe(text));
    sql += QStringLiteral(" );");
    sqlText = sql;
    return sqlText;
}

namespace {

// What insertStatement() writes, as the values of one kept statement: an
// import stores thousands of persons, each through the same prepared store.
bool storeBound(TuvoDB &db, const Athlete &person, const QString &attributes, int *rowId)
{
    // Built once and reused: the 17 placeholders are the three numbers plus the fourteen texts.
    static const QByteArray sql = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                                                 "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17 );")
                                      .arg(QLatin1String(SportlerTable::tableName))
                                      .toUtf8();
    const QString texts[] = {
        person.Lizense,
        person.Vorname,
        person.Nachname,
        QString(QLatin1Char(geschlechtChar(person.gender))),
        person.PLZ,
        person.Ort,
        person.Str,
        person.Tel,
        person.Email,
        person.Nation,
        person.Language,
        person.POC,
        person.EmergencyPhone,
        attributes,
    };
    // The first three values must keep insertStatement()'s column order.
    QVector<SqlValue> values { SqlValue(person.Verein), person.ID < 1 ? SqlValue() : SqlValue(person.ID),
        SqlValue(dateToSeconds(person.birthDate)) };
    for (const QString &text : texts)
        values.append(SqlValue(sqlSafe(text)));
    return db.exec(sql.constData(), values, rowId);
}

} // namespace

// ID is set to 0 first so that an existing row is never replaced. The answer is the new row ID, or
// -1 on failure.
int Athlete::insertInto(TuvoDB &db)
{
    ID = 0;
    // The values go in bound and no statement text is kept: an import holds
    // thousands of records to its end, and the text would double each.
    int id = -1;
    ID = storeBound(db, *this, attributesText(), &id) ? id : -1;
    return ID;
}

// No row is written for an ID of 0 or less. Otherwise the REPLACE overwrites the row that has this
// ID.
bool Athlete::updateIn(TuvoDB &db)
{
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        return false;
    }
    return storeBound(db, *this, attributesText(), nullptr);
}
