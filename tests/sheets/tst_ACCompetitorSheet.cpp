/*
 * Tests ACCompetitorSheet on a DataFile database and a rule book that writeRuleBook builds from
 * sheetBookOptions. initTestCase writes and opens that book once and adds two clubs and four
 * athletes, and every test after it uses those ids. Each test builds a sheet from the database,
 * some competitor data made by makeSheet, a rule book that is open, unopened or null, and a
 * Competition. It then checks what the sheet derives: the 30 figure slots, the declared points,
 * the catalogue, the header texts, the age classes and the maximum figure count. It also checks
 * how the sheet resets, reads stored rows and forms team names.
 */
#include "ZelmoTest.h"

#include "helper_SheetFixture.h"

#include "LockedFile.h"
#include "SqlFailures.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"
#include "sheets/SheetPrintHeader.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Birth dates measured against the sheet competition of 9 May 2026: kAdult makes an athlete 46 and
// kChild makes one 10, which the age class rows show as an elite class and a pupils' class.
const QDate kAdult(1980, 3, 1);
const QDate kChild(2016, 2, 1);

// Formats each entry as its id in base 16 and then its text, so an entry with id 0x203 reads "203
// Elite Frauen".
QStringList entries(const QList<TuvoDBString> &list)
{
    QStringList result;
    for (const TuvoDBString &entry : list)
        result << QStringLiteral("%1 %2").arg(entry.id(), 0, 16).arg(entry.text());
    return result;
}

} // namespace

// Shares one database, one open rule book and the ids of the clubs and athletes across all tests;
// m_book is declared after m_dir, so it is destroyed before the directory that holds its file.
class TestACCompetitorSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void figuresAreAlwaysThirty_data();
    void figuresAreAlwaysThirty();
    void declaredPoints_data();
    void declaredPoints();
    void catalogueFollowsDiscipline();
    void headerTexts_data();
    void headerTexts();
    void headerCategoryAndClubs();
    void competitionFallsBackToCurrent();
    void ageClasses_data();
    void ageClasses();
    void maxFigures_data();
    void maxFigures();
    void setCompetitorForgetsChecks();
    void readsStoredSheet();
    void readsTheLineUpWithTheSheet();
    void athletesOfLineUp();
    void teamNames();

private:
    // Gives a sheet for m_woman alone in m_club, with the sheet name "Kür Anna" and given as its
    // stored declared points; exercises fill the slots from the first on.
    ACCompetitorData singles(const QStringList &exercises, Punkte_t given = 0);

    DataFile m_file;
    QTemporaryDir m_dir;
    ReglementDB m_book;
    int m_club = 0;
    int m_otherClub = 0;
    int m_woman = 0;
    int m_woman2 = 0;
    int m_man = 0;
    int m_girl = 0;
};

void TestACCompetitorSheet::initTestCase()
{
    // The rule book is written into m_dir, so it lives only as long as this test object.
    QVERIFY(m_file.opened);
    QString error;
    const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
    QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), sheetBookOptions(), &error), qPrintable(error));
    QVERIFY(m_book.open(bookFile, true));
    m_club = m_file.addClub(QStringLiteral("RV Musterstadt"), QStringLiteral("BDR"));
    m_otherClub = m_file.addClub(QStringLiteral("RSV Beispielheim"), QStringLiteral("HRV"));
    m_woman = m_file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), m_club, 2, kAdult);
    m_woman2 = m_file.addAthlete(QStringLiteral("Vera"), QStringLiteral("Vogt"), m_club, 2, kAdult.addYears(3));
    m_man = m_file.addAthlete(QStringLiteral("Bernd"), QStringLiteral("Adler"), m_otherClub, 1, kAdult);
    m_girl = m_file.addAthlete(QStringLiteral("Clara"), QStringLiteral("Berg"), m_club, 2, kChild);
    // A non-positive id would mean an insert failed, and every test below would then work on
    // missing rows.
    QVERIFY(m_club > 0 && m_otherClub > 0 && m_woman > 0 && m_man > 0 && m_girl > 0 && m_woman2 > 0);
}

ACCompetitorData TestACCompetitorSheet::singles(const QStringList &exercises, Punkte_t given)
{
    ACCompetitorData sheet = m_file.makeSheet(m_club, { m_woman }, 1, 2, 3, given, QStringLiteral("Kür Anna"));
    setSlots(sheet, exercises);
    return sheet;
}

