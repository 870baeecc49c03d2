/*
 * Checks the result list the database builds for one competition, and the club text of a sheet
 * header. Each test builds a fresh ResultFixture with two clubs, four athletes each and one
 * competition. It adds sheets and jury judgements, calls getErgebnisListe and compares the
 * records: a header record with start number 0 opens each category, and each judged record carries
 * the averaged result, the place and club data. Some tests pass the same PtrList again, so each
 * call must replace the list's contents. starterClubText is checked directly on hand-filled
 * Starter_t values.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "competition/Ergebnis_t.h"
#include "competition/StarterClubText.h"
#include "competition/WertungListeDB.h"

#include <cstring>
#include <limits>

typedef QList<int> IntList;

namespace {

// Shorthand for the judgement state under which a jury's values count toward the result.
const int closed = ACJudgementData::StateClosed;

// One line per record: start number (0 for a header), place and result.
struct Line
{
    int startnummer;
    int platz;
    int ergebnis;
    // Field-wise equality, so QCOMPARE can compare whole QList<Line> values, order included.
    bool operator==(const Line &other) const
    {
        return startnummer == other.startnummer && platz == other.platz && ergebnis == other.ergebnis;
    }
};

// Found by argument-dependent lookup next to Line, so a failing QCOMPARE prints each record as
// (start number, place, result); QTest takes ownership of the returned string.
char *toString(const Line &line)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(line.startnummer).arg(line.platz).arg(line.ergebnis));
}

// Keeps list order and header records, so comparing two results checks where headers appear as
// well as the values.
QList<Line> lines(const PtrList<Ergebnis_t> &list)
{
    QList<Line> result;
    for (const Ergebnis_t *record : list)
        result.append({ record->Startnummer, record->Platz, record->Ergebnis });
    return result;
}

// Returns the first record with that start number, or nullptr. Asking for 0 would find a header,
// so tests look up only judged start numbers.
const Ergebnis_t *byStartnummer(const PtrList<Ergebnis_t> &list, int startnummer)
{
    for (const Ergebnis_t *record : list) {
        if (record->Startnummer == startnummer)
            return record;
    }
    return nullptr;
}

} // namespace

/** A competition file with two clubs and a few athletes; sheets and judgements per test. */
class ResultFixture : public DataFile
{
public:
    // Clubs get federations BY and BW. Every athlete gets a nation that differs from its club's
    // (SUI for alpha, FRA for beta), so a test can tell whether a record's nation came from the
    // athlete or the club. The competition is added last and its ID is kept in wett.
    ResultFixture()
    {
        alpha = addClub(QStringLiteral("RV Alpha"), QStringLiteral("BY"), QStringLiteral("GER"));
        beta = addClub(QStringLiteral("RV Beta"), QStringLiteral("BW"), QStringLiteral("AUT"));
        for (int i = 0; i < 4; ++i) {
            athletesA.append(
                addAthlete(QStringLiteral("A%1").arg(i), QStringLiteral("Alpha"), alpha, QStringLiteral("SUI")));
            athletesB.append(
                addAthlete(QStringLiteral("B%1").arg(i), QStringLiteral("Beta"), beta, QStringLiteral("FRA")));
        }
        wett = addCompetition(QStringLiteral("Pokal"));
    }

    /** A single of club alpha (1000 declared) judged by juries with the given results. */
    int judgedSheet(int startnummer, const IntList &results, int ausf = 0, DISZIPLINART diszi = 1, AK ak = 3)
    {
        // Athletes are taken round-robin from club alpha. The fixed 2 together with diszi and ak
        // forms the category, so the defaults 1, 2, 3 give makeKategorie(1, 2, 3); 1000 is the
        // declared value.
        const int sheet = addSheet(alpha, { athletesA.value(nextAthlete++ % 4) }, diszi, 2, ak, 1000);
        for (int j = 0; j < results.size(); ++j)
            addJudgement(sheet, wett, startnummer, j + 1, closed, 1000 - results.at(j) - ausf, ausf);
        return sheet;
    }

    int alpha = 0;
    int beta = 0;
    IntList athletesA;
    IntList athletesB;
    int wett = 0;
    // Advances with every judgedSheet call, so consecutive sheets get different athletes.
    int nextAthlete = 0;
};

