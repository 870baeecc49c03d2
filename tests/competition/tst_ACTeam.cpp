/*
 * Exercises ACTeam, which resolves a team's athlete ids against a MeldeListeDB and a rule book.
 * From these it proposes names, finds age classes and allowances, reports load and check messages,
 * and gives texts, images and a language for forms. initTestCase builds one temporary database and
 * one generated rule book that every test shares, with three clubs and a pool of athletes recorded
 * in m_ids and m_names under short keys. team() and teamOfIds() turn keys or raw ids into
 * ACTeamData. Rows added by tests stay in the shared file, and athleteAged() numbers each new
 * athlete through m_generated, so a test can read the latest one back by that counter.
 */
#include "ZelmoTest.h"

#include "LockedFile.h"
#include "SqlFailures.h"
#include "TestPictures.h"
#include "competition/ACCompetitorData.h"
#include "competition/ACTeam.h"
#include "competition/MeldeListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "db/Federations.h"
#include "db/LanguageRegistry.h"
#include "db/Nations.h"
#include "db/Person.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QBuffer>
#include <QHash>
#include <QTemporaryDir>

namespace {

/** The date every age of these tests is computed at. */
const QDate kDate(2026, 6, 1);

// Small picture of 8 x 6 pixels; images() checks that size on the federation and nation icons.
QByteArray pngBytes(const QColor &color)
{
    return pngOfSize(8, 6, color);
}

// Each expected message ends in a newline, so expected texts are built by joining line() results.
QString line(const QString &text)
{
    return text + QLatin1Char('\n');
}

// Reduces age classes to their klasse numbers so that a whole result compares in one QCOMPARE.
QList<int> classNumbers(const QList<Altersklasse> &classes)
{
    QList<int> numbers;
    for (const Altersklasse &ageClass : classes)
        numbers << ageClass.klasse;
    return numbers;
}

} // namespace

class TestACTeam : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void proposesTeamName_data();
    void proposesTeamName();
    void teamNameNumberFlags_data();
    void teamNameNumberFlags();
    void loadMessagesNamePositions_data();
    void loadMessagesNamePositions();
    void takesKnownAthletesByPlace_data();
    void takesKnownAthletesByPlace();
    void loadsOncePerTeam();
    void agesCountYearsOnly();
    void ageMessagesOutsideThreeToSeventy_data();
    void ageMessagesOutsideThreeToSeventy();
    void allowancesAdmitAsManyAsTheirCount_data();
    void allowancesAdmitAsManyAsTheirCount();
    void noRegularKeepsEveryClass();
    void substituteMisfit();
    void substituteFittingByAllowance();
    void ageClassAndName_data();
    void ageClassAndName();
    void cacheKeepsMessagesForSameDate();
    void withoutRuleBook();
    void gender_data();
    void gender();
    void checkTeamMessages_data();
    void checkTeamMessages();
    void setTeamIdOfMissingTeam();
    void heldFileIsNoMissingAthleteOrTeam();
    void competitorCompletedFromStoredTeam();
    void competitorWithoutTeamTakesSheetName();
    void textsForForms();
    void namesAndAges();
    void images();
    void preferredLanguage_data();
    void preferredLanguage();

private:
    // Inserts the athlete and records its id and display name under key. Expected messages use the
    // recorded name, so they follow Person::displayName formatting. A second call with the same
    // key replaces both entries.
    int addAthlete(const QString &key, const QString &first, const QString &last, int club, const QDate &birth,
        Geschlecht gender, const QString &nation = QStringLiteral("GER"), const QString &language = QString());
    /** A new athlete of the given age at kDate. */
    int athleteAged(int age, Geschlecht gender = 2);
    // Returns an empty string for a key that was never added.
    QString name(const QString &key) const;
    // Defaults give the name "Team", ak 2 and gender 2, the same values teamOfIds sets.
    ACTeamData team(DISZIPLINART diszi, const QStringList &regulars, const QStringList &substitutes = {},
        const QString &teamName = QStringLiteral("Team"), AK ak = 2, Geschlecht gender = 2) const;
    // Takes ids as they stand, so tests can list ids that the database does not hold.
    ACTeamData teamOfIds(DISZIPLINART diszi, const QList<int> &regulars, const QList<int> &substitutes = {}) const;

    // Holds daten.tdb, Reglement.ldb and the language packs for the whole run.
    QTemporaryDir m_dir;
    MeldeListeDB m_db;
    ReglementDB m_book;
    // Maps each key to the database id of the athlete added through addAthlete.
    QHash<QString, int> m_ids;
    // Maps each key to its display name, used to build expected messages.
    QHash<QString, QString> m_names;
    // Club ids stay 0 until initTestCase inserts the clubs.
    int m_ostClub = 0;
    int m_westClub = 0;
    int m_exoticClub = 0;
    // Counter behind the athleteAged keys. It is never reset, so it also names the last generated
    // athlete.
    int m_generated = 0;
};

int TestACTeam::addAthlete(const QString &key, const QString &first, const QString &last, int club, const QDate &birth,
    Geschlecht gender, const QString &nation, const QString &language)
{
    Athlete athlete;
    athlete.setVorname(first);
    athlete.setNachname(last);
    athlete.birthDate = birth;
    athlete.gender = gender;
    athlete.setNation(nation);
    athlete.setLanguage(language);
    athlete.Verein = club;
    athlete.Attributes = ATTRIBUTE_ATHLETE;
    const int id = m_db.insertAthlete(athlete);
    m_ids.insert(key, id);
    m_names.insert(key, Person::displayName(athlete));
    return id;
}

int TestACTeam::athleteAged(int age, Geschlecht gender)
{
    // Birth is 1 July of kDate's year minus age. Ages count the year difference only, so the
    // athlete is age at kDate even though the birthday falls after 1 June.
    ++m_generated;
    const QString key = QStringLiteral("aged%1").arg(m_generated);
    // Every generated athlete joins the west club.
    return addAthlete(key, QStringLiteral("Jahrgang"), QStringLiteral("Nummer%1").arg(m_generated), m_westClub,
        QDate(kDate.year() - age, 7, 1), gender);
}

