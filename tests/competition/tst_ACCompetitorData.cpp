/*
 * Unit tests for ACCompetitorData, a competitor sheet that holds a team record, 30 exercise slots
 * whose codes set a discipline, given points in hundredths and generated SQL text. Most slots
 * build a fresh sheet or start from fullSheet, change one item and check the result. The
 * data-driven slots feed athlete positions or point values through a _data table. The merge tests
 * check which items another sheet gives, which are only reported as HTML lines in a difference
 * text, and that a subclass sees each change through the virtual setters.
 */
#include "ZelmoTest.h"

#include "competition/ACCompetitorData.h"

#include <limits>

// Alias used in the athlete-list _data table, the QFETCH calls and the list comparisons.
typedef QList<int> IdList;

namespace {

// Records which virtual setters a merge calls.
class RecordingCompetitor : public ACCompetitorData
{
public:
    // Each override appends a tag and then defers to the base, so the sheet ends in the same state
    // as a plain ACCompetitorData and only the call record is added.
    bool setGender(Geschlecht gender) override
    {
        calls.append(QStringLiteral("gender"));
        return ACCompetitorData::setGender(gender);
    }
    bool setAgeClass(AK ak) override
    {
        calls.append(QStringLiteral("ageClass"));
        return ACCompetitorData::setAgeClass(ak);
    }
    bool setFigure(int index, const QString &text) override
    {
        // The slot index is part of the tag, so the expected list shows both which slots were
        // filled and in which order.
        calls.append(QStringLiteral("figure%1").arg(index));
        return ACCompetitorData::setFigure(index, text);
    }
    void setGiven(Punkte_t hundredths) override
    {
        calls.append(QStringLiteral("given"));
        ACCompetitorData::setGiven(hundredths);
    }

    // Tags in call order; mergeGoesThroughVirtualSetters compares this list exactly, so an extra,
    // missing or reordered setter call fails it.
    QStringList calls;
};

// A sheet with every mergeable item set.
ACCompetitorData fullSheet()
{
    ACCompetitorData sheet;
    sheet.setName(QStringLiteral("Kür A"));
    // bestValue is in hundredths; a merge report shows 12345 as 123,45.
    sheet.team.bestValue = 12345;
    sheet.setPbPlace(QStringLiteral("Erfurt"));
    sheet.team.bestDate = QDate(2019, 5, 3);
    sheet.setGender(1);
    sheet.setAgeClass(2);
    // 9050 hundredths, shown as 90,50 in a merge report.
    sheet.setGiven(9050);
    sheet.setAthlete(0, 11);
    // Codes starting with 1 set discipline 1, as setFigureCarriesDiscipline shows for 1017b, so
    // both exercises agree.
    sheet.setFigure(0, QStringLiteral("1001a"));
    sheet.setFigure(1, QStringLiteral("1002a"));
    return sheet;
}

} // namespace

class TestACCompetitorData : public QObject
{
    Q_OBJECT

private slots:
    void newSheetIsEmpty();
    void disciplineOfExercisesWins();
    void setDisciRespectsExercises();
    void setFigureCarriesDiscipline();
    void setAthletePadsAndRefusesBadPositions_data();
    void setAthletePadsAndRefusesBadPositions();
    void setGivenPointsRoundsTiesToEven_data();
    void setGivenPointsRoundsTiesToEven();
    void setNameCleansAndFollowsTeam();
    void accessorsAndFigureListEmpty();
    void clearKeepsStatementText();
    void checkIsTheTeamCheck();
    void mergeWithoutApplyFillsOnlyUnset();
    void mergeWithApplyTakesEverything();
    void mergeOfEmptyOtherTakesNothing();
    void mergeOfSameAthletesCountsAsTaken();
    void mergeAddsAthletesAndSubstitutes();
    void mergeGoesThroughVirtualSetters();
    void equality();
    void sameAndSimilar();
};

// getDisci falls back to team.diszi while no exercise is set, so a new sheet reports 0.
void TestACCompetitorData::newSheetIsEmpty()
{
    const ACCompetitorData sheet;
    QCOMPARE(sheet.ID, 0);
    QCOMPARE(sheet.clubID, 0);
    QVERIFY(sheet.name.isNull());
    QCOMPARE(sheet.figures.size(), 30);
    QVERIFY(sheet.figures.hasNoDisci());
    QCOMPARE(sheet.getDisci(), 0);
    QCOMPARE(sheet.given, 0);
    QCOMPARE(sheet.startNumber, 0);
    QCOMPARE(sheet.dbError, 0);
    QVERIFY(sheet.team.athletes.isEmpty());
    QVERIFY(sheet.figureListEmpty());
}