class TestResultList : public QObject
{
    Q_OBJECT

private slots:
    void juriesAreAveraged_data();
    void juriesAreAveraged();
    void tacticalPointsAndDeductions();
    void damagedDeductionsStayInRange_data();
    void damagedDeductionsStayInRange();
    void specialValues_data();
    void specialValues();
    void onlyTheLatestJudgementOfAJuryCounts();
    void equalResultsShareAPlace_data();
    void equalResultsShareAPlace();
    void outOfCompetitionComesLast();
    void specialValuesRankLast();
    void unnumberedAndUnjudgedSheetsAreLeftOut();
    void categoriesGetHeaders();
    void categoryAndFederationFilters();
    void clubTextsOfJointStarts();
    void nationOfSinglesAndPairs();
    void failingQueryGivesEmptyList();
    void sheetHeaderNamesClubs();
};

// Averages round to nearest, with halves rounded up. 250 and 253 sum to 503, half is 251.5, giving
// 252; 302 / 3 = 100.67 gives 101, and 301 / 3 = 100.33 gives 100.
void TestResultList::juriesAreAveraged_data()
{
    QTest::addColumn<IntList>("results");
    QTest::addColumn<int>("expected");
    QTest::newRow("one jury") << IntList { 250 } << 250;
    QTest::newRow("two juries round up") << IntList { 250, 253 } << 252;
    QTest::newRow("three juries 100 101 101") << IntList { 100, 101, 101 } << 101;
    QTest::newRow("three juries 100 100 101") << IntList { 100, 100, 101 } << 100;
}

void TestResultList::juriesAreAveraged()
{
    QFETCH(IntList, results);
    QFETCH(int, expected);
    ResultFixture file;
    QVERIFY(file.opened);
    const int sheet = file.judgedSheet(5, results);
    PtrList<Ergebnis_t> list;
    // Category 0 and an empty federation select every sheet of the competition.
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    // The list must own and delete the records it is handed.
    QVERIFY(list.isAutoDelete());
    QCOMPARE(list.size(), 2);
    // Index 0 is the category header: start number 0, with the category built from discipline 1,
    // the fixed 2 and age class 3.
    QCOMPARE(list.at(0)->Startnummer, 0);
    QCOMPARE(list.at(0)->Kategorie, makeKategorie(1, 2, 3));
    const Ergebnis_t *record = list.at(1);
    QCOMPARE(record->Ergebnis, expected);
    QCOMPARE(record->WbID, sheet);
    QCOMPARE(record->Startnummer, 5);
    QCOMPARE(record->Platz, 1);
    // aufgestellt carries the sheet's declared value.
    QCOMPARE(record->aufgestellt, 1000);
    QVERIFY(record->timeStamp > 0);
    QCOMPARE(QString::fromUtf8(record->VereinName), QStringLiteral("RV Alpha"));
    QCOMPARE(QString::fromUtf8(record->Verband), QStringLiteral("BY"));
}

void TestResultList::tacticalPointsAndDeductions()
{
    ResultFixture file;
    const int sheet = file.addSheet(file.alpha, { file.athletesA.at(0) }, 1, 2, 3, 1500);
    // Jury 1: 1500 - (200 + 100 - 40) = 1240; jury 2: 1500 - (100 + 51 - 0) = 1349.
    file.addJudgement(sheet, file.wett, 3, 1, closed, 200, 100, 40);
    file.addJudgement(sheet, file.wett, 3, 2, closed, 100, 51);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    const Ergebnis_t *record = byStartnummer(list, 3);
    QVERIFY(record);
    // A half rounds up: 1240 + 1349 = 2589, and (2589 + 1) / 2 = 1295.
    QCOMPARE(record->Ergebnis, (1240 + 1349 + 1) / 2);
    // The execution deduction is averaged with truncation instead: 151 / 2 = 75.
    QCOMPARE(record->AbzugAusf, (100 + 51) / 2);
}

void TestResultList::damagedDeductionsStayInRange_data()
{
    QTest::addColumn<int>("schw");
    QTest::addColumn<int>("ausf");
    QTest::addColumn<int>("takt");
    QTest::addColumn<int>("ergebnis");
    QTest::addColumn<int>("abzugAusf");
    // The expected result and execution deduction sit exactly at the int limits. For example,
    // maximal deductions with no tactical points give the smallest int, not a wrapped value.
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    QTest::newRow("tactical points at the int end") << most << most << most << most << most;
    QTest::newRow("deductions at the int end") << most << most << 0 << least << most;
    QTest::newRow("deductions at the negative end") << least << least << 0 << most << least;
}