void TestACCompetitorSheet::figuresAreAlwaysThirty_data()
{
    QTest::addColumn<bool>("withBook");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QStringList>("expected");

    // Columns: whether the sheet gets the open book, the slot texts, and the expected "number
    // value" per slot, where an empty expectation means an empty slot.
    QTest::newRow("empty sheet") << true << QStringList() << QStringList();
    QTest::newRow("known exercises in their slots")
        << true << QStringList { "1001a", "", "1017b" } << QStringList { "1001a 1.2", "", "1017b 3.4" };
    // 1999a is not in the book, so slot 0 stays empty while 1002a keeps its own slot 1; slots are
    // never moved up to fill a gap.
    QTest::newRow("number the book lacks") << true << QStringList { "1999a", "1002a" } << QStringList { "", "1002a 2" };
    QTest::newRow("without rule book") << false << QStringList { "1001a", "1002a" } << QStringList();
}

void TestACCompetitorSheet::figuresAreAlwaysThirty()
{
    QFETCH(bool, withBook);
    QFETCH(QStringList, exercises);
    QFETCH(QStringList, expected);

    // A null rule book pointer stands for a sheet without a book.
    ACCompetitorSheet sheet(&m_file.db, singles(exercises), withBook ? &m_book : nullptr, sheetCompetition());
    ACFigureList figures;
    // The list starts with a leftover entry, so getFigures passes only if it replaces the list
    // instead of appending to it.
    figures.append(ACFigure(ACFigureId("1001a"), QStringLiteral("left over"), 9.0));
    sheet.getFigures(figures);
    QCOMPARE(figures.size(), 30);
    for (int i = 0; i < 30; ++i) {
        const ACFigure &figure = figures.at(i);
        // QStringList::value gives an empty string past the end, so every slot after the listed
        // ones must be empty.
        const QString want = expected.value(i);
        if (want.isEmpty()) {
            QVERIFY2(!figure.number.isValid() && figure.text.isNull() && figure.value == 0.0,
                qPrintable(QString::number(i)));
        } else {
            // arg on the double prints its shortest form, so a value of 2.0 reads "2" and 1.2
            // reads "1.2".
            QCOMPARE(QStringLiteral("%1 %2").arg(figure.number.toString()).arg(figure.value), want);
            QVERIFY(!figure.text.isEmpty());
        }
    }
}

void TestACCompetitorSheet::declaredPoints_data()
{
    QTest::addColumn<bool>("withBook");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("expected");

    // Points are in hundredths. An empty list, or an empty first slot, makes the sheet return the
    // stored 24260 rather than a sum.
    QTest::newRow("empty list gives stored points") << true << QStringList() << 24260 << 24260;
    QTest::newRow("empty first slot gives stored points")
        << true << QStringList { "", "1001a", "1002a", "1017b" } << 24260 << 24260;
    // 1.2 + 2 + 3.4 = 6.6, i.e. 660; the stored 0 is ignored because the first slot is filled.
    QTest::newRow("sum of the catalogue values") << true << QStringList { "1001a", "1002a", "1017b" } << 0 << 660;
    // 0.29 * 100 in double is just below 29, so a truncating conversion would give 28; the sheet
    // must round.
    QTest::newRow("0.29 is 29, not 28") << true << QStringList { "1003a" } << 0 << 29;
    // 1001b is worth 1.50 and the unknown 1999a adds 0, so the stored 500 gives way to 150.
    QTest::newRow("missing number counts 0") << true << QStringList { "1001b", "1999a" } << 500 << 150;
    QTest::newRow("without rule book") << false << QStringList { "1001a", "1002a" } << 500 << 0;
}

void TestACCompetitorSheet::declaredPoints()
{
    QFETCH(bool, withBook);
    QFETCH(QStringList, exercises);
    QFETCH(int, given);
    ACCompetitorSheet sheet(&m_file.db, singles(exercises, given), withBook ? &m_book : nullptr, sheetCompetition());
    QTEST(sheet.getAufgestellt(), "expected");
}

