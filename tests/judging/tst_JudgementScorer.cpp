/*
 * Tests JudgementScorer against a real data file and a generated rule book. Each test stores a
 * competitor sheet, wraps it in an ACCompetitorSheet and a scorer, and drives the scorer's step
 * methods row by row. It then checks the judgement's deductions, the summaryChanged and wertung
 * signals, and what reached the wertung and zeiten tables. The file and rule book are opened once
 * in initTestCase and shared by every test, so rows pile up from test to test; checks therefore
 * filter by judgement ID or sheet, or compare against a row count taken first. The first mark of a
 * judgement inserts its row, later marks update that row, and closing writes the state and the
 * routine times.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "judging/JudgementScorer.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "sheets/ACCompetitorSheet.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

/** Everything one judgement needs: a stored sheet seen through its sheet object, and the scorer on it. */
struct Judging
{
    // Held through a unique_ptr so its address stays fixed when a Judging is returned by value,
    // because the scorer keeps a pointer to this sheet.
    std::unique_ptr<ACCompetitorSheet> sheet;
    // Declared after the sheet, so it is destroyed first and never outlives the sheet it points
    // at.
    std::unique_ptr<JudgementScorer> scorer;
};

// Takes the argument of the most recent summaryChanged. A test that expected a signal but got none
// reads a default summary with empty texts, instead of failing on an empty spy.
JudgementSummary lastSummary(const QSignalSpy &spy)
{
    return spy.isEmpty() ? JudgementSummary() : spy.last().at(0).value<JudgementSummary>();
}

} // namespace

// Row 0 is the A row, rows 1 to 30 are the exercise slots and row 31 is the E row. In the
// rowOutsideTable cases, fault marks are taken on rows 0 to 31, but percent and tactical steps
// only on exercise rows.
class TestJudgementScorer : public QObject
{
    Q_OBJECT

private slots:
    // Builds the shared state: it opens the file and writes a rule book into the temporary folder.
    // Two extra exercises are added to that book, 1005a at 1.15 and 1006a at 2.60, which
    // difficultyTerms and workedExample rely on. It also adds the one club and athlete that every
    // sheet uses.
    void initTestCase();

    void workedExample();
    void difficultyTerms_data();
    void difficultyTerms();
    void faultWeights_data();
    void faultWeights();
    void faultCounterBounds();
    void rowOutsideTable_data();
    void rowOutsideTable();
    void percentSteps();
    void percentKeepsForeignValue();
    void firstMarkInsertsLaterMarksUpdate();
    void undoKeepsRunningJudgementStored();
    void totalsSummedAcrossRows();
    void tacticalSteps();
    void tacticalNeedsRuleBookValues_data();
    void tacticalNeedsRuleBookValues();
    void tenthTacticalRowRefused();
    void statesAndStores();
    void timesReachFileOnlyWhenClosed();
    void finishWithoutFaultInsertsOnClose();
    void noSheetIgnoresMarks();
    void failedStoreKeepsMarksAndRetries();
    void failedStoreSaysWhatHappened_data();
    void failedStoreSaysWhatHappened();

private:
    /** A sheet with these exercise slots stored in the file, declared points given, and a fresh judgement on it. */
    Judging judging(
        const QStringList &exercises, Punkte_t given = 0, ReglementDB *book = nullptr, DataFile *file = nullptr);
    // Reads one column of a stored judgement as an int.
    int storedInt(const QString &column, int judgementId);

    // Shared by all tests. failedStoreKeepsMarksAndRetries opens a file of its own instead,
    // because it closes the connection.
    DataFile m_file;
    // Declared before m_book, so the folder with the rule book file is destroyed only after the
    // rule book object.
    QTemporaryDir m_dir;
    ReglementDB m_book;
    // ID of the one athlete; 0 until initTestCase adds it.
    int m_athlete = 0;
};

void TestJudgementScorer::initTestCase()
{
    QVERIFY(m_file.opened);
    RuleBookOptions options;
    options.extraSql << "INSERT INTO uebungen VALUES ('1005a', 'Kreis sitzend', 1.15);"
                     << "INSERT INTO uebungen VALUES ('1006a', 'Kreis stehend', 2.60);";
    QString error;
    const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
    // The generator's error text becomes the failure message, so a broken rule book build says
    // why.
    QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), options, &error), qPrintable(error));
    QVERIFY(m_book.open(bookFile, true));
    const int club = m_file.addClub(QStringLiteral("RV Musterstadt"));
    m_athlete = m_file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), club, 2, QDate(1990, 4, 4));
    QVERIFY(m_athlete > 0);
}