void TestResultList::damagedDeductionsStayInRange()
{
    // Sums of three juries of such values leave the int range: the sanitizer build checks the arithmetic.
    QFETCH(int, schw);
    QFETCH(int, ausf);
    QFETCH(int, takt);
    QFETCH(int, ergebnis);
    QFETCH(int, abzugAusf);
    ResultFixture file;
    const int sheet = file.addSheet(file.alpha, { file.athletesA.at(0) }, 1, 2, 3, 1000);
    // Three closed juries, so each averaged sum adds three extreme values.
    for (int jury = 1; jury <= 3; ++jury)
        file.addJudgement(sheet, file.wett, 6, jury, closed);
    QStringList tactical;
    // The same tactical value goes into all nine columns T1_PKT to T9_PKT.
    for (int k = 1; k <= 9; ++k)
        tactical << QStringLiteral("T%1_PKT = %2").arg(k).arg(takt);
    // The UPDATE has no WHERE, so it sets every judgement row; here those are just the three
    // above.
    QVERIFY(file.db.exec(QStringLiteral("UPDATE wertung SET AbzugSchw = %1, AbzugAusf = %2, %3;")
                             .arg(schw)
                             .arg(ausf)
                             .arg(tactical.join(QStringLiteral(", ")))));
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    const Ergebnis_t *record = byStartnummer(list, 6);
    QVERIFY(record);
    QCOMPARE(record->Ergebnis, ergebnis);
    QCOMPARE(record->AbzugAusf, abzugAusf);
    // As the only sheet, it places first whatever its result.
    QCOMPARE(record->Platz, 1);
}

void TestResultList::specialValues_data()
{
    QTest::addColumn<IntList>("states");
    QTest::addColumn<int>("expected");
    // Each list gives one judgement state per jury, jury 1 first. The second row shows that a
    // certificate on one jury outranks a finished judgement on another.
    QTest::newRow("absent") << IntList { 6 } << int(Ergebnis_t::Absent);
    QTest::newRow("closed, then certificate") << IntList { 4, 5 } << int(Ergebnis_t::Certificate);
    QTest::newRow("certificate") << IntList { 5 } << int(Ergebnis_t::Certificate);
    QTest::newRow("nothing finished") << IntList { 1, 3 } << int(Ergebnis_t::NoResult);
}

void TestResultList::specialValues()
{
    QFETCH(IntList, states);
    QFETCH(int, expected);
    ResultFixture file;
    const int sheet = file.addSheet(file.alpha, { file.athletesA.at(0) });
    for (int j = 0; j < states.size(); ++j)
        file.addJudgement(sheet, file.wett, 8, j + 1, states.at(j), 100, 100);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    const Ergebnis_t *record = byStartnummer(list, 8);
    QVERIFY(record);
    QCOMPARE(record->Ergebnis, expected);
}

void TestResultList::onlyTheLatestJudgementOfAJuryCounts()
{
    ResultFixture file;
    const int sheet = file.addSheet(file.alpha, { file.athletesA.at(0) }, 1, 2, 3, 1000);
    // Two judgements for jury 1. The newer one is inserted first with execution deduction 100
    // (result 900); the older one comes second with 500 (result 500).
    const int newer = file.addJudgement(sheet, file.wett, 4, 1, closed, 0, 100);
    const int older = file.addJudgement(sheet, file.wett, 4, 1, closed, 0, 500);
    // Timestamps are set after insertion, so the choice must follow timeStamp, not insertion
    // order.
    QVERIFY(file.setTimeStamp(newer, 1700000100));
    QVERIFY(file.setTimeStamp(older, 1700000000));
    // A jury number outside 1 to 3 never counts, however far outside.
    file.addJudgement(sheet, file.wett, 4, 4, closed, 0, 900);
    file.addJudgement(sheet, file.wett, 4, 0, closed, 0, 900);
    // Checked to succeed, so this jury is left out by the list query and not by a failed insert.
    QVERIFY(file.addJudgement(sheet, file.wett, 4, std::numeric_limits<int>::min(), closed, 0, 900) > 0);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    const Ergebnis_t *record = byStartnummer(list, 4);
    QVERIFY(record);
    // 900 = 1000 - 100, from the newer jury-1 judgement alone.
    QCOMPARE(record->Ergebnis, 900);
    QCOMPARE(record->timeStamp, 1700000100);
}

