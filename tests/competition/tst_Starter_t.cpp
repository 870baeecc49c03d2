/*
 * Checks that ACCompetitorData converts to the fixed-layout Starter_t record and back, and that a
 * sheet compares equal to a record. ownSheet builds a sheet with most fields set, and zeroStarter
 * gives an all-zero record, so any field a conversion leaves unwritten has a known value. Most
 * tests run toStarter, the Starter_t constructor or operator== against these two. The last test
 * does the same for the team part alone, through ACTeamData::fromStarter and toStarter.
 */
#include "ZelmoTest.h"

#include "competition/ACCompetitorData.h"
#include "competition/Starter_t.h"
#include "db/TuvoUtil.h"

#include <cstring>

// Used for expected athlete lists, written in parentheses so the braces' commas stay inside one
// QCOMPARE argument.
typedef QList<int> IdList;

namespace {

// A sheet of its own (no team), so its name and its team name agree.
ACCompetitorData ownSheet()
{
    ACCompetitorData sheet;
    sheet.ID = 14;
    sheet.clubID = -3;
    sheet.setName(QStringLiteral("Kür Müller"));
    // Only slots 0 and 1 hold athletes; sheetToStarter expects s2 to s5 to come out zero.
    sheet.setAthlete(0, 21);
    sheet.setAthlete(1, 22);
    // The record has no place for substitutes, so the round-trip and comparison tests clear this
    // first.
    sheet.team.substitutes = { 23 };
    sheet.setGender(2);
    sheet.setAgeClass(3);
    sheet.setGiven(4711);
    sheet.team.bestValue = 6543;
    sheet.team.bestDate = QDate(2019, 5, 3);
    sheet.setPbPlace(QStringLiteral("Bad Säckingen"));
    sheet.setFigure(0, QStringLiteral("2001a"));
    // Figure slots 1 to 3 and 5 onward stay empty, which sheetToStarter checks on u1 and u29.
    sheet.setFigure(4, QStringLiteral("2101aa"));
    sheet.startNumber = 8;
    return sheet;
}

Starter_t zeroStarter()
{
    Starter_t starter;
    // Zeroing the whole object, padding included, is what lets roundTripKeepsTheSheet compare two
    // records byte for byte.
    std::memset(&starter, 0, sizeof starter);
    return starter;
}

} // namespace

class TestStarter_t : public QObject
{
    Q_OBJECT

private slots:
    void fieldAccessorsMapTheNamedFields();
    void sheetToStarter();
    void teamNameAndLowBitsGoIntoOlderRecord();
    void longTextsAreCut();
    void longUmlautTextsAreCutOnCharacters();
    void starterToSheet();
    void latin1NamesAreDecoded();
    void roundTripKeepsTheSheet();
    void comparisonWithStarter_data();
    void comparisonWithStarter();
    void teamFromStarterKeepsItsId();
};

void TestStarter_t::fieldAccessorsMapTheNamedFields()
{
    Starter_t starter = zeroStarter();
    // athlete(n) and figure(n) return writable references into the numbered fields s<n> and u<n>,
    // checked here on s3 and u27.
    starter.athlete(3) = 99;
    QCOMPARE(starter.s3, 99);
    std::strcpy(starter.figure(27), "1001a");
    QCOMPARE(QByteArray(starter.u27), QByteArray("1001a"));
    // The const overload must reach the same field.
    QCOMPARE(static_cast<const Starter_t &>(starter).athlete(3), 99);
}