// Falls back to the shared file and rule book when none is given. The scorer is tied to the sheet
// only through the WbID set here, and noSheetIgnoresMarks shows that marks are ignored while WbID
// is 0.
Judging TestJudgementScorer::judging(const QStringList &exercises, Punkte_t given, ReglementDB *book, DataFile *file)
{
    DataFile &data = file ? *file : m_file;
    ACCompetitorData competitor = data.makeSheet(1, { m_athlete }, 1, 2, 3, given, QStringLiteral("Kür"));
    // Slot i takes the i-th exercise; an empty string leaves that slot empty.
    for (int i = 0; i < exercises.size(); ++i)
        competitor.setFigure(i, exercises.at(i));
    data.db.insertACCompetitor(competitor);

    Judging result;
    result.sheet = std::make_unique<ACCompetitorSheet>(&data.db, competitor, book ? book : &m_book, Competition());
    result.scorer = std::make_unique<JudgementScorer>(&data.db, book ? book : &m_book, result.sheet.get());
    ACJudgementData &judgement = result.scorer->judgement();
    judgement.WbID = competitor.ID;
    judgement.Gericht = 1;
    return result;
}

// Gives -1 when the query returns no row or more than one, so a missing judgement never reads as a
// stored 0.
int TestJudgementScorer::storedInt(const QString &column, int judgementId)
{
    const QStringList values
        = m_file.column(QStringLiteral("SELECT %1 FROM wertung WHERE ID = %2;").arg(column).arg(judgementId));
    return values.size() == 1 ? values.first().toInt() : -1;
}

// Row 3 holds 1006a at 2.60. A Welle on it takes 50 off execution, and one percent step takes 10 %
// of 260 = 26 off difficulty. The result is 24260 − 50 − 26 = 24184, shown as "241,84" with a
// decimal comma.
void TestJudgementScorer::workedExample()
{
    // First slot empty: the result starts from the stored declared points.
    Judging j = judging({ "", "1001a", "1006a" }, 24260);
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy summaries(&scorer, &JudgementScorer::summaryChanged);

    scorer.stepWelle(3, true);
    scorer.stepProzent(3, true);

    QCOMPARE(scorer.judgement().AbzugAusf, 50);
    QCOMPARE(scorer.judgement().AbzugSchw, 26);
    const JudgementSummary summary = lastSummary(summaries);
    QCOMPARE(summary.resultText, QStringLiteral("241,84"));
    QCOMPARE(summary.difficultyText, QStringLiteral("0,26"));
    QCOMPARE(summary.wText, QStringLiteral("1"));
    QCOMPARE(summary.xText, QString());
    QCOMPARE(summary.result, 24184);
    QCOMPARE(storedInt(QStringLiteral("AbzugSchw"), scorer.judgement().ID), 26);
    QCOMPARE(storedInt(QStringLiteral("AbzugAusf"), scorer.judgement().ID), 50);
}

// Expected AbzugSchw is the step's percentage of the exercise value plus the row's tactical
// points, with the fraction dropped.
void TestJudgementScorer::difficultyTerms_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<int>("tactical");
    QTest::addColumn<int>("percentSteps");
    QTest::addColumn<int>("expected");

    QTest::newRow("1.15 at 10 % truncates 11.5") << "1005a" << 0 << 1 << 11;
    QTest::newRow("2.00 at 50 %") << "1002a" << 0 << 2 << 100;
    QTest::newRow("3.40 at 100 %") << "1017b" << 0 << 3 << 340;
    // (2.00 + 0.60) at 50 %: (200 + 60) × 50 / 100 = 130.
    QTest::newRow("tactical points devalued with the exercise") << "1002a" << 60 << 2 << 130;
    QTest::newRow("empty slot counts 0") << "" << 0 << 2 << 0;
}

