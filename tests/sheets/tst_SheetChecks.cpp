/*
 * Checks the rule checks of ACCompetitorSheet on competitor sheets of a fixture database: line-up
 * and age class, the exercise programme, transitions, turns on the spot and separate exercises,
 * then saving. Each test builds sheet data with sheetOf or makeSheet, wraps it in an
 * ACCompetitorSheet with the database, a rule book and the fixture competition, runs one check or
 * testAll, and compares the report, errorFlags and testedFlags. Report lines start with a
 * two-digit check number, and throughout these tests a line numbered n goes with flag bit 1 << n,
 * from 00 for the line-up to 05 for separate exercises. Rule books are written fresh into a
 * temporary folder: the one opened in initTestCase serves most tests, while others write their own
 * edition, leave out tables or hold the file locked.
 */
#include "ZelmoTest.h"

#include "LockedFile.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "db/TuvoProps.h"
#include "helper_SheetFixture.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"

#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Birth dates of the fixture athletes, an adult and a child far enough apart that a pair of one of
// each shares no age class, as the "no common age class" row expects.
const QDate kAdult(1980, 3, 1);
const QDate kChild(2016, 2, 1);

// Empty parts are skipped, so the newline that ends every report line adds no empty last entry,
// and an empty report compares equal to an empty expected list.
QStringList reportLines(const QString &report)
{
    return report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The fixture members below are shared by every test function, so the rule book, the two clubs and
// the four athletes are created once in initTestCase and reused by all rows.
class TestSheetChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void exerciseProgramme_data();
    void exerciseProgramme();
    void declaredPointsStored_data();
    void declaredPointsStored();
    void firstBlockCount();
    void transitions_data();
    void transitions();
    void countedExercises_data();
    void countedExercises();
    void withoutRuleBook_data();
    void withoutRuleBook();
    void failedQueriesAreErrors();
    void heldRuleBookMakesNoCheck_data();
    void heldRuleBookMakesNoCheck();
    void lineUpAndAgeClass_data();
    void lineUpAndAgeClass();
    void storedAgeClassFollowsToday();
    void reportFollowsCheckOrder();
    void handJudgingChecksLineUpOnly();
    void saveInsertsThenUpdates();
    void saveRefusedWhenCheckFails();

private:
    // Discipline 2 gets the two women w and v as its line-up and any other discipline w alone; the
    // exercises fill the slots in order from slot 1.
    ACCompetitorData sheetOf(DISZIPLINART diszi, AK ak, const QStringList &exercises);
    // Writes a fresh rule book of that edition and those options into the temporary folder and
    // opens it into book; false when writing or opening fails.
    bool openBook(ReglementDB &book, const QDate &edition, const RuleBookOptions &options);

    /** "Today" for the stored age class: a few weeks after the competition. */
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    DataFile m_file;
    // Holds the written rule-book files; QTemporaryDir removes the folder when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // The shared book of the default edition with the sheet options, used unless a test needs
    // another edition or missing tables.
    ReglementDB m_book;
    // Raised for each written book, so every file gets a name of its own.
    int m_books = 0;
    int m_club = 0;
    int m_otherClub = 0;
    // Athlete ids keyed by the one-letter codes used in the line-up strings of
    // lineUpAndAgeClass_data.
    QHash<QChar, int> m_athletes;
};

bool TestSheetChecks::openBook(ReglementDB &book, const QDate &edition, const RuleBookOptions &options)
{
    QString error;
    // The pre-increment numbers the files book1, book2 and so on, so books opened by different
    // tests never share a file.
    const QString file = m_dir.filePath(QStringLiteral("book%1.ldb").arg(++m_books));
    if (!writeRuleBook(file, edition, options, &error)) {
        // The reason is printed so the failing QVERIFY of the caller can be traced.
        qWarning() << error;
        return false;
    }
    return book.open(file, true);
}

void TestSheetChecks::initTestCase()
{
    QVERIFY(m_file.opened);
    QVERIFY(openBook(m_book, QDate(2020, 1, 1), sheetBookOptions()));
    // TuvoProps is a single process-wide instance; it points at the fixture database here and is
    // reset in cleanupTestCase, so it keeps no pointer to the database once the test object is
    // gone.
    TuvoProps::instance()->setDB(&m_file.db);
    m_club = m_file.addClub(QStringLiteral("RV Musterstadt"));
    // A second club, so that a pair of w with m from this club forms a joint start.
    m_otherClub = m_file.addClub(QStringLiteral("RSV Beispielheim"));
    // w, v adult women, m adult man of the other club, g girl
    m_athletes.insert('w', m_file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), m_club, 2, kAdult));
    m_athletes.insert('v', m_file.addAthlete(QStringLiteral("Vera"), QStringLiteral("Vogt"), m_club, 2, kAdult));
    m_athletes.insert('m', m_file.addAthlete(QStringLiteral("Bernd"), QStringLiteral("Adler"), m_otherClub, 1, kAdult));
    m_athletes.insert('g', m_file.addAthlete(QStringLiteral("Clara"), QStringLiteral("Berg"), m_club, 2, kChild));
    // A non-positive id means the insert failed, and every later check relies on these ids.
    for (int id : qAsConst(m_athletes))
        QVERIFY(id > 0);
}