void TestACCompetitorSheet::catalogueFollowsDiscipline()
{
    ACCompetitorSheet sheet(&m_file.db, singles({ "1001a" }), &m_book, sheetCompetition());
    const ACFigureList &singlesCatalogue = sheet.getReglementFigures();
    QVERIFY(singlesCatalogue.contains(ACFigureId("1017b")));
    QVERIFY(!singlesCatalogue.contains(ACFigureId("2001a")));
    for (const ACFigure &figure : singlesCatalogue)
        QCOMPARE(figure.number.getDisci(), 1);

    // A pair sheet: the third makeSheet argument selects the discipline, 2 here against 1 for
    // singles.
    ACCompetitorData pairs = m_file.makeSheet(m_club, { m_woman, m_girl }, 2, 2, 3, 0, QStringLiteral("Paar"));
    setSlots(pairs, { "2002a" });
    // Swapping the competitor must switch the catalogue to discipline 2 and recompute the declared
    // points: 2002a is worth 2.60, hence 260.
    sheet.setCompetitor(pairs);
    QVERIFY(sheet.getReglementFigures().contains(ACFigureId("2101aa")));
    QVERIFY(!sheet.getReglementFigures().contains(ACFigureId("1001a")));
    QCOMPARE(sheet.getAufgestellt(), 260);

    // A book that is not open gives no catalogue.
    ReglementDB closed;
    ACCompetitorSheet unopened(&m_file.db, singles({ "1001a" }), &closed, sheetCompetition());
    QVERIFY(unopened.getReglementFigures().isEmpty());
}

void TestACCompetitorSheet::headerTexts_data()
{
    QTest::addColumn<int>("bestValue");
    QTest::addColumn<QDate>("bestDate");
    QTest::addColumn<QString>("bestPlace");
    QTest::addColumn<int>("startNumber");
    QTest::addColumn<QStringList>("exercises");
    // Declared points come from the stored 12345 when the list is empty, otherwise from the
    // catalogue: 1001a + 1002a = 1.2 + 2 = 3,20. An empty checksum expectation means the checksum
    // is computed from the figures.
    QTest::addColumn<QStringList>("expected"); // points, date, place, start number, checksum, declared

    QTest::newRow("no best, empty list") << 0 << QDate() << QString() << 0 << QStringList()
                                         << QStringList { "", "", "", "", "00000000", "123,45" };
    // 15075 hundredths is printed with a decimal comma as "150,75". The date 1 January 1970 and a
    // start number of -3 both print as empty texts.
    QTest::newRow("best of 1 January 1970 shows no date")
        << 15075 << QDate(1970, 1, 1) << "Hamburg" << -3 << QStringList()
        << QStringList { "150,75", "", "Hamburg", "", "00000000", "123,45" };
    QTest::newRow("full best and start number")
        << 9905 << QDate(2025, 11, 2) << "Erfurt" << 12 << QStringList { "1001a", "1002a" }
        << QStringList { "99,05", "02.11.2025", "Erfurt", "12", "", "3,20" };
}

void TestACCompetitorSheet::headerTexts()
{
    QFETCH(int, bestValue);
    QFETCH(QDate, bestDate);
    QFETCH(QString, bestPlace);
    QFETCH(int, startNumber);
    QFETCH(QStringList, exercises);
    QFETCH(QStringList, expected);

    ACCompetitorData competitor = singles(exercises, 12345);
    // bestValue is a 16-bit field; the rows stay below 65536.
    competitor.team.bestValue = static_cast<quint16>(bestValue);
    competitor.team.bestDate = bestDate;
    competitor.team.bestPlace = bestPlace;
    competitor.startNumber = startNumber;
    ACCompetitorSheet sheet(&m_file.db, competitor, &m_book, sheetCompetition());
    SheetPrintHeader header;
    QVERIFY(sheet.getHeader(header));
    QCOMPARE(header.bestPoints, expected.at(0));
    QCOMPARE(header.bestDate, expected.at(1));
    QCOMPARE(header.bestPlace, expected.at(2));
    QCOMPARE(header.startNumber, expected.at(3));
    // For a filled list the expected checksum is the figure list's own checksum, printed as eight
    // upper-case hex digits, the same form the regular expression checks on every row.
    const QString checksum
        = expected.at(4).isEmpty() ? QString::asprintf("%08X", competitor.figures.checksum()) : expected.at(4);
    QCOMPARE(header.checksum, checksum);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(header.checksum).hasMatch());
    QCOMPARE(header.declaredPoints, expected.at(5));
    QCOMPARE(header.sheetName, QStringLiteral("Kür Anna"));
}