void TestResultList::equalResultsShareAPlace_data()
{
    QTest::addColumn<IntList>("ausf");
    QTest::addColumn<IntList>("places");
    // Equal results of 300 are ordered by the smaller execution deduction. When that is equal too,
    // both get place 1 and the next result gets 3, skipping 2. With deductions 20 and 10, start
    // number 2 wins.
    QTest::newRow("equal deductions") << IntList { 30, 30, 30 } << IntList { 1, 1, 3 };
    QTest::newRow("smaller deduction first") << IntList { 20, 10, 30 } << IntList { 2, 1, 3 };
}

void TestResultList::equalResultsShareAPlace()
{
    QFETCH(IntList, ausf);
    QFETCH(IntList, places);
    ResultFixture file;
    file.judgedSheet(1, { 300 }, ausf.at(0));
    file.judgedSheet(2, { 300 }, ausf.at(1));
    file.judgedSheet(3, { 250 }, ausf.at(2));
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    // One header plus three records, since all sheets share the default category.
    QCOMPARE(list.size(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(byStartnummer(list, i + 1)->Platz, places.at(i));
    // The header carries place 0.
    QCOMPARE(list.at(0)->Platz, 0);
}

void TestResultList::outOfCompetitionComesLast()
{
    ResultFixture file;
    const int best = file.judgedSheet(1, { 900 });
    file.judgedSheet(2, { 500 });
    file.judgedSheet(3, { 400 });
    file.judgedSheet(4, { 400 });
    file.db.setOOC(file.wett, best);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    // The list stays in sheet order; only Platz ranks. The out-of-competition sheet still shows
    // 900 but gets place 4, one past the ranked 500 (place 1) and the two 400s sharing place 2.
    QCOMPARE(lines(list), QList<Line>({ { 0, 0, 0 }, { 1, 4, 900 }, { 2, 1, 500 }, { 3, 2, 400 }, { 4, 2, 400 } }));
    QVERIFY(byStartnummer(list, 1)->OOC);
    QVERIFY(!byStartnummer(list, 2)->OOC);
}

void TestResultList::specialValuesRankLast()
{
    ResultFixture file;
    const int none = file.addSheet(file.alpha, { file.athletesA.at(0) });
    file.addJudgement(none, file.wett, 1, 1, ACJudgementData::StateRunning);
    const int absent = file.addSheet(file.alpha, { file.athletesA.at(1) });
    // false makes the sheet absent and true gives it a certificate, as the variable names and the
    // ranking below show.
    QVERIFY(file.db.setAbsence(absent, file.wett, false));
    const int certificate = file.addSheet(file.alpha, { file.athletesA.at(2) });
    QVERIFY(file.db.setAbsence(certificate, file.wett, true));
    // A negative result still ranks ahead of the unfinished judgement.
    file.judgedSheet(4, { -50 });
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    // Absence records carry start number 0 and take the sheet's own, which is 0 too: left out.
    QCOMPARE(lines(list), QList<Line>({ { 0, 0, 0 }, { 1, 2, Ergebnis_t::NoResult }, { 4, 1, -50 } }));
    // With start numbers they rank after every judged sheet: certificate, absent, nothing counted.
    QVERIFY(file.db.exec(QStringLiteral("UPDATE wertung SET Startnummer = WbID + 10 WHERE Startnummer = 0;")));
    // The second call reuses the filled list, so it must replace the earlier records.
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    QCOMPARE(byStartnummer(list, 4)->Platz, 1);
    QCOMPARE(byStartnummer(list, certificate + 10)->Platz, 2);
    QCOMPARE(byStartnummer(list, absent + 10)->Platz, 3);
    QCOMPARE(byStartnummer(list, 1)->Platz, 4);
}

void TestResultList::unnumberedAndUnjudgedSheetsAreLeftOut()
{
    ResultFixture file;
    // Start number 999 is left out, just like the sheet with no judgement at all.
    file.judgedSheet(999, { 800 });
    file.addSheet(file.alpha, { file.athletesA.at(1) });
    file.judgedSheet(7, { 300 });
    // A judgement of another competition does not count here.
    const int other = file.addCompetition(QStringLiteral("Anderer"));
    const int elsewhere = file.addSheet(file.alpha, { file.athletesA.at(2) });
    // Start number 9 is judged only in the other competition and must not appear.
    file.addJudgement(elsewhere, other, 9, 1, closed);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    QCOMPARE(lines(list), QList<Line>({ { 0, 0, 0 }, { 7, 1, 300 } }));
}

void TestResultList::categoriesGetHeaders()
{
    ResultFixture file;
    file.judgedSheet(1, { 500 }, 0, 1, 3);
    file.judgedSheet(2, { 600 }, 0, 1, 4);
    file.judgedSheet(3, { 700 }, 0, 1, 3);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    // Sheets are read in ID order: a category seen again gets a header again.
    QCOMPARE(list.size(), 6);
    // Headers sit at 0, 2 and 4 for age classes 3, 4 and 3, making six records in all.
    QCOMPARE(list.at(0)->Kategorie, makeKategorie(1, 2, 3));
    QCOMPARE(list.at(2)->Kategorie, makeKategorie(1, 2, 4));
    QCOMPARE(list.at(4)->Kategorie, makeKategorie(1, 2, 3));
    QCOMPARE(list.at(4)->Startnummer, 0);
    // Places count within a category over the whole list.
    QCOMPARE(byStartnummer(list, 3)->Platz, 1);
    // 700 beats 500 although the two sit under separate header blocks of age class 3.
    QCOMPARE(byStartnummer(list, 1)->Platz, 2);
    QCOMPARE(byStartnummer(list, 2)->Platz, 1);
}

void TestResultList::categoryAndFederationFilters()
{
    ResultFixture file;
    file.judgedSheet(1, { 500 }, 0, 1, 3);
    file.judgedSheet(2, { 600 }, 0, 1, 4);
    file.judgedSheet(3, { 700 }, 0, 1, 3);
    const int beta = file.addSheet(file.beta, { file.athletesB.at(0) }, 1, 2, 3, 1000);
    file.addJudgement(beta, file.wett, 4, 1, closed, 0, 100);
    PtrList<Ergebnis_t> list;
    // This overload takes the category as three numbers. The loop below shows they select
    // makeKategorie(1, 2, 3), which drops sheet 2 (age class 4).
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 1, 3, 2, QString()));
    // Club beta's sheet has execution deduction 100, so its result is 900 and it ranks above 700
    // and 500.
    QCOMPARE(lines(list), QList<Line>({ { 0, 0, 0 }, { 1, 3, 500 }, { 3, 2, 700 }, { 4, 1, 900 } }));
    for (const Ergebnis_t *record : list)
        QCOMPARE(record->Kategorie, makeKategorie(1, 2, 3));
    // BW is club beta's federation, so only start number 4 remains.
    QVERIFY(file.db.getErgebnisListe(list, file.wett, makeKategorie(1, 2, 3), QStringLiteral("BW")));
    QCOMPARE(lines(list), QList<Line>({ { 0, 0, 0 }, { 4, 1, 900 } }));
    // A federation text with a quote is a literal, not SQL.
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QStringLiteral("B' OR '1'='1")));
    // The call succeeds but finds nothing.
    QVERIFY(list.isEmpty());
}