void TestSheetChecks::cleanupTestCase()
{
    TuvoProps::instance()->setDB(nullptr);
}

ACCompetitorData TestSheetChecks::sheetOf(DISZIPLINART diszi, AK ak, const QStringList &exercises)
{
    const QList<int> lineUp = diszi == 2 ? QList<int> { m_athletes.value('w'), m_athletes.value('v') }
                                         : QList<int> { m_athletes.value('w') };
    // The stored declared points start at 0, which withoutRuleBook relies on when it finds them
    // unchanged.
    ACCompetitorData sheet = m_file.makeSheet(m_club, lineUp, diszi, 2, ak, 0, QStringLiteral("Kür"));
    setSlots(sheet, exercises);
    return sheet;
}

// Each row gives the discipline, the slot contents, the expected report lines of the figure check
// and the block gap the check leaves behind.
void TestSheetChecks::exerciseProgramme_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("blockGap");

    // Two empty slots before the first exercise are reported as slots 1 to 2, while the next row
    // shows that empty slots after the last exercise are no gap.
    QTest::newRow("slots 1 and 2 empty") << 1 << (gaps(2) << "1001a")
                                         << QStringList { "02: Übung 1 bis 2 nicht definiert" } << 0;
    QTest::newRow("trailing empty slots") << 1 << (QStringList { "1001a", "1002a" } + gaps(3)) << QStringList() << 0;
    QTest::newRow("gap of one inside") << 1 << QStringList { "1001a", "", "1002a" }
                                       << QStringList { "02: Übung 2 bis 2 nicht definiert" } << 0;
    // Slot 2 holds a final exercise, so the exercise in slot 3 is reported.
    QTest::newRow("exercise after the final one")
        << 1 << QStringList { "1001a", "1301a", "1002a" } << QStringList { "02: Übung 3 nach der Schlußübung!" } << 0;
    // The slots: groups(1030, 3) fills 1 to 3, 1001a is 4, groups(1033, 4) fills 5 to 8, 1001b is
    // 9, groups(1037, 2) fills 10 and 11, 1001c is 12. Each repeat is reported against the
    // previous occurrence, giving (4 + 9) and (9 + 12) but no (4 + 12).
    QTest::newRow("group repeated in slots 4, 9 and 12")
        << 1 << (groups(1030, 3) << "1001a" << groups(1033, 4) << "1001b" << groups(1037, 2) << "1001c")
        << QStringList { "02: Übungsgruppe '1001' mehrfach enthalten (4 + 9)",
               "02: Übungsgruppe '1001' mehrfach enthalten (9 + 12)" }
        << 0;
    QTest::newRow("number not in the rule book")
        << 1 << QStringList { "1001a", "1999a" } << QStringList { "02: Nr 2: Übung '1999a' nicht im Reglement" } << 0;
    // Twenty-nine exercises pass the limit of 28 for discipline 1 by one.
    QTest::newRow("more than the allowed exercises")
        << 1 << groups(1030, 29) << QStringList { "02: mehr als die erlaubten 28 Übungen definiert" } << 0;
    // Discipline 0 has no limit in the book: it shows as -1, so even an empty programme is
    // reported.
    QTest::newRow("discipline the book does not know")
        << 0 << QStringList() << QStringList { "02: mehr als die erlaubten -1 Übungen definiert" } << 0;

    // In the pairs rows, groups from 2030 are ridden on two bicycles and groups from 2301 on one,
    // as the messages say; two empty slots between the blocks are allowed and come back as
    // blockGap 2.
    QTest::newRow("pairs: two empty slots between the blocks")
        << 2 << (groups(2030, 5) + gaps(2) + groups(2301, 5)) << QStringList() << 2;
    // Slots 1 to 3 on two bicycles, 4 to 8 on one, 9 and 10 on two again: only slot 9, the first
    // of the third block, is reported.
    QTest::newRow("pairs: three blocks give one error")
        << 2 << (groups(2030, 3) + groups(2301, 5) + groups(2033, 2))
        << QStringList { "02: Übung 9 auf zwei Rädern '2033' nach Übung auf einem Rad." } << 0;
    // Five on one bicycle, empty slot 6, two on two bicycles in slots 7 and 8, then 2306 in slot 9
    // back on one; the single empty slot gives blockGap 1.
    QTest::newRow("pairs: one bicycle, two, one again")
        << 2 << (groups(2301, 5) + gaps(1) + groups(2030, 2) + groups(2306, 1))
        << QStringList { "02: Übung 9 auf einem Rad '2306' nach Übung auf zwei Rädern." } << 1;
    // 2250a closes the first block, so the one-bicycle block may follow it directly.
    QTest::newRow("pairs: 2250 ends the first block only")
        << 2 << (QStringList { "2030a", "2250a" } + groups(2301, 5)) << QStringList() << 0;
    // With 2250a in slot 1, the 2030a in slot 2 still belongs to the same block and comes after
    // the final exercise.
    QTest::newRow("pairs: exercise after 2250 in the same block")
        << 2 << (QStringList { "2250a", "2030a" } + groups(2301, 5))
        << QStringList { "02: Übung 2 nach der Schlußübung!" } << 0;
    // Two plus fifteen: fifteen on one bicycle pass the limit 14.
    QTest::newRow("pairs: too many on one bicycle")
        << 2 << (groups(2030, 2) + groups(2301, 15))
        << QStringList { "02: mehr als die erlaubten 14 Übungen auf einem Rad" } << 0;
    // Four on one bicycle stay below the minimum 5, and a second line follows because nothing is
    // ridden on two bicycles.
    QTest::newRow("pairs: too few on one bicycle, none on two")
        << 2 << groups(2301, 4)
        << QStringList { "02: weniger als die erforderlichen 5 Übungen auf einem Rad",
               "02: keine Übungen auf zwei Rädern" }
        << 0;
}