// Writing straight into figures bypasses setFigure, so team.diszi stays 4; getDisci still prefers
// the discipline of the exercises and reports 2.
void TestACCompetitorData::disciplineOfExercisesWins()
{
    ACCompetitorData sheet;
    sheet.team.diszi = 4;
    QCOMPARE(sheet.getDisci(), 4);
    QVERIFY(sheet.figures.setFigureText(3, QStringLiteral("2001a")));
    QCOMPARE(sheet.team.diszi, 4);
    QCOMPARE(sheet.getDisci(), 2);
}

// setDisci(d, false) succeeds while no exercise is set or when d agrees with them, and otherwise
// refuses and keeps both diszi and exercises; setDisci(d, true) forces the change and empties all
// 30 slots.
void TestACCompetitorData::setDisciRespectsExercises()
{
    ACCompetitorData sheet;
    QVERIFY(sheet.setDisci(4, false)); // no exercises yet
    QCOMPARE(sheet.team.diszi, 4);

    QVERIFY(sheet.setFigure(0, QStringLiteral("2001a")));
    QVERIFY(sheet.setFigure(1, QStringLiteral("2002a")));
    QVERIFY(sheet.setDisci(2, false)); // agrees with the exercises

    // The expected debug line must match exactly, both numbers included; if it is not emitted the
    // test fails.
    QTest::ignoreMessage(QtDebugMsg, "ACCompetitorData::setDisci failed: 2 4");
    QVERIFY(!sheet.setDisci(4, false));
    QCOMPARE(sheet.team.diszi, 2);
    QCOMPARE(sheet.getFigure(1), QStringLiteral("2002a"));

    QVERIFY(sheet.setDisci(4, true));
    QCOMPARE(sheet.getDisci(), 4);
    for (int i = 0; i < 30; ++i)
        QVERIFY(sheet.getFigure(i).isEmpty());
}

void TestACCompetitorData::setFigureCarriesDiscipline()
{
    ACCompetitorData sheet;
    sheet.team.diszi = 7;
    // setFigure overwrites team.diszi with the discipline of the exercise, so 7 becomes 1.
    QVERIFY(sheet.setFigure(5, QStringLiteral("1017b")));
    QCOMPARE(sheet.team.diszi, 1);
    // Another discipline is refused and leaves the slot empty.
    QVERIFY(!sheet.setFigure(6, QStringLiteral("2001a")));
    QVERIFY(sheet.getFigure(6).isEmpty());
    // Emptying the only exercise leaves the stored discipline as it was.
    QVERIFY(!sheet.setFigure(5, QString()));
    // Emptying the slot clears the exercise discipline, but getDisci falls back to team.diszi,
    // which still holds the 1 that setFigure wrote.
    QVERIFY(sheet.figures.hasNoDisci());
    QCOMPARE(sheet.getDisci(), 1);
}

// Valid positions are 0 to 5; lower empty slots are padded with 0, so position 5 gives six entries
// with 17 last. Positions 6 and -1 are refused.
void TestACCompetitorData::setAthletePadsAndRefusesBadPositions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("result");
    QTest::addColumn<IdList>("regulars");
    QTest::newRow("first") << 0 << true << IdList { 17 };
    QTest::newRow("second pads") << 1 << true << IdList { 0, 17 };
    QTest::newRow("last") << 5 << true << IdList { 0, 0, 0, 0, 0, 17 };
    QTest::newRow("beyond") << 6 << false << IdList();
    QTest::newRow("negative") << -1 << false << IdList();
}

// Athlete 17 starts as a substitute; a successful setAthlete moves it out of substitutes, leaving
// 18, while a refused position changes neither list and getAthlete returns 0.
void TestACCompetitorData::setAthletePadsAndRefusesBadPositions()
{
    QFETCH(int, position);
    QFETCH(bool, result);
    QFETCH(IdList, regulars);
    ACCompetitorData sheet;
    sheet.team.substitutes = { 17, 18 };
    QCOMPARE(sheet.setAthlete(position, 17), result);
    QCOMPARE(sheet.team.athletes, regulars);
    QCOMPARE(sheet.team.substitutes, result ? IdList { 18 } : (IdList { 17, 18 }));
    QCOMPARE(sheet.getAthlete(position), result ? 17 : 0);
}

