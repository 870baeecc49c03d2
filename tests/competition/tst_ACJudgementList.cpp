/*
 * Checks ACJudgementList. The data rows feed average(), which reduces a list of jury records to
 * averaged difficulty, execution, tactical and net values. Two further tests check the identity
 * that ties those four values together and which record states count as judgements. The local
 * jury() helper builds one record per call, closed unless a state is given.
 */
#include "ZelmoTest.h"

#include "competition/ACJudgementList.h"

#include <limits>

namespace {

// Builds one jury record from the two deductions and a state. A nonzero tactical value goes into
// marks[4] as a single entry, so takt must fit uint16_t; a zero leaves marks untouched.
ACJudgementData jury(int schw, int ausf, int takt, int state = ACJudgementData::StateClosed)
{
    ACJudgementData j;
    j.AbzugSchw = schw;
    j.AbzugAusf = ausf;
    j.State = state;
    if (takt) {
        j.marks[4].taktCount = 1;
        j.marks[4].taktPoints = static_cast<uint16_t>(takt);
    }
    return j;
}

} // namespace

class tst_ACJudgementList : public QObject
{
    Q_OBJECT

private slots:
    void average_data();
    void average();
    void averageKeepsNetIdentity();
    void hasJudgements();
};

// Every row keeps net = difficulty + execution - tactical, which averageKeepsNetIdentity also
// asserts. In the int-end rows, that identity alone explains difficulty 0, because net and
// execution are held at the same end.
void tst_ACJudgementList::average_data()
{
    QTest::addColumn<ACJudgementList>("list");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("execution");
    QTest::addColumn<int>("tactical");
    QTest::addColumn<int>("net");

    // An empty list is expected to give zero in all four columns.
    QTest::newRow("empty") << ACJudgementList() << 0 << 0 << 0 << 0;

    ACJudgementList one;
    one << jury(150, 270, 40);
    // One jury: 150 + 270 - 40 = 380 net.
    QTest::newRow("one jury") << one << 150 << 270 << 40 << 380;

    // Net deductions 100 and 101: the half hundredth goes to the smaller deduction.
    ACJudgementList two;
    two << jury(40, 60, 0) << jury(41, 60, 0);
    QTest::newRow("100 and 101") << two << 40 << 60 << 0 << 100;

    ACJudgementList threeEqual;
    threeEqual << jury(100, 200, 50) << jury(100, 200, 50) << jury(100, 200, 50);
    // Each jury nets 100 + 200 - 50 = 250, so the mean equals every single one.
    QTest::newRow("three equal juries") << threeEqual << 100 << 200 << 50 << 250;

    // S = 300, A = 601, T = 0 over three juries: mean 300.33, net 300; execution 200.
    ACJudgementList three;
    three << jury(100, 200, 0) << jury(100, 200, 0) << jury(100, 201, 0);
    // The mean of 601 / 3 = 200.33 gives execution 200, and difficulty is 300 - 200 - 0 = 100.
    QTest::newRow("three juries rounding") << three << 100 << 200 << 0 << 300;

    // Absence records count like every other judgement.
    ACJudgementList withAbsence;
    withAbsence << jury(100, 100, 0) << jury(0, 0, 0, ACJudgementData::StateAbsent);
    // The nets 200 and 0 over two records give 100, execution 100 / 2 = 50, and difficulty 100 -
    // 50 = 50.
    QTest::newRow("absence counts") << withAbsence << 50 << 50 << 0 << 100;

    // A damaged file may hold any deduction: 64-bit sums, results held to the int range.
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    ACJudgementList huge;
    // Each jury nets 2 * INT_MAX, which needs 64 bits. The mean is held to INT_MAX, execution
    // averages to INT_MAX, and this leaves difficulty 0.
    huge << jury(most, most, 0) << jury(most, most, 0);
    QTest::newRow("deductions at the int end") << huge << 0 << most << 0 << most;
    ACJudgementList negative;
    // The mirror case: each net is 2 * INT_MIN, held to INT_MIN, with execution also INT_MIN.
    negative << jury(least, least, 0) << jury(least, least, 0);
    QTest::newRow("deductions at the negative end") << negative << 0 << least << 0 << least;
}

void tst_ACJudgementList::average()
{
    QFETCH(ACJudgementList, list);
    QFETCH(int, difficulty);
    QFETCH(int, execution);
    QFETCH(int, tactical);
    QFETCH(int, net);

    const JuryAverage result = list.average();
    QCOMPARE(result.difficulty, difficulty);
    QCOMPARE(result.execution, execution);
    QCOMPARE(result.tactical, tactical);
    QCOMPARE(result.net, net);
}

void tst_ACJudgementList::averageKeepsNetIdentity()
{
    ACJudgementList list;
    // The nets 369, 375 and 361 sum to 1105, a mean of 368.33. Execution 864 / 3 = 288 and
    // tactical 102 / 3 = 34 divide exactly, so the identity requires difficulty 368 - 288 + 34 =
    // 114.
    list << jury(133, 271, 35) << jury(90, 305, 20) << jury(120, 288, 47);
    const JuryAverage result = list.average();
    QCOMPARE(result.difficulty + result.execution - result.tactical, result.net);
    QCOMPARE(result.execution, 288);
    QCOMPARE(result.tactical, 34);
}

void tst_ACJudgementList::hasJudgements()
{
    ACJudgementList list;
    QVERIFY(!list.hasJudgements());
    // Certificate and absence records alone do not count as judgements; one new record does.
    list << jury(0, 0, 0, ACJudgementData::StateCertificate) << jury(0, 0, 0, ACJudgementData::StateAbsent);
    QVERIFY(!list.hasJudgements());
    list << jury(0, 0, 0, ACJudgementData::StateNew);
    QVERIFY(list.hasJudgements());
}

ZELMO_TEST_MAIN(tst_ACJudgementList)
#include "tst_ACJudgementList.moc"