void TestSheetChecks::exerciseProgramme()
{
    QFETCH(int, diszi);
    QFETCH(QStringList, exercises);
    QFETCH(QStringList, expected);

    ACCompetitorSheet sheet(&m_file.db, sheetOf(diszi, 6, exercises), &m_book, sheetCompetition());
    // Preset so the test can see that testFigures changes only its own error bit.
    sheet.errorFlags = ACCompetitorSheet::CheckAthletes;
    // A value no row expects, so the comparison shows that the check writes the gap itself, 0 for
    // singles as well.
    sheet.blockGap = 9;
    const bool passed = sheet.testFigures();
    QCOMPARE(reportLines(sheet.report), expected);
    // Every line ends with a newline, the last one included.
    QVERIFY(sheet.report.isEmpty() || sheet.report.endsWith(QLatin1Char('\n')));
    QCOMPARE(passed, expected.isEmpty());
    QCOMPARE(bool(sheet.errorFlags & ACCompetitorSheet::CheckFigures), !expected.isEmpty());
    // The figure check marks itself tested whether it passes or fails.
    QCOMPARE(int(sheet.testedFlags), int(ACCompetitorSheet::CheckFigures));
    // Only its own bit changes.
    QVERIFY(sheet.errorFlags & ACCompetitorSheet::CheckAthletes);
    QTEST(sheet.blockGap, "blockGap");
}

void TestSheetChecks::declaredPointsStored_data()
{
    QTest::addColumn<QDate>("edition");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QString>("points");

    // Worked values: the second row makes 1001a worth 1,20 and the last two make 1001b worth 1,50,
    // so 1002a is 4,70 - 1,20 - 1,50 = 2,00.
    QTest::newRow("sum of the exercises") << QDate(2020, 1, 1) << QStringList { "1001a", "1001b", "1002a" } << "4,70";
    // 1999a is not in the book and adds nothing, leaving 1001a's 1,20.
    QTest::newRow("missing exercise adds nothing") << QDate(2020, 1, 1) << QStringList { "1001a", "1999a" } << "1,20";
    // Three times 1001b is 4,50; this older edition adds the 200 base points, giving 204,50.
    QTest::newRow("book of 2007 adds 200 base points")
        << QDate(2007, 10, 1) << QStringList { "1001b", "1001b", "1001b" } << "204,50";
    // The same exercises in the next edition get no base points.
    QTest::newRow("book of 2008 adds none") << QDate(2008, 1, 1) << QStringList { "1001b", "1001b", "1001b" } << "4,50";
}

void TestSheetChecks::declaredPointsStored()
{
    QFETCH(QDate, edition);
    QFETCH(QStringList, exercises);
    ReglementDB book;
    QVERIFY(openBook(book, edition, sheetBookOptions()));
    ACCompetitorData competitor = sheetOf(1, 6, exercises);
    // A stored value no row expects, so the comparison shows that testFigures replaces the stored
    // declared points with the computed ones.
    competitor.setGiven(99999);
    ACCompetitorSheet sheet(&m_file.db, competitor, &book, sheetCompetition());
    sheet.testFigures();
    QTEST(QString::fromLatin1(formatPunkte(sheet.competitor.given)), "points");
}