// The rows named ties expect rounding to the even hundredth: 12.345 gives 1234, 12.355 gives 1236,
// and -0.015 gives -2.
void TestACCompetitorData::setGivenPointsRoundsTiesToEven_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("given");
    QTest::newRow("tie down to even") << 12.345 << 1234;
    QTest::newRow("tie up to even") << 12.355 << 1236;
    QTest::newRow("plain") << 87.5 << 8750;
    QTest::newRow("negative") << -0.015 << -2;
    // Imported cells may hold anything: held to the field's range, NaN counts as 0.
    QTest::newRow("1e300") << 1e300 << std::numeric_limits<int>::max();
    QTest::newRow("-1e300") << -1e300 << std::numeric_limits<int>::min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestACCompetitorData::setGivenPointsRoundsTiesToEven()
{
    QFETCH(double, points);
    QFETCH(int, given);
    ACCompetitorData sheet;
    sheet.setGivenPoints(points);
    QCOMPARE(sheet.given, given);
}

// name gets a cleaned copy with double quotes turned into single ones, ; into , and & into +,
// spaces kept. team.Name gets the text trimmed with inner spaces collapsed, quotes and semicolon
// kept.
void TestACCompetitorData::setNameCleansAndFollowsTeam()
{
    ACCompetitorData sheet;
    sheet.setName(QStringLiteral("  Kür \"A\";  neu "));
    QCOMPARE(sheet.name, QStringLiteral("  Kür 'A',  neu "));
    QCOMPARE(sheet.team.Name, QStringLiteral("Kür \"A\"; neu"));

    // Once the team has an ID, setName no longer changes team.Name.
    sheet.team.ID = 4;
    sheet.team.Name = QStringLiteral("Team");
    sheet.setName(QStringLiteral("B&C"));
    QCOMPARE(sheet.name, QStringLiteral("B+C"));
    QCOMPARE(sheet.team.Name, QStringLiteral("Team"));

    // setPbPlace cleans too: the backslash becomes a slash and double quotes become single ones.
    sheet.setPbPlace(QStringLiteral("A\\B \"C\""));
    QCOMPARE(sheet.team.bestPlace, QStringLiteral("A/B 'C'"));
}

void TestACCompetitorData::accessorsAndFigureListEmpty()
{
    ACCompetitorData sheet;
    QVERIFY(sheet.setGender(2));
    QVERIFY(sheet.setAgeClass(9)); // no range check
    QCOMPARE(sheet.getGender(), 2);
    QCOMPARE(sheet.getAgeClass(), 9);
    QCOMPARE(sheet.getClubID(), 0);

    // Slot 30 is past the last slot: an empty text and this debug line.
    QTest::ignoreMessage(QtDebugMsg, "return Null figure");
    QVERIFY(sheet.getFigure(30).isEmpty());
    QCOMPARE(sheet.getAthlete(0), 0);

    // Only the first slot decides whether the sheet shows exercise values.
    QVERIFY(sheet.setFigure(1, QStringLiteral("1001a")));
    // Slot 1 filled with slot 0 empty still counts as empty.
    QVERIFY(sheet.figureListEmpty());
    QVERIFY(sheet.setFigure(0, QStringLiteral("1002a")));
    QVERIFY(!sheet.figureListEmpty());
}

void TestACCompetitorData::clearKeepsStatementText()
{
    ACCompetitorData sheet = fullSheet();
    sheet.ID = 3;
    sheet.clubID = 8;
    sheet.startNumber = 12;
    sheet.dbError = 9;
    // sqlInsertOrReplace leaves its statement in sqlText; here it only needs to be non-empty.
    sheet.sqlInsertOrReplace();
    const QString statement = sheet.sqlText;
    QVERIFY(!statement.isEmpty());

    // clear resets every item compared by operator== and dbError, but the last statement text
    // survives.
    sheet.clear();
    QVERIFY(sheet == ACCompetitorData());
    QCOMPARE(sheet.dbError, 0);
    QCOMPARE(sheet.sqlText, statement);
}