void TestACCompetitorSheet::headerCategoryAndClubs()
{
    // The line-up spans two clubs: Anna from m_club first, then Bernd from m_otherClub.
    ACCompetitorData pairs = m_file.makeSheet(m_club, { m_woman, m_man }, 2, 1, 3, 0, QStringLiteral("Paar"));
    ACCompetitorSheet sheet(&m_file.db, pairs, &m_book, sheetCompetition());
    SheetPrintHeader header;
    QVERIFY(sheet.getHeader(header));
    // Clubs and federations are joined with " / " in line-up order.
    QCOMPARE(header.clubs, QStringLiteral("RV Musterstadt / RSV Beispielheim"));
    QCOMPARE(header.federations, QStringLiteral("BDR / HRV"));
    QCOMPARE(header.category, QStringLiteral("2er Kunstrad Elite Männer"));
    QCOMPARE(header.competition.Name, QStringLiteral("Bezirksmeisterschaft"));

    // Without a rule book the discipline name stays empty.
    ACCompetitorSheet bare(&m_file.db, pairs, nullptr, sheetCompetition());
    // The same header object is filled again, so category holds only what the bare sheet wrote.
    QVERIFY(bare.getHeader(header));
    QVERIFY(!header.category.contains(QStringLiteral("Kunstrad")));
}

void TestACCompetitorSheet::competitionFallsBackToCurrent()
{
    Competition current;
    current.Name = QStringLiteral("Vereinsmeisterschaft");
    current.Datum = QDate(2026, 11, 21);
    // The current competition is static and shared by all sheets, so this test sets it back to an
    // empty Competition before its last checks.
    ACCompetitorSheet::setCurrentCompetition(current);

    // This constructor takes no competitor data, only the database, the book and the competition.
    ACCompetitorSheet own(&m_file.db, &m_book, sheetCompetition());
    QCOMPARE(own.getCompetition().Name, QStringLiteral("Bezirksmeisterschaft"));

    // A default-built Competition counts as none, so the sheet shows the current one, both its
    // name and its date.
    ACCompetitorSheet without(&m_file.db, &m_book, Competition());
    QCOMPARE(without.getCompetition().Name, QStringLiteral("Vereinsmeisterschaft"));
    QCOMPARE(without.getCompetition().Datum, QDate(2026, 11, 21));
    without.setCompetition(sheetCompetition());
    QCOMPARE(without.getCompetition().Name, QStringLiteral("Bezirksmeisterschaft"));

    ACCompetitorSheet::setCurrentCompetition(Competition());
    ACCompetitorSheet none(&m_file.db, &m_book, Competition());
    QVERIFY(!none.getCompetition().Datum.isValid());
}

void TestACCompetitorSheet::ageClasses_data()
{
    QTest::addColumn<int>("diszi");
    // Codes: w and v adult women, m adult man, g girl. An empty string gives an empty line-up.
    QTest::addColumn<QString>("athletes"); // w, v adult women, m adult man, g girl
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("singles woman: women's names only") << 1 << "w" << QStringList { "203 Elite Frauen" };
    QTest::newRow("singles girl") << 1 << "g" << QStringList { "201 Schülerinnen" };
    QTest::newRow("singles man: open names only") << 1 << "m" << QStringList { "103 Elite Männer" };
    QTest::newRow("singles without athlete: nothing") << 1 << "" << QStringList();
    // Two women get both names of their class, the women's one first and then the open one.
    QTest::newRow("two women: both names per class")
        << 2 << "wv" << QStringList { "203 Elite Frauen", "103 Elite Männer" };
    QTest::newRow("mixed pair counts as open") << 2 << "wm" << QStringList { "103 Elite Männer" };
    QTest::newRow("pair without athletes: open names of every class")
        << 2 << "" << QStringList { "101 Schüler", "102 Junioren", "103 Elite Männer" };
    // The adult woman and the girl share no age class, so the list comes back empty.
    QTest::newRow("no common class") << 2 << "wg" << QStringList();
}