void TestResultList::clubTextsOfJointStarts()
{
    ResultFixture file;
    const int longClub = file.addClub(QStringLiteral("Radsportverein Alpha 1890 e.V."));
    const int longAthlete = file.addAthlete(QStringLiteral("L"), QStringLiteral("Lang"), longClub);
    // A negative club ID marks a joint start, whose club text is built from the athletes' clubs.
    // After the line-up come discipline, the fixed 2, age class and declared value, as in
    // judgedSheet.
    const int pair = file.addSheet(-file.alpha, { file.athletesA.at(0), file.athletesB.at(0) }, 2, 2, 3, 1000);
    const int longPair = file.addSheet(-longClub, { longAthlete, file.athletesB.at(1) }, 2, 2, 3, 1000);
    const int single = file.addSheet(-file.beta, { file.athletesB.at(2) }, 1, 2, 3, 1000);
    const int team = file.addSheet(-file.alpha,
        { file.athletesA.at(1), file.athletesB.at(3), file.athletesA.at(2), file.athletesA.at(3) }, 4, 2, 3, 1000,
        QStringLiteral("Vierer Nord"));
    int startnummer = 1;
    for (int sheet : { pair, longPair, single, team })
        file.addJudgement(sheet, file.wett, startnummer++, 1, closed, 0, 100);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    QCOMPARE(QString::fromUtf8(byStartnummer(list, 1)->VereinName), QStringLiteral("RV Alpha / RV Beta"));
    // The joined text is cut to its first 31 bytes.
    const QByteArray cut = QByteArray("Radsportverein Alpha 1890 e.V. / RV Beta").left(31);
    QCOMPARE(QByteArray(byStartnummer(list, 2)->VereinName), cut);
    // A joint start from a single club gets the prefix SG before the club name.
    QCOMPARE(QString::fromUtf8(byStartnummer(list, 3)->VereinName), QStringLiteral("SG RV Beta"));
    // A sheet with a name given shows that name, although its athletes come from two clubs.
    QCOMPARE(QString::fromUtf8(byStartnummer(list, 4)->VereinName), QStringLiteral("Vierer Nord"));
}