void TestStarter_t::sheetToStarter()
{
    const ACCompetitorData sheet = ownSheet();
    Starter_t starter;
    std::memset(&starter, 0x5A, sizeof starter); // everything must be written over
    sheet.toStarter(starter);

    QCOMPARE(starter.ID, 14);
    QCOMPARE(starter.Verein, -3);
    QCOMPARE(QString::fromUtf8(starter.WbName), QStringLiteral("Kür Müller"));
    QCOMPARE(starter.s0, 21);
    QCOMPARE(starter.s1, 22);
    // With the 0x5A fill, a zero sum shows that every unused athlete slot was written as 0.
    QCOMPARE(starter.s2 + starter.s3 + starter.s4 + starter.s5, 0);
    // The stored checksum is the figure list's checksum cast to a signed 32-bit value.
    QCOMPARE(starter.Prufsumme, static_cast<int32_t>(sheet.figures.checksum()));
    QCOMPARE(qint64(starter.PbDatum), dateToSeconds(QDate(2019, 5, 3)));
    QCOMPARE(QString::fromUtf8(starter.PbOrt), QStringLiteral("Bad Säckingen"));
    QCOMPARE(starter.m_w, 2);
    QCOMPARE(starter.Diszi, 2);
    QCOMPARE(starter.AK, 3);
    QCOMPARE(int(starter.Bestleistung), 6543);
    QCOMPARE(int(starter.aufgestellt), 4711);
    QCOMPARE(QByteArray(starter.u0), QByteArray("2001a"));
    QCOMPARE(QByteArray(starter.u4), QByteArray("2101aa"));
    // Empty figure slots come out as empty C strings, not as the 0x5A fill.
    QCOMPARE(QByteArray(starter.u1), QByteArray());
    QCOMPARE(QByteArray(starter.u29), QByteArray());
    QCOMPARE(starter.checkErrors, 0u);
    QCOMPARE(starter.checkDone, 0u);
    QCOMPARE(starter.Startnummer, 8);
    // A sheet without a team writes team ID 0.
    QCOMPARE(starter.teamID, 0);
}

void TestStarter_t::teamNameAndLowBitsGoIntoOlderRecord()
{
    ACCompetitorData sheet = ownSheet();
    sheet.team.ID = 5;
    sheet.team.Name = QStringLiteral("Die Zwei");
    sheet.setName(QStringLiteral("Kür 2024"));
    // The record keeps only the low bits of the given value: 65536 + 1234 comes back as 1234.
    sheet.setGiven(65536 + 1234);
    Starter_t starter = zeroStarter();
    sheet.toStarter(starter);
    // With a team set, the record's name field takes the team name, not the sheet name.
    QCOMPARE(QString::fromUtf8(starter.WbName), QStringLiteral("Die Zwei"));
    QCOMPARE(int(starter.aufgestellt), 1234);
    QCOMPARE(starter.teamID, 5);
}

void TestStarter_t::longTextsAreCut()
{
    ACCompetitorData sheet;
    sheet.setName(QString(80, QLatin1Char('n')));
    sheet.setPbPlace(QString(40, QLatin1Char('p')));
    Starter_t starter = zeroStarter();
    sheet.toStarter(starter);
    // The name field holds at most 63 bytes and the place at most 31, each followed by its
    // terminator.
    QCOMPARE(qstrlen(starter.WbName), 63u);
    QCOMPARE(qstrlen(starter.PbOrt), 31u);
}

void TestStarter_t::longUmlautTextsAreCutOnCharacters()
{
    // 63 and 31 bytes end inside an "ü" (two bytes each): the whole character goes.
    const QString name = QString(30, QChar(0x00FC)) + QStringLiteral(" Jürgen Müller-Lüdenscheidt");
    // Worked numbers: the name is 30 "ü" (60 bytes), then " J" (62), then "ü" at bytes 63 and 64,
    // so the cut keeps 62 bytes, which is 32 characters. The place is "Bx" plus 14 "ü" in 30
    // bytes, which is 16 characters.
    const QString place = QStringLiteral("Bx") + QString(20, QChar(0x00FC));
    ACCompetitorData sheet;
    sheet.setName(name);
    sheet.setPbPlace(place);
    Starter_t starter = zeroStarter();
    sheet.toStarter(starter);
    QCOMPARE(qstrlen(starter.WbName), 62u);
    QCOMPARE(qstrlen(starter.PbOrt), 30u);
    const ACCompetitorData back(starter);
    QCOMPARE(back.name, name.left(32));
    QCOMPARE(back.team.bestPlace, place.left(16));
}

