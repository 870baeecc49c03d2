/*
 * Qt Test suite that pins down how the Person and Athlete records behave: name setters and
 * splitting, display formats, age and validity checks, attribute letters, equality, duplicate
 * detection, merging and list lookup. The helpers in the anonymous namespace build the fixtures.
 * One is a person that passes every Person check, one an athlete built on it, and one a bare named
 * person with an optional 1 January birth date. Some tests change the global name format through
 * setNameFormat and set it back to 0 at their end, so later tests see the first-name-first form.
 * Each data-driven test pairs a _data slot, which fills QTest columns, with a slot that fetches
 * them in the same order and type.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "db/Athlete.h"
#include "db/ExpandedAthlete.h"
#include "db/TuvoProps.h"

namespace {

// Current year from the system date, so fixture birth dates keep a fixed age whatever year the
// suite runs in.
int thisYear()
{
    return QDate::currentDate().year();
}

// A person that passes every check of Person::isValid.
Person validPerson()
{
    Person p;
    p.setVorname(QStringLiteral("Anna"));
    p.setNachname(QStringLiteral("Meier"));
    // Twenty years back keeps the age well inside the range that ageLimits accepts, which runs
    // from 3 to 100 years.
    p.birthDate = QDate(thisYear() - 20, 5, 17);
    // Gender 2 is a value isValid accepts; mergeGender's rows show it as 'w' in merge reports.
    p.gender = 2;
    // A three-letter code passes the nation check; emptyPersonSetsEveryPersonBit shows that a
    // four-letter one sets the nation bit.
    p.setNation(QStringLiteral("GER"));
    return p;
}

// Athlete fixture: copies validPerson's fields into the Person part, then sets a non-zero club,
// the athlete attribute and an eleven-digit licence, which the first athleteValidity row expects
// to be valid.
Athlete validAthlete()
{
    Athlete a;
    // Assigns through the Person part only, so the Athlete fields keep their default values until
    // they are set below.
    static_cast<Person &>(a) = validPerson();
    a.Verein = 3;
    a.Attributes = ATTRIBUTE_ATHLETE;
    a.Lizense = QStringLiteral("10012345678");
    return a;
}

// Bare person with just the two names. A non-zero year gives a 1 January birth date, while zero
// leaves the date invalid, which isSame and isSimilar treat as no date.
Person named(const QString &first, const QString &last, int year)
{
    Person p;
    p.setVorname(first);
    p.setNachname(last);
    if (year)
        p.birthDate = QDate(year, 1, 1);
    return p;
}

} // namespace

// QtTest runs each private slot in declaration order; a slot with a _data twin runs once for each
// row that the twin adds.
class TestPerson : public QObject
{
    Q_OBJECT

private slots:
    void newRecordsAreEmpty();
    void settersSimplify();
    void setNameSplits_data();
    void setNameSplits();
    void formatName_data();
    void formatName();
    void displayNameFollowsNameFormat();
    void memberDisplayNameEqualsStaticForm_data();
    void memberDisplayNameEqualsStaticForm();
    void birthDateTextAndAge();
    void ageWithoutDateReadsTheClock();
    void emptyPersonSetsEveryPersonBit();
    void ageLimits_data();
    void ageLimits();
    void athleteValidity_data();
    void athleteValidity();
    void attributeLetters_data();
    void attributeLetters();
    void clearKeepsBookkeeping();
    void assignClearsThroughDerivedRecord();
    void equalityIgnoresCachesAndBookkeeping();
    void isSame_data();
    void isSame();
    void athleteIsSameNeedsSameClub();
    void isSimilar_data();
    void isSimilar();
    void cachesFollowDirectlyAssignedNames();
    void mergeTakesMissingTextWithoutReport();
    void mergeReportsDifferingText();
    void mergeEscapesRecordValues();
    void mergeRefinesYearOnlyBirthDate();
    void mergeReportsDifferentBirthDate();
    void mergeGender_data();
    void mergeGender();
    void mergeOfDissimilarPersonsDoesNothing();
    void athleteMergeOfOtherClubDoesNothing();
    void athleteMergeLicence_data();
    void athleteMergeLicence();
    void athleteMergeAttributes();
    void matchedAthleteMergeKeepsANameGivenSince_data();
    void matchedAthleteMergeKeepsANameGivenSince();
    void listFindsSameAndSimilarAthletes();
};

// A default-constructed ExpandedAthlete must start with empty text, an invalid date, zero ids,
// flags and attributes, and empty club name and association fields.
void TestPerson::newRecordsAreEmpty()
{
    const ExpandedAthlete a;
    QVERIFY(a.Vorname.isEmpty() && a.Nachname.isEmpty() && a.Email.isEmpty() && a.Lizense.isEmpty());
    QVERIFY(!a.birthDate.isValid());
    QCOMPARE(a.gender, 0);
    QCOMPARE(a.checkFlags, quint16(0));
    QCOMPARE(a.ID, 0);
    QCOMPARE(a.Verein, 0);
    QCOMPARE(a.Attributes, quint32(0));
    QVERIFY(a.clubName.isEmpty() && a.clubVerband.isEmpty());
}

// The setters collapse runs of whitespace, tabs included, to one blank and trim the ends. The test
// expects setVorname to return true for 'Anna Lena' and setNachname to return false for the
// two-letter 'Li', while still storing the trimmed value.
void TestPerson::settersSimplify()
{
    Athlete a;
    QVERIFY(a.setVorname(QStringLiteral("  Anna \t Lena ")));
    QCOMPARE(a.Vorname, QStringLiteral("Anna Lena"));
    QVERIFY(!a.setNachname(QStringLiteral(" Li ")));
    QCOMPARE(a.Nachname, QStringLiteral("Li"));
    a.setOrt(QStringLiteral("  Bad   Tölz "));
    QCOMPARE(a.Ort, QStringLiteral("Bad Tölz"));
    a.setEmergencyPhone(QStringLiteral(" 0171  1234 "));
    QCOMPARE(a.EmergencyPhone, QStringLiteral("0171 1234"));
    // setBirthDate parses text in day.month.year order.
    a.setBirthDate(QStringLiteral("17.05.2001"));
    QCOMPARE(a.birthDate, QDate(2001, 5, 17));
}

// A comma marks surname-first input, and everything after it becomes the first name. Without a
// comma, the first word is the first name and the rest is the surname. The expected result is
// false for two-letter parts ('Al Bo') and for a single word, which leaves the surname empty.
void TestPerson::setNameSplits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<bool>("result");
    QTest::newRow("surname first") << "Meier, Anna Lena"
                                   << "Anna Lena"
                                   << "Meier" << true;
    QTest::newRow("first name first") << "Anna Lena Meier"
                                      << "Anna"
                                      << "Lena Meier" << true;
    QTest::newRow("short names") << "Al Bo"
                                 << "Al"
                                 << "Bo" << false;
    QTest::newRow("extra blanks") << "  Anna    Meier "
                                  << "Anna"
                                  << "Meier" << true;
    QTest::newRow("one word") << "Anna"
                              << "Anna"
                              << "" << false;
}

void TestPerson::setNameSplits()
{
    QFETCH(QString, text);
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(bool, result);
    Person p;
    // The return value and the stored parts are both checked, so a false result still splits and
    // stores the name.
    QCOMPARE(p.setName(text), result);
    QCOMPARE(p.Vorname, vorname);
    QCOMPARE(p.Nachname, nachname);
}

// formatName keeps empty parts. Surname-first gives 'surname, first' and otherwise 'first
// surname', so a missing first name leaves a trailing ', ' or a leading blank. Only when both
// parts are empty is the result empty, even in surname-first form.
void TestPerson::formatName_data()
{
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<bool>("surnameFirst");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first last") << "Anna"
                                << "Meier" << false << "Anna Meier";
    QTest::newRow("last, first") << "Anna"
                                 << "Meier" << true << "Meier, Anna";
    QTest::newRow("surname only, surname first") << ""
                                                 << "Meier" << true << "Meier, ";
    QTest::newRow("surname only") << ""
                                  << "Meier" << false << " Meier";
    QTest::newRow("no names") << ""
                              << "" << true << "";
}

void TestPerson::formatName()
{
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(bool, surnameFirst);
    QFETCH(QString, expected);
    Person p;
    p.setVorname(vorname);
    p.setNachname(nachname);
    QCOMPARE(Person::formatName(p, surnameFirst), expected);
}

// displayName takes its form from the global name format: 1 gives surname first and 0 gives first
// name first. The format is set back to 0 so later tests are not affected.
void TestPerson::displayNameFollowsNameFormat()
{
    const Person p = named(QStringLiteral("Anna"), QStringLiteral("Meier"), 0);
    setNameFormat(1);
    QCOMPARE(Person::displayName(p), QStringLiteral("Meier, Anna"));
    setNameFormat(0);
    QCOMPARE(Person::displayName(p), QStringLiteral("Anna Meier"));
}

// Format values other than 1 fall back to first-name-first, as the row with 2 expects. A missing
// surname leaves a trailing blank in that form, and two empty names give an empty string.
void TestPerson::memberDisplayNameEqualsStaticForm_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first name first") << 0 << "Anna"
                                      << "Meier"
                                      << "Anna Meier";
    QTest::newRow("surname first") << 1 << "Anna"
                                   << "Meier"
                                   << "Meier, Anna";
    QTest::newRow("other stored format") << 2 << "Anna"
                                         << "Meier"
                                         << "Anna Meier";
    QTest::newRow("surname only, surname first") << 1 << ""
                                                 << "Meier"
                                                 << "Meier, ";
    QTest::newRow("first name only") << 0 << "Anna"
                                     << ""
                                     << "Anna ";
    QTest::newRow("no names") << 1 << ""
                              << ""
                              << "";
}

void TestPerson::memberDisplayNameEqualsStaticForm()
{
    QFETCH(int, format);
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(QString, expected);
    setNameFormat(format);
    Athlete athlete;
    athlete.setVorname(vorname);
    athlete.setNachname(nachname);
    // Calling through a const Person reference checks that the member displayName gives the same
    // text as the static form that takes the record.
    const Person &person = athlete;
    QCOMPARE(person.displayName(), expected);
    QCOMPARE(person.displayName(), Person::displayName(athlete));
    // Restores the default format for the tests that follow.
    setNameFormat(0);
}

// birthDateText(true) gives the full dd.MM.yyyy date and false gives only the year. With no date,
// both give a null string and age returns -1.
void TestPerson::birthDateTextAndAge()
{
    Person p;
    QCOMPARE(p.birthDateText(true), QString());
    QCOMPARE(p.birthDateText(false), QString());
    QCOMPARE(p.age(), -1);
    p.birthDate = QDate(2001, 5, 17);
    QCOMPARE(p.birthDateText(true), QStringLiteral("17.05.2001"));
    QCOMPARE(p.birthDateText(false), QStringLiteral("2001"));
    // Day and month do not count.
    QCOMPARE(p.age(QDate(2020, 1, 1)), 19);
    // Without an argument, age uses today's date, and it is again the plain difference of the
    // years.
    QCOMPARE(p.age(), thisYear() - 2001);
}

// age() reads a clock that ManualTime controls. The first check expects its starting date to lie
// in the year subtracted there, and setDateTime then moves it forward. A birthday on 31 December
// still counts in full, because only years are subtracted.
void TestPerson::ageWithoutDateReadsTheClock()
{
    ManualTime time;
    Person p;
    p.birthDate = QDate(2001, 12, 31);
    QCOMPARE(p.age(), 2024 - 2001);
    time.setDateTime(QDateTime(QDate(2031, 1, 1), QTime(0, 0)));
    QCOMPARE(p.age(), 2031 - 2001);
}

// isValid stores one bit per failed check in checkFlags. An empty person sets the name,
// birth-date, gender and nation bits, and validPerson sets none. A four-letter nation, gender 3
// and a one-letter first name then set exactly those three bits.
void TestPerson::emptyPersonSetsEveryPersonBit()
{
    Person p;
    QVERIFY(!p.isValid());
    QCOMPARE(p.checkFlags, quint16(CHECK_NAME | CHECK_BIRTHDATE | CHECK_GENDER | CHECK_NATION));
    Person ok = validPerson();
    QVERIFY(ok.isValid());
    QCOMPARE(ok.checkFlags, quint16(0));
    ok.setNation(QStringLiteral("GERM"));
    ok.gender = 3;
    ok.setVorname(QStringLiteral("A"));
    QVERIFY(!ok.isValid());
    QCOMPARE(ok.checkFlags, quint16(CHECK_NATION | CHECK_GENDER | CHECK_NAME));
}

// Limits go by year only, with the birthday on 31 December. Born 3 or 100 years ago passes; born 2
// or 101 years ago, or next year, fails and sets only the birth-date bit.
void TestPerson::ageLimits_data()
{
    QTest::addColumn<int>("yearsAgo");
    QTest::addColumn<bool>("valid");
    QTest::newRow("2 years") << 2 << false;
    QTest::newRow("3 years") << 3 << true;
    QTest::newRow("100 years") << 100 << true;
    QTest::newRow("101 years") << 101 << false;
    QTest::newRow("born next year") << -1 << false;
}

void TestPerson::ageLimits()
{
    QFETCH(int, yearsAgo);
    QFETCH(bool, valid);
    Person p = validPerson();
    p.birthDate = QDate(thisYear() - yearsAgo, 12, 31);
    QCOMPARE(p.isValid(), valid);
    QCOMPARE(p.checkFlags, quint16(valid ? 0 : CHECK_BIRTHDATE));
}

// Each row changes the fields a role needs and gives the expected checkFlags as raw bits compared
// as an int. A ten-digit licence and one starting with letters both fail. A responsible person
// with an e-mail, and a record with no attribute, are valid without birth date and gender.
void TestPerson::athleteValidity_data()
{
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<int>("verein");
    QTest::addColumn<QString>("licence");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("withBirthAndGender");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("flags");
    const QString uci = QStringLiteral("10012345678");
    QTest::newRow("athlete") << quint32(ATTRIBUTE_ATHLETE) << 3 << uci << "" << true << true << 0;
    QTest::newRow("athlete without club") << quint32(ATTRIBUTE_ATHLETE) << 0 << uci << "" << true << false << 0x10;
    QTest::newRow("athlete without birth and gender")
        << quint32(ATTRIBUTE_ATHLETE) << 3 << uci << "" << false << false << (0x2 | 0x4);
    QTest::newRow("commissaire with ten digits") << quint32(ATTRIBUTE_COMMISSAIRE) << 3 << "1001234567"
                                                 << "" << true << false << 0x20;
    QTest::newRow("athlete with old licence") << quint32(ATTRIBUTE_ATHLETE) << 3 << "GER12345678"
                                              << "" << true << false << 0x20;
    QTest::newRow("responsible with e-mail") << quint32(ATTRIBUTE_RESPONSIBLE) << 3 << ""
                                             << "a@b.de" << false << true << 0;
    QTest::newRow("responsible without e-mail") << quint32(ATTRIBUTE_RESPONSIBLE) << 3 << ""
                                                << "" << false << false << 0x40;
    QTest::newRow("contact without e-mail and club") << quint32(ATTRIBUTE_CONTACT) << 0 << ""
                                                     << "" << false << false << (0x10 | 0x40);
    QTest::newRow("no attribute needs no birth date") << quint32(0) << 3 << ""
                                                      << "" << false << true << 0;
}

void TestPerson::athleteValidity()
{
    QFETCH(quint32, attributes);
    QFETCH(int, verein);
    QFETCH(QString, licence);
    QFETCH(QString, email);
    QFETCH(bool, withBirthAndGender);
    QFETCH(bool, valid);
    QFETCH(int, flags);
    Athlete a = validAthlete();
    a.Attributes = attributes;
    a.Verein = verein;
    a.Lizense = licence;
    a.setEmail(email);
    // Clearing date and gender together lets a row test whether the record's role needs them.
    if (!withBirthAndGender) {
        a.birthDate = QDate();
        a.gender = 0;
    }
    QCOMPARE(a.isValid(), valid);
    QCOMPARE(int(a.checkFlags), flags);
}

// setAttributes reads only the upper-case letters A, C, R and F, in any order, and ignores other
// characters and lower case. attributesText writes the set bits back in the fixed order A, C, R,
// F, and all four letters give the mask 15.
void TestPerson::attributeLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<QString>("letters");
    QTest::newRow("all, any order") << "xF-R C A" << quint32(15) << "ACRF";
    QTest::newRow("none") << "" << quint32(0) << "";
    QTest::newRow("lower case ignored") << "acrf" << quint32(0) << "";
    QTest::newRow("commissaire and contact") << "FC" << quint32(ATTRIBUTE_COMMISSAIRE | ATTRIBUTE_CONTACT) << "CF";
}

void TestPerson::attributeLetters()
{
    QFETCH(QString, text);
    QFETCH(quint32, attributes);
    QFETCH(QString, letters);
    Athlete a;
    // Starting from a set attribute shows that setAttributes replaces the mask rather than adding
    // to it: empty or lower-case text leaves 0.
    a.Attributes = ATTRIBUTE_RESPONSIBLE;
    a.setAttributes(text);
    QCOMPARE(a.Attributes, attributes);
    QCOMPARE(a.attributesText(), letters);
    // The free function attributesText gives the same letters for a raw mask as the member does
    // for the record.
    QCOMPARE(attributesText(attributes), letters);
}

// clear empties every record field, including ID, club, licence and attributes. It leaves
// checkFlags, dbError, sqlText and the club name of the expanded record untouched.
void TestPerson::clearKeepsBookkeeping()
{
    ExpandedAthlete a;
    static_cast<Athlete &>(a) = validAthlete();
    a.ID = 7;
    a.isValid();
    a.checkFlags = 0x55;
    a.dbError = DB_INVALID_INDEX;
    a.sqlText = QStringLiteral("SELECT 1;");
    a.clubName = QStringLiteral("RV Musterstadt");
    Person &base = a;
    base.clear(); // through the virtual slot: the Athlete fields go too
    QVERIFY(a.Vorname.isEmpty() && a.Nation.isEmpty() && a.Lizense.isEmpty());
    QVERIFY(!a.birthDate.isValid());
    QCOMPARE(a.gender, 0);
    QCOMPARE(a.ID, 0);
    QCOMPARE(a.Verein, 0);
    QCOMPARE(a.Attributes, quint32(0));
    QCOMPARE(a.checkFlags, quint16(0x55));
    QCOMPARE(a.dbError, DB_INVALID_INDEX);
    QCOMPARE(a.sqlText, QStringLiteral("SELECT 1;"));
    QCOMPARE(a.clubName, QStringLiteral("RV Musterstadt"));
}

// assign empties the whole derived record and then copies the Person fields and checkFlags of its
// argument. Names and date come over, the nation ends up empty because the source had none, and
// the Athlete's ID, club and licence are reset.
void TestPerson::assignClearsThroughDerivedRecord()
{
    Athlete a = validAthlete();
    a.ID = 9;
    Person other = named(QStringLiteral("Otto"), QStringLiteral("Huber"), 1990);
    other.checkFlags = 0x8;
    a.assign(other);
    QCOMPARE(a.Vorname, QStringLiteral("Otto"));
    QCOMPARE(a.birthDate, QDate(1990, 1, 1));
    QCOMPARE(a.Nation, QString());
    QCOMPARE(a.checkFlags, quint16(0x8));
    QCOMPARE(a.ID, 0);
    QCOMPARE(a.Verein, 0);
    QVERIFY(a.Lizense.isEmpty());
}

// Equality compares record content, including ID and birth date. It ignores sqlText, dbError,
// checkFlags and the name caches that isSame fills. Two missing dates compare equal.
void TestPerson::equalityIgnoresCachesAndBookkeeping()
{
    Athlete a = validAthlete();
    Athlete b = validAthlete();
    b.sqlText = QStringLiteral("x");
    b.dbError = DB_RESULTS;
    b.checkFlags = 0x7f;
    QVERIFY(a.isSame(b)); // fills a's name caches only
    QVERIFY(a == b);
    QVERIFY(!(a != b));
    b.ID = 4;
    QVERIFY(a != b);
    QVERIFY(!(a == b));
    b = validAthlete();
    b.birthDate = QDate();
    QVERIFY(a != b);
    a.birthDate = QDate();
    QVERIFY(a == b);
    b.setFax(QStringLiteral("1"));
    // Compares through the Person operators, which see the fax field that was set only on b.
    QVERIFY(static_cast<const Person &>(a) != static_cast<const Person &>(b));
}

// isSame compares names without case, hyphens, blanks or full stops, so 'Jean-Luc', 'Jean Luc' and
// 'jeanluc' match, as do 'J.Luc' and 'jluc'. Birth dates must agree: a date on only one side is a
// difference, while two missing dates match.
void TestPerson::isSame_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("yearA");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("yearB");
    QTest::addColumn<bool>("same");
    QTest::newRow("hyphen and blank") << "Jean-Luc" << 2001 << "Jean Luc" << 2001 << true;
    QTest::newRow("case and hyphen") << "Jean-Luc" << 2001 << "jeanluc" << 2001 << true;
    QTest::newRow("full stop") << "J.Luc" << 2001 << "jluc" << 2001 << true;
    QTest::newRow("other year") << "Jean-Luc" << 2001 << "Jean Luc" << 2002 << false;
    QTest::newRow("no dates") << "Jean-Luc" << 0 << "jeanluc" << 0 << true;
    QTest::newRow("date and none") << "Jean-Luc" << 2001 << "jeanluc" << 0 << false;
    QTest::newRow("other name") << "Jean-Luc" << 2001 << "Jean-Marc" << 2001 << false;
}

void TestPerson::isSame()
{
    QFETCH(QString, first);
    QFETCH(int, yearA);
    QFETCH(QString, second);
    QFETCH(int, yearB);
    QFETCH(bool, same);
    const Person a = named(first, QStringLiteral("Dupont"), yearA);
    const Person b = named(second, QStringLiteral("dupont"), yearB);
    // Checked both ways round, so the relation must be symmetric for every row.
    QCOMPARE(a.isSame(b), same);
    QCOMPARE(b.isSame(a), same);
}

// Athlete::isSame and isSimilar also require the same club and ignore the ID. The Person overload,
// reached through a base reference, ignores the club.
void TestPerson::athleteIsSameNeedsSameClub()
{
    Athlete a = validAthlete();
    Athlete b = validAthlete();
    b.ID = 12;
    QVERIFY(a.isSame(b));
    QVERIFY(a.isSimilar(b));
    b.Verein = 4;
    QVERIFY(!a.isSame(b));
    QVERIFY(!a.isSimilar(b));
    // As persons they are still the same.
    QVERIFY(a.isSame(static_cast<const Person &>(b)));
}

// isSimilar is looser than isSame. Swapped first name and surname, one name contained in the
// other, near-equal surnames such as 'Meier'/'Meiers' and a one-letter typo in the first name all
// match. A missing date on either side does not block a match, but two different years do.
void TestPerson::isSimilar_data()
{
    QTest::addColumn<QString>("firstA");
    QTest::addColumn<QString>("lastA");
    QTest::addColumn<int>("yearA");
    QTest::addColumn<QString>("firstB");
    QTest::addColumn<QString>("lastB");
    QTest::addColumn<int>("yearB");
    QTest::addColumn<bool>("similar");
    QTest::newRow("crossed names") << "Anna"
                                   << "Meier" << 2001 << "Meier"
                                   << "Anna" << 2001 << true;
    QTest::newRow("crossed, other year") << "Anna"
                                         << "Meier" << 2001 << "Meier"
                                         << "Anna" << 2002 << false;
    QTest::newRow("crossed, one without date") << "Anna"
                                               << "Meier" << 2001 << "Meier"
                                               << "Anna" << 0 << true;
    QTest::newRow("contained names") << "Anna Lena"
                                     << "Meier-Huber" << 2001 << "anna"
                                     << "Meier" << 2001 << true;
    QTest::newRow("trigrams") << "Anna"
                              << "Meier" << 0 << "Anna"
                              << "Meiers" << 2001 << true;
    QTest::newRow("other person") << "Anna"
                                  << "Meier" << 0 << "Otto"
                                  << "Huber" << 2001 << false;
    QTest::newRow("typo in first name") << "Katharina"
                                        << "Schmidt" << 0 << "Katarina"
                                        << "Schmidt" << 0 << true;
}

void TestPerson::isSimilar()
{
    QFETCH(QString, firstA);
    QFETCH(QString, lastA);
    QFETCH(int, yearA);
    QFETCH(QString, firstB);
    QFETCH(QString, lastB);
    QFETCH(int, yearB);
    QFETCH(bool, similar);
    // Fixes the global format so the rows do not depend on what earlier tests left set.
    setNameFormat(0);
    const Person a = named(firstA, lastA, yearA);
    const Person b = named(firstB, lastB, yearB);
    QCOMPARE(a.isSimilar(b), similar);
    // Records filled without the setters (no caches) give the same answer.
    Person rawA;
    rawA.Vorname = a.Vorname;
    rawA.Nachname = a.Nachname;
    rawA.birthDate = a.birthDate;
    Person rawB;
    rawB.Vorname = b.Vorname;
    rawB.Nachname = b.Nachname;
    rawB.birthDate = b.birthDate;
    QCOMPARE(rawA.isSimilar(rawB), similar);
}

// isSame uses cached normalised names. The test expects a direct assignment to Vorname, which
// bypasses the setter, to be noticed anyway, so the cache has to follow the current text.
void TestPerson::cachesFollowDirectlyAssignedNames()
{
    Person a = named(QStringLiteral("Anna"), QStringLiteral("Meier"), 2001);
    const Person b = named(QStringLiteral("Anna"), QStringLiteral("Meier"), 2001);
    QVERIFY(a.isSame(b));
    a.Vorname = QStringLiteral("Berta"); // bypasses the setter
    QVERIFY(!a.isSame(b));
    a.setVorname(QStringLiteral("Anna"));
    QVERIFY(a.isSame(b));
}

// merge fills a field that is empty here from the other record and returns true, without writing a
// report. A second merge finds nothing new to take and returns false.
void TestPerson::mergeTakesMissingTextWithoutReport()
{
    Person own = validPerson();
    Person other = validPerson();
    other.setStr(QStringLiteral("Hauptstr. 1"));
    QString report;
    QVERIFY(own.merge(other, false, &report));
    QCOMPARE(own.Str, QStringLiteral("Hauptstr. 1"));
    QVERIFY(report.isEmpty());
    // Nothing left to take over.
    QVERIFY(!own.merge(other, false, &report));
    QVERIFY(report.isEmpty());
}

// When both records hold different non-empty values, merge without apply keeps this record's
// values and returns false. It writes one line per field, with the label in bold and 'old -->
// new', in field order.
void TestPerson::mergeReportsDifferingText()
{
    Person own = validPerson();
    own.setOrt(QStringLiteral("Köln"));
    own.setPOC(QStringLiteral("Mutter"));
    Person other = validPerson();
    other.setOrt(QStringLiteral("Bonn"));
    other.setPOC(QStringLiteral("Vater"));
    QString report;
    QVERIFY(!own.merge(other, false, &report));
    QCOMPARE(own.Ort, QStringLiteral("Köln"));
    QCOMPARE(report, QStringLiteral("<b>Ort:</b>  Köln --> Bonn<br>\n<b>Notfall:</b>  Mutter --> Vater<br>\n"));
    // With apply the other's values win and nothing is reported.
    report.clear();
    QVERIFY(own.merge(other, true, &report));
    QCOMPARE(own.Ort, QStringLiteral("Bonn"));
    QCOMPARE(own.POC, QStringLiteral("Vater"));
    QVERIFY(report.isEmpty());
    // An empty value of the other is never taken.
    Person blank = validPerson();
    QVERIFY(!own.merge(blank, true, nullptr));
    QCOMPARE(own.Ort, QStringLiteral("Bonn"));
}

// Values in the report are HTML-escaped, so '&' and tags in either value cannot break the report's
// markup.
void TestPerson::mergeEscapesRecordValues()
{
    Person own = validPerson();
    own.setTel(QStringLiteral("1 & 2"));
    Person other = validPerson();
    other.setTel(QStringLiteral("<b>3</b>"));
    QString report;
    QVERIFY(!own.merge(other, false, &report));
    QCOMPARE(report, QStringLiteral("<b>Tel.:</b>  1 &amp; 2 --> &lt;b&gt;3&lt;/b&gt;<br>\n"));
}

// A 1 January birth date counts as year-only. A full date from the other record in the same year
// replaces it silently, and the merge returns true.
void TestPerson::mergeRefinesYearOnlyBirthDate()
{
    Person own = validPerson();
    own.birthDate = QDate(2001, 1, 1);
    Person other = validPerson();
    other.birthDate = QDate(2001, 5, 17);
    QString report;
    QVERIFY(own.merge(other, false, &report));
    QCOMPARE(own.birthDate, QDate(2001, 5, 17));
    QVERIFY(report.isEmpty());
    // A full date is not turned back into a year, and an unknown date is never taken.
    Person yearOnly = validPerson();
    yearOnly.birthDate = QDate(2001, 1, 1);
    Person unknown = validPerson();
    unknown.birthDate = QDate();
    QVERIFY(!own.merge(unknown, true, nullptr));
    QCOMPARE(own.birthDate, QDate(2001, 5, 17));
}

// Two different full dates are reported in the system locale's short format and are kept until
// apply is set. The expected text is built with the same QLocale, so the test does not depend on
// the machine's locale.
void TestPerson::mergeReportsDifferentBirthDate()
{
    Person own = validPerson();
    own.birthDate = QDate(2001, 3, 2);
    Person other = validPerson();
    other.birthDate = QDate(2001, 5, 17);
    QString report;
    QVERIFY(!own.merge(other, false, &report));
    const QLocale locale = QLocale::system();
    QCOMPARE(report,
        QStringLiteral("<b>geboren:</b>  %1 --> %2<br>\n")
            .arg(locale.toString(QDate(2001, 3, 2), QLocale::ShortFormat),
                locale.toString(QDate(2001, 5, 17), QLocale::ShortFormat)));
    QVERIFY(own.merge(other, true, nullptr));
    QCOMPARE(own.birthDate, QDate(2001, 5, 17));
}

// Gender 0 means unknown: it takes a known value silently, but never replaces one, even with
// apply. The expected reports are compared character for character, including the rows where an
// unknown other value is reported.
void TestPerson::mergeGender_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("report");
    QTest::newRow("unknown takes known") << 0 << 1 << false << 1 << "";
    QTest::newRow("known kept, reported")
        << 1 << 2 << false << 1 << "<b>Geschlecht:</b>   m --> w <br>\n<b>Geschlecht</b>  m --> w<br>\n";
    QTest::newRow("known replaced with apply") << 1 << 2 << true << 2 << "";
    QTest::newRow("unknown never replaces known")
        << 2 << 0 << true << 2 << "<b>Geschlecht:</b>   w --> ? <br>\n<b>Geschlecht</b>  w --> w<br>\n";
    QTest::newRow("unknown other reported without apply")
        << 1 << 0 << false << 1 << "<b>Geschlecht:</b>   m --> ? <br>\n<b>Geschlecht</b>  m --> w<br>\n";
}

void TestPerson::mergeGender()
{
    QFETCH(int, own);
    QFETCH(int, other);
    QFETCH(bool, apply);
    QFETCH(int, result);
    QFETCH(QString, report);
    Person a = validPerson();
    a.gender = own;
    Person b = validPerson();
    b.gender = other;
    QString text;
    // merge must return true exactly when the gender changed.
    QCOMPARE(a.merge(b, apply, &text), result != own);
    QCOMPARE(a.gender, result);
    QCOMPARE(text, report);
}

// A dissimilar person changes nothing and writes no report, even with apply and an address waiting
// to be taken.
void TestPerson::mergeOfDissimilarPersonsDoesNothing()
{
    Person own = validPerson();
    Person other = named(QStringLiteral("Otto"), QStringLiteral("Huber"), 0);
    other.setStr(QStringLiteral("Hauptstr. 1"));
    const Person before = own;
    QString report;
    QVERIFY(!own.merge(other, true, &report));
    QVERIFY(own == before);
    QVERIFY(report.isEmpty());
}

// Athlete merge also requires the same club. With another club, neither the address nor the
// licence is taken or reported, with or without apply.
void TestPerson::athleteMergeOfOtherClubDoesNothing()
{
    Athlete own = validAthlete();
    Athlete other = validAthlete();
    other.Verein = 8;
    other.setStr(QStringLiteral("Hauptstr. 1"));
    other.Lizense = QStringLiteral("10099999999");
    const Athlete before = own;
    QString report;
    QVERIFY(!own.merge(other, false, &report));
    QVERIFY(!own.merge(other, true, &report));
    QVERIFY(own == before);
    QVERIFY(report.isEmpty());
}

// An empty own licence takes the other's silently. A different licence is reported and replaced
// only with apply. An empty other licence is reported, but never applied.
void TestPerson::athleteMergeLicence_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("report");
    QTest::newRow("missing taken") << ""
                                   << "10012345678" << false << "10012345678"
                                   << "";
    QTest::newRow("different reported") << "10012345678"
                                        << "10099999999" << false << "10012345678"
                                        << "<b>UCI-ID:</b>  10012345678 --> 10099999999<br>\n";
    QTest::newRow("different applied") << "10012345678"
                                       << "10099999999" << true << "10099999999"
                                       << "";
    QTest::newRow("empty other reported") << "10012345678"
                                          << "" << false << "10012345678"
                                          << "<b>UCI-ID:</b>  10012345678 --> <br>\n";
    QTest::newRow("empty other never applied") << "10012345678"
                                               << "" << true << "10012345678"
                                               << "<b>UCI-ID:</b>  10012345678 --> <br>\n";
}

void TestPerson::athleteMergeLicence()
{
    QFETCH(QString, own);
    QFETCH(QString, other);
    QFETCH(bool, apply);
    QFETCH(QString, result);
    QFETCH(QString, report);
    Athlete a = validAthlete();
    a.Lizense = own;
    Athlete b = validAthlete();
    b.Lizense = other;
    QString text;
    QCOMPARE(a.merge(b, apply, &text), result != own);
    QCOMPARE(a.Lizense, result);
    QCOMPARE(text, report);
}

// Attributes are reported as decimal masks ('1 --> 6') without apply. With apply the masks are
// OR-ed (1 | 6 = 7), and an empty mask takes the other's bits without needing apply.
void TestPerson::athleteMergeAttributes()
{
    Athlete a = validAthlete();
    a.Attributes = ATTRIBUTE_ATHLETE;
    Athlete b = validAthlete();
    b.Attributes = ATTRIBUTE_COMMISSAIRE | ATTRIBUTE_RESPONSIBLE;
    QString report;
    QVERIFY(!a.merge(b, false, &report));
    QCOMPARE(a.Attributes, quint32(ATTRIBUTE_ATHLETE));
    QCOMPARE(report, QStringLiteral("<b>Eigenschaften:</b>  1 --> 6<br>\n"));
    QVERIFY(a.merge(b, true, nullptr));
    QCOMPARE(a.Attributes, quint32(7));
    Athlete none = validAthlete();
    none.Attributes = 0;
    QVERIFY(none.merge(b, false, nullptr));
    QCOMPARE(none.Attributes, quint32(6));
}

void TestPerson::matchedAthleteMergeKeepsANameGivenSince_data()
{
    // The stored athlete's first and last name now, with another licence than the list's; whether the differences
    // are applied; what the merge takes and reports, and the names it leaves.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("licence");
    // A renamed athlete whose names share nothing with the list's keeps them in both cases; only
    // the licence difference is reported or, with apply, taken.
    QTest::newRow("renamed unlike, asked") << "Zita"
                                           << "Zeh" << false << false << "10011111111 --> 10012345678"
                                           << "Zita Zeh"
                                           << "10011111111";
    QTest::newRow("renamed unlike, applied") << "Zita"
                                             << "Zeh" << true << true << ""
                                             << "Zita Zeh"
                                             << "10012345678";
    // When the names are close to the list's, the differing first name is reported without apply,
    // and with apply the list's first name replaces the stored one.
    QTest::newRow("renamed alike, asked") << "Anna Maria"
                                          << "Meier" << false << false << "Anna Maria"
                                          << "Anna Maria Meier"
                                          << "10011111111";
    QTest::newRow("renamed alike, applied") << "Anna Maria"
                                            << "Meier" << true << true << ""
                                            << "Anna Meier"
                                            << "10012345678";
}

// mergeMatched works on a stored athlete already matched to a list entry. Unlike merge, it does
// not skip a dissimilar name: both rows with an unrelated name still report or take the licence.
void TestPerson::matchedAthleteMergeKeepsANameGivenSince()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, apply);
    QFETCH(bool, taken);
    QFETCH(QString, reported);
    QFETCH(QString, names);
    QFETCH(QString, licence);
    Athlete stored = validAthlete();
    stored.setVorname(first);
    stored.setNachname(last);
    stored.Lizense = QStringLiteral("10011111111");
    const Athlete listed = validAthlete();
    QString report;
    QCOMPARE(stored.mergeMatched(listed, apply, &report), taken);
    // An empty expected fragment means no report at all; QVERIFY2 prints the report if the check
    // fails.
    if (reported.isEmpty())
        QVERIFY2(report.isEmpty(), qPrintable(report));
    else
        QVERIFY2(report.contains(reported), qPrintable(report));
    // A name given since is no difference of the list's.
    QCOMPARE(report.contains(QStringLiteral("Zeh")), false);
    QCOMPARE(stored.Vorname + QLatin1Char(' ') + stored.Nachname, names);
    QCOMPARE(stored.Lizense, licence);
}

// TuvoDBList lookups: findID returns the ID of the stored athlete that the probe matches, and
// findSame reports a duplicate through the message responder.
void TestPerson::listFindsSameAndSimilarAthletes()
{
    setNameFormat(0);
    TuvoDBList<Athlete> list;
    Athlete stored = validAthlete();
    stored.ID = 5;
    list.append(stored);
    Athlete probe = validAthlete();
    probe.setVorname(QStringLiteral("anna"));

    // RecordingResponder records the messages the list sends while it exists, so the test can
    // count them and read their text.
    RecordingResponder responder;
    // findID with false matches despite the lower-case first name and sends no message, as the
    // count of 1 after findSame confirms.
    QCOMPARE(list.findID(probe, false), 5);
    // The duplicate message names the stored athlete in display form, with the capital first
    // letter.
    QVERIFY(list.findSame(probe, true));
    QCOMPARE(responder.count(), 1);
    QCOMPARE(responder.last().text, QStringLiteral("Sportler 'Anna Meier' existiert bereits!\n"));
    // The stored record itself is never its own duplicate.
    QVERIFY(!list.findSame(stored, false));

    Athlete similar = validAthlete();
    similar.setVorname(QStringLiteral("Anna Lena"));
    // The prepared Yes answers the similarity question that findID asks when passed true, so the
    // similar athlete resolves to the stored ID; the question names the probe.
    responder.answer({ MessageBox::Yes });
    QCOMPARE(list.findID(similar, true), 5);
    QVERIFY(responder.last().text.contains(QStringLiteral("Anna Lena Meier")));
    // Another club makes the athletes dissimilar, so findID returns 0.
    similar.Verein = 99;
    QCOMPARE(list.findID(similar, true), 0);
}

// The moc include below is needed because TestPerson is declared with Q_OBJECT in this .cpp file.
ZELMO_TEST_MAIN(TestPerson)
#include "tst_Person.moc"