void TestResultList::nationOfSinglesAndPairs()
{
    ResultFixture file;
    file.judgedSheet(1, { 500 }, 0, 1, 3);
    const int team = file.addSheet(file.alpha, file.athletesA, 4, 2, 3, 1000);
    file.addJudgement(team, file.wett, 2, 1, closed);
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    // A single takes the athlete's nation; alpha's athletes are SUI.
    QCOMPARE(QByteArray(byStartnummer(list, 1)->Nation), QByteArray("SUI"));
    // The four-athlete sheet takes club alpha's nation, GER.
    QCOMPARE(QByteArray(byStartnummer(list, 2)->Nation), QByteArray("GER"));
}

void TestResultList::failingQueryGivesEmptyList()
{
    ResultFixture file;
    file.judgedSheet(1, { 500 });
    PtrList<Ergebnis_t> list;
    QVERIFY(file.db.getErgebnisListe(list, file.wett, 0, QString()));
    QVERIFY(!list.isEmpty());
    // Renaming the clubs table makes the list query fail.
    QVERIFY(file.db.exec("ALTER TABLE vereine RENAME TO vereine_away;"));
    // Failing returns false and clears the records from the earlier successful call.
    QVERIFY(!file.db.getErgebnisListe(list, file.wett, 0, QString()));
    QVERIFY(list.isEmpty());
}

void TestResultList::sheetHeaderNamesClubs()
{
    ResultFixture file;
    Starter_t starter;
    // Zeroed first, so the athlete slots not set below stay 0, which the club text skips.
    std::memset(&starter, 0, sizeof(starter));
    starter.Verein = file.beta;
    QString text;
    // A positive Verein is a plain club ID and yields that club's name alone.
    QVERIFY(starterClubText(file.db, starter, text));
    QCOMPARE(text, QStringLiteral("RV Beta"));
    // Athletes of one club named twice, in athlete order.
    starter.Verein = -file.beta;
    starter.s0 = file.athletesB.at(0);
    starter.s1 = file.athletesA.at(0);
    starter.s2 = file.athletesB.at(1);
    QVERIFY(starterClubText(file.db, starter, text));
    // Beta, alpha, beta gives each club once, in order of first appearance.
    QCOMPARE(text, QStringLiteral("RV Beta / RV Alpha"));
    starter.Verein = 4711;
    QVERIFY(!starterClubText(file.db, starter, text));
    // An unknown club fails and clears the text.
    QCOMPARE(text, QString());
    // A missing athlete stops the joint start's text; a missing club keeps the clubs before it.
    starter.Verein = -file.beta;
    starter.s3 = 9999;
    QVERIFY(!starterClubText(file.db, starter, text));
    // Back to an empty slot, so only the deleted club causes the next failure.
    starter.s3 = 0;
    QVERIFY(file.db.exec("DELETE FROM vereine WHERE ID=" + QString::number(file.alpha) + ";"));
    QVERIFY(!starterClubText(file.db, starter, text));
    // The text built before the missing club is kept.
    QCOMPARE(text, QStringLiteral("RV Beta"));
}

ZELMO_TEST_MAIN(TestResultList)
#include "tst_ResultList.moc"