// The exercise sits in slot 2 after 1001a in slot 1. The tactical points are written into the mark
// record directly rather than through stepTaktisch, so any exercise can carry them.
void TestJudgementScorer::difficultyTerms()
{
    QFETCH(QString, exercise);
    QFETCH(int, tactical);
    QFETCH(int, percentSteps);
    Judging j = judging({ "1001a", exercise });
    j.scorer->judgement().marks[2].taktPoints = static_cast<uint16_t>(tactical);
    j.scorer->judgement().marks[2].taktCount = tactical ? 1 : 0;
    // Each step climbs one level of the percent ladder: one step gives 10 %, two give 50 %, three
    // give 100 %.
    for (int i = 0; i < percentSteps; ++i)
        j.scorer->stepProzent(2, true);
    QTEST(j.scorer->judgement().AbzugSchw, "expected");
}

// field is updateAusfuhrung's third argument. labelIndex says which of the summary's x, w, s and o
// texts counts the marks.
void TestJudgementScorer::faultWeights_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("deduction");
    QTest::addColumn<int>("labelIndex");
    QTest::newRow("X") << 0 << 20 << 0;
    QTest::newRow("Welle") << 1 << 50 << 1;
    QTest::newRow("Strich") << 2 << 100 << 2;
    QTest::newRow("Kreis") << 3 << 200 << 3;
}

// One mark on an exercise row and one on the E row. With no declared points given, the result
// starts from the list values.
void TestJudgementScorer::faultWeights()
{
    QFETCH(int, field);
    QFETCH(int, deduction);
    QFETCH(int, labelIndex);
    Judging j = judging({ "1001a", "1002a" }, 0);
    QSignalSpy summaries(j.scorer.get(), &JudgementScorer::summaryChanged);
    // Both marks are of the same kind, so the deduction doubles. For Kreis that is 2 × 200 = 400,
    // and the result is 320 − 400 = −80; the result may fall below zero.
    j.scorer->updateAusfuhrung(2, true, field);
    j.scorer->updateAusfuhrung(31, true, field);
    QCOMPARE(j.scorer->judgement().AbzugAusf, 2 * deduction);
    const JudgementSummary summary = lastSummary(summaries);
    const QStringList labels { summary.xText, summary.wText, summary.sText, summary.oText };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(labels.at(i), i == labelIndex ? QStringLiteral("2") : QString());
    // Declared 3.20 from the list, less the deduction.
    QCOMPARE(summary.result, 320 - 2 * deduction);
    // No percent step was taken, so the difficulty text is empty rather than a zero.
    QCOMPARE(summary.difficultyText, QString());
}

// The counters stop at both ends of their range.
void TestJudgementScorer::faultCounterBounds()
{
    Judging j = judging({ "1001a" });
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy signals_(&scorer, &JudgementScorer::wertung);

    // A step down on a count of 0 is a no-op: no signal, the state stays 0, and nothing is
    // inserted.
    scorer.stepX(5, false);
    QCOMPARE(signals_.count(), 0);
    QCOMPARE(scorer.judgement().State, 0);
    QCOMPARE(scorer.judgement().ID, 0);
    QCOMPARE(
        m_file.column(QStringLiteral("SELECT COUNT(*) FROM wertung WHERE WbID = %1;").arg(scorer.judgement().WbID)),
        QStringList { "0" });

    // Sets the count to the top of its 8-bit range directly. A further step up keeps it at 255,
    // yet still emits wertung and inserts the judgement, with a deduction of 255 × 20 = 5100.
    scorer.judgement().marks[5].X = 255;
    scorer.stepX(5, true);
    QCOMPARE(int(scorer.judgement().marks[5].X), 255);
    QCOMPARE(scorer.judgement().AbzugAusf, 255 * 20);
    QCOMPARE(signals_.count(), 1);
    QVERIFY(scorer.judgement().ID > 0);
}

void TestJudgementScorer::rowOutsideTable_data()
{
    // stepStrich stands for the fault kinds here; the data rows name updateAusfuhrung as the
    // method that checks the row.
    QTest::addColumn<int>("kind"); // 0 fault, 1 percent, 2 tactical
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");

    // The tactical messages print the row minus one, so rows 0 and 31 show as −1 and 30.
    QTest::newRow("fault without current row") << 0 << -1 << "WertungEdit::updateAusfuhrung idx out-of-rnage: -1";
    QTest::newRow("fault below the E row") << 0 << 32 << "WertungEdit::updateAusfuhrung idx out-of-rnage: 32";
    QTest::newRow("percent on the A row") << 1 << 0 << "WertungEdit::stepProzent idx out-of-rnage: 0";
    QTest::newRow("percent on the E row") << 1 << 31 << "WertungEdit::stepProzent idx out-of-rnage: 31";
    QTest::newRow("tactical on the A row") << 2 << 0 << "WertungEdit::stepTaktisch idx out-of-rnage: -1";
    QTest::newRow("tactical on the E row") << 2 << 31 << "WertungEdit::stepTaktisch idx out-of-rnage: 30";
}