QString TestACTeam::name(const QString &key) const
{
    return m_names.value(key);
}

ACTeamData TestACTeam::teamOfIds(DISZIPLINART diszi, const QList<int> &regulars, const QList<int> &substitutes) const
{
    ACTeamData data;
    data.diszi = diszi;
    data.athletes = regulars;
    data.substitutes = substitutes;
    data.setName(QStringLiteral("Team"));
    data.ak = 2;
    data.gender = 2;
    return data;
}

ACTeamData TestACTeam::team(DISZIPLINART diszi, const QStringList &regulars, const QStringList &substitutes,
    const QString &teamName, AK ak, Geschlecht gender) const
{
    // An unknown key becomes id 0 through QHash::value.
    QList<int> regularIds;
    for (const QString &key : regulars)
        regularIds << m_ids.value(key);
    QList<int> substituteIds;
    for (const QString &key : substitutes)
        substituteIds << m_ids.value(key);
    // Builds through teamOfIds, then overrides the name, class and gender.
    ACTeamData data = teamOfIds(diszi, regularIds, substituteIds);
    data.setName(teamName);
    data.ak = ak;
    data.gender = gender;
    return data;
}

void TestACTeam::initTestCase()
{
    // Every later step writes into this directory and database, so the test stops here if either
    // cannot be created.
    QVERIFY(m_dir.isValid());
    QVERIFY(m_db.open(m_dir.filePath(QStringLiteral("daten.tdb"))));

    // Discipline 6 gets a class of 12 to 14 that admits one athlete of 15 or 16.
    RuleBookOptions options;
    options.extraSql << QStringLiteral("INSERT INTO Altersklassen VALUES ('4', 12, 14, '6', 0, 'Jugend', 'Jugend w');")
                     << QStringLiteral("INSERT INTO Altersklassen VALUES ('4', 15, 16, '6', 1, '', '');");
    QString error;
    // writeRuleBook fills error on failure, and QVERIFY2 prints it.
    QVERIFY2(writeRuleBook(m_dir.filePath(QStringLiteral("Reglement.ldb")), QDate(2022, 1, 1), options, &error),
        qPrintable(error));
    QVERIFY(m_book.open(m_dir.filePath(QStringLiteral("Reglement.ldb")), true));

    // The small fixture file: three clubs, one with a logo, and a pool of athletes.
    Club ost;
    ost.setName(QStringLiteral("RSV Ost 1"));
    ost.Verband = QStringLiteral("BAY");
    ost.Nation = QStringLiteral("GER");
    // A 20 x 10 red logo; images() expects this size back from a one-club line-up.
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(ost.logo.setImage(logo));
    m_ostClub = m_db.insertVerein(ost);
    Club west;
    west.setName(QStringLiteral("RC West"));
    west.Verband = QStringLiteral("BAD");
    west.Nation = QStringLiteral("GER");
    m_westClub = m_db.insertVerein(west);
    Club exotic;
    exotic.setName(QStringLiteral("Club Exotic"));
    exotic.Verband = QStringLiteral("XFD");
    exotic.Nation = QStringLiteral("XYZ");
    m_exoticClub = m_db.insertVerein(exotic);
    // Later tests compare these ids and rely on all three rows.
    QVERIFY(m_ostClub > 0 && m_westClub > 0 && m_exoticClub > 0);

    // meier, albers, zander and kurz are born 2010 to 2013, so they are 16 to 13 by year at kDate.
    QVERIFY(addAthlete("meier", "Anna", "Meier", m_ostClub, QDate(2010, 5, 1), 2) > 0);
    QVERIFY(addAthlete("albers", "Berta", "Albers", m_ostClub, QDate(2011, 12, 31), 2) > 0);
    QVERIFY(addAthlete("zander", "Clara", "Zander", m_westClub, QDate(2012, 1, 1), 2) > 0);
    QVERIFY(addAthlete("kurz", "Dora", "Kurz", m_westClub, QDate(2013, 3, 3), 2) > 0);
    QVERIFY(addAthlete("mann", "Emil", "Mann", m_ostClub, QDate(2000, 2, 2), 1) > 0);
    // An invalid birth date; the age tests expect the age to equal the year itself.
    QVERIFY(addAthlete("ohne", "Fritz", "Ohnejahr", m_ostClub, QDate(), 1) > 0);
    // Nation XYZ matches the Nations row below, and the club's federation is XFD.
    QVERIFY(addAthlete("exot", "Gina", "Exot", m_exoticClub, QDate(1990, 1, 1), 2, "XYZ") > 0);
    // Austrian and Hungarian athletes serve preferredLanguage(). The test expects German for the
    // Austrian, and no pack there matches the Hungarian.
    QVERIFY(addAthlete("berg", "Hans", "Berg", m_westClub, QDate(1995, 1, 1), 1, "AUT") > 0);
    QVERIFY(addAthlete("kis", "Ilona", "Kis", m_westClub, QDate(1996, 1, 1), 2, "HUN") > 0);
    // The chosen language matches the name written into the FR pack's lang.txt.
    QVERIFY(addAthlete("dupont", "Jean", "Dupont", m_westClub, QDate(1997, 1, 1), 1, "GER", "Francais") > 0);
    // A lower-case last name, used to test the character-code order of pair names.
    QVERIFY(addAthlete("lower", "Karl", "albrecht", m_westClub, QDate(1997, 1, 1), 1) > 0);

    // Code rows with pictures for the athletes of the exotic club.
    Nations nation;
    nation.setName(QStringLiteral("XYZ"));
    nation.setLongName(QStringLiteral("Exotistan"));
    nation.Icon = pngBytes(Qt::green);
    QVERIFY(m_db.insertNameIcon(nation) > 0);
    Federations federation;
    federation.setName(QStringLiteral("XFD"));
    federation.setLongName(QStringLiteral("Exotic Federation"));
    federation.Icon = pngBytes(Qt::blue);
    QVERIFY(m_db.insertNameIcon(federation) > 0);
}

