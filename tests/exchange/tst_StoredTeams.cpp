/*
 * Checks that StoredTeams answers findSame and findSimilar just as TuvoDBList does for the same
 * teams, asks the same confirmation questions in the same order, and compares only the teams that
 * share an athlete with the probe. Each test appends the same teams to both containers and turns
 * the results into list positions with positionIn. The data expects -1 wherever nothing is found.
 * The cost test reads rowsVisited before and after each round of lookups, so the bound it checks
 * applies to that round alone.
 */
#include "ZelmoTest.h"

#include "helper_Lookups.h"

#include "exchange/merge/StoredTeams.h"

typedef QList<int> IdList;

namespace {

// The name "Team <id>" is what asksInListOrder expects to find in the text of a confirmation box.
ACTeamData team(int id, DISZIPLINART diszi, const IdList &athletes, const IdList &substitutes = {})
{
    ACTeamData made;
    made.ID = id;
    made.diszi = diszi;
    // As given: empty places and order stay, as in a list's line-up.
    made.athletes = athletes;
    made.substitutes = substitutes;
    made.setName(QStringLiteral("Team %1").arg(id));
    return made;
}

/**
 * The stored teams in list order (the position is the ID less one): the same
 * line-up twice in two orders, substitutes, teams without regulars or
 * without anyone, an empty place, several disciplines.
 */
const QList<ACTeamData> storedTeams {
    team(1, 4, { 1, 2, 3, 4 }),
    team(2, 4, { 4, 3, 2, 1 }),
    team(3, 4, { 1, 2, 3, 5 }, { 6 }),
    team(4, 4, {}, { 7 }),
    team(5, 4, {}),
    team(6, 2, { 8, 9 }),
    team(7, 2, { 0, 10 }),
    team(8, 4, { 11, 12, 13, 14 }, { 15, 16 }),
    team(9, 4, { 1, 2, 13, 14 }),
    team(10, 2, { 9, 17 }),
    team(11, 4, {}, { 18 }),
};

} // namespace

class TestStoredTeams : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatTheListFinds_data();
    void findsWhatTheListFinds();
    void asksInListOrder();
    void looksCompareOnlyTeamsSharingAnAthlete();
};

// Each row gives a probe and the positions (ID less one) expected from findSame and findSimilar.
// For example, the row with the probe's own ID 1 and team 1's line-up skips team 1 and finds team
// 2, at position 1.
void TestStoredTeams::findsWhatTheListFinds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<IdList>("athletes");
    QTest::addColumn<IdList>("substitutes");
    QTest::addColumn<int>("same");
    QTest::addColumn<int>("similar");

    // The reordered line-up matches both team 1 and team 2. Both lookups return the earlier one,
    // at position 0.
    QTest::newRow("same line-up in another order, the first") << 0 << 4 << IdList { 2, 1, 4, 3 } << IdList {} << 0 << 0;
    QTest::newRow("the probe's own ID is passed over") << 1 << 4 << IdList { 1, 2, 3, 4 } << IdList {} << 1 << 1;
    QTest::newRow("same with the substitute") << 0 << 4 << IdList { 1, 2, 3, 5 } << IdList { 6 } << 2 << 2;
    QTest::newRow("substitute and regular swapped") << 0 << 4 << IdList { 1, 2, 3, 6 } << IdList { 5 } << 2 << 2;
    QTest::newRow("another discipline") << 0 << 2 << IdList { 1, 2, 3, 4 } << IdList {} << -1 << -1;
    QTest::newRow("no regulars, the same substitute") << 0 << 4 << IdList {} << IdList { 7 } << 3 << 3;
    QTest::newRow("no regulars, another substitute: similar all the same")
        << 0 << 4 << IdList {} << IdList { 19 } << -1 << 3;
    QTest::newRow("no one: same as no one, similar to one without regulars")
        << 0 << 4 << IdList {} << IdList {} << 4 << 3;
    // The probe shares three of its four athletes (1, 2, 13) with team 9 only, so it is similar to
    // position 8 and the same as none.
    QTest::newRow("three of four shared") << 0 << 4 << IdList { 1, 2, 13, 20 } << IdList {} << -1 << 8;
    // With substitute 15 the probe is similar to team 8 (position 7). The row below drops the
    // substitute and expects nothing, so the substitute must count toward the shared athletes.
    QTest::newRow("three of four and a substitute shared")
        << 0 << 4 << IdList { 11, 12, 13, 30 } << IdList { 15 } << -1 << 7;
    QTest::newRow("three of four without the substitute")
        << 0 << 4 << IdList { 11, 12, 13, 30 } << IdList {} << -1 << -1;
    // The probe {10, 0} is the same as team 7's {0, 10}: the zero place is compared like any other
    // athlete.
    QTest::newRow("an empty place counts as it stands") << 0 << 2 << IdList { 10, 0 } << IdList {} << 6 << 6;
    QTest::newRow("one of a pair") << 0 << 2 << IdList { 9, 30 } << IdList {} << -1 << -1;
    // Athlete 9 also plays in team 6, but only team 10 holds both 17 and 9, so both lookups find
    // position 9.
    QTest::newRow("a pair, its athlete in two pairs") << 0 << 2 << IdList { 17, 9 } << IdList {} << 9 << 9;
    QTest::newRow("nobody known") << 0 << 4 << IdList { 40, 41, 42, 43 } << IdList {} << -1 << -1;
}