void TestStarter_t::starterToSheet()
{
    Starter_t starter = zeroStarter();
    starter.ID = 31;
    starter.Verein = 4;
    std::strcpy(starter.WbName, "Kür \"X\"");
    // Zero athlete slots are skipped on reading, so s1 and s3 become the list {41, 42}.
    starter.s0 = 0;
    starter.s1 = 41;
    starter.s2 = 0;
    starter.s3 = 42;
    starter.PbDatum = static_cast<int32_t>(dateToSeconds(QDate(2001, 9, 30)));
    std::strcpy(starter.PbOrt, "Gera");
    starter.m_w = 1;
    starter.Diszi = 2;
    starter.AK = 5;
    starter.Bestleistung = 777;
    starter.aufgestellt = 888;
    std::strcpy(starter.u0, "2001a");
    std::strcpy(starter.u1, "1001a"); // another discipline: the list refuses it
    std::strcpy(starter.u2, "2002a");
    starter.Startnummer = 17;
    starter.teamID = 9;

    const ACCompetitorData sheet(starter);
    QCOMPARE(sheet.ID, 31);
    QCOMPARE(sheet.clubID, 4);
    // The sheet name gets double quotes turned into single quotes, while the team name keeps the
    // text as stored.
    QCOMPARE(sheet.name, QStringLiteral("Kür 'X'"));
    QCOMPARE(sheet.team.Name, QStringLiteral("Kür \"X\""));
    QCOMPARE(sheet.team.athletes, (IdList { 41, 42 }));
    QCOMPARE(sheet.team.bestDate, QDate(2001, 9, 30));
    QCOMPARE(sheet.team.bestPlace, QStringLiteral("Gera"));
    QCOMPARE(sheet.getGender(), 1);
    QCOMPARE(sheet.getAgeClass(), 5);
    QCOMPARE(sheet.team.diszi, 2);
    QCOMPARE(int(sheet.team.bestValue), 777);
    QCOMPARE(sheet.given, 888);
    QCOMPARE(sheet.getFigure(0), QStringLiteral("2001a"));
    // The refused figure leaves slot 1 empty, and the next figure stays at index 2 rather than
    // moving up.
    QVERIFY(sheet.getFigure(1).isEmpty());
    QCOMPARE(sheet.getFigure(2), QStringLiteral("2002a"));
    QCOMPARE(sheet.startNumber, 17);
    QCOMPARE(sheet.team.ID, 9);
    // A refused figure does not set the sheet's database error.
    QCOMPARE(sheet.dbError, 0);
}

void TestStarter_t::latin1NamesAreDecoded()
{
    Starter_t starter = zeroStarter();
    std::strcpy(starter.WbName, "M\xfcller"); // ISO-8859-1, not valid UTF-8
    std::strcpy(starter.PbOrt, "K\xf6ln");
    const ACCompetitorData sheet(starter);
    // Bytes that are not valid UTF-8 are read as ISO-8859-1.
    QCOMPARE(sheet.name, QStringLiteral("Müller"));
    QCOMPARE(sheet.team.bestPlace, QStringLiteral("Köln"));
}

void TestStarter_t::roundTripKeepsTheSheet()
{
    ACCompetitorData sheet = ownSheet();
    sheet.team.substitutes.clear(); // the older record has no substitutes
    Starter_t starter = zeroStarter();
    sheet.toStarter(starter);
    const ACCompetitorData back(starter);
    // The sheet must match both the sheet read back and the record it was written into.
    QVERIFY(back == sheet);
    QVERIFY(sheet == starter);

    Starter_t again = zeroStarter();
    back.toStarter(again);
    // Both records start from zeroStarter, so a byte compare shows that writing the read-back
    // sheet gives the same bytes.
    QCOMPARE(std::memcmp(&starter, &again, sizeof starter), 0);
}