// For disciplines 1 and 2, the current name "x" is ignored. One athlete gives the display name,
// two give last names sorted and joined by " / ", and any other count gives an empty name. For
// discipline 4, the proposal names the club, or "SG: " and the clubs for a joint start. "RSV Ost
// 1" loses its trailing number but keeps the space before it. The proposal then appends the number
// at the end of the current name: "2", "II", "ii", or "V" from "Vienna", while "123" is dropped.
void TestACTeam::proposesTeamName_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QStringList>("athletes");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single: display name") << 1 << QStringList { "meier" } << "x"
                                          << "Anna Meier";
    QTest::newRow("single without athlete") << 1 << QStringList {} << "x"
                                            << "";
    QTest::newRow("pair in order") << 2 << QStringList { "albers", "meier" } << "x"
                                   << "Albers / Meier";
    QTest::newRow("pair reversed") << 2 << QStringList { "meier", "albers" } << "x"
                                   << "Albers / Meier";
    // 'Z' (90) sorts before 'a' (97): the expected order follows character codes, not
    // case-insensitive order.
    QTest::newRow("pair compares character codes") << 2 << QStringList { "lower", "zander" } << "x"
                                                   << "Zander / albrecht";
    QTest::newRow("pair of three") << 2 << QStringList { "meier", "albers", "kurz" } << "x"
                                   << "";
    const QStringList mixed { "meier", "zander", "albers", "kurz" };
    QTest::newRow("joint start, number 2") << 4 << mixed << "Alte Mannschaft 2"
                                           << "SG: RSV Ost  / RC West 2";
    QTest::newRow("roman II") << 4 << mixed << "Team II"
                              << "SG: RSV Ost  / RC West II";
    QTest::newRow("lower-case roman") << 4 << mixed << "Team ii"
                                      << "SG: RSV Ost  / RC West ii";
    QTest::newRow("three digits dropped") << 4 << mixed << "Team 123"
                                          << "SG: RSV Ost  / RC West";
    QTest::newRow("V of a word") << 4 << mixed << "Team Vienna"
                                 << "SG: RSV Ost  / RC West V";
    QTest::newRow("one club") << 4 << QStringList { "meier", "albers", "mann", "ohne" } << "Team"
                              << "RSV Ost ";
}

void TestACTeam::proposesTeamName()
{
    QFETCH(int, diszi);
    QFETCH(QStringList, athletes);
    QFETCH(QString, current);
    QFETCH(QString, expected);

    ACTeam lineUp(&m_db, &m_book, team(diszi, athletes, {}, current));
    QCOMPARE(lineUp.makeTeamName(), expected);
}

// Discipline 6 proposes the same joint-start prefix as discipline 4.
void TestACTeam::teamNameNumberFlags_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QStringList>("athletes");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("withNumber");
    QTest::addColumn<QString>("withoutNumber");
    QTest::addColumn<bool>("hasNumber");

    const QStringList oneClub { "meier", "albers", "mann", "ohne" };
    const QStringList jointStart { "meier", "zander", "albers", "kurz" };
    QTest::newRow("Team 2") << 4 << oneClub << "Team 2"
                            << "RSV Ost  2"
                            << "RSV Ost " << true;
    QTest::newRow("Team II") << 4 << oneClub << "Team II"
                             << "RSV Ost  II"
                             << "RSV Ost " << true;
    QTest::newRow("Team") << 4 << oneClub << "Team"
                          << "RSV Ost "
                          << "RSV Ost " << false;
    QTest::newRow("joint start 2") << 6 << jointStart << "SG Alt 2"
                                   << "SG: RSV Ost  / RC West 2"
                                   << "SG: RSV Ost  / RC West" << true;
    QTest::newRow("joint start without") << 6 << jointStart << "SG Alt"
                                         << "SG: RSV Ost  / RC West"
                                         << "SG: RSV Ost  / RC West" << false;
    // The answer about the current name does not depend on the discipline.
    QTest::newRow("pair named with number") << 2 << QStringList { "meier", "albers" } << "Paar 3"
                                            << "Albers / Meier"
                                            << "Albers / Meier" << true;
}

void TestACTeam::teamNameNumberFlags()
{
    QFETCH(int, diszi);
    QFETCH(QStringList, athletes);
    QFETCH(QString, current);
    QFETCH(QString, withNumber);
    QFETCH(QString, withoutNumber);
    QFETCH(bool, hasNumber);

    // The flag is seeded with the opposite of the expected value, so each comparison proves
    // makeTeamName wrote it. It reports a number in the current name whether or not the number is
    // appended, and a null pointer is accepted.
    ACTeam lineUp(&m_db, &m_book, team(diszi, athletes, {}, current));
    bool numbered = !hasNumber;
    QCOMPARE(lineUp.makeTeamName(true, &numbered), withNumber);
    QCOMPARE(numbered, hasNumber);
    numbered = !hasNumber;
    QCOMPARE(lineUp.makeTeamName(false, &numbered), withoutNumber);
    QCOMPARE(numbered, hasNumber);
    QCOMPARE(lineUp.makeTeamName(false, nullptr), withoutNumber);
    // The defaults behave like asking for the name with its number.
    QCOMPARE(lineUp.makeTeamName(), withNumber);
}

void TestACTeam::takesKnownAthletesByPlace_data()
{
    QTest::addColumn<QList<int>>("regulars");
    QTest::addColumn<QList<int>>("known");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QList<int>>("taken");

    QTest::newRow("each in place") << QList<int> { 1, 2 } << QList<int> { 1, 2 } << QString() << QList<int> { 1, 2 };
    QTest::newRow("one not known") << QList<int> { 1, 2 } << QList<int> { 1 }
                                   << line("Sportler Nummer 2 nicht in der Datenbank!") << QList<int> { 1 };
    QTest::newRow("known in another order")
        << QList<int> { 1, 2 } << QList<int> { 2, 1 } << QString() << QList<int> { 1, 2 };
    QTest::newRow("one more known") << QList<int> { 1 } << QList<int> { 1, 3 } << QString() << QList<int> { 1 };
}

