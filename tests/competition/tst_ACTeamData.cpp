/*
 * Unit tests for ACTeamData, the team record of the competition module. The tests cover the
 * line-up limits per discipline, the flags that check() sets, list maintenance, equality and
 * similarity, and lookups in a TuvoDBList. They also cover the SQL statements built for the Teams
 * table and full round trips through a temporary database. The upgrade tests add missing columns
 * to older table layouts. Each database test opens its own TempDatabase, creates the table first
 * and only then inserts, selects, updates or deletes.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"

#include "competition/ACTeamData.h"
#include "db/TuvoUtil.h"
#include "helper_TempDatabase.h"

typedef QList<int> IdList;

namespace {

// Builds a team from the fields the tests vary; the defaults give every team the name "Team" and
// age class 3, so two teams built with defaults differ only in discipline and line-up.
ACTeamData makeTeam(DISZIPLINART diszi, const IdList &regulars, const IdList &substitutes = IdList(),
    const QString &name = QStringLiteral("Team"), AK ak = 3)
{
    ACTeamData team;
    team.diszi = diszi;
    team.athletes = regulars;
    team.substitutes = substitutes;
    team.Name = name;
    team.ak = ak;
    return team;
}

} // namespace

class TestACTeamData : public QObject
{
    Q_OBJECT

private slots:
    void limitsFollowTheDiscipline_data();
    void limitsFollowTheDiscipline();
    void checkSetsFlags_data();
    void checkSetsFlags();
    void clearKeepsErrorCodeAndStatement();
    void nameIsSimplified_data();
    void nameIsSimplified();
    void listMaintenance();
    void equalityIgnoresTrailingEmptyPlacesButNotOrder();
    void teamEqualityComparesPersonalBestAndEmail();
    void similarity_data();
    void similarity();
    void listLookupsUseAthletes();
    void statementOfNewTeam();
    void tableRoundTrip();
    void readingClosesGapsAndMovesSubstitutes();
    void filterConditions();
    void selectByIdNeedsExactlyOneRow();
    void updateAndDelete();
    void upgradeAddsMissingColumns_data();
    void upgradeAddsMissingColumns();
    void upgradeReportsAnyFailedStatement();
    void upgradeOfMissingTableFails();
};

// Each row gives a discipline and the expected athlete count, which is both the minimum and the
// maximum, plus the substitute limit. Disciplines 0, 3 and 9 all fall back to one athlete and no
// substitutes; 4 and 5 allow four plus one, 6 and 7 six plus two.
void TestACTeamData::limitsFollowTheDiscipline_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("athletes");
    QTest::addColumn<int>("substitutes");
    QTest::newRow("none") << 0 << 1 << 0;
    QTest::newRow("1er") << 1 << 1 << 0;
    QTest::newRow("2er") << 2 << 2 << 0;
    QTest::newRow("3") << 3 << 1 << 0;
    QTest::newRow("4er") << 4 << 4 << 1;
    QTest::newRow("4er Einrad") << 5 << 4 << 1;
    QTest::newRow("6er") << 6 << 6 << 2;
    QTest::newRow("6er Einrad") << 7 << 6 << 2;
    QTest::newRow("unknown") << 9 << 1 << 0;
}

void TestACTeamData::limitsFollowTheDiscipline()
{
    QFETCH(int, diszi);
    QFETCH(int, athletes);
    QFETCH(int, substitutes);
    ACTeamData team;
    team.diszi = diszi;
    QCOMPARE(team.minAthletes(), athletes);
    QCOMPARE(team.maxAthletes(), athletes);
    QCOMPARE(team.maxSubstitutes(), substitutes);
}

// The expected flag values follow the rows: every fault in the regular line-up (wrong count, gap,
// duplicate) gives 0x01, and every substitute fault gives 0x10. A missing name together with a
// missing age class gives 0x06, and a missing discipline gives 0x08. The empty record gives 0x0F,
// the four lower flags together; 0x10 is absent there because an empty substitute list breaks no
// rule.
void TestACTeamData::checkSetsFlags_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<IdList>("regulars");
    QTest::addColumn<IdList>("substitutes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ak");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("valid");

    const QString n = QStringLiteral("Team");
    QTest::newRow("empty record") << 0 << IdList() << IdList() << QString() << 0 << 0x0F << false;
    QTest::newRow("single valid") << 1 << IdList { 4 } << IdList() << n << 2 << 0 << true;
    QTest::newRow("single with two") << 1 << IdList { 4, 5 } << IdList() << n << 2 << 0x01 << false;
    // A zero in front of the last athlete is a gap and fails, while the zero in the next row
    // stands after all four athletes and is accepted.
    QTest::newRow("gap before last") << 4 << IdList { 3, 5, 0, 9 } << IdList() << n << 3 << 0x01 << false;
    QTest::newRow("trailing empty place") << 4 << IdList { 3, 5, 9, 11, 0 } << IdList() << n << 3 << 0 << true;
    QTest::newRow("too few") << 4 << IdList { 3, 5, 9 } << IdList() << n << 3 << 0x01 << false;
    QTest::newRow("pair twice the same") << 2 << IdList { 7, 7 } << IdList() << n << 3 << 0x01 << false;
    QTest::newRow("pair with substitute") << 2 << IdList { 7, 8 } << IdList { 9 } << n << 3 << 0x10 << false;
    QTest::newRow("six with three substitutes")
        << 6 << IdList { 1, 2, 3, 4, 5, 6 } << IdList { 7, 8, 9 } << n << 3 << 0x10 << false;
    QTest::newRow("six with two substitutes")
        << 6 << IdList { 1, 2, 3, 4, 5, 6 } << IdList { 7, 8 } << n << 3 << 0 << true;
    QTest::newRow("substitute also regular") << 4 << IdList { 1, 2, 3, 4 } << IdList { 3 } << n << 3 << 0x10 << false;
    QTest::newRow("substitute twice") << 6 << IdList { 1, 2, 3, 4, 5, 6 } << IdList { 8, 8 } << n << 3 << 0x10 << false;
    QTest::newRow("no name, no age class") << 1 << IdList { 4 } << IdList() << QString() << 0 << 0x06 << false;
    QTest::newRow("no discipline") << 0 << IdList { 4 } << IdList() << n << 1 << 0x08 << false;
}

void TestACTeamData::checkSetsFlags()
{
    QFETCH(int, diszi);
    QFETCH(IdList, regulars);
    QFETCH(IdList, substitutes);
    QFETCH(QString, name);
    QFETCH(int, ak);
    QFETCH(int, flags);
    QFETCH(bool, valid);

    ACTeamData team = makeTeam(diszi, regulars, substitutes, name, ak);
    // check() both returns the validity and stores the flags in checkFlags, so the flags are
    // compared after the call.
    QCOMPARE(team.check(), valid);
    QCOMPARE(team.checkFlags, flags);
}

// Fills every field, then lets check() and sqlInsertOrReplace() leave a flag value and a statement
// behind, so that clear() can be seen to reset the data but keep dbError and sqlText.
void TestACTeamData::clearKeepsErrorCodeAndStatement()
{
    ACTeamData team = makeTeam(4, { 1, 2, 3, 4 }, { 5 });
    team.ID = 7;
    team.UCIName = QStringLiteral("GER");
    team.gender = 2;
    team.bestDate = QDate(2019, 5, 3);
    team.bestPlace = QStringLiteral("Ort");
    team.bestValue = 1234;
    team.Email = QStringLiteral("a@b.de");
    team.dbError = DB_INVALID_INDEX;
    team.check();
    team.sqlInsertOrReplace();
    // The statement is copied before clear() so the last comparison proves sqlText was not
    // touched.
    const QString statement = team.sqlText;

    team.clear();
    QVERIFY(team.athletes.isEmpty());
    QVERIFY(team.substitutes.isEmpty());
    QCOMPARE(team.ID, 0);
    // The four numeric fields are summed; the sum is zero only if clear() set them all to zero.
    QCOMPARE(team.diszi + team.gender + team.ak + team.checkFlags, 0);
    QVERIFY(team.Name.isEmpty() && team.UCIName.isEmpty() && team.bestPlace.isEmpty() && team.Email.isEmpty());
    QVERIFY(!team.bestDate.isValid());
    QCOMPARE(int(team.bestValue), 0);
    QCOMPARE(team.dbError, int(DB_INVALID_INDEX));
    QCOMPARE(team.sqlText, statement);
}

void TestACTeamData::nameIsSimplified_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // A name that is simple already is kept as it is; every other kind of
    // blank is cleaned, wherever in the name it stands.
    QTest::newRow("simple") << QStringLiteral("Die Räder") << QStringLiteral("Die Räder");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("two spaces inside") << QStringLiteral("Die  Räder") << QStringLiteral("Die Räder");
    QTest::newRow("leading space") << QStringLiteral(" Räder") << QStringLiteral("Räder");
    QTest::newRow("trailing space") << QStringLiteral("Räder ") << QStringLiteral("Räder");
    QTest::newRow("tab between") << QStringLiteral("Die\tRäder") << QStringLiteral("Die Räder");
    QTest::newRow("no-break space") << QStringLiteral("Die\u00a0Räder") << QStringLiteral("Die Räder");
    QTest::newRow("only a space") << QStringLiteral(" ") << QString();
}

void TestACTeamData::nameIsSimplified()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    ACTeamData team;
    team.setName(name);
    QCOMPARE(team.Name, expected);
}

// Walks through the list helpers. addAthletes drops zero ids and repeated ids, so { 3, 0, 5, 3 }
// becomes { 3, 5 }. moveToSubstitutes takes an id out of the regulars, and addSubstitute refuses
// regulars, ids already present and zero. addAthlete takes an id out of the substitutes.
void TestACTeamData::listMaintenance()
{
    ACTeamData team;
    // setName cleans leading, trailing and inner runs of tabs, newlines and spaces in one go.
    team.setName(QStringLiteral("  Die \t schnellen\n Räder "));
    QCOMPARE(team.Name, QStringLiteral("Die schnellen Räder"));

    team.addAthletes({ 3, 0, 5, 3 });
    QCOMPARE(team.athletes, (IdList { 3, 5 }));
    team.moveToSubstitutes(5);
    QCOMPARE(team.athletes, IdList { 3 });
    QCOMPARE(team.substitutes, IdList { 5 });
    team.addSubstitute(3); // a regular
    team.addSubstitute(5); // already there
    team.addSubstitute(0);
    team.addSubstitute(8);
    QCOMPARE(team.substitutes, (IdList { 5, 8 }));
    team.addAthlete(8); // leaves the substitutes
    QCOMPARE(team.athletes, (IdList { 3, 8 }));
    QCOMPARE(team.substitutes, IdList { 5 });
    // contains() finds ids in both lists: 5 is a substitute, 8 a regular.
    QVERIFY(team.contains(5));
    QVERIFY(team.contains(8));
    QVERIFY(!team.contains(9));

    // Constructs from a reference to the TeamDataBase part, checking that this constructor carries
    // the line-up and the name over.
    ACTeamData copy(static_cast<const TeamDataBase &>(team));
    QCOMPARE(copy.athletes, team.athletes);
    QCOMPARE(copy.Name, team.Name);
}

// Equality treats a trailing zero place as absent but compares positions, so { 5, 7 } and { 7, 5 }
// differ. hasSameAthletes ignores the order but still sees an extra substitute.
void TestACTeamData::equalityIgnoresTrailingEmptyPlacesButNotOrder()
{
    const ACTeamData a = makeTeam(2, { 5, 7 });
    ACTeamData b = makeTeam(2, { 5, 7, 0 });
    QVERIFY(a == b);
    b.athletes = { 7, 5 };
    QVERIFY(a != b);
    QVERIFY(a.hasSameAthletes(b));

    ACTeamData c = a;
    c.Name = QStringLiteral("team"); // texts compare case-sensitively
    QVERIFY(a != c);
    c = a;
    c.substitutes = { 9 };
    QVERIFY(a != c);
    QVERIFY(!a.hasSameAthletes(c));
}

// Besides the line-up, equality takes in the e-mail and all three personal-best fields; each one
// is changed alone on a fresh copy.
void TestACTeamData::teamEqualityComparesPersonalBestAndEmail()
{
    const ACTeamData a = makeTeam(1, { 4 });
    ACTeamData b = a;
    // Only b builds a statement, so sqlText differs between the two while the records still
    // compare equal.
    b.sqlInsertOrReplace();
    QVERIFY(a == b); // the statement text does not count

    b.Email = QStringLiteral("x@y.de");
    QVERIFY(a != b);
    b = a;
    b.bestValue = 1;
    QVERIFY(a != b);
    b = a;
    b.bestDate = QDate(2020, 1, 1);
    QVERIFY(a != b);
    b = a;
    b.bestPlace = QStringLiteral("Halle");
    QVERIFY(a != b);
}

// Rows for isSimilar. Pairs are similar only when both athletes match in any order, fours already
// when three of four match, and teams of different disciplines never are.
void TestACTeamData::similarity_data()
{
    QTest::addColumn<int>("firstDiszi");
    QTest::addColumn<IdList>("firstRegulars");
    QTest::addColumn<IdList>("firstSubstitutes");
    QTest::addColumn<int>("secondDiszi");
    QTest::addColumn<IdList>("secondRegulars");
    QTest::addColumn<IdList>("secondSubstitutes");
    QTest::addColumn<bool>("similar");

    // With substitutes, "substitute counts" holds the same five ids on both sides, split
    // differently between regulars and substitutes. "substitutes need all" lacks both 4 and 5, so
    // it fails even though three regulars match.
    QTest::newRow("pairs sharing one") << 2 << IdList { 1, 2 } << IdList() << 2 << IdList { 1, 3 } << IdList() << false;
    QTest::newRow("pairs sharing both") << 2 << IdList { 1, 2 } << IdList() << 2 << IdList { 2, 1 } << IdList() << true;
    QTest::newRow("other discipline") << 2 << IdList { 1, 2 } << IdList() << 1 << IdList { 1, 2 } << IdList() << false;
    QTest::newRow("fours sharing three") << 4 << IdList { 1, 2, 3, 4 } << IdList() << 4 << IdList { 1, 2, 3, 9 }
                                         << IdList() << true;
    QTest::newRow("fours sharing two") << 4 << IdList { 1, 2, 3, 4 } << IdList() << 4 << IdList { 1, 2, 8, 9 }
                                       << IdList() << false;
    // With substitutes the whole larger line-up must be found.
    QTest::newRow("substitute counts") << 4 << IdList { 1, 2, 3, 4 } << IdList { 5 } << 4 << IdList { 1, 2, 3, 5 }
                                       << IdList { 4 } << true;
    QTest::newRow("substitutes need all")
        << 4 << IdList { 1, 2, 3, 4 } << IdList { 5 } << 4 << IdList { 1, 2, 3, 9 } << IdList() << false;
}

void TestACTeamData::similarity()
{
    QFETCH(int, firstDiszi);
    QFETCH(IdList, firstRegulars);
    QFETCH(IdList, firstSubstitutes);
    QFETCH(int, secondDiszi);
    QFETCH(IdList, secondRegulars);
    QFETCH(IdList, secondSubstitutes);
    QFETCH(bool, similar);

    const ACTeamData first = makeTeam(firstDiszi, firstRegulars, firstSubstitutes);
    const ACTeamData second = makeTeam(secondDiszi, secondRegulars, secondSubstitutes);
    QCOMPARE(first.isSimilar(second), similar);
}

// RecordingResponder records the message boxes the lookups raise and returns preset answers. With
// the flag set to true, findSame reports the match it found in a message that names the stored
// team.
void TestACTeamData::listLookupsUseAthletes()
{
    TuvoDBList<ACTeamData> list;
    ACTeamData stored = makeTeam(4, { 1, 2, 3, 4 }, {}, QStringLiteral("Stored"));
    stored.ID = 1;
    list.append(stored);

    ACTeamData probe = makeTeam(4, { 4, 3, 2, 1 }, {}, QStringLiteral("Probe"));
    probe.ID = 2;
    RecordingResponder responder;
    // The probe holds the same four athletes in reverse order and another name and ID, yet
    // findSame still returns the stored entry.
    QVERIFY(list.findSame(probe, true) == &list[0]);
    QCOMPARE(responder.count(), 1);
    QVERIFY(responder.last().text.contains(QStringLiteral("Team 'Stored'")));

    probe.athletes = { 1, 2, 3, 9 };
    // Three of four athletes match, which is not the same line-up, so findSame finds nothing while
    // findSimilar does.
    QVERIFY(list.findSame(probe, false) == nullptr);
    // The preset Yes answers the question that findSimilar asks because its flag is true; the
    // recorded title identifies the asking function.
    responder.answer({ MessageBox::Yes });
    QVERIFY(list.findSimilar(probe, true) == &list[0]);
    QCOMPARE(responder.last().title, QStringLiteral("findSimilar"));

    probe.ID = 1; // the stored team itself is never its own match
    QVERIFY(list.findSimilar(probe, false) == nullptr);
}

// The statement for a record without ID writes NULL for the ID column and fills unused athlete
// places s2 to s5 with 0, then the discipline. Gender 2 is written as 'w', while the age class 3
// is quoted as '3'.
void TestACTeamData::statementOfNewTeam()
{
    ACTeamData team = makeTeam(2, { 12, 15 }, {}, QStringLiteral("Die \"Flinken\""));
    team.gender = 2;
    const QString sql = team.sqlInsertOrReplace();
    QCOMPARE(team.sqlText, sql);
    QVERIFY2(sql.startsWith(QStringLiteral("INSERT OR REPLACE INTO Teams VALUES ( NULL, 12, 15, 0, 0, 0, 0, 2, ")),
        qPrintable(sql));
    QVERIFY(sql.endsWith(QStringLiteral(" );")));
    // The double quote becomes a single quote, which the literal doubles.
    QVERIFY(sql.contains(QStringLiteral("'Die ''Flinken'''")));
    QVERIFY(!sql.contains(QLatin1Char('"')));
    // Invalid best date and no best value write 0; gender and age class as characters.
    QVERIFY(sql.contains(QStringLiteral(", '', 0, '', 0, 'w', '3', 0, 0, '' );")));
}

// Creates the table, checks the column order the positional statements rely on, and stores a
// record whose name holds both quote kinds. It then reads the record back by ID.
void TestACTeamData::tableRoundTrip()
{
    TempDatabase data;
    QVERIFY(data.isOpen());
    QVERIFY(ACTeamData::createTable(&data.db));
    QCOMPARE(data.columns("Teams"),
        QStringList({ "ID", "s0", "s1", "s2", "s3", "s4", "s5", "Diszi", "Name", "UCIName", "BestDatum", "BestOrt",
            "Best", "m_w", "ak", "r1", "r2", "Email" }));

    ACTeamData team = makeTeam(4, { 11, 12, 13, 14 }, { 15 }, QStringLiteral("O'Brien \"Quattro\""), 5);
    team.UCIName = QStringLiteral("GER");
    team.gender = 1;
    team.bestDate = QDate(2051, 7, 14); // after 2038: 64-bit seconds
    team.bestPlace = QStringLiteral("Bad Säckingen");
    team.bestValue = 65000;
    team.Email = QStringLiteral("team@verein.de");

    const int id = team.insertInto(&data.db);
    QVERIFY(id > 0);
    QCOMPARE(team.ID, id);
    // The stored name has gone through sqlSafe, so the expected record is cleaned the same way
    // before the comparison; the double quotes then read back as single quotes.
    team.Name = sqlSafe(team.Name); // stored cleaned

    ACTeamData read;
    QVERIFY(ACTeamData::selectById(&data.db, read, id));
    QVERIFY(read == team);
    QCOMPARE(read.Name, QStringLiteral("O'Brien 'Quattro'"));
    QCOMPARE(read.bestDate, QDate(2051, 7, 14));
    // Reading a record leaves sqlText empty, so a record read from the table carries no statement.
    QVERIFY(read.sqlText.isEmpty());

    // A second insert of the same record gets a new row.
    QVERIFY(team.insertInto(&data.db) > id);
    // selectTeams with a null filter returns every row, here both inserts.
    TuvoDBList<ACTeamData> all;
    QVERIFY(ACTeamData::selectTeams(&data.db, all, nullptr));
    QCOMPARE(all.size(), 2);
}

// The raw row has a zero at s1 and 7 at s2, and 7 again in r1. Reading closes the gap, keeps 7
// only among the substitutes and leaves 5 as the single regular. It maps 'm' to gender 1, reads
// the characters '2' as the age class and discipline 2, and turns BestDatum 0 into an invalid
// date.
void TestACTeamData::readingClosesGapsAndMovesSubstitutes()
{
    TempDatabase data;
    QVERIFY(ACTeamData::createTable(&data.db));
    QVERIFY(
        data.db.exec("INSERT INTO Teams VALUES (3, 5, 0, 7, 0, 0, 0, 2, 'Paar', '', 0, '', 0, 'm', '2', 7, 0, '');"));

    ACTeamData team;
    QVERIFY(ACTeamData::selectById(&data.db, team, 3));
    QCOMPARE(team.athletes, IdList { 5 });
    QCOMPARE(team.substitutes, IdList { 7 });
    QCOMPARE(team.gender, 1);
    QCOMPARE(team.ak, 2);
    QCOMPARE(team.diszi, 2);
    QVERIFY(!team.bestDate.isValid());
}

// Four teams are inserted; a and b hold the same pair in swapped order, which makes the position
// rule of the filter visible.
void TestACTeamData::filterConditions()
{
    TempDatabase data;
    QVERIFY(ACTeamData::createTable(&data.db));
    ACTeamData a = makeTeam(2, { 12, 13 });
    ACTeamData b = makeTeam(2, { 13, 12 });
    ACTeamData c = makeTeam(4, { 1, 2, 3, 4 });
    ACTeamData d = makeTeam(4, { 5, 6, 7, 8 });
    for (ACTeamData *team : { &a, &b, &c, &d })
        QVERIFY(team->insertInto(&data.db) > 0);

    // The athlete must stand at the same position: only b has 12 at position 1.
    ACTeamData filter;
    // The zero at position 0 places no condition there; only position 1 is filtered.
    filter.athletes = { 0, 12 };
    TuvoDBList<ACTeamData> list;
    QVERIFY(ACTeamData::selectTeams(&data.db, list, &filter));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, b.ID);

    filter.clear();
    // After clear() the filter combines discipline and ID, so exactly d is left although c shares
    // its discipline.
    filter.diszi = 4;
    filter.ID = d.ID;
    QVERIFY(ACTeamData::selectTeams(&data.db, list, &filter));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, d.ID);

    // selectByDiszi replaces the list contents. The earlier single entry gives way to the two
    // pairs, and discipline 6, which has no rows, leaves the list empty.
    QVERIFY(ACTeamData::selectByDiszi(&data.db, list, 2));
    QCOMPARE(list.size(), 2);
    QVERIFY(ACTeamData::selectByDiszi(&data.db, list, 6));
    QVERIFY(list.isEmpty());
}

// A failed selectById still clears the target record, both for ID 0 and for an ID that has no row.
void TestACTeamData::selectByIdNeedsExactlyOneRow()
{
    TempDatabase data;
    QVERIFY(ACTeamData::createTable(&data.db));
    ACTeamData team = makeTeam(1, { 4 });
    QVERIFY(team.insertInto(&data.db) > 0);

    ACTeamData read = makeTeam(2, { 1, 2 });
    QVERIFY(!ACTeamData::selectById(&data.db, read, 0));
    QVERIFY(read.athletes.isEmpty());
    read = makeTeam(2, { 1, 2 });
    QVERIFY(!ACTeamData::selectById(&data.db, read, team.ID + 10));
    QVERIFY(read.athletes.isEmpty());
    QCOMPARE(read.diszi, 0);

    // Without a table the query fails and the list stays empty.
    TempDatabase empty;
    TuvoDBList<ACTeamData> list;
    list.append(team);
    QVERIFY(!ACTeamData::selectTeams(&empty.db, list, nullptr));
    QVERIFY(list.isEmpty());
}

// updateIn on a record with ID 0 refuses at once with DB_INVALID_INDEX and builds no statement.
// After the insert it rewrites the same row, so the row count stays at one.
void TestACTeamData::updateAndDelete()
{
    TempDatabase data;
    QVERIFY(ACTeamData::createTable(&data.db));
    ACTeamData team = makeTeam(1, { 4 });
    QVERIFY(!team.updateIn(&data.db));
    QCOMPARE(team.dbError, int(DB_INVALID_INDEX));
    QVERIFY(team.sqlText.isEmpty()); // nothing was built or run

    QVERIFY(team.insertInto(&data.db) > 0);
    team.setName(QStringLiteral("Neu"));
    team.athletes = { 9 };
    QVERIFY(team.updateIn(&data.db));
    ACTeamData read;
    QVERIFY(ACTeamData::selectById(&data.db, read, team.ID));
    QCOMPARE(read.Name, QStringLiteral("Neu"));
    QCOMPARE(read.athletes, IdList { 9 });
    QCOMPARE(data.db.count("Teams"), 1);

    // deleteById rejects ID 0. After a real delete the ID can no longer be selected.
    QVERIFY(!ACTeamData::deleteById(&data.db, 0));
    QVERIFY(ACTeamData::deleteById(&data.db, team.ID));
    QVERIFY(!ACTeamData::selectById(&data.db, read, team.ID));
}

// Two older layouts of the Teams table, one ending at Best before the gender column and one ending
// at r2 before Email, each with one stored row under ID 4.
void TestACTeamData::upgradeAddsMissingColumns_data()
{
    QTest::addColumn<QString>("createOld");
    QTest::addColumn<QString>("insertOld");
    const QString base = QStringLiteral("CREATE TABLE Teams ( ID INTEGER PRIMARY KEY,s0 INTEGER,s1 INTEGER,s2 INTEGER,"
                                        "s3 INTEGER,s4 INTEGER,s5 INTEGER,Diszi CHAR,Name VARCHAR(32),"
                                        "UCIName VARCHAR(4),BestDatum INTEGER,BestOrt VARCHAR(32),Best INTEGER");
    QTest::newRow("before gender") << base + QStringLiteral(" );")
                                   << QStringLiteral("INSERT INTO Teams VALUES (4, 21, 22, 0, 0, 0, 0, 2, 'Alt', '', "
                                                     "0, 'Ort', 900);");
    QTest::newRow("before e-mail")
        << base + QStringLiteral(",m_w CHAR,ak CHAR,r1 INTEGER,r2 INTEGER );")
        << QStringLiteral(
               "INSERT INTO Teams VALUES (4, 21, 22, 0, 0, 0, 0, 2, 'Alt', '', 0, 'Ort', 900, 'w', '3', 0, 0);");
}

// createTable on an existing table upgrades it to all 18 columns with Email last. Rows written
// before the upgrade stay readable, and new full-width inserts fit the upgraded table.
void TestACTeamData::upgradeAddsMissingColumns()
{
    QFETCH(QString, createOld);
    QFETCH(QString, insertOld);
    TempDatabase data;
    QVERIFY(data.db.exec(createOld));
    QVERIFY(data.db.exec(insertOld));

    QVERIFY(ACTeamData::createTable(&data.db)); // an existing table is upgraded
    QCOMPARE(data.columns("Teams").size(), 18);
    QCOMPARE(data.columns("Teams").last(), QStringLiteral("Email"));

    ACTeamData old;
    QVERIFY(ACTeamData::selectById(&data.db, old, 4));
    QCOMPARE(old.athletes, (IdList { 21, 22 }));
    QCOMPARE(int(old.bestValue), 900);

    // The positional statement fits the upgraded table.
    ACTeamData team = makeTeam(2, { 1, 2 }, {}, QStringLiteral("Neu"));
    team.Email = QStringLiteral("neu@verein.de");
    QVERIFY(team.insertInto(&data.db) > 0);
    ACTeamData read;
    QVERIFY(ACTeamData::selectById(&data.db, read, team.ID));
    QVERIFY(read == team);

    // Once complete nothing more is run.
    QVERIFY(ACTeamData::upgradeTable(&data.db));
    QCOMPARE(data.columns("Teams").size(), 18);
}

// announceSqlFailures is called first because both parts of this test expect failing SQL
// statements. upgradeTable must then return false whenever any one statement fails, and Email is
// never added in the first part.
void TestACTeamData::upgradeReportsAnyFailedStatement()
{
    announceSqlFailures();
    // A table with ak but without m_w: the second of the four ALTERs fails.
    TempDatabase data;
    QVERIFY(data.db.exec("CREATE TABLE Teams ( ID INTEGER PRIMARY KEY, s0 INTEGER, ak CHAR );"));
    QVERIFY(!ACTeamData::upgradeTable(&data.db));
    QVERIFY(!data.columns("Teams").contains(QStringLiteral("Email")));

    // A write-protected file refuses every ALTER.
    TempDatabase old;
    QVERIFY(old.db.exec("CREATE TABLE Teams ( ID INTEGER PRIMARY KEY, s0 INTEGER, m_w CHAR );"));
    // The database is marked and reopened before the upgrade, so the ALTER statements run against
    // the reopened file.
    QVERIFY(old.db.setMagic(1234));
    QVERIFY(old.reopen(true));
    QVERIFY(!ACTeamData::upgradeTable(&old.db));
}

// upgradeTable fails when there is no Teams table at all and succeeds once createTable has made a
// complete one.
void TestACTeamData::upgradeOfMissingTableFails()
{
    TempDatabase data;
    QVERIFY(!ACTeamData::upgradeTable(&data.db));
    QVERIFY(ACTeamData::createTable(&data.db));
    QVERIFY(ACTeamData::upgradeTable(&data.db));
}

// Because the Q_OBJECT test class is declared in this source file, the moc output for it is
// included right below the main macro.
ZELMO_TEST_MAIN(TestACTeamData)
#include "tst_ACTeamData.moc"