// QTest::ignoreMessage also fails the test if the debug line never comes, so each refusal must log
// exactly this text.
void TestJudgementScorer::rowOutsideTable()
{
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(QString, message);
    Judging j = judging({ "1020a" });
    const ACJudgementData before = j.scorer->judgement();
    QSignalSpy signals_(j.scorer.get(), &JudgementScorer::wertung);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    if (kind == 0)
        j.scorer->stepStrich(row, true);
    else if (kind == 1)
        j.scorer->stepProzent(row, true);
    else
        j.scorer->stepTaktisch(row, true);
    // The whole judgement is compared, so the refusal changed no field at all.
    QVERIFY(j.scorer->judgement() == before);
    QCOMPARE(signals_.count(), 0);
}

void TestJudgementScorer::percentSteps()
{
    Judging j = judging({ "1001a", "1002a" });
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy signals_(&scorer, &JudgementScorer::wertung);

    // The ladder runs 0 → 10 → 50 → 100 and stops at 100.
    const QList<int> up { 10, 50, 100, 100 };
    for (int i = 0; i < up.size(); ++i) {
        scorer.stepProzent(2, true);
        QCOMPARE(int(scorer.judgement().marks[2].P), up.at(i));
    }
    // The fourth step up changed nothing and stored nothing.
    QCOMPARE(signals_.count(), 3);
    // 100 % of 1002a at 2.00 gives 200, and the stored row matches it.
    QCOMPARE(scorer.judgement().AbzugSchw, 200);
    QCOMPARE(storedInt(QStringLiteral("AbzugSchw"), scorer.judgement().ID), 200);

    const QList<int> down { 50, 10, 0, 0 };
    for (int i = 0; i < down.size(); ++i) {
        scorer.stepProzent(2, false);
        QCOMPARE(int(scorer.judgement().marks[2].P), down.at(i));
    }
    QCOMPARE(signals_.count(), 6);
    QCOMPARE(scorer.judgement().AbzugSchw, 0);
    QCOMPARE(storedInt(QStringLiteral("AbzugSchw"), scorer.judgement().ID), 0);
    // The second argument of wertung is the row that changed.
    QCOMPARE(signals_.last().at(1).toInt(), 2);
}

void TestJudgementScorer::percentKeepsForeignValue()
{
    Judging j = judging({ "1001a" });
    // 30 is not a step of the ladder.
    j.scorer->judgement().marks[1].P = 30;
    QSignalSpy signals_(j.scorer.get(), &JudgementScorer::wertung);
    // Neither step moves a value that is off the ladder, and nothing is emitted, so a percentage
    // set elsewhere survives the keys.
    j.scorer->stepProzent(1, true);
    j.scorer->stepProzent(1, false);
    QCOMPARE(int(j.scorer->judgement().marks[1].P), 30);
    QCOMPARE(signals_.count(), 0);
}

void TestJudgementScorer::firstMarkInsertsLaterMarksUpdate()
{
    Judging j = judging({ "1001a", "1002a" });
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy signals_(&scorer, &JudgementScorer::wertung);
    QSignalSpy states(&scorer, &JudgementScorer::stateChanged);
    QSignalSpy changed(&m_file.db, &WertungListeDB::signalWertungChanged);
    const int before = m_file.countRows("wertung");

    // The first mark inserts the row and moves the state from 0 to 1, which is announced once by
    // stateChanged.
    scorer.stepX(5, true);
    const int id = scorer.judgement().ID;
    QVERIFY(id > 0);
    QCOMPARE(scorer.judgement().State, 1);
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).toInt(), 1);
    QCOMPARE(signals_.count(), 1);
    QCOMPARE(signals_.at(0).at(1).toInt(), 5);
    QCOMPARE(signals_.at(0).at(0).value<Wertung_t>().AbzugAusf, 20);
    QCOMPARE(m_file.countRows("wertung"), before + 1);
    // The timestamp is read now, to show below that an update leaves it as the insert wrote it.
    const QStringList stamp = m_file.column(QStringLiteral("SELECT timeStamp FROM wertung WHERE ID = %1;").arg(id));

    // The Kreis adds 200 to the X's 20, giving 220. The update keeps the ID, the row count and the
    // timestamp. The file's change signal fires for both the insert and the update, while
    // stateChanged does not fire again.
    scorer.stepKreis(6, true);
    QCOMPARE(scorer.judgement().ID, id);
    QCOMPARE(m_file.countRows("wertung"), before + 1);
    QCOMPARE(storedInt(QStringLiteral("AbzugAusf"), id), 220);
    QCOMPARE(m_file.column(QStringLiteral("SELECT timeStamp FROM wertung WHERE ID = %1;").arg(id)), stamp);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(states.count(), 1);
    QCOMPARE(signals_.last().at(1).toInt(), 6);
}