// An ACTeam without database or rule book works from the athletes it is handed. Each regular id is
// matched by ID among them, and the result keeps the regulars' order. Extra athletes are ignored,
// and an unmatched regular gives a message naming its 1-based place.
void TestACTeam::takesKnownAthletesByPlace()
{
    QFETCH(QList<int>, regulars);
    QFETCH(QList<int>, known);
    QFETCH(QString, messages);
    QFETCH(QList<int>, taken);

    ACTeamData data;
    data.diszi = 3;
    for (int id : regulars)
        data.addAthlete(id);
    QList<ExpandedAthlete> athletes;
    for (int id : known) {
        ExpandedAthlete athlete;
        athlete.ID = id;
        athlete.setNachname(QStringLiteral("Name%1").arg(id));
        athletes.append(athlete);
    }
    // The test passes no database or rule book; takeAthletes supplies the athletes.
    ACTeam team(nullptr, nullptr, data);
    team.takeAthletes(athletes);
    QCOMPARE(team.getLoadMessages(), messages);
    QList<int> ids;
    for (const Athlete &athlete : team.athleteList(0))
        ids.append(athlete.ID);
    QCOMPARE(ids, taken);
}

void TestACTeam::loadMessagesNamePositions_data()
{
    QTest::addColumn<QList<int>>("regulars");
    QTest::addColumn<QList<int>>("substitutes");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<int>("loaded");

    const int missing = 99999;
    // Place numbers run across the regulars, then the substitutes, so the substitute after four
    // regulars is number 5.
    QTest::newRow("missing substitute of four") << QList<int> { -1, -2, -3, -4 } << QList<int> { missing }
                                                << line("Sportler Nummer 5 nicht in der Datenbank!") << 4;
    // The id 0 at place 2 is neither loaded nor reported, yet it still counts. The missing id is
    // therefore number 3, and only one athlete loads.
    QTest::newRow("gap before missing regular")
        << QList<int> { -1, 0, missing } << QList<int> {} << line("Sportler Nummer 3 nicht in der Datenbank!") << 1;
    // Places 1 and 3 are reported in that order, and only meier loads.
    QTest::newRow("two missing") << QList<int> { missing, -1 } << QList<int> { missing + 1 }
                                 << line("Sportler Nummer 1 nicht in der Datenbank!")
            + line("Sportler Nummer 3 nicht in der Datenbank!")
                                 << 1;
    QTest::newRow("all found") << QList<int> { -1, -2 } << QList<int> {} << QString() << 2;
}

void TestACTeam::loadMessagesNamePositions()
{
    QFETCH(QList<int>, regulars);
    QFETCH(QList<int>, substitutes);
    QFETCH(QString, messages);
    QFETCH(int, loaded);

    // Negative entries stand for the athletes of the pool.
    const QStringList pool { "meier", "albers", "zander", "kurz" };
    // Maps -n to pool entry n - 1; for example, -3 becomes index 2, "zander".
    auto resolve = [&](QList<int> ids) {
        for (int &id : ids) {
            if (id < 0)
                id = m_ids.value(pool.at(-id - 1));
        }
        return ids;
    };
    ACTeam lineUp(&m_db, &m_book, teamOfIds(4, resolve(regulars), resolve(substitutes)));
    // athleteList(2) counts regulars and substitutes together.
    QCOMPARE(lineUp.athleteList(2).size(), loaded);
    QCOMPARE(lineUp.getLoadMessages(), messages);
    lineUp.checkTeam(2);
    // checkTeam puts the load messages at the end of its own errors.
    QVERIFY(lineUp.getTeamErrors().endsWith(messages));
}

// athleteList reads from the database once and serves later calls from memory. Renaming the stored
// athlete is therefore not seen until setTeam starts over.
void TestACTeam::loadsOncePerTeam()
{
    const int id = athleteAged(20);
    ACTeamData data = teamOfIds(1, { id });
    data.ID = 77;
    ACTeam lineUp(&m_db, &m_book, data);
    // Takes the second word of the recorded display name as the stored last name.
    QCOMPARE(lineUp.athleteList(0).value(0).Nachname,
        m_names.value(QStringLiteral("aged%1").arg(m_generated)).section(' ', 1));

    Athlete changed;
    QVERIFY(m_db.getPerson(changed, id));
    changed.setNachname(QStringLiteral("Umbenannt"));
    QVERIFY(m_db.updateAthlete(changed));
    QVERIFY(lineUp.athleteList(0).value(0).Nachname != QStringLiteral("Umbenannt"));

    // Taking the team again forgets the loaded athletes.
    lineUp.setTeam(data);
    QCOMPARE(lineUp.athleteList(0).value(0).Nachname, QStringLiteral("Umbenannt"));
}

// Ages are year differences: albers, born 31 December 2011, counts 15 on 1 January 2026.
void TestACTeam::agesCountYearsOnly()
{
    ACTeam lineUp(&m_db, &m_book, team(1, { "albers" }));
    QCOMPARE(lineUp.getAges(0, QDate(2026, 1, 1)), QList<int> { 15 });

    // Born 31 December 2010: 16 on 1 January 2026 for the age classes.
    const int born = addAthlete("silvester", "Silke", "Silvester", m_westClub, QDate(2010, 12, 31), 2);
    ACTeam eve(&m_db, &m_book, teamOfIds(1, { born }));
    QList<Altersklasse> classes;
    eve.getAgeClasses(classes, QDate(2026, 1, 1), 0);
    QCOMPARE(classNumbers(classes), QList<int> { 2 });
    Altersklasse to15;
    to15.ageTo = 15;
    // exceedsAge holds when the age passes ageTo: 16 passes 15 but not 16.
    QVERIFY(eve.exceedsAge(to15, QDate(2026, 1, 1), 0));
    to15.ageTo = 16;
    QVERIFY(!eve.exceedsAge(to15, QDate(2026, 1, 1), 0));

    // Without a birth date the age is the year itself: no class fits by its own range.
    ACTeam undated(&m_db, &m_book, team(1, { "ohne" }));
    undated.getAgeClasses(classes, kDate, 0);
    QVERIFY(classes.isEmpty());
    // Two lines are expected: the athlete's name with the wrong year, then the missing common
    // class.
    QCOMPARE(undated.getAgeErrors(),
        line(name("ohne") + "   --- kein/falscher Jahrgang (Alter=2026)") + line("Keine gemeinsame Altersklasse"));
}