void TestACCompetitorData::checkIsTheTeamCheck()
{
    ACCompetitorData sheet;
    // check runs the team check and leaves its flags in team.checkFlags; an empty sheet fails with
    // 0x0F.
    QVERIFY(!sheet.check());
    QCOMPARE(sheet.team.checkFlags, 0x0F);

    sheet = fullSheet();
    QVERIFY(sheet.check());
    sheet.setAthlete(2, 12); // a gap and one athlete too many for discipline 1
    QVERIFY(!sheet.check());
    QCOMPARE(sheet.team.checkFlags, 0x01);
}

void TestACCompetitorData::mergeWithoutApplyFillsOnlyUnset()
{
    ACCompetitorData mine;
    mine.setName(QStringLiteral("Alt"));
    mine.team.bestValue = 1000;
    mine.team.bestDate = QDate(2018, 12, 24);
    mine.setFigure(0, QStringLiteral("1001b"));

    const ACCompetitorData theirs = fullSheet();
    QString difference = QStringLiteral("start|");
    // merge(other, false, &difference) takes only items still unset here; each item set
    // differently on both sides is kept and reported as an HTML line appended after the text the
    // caller put in.
    QVERIFY(mine.merge(theirs, false, &difference));

    // Unset here: taken.
    QCOMPARE(mine.team.bestPlace, QStringLiteral("Erfurt"));
    QCOMPARE(mine.getGender(), 1);
    QCOMPARE(mine.getAgeClass(), 2);
    QCOMPARE(mine.given, 9050);
    QCOMPARE(mine.getFigure(1), QStringLiteral("1002a"));
    // Set here: kept and reported.
    QCOMPARE(mine.name, QStringLiteral("Alt"));
    QCOMPARE(int(mine.team.bestValue), 1000);
    QCOMPARE(mine.team.bestDate, QDate(2018, 12, 24));
    QCOMPARE(mine.getFigure(0), QStringLiteral("1001b"));
    // Values in hundredths are shown with a comma and no space before the arrow, and slot 0 is
    // labelled Figure[1].
    QCOMPARE(difference,
        QStringLiteral("start|"
                       "<b>Name:</b>  Alt --> Kür A<br>\n"
                       "<b>PbBest:</b>  10,00--> 123,45<br>\n"
                       "<b>PbDate:</b>  24.12.2018 --> 03.05.2019<br>\n"
                       "<b>Figure[1]:</b>1001b --> 1001a<br>\n"));
}

void TestACCompetitorData::mergeWithApplyTakesEverything()
{
    ACCompetitorData mine;
    mine.setName(QStringLiteral("Alt"));
    mine.team.bestValue = 1000;
    mine.setPbPlace(QStringLiteral("Gera"));
    mine.team.bestDate = QDate(2018, 12, 24);
    mine.setGender(2);
    mine.setAgeClass(5);
    mine.setGiven(100);
    mine.setFigure(0, QStringLiteral("1001b"));

    const ACCompetitorData theirs = fullSheet();
    QString difference;
    // With apply every set item of the other sheet overwrites this one, and nothing is added to
    // the difference text.
    QVERIFY(mine.merge(theirs, true, &difference));
    QVERIFY(difference.isEmpty());
    QCOMPARE(mine.name, theirs.name);
    QCOMPARE(mine.team.bestValue, theirs.team.bestValue);
    QCOMPARE(mine.team.bestPlace, theirs.team.bestPlace);
    QCOMPARE(mine.team.bestDate, theirs.team.bestDate);
    QCOMPARE(mine.getGender(), 1);
    QCOMPARE(mine.getAgeClass(), 2);
    QCOMPARE(mine.given, 9050);
    QVERIFY(mine.figures == theirs.figures);

    // The remaining line formats, reported without apply.
    ACCompetitorData other = theirs;
    other.setGender(2);
    other.setAgeClass(3);
    other.setGiven(9999);
    other.setPbPlace(QStringLiteral("Halle"));
    // Without apply the four differing items are reported and kept; only their line formats are
    // checked here.
    QVERIFY(mine.merge(other, false, &difference));
    QVERIFY(difference.contains(QStringLiteral("<b>PbPlace:</b>  Erfurt --> Halle<br>\n")));
    QVERIFY(difference.contains(QStringLiteral("<b>Gender:</b> 1 --> 2 <br>\n")));
    QVERIFY(difference.contains(QStringLiteral("<b>AgeClass:</b> 2 --> 3 <br>\n")));
    QVERIFY(difference.contains(QStringLiteral("<b>Given:</b>  90,50--> 99,99<br>\n")));
}