void TestStoredTeams::findsWhatTheListFinds()
{
    QFETCH(int, id);
    QFETCH(int, diszi);
    QFETCH(IdList, athletes);
    QFETCH(IdList, substitutes);
    QFETCH(int, same);
    QFETCH(int, similar);
    const ACTeamData probe = team(id, diszi, athletes, substitutes);

    TuvoDBList<ACTeamData> list;
    StoredTeams stored;
    for (const ACTeamData &one : storedTeams) {
        list.append(one);
        stored.append(one);
    }
    // Equal sizes show that both containers took all eleven teams before their answers are
    // compared.
    QCOMPARE(stored.size(), list.size());
    QCOMPARE(positionIn(list, list.findSame(probe, false)), same);
    QCOMPARE(positionIn(list, list.findSimilar(probe, false)), similar);
    QCOMPARE(positionIn(stored, stored.findSame(probe, false)), same);
    QCOMPARE(positionIn(stored, stored.findSimilar(probe, false)), similar);
}

void TestStoredTeams::asksInListOrder()
{
    // Three teams alike the probe, among others; the user denies the first and confirms the second.
    const QList<ACTeamData> teams { team(1, 4, { 1, 2, 3, 9 }), team(2, 4, { 20, 21, 22, 23 }),
        team(3, 4, { 1, 2, 3, 8 }), team(4, 4, { 2, 3, 4, 7 }), team(5, 2, { 1, 2 }) };
    // The probe shares three athletes with teams 1 and 3 (1, 2, 3) and with team 4 (2, 3, 4). Team
    // 2 shares none, and team 5 is of another discipline.
    const ACTeamData probe = team(0, 4, { 1, 2, 3, 4 });

    TuvoDBList<ACTeamData> list;
    StoredTeams stored;
    for (const ACTeamData &one : teams) {
        list.append(one);
        stored.append(one);
    }
    QStringList listAsked;
    {
        RecordingResponder responder;
        responder.answer({ MessageBox::No, MessageBox::Yes });
        // The first question is answered No and the second Yes, which confirms team 3, at position
        // 2.
        QCOMPARE(positionIn(list, list.findSimilar(probe, true)), 2);
        listAsked = textsOf(responder);
    }
    RecordingResponder responder;
    responder.answer({ MessageBox::No, MessageBox::Yes });
    QCOMPARE(positionIn(stored, stored.findSimilar(probe, true)), 2);
    QCOMPARE(textsOf(responder), listAsked);
    QCOMPARE(responder.count(), 2);
    QVERIFY(responder.requests.first().text.contains(QStringLiteral("Team 1")));

    // Told: the same team's box names the first one.
    responder.clear();
    // {9, 3, 2, 1} is team 1's line-up in another order, so findSame asks once, naming team 1.
    QCOMPARE(positionIn(stored, stored.findSame(team(0, 4, { 9, 3, 2, 1 }), true)), 0);
    QCOMPARE(responder.count(), 1);
    QVERIFY(responder.last().text.contains(QStringLiteral("Team 1")));
}

void TestStoredTeams::looksCompareOnlyTeamsSharingAnAthlete()
{
    // Team i holds athletes 4i+1 to 4i+4, and no other team shares them. Team 0 holds 1 to 4; the
    // last team holds up to 8000.
    const int count = 2000;
    StoredTeams stored;
    for (int i = 0; i < count; ++i)
        stored.append(team(i + 1, 4, { 4 * i + 1, 4 * i + 2, 4 * i + 3, 4 * i + 4 }));
    for (int i = 0; i < count; ++i) {
        const qint64 before = stored.rowsVisited();
        const ACTeamData known = team(0, 4, { 4 * i + 4, 4 * i + 3, 4 * i + 2, 4 * i + 1 });
        QCOMPARE(positionIn(stored, stored.findSame(known, false)), i);
        // The 100000+i place lies outside every team, so team i is the only team sharing three
        // athletes with this probe.
        const ACTeamData alike = team(0, 4, { 4 * i + 1, 4 * i + 2, 4 * i + 3, 100000 + i });
        QCOMPARE(positionIn(stored, stored.findSimilar(alike, false)), i);
        // No team holds any of these athletes, so both lookups must return nothing.
        const ACTeamData unknown = team(0, 4, { 200000 + i, 300000 + i, 400000 + i, 500000 + i });
        QVERIFY(!stored.findSame(unknown, false));
        QVERIFY(!stored.findSimilar(unknown, false));
        // The two hits may compare one team each and the two misses none, which gives at most 2
        // per round whatever count is. A lookup that compared every team would exceed this by
        // thousands.
        QVERIFY2(stored.rowsVisited() - before <= 2,
            qPrintable(QStringLiteral("team %1: %2 teams compared").arg(i).arg(stored.rowsVisited() - before)));
    }
}

ZELMO_TEST_MAIN(TestStoredTeams)
#include "tst_StoredTeams.moc"