void TestACTeam::ageMessagesOutsideThreeToSeventy_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("message");
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << false;
    QTest::newRow("70") << 70 << false;
    QTest::newRow("71") << 71 << true;
}

void TestACTeam::ageMessagesOutsideThreeToSeventy()
{
    QFETCH(int, age);
    QFETCH(bool, message);
    // athleteAged(2) is born in 2024 and athleteAged(71) in 1955, both measured against kDate.
    const int id = athleteAged(age);
    ACTeam lineUp(&m_db, &m_book, teamOfIds(1, { id }));
    QList<Altersklasse> classes;
    lineUp.getAgeClasses(classes, kDate, 0);
    QCOMPARE(lineUp.getAgeErrors().contains(QStringLiteral("kein/falscher Jahrgang (Alter=%1)").arg(age)), message);
    // The athlete still takes part: 2 fits the first class, 70 and 71 the last.
    QCOMPARE(classNumbers(classes), QList<int> { age < 13 ? 1 : 3 });
}

// In discipline 6, the first row has a 15 and a 16 but only one allowance place, so only class 2
// remains. In the second row the single 15 is admitted, so classes 2 and 4 fit. Discipline 4's
// elite admits one athlete of 17 but not both 17 and 18. Its juniors admit two athletes of 10 to
// 12 but not three.
void TestACTeam::allowancesAdmitAsManyAsTheirCount_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QList<int>>("ages");
    QTest::addColumn<QList<int>>("classes");

    QTest::newRow("second athlete outside finds allowance used up")
        << 6 << QList<int> { 13, 14, 15, 16, 13, 14 } << QList<int> { 2 };
    QTest::newRow("one athlete outside admitted") << 6 << QList<int> { 13, 14, 15, 13, 14, 13 } << QList<int> { 2, 4 };
    QTest::newRow("one of 17 among elite") << 4 << QList<int> { 19, 20, 21, 17 } << QList<int> { 3 };
    QTest::newRow("two of 17 and 18 among elite") << 4 << QList<int> { 19, 20, 17, 18 } << QList<int> {};
    QTest::newRow("two of 12 among juniors") << 4 << QList<int> { 13, 14, 12, 11 } << QList<int> { 2 };
    QTest::newRow("three of 12 among juniors") << 4 << QList<int> { 13, 12, 12, 11 } << QList<int> {};
}

void TestACTeam::allowancesAdmitAsManyAsTheirCount()
{
    QFETCH(int, diszi);
    QFETCH(QList<int>, ages);
    QFETCH(QList<int>, classes);

    QList<int> ids;
    for (int age : ages)
        ids << athleteAged(age);
    ACTeam lineUp(&m_db, &m_book, teamOfIds(diszi, ids));
    QList<Altersklasse> possible;
    lineUp.getAgeClasses(possible, kDate, 0);
    QCOMPARE(classNumbers(possible), classes);
    // The only expected age error is the missing common class, and only when no class fits.
    QCOMPARE(lineUp.getAgeErrors(), classes.isEmpty() ? line("Keine gemeinsame Altersklasse") : QString());
}

// Ids 99990 and 99991 load no athlete, so no regular restricts the classes and no age error
// arises.
void TestACTeam::noRegularKeepsEveryClass()
{
    ACTeam lineUp(&m_db, &m_book, teamOfIds(4, { 99990, 99991 }));
    QList<Altersklasse> classes;
    lineUp.getAgeClasses(classes, kDate, 2);
    QCOMPARE(classNumbers(classes), (QList<int> { 1, 2, 3 }));
    QVERIFY(lineUp.getAgeErrors().isEmpty());
    // The allowances of discipline 4 come along untouched.
    QCOMPARE(classes.at(2).allowances.value(0).count, 1);
}

// The regulars aged 14 to 17 fit class 2 alone. The substitute of 30 fits no class with them, so
// with sel 2 nothing remains and the line-up is invalid. sel 0 and sel 1 still give class 2.
void TestACTeam::substituteMisfit()
{
    const QList<int> regulars { athleteAged(14), athleteAged(15), athleteAged(16), athleteAged(17) };
    const int old = athleteAged(30);
    // m_generated now names the athlete of 30, the one added last.
    const QString oldName = m_names.value(QStringLiteral("aged%1").arg(m_generated));
    ACTeam lineUp(&m_db, &m_book, teamOfIds(4, regulars, { old }));

    QList<Altersklasse> classes;
    lineUp.getAgeClasses(classes, kDate, 2);
    QVERIFY(classes.isEmpty());
    QCOMPARE(lineUp.getAgeErrors(),
        line("Ersatz: " + oldName + "   --- Keine gemeinsame Altersklasse")
            + line("nicht alle Kombinationen/Altersklassen mit Ersatzsportler möglich"));
    lineUp.getAgeClasses(classes, kDate, 0);
    QCOMPARE(classNumbers(classes), QList<int> { 2 });
    lineUp.getAgeClasses(classes, kDate, 1);
    QCOMPARE(classNumbers(classes), QList<int> { 2 });

    QVERIFY(!lineUp.isValid(kDate, 2));
    QVERIFY(lineUp.isValid(kDate, 0));
}

void TestACTeam::substituteFittingByAllowance()
{
    // Juniors admit two athletes of 10 to 12 in discipline 4; the substitute uses one of them.
    const QList<int> regulars { athleteAged(13), athleteAged(14), athleteAged(15), athleteAged(12) };
    ACTeam lineUp(&m_db, &m_book, teamOfIds(4, regulars, { athleteAged(11) }));
    QList<Altersklasse> classes;
    lineUp.getAgeClasses(classes, kDate, 2);
    QCOMPARE(classNumbers(classes), QList<int> { 2 });
    QVERIFY(lineUp.getAgeErrors().isEmpty());
    // Both allowance places are taken now: one by a regular athlete, one by the substitute.
    QCOMPARE(classes.first().allowances.value(0).count, 0);
}