void TestACCompetitorSheet::ageClasses()
{
    QFETCH(int, diszi);
    QFETCH(QString, athletes);
    const QHash<QChar, int> ids { { 'w', m_woman }, { 'v', m_woman2 }, { 'm', m_man }, { 'g', m_girl } };
    QList<int> lineUp;
    for (const QChar code : athletes)
        lineUp << ids.value(code);
    ACCompetitorData competitor = m_file.makeSheet(m_club, lineUp, diszi, 0, 0, 0, QStringLiteral("Start"));
    ACCompetitorSheet sheet(&m_file.db, competitor, &m_book, sheetCompetition());
    // Starts with a leftover entry, so getAgeClasses passes only if it replaces the list.
    QList<TuvoDBString> list { TuvoDBString(QStringLiteral("left over"), 1) };
    sheet.getAgeClasses(list);
    QTEST(entries(list), "expected");
}

void TestACCompetitorSheet::maxFigures_data()
{
    // 0 gives a null pointer, 1 the local ReglementDB that is never opened, 2 the open m_book.
    QTest::addColumn<int>("book"); // 0 none, 1 not open, 2 open
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<int>("expected");

    // Without a usable book the limit is 30, the number of slots getFigures always returns.
    QTest::newRow("no rule book") << 0 << 1 << 6 << 30;
    QTest::newRow("rule book not open") << 1 << 1 << 6 << 30;
    QTest::newRow("singles class 6") << 2 << 1 << 6 << 28;
    QTest::newRow("pairs class 6") << 2 << 2 << 6 << 21;
    // Discipline 0 is unknown to the book and gives -1.
    QTest::newRow("unknown discipline") << 2 << 0 << 3 << -1;
}

void TestACCompetitorSheet::maxFigures()
{
    QFETCH(int, book);
    QFETCH(int, diszi);
    QFETCH(int, ak);
    ReglementDB closed;
    ReglementDB *reglement = book == 0 ? nullptr : book == 1 ? &closed : &m_book;
    ACCompetitorData competitor;
    competitor.setDisci(diszi, true);
    competitor.setAgeClass(ak);
    ACCompetitorSheet sheet(&m_file.db, competitor, reglement, sheetCompetition());
    QTEST(sheet.getMaxFigures(), "expected");
}

void TestACCompetitorSheet::setCompetitorForgetsChecks()
{
    // An empty first slot with a figure after it makes testAll fail and leave a report and flags
    // behind.
    const ACCompetitorData competitor = singles({ "", "1001a" });
    ACCompetitorSheet sheet(&m_file.db, competitor, &m_book, sheetCompetition());
    QVERIFY(!sheet.testAll(false));
    QVERIFY(!sheet.report.isEmpty());
    QVERIFY(sheet.errorFlags != 0 && sheet.testedFlags != 0);
    // Puts state into the sheet by hand so the test can see which of it setCompetitor clears.
    sheet.judgements.append(ACJudgementData());
    sheet.blockGap = 3;

    QVERIFY(sheet.setCompetitor(competitor));
    QVERIFY(sheet.report.isEmpty());
    QCOMPARE(int(sheet.errorFlags), 0);
    QCOMPARE(int(sheet.testedFlags), 0);
    QVERIFY(sheet.judgements.isEmpty());
    // blockGap is not reset by setCompetitor, while the report, the flags and the judgements are.
    QCOMPARE(sheet.blockGap, 3);
    QCOMPARE(sheet.competitor.getFigure(1), QStringLiteral("1001a"));
}

void TestACCompetitorSheet::readsStoredSheet()
{
    // The stored points equal the catalogue sum of 1.2 + 2 = 3.20, so the read value is 320 either
    // way.
    ACCompetitorData stored = singles({ "1001a", "1002a" }, 320);
    const int id = m_file.db.insertACCompetitor(stored);
    QVERIFY(id > 0);

    ACCompetitorSheet sheet(&m_file.db, &m_book, sheetCompetition());
    QVERIFY(sheet.readFromDB(id));
    QCOMPARE(sheet.competitor.ID, id);
    QCOMPARE(sheet.competitor.getFigure(1), QStringLiteral("1002a"));
    QCOMPARE(sheet.getAufgestellt(), 320);
    QCOMPARE(sheet.team.getAthleteIds(0), QList<int> { m_woman });

    // No row has this id. The failed read must clear the competitor (ID 0, no figures) and the
    // line-up, not keep the sheet read before.
    QVERIFY(!sheet.readFromDB(id + 1000));
    QCOMPARE(sheet.competitor.ID, 0);
    QVERIFY(sheet.competitor.figureListEmpty());
    QVERIFY(sheet.team.getAthleteIds(0).isEmpty());
}

