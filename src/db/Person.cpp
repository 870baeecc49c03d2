/*
 * Holds the cleaning, checking, matching and merging of a person's data. The setters simplify the
 * text as it arrives. Names are compared in a normalised form that is cached in mutable fields and
 * recomputed whenever the name it came from has changed. isValid records one bit for each failed
 * check in checkFlags. isSame and isSimilar decide whether two records are one person, and merge
 * and mergeMatched take over another record's values, writing an HTML line to the report for each
 * difference they leave.
 */
#include "db/Person.h"

#include "db/BaseText.h"
#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"

#include <QLocale>

#include <utility>

namespace {

// The form in which names are compared: cleaned as stored, then without
// blanks, full stops and hyphens, so "Jean-Luc", "Jean Luc" and "jeanluc" meet.
QString normaliseName(const QString &name)
{
    QString text = sqlSafe(name);
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('.'));
    text.remove(QLatin1Char('-'));
    return text;
}

int birthYear(const Person &person)
{
    // 0 stands for an unknown year, so two persons without a date agree here, while a known and an
    // unknown year differ.
    return person.birthDate.isValid() ? person.birthDate.year() : 0;
}

bool containsName(const QString &in, const QString &what)
{
    // An empty what is contained in any text, so an empty normalised name passes these containment
    // tests.
    return in.contains(what, Qt::CaseInsensitive);
}

// The current date is captured once per program run: every validity check of
// one session judges ages against the same year.
int currentYear()
{
    // A function-local static is initialised once, on the first call, even when calls come from
    // several threads.
    static const int year = TimeSource::currentDate().year();
    return year;
}

QString reportLine(int label, const QString &own, const QString &other)
{
    // Both values are HTML-escaped, so a name holding < or & cannot break the report's markup.
    return QStringLiteral("<b>%1</b>  %2 --> %3<br>\n")
        .arg(baseText(label), own.toHtmlEscaped(), other.toHtmlEscaped());
}

// A text field is taken over when the other knows it and, without apply,
// only when this record does not.
bool mergeText(QString &own, const QString &other, bool apply, QString *report, const QString &line)
{
    // Nothing to take and nothing to report when the other is empty or already equal.
    if (other.isEmpty() || other == own)
        return false;
    // Example: own "Köln", other "Koeln": without apply it becomes a report line and own stays;
    // with apply, or with own empty, it becomes "Koeln".
    if (apply || own.isEmpty()) {
        own = other;
        return true;
    }
    if (report)
        report->append(line);
    return false;
}

bool mergeText(QString &own, const QString &other, bool apply, QString *report, int label)
{
    return mergeText(own, other, apply, report, reportLine(label, own, other));
}

bool mergeText(QString &own, const QString &other, bool apply, QString *report, const char *label)
{
    // Same line as reportLine, but the label is a literal text rather than one looked up with
    // baseText.
    const QString line = QStringLiteral("<b>%1</b>  %2 --> %3<br>\n")
                             .arg(QLatin1String(label), own.toHtmlEscaped(), other.toHtmlEscaped());
    return mergeText(own, other, apply, report, line);
}

} // namespace

bool Person::setVorname(QString text)
{
    // A text handed over is simplified where it stands: a list of thousands of names makes no second copy.
    Vorname = std::move(text).simplified();
    // Emptying the cache makes normalisedVorname rebuild it from the new name.
    normVorname.clear();
    normVornameOf.clear();
    // The name is stored even when too short; only the result tells the caller.
    return Vorname.size() > 2;
}

bool Person::setNachname(QString text)
{
    Nachname = std::move(text).simplified();
    normNachname.clear();
    normNachnameOf.clear();
    return Nachname.size() > 2;
}

bool Person::setName(const QString &text)
{
    const QString name = text.simplified();
    QString first;
    QString last;
    // A comma wins over a blank: "Müller, Hans Peter" gives surname "Müller" and first name "Hans
    // Peter" (setVorname trims the blank after the comma).
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        last = name.left(comma);
        first = name.mid(comma + 1);
    } else {
        // Without a comma the first word is the first name: "Hans Peter Müller" gives "Hans" and
        // "Peter Müller"; a single word leaves the surname empty, so the call returns false.
        const int blank = name.indexOf(QLatin1Char(' '));
        first = blank >= 0 ? name.left(blank) : name;
        last = blank >= 0 ? name.mid(blank + 1) : QString();
    }
    // Both setters run before their results are combined, so both names are stored even when the
    // first one fails.
    const bool firstOk = setVorname(first);
    const bool lastOk = setNachname(last);
    return firstOk && lastOk;
}