// The stored class is kept while it is possible; otherwise the first possible class is taken. With
// none, the class is 0 and the name empty. The gender chooses the name form, as "Elite Männer"
// shows.
void TestACTeam::ageClassAndName_data()
{
    QTest::addColumn<int>("storedClass");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QStringList>("athletes");
    QTest::addColumn<int>("expectedClass");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("stored class possible") << 3 << 2 << QStringList { "exot" } << 3 << "Elite Frauen";
    QTest::newRow("male name") << 3 << 1 << QStringList { "mann" } << 3 << "Elite Männer";
    // meier, 16 at kDate, does not fit stored class 1 and gets class 2 instead.
    QTest::newRow("first possible instead") << 1 << 2 << QStringList { "meier" } << 2 << "Juniorinnen";
    // meier at 16 and exot at 36 share no class.
    QTest::newRow("none possible") << 1 << 2 << QStringList { "meier", "exot" } << 0 << "";
}

void TestACTeam::ageClassAndName()
{
    QFETCH(int, storedClass);
    QFETCH(int, gender);
    QFETCH(QStringList, athletes);
    QFETCH(int, expectedClass);
    QFETCH(QString, expectedName);

    // Discipline 2 needs two athletes; the age classes do not care.
    ACTeam lineUp(&m_db, &m_book, team(2, athletes, {}, QStringLiteral("Team"), storedClass, gender));
    QCOMPARE(lineUp.getAgeClass(kDate, 0), expectedClass);
    QCOMPARE(lineUp.getAgeClassName(kDate, 0), expectedName);

    // The choices must hold the returned class under the same name.
    QList<TuvoDBString> choices;
    lineUp.getAgeClassChoices(choices, kDate, 0);
    if (expectedClass == 0) {
        QVERIFY(choices.isEmpty());
    } else {
        QVERIFY(!choices.isEmpty());
        bool found = false;
        for (const TuvoDBString &choice : choices)
            found = found || (choice.id() == expectedClass && choice.text() == expectedName);
        QVERIFY(found);
    }
}

void TestACTeam::cacheKeepsMessagesForSameDate()
{
    ACTeam lineUp(&m_db, &m_book, team(1, { "ohne" }));
    QList<Altersklasse> classes;
    // An invalid birth year gives the year itself as the age, so the message carries the date's
    // year.
    lineUp.getAgeClasses(classes, kDate, 0);
    const QString first = lineUp.getAgeErrors();
    QVERIFY(first.contains(QStringLiteral("Alter=2026")));
    lineUp.getAgeClasses(classes, kDate, 0);
    QCOMPARE(lineUp.getAgeErrors(), first);
    // Another date computes again; setTeam drops the messages.
    lineUp.getAgeClasses(classes, QDate(2030, 1, 1), 0);
    QVERIFY(lineUp.getAgeErrors().contains(QStringLiteral("Alter=2030")));
    lineUp.setTeam(team(1, { "mann" }));
    QVERIFY(lineUp.getAgeErrors().isEmpty());
    QVERIFY(lineUp.getErrors().isEmpty());
}

// Without a rule book, no class is found and the only age error names the missing database.
// getDisciName is empty and isValid fails. The same team with the book is valid, and discipline 1
// has a name.
void TestACTeam::withoutRuleBook()
{
    ACTeam lineUp(&m_db, nullptr, team(1, { "mann" }, {}, QStringLiteral("Team"), 3));
    QList<Altersklasse> classes;
    lineUp.getAgeClasses(classes, kDate, 0);
    QVERIFY(classes.isEmpty());
    QCOMPARE(lineUp.getAgeErrors(), line("no Reglement-Database"));
    QVERIFY(lineUp.getDisciName().isEmpty());
    QVERIFY(!lineUp.isValid(kDate, 0));

    ACTeam withBook(&m_db, &m_book, team(1, { "mann" }, {}, QStringLiteral("Team"), 3));
    QCOMPARE(withBook.getDisciName(), QStringLiteral("1er Kunstrad"));
    QVERIFY(withBook.isValid(kDate, 0));
}

// The expected values depend on order. 1 and 1 give 1, 1 and 2 give 3, a 0 before a 1 gives 1 but
// a 0 after it gives 3, and no athlete gives 0.
void TestACTeam::gender_data()
{
    QTest::addColumn<QStringList>("athletes");
    QTest::addColumn<int>("gender");
    QTest::newRow("1, 1") << QStringList { "mann", "ohne" } << 1;
    QTest::newRow("1, 2") << QStringList { "mann", "meier" } << 3;
    QTest::newRow("0, 1") << QStringList { "neutral", "mann" } << 1;
    QTest::newRow("1, 0") << QStringList { "mann", "neutral" } << 3;
    QTest::newRow("nobody") << QStringList {} << 0;
}

void TestACTeam::gender()
{
    QFETCH(QStringList, athletes);
    QFETCH(int, gender);
    // All rows share the fixture file, so "neutral" is inserted only by the first row that runs.
    if (!m_ids.contains(QStringLiteral("neutral")))
        QVERIFY(addAthlete("neutral", "Nele", "Neutral", m_westClub, QDate(2000, 1, 1), 0) > 0);
    ACTeam lineUp(&m_db, &m_book, team(2, athletes));
    QCOMPARE(lineUp.getGender(0), gender);
}

void TestACTeam::checkTeamMessages_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QStringList>("regulars");
    QTest::addColumn<QStringList>("substitutes");
    QTest::addColumn<QString>("teamName");
    QTest::addColumn<int>("sel");
    QTest::addColumn<QString>("errors");

    // A doubled regular is reported under the regulars' heading. A substitute who is also a
    // regular passes with sel 0 and is reported with sel 2. A one-athlete team without a name gets
    // only the name message with sel 1. Discipline 0 reports faulty regulars and the missing
    // discipline.
    const QStringList four { "meier", "albers", "zander", "kurz" };
    QTest::newRow("valid") << 4 << four << QStringList {} << "Team" << 2 << "";
    QTest::newRow("athlete twice") << 4 << QStringList { "meier", "meier", "zander", "kurz" } << QStringList {}
                                   << "Team" << 0
                                   << line("Stammsportler sind fehlerhaft")
            + line(name("meier") + "   --- mehrfach enthalten");
    QTest::newRow("substitute among regulars, regulars asked")
        << 4 << four << QStringList { "meier" } << "Team" << 0 << "";
    QTest::newRow("substitute among regulars")
        << 4 << four << QStringList { "meier" } << "Team" << 2
        << line("Ersatzsportler sind fehlerhaft") + line(name("meier") + "   --- mehrfach enthalten");
    QTest::newRow("too few, no name") << 4 << QStringList { "meier" } << QStringList {} << "" << 1
                                      << line("Das Team MUSS einen Namen haben");
    QTest::newRow("no discipline") << 0 << QStringList {} << QStringList {} << "Team" << 0
                                   << line("Stammsportler sind fehlerhaft") + line("Keine/ungültige Disziplin");
}