// getFirstBlockCount runs the figure check itself for pairs: the old report is cleared,
// CheckFigures is marked tested and the declared points are written, 1000 for the ten exercises of
// this sheet.
void TestSheetChecks::firstBlockCount()
{
    ACCompetitorSheet pairs(
        &m_file.db, sheetOf(2, 6, groups(2030, 5) + gaps(2) + groups(2301, 5)), &m_book, sheetCompetition());
    // A stale line that the count must remove.
    pairs.report = QStringLiteral("00: alt\n");
    QCOMPARE(pairs.getFirstBlockCount(), 2);
    QCOMPARE(pairs.report, QString());
    QCOMPARE(int(pairs.testedFlags), int(ACCompetitorSheet::CheckFigures));
    QCOMPARE(pairs.competitor.given, 1000);

    // For singles the count is 0 and no check runs: testedFlags stays 0 and the empty slot 1
    // yields no report line.
    ACCompetitorSheet singles(&m_file.db, sheetOf(1, 6, { "", "1001a" }), &m_book, sheetCompetition());
    QCOMPARE(singles.getFirstBlockCount(), 0);
    QCOMPARE(int(singles.testedFlags), 0);
    QVERIFY(singles.report.isEmpty());
}

void TestSheetChecks::transitions_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("tested");

    // 1017b needs a successor; the rows show that 1018a and an exercise of group 1020 are
    // accepted.
    QTest::newRow("allowed successor") << 1 << QStringList { "1017b", "1018a" } << QStringList() << true;
    QTest::newRow("second allowed group") << 1 << QStringList { "1017b", "1020a", "1001a" } << QStringList() << true;
    // 1001a is not an accepted successor of 1017b.
    QTest::newRow("wrong successor") << 1 << QStringList { "1017b", "1001a" }
                                     << QStringList { "03: Übung 1 '1017b' --- keine/falsche Folgeübung" } << true;
    // An empty slot after 1017b counts as a missing successor and is not skipped.
    QTest::newRow("empty slot follows") << 1 << QStringList { "1001a", "1017b", "", "1018a" }
                                        << QStringList { "03: Übung 2 '1017b' --- keine/falsche Folgeübung" } << true;
    // groups(1030, 29) fills slots 1 to 29, so 1017b lands in slot 30, the last, where no
    // successor can follow.
    QTest::newRow("slot 30 has no successor")
        << 1 << (groups(1030, 29) << "1017b") << QStringList { "03: Übung 30 '1017b' --- keine/falsche Folgeübung" }
        << true;
    // The sheet book has no transition rules for discipline 2: the check passes without marking
    // itself tested.
    QTest::newRow("discipline without rules") << 2 << QStringList { "2030a" } << QStringList() << false;
}

void TestSheetChecks::transitions()
{
    QFETCH(int, diszi);
    QFETCH(QStringList, exercises);
    QFETCH(QStringList, expected);
    QFETCH(bool, tested);
    ACCompetitorSheet sheet(&m_file.db, sheetOf(diszi, 6, exercises), &m_book, sheetCompetition());
    QCOMPARE(sheet.testTransitions(), expected.isEmpty());
    QCOMPARE(reportLines(sheet.report), expected);
    // errorFlags starts at 0 in this test, so it ends as CheckTransitions alone or as 0.
    QCOMPARE(int(sheet.errorFlags), expected.isEmpty() ? 0 : int(ACCompetitorSheet::CheckTransitions));
    QCOMPARE(int(sheet.testedFlags), tested ? int(ACCompetitorSheet::CheckTransitions) : 0);
}

// Check 4 selects testTurnsOnSpot and 5 testSeparate; the number is also the position of the
// check's flag bit in countedExercises.
void TestSheetChecks::countedExercises_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("tested");

    // 1101a, 1205a and 1101b are three turns, which reaches the limit 3 without passing it.
    QTest::newRow("three turns on the spot allowed")
        << 4 << 1 << QStringList { "1101a", "1001a", "1205a", "1101b" } << QStringList() << true;
    // Every exercise of a turn group counts whatever its letter: 1101a, 1101b, 1205a and 1205b
    // make four, one over the limit.
    QTest::newRow("turns counted by group") << 4 << 1 << QStringList { "1101a", "1101b", "1205a", "1205b" }
                                            << QStringList { "04: mehr als die erlaubten 3 Standdrehungen" } << true;
    // Discipline 4 lists no turns: the check passes and clears its own tested bit.
    QTest::newRow("no turns listed for the discipline") << 4 << 4 << QStringList { "4001a" } << QStringList() << false;
    // 1020a twice is within the limit 2; 1020b is another number and is not counted with it.
    QTest::newRow("two single exercises allowed")
        << 5 << 1 << QStringList { "1020a", "1020a", "1020b" } << QStringList() << true;
    // 1020a three times passes the limit 2; the 1001a between them does not reset the count.
    QTest::newRow("single exercises counted by exact number")
        << 5 << 1 << QStringList { "1020a", "1001a", "1020a", "1020a" }
        << QStringList { "05: mehr als die erlaubten 2 Einzel Übungen" } << true;
    QTest::newRow("no single exercises listed for the discipline")
        << 5 << 5 << QStringList { "5001a" } << QStringList() << false;
}