void TestStarter_t::comparisonWithStarter_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");
    // Rows whose change does not break equality are a zero checksum, swapped athletes and a
    // changed personal best. Every other field tried must make the comparison fail.
    QTest::newRow("unchanged") << QString() << true;
    QTest::newRow("no checksum") << QStringLiteral("Prufsumme0") << true;
    QTest::newRow("club") << QStringLiteral("Verein") << false;
    QTest::newRow("athlete") << QStringLiteral("s1") << false;
    QTest::newRow("athlete order") << QStringLiteral("swap") << true;
    QTest::newRow("discipline") << QStringLiteral("Diszi") << false;
    QTest::newRow("declared points") << QStringLiteral("aufgestellt") << false;
    QTest::newRow("exercise") << QStringLiteral("u3") << false;
    QTest::newRow("name") << QStringLiteral("WbName") << false;
    QTest::newRow("start number") << QStringLiteral("Startnummer") << false;
    QTest::newRow("checksum") << QStringLiteral("Prufsumme") << false;
    QTest::newRow("ID") << QStringLiteral("ID") << false;
    QTest::newRow("personal best is not compared") << QStringLiteral("Bestleistung") << true;
}

void TestStarter_t::comparisonWithStarter()
{
    QFETCH(QString, change);
    QFETCH(bool, equal);
    ACCompetitorData sheet = ownSheet();
    sheet.team.substitutes.clear();
    Starter_t starter = zeroStarter();
    sheet.toStarter(starter);

    // Each change is applied to a record that matched the sheet; the empty change of the
    // "unchanged" row leaves it as it is.
    if (change == QLatin1String("Prufsumme0"))
        starter.Prufsumme = 0;
    else if (change == QLatin1String("Verein"))
        starter.Verein = 99;
    else if (change == QLatin1String("s1"))
        starter.s1 = 99;
    else if (change == QLatin1String("swap"))
        std::swap(starter.s0, starter.s1);
    else if (change == QLatin1String("Diszi"))
        starter.Diszi = 4;
    else if (change == QLatin1String("aufgestellt"))
        starter.aufgestellt = 1;
    else if (change == QLatin1String("u3"))
        std::strcpy(starter.u3, "2002a");
    else if (change == QLatin1String("WbName"))
        std::strcpy(starter.WbName, "Anders");
    else if (change == QLatin1String("Startnummer"))
        starter.Startnummer = 1;
    else if (change == QLatin1String("Prufsumme"))
        starter.Prufsumme = 1;
    else if (change == QLatin1String("ID"))
        starter.ID = 1;
    else if (change == QLatin1String("Bestleistung"))
        starter.Bestleistung = 1;

    QCOMPARE(sheet == starter, equal);
}

void TestStarter_t::teamFromStarterKeepsItsId()
{
    // s1 stays zero, so the athletes read are {5, 6}; the gap is dropped.
    Starter_t starter = zeroStarter();
    starter.s0 = 5;
    starter.s2 = 6;
    starter.Diszi = 2;
    std::strcpy(starter.WbName, "  Paar   eins ");
    starter.teamID = 12;

    ACTeamData team;
    team.ID = 3;
    team.substitutes = { 9 };
    team.Email = QStringLiteral("a@b.de");
    // fromStarter keeps the team's own ID, clears substitutes and e-mail, and collapses runs of
    // blanks in the name, so "  Paar   eins " becomes "Paar eins".
    team.fromStarter(starter);
    QCOMPARE(team.ID, 3);
    QCOMPARE(team.athletes, (IdList { 5, 6 }));
    QVERIFY(team.substitutes.isEmpty());
    QVERIFY(team.Email.isEmpty());
    QCOMPARE(team.Name, QStringLiteral("Paar eins"));
    QCOMPARE(team.diszi, 2);
    QVERIFY(!team.bestDate.isValid());

    Starter_t out = zeroStarter();
    out.s4 = 77;
    // toStarter writes the athletes packed from s0 and zeroes the slots after them, so the 77 in
    // s4 is gone; the invalid best date is written as 0.
    team.toStarter(out);
    QCOMPARE(out.s0, 5);
    QCOMPARE(out.s1, 6);
    QCOMPARE(out.s4, 0);
    QCOMPARE(out.PbDatum, 0);
    QCOMPARE(QByteArray(out.WbName), QByteArray("Paar eins"));
    QCOMPARE(out.teamID, 0); // the team part does not write the team ID
}

ZELMO_TEST_MAIN(TestStarter_t)
#include "tst_Starter_t.moc"