void TestACTeam::checkTeamMessages()
{
    QFETCH(int, diszi);
    QFETCH(QStringList, regulars);
    QFETCH(QStringList, substitutes);
    QFETCH(QString, teamName);
    QFETCH(int, sel);
    QFETCH(QString, errors);

    ACTeam lineUp(&m_db, &m_book, team(diszi, regulars, substitutes, teamName));
    lineUp.checkTeam(sel);
    QCOMPARE(lineUp.getTeamErrors(), errors);
}

void TestACTeam::setTeamIdOfMissingTeam()
{
    // Id 4711 names no stored team. setTeamId keeps failing until a team with that id exists, then
    // loads its name and athletes.
    ACTeam missing(&m_db, &m_book, 4711);
    QCOMPARE(missing.getTeamData().checkFlags, 0x0F);
    QVERIFY(!missing.setTeamId(4711));
    QVERIFY(missing.athleteList(2).isEmpty());

    ACTeamData stored = team(1, { "mann" }, {}, QStringLiteral("Einzel"), 3, 1);
    QVERIFY(m_db.insertTeam(stored) > 0);
    QVERIFY(missing.setTeamId(stored.ID));
    QCOMPARE(missing.getTeamData().Name, QStringLiteral("Einzel"));
    QCOMPARE(missing.getAthleteNames(0), QStringList { name("mann") });
}

void TestACTeam::heldFileIsNoMissingAthleteOrTeam()
{
    announceSqlFailures();
    ACTeamData stored = team(2, { "meier", "albers" }, {}, QStringLiteral("Gehalten"));
    QVERIFY(m_db.insertTeam(stored) > 0);
    ACTeam lineUp(&m_db, &m_book, stored);
    ACTeam byId(&m_db, &m_book, 0);
    {
        // While this lock is held, both the athlete load and setTeamId fail. The lock is released
        // at the end of the block, before the retries below.
        ExclusiveLock lock(m_db.fileName());
        QVERIFY(lock.held);
        QVERIFY(lineUp.athleteList(0).isEmpty());
        QVERIFY(!byId.setTeamId(stored.ID));
    }
    // Not read is not missing: the line-up says it is incomplete, and its check does not pass.
    QVERIFY(lineUp.readFailed());
    QVERIFY2(!lineUp.getLoadMessages().contains(QStringLiteral("nicht in der Datenbank")),
        qPrintable(lineUp.getLoadMessages()));
    // Places 1 and 2 are reported, each with the in-use text instead of a missing-athlete message.
    QCOMPARE(lineUp.getLoadMessages(),
        line(QStringLiteral("Sportler Nummer 1 konnte nicht gelesen werden: ") + TuvoDB::inUseText())
            + line(QStringLiteral("Sportler Nummer 2 konnte nicht gelesen werden: ") + TuvoDB::inUseText()));
    QVERIFY(!lineUp.isValid(kDate, 0));
    QVERIFY(byId.readFailed());
    byId.checkTeam(0);
    QVERIFY2(
        byId.getTeamErrors().contains(QStringLiteral("Das Team konnte nicht gelesen werden: ") + TuvoDB::inUseText()),
        qPrintable(byId.getTeamErrors()));

    // Once the file is free, the athletes are read at their next use, and the team when asked again.
    QCOMPARE(lineUp.getAthleteNames(0), QStringList({ name("meier"), name("albers") }));
    QVERIFY(!lineUp.readFailed());
    QVERIFY(lineUp.getLoadMessages().isEmpty());
    QVERIFY(byId.setTeamId(stored.ID));
    QVERIFY(!byId.readFailed());
    QCOMPARE(byId.getTeamData().Name, QStringLiteral("Gehalten"));
}

// The competitor names meier and albers and points at the stored team. Those two become the
// regulars, and zander, who is only in the stored team, becomes the substitute. The stored name
// wins over the competitor's name.
void TestACTeam::competitorCompletedFromStoredTeam()
{
    ACTeamData stored = team(4, { "meier", "albers", "zander" }, {}, QStringLiteral("Gespeichert"));
    QVERIFY(m_db.insertTeam(stored) > 0);

    ACCompetitorData competitor;
    QVERIFY(competitor.setAthlete(0, m_ids.value("meier")));
    QVERIFY(competitor.setAthlete(1, m_ids.value("albers")));
    competitor.team.ID = stored.ID;
    competitor.setName(QStringLiteral("Bogenname"));
    ACTeam lineUp(&m_db, &m_book, competitor);

    QCOMPARE(lineUp.getTeamData().substitutes, QList<int> { m_ids.value("zander") });
    QCOMPARE(lineUp.getTeamData().Name, QStringLiteral("Gespeichert"));
    QCOMPARE(lineUp.getAthleteIds(0), (QList<int> { m_ids.value("meier"), m_ids.value("albers") }));
}

// Without a team name, the line-up takes the competitor's own name and has no substitutes.
void TestACTeam::competitorWithoutTeamTakesSheetName()
{
    ACCompetitorData competitor;
    QVERIFY(competitor.setAthlete(0, m_ids.value("mann")));
    competitor.team.Name.clear();
    competitor.name = QStringLiteral("Bogenname");
    ACTeam lineUp(&m_db, &m_book, competitor);
    QCOMPARE(lineUp.getTeamData().Name, QStringLiteral("Bogenname"));
    QVERIFY(lineUp.getTeamData().substitutes.isEmpty());
}