void TestACCompetitorSheet::readsTheLineUpWithTheSheet()
{
    announceSqlFailures();
    ACCompetitorData stored = singles({ "1001a" });
    const int id = m_file.db.insertACCompetitor(stored);
    QVERIFY(id > 0);
    ACCompetitorSheet sheet(&m_file.db, &m_book, sheetCompetition());
    // While the file is locked exclusively, readFromDB must fail.
    ExclusiveLock lock(m_file.path());
    QVERIFY(lock.held);
    {
        QVERIFY(!sheet.readFromDB(id));
    }
    QVERIFY(lock.release());
    QVERIFY(sheet.readFromDB(id));

    // Held again after the read: the header needs nothing more of the file.
    ExclusiveLock again(m_file.path());
    QVERIFY(again.held);
    // The failure count is taken before the header is built. If it is unchanged afterwards,
    // getHeader and the name lookup touched no locked table and used only what readFromDB loaded.
    const quint64 locks = m_file.db.lockFailures();
    SheetPrintHeader header;
    QVERIFY(sheet.getHeader(header));
    QCOMPARE(header.clubs, QStringLiteral("RV Musterstadt"));
    QCOMPARE(sheet.team.getAthleteNames(0).size(), 1);
    QCOMPARE(m_file.db.lockFailures(), locks);
}

void TestACCompetitorSheet::athletesOfLineUp()
{
    ACCompetitorData pairs = m_file.makeSheet(m_club, { m_woman, m_man }, 2, 1, 3, 0, QStringLiteral("Paar"));
    ACCompetitorSheet sheet(&m_file.db, pairs, &m_book, sheetCompetition());
    TuvoDBList<ExpandedAthlete> list;
    // For line-up 0 the call returns 0 and gives both athletes in line-up order, with the surname
    // in upper case.
    QCOMPARE(sheet.getAthletes(list, 0, true), 0);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).Nachname, QStringLiteral("ZELLER"));
    QCOMPARE(list.at(1).clubName, QStringLiteral("RSV Beispielheim"));
    // A pair sheet has no line-up 1, so the list comes back empty although the call still returns
    // 0.
    QCOMPARE(sheet.getAthletes(list, 1, false), 0);
    QVERIFY(list.isEmpty());
}

void TestACCompetitorSheet::teamNames()
{
    ACCompetitorData pairs = m_file.makeSheet(m_club, { m_woman, m_woman2 }, 2, 2, 3, 0, QStringLiteral("Paar"));
    ACCompetitorSheet sheet(&m_file.db, pairs, &m_book, sheetCompetition());
    // Zeller comes first in the line-up but Vogt first in the name.
    QCOMPARE(sheet.getTeamName(sheet.competitor), QStringLiteral("Vogt / Zeller"));

    // Another competitor is asked of a line-up of its own; the sheet's stays as it was.
    ACCompetitorData four = m_file.makeSheet(
        m_club, { m_woman, m_woman2, m_girl, m_man }, 4, 0, 3, 0, QStringLiteral("RV Musterstadt 2"));
    const ACTeamData before = sheet.team.getTeamData();
    bool hasNumber = false;
    // A team from two clubs gets the prefix "SG: " and both club names. With true, the number in
    // the sheet name "RV Musterstadt 2" is added and hasNumber is set.
    QCOMPARE(sheet.getTeamName(four, true, &hasNumber), QStringLiteral("SG: RV Musterstadt / RSV Beispielheim 2"));
    QVERIFY(hasNumber);
    QCOMPARE(sheet.getTeamName(four), QStringLiteral("SG: RV Musterstadt / RSV Beispielheim"));
    // The other competitor's line-up is looked up apart from the sheet, so sheet.team is
    // unchanged.
    QVERIFY(sheet.team.getTeamData() == before);
    QCOMPARE(sheet.team.getAthleteIds(0), (QList<int> { m_woman, m_woman2 }));
}

ZELMO_TEST_MAIN(TestACCompetitorSheet)
#include "tst_ACCompetitorSheet.moc"