void TestSheetChecks::countedExercises()
{
    QFETCH(int, check);
    QFETCH(int, diszi);
    QFETCH(QStringList, exercises);
    QFETCH(QStringList, expected);
    QFETCH(bool, tested);
    ACCompetitorSheet sheet(&m_file.db, sheetOf(diszi, 6, exercises), &m_book, sheetCompetition());
    // Every tested bit is preset, so the test can see that a check with nothing listed for the
    // discipline clears its own bit and keeps the others.
    sheet.testedFlags = 0xFF;
    const bool passed = check == 4 ? sheet.testTurnsOnSpot() : sheet.testSeparate();
    // 4 gives 0x10 for the turn check, 5 gives 0x20 for the separate check.
    const int bit = 1 << check;
    QCOMPARE(passed, expected.isEmpty());
    QCOMPARE(reportLines(sheet.report), expected);
    QCOMPARE(int(sheet.errorFlags), expected.isEmpty() ? 0 : bit);
    QCOMPARE(int(sheet.testedFlags), tested ? 0xFF : 0xFF & ~bit);
}

void TestSheetChecks::withoutRuleBook_data()
{
    QTest::addColumn<bool>("nullBook");
    // A null pointer in one row, a ReglementDB that was never opened in the other.
    QTest::newRow("no rule book") << true;
    QTest::newRow("rule book not open") << false;
}

void TestSheetChecks::withoutRuleBook()
{
    QFETCH(bool, nullBook);
    ReglementDB closed;
    ACCompetitorSheet sheet(
        &m_file.db, sheetOf(1, 6, { "1001a", "", "1017b" }), nullBook ? nullptr : &closed, sheetCompetition());
    sheet.testAll(false);
    const QStringList lines = reportLines(sheet.report);
    // The three book checks each report that they did not run; the figure check still runs and
    // finds the empty slot 2.
    const QStringList tail { "02: Übung 2 bis 2 nicht definiert",
        "03: Übergänge nicht getestet --- no Reglement-Database",
        "04: Standdrehungen nicht getestet --- no Reglement-Database",
        "05: Einzeln nicht getestet --- no Reglement-Database" };
    // Only the tail is compared because the lines before it come from the line-up and age-class
    // checks and differ between the rows.
    QCOMPARE(lines.mid(lines.size() - tail.size()), tail);
    // 0x3C masks bits 2 to 5, the figure check and the three book checks: of these only the figure
    // check counts as tested, and it failed.
    QCOMPARE(sheet.testedFlags & 0x3C, int(ACCompetitorSheet::CheckFigures));
    QCOMPARE(sheet.errorFlags & 0x3C, int(ACCompetitorSheet::CheckFigures));
    // The structural part runs; the declared points stay as stored.
    QCOMPARE(sheet.competitor.given, 0);
    // Without a book no age class is possible.
    QVERIFY(sheet.errorFlags & ACCompetitorSheet::CheckAgeClass);
    // A null book is named in the age-class line, while an unopened one simply yields no class.
    QVERIFY(lines.contains(
        nullBook ? QStringLiteral("01: no Reglement-Database") : QStringLiteral("01: Keine gemeinsame Altersklasse")));
}

void TestSheetChecks::failedQueriesAreErrors()
{
    RuleBookOptions options = sheetBookOptions();
    // The three named tables are left out of the written book, so the queries of checks 03, 04 and
    // 05 fail.
    options.omitTables = QStringList { "Folgeuebungen", "Standdrehungen", "einzeln" };
    ReglementDB book;
    QVERIFY(openBook(book, QDate(2020, 1, 1), options));
    ACCompetitorSheet sheet(&m_file.db, sheetOf(1, 6, { "1001a" }), &book, sheetCompetition());
    // testAll returns false because failed queries count as errors.
    QVERIFY(!sheet.testAll(false));
    const QStringList lines = reportLines(sheet.report);
    QCOMPARE(lines.mid(lines.size() - 3),
        (QStringList {
            "03: Reglement-Database Fehler", "04: Reglement-Database Fehler", "05: Reglement-Database Fehler" }));
    // 0x38 sets bits 3 to 5, exactly the three checks whose tables are missing; line-up, age class
    // and figures pass.
    QCOMPARE(int(sheet.errorFlags), 0x38);
    // 0x3F: all six checks count as tested, the failed ones included.
    QCOMPARE(int(sheet.testedFlags), 0x3F);
}