void TestJudgementScorer::undoKeepsRunningJudgementStored()
{
    Judging j = judging({ "1001a" });
    JudgementScorer &scorer = *j.scorer;
    scorer.stepStrich(1, true);
    const int id = scorer.judgement().ID;
    QCOMPARE(storedInt(QStringLiteral("AbzugAusf"), id), 100);
    // Undoing the only mark does not delete the stored row: the judgement stays running under the
    // same ID, and the stored deduction drops to 0.
    scorer.stepStrich(1, false);
    QCOMPARE(scorer.judgement().AbzugAusf, 0);
    QCOMPARE(scorer.judgement().State, 1);
    QCOMPARE(scorer.judgement().ID, id);
    QCOMPARE(storedInt(QStringLiteral("AbzugAusf"), id), 0);
}

void TestJudgementScorer::totalsSummedAcrossRows()
{
    // A fault on the A row, then a Strich on an exercise: both count, whatever a summary-form test would say.
    Judging j = judging({ "1001a", "1002a" });
    QSignalSpy summaries(j.scorer.get(), &JudgementScorer::summaryChanged);
    j.scorer->stepX(0, true);
    QCOMPARE(j.scorer->judgement().AbzugAusf, 20);
    j.scorer->stepStrich(2, true);
    QCOMPARE(j.scorer->judgement().AbzugAusf, 120);
    j.scorer->stepStrich(2, true);
    QCOMPARE(j.scorer->judgement().AbzugAusf, 220);
    QCOMPARE(lastSummary(summaries).sText, QStringLiteral("2"));

    // Two rows at 200 X each: the total passes the 255 of one row.
    j.scorer->judgement().marks[3].X = 200;
    j.scorer->judgement().marks[4].X = 199;
    j.scorer->stepX(4, true);
    // The X count is 1 on the A row plus 200 on row 3 plus 200 on row 4, which is 401; the
    // summary's count is wider than one row's counter. The deduction is 401 × 20 plus the two
    // Strich at 100 each, which is 8220.
    QCOMPARE(lastSummary(summaries).x, 401);
    QCOMPARE(lastSummary(summaries).xText, QStringLiteral("401"));
    QCOMPARE(j.scorer->judgement().AbzugAusf, 401 * 20 + 200);
}

void TestJudgementScorer::tacticalSteps()
{
    // 1020a: levels 0.50, 1.00, 1.40 in the rule book.
    Judging j = judging({ "1001a", "1020a" });
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy summaries(&scorer, &JudgementScorer::summaryChanged);
    QSignalSpy signals_(&scorer, &JudgementScorer::wertung);
    // A reference into the judgement, so each check below sees the current tactical count and
    // points of row 2.
    const MarkRecord &row = scorer.judgement().marks[2];

    // The first level adds 50 points, and like any mark it makes the judgement running and inserts
    // it.
    scorer.stepTaktisch(2, true);
    QCOMPARE(int(row.taktCount), 1);
    QCOMPARE(int(row.taktPoints), 50);
    QCOMPARE(scorer.judgement().State, 1);
    QVERIFY(scorer.judgement().ID > 0);
    // Declared 1.20 + 4.10, plus the tactical points.
    QCOMPARE(lastSummary(summaries).result, 530 + 50);
    QCOMPARE(lastSummary(summaries).tactical, 50);

    scorer.stepTaktisch(2, true);
    QCOMPARE(int(row.taktCount), 2);
    QCOMPARE(int(row.taktPoints), 90);
    // A third step up leaves the count at 2 and emits nothing, so only two wertung signals came
    // from the three keys.
    scorer.stepTaktisch(2, true);
    QCOMPARE(int(row.taktCount), 2);
    QCOMPARE(signals_.count(), 2);
    // The row goes into tactical slot 1: T1_LFD holds the row (2), T1_CNT the count and T1_PKT the
    // points.
    QCOMPARE(m_file.column(QStringLiteral("SELECT T1_LFD || ' ' || T1_CNT || ' ' || T1_PKT FROM wertung WHERE ID = %1;")
                               .arg(scorer.judgement().ID)),
        QStringList { "2 2 90" });

    // Stepping down takes off the last level: 90 → 50, then 0 with count 0. A further step below 0
    // emits nothing, so there are four signals in all, and the result is back at the declared 530.
    scorer.stepTaktisch(2, false);
    QCOMPARE(int(row.taktPoints), 50);
    scorer.stepTaktisch(2, false);
    QCOMPARE(int(row.taktCount), 0);
    QCOMPARE(int(row.taktPoints), 0);
    scorer.stepTaktisch(2, false);
    QCOMPARE(signals_.count(), 4);
    QCOMPARE(lastSummary(summaries).result, 530);
}