// Clubs come in order of first appearance without duplicates: meier ost, zander west, berg west
// and albers ost give ost, then west. Nations GER, GER, AUT and GER give "GER / AUT" for both
// getText(1) and getText(2).
void TestACTeam::textsForForms()
{
    ACTeam lineUp(&m_db, &m_book, team(4, { "meier", "zander", "berg", "albers" }, {}, QStringLiteral("Vierer")));
    QCOMPARE(lineUp.getClubIds(2), (QList<int> { m_ostClub, m_westClub }));
    QVERIFY(lineUp.isStartgemeinschaft());
    QCOMPARE(lineUp.getText(1), QStringLiteral("GER / AUT"));
    QCOMPARE(lineUp.getText(2), QStringLiteral("GER / AUT"));
    QCOMPARE(lineUp.getText(3), QStringLiteral("RSV Ost 1 / RC West"));
    QCOMPARE(lineUp.getText(4), QStringLiteral("BAY / BAD"));
    QCOMPARE(lineUp.getText(9), QStringLiteral("Vierer"));

    ACTeam german(&m_db, &m_book, team(2, { "meier", "albers" }));
    QVERIFY(!german.isStartgemeinschaft());
    // For a line-up of one nation, getText(2) gives the long name: "Germany", or "Exotistan" from
    // the Nations row.
    QCOMPARE(german.getText(2), QStringLiteral("Germany"));
    ACTeam exotic(&m_db, &m_book, team(1, { "exot" }));
    QCOMPARE(exotic.getText(2), QStringLiteral("Exotistan"));
}

// getAthleteNames(1) gives the substitutes and getAthleteNames(2) gives the regulars followed by
// the substitute in parentheses. getAthleteNames(3) gives nothing. The ages are 2026 minus 2010,
// 2011, 2012, 2013 and 2000.
void TestACTeam::namesAndAges()
{
    ACTeam lineUp(&m_db, &m_book, team(4, { "meier", "albers", "zander", "kurz" }, { "mann" }));
    QCOMPARE(lineUp.getAthleteNames(1), QStringList { name("mann") });
    const QStringList both = lineUp.getAthleteNames(2);
    QCOMPARE(both.size(), 5);
    QCOMPARE(both.first(), name("meier"));
    QCOMPARE(both.last(), "( " + name("mann") + " )");
    QVERIFY(lineUp.getAthleteNames(3).isEmpty());
    QCOMPARE(lineUp.getAges(2, kDate), (QList<int> { 16, 15, 14, 13, 26 }));

    TuvoDBList<ExpandedAthlete> upper;
    // With true, the copies carry upper-case last names while the club name keeps its case.
    // athleteList keeps the stored spelling.
    lineUp.getAthletes(upper, 0, true);
    QCOMPARE(upper.first().Nachname, QStringLiteral("MEIER"));
    QCOMPARE(upper.first().clubName, QStringLiteral("RSV Ost 1"));
    QCOMPARE(lineUp.athleteList(0).first().Nachname, QStringLiteral("Meier"));
}

// One club yields its logo at 1 and nothing at 4. Two clubs yield no picture at 1 or 2. The exotic
// athlete yields the blue federation icon at 2 and the green nation icon at 3.
void TestACTeam::images()
{
    ACTeam ost(&m_db, &m_book, team(2, { "meier", "albers" }));
    const QImage logo = ost.getImage(1);
    QCOMPARE(logo.size(), QSize(20, 10));
    QVERIFY(ost.getImage(4).isNull());

    ACTeam mixed(&m_db, &m_book, team(2, { "meier", "zander" }));
    QVERIFY(mixed.getImage(1).isNull());
    QVERIFY(mixed.getImage(2).isNull());

    ACTeam exotic(&m_db, &m_book, team(1, { "exot" }));
    QCOMPARE(exotic.getImage(2).size(), QSize(8, 6));
    QCOMPARE(exotic.getImage(2).pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(exotic.getImage(3).pixelColor(0, 0), QColor(Qt::green));
}

// Order matters here. The German athletes, alone or with the Austrian, yield DE. dupont alone
// yields FR from his chosen language, but yields nothing next to meier. The Hungarian, with no
// pack, before meier yields DE; after him, the result is nothing.
void TestACTeam::preferredLanguage_data()
{
    QTest::addColumn<QStringList>("athletes");
    QTest::addColumn<QString>("code");
    QTest::newRow("all German") << QStringList { "meier", "albers" } << "DE";
    QTest::newRow("Austrian speaks German") << QStringList { "meier", "berg" } << "DE";
    QTest::newRow("chosen language differs") << QStringList { "meier", "dupont" } << "";
    QTest::newRow("chosen language alone") << QStringList { "dupont" } << "FR";
    QTest::newRow("no pack first, then German") << QStringList { "kis", "meier" } << "DE";
    QTest::newRow("German, then no pack") << QStringList { "meier", "kis" } << "";
}

void TestACTeam::preferredLanguage()
{
    QFETCH(QStringList, athletes);
    QFETCH(QString, code);

    // Each row writes both packs again into the same folder and scans it again.
    const QString packs = m_dir.filePath(QStringLiteral("packs"));
    QString error;
    QVERIFY2(writeLanguagePack(packs + QStringLiteral("/DE"), QDate(2022, 1, 1), &error), qPrintable(error));
    QVERIFY2(writeLanguagePack(packs + QStringLiteral("/FR"), QDate(2022, 1, 1), &error), qPrintable(error));
    // lang.txt names the pack "Francais", the language stored for dupont.
    QFile name(packs + QStringLiteral("/FR/lang.txt"));
    QVERIFY(name.open(QIODevice::WriteOnly | QIODevice::Truncate));
    name.write("Francais\n");
    name.close();
    LanguageRegistry::instance().scanFolder(packs);

    ACTeam lineUp(&m_db, &m_book, team(2, athletes));
    QCOMPARE(lineUp.preferredLanguage(2).code, code);
}

ZELMO_TEST_MAIN(TestACTeam)
#include "tst_ACTeam.moc"