void Person::setPLZ(const QString &text)
{
    PLZ = text.simplified();
}

void Person::setOrt(const QString &text)
{
    Ort = text.simplified();
}

void Person::setStr(const QString &text)
{
    Str = text.simplified();
}

void Person::setTel(const QString &text)
{
    Tel = text.simplified();
}

void Person::setFax(const QString &text)
{
    Fax = text.simplified();
}

void Person::setEmail(const QString &text)
{
    Email = text.simplified();
}

void Person::setNation(const QString &text)
{
    Nation = text.simplified();
}

void Person::setLanguage(const QString &text)
{
    Language = text.simplified();
}

void Person::setPOC(const QString &text)
{
    POC = text.simplified();
}

void Person::setEmergencyPhone(const QString &text)
{
    EmergencyPhone = text.simplified();
}

void Person::setBirthDate(const QString &text)
{
    birthDate = parseDateText(text);
}

QString Person::formatName(const Person &person, bool surnameFirst)
{
    // Avoids a lone ", " or " " for a person without names.
    if (person.Vorname.isEmpty() && person.Nachname.isEmpty())
        return QString();
    if (surnameFirst)
        return person.Nachname + QStringLiteral(", ") + person.Vorname;
    return person.Vorname + QLatin1Char(' ') + person.Nachname;
}

QString Person::displayName(const Person &person)
{
    return formatName(person, isSurnameFirst());
}

QString Person::birthDateText(bool full) const
{
    if (!birthDate.isValid())
        return QString();
    return birthDate.toString(full ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("yyyy"));
}

int Person::age(const QDate &date) const
{
    if (!birthDate.isValid())
        return -1;
    const QDate when = date.isValid() ? date : TimeSource::currentDate();
    // Years only, month and day ignored: someone born 31.12.2000 is 1 on 01.01.2001.
    return when.year() - birthDate.year();
}

void Person::assign(const Person &other)
{
    // clear is virtual, so a derived record's own fields are emptied too; the assignment then
    // overwrites only the Person part.
    clear();
    // Only the Person part is copied; a derived record keeps its own fields.
    Person::operator=(other);
}

bool Person::isValid()
{
    // Each call starts afresh with only the gender bit, so bits from an earlier check do not
    // linger.
    checkFlags = (gender == 1 || gender == 2) ? 0 : CHECK_GENDER;
    // Two-character names pass here, although setVorname and setNachname return false for them.
    if (Vorname.size() < 2 || Nachname.size() < 2)
        checkFlags |= CHECK_NAME;
    if (!birthDate.isValid()) {
        checkFlags |= CHECK_BIRTHDATE;
    } else {
        // Example: born 1924, session year 2025 gives 101 and is flagged; born 2023 gives 2 and is
        // flagged as well.
        const int years = currentYear() - birthDate.year();
        if (years > 100 || years <= 2)
            checkFlags |= CHECK_BIRTHDATE;
    }
    if (Nation.size() != 3)
        checkFlags |= CHECK_NATION;
    return checkFlags == 0;
}

void Person::clear()
{
    Vorname.clear();
    Nachname.clear();
    PLZ.clear();
    Ort.clear();
    Str.clear();
    Tel.clear();
    Fax.clear();
    Email.clear();
    Nation.clear();
    Language.clear();
    POC.clear();
    EmergencyPhone.clear();
    birthDate = QDate();
    gender = 0;
}

const QString &Person::normalisedVorname() const
{
    // Rebuilt when the cache is empty or was built from another name, which also covers names
    // assigned directly.
    if (normVorname.isEmpty() || normVornameOf != Vorname) {
        normVorname = normaliseName(Vorname);
        normVornameOf = Vorname;
    }
    return normVorname;
}

const QString &Person::normalisedNachname() const
{
    if (normNachname.isEmpty() || normNachnameOf != Nachname) {
        normNachname = normaliseName(Nachname);
        normNachnameOf = Nachname;
    }
    return normNachname;
}

bool Person::isSame(const Person &other) const
{
    // The birth year is compared first; two unknown years (both 0) let the names decide.
    if (birthYear(*this) != birthYear(other))
        return false;
    return normalisedVorname().compare(other.normalisedVorname(), Qt::CaseInsensitive) == 0
        && normalisedNachname().compare(other.normalisedNachname(), Qt::CaseInsensitive) == 0;
}