void TestACCompetitorData::mergeOfEmptyOtherTakesNothing()
{
    ACCompetitorData mine = fullSheet();
    const ACCompetitorData before = mine;
    QString difference = QStringLiteral("unchanged");
    // An empty other sheet has nothing to give: merge returns false even with apply and touches
    // neither the sheet nor the difference text.
    QVERIFY(!mine.merge(ACCompetitorData(), true, &difference));
    QCOMPARE(difference, QStringLiteral("unchanged"));
    QVERIFY(mine == before);
    // Without a text the differences are simply dropped.
    ACCompetitorData other = fullSheet();
    other.setGiven(1);
    // With no difference text, the differing given is neither taken nor reported anywhere.
    QVERIFY(mine.merge(other, false));
    QCOMPARE(mine.given, 9050);
}

void TestACCompetitorData::mergeOfSameAthletesCountsAsTaken()
{
    ACCompetitorData mine;
    mine.setAthlete(0, 11);
    ACCompetitorData other;
    other.setAthlete(0, 11);
    // Identical athlete lists leave the list as it is, yet merge reports something taken.
    QVERIFY(mine.merge(other, false));
    QCOMPARE(mine.team.athletes, IdList { 11 });
}

void TestACCompetitorData::mergeAddsAthletesAndSubstitutes()
{
    ACCompetitorData mine;
    mine.setAthlete(0, 1);
    mine.setAthlete(1, 2);
    mine.team.substitutes = { 5 };
    ACCompetitorData other;
    other.team.athletes = { 5, 3 };
    other.team.substitutes = { 1, 6 };
    QVERIFY(mine.merge(other, false));
    // Never removes an athlete; 5 becomes a regular, 1 stays one.
    QCOMPARE(mine.team.athletes, (IdList { 1, 2, 5, 3 }));
    QCOMPARE(mine.team.substitutes, IdList { 6 });
}

void TestACCompetitorData::mergeGoesThroughVirtualSetters()
{
    RecordingCompetitor mine;
    ACCompetitorData other = fullSheet();
    QVERIFY(mine.merge(other, false));
    // Gender, age class, given and each filled figure go through the virtual setters in this
    // order, so subclasses see each such change.
    QCOMPARE(mine.calls, QStringList({ "gender", "ageClass", "given", "figure0", "figure1" }));
}

void TestACCompetitorData::equality()
{
    const ACCompetitorData a = fullSheet();
    ACCompetitorData b = a;
    QVERIFY(a == b);
    // sqlText and dbError do not count for equality, while start number, club, figures, team
    // fields such as Email and given do.
    b.sqlText = QStringLiteral("anything");
    b.dbError = 4;
    QVERIFY(a == b);

    b = a;
    b.startNumber = 3;
    QVERIFY(a != b);
    b = a;
    b.clubID = 3;
    QVERIFY(a != b);
    b = a;
    b.setFigure(2, QStringLiteral("1017b"));
    QVERIFY(a != b);
    b = a;
    b.team.Email = QStringLiteral("x@y.de");
    QVERIFY(a != b);
    b = a;
    b.setGiven(1);
    QVERIFY(a != b);
}

void TestACCompetitorData::sameAndSimilar()
{
    ACCompetitorData a;
    a.setAthlete(0, 1);
    a.setAthlete(1, 2);
    a.setFigure(0, QStringLiteral("2001a"));
    ACCompetitorData b;
    b.setAthlete(0, 2);
    b.setAthlete(1, 1);
    b.setFigure(4, QStringLiteral("2001a")); // same exercises, other place
    // isSame ignores the order of athletes and the slot an exercise sits in.
    QVERIFY(a.isSame(b));
    QVERIFY(a.isSimilar(b));

    b.setFigure(5, QStringLiteral("2002a"));
    // A second exercise on one side breaks isSame.
    QVERIFY(!a.isSame(b));
    b.setAthlete(1, 3);
    // The pair now shares only one athlete, and isSimilar fails too.
    QVERIFY(!a.isSimilar(b)); // a pair sharing one athlete
}

ZELMO_TEST_MAIN(TestACCompetitorData)
#include "tst_ACCompetitorData.moc"