void TestJudgementScorer::tacticalNeedsRuleBookValues_data()
{
    QTest::addColumn<int>("book"); // 0 none, 1 not open, 2 open
    QTest::addColumn<QString>("exercise");
    QTest::newRow("no rule book") << 0 << "1020a";
    QTest::newRow("rule book not open") << 1 << "1020a";
    QTest::newRow("exercise without tactical values") << 2 << "1001a";
    QTest::newRow("empty slot") << 2 << "";
}

void TestJudgementScorer::tacticalNeedsRuleBookValues()
{
    QFETCH(int, book);
    QFETCH(QString, exercise);
    Judging j = judging({ "1002a", exercise });
    ReglementDB closed;
    // Case 0 passes no rule book, case 1 a ReglementDB that was never opened, and case 2 the
    // shared book.
    j.scorer->setReglement(book == 0 ? nullptr : book == 1 ? &closed : &m_book);
    QSignalSpy signals_(j.scorer.get(), &JudgementScorer::wertung);
    j.scorer->stepTaktisch(2, true);
    QCOMPARE(int(j.scorer->judgement().marks[2].taktCount), 0);
    QCOMPARE(signals_.count(), 0);
}

void TestJudgementScorer::tenthTacticalRowRefused()
{
    QStringList exercises;
    // Twelve slots of 1020a, so rows 10 and beyond also have tactical values.
    for (int i = 0; i < 12; ++i)
        exercises << QStringLiteral("1020a");
    Judging j = judging(exercises);
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy refusals(&scorer, &JudgementScorer::refused);
    QSignalSpy failures(&scorer, &JudgementScorer::storeFailed);
    // Rows 1 to 9 fill tactical slots T1 to T9, and T9_LFD holds row 9.
    for (int row = 1; row <= 9; ++row)
        scorer.stepTaktisch(row, true);
    const int id = scorer.judgement().ID;
    QVERIFY(id > 0);
    QCOMPARE(storedInt(QStringLiteral("T9_LFD"), id), 9);

    // A further level on a row that already has one is no new row.
    scorer.stepTaktisch(4, true);
    QCOMPARE(int(scorer.judgement().marks[4].taktCount), 2);
    QCOMPARE(refusals.count(), 0);

    const ACJudgementData before = scorer.judgement();
    // A tenth row would need a tenth slot. It is refused with the refused signal and its fixed
    // text, and the judgement is left as it was.
    scorer.stepTaktisch(10, true);
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(refusals.at(0).at(0).toString(), ACJudgementData::tooManyTacticalText());
    QVERIFY(refusals.at(0).at(0).toString().startsWith(QStringLiteral("Mehr als neun Zeilen")));
    QVERIFY(scorer.judgement() == before);

    // The judgement stays storable.
    scorer.stepX(10, true);
    QCOMPARE(failures.count(), 0);
    QCOMPARE(storedInt(QStringLiteral("AbzugAusf"), id), 20);
}