bool Person::isSimilar(const Person &other) const
{
    // Unlike isSame, only two known years that differ reject; an unknown year on either side lets
    // the name tests go on.
    if (birthDate.isValid() && other.birthDate.isValid() && birthDate.year() != other.birthDate.year())
        return false;
    if (isSame(other))
        return true;
    const QString &aFirst = normalisedVorname();
    const QString &aLast = normalisedNachname();
    const QString &bFirst = other.normalisedVorname();
    const QString &bLast = other.normalisedNachname();
    // Containment in either direction: "Hans" matches "HansPeter", provided the surnames also
    // contain one another.
    if ((containsName(aFirst, bFirst) || containsName(bFirst, aFirst))
        && (containsName(aLast, bLast) || containsName(bLast, aLast)))
        return true;
    // Crossed test, for a record whose first name and surname are swapped.
    if ((containsName(aLast, bFirst) || containsName(bLast, aFirst))
        && (containsName(aFirst, bLast) || containsName(bFirst, aLast)))
        return true;
    return ::isSimilar(displayName(*this), displayName(other), 75.0, 3, Qt::CaseInsensitive);
}

bool Person::operator==(const Person &other) const
{
    // checkFlags and the cached normalised names take no part in equality.
    return Vorname == other.Vorname && Nachname == other.Nachname && PLZ == other.PLZ && Ort == other.Ort
        && Str == other.Str && Tel == other.Tel && Fax == other.Fax && Email == other.Email && Nation == other.Nation
        && Language == other.Language && POC == other.POC && EmergencyPhone == other.EmergencyPhone
        && birthDate == other.birthDate && gender == other.gender;
}

bool Person::operator!=(const Person &other) const
{
    return !operator==(other);
}

bool Person::merge(const Person &other, bool apply, QString *report)
{
    // mergeMatched tests similarity only for the names, so merge adds the test for the whole
    // record.
    return isSimilar(other) && mergeMatched(other, apply, report);
}

bool Person::mergeMatched(const Person &other, bool apply, QString *report)
{
    bool taken = false;
    // Names are merged only while still similar; the remaining fields are merged regardless.
    if (isSimilar(other)) {
        taken |= mergeText(Vorname, other.Vorname, apply, report, 56);
        taken |= mergeText(Nachname, other.Nachname, apply, report, 55);
    }
    taken |= mergeText(PLZ, other.PLZ, apply, report, 49);
    taken |= mergeText(Ort, other.Ort, apply, report, 50);
    taken |= mergeText(Str, other.Str, apply, report, 48);
    taken |= mergeText(Tel, other.Tel, apply, report, 51);
    taken |= mergeText(Fax, other.Fax, apply, report, 52);
    taken |= mergeText(Email, other.Email, apply, report, 53);
    taken |= mergeText(Nation, other.Nation, apply, report, 63);

    if (other.birthDate.isValid() && other.birthDate != birthDate) {
        // A 1 January of the same year only stands for the year: the full date refines it.
        const bool yearOnly = birthDate.isValid() && birthDate.month() == 1 && birthDate.day() == 1
            && birthDate.year() == other.birthDate.year();
        // Example: own 01.01.1980, other 15.06.1980 is taken even without apply; own 03.03.1980
        // against 15.06.1980 without apply is only reported, in the system locale's short format.
        if (apply || !birthDate.isValid() || yearOnly) {
            birthDate = other.birthDate;
            taken = true;
        } else if (report) {
            const QLocale locale = QLocale::system();
            report->append(reportLine(57, locale.toString(birthDate, QLocale::ShortFormat),
                locale.toString(other.birthDate, QLocale::ShortFormat)));
        }
    }

    if (other.gender != gender) {
        // An unknown gender never replaces a known one, not even with apply.
        const bool known = other.gender == 1 || other.gender == 2;
        // An unknown other gender (0) is never taken; it still produces report lines when a report
        // is given.
        if ((apply || gender == 0) && known) {
            gender = other.gender;
            taken = true;
        } else if (report) {
            report->append(QStringLiteral("<b>Geschlecht:</b>   %1 --> %2 <br>\n")
                               .arg(QString(QLatin1Char(geschlechtChar(gender))),
                                   QString(QLatin1Char(geschlechtChar(other.gender)))));
            report->append(QStringLiteral("<b>Geschlecht</b>  %1 --> %2<br>\n")
                               .arg(baseText(gender == 1 ? 58 : 59), baseText(other.gender == 1 ? 58 : 59)));
        }
    }

    taken |= mergeText(Language, other.Language, apply, report, "Sprache:");
    taken |= mergeText(POC, other.POC, apply, report, "Notfall:");
    taken |= mergeText(EmergencyPhone, other.EmergencyPhone, apply, report, "Notfall Tel,:");
    // True when at least one field, the birth date or the gender changed.
    return taken;
}