void TestSheetChecks::heldRuleBookMakesNoCheck_data()
{
    QTest::addColumn<bool>("atItsOpen");
    QTest::addColumn<bool>("checkedBefore"); // a sheet was checked against the book before it was held
    // The book is held by another program after it was opened, while it is being opened, or after
    // a first sheet was checked against it.
    QTest::newRow("held while open") << false << false;
    QTest::newRow("held at its open") << true << false;
    QTest::newRow("held after a first check") << false << true;
}

void TestSheetChecks::heldRuleBookMakesNoCheck()
{
    QFETCH(bool, atItsOpen);
    QFETCH(bool, checkedBefore);
    announceSqlFailures();
    // A long usual wait: a check that waited for the other program would show.
    const UsualWait wait(30000);
    // Each row writes a file of its own, so the lock of one row never touches the book of another.
    const QString file = m_dir.filePath(QStringLiteral("held%1.ldb").arg(++m_books));
    QVERIFY(writeRuleBook(file, QDate(2020, 1, 1), sheetBookOptions()));
    ReglementDB book;
    // Unless the row takes the lock first, the book is opened before the lock is taken.
    if (!atItsOpen)
        QVERIFY(book.open(file, true));
    if (checkedBefore) {
        // What the book gave the first sheet is no answer for a sheet checked while it is held.
        ACCompetitorSheet first(&m_file.db, sheetOf(1, 6, { "1001a", "1002a" }), &book, sheetCompetition());
        first.testAll(false);
        // The first sheet is checked fully: bits 0 to 3 are tested.
        QCOMPARE(int(first.testedFlags) & 0x0F, 0x0F);
    }
    // The exclusive lock on the file makes the book held; lock.reset below releases it.
    auto lock = std::make_unique<ExclusiveLock>(file);
    QVERIFY(lock->held);
    if (atItsOpen) {
        // Opening a held file fails but leaves the book marked as held, which the checks below
        // read.
        QVERIFY(!book.open(file, true));
        QVERIFY(book.isHeld());
        QCoreApplication::processEvents();
    }
    ACCompetitorData competitor = sheetOf(1, 6, { "1001a", "1002a" });
    // A stored value that no check may overwrite while the book is held.
    competitor.setGiven(4321);
    ACCompetitorSheet sheet(&m_file.db, competitor, &book, sheetCompetition());
    QSignalSpy ageClass(&sheet, &ACCompetitorSheet::ageClassChanged);

    bool passed = true;
    // Measures testAll alone.
    const qint64 took = millisecondsOf([&] { passed = sheet.testAll(false); });
    // The check waits about TuvoDB::clickWaitMs, with 50 ms slack below, and stays far under the
    // 30 s usual wait set above.
    QVERIFY2(took >= TuvoDB::clickWaitMs - 50 && took < 3000, qPrintable(QString::number(took)));
    // No check that needs the rule book is made: each says why, none finds a fault of the sheet.
    QVERIFY(!passed);
    const QString held = QStringLiteral("Das Reglement wird gerade von einem anderen Programm benutzt.");
    // One line for each check that needs the book, 01 to 05, all giving the same reason.
    QCOMPARE(reportLines(sheet.report),
        (QStringList { "01: " + held, "02: " + held, "03: " + held, "04: " + held, "05: " + held }));
    // Only the line-up check runs; 0x3E sets error bits 1 to 5, the five checks that could not
    // run.
    QCOMPARE(int(sheet.testedFlags), int(ACCompetitorSheet::CheckAthletes));
    QCOMPARE(int(sheet.errorFlags), 0x3E);
    // The sheet keeps its class and its declared points.
    QCOMPARE(ageClass.count(), 0);
    // The stored class 6 and the stored 43,21 points stay as they were.
    QCOMPARE(sheet.competitor.getAgeClass(), AK(6));
    QCOMPARE(sheet.competitor.given, Punkte_t(4321));
    QCOMPARE(sheet.getAufgestellt(), Punkte_t(4321));
    // readRuleBook fails, and ruleBookRefusal gives the same reason the report used.
    QVERIFY(!sheet.readRuleBook());
    QCOMPARE(sheet.ruleBookRefusal(), held);
    QVERIFY(sheet.getReglementFigures().isEmpty());

    // Once the rule book is free, the same sheet is checked against it.
    lock.reset();
    QCoreApplication::processEvents();
    sheet.testAll(false);
    QVERIFY2(!sheet.report.contains(held), qPrintable(sheet.report));
    // Bits 0 to 3 are tested again once the lock is gone.
    QCOMPARE(int(sheet.testedFlags) & 0x0F, 0x0F);
    QVERIFY(sheet.readRuleBook());
    // 320 is 1001a's 1,20 plus 1002a's 2,00, replacing the stored 4321.
    QCOMPARE(sheet.getAufgestellt(), Punkte_t(320));
    QCOMPARE(sheet.competitor.given, Punkte_t(320));
}