void TestJudgementScorer::statesAndStores()
{
    Judging j = judging({ "1001a" });
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy states(&scorer, &JudgementScorer::stateChanged);
    QSignalSpy clock(&scorer, &JudgementScorer::stopClock);
    QSignalSpy full(&scorer, &JudgementScorer::fullWertung);
    QSignalSpy changed(&m_file.db, &WertungListeDB::signalWertungChanged);

    QCOMPARE(scorer.judgement().State, 0);
    // Closing a new judgement does nothing; it must be running or waiting first.
    scorer.abschliessen();
    QCOMPARE(scorer.judgement().State, 0);
    scorer.stepWelle(1, true);
    QCOMPARE(scorer.judgement().State, 1);
    const int id = scorer.judgement().ID;

    // Closing and reopening in state 1: no close; reopening stores again unchanged.
    scorer.abschliessen();
    QCOMPARE(scorer.judgement().State, 1);
    QCOMPARE(changed.count(), 1);
    // Reopening a running judgement keeps state 1 but rewrites the row, so the change signal fires
    // a second time.
    scorer.freigeben(1);
    QCOMPARE(scorer.judgement().State, 1);
    QCOMPARE(changed.count(), 2);

    // setState announces the waiting state itself, which is the 3 in the list below.
    scorer.setState(ACJudgementData::StateWaiting);
    scorer.abschliessen();
    QCOMPARE(scorer.judgement().State, 4);
    QCOMPARE(clock.count(), 1);
    QCOMPARE(full.count(), 1);
    QCOMPARE(full.at(0).at(0).value<Wertung_t>().State, 4);
    QCOMPARE(storedInt(QStringLiteral("State"), id), 4);

    // Reopening a closed judgement sets and stores state 3. fullWertung is sent only on closing,
    // so its count stays 1.
    scorer.freigeben(31);
    QCOMPARE(scorer.judgement().State, 3);
    QCOMPARE(storedInt(QStringLiteral("State"), id), 3);
    QCOMPARE(full.count(), 1);

    QList<int> seen;
    for (const QList<QVariant> &args : qAsConst(states))
        seen << args.at(0).toInt();
    // The states in order: running, waiting, closed, reopened. The judgement keeps one ID
    // throughout.
    QCOMPARE(seen, (QList<int> { 1, 3, 4, 3 }));
    QCOMPARE(scorer.judgement().ID, id);
}

void TestJudgementScorer::timesReachFileOnlyWhenClosed()
{
    Judging j = judging({ "1001a" });
    JudgementScorer &scorer = *j.scorer;
    // The total and minute mark 1 are set directly; they go to the total and u1 columns of zeiten.
    scorer.judgement().times.total = 245;
    scorer.judgement().times.setMark(1, 7);
    scorer.stepX(1, true);
    const int id = scorer.judgement().ID;
    const QString query = QStringLiteral("SELECT total, u1 FROM zeiten WHERE ID = %1;").arg(id);
    // Neither the insert of a running judgement nor the update of a waiting one writes the times.
    QVERIFY(m_file.column(query).isEmpty());

    scorer.setState(ACJudgementData::StateWaiting);
    scorer.stepX(1, true);
    QVERIFY(m_file.column(query).isEmpty());

    // Only closing writes the zeiten row, keyed by the judgement's ID.
    scorer.abschliessen();
    QCOMPARE(m_file.column(query), QStringList { "245" });
    QCOMPARE(m_file.column(QStringLiteral("SELECT u1 FROM zeiten WHERE ID = %1;").arg(id)), QStringList { "7" });
}

void TestJudgementScorer::finishWithoutFaultInsertsOnClose()
{
    Judging j = judging({ "1001a" });
    JudgementScorer &scorer = *j.scorer;
    scorer.setState(ACJudgementData::StateWaiting);
    QCOMPARE(scorer.judgement().ID, 0);
    // Closing a waiting judgement that was never stored inserts it, with no deduction.
    scorer.abschliessen();
    QVERIFY(scorer.judgement().ID > 0);
    QCOMPARE(storedInt(QStringLiteral("State"), scorer.judgement().ID), 4);
    QCOMPARE(storedInt(QStringLiteral("AbzugAusf"), scorer.judgement().ID), 0);
}

void TestJudgementScorer::noSheetIgnoresMarks()
{
    Judging j = judging({ "1020a" });
    JudgementScorer &scorer = *j.scorer;
    // A judgement tied to no sheet takes no fault, percent or tactical marks.
    scorer.judgement().WbID = 0;
    QSignalSpy signals_(&scorer, &JudgementScorer::wertung);
    scorer.stepX(1, true);
    scorer.stepProzent(1, true);
    scorer.stepTaktisch(1, true);
    QVERIFY(scorer.judgement().marks[1].isEmpty());
    QCOMPARE(signals_.count(), 0);
}

void TestJudgementScorer::failedStoreKeepsMarksAndRetries()
{
    DataFile file;
    QVERIFY(file.opened);
    Judging j = judging({ "1001a" }, 0, nullptr, &file);
    JudgementScorer &scorer = *j.scorer;
    QSignalSpy failures(&scorer, &JudgementScorer::storeFailed);
    QSignalSpy stores(&scorer, &JudgementScorer::stored);
    QSignalSpy signals_(&scorer, &JudgementScorer::wertung);

    // With the connection closed, every store fails and logs an updateWertung line.
    file.db.close();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^updateWertung failed ")));
    scorer.stepStrich(1, true);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(stores.count(), 0);
    // The mark still counts and wertung still fires: the Strich is kept and the state is 1, though
    // the ID stays unset because nothing was stored.
    QCOMPARE(signals_.count(), 1);
    QCOMPARE(int(scorer.judgement().marks[1].S), 1);
    QCOMPARE(scorer.judgement().State, 1);
    QVERIFY(scorer.judgement().ID <= 0);

    // The next change inserts again.
    QVERIFY(file.db.open(file.path()));
    // The second Strich makes the count 2, so the insert that now succeeds carries 2 × 100 = 200.
    scorer.stepStrich(1, true);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(stores.count(), 1);
    const int id = scorer.judgement().ID;
    QVERIFY(id > 0);
    QCOMPARE(
        file.column(QStringLiteral("SELECT AbzugAusf FROM wertung WHERE ID = %1;").arg(id)), QStringList { "200" });
}

void TestJudgementScorer::failedStoreSaysWhatHappened_data()
{
    // Maps a store error, given as SQLite's text and result code, to the German sentence shown to
    // the judge.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("sqliteCode");
    QTest::addColumn<QString>("told");
    // SQLite's busy: another connection, so another program, holds the file.
    QTest::newRow("another program's lock")
        << "database is locked" << 5 << "Die Datendatei wird gerade von einem anderen Programm benutzt.";
    // SQLite's locked: a lock of this program's own connection, no other program.
    QTest::newRow("a lock of this program") << "database table is locked" << 6 << "Die Datendatei ist gerade gesperrt.";
    // A full disk in a German sentence of its own; SQLite's words go to the log.
    QTest::newRow("a full disk") << "database or disk is full" << 13
                                 << "Die Datendatei konnte nicht geschrieben werden: Auf dem Datenträger ist kein "
                                    "Platz mehr frei.";
    // With code 0 the reason text is passed on as it stands.
    QTest::newRow("a refusal of the layers")
        << "Die Datenbank ist Zugriffgeschützt." << 0 << "Die Datenbank ist Zugriffgeschützt.";
    // What SQLite says of a file that cannot take a write is told by its kind, never in SQLite's English.
    QTest::newRow("a read-only file") << "attempt to write a readonly database" << 8
                                      << "Die Datendatei ist schreibgeschützt: Sie kann nur gelesen werden.";
    QTest::newRow("a disk that fails")
        << "disk I/O error" << 10
        << "Die Datendatei konnte wegen eines Fehlers des Datenträgers nicht geschrieben werden.";
    QTest::newRow("a damaged file") << "database disk image is malformed" << 11 << "Die Datendatei ist beschädigt.";
    QTest::newRow("a folder that takes no journal")
        << "unable to open database file" << 14
        << "Die Datendatei konnte nicht geschrieben werden: Ihr Ordner nimmt keine neue Datei an.";
    // A refusal of the file's own (a table gone, another program's trigger).
    QTest::newRow("a refusal SQLite tells in English")
        << "no such table: wertung" << 1 << "Die Datendatei nahm die Wertung nicht an.";
}

void TestJudgementScorer::failedStoreSaysWhatHappened()
{
    QFETCH(QString, reason);
    QFETCH(int, sqliteCode);
    QFETCH(QString, told);
    // A TuvoDB whose last error is set by hand, so each case needs no write that really fails.
    TuvoDB db;
    db.setErrorText(reason, sqliteCode);
    QCOMPARE(JudgementScorer::storeFailureText(db), told);
}

ZELMO_TEST_MAIN(TestJudgementScorer)
#include "tst_JudgementScorer.moc"