void TestSheetChecks::lineUpAndAgeClass_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QString>("athletes");
    QTest::addColumn<bool>("jointStartAllowed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("club"); // -1 joint start, 0 none, 1 the first athlete's club
    // The class every athlete shares, 0 when there is none.
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<int>("gender");

    // w alone brings her club (the 1 of the club column), class 3 and gender 2.
    QTest::newRow("singles woman brings club, class and gender")
        << 1 << "w" << true << QStringList() << 0 << 1 << 3 << 2;
    // w and m come from different clubs, so the club becomes -1 for a joint start, and the mixed
    // pair gets gender 1.
    QTest::newRow("joint start in pairs allowed") << 2 << "wm" << true << QStringList() << 0 << -1 << 3 << 1;
    // The same pair with joint starts refused fails bit 0x01, yet club, class and gender are still
    // brought up to date.
    QTest::newRow("joint start refused") << 2 << "wm" << false
                                         << QStringList { "00: Startgemeinschaften sind nicht erlaubt" } << 0x01 << -1
                                         << 3 << 1;
    // An empty line-up fails bit 0x01; the club becomes 0, the class 1 and the gender 0.
    QTest::newRow("no athlete") << 1 << "" << true << QStringList { "00: Stammsportler sind fehlerhaft" } << 0x01 << 0
                                << 1 << 0;
    // The adult w and the child g share no class: bit 0x02 fails and the class becomes 0, while
    // club and gender still follow the line-up.
    QTest::newRow("no common age class") << 2 << "wg" << true << QStringList { "01: Keine gemeinsame Altersklasse" }
                                         << 0x02 << 1 << 0 << 2;
}

void TestSheetChecks::lineUpAndAgeClass()
{
    QFETCH(int, diszi);
    QFETCH(QString, athletes);
    QFETCH(bool, jointStartAllowed);
    QFETCH(QStringList, expected);
    QFETCH(int, errors);
    QFETCH(int, club);
    QFETCH(int, ageClass);
    QFETCH(int, gender);

    // A global setting; it is set back to true right after the check so later rows and tests find
    // joint starts allowed.
    setStartgemeinschaftAllowed(diszi, jointStartAllowed);
    QList<int> lineUp;
    for (const QChar code : athletes)
        lineUp << m_athletes.value(code);
    // Club, class and gender stored on the sheet are stale: the check brings them up to date.
    ACCompetitorData competitor = m_file.makeSheet(m_otherClub + 10, lineUp, diszi, 0, 5, 0, QStringLiteral("Start"));
    ACCompetitorSheet sheet(&m_file.db, competitor, &m_book, sheetCompetition());
    QSignalSpy clubSpy(&sheet, &ACCompetitorSheet::clubChanged);
    QSignalSpy classSpy(&sheet, &ACCompetitorSheet::ageClassChanged);
    // Preset so the test can see that the check keeps another check's error bit.
    sheet.errorFlags = ACCompetitorSheet::CheckSeparate;

    QCOMPARE(sheet.testAthletesAndAge(), errors == 0);
    setStartgemeinschaftAllowed(diszi, true);

    QCOMPARE(reportLines(sheet.report), expected);
    QCOMPARE(int(sheet.errorFlags), errors | ACCompetitorSheet::CheckSeparate);
    // 0x03: only the line-up and age-class bits are tested.
    QCOMPARE(int(sheet.testedFlags), 0x03);
    // The 1 of the club column stands for the first club's id; -1 and 0 are used as they are.
    const int clubId = club == 1 ? m_club : club;
    QCOMPARE(sheet.competitor.getClubID(), clubId);
    // The club always differs from the stored one, so exactly one clubChanged is emitted.
    QCOMPARE(clubSpy.count(), 1);
    QCOMPARE(clubSpy.at(0).at(0).toInt(), clubId);
    QCOMPARE(sheet.competitor.getAgeClass(), ageClass);
    QCOMPARE(classSpy.count(), ageClass == 5 ? 0 : 1);
    if (!classSpy.isEmpty())
        QCOMPARE(classSpy.at(0).at(0).toInt(), ageClass);
    QCOMPARE(sheet.competitor.getGender(), gender);

    // A second run finds everything up to date and emits nothing.
    sheet.testAthletesAndAge();
    QCOMPARE(clubSpy.count(), 1);
    QCOMPARE(classSpy.count(), ageClass == 5 ? 0 : 1);
}

void TestSheetChecks::storedAgeClassFollowsToday()
{
    // Ten at the competition (class 1), fifteen today (class 2): the sheet stores today's class.
    ManualTime later(1000, QDateTime(QDate(2031, 3, 1), QTime(9, 0)));
    // The girl's sheet starts with the stored class 1.
    ACCompetitorData competitor
        = m_file.makeSheet(m_club, { m_athletes.value('g') }, 1, 2, 1, 0, QStringLiteral("Kür Clara"));
    ACCompetitorSheet sheet(&m_file.db, competitor, &m_book, sheetCompetition());
    QSignalSpy classSpy(&sheet, &ACCompetitorSheet::ageClassChanged);
    QVERIFY(sheet.testAthletesAndAge());
    QCOMPARE(sheet.competitor.getAgeClass(), 2);
    QCOMPARE(classSpy.count(), 1);
    QCOMPARE(classSpy.at(0).at(0).toInt(), 2);

    // Without a competition date the line-up is judged today as well.
    ACCompetitorSheet::setCurrentCompetition(Competition());
    ACCompetitorSheet undated(&m_file.db, competitor, &m_book, Competition());
    QList<TuvoDBString> classes;
    undated.getAgeClasses(classes);
    QCOMPARE(classes.size(), 1);
    QCOMPARE(classes.first().id(), 0x202);
}

void TestSheetChecks::reportFollowsCheckOrder()
{
    // Slot 1 is empty and 1017b in slot 2 is followed by 1001a; 1101a/b and 1205a/b are repeated
    // groups for the figure check and four turns for the turn check.
    ACCompetitorSheet sheet(&m_file.db, sheetOf(1, 6, { "", "1017b", "1001a", "1101a", "1101b", "1205a", "1205b" }),
        &m_book, sheetCompetition());
    QVERIFY(!sheet.testAll(false));
    // Lines follow the order of the checks, 02 before 03 before 04, and within the figure check
    // the gap comes before the repeats.
    QCOMPARE(sheet.report,
        QStringLiteral("02: Übung 1 bis 1 nicht definiert\n"
                       "02: Übungsgruppe '1101' mehrfach enthalten (4 + 5)\n"
                       "02: Übungsgruppe '1205' mehrfach enthalten (6 + 7)\n"
                       "03: Übung 2 '1017b' --- keine/falsche Folgeübung\n"
                       "04: mehr als die erlaubten 3 Standdrehungen\n"));
    // 0x1C sets bits 2, 3 and 4: figures, transitions and turns; line-up, age class and the
    // separate check pass.
    QCOMPARE(int(sheet.errorFlags), 0x1C);
    QCOMPARE(int(sheet.testedFlags), 0x3F);
}

void TestSheetChecks::handJudgingChecksLineUpOnly()
{
    // Without hand judging this sheet would fail the figure and transition checks.
    ACCompetitorSheet sheet(&m_file.db, sheetOf(1, 6, { "", "1017b" }), &m_book, sheetCompetition());
    // All flags are preset to show that testAll(true) clears the flags of the checks it skips.
    sheet.errorFlags = 0xFF;
    sheet.testedFlags = 0xFF;
    QVERIFY(sheet.testAll(true));
    // Only bits 0 and 1 remain tested.
    QCOMPARE(int(sheet.testedFlags), 0x03);
    QCOMPARE(int(sheet.errorFlags), 0);
    QVERIFY(sheet.report.isEmpty());
}

void TestSheetChecks::saveInsertsThenUpdates()
{
    const int before = m_file.countRows("starter");
    ACCompetitorSheet sheet(&m_file.db, sheetOf(1, 6, { "1001a", "1002a" }), &m_book, sheetCompetition());
    // The first save inserts a row and gives the sheet its new id.
    QVERIFY(sheet.testAndSave());
    const int id = sheet.competitor.ID;
    QVERIFY(id > 0);
    QCOMPARE(m_file.countRows("starter"), before + 1);

    // 1017b followed by 1018a is an accepted transition, so the second save passes the checks.
    sheet.competitor.setFigure(2, QStringLiteral("1017b"));
    sheet.competitor.setFigure(3, QStringLiteral("1018a"));
    QVERIFY(sheet.testAndSave());
    // The second save updates the same row: id and row count stay unchanged.
    QCOMPARE(sheet.competitor.ID, id);
    QCOMPARE(m_file.countRows("starter"), before + 1);

    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, id));
    QCOMPARE(stored.getFigure(3), QStringLiteral("1018a"));
    // 910 are the declared points the check recomputed from the changed slots before saving.
    QCOMPARE(stored.given, 910);
    // The adult class 3 found by the check is stored, not the class 6 the sheet started with.
    QCOMPARE(stored.getAgeClass(), 3);
    QCOMPARE(stored.getClubID(), m_club);
}

void TestSheetChecks::saveRefusedWhenCheckFails()
{
    const int before = m_file.countRows("starter");
    ACCompetitorSheet sheet(&m_file.db, sheetOf(1, 6, { "", "1001a" }), &m_book, sheetCompetition());
    // The empty slot 1 fails the figure check, so nothing is written and the id stays 0.
    QVERIFY(!sheet.testAndSave());
    QCOMPARE(sheet.competitor.ID, 0);
    QCOMPARE(m_file.countRows("starter"), before);
}

ZELMO_TEST_MAIN(TestSheetChecks)
#include "tst_SheetChecks.moc"
