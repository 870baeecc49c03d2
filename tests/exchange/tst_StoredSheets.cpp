/*
 * Checks StoredSheets against the sheet query it must agree with: for each filter row a fresh file
 * with sixteen fixture sheets is read, and select must return the IDs, in ID order, and the names
 * that ACCompetitorData::getACCompetitors returns for the same example sheet. The fixture goes in
 * through the ACCompetitorData layer; raw SQL then overwrites a name and two gender values as
 * other programs may store them. Further tests check that sheets handed to add follow the stored
 * ones with ID 0 until written gives them an ID, that a later read lists such a sheet once, and
 * that rowsVisited stays within a look's candidates.
 */
#include "ZelmoTest.h"

#include "competition/ACCompetitorData.h"
#include "db/TuvoDB.h"
#include "exchange/merge/StoredSheets.h"

#include <QTemporaryDir>

typedef QList<int> IdList;

namespace {

const QStringList kSingles { "1001a", "1002a" };
const QStringList kPairs { "2001a" };
const QStringList kTeams { "4001a" };

/** A sheet of the fixture, or a filter; team marks the fixture's team. */
struct SheetFields
{
    // Zero or empty leaves a field out of a filter: the default SheetFields selects all sixteen
    // sheets.
    int club = 0;
    DISZIPLINART diszi = 0;
    Geschlecht gender = 0;
    AK ak = 0;
    IdList athletes;
    QString name;
    QStringList exercises;
    bool team = false;
    // Declared points; non-zero, a filter no longer restricts by age class.
    Punkte_t given = 0;
    // A non-zero id selects that one sheet whatever the other fields hold, and nothing if it is
    // not stored.
    int id = 0;
};

} // namespace

Q_DECLARE_METATYPE(SheetFields)

namespace {

// Athletes go to places 0, 1, … in list order, so a 0 leaves that place empty, as in sheet 11 with
// athlete 16 in place 1. The team ID is set only when team is marked, and an empty name is not
// set.
ACCompetitorData makeSheet(const SheetFields &fields, int teamId)
{
    ACCompetitorData sheet;
    sheet.ID = fields.id;
    sheet.clubID = fields.club;
    sheet.setDisci(fields.diszi, true);
    sheet.setGender(fields.gender);
    sheet.setAgeClass(fields.ak);
    for (int i = 0; i < fields.athletes.size(); ++i)
        sheet.setAthlete(i, fields.athletes.at(i));
    for (int i = 0; i < fields.exercises.size(); ++i)
        sheet.setFigure(i, fields.exercises.at(i));
    if (fields.team)
        sheet.team.ID = teamId;
    if (!fields.name.isEmpty())
        sheet.setName(fields.name);
    sheet.setGiven(fields.given);
    return sheet;
}

SheetFields sheet(int club, DISZIPLINART diszi, Geschlecht gender, AK ak, const IdList &athletes, const QString &name,
    const QStringList &exercises = {}, bool team = false)
{
    SheetFields fields;
    fields.club = club;
    fields.diszi = diszi;
    fields.gender = gender;
    fields.ak = ak;
    fields.athletes = athletes;
    fields.name = name;
    fields.exercises = exercises;
    fields.team = team;
    return fields;
}

/**
 * Sheets of every kind, IDs 1 to 16 in this order: singles, pairs in both
 * orders, joint starts (negative club) with and without athletes, a team's
 * sheets, sheets without exercises or athletes, an empty first place, a
 * repeated athlete, names the store cleans.
 */
const QList<SheetFields> fixtureSheets {
    sheet(3, 1, 1, 2, { 10 }, "Kür A", kSingles), // 1
    sheet(3, 1, 2, 2, { 11 }, "Kür B", kSingles), // 2
    sheet(3, 2, 2, 3, { 12, 13 }, "Paar", kPairs), // 3
    sheet(4, 2, 2, 3, { 13, 12 }, "Paar andersrum", kPairs), // 4
    sheet(-1, 2, 1, 3, { 14, 15 }, "Paar gemeinsam", kPairs), // 5
    sheet(3, 4, 2, 4, { 20, 21, 22, 23 }, "Vierer", {}, true), // 6
    sheet(3, 1, 1, 2, { 10 }, "Ohne Übungen"), // 7
    sheet(5, 1, 2, 1, {}, "Kategorie"), // 8
    sheet(-2, 1, 2, 1, {}, "Kategorie gemeinsam"), // 9
    sheet(4, 2, 2, 3, { 12, 12, 13 }, "Doppelt", kPairs), // 10
    sheet(4, 1, 1, 2, { 0, 16 }, "Lücke", kSingles), // 11
    sheet(6, 1, 1, 2, { 18 }, "A;B"), // 12: stored as "A,B"
    sheet(6, 1, 1, 2, { 17 }, "roh"), // 13: "A;B" written by another program
    sheet(6, 1, 2, 1, {}, "ww"), // 14: m_w 'ww'
    sheet(6, 1, 2, 1, {}, "NULL"), // 15: m_w NULL
    sheet(3, 4, 2, 4, { 20, 21, 22, 24 }, "Vierer Kür", kTeams, true), // 16
};

/** A file with the fixture's sheets and their team, through the layer, and a few columns as others write them. */
struct FixtureFile
{
    // Any failed step returns early with ready still false, so each test checks only ready. The
    // team of athletes 20 to 23 goes in first so its ID can mark sheets 6 and 16; every sheet must
    // then get the next ID from 1, making fixture position plus one the ID the rows expect.
    FixtureFile()
    {
        if (!dir.isValid() || !db.open(dir.filePath(QStringLiteral("data.tdb"))) || !ACCompetitorData::createTable(&db))
            return;
        ACTeamData team;
        team.diszi = 4;
        team.athletes = { 20, 21, 22, 23 };
        team.setName(QStringLiteral("Die Vier"));
        teamId = team.insertInto(&db);
        int expected = 1;
        for (const SheetFields &fields : fixtureSheets) {
            ACCompetitorData record = makeSheet(fields, teamId);
            if (record.insertInto(&db) != expected++)
                return;
        }
        // These updates bypass the layer: sheet 13 keeps the raw "A;B", and sheets 14 and 15 get
        // gender values 'ww' and NULL, so neither gender row selects them.
        ready = teamId > 0 && db.exec(QStringLiteral("UPDATE starter SET WbName = 'A;B' WHERE ID = 13;"))
            && db.exec(QStringLiteral("UPDATE starter SET m_w = 'ww' WHERE ID = 14;"))
            && db.exec(QStringLiteral("UPDATE starter SET m_w = NULL WHERE ID = 15;"));
    }
    Q_DISABLE_COPY(FixtureFile)

    QTemporaryDir dir;
    TuvoDB db;
    int teamId = 0;
    bool ready = false;
};

IdList idsOf(const QVector<StoredSheets::Sheet> &sheets)
{
    IdList ids;
    for (const StoredSheets::Sheet &stored : sheets)
        ids << stored.id;
    return ids;
}

} // namespace

class TestStoredSheets : public QObject
{
    Q_OBJECT

private slots:
    void selectsWhatTheSheetQuerySelects_data();
    void selectsWhatTheSheetQuerySelects();
    void ownSheetsComeLastAndOnce();
    void looksCompareOnlyTheirCandidates();
};

// Each row pairs a filter with the IDs the sheet query returns for it. A negative club marks a
// joint start, which passes any club filter: club 3 selects its own sheets plus 5 and 9.
void TestStoredSheets::selectsWhatTheSheetQuerySelects_data()
{
    QTest::addColumn<SheetFields>("filter");
    QTest::addColumn<IdList>("expected");

    const auto with = [](auto change) {
        SheetFields fields;
        change(fields);
        return fields;
    };
    QTest::newRow("everything") << SheetFields() << IdList { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    QTest::newRow("by ID whatever else") << with([](SheetFields &f) {
        f.id = 3;
        f.club = 9;
        f.athletes = { 10 };
        f.exercises = kSingles;
    }) << IdList { 3 };
    QTest::newRow("by an ID not stored") << with([](SheetFields &f) { f.id = 99; }) << IdList {};
    QTest::newRow("club passes joint starts")
        << with([](SheetFields &f) { f.club = 3; }) << IdList { 1, 2, 3, 5, 6, 7, 9, 16 };
    QTest::newRow("club and gender with joint starts") << with([](SheetFields &f) {
        f.club = 4;
        f.gender = 2;
    }) << IdList { 4, 9, 10 };
    QTest::newRow("gender m") << with([](SheetFields &f) { f.gender = 1; }) << IdList { 1, 5, 7, 11, 12, 13 };
    QTest::newRow("gender w, not as others stored it")
        << with([](SheetFields &f) { f.gender = 2; }) << IdList { 2, 3, 4, 6, 8, 9, 10, 16 };
    QTest::newRow("age class") << with([](SheetFields &f) { f.ak = 3; }) << IdList { 3, 4, 5, 10 };
    // With declared points set the age class stops filtering: ak 3 alone gives 3, 4, 5 and 10,
    // with given 1234 every sheet.
    QTest::newRow("age class not with declared points") << with([](SheetFields &f) {
        f.ak = 3;
        f.given = 1234;
    }) << IdList { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    QTest::newRow("discipline") << with([](SheetFields &f) { f.diszi = 4; }) << IdList { 6, 16 };
    QTest::newRow("category with a joint start") << with([](SheetFields &f) {
        f.diszi = 1;
        f.club = 5;
        f.gender = 2;
        f.ak = 1;
    }) << IdList { 8, 9 };
    // One athlete is looked for in the first place only, and club, gender and age class then no
    // longer count; athlete 16 sits in place 1 of sheet 11, so it finds nothing.
    QTest::newRow("one athlete in the first place")
        << with([](SheetFields &f) { f.athletes = { 10 }; }) << IdList { 1, 7 };
    QTest::newRow("one athlete: club, gender and age class do not count") << with([](SheetFields &f) {
        f.athletes = { 10 };
        f.club = 9;
        f.gender = 2;
        f.ak = 5;
    }) << IdList { 1, 7 };
    QTest::newRow("one athlete with the discipline") << with([](SheetFields &f) {
        f.athletes = { 13 };
        f.diszi = 2;
    }) << IdList { 4 };
    QTest::newRow("one athlete with exercises") << with([](SheetFields &f) {
        f.athletes = { 10 };
        f.exercises = kSingles;
    }) << IdList { 1 };
    QTest::newRow("one athlete not in the first place")
        << with([](SheetFields &f) { f.athletes = { 16 }; }) << IdList {};
    // Two or more athletes compare as a line-up: order, empty places and repeats do not matter, so
    // {13, 12} also finds sheet 10 with 12, 12, 13; yet a part of a line-up or more than one finds
    // nothing.
    QTest::newRow("line-up in any order") << with([](SheetFields &f) {
        f.athletes = { 13, 12 };
    }) << IdList { 3, 4, 10 };
    QTest::newRow("line-up with an empty place and a repeat") << with([](SheetFields &f) {
        f.athletes = { 12, 0, 13, 12 };
    }) << IdList { 3, 4, 10 };
    QTest::newRow("line-up of a joint start, club aside") << with([](SheetFields &f) {
        f.athletes = { 15, 14 };
        f.club = 9;
    }) << IdList { 5 };
    QTest::newRow("part of a line-up") << with([](SheetFields &f) { f.athletes = { 20, 21 }; }) << IdList {};
    QTest::newRow("more than a line-up") << with([](SheetFields &f) { f.athletes = { 12, 13, 14 }; }) << IdList {};
    // A team filter selects by team ID and ignores club, gender and discipline; exercises or a
    // full line-up narrow it, one athlete does not: {24} still finds sheet 6, which lacks 24.
    QTest::newRow("team") << with([](SheetFields &f) { f.team = true; }) << IdList { 6, 16 };
    QTest::newRow("team: club, gender and discipline do not count") << with([](SheetFields &f) {
        f.team = true;
        f.club = 9;
        f.gender = 1;
        f.diszi = 1;
    }) << IdList { 6, 16 };
    QTest::newRow("team with exercises") << with([](SheetFields &f) {
        f.team = true;
        f.exercises = kTeams;
    }) << IdList { 16 };
    QTest::newRow("team with its line-up") << with([](SheetFields &f) {
        f.team = true;
        f.athletes = { 22, 20, 21, 23 };
    }) << IdList { 6 };
    QTest::newRow("team with one athlete") << with([](SheetFields &f) {
        f.team = true;
        f.athletes = { 24 };
    }) << IdList { 6, 16 };
    QTest::newRow("exercises") << with([](SheetFields &f) { f.exercises = kSingles; }) << IdList { 1, 2, 11 };
    QTest::newRow("exercises of pairs") << with([](SheetFields &f) { f.exercises = kPairs; }) << IdList { 3, 4, 5, 10 };
    QTest::newRow("name") << with([](SheetFields &f) { f.name = QStringLiteral("Kür A"); }) << IdList { 1 };
    // The filter's name is cleaned like a stored one, so "A;B" finds sheet 12, stored as "A,B",
    // and not sheet 13, which holds the raw "A;B".
    QTest::newRow("name as the store cleans it")
        << with([](SheetFields &f) { f.name = QStringLiteral("A;B"); }) << IdList { 12 };
    QTest::newRow("as the import looks: athlete and exercises") << with([](SheetFields &f) {
        f.club = 3;
        f.gender = 1;
        f.ak = 2;
        f.athletes = { 10 };
        f.exercises = kSingles;
    }) << IdList { 1 };
    QTest::newRow("as the import looks: without exercises") << with([](SheetFields &f) {
        f.club = 3;
        f.diszi = 1;
        f.athletes = { 10 };
    }) << IdList { 1, 7 };
}

// The names are compared as the query read them back, so StoredSheets must also read cleaned and
// raw names alike.
void TestStoredSheets::selectsWhatTheSheetQuerySelects()
{
    QFETCH(SheetFields, filter);
    QFETCH(IdList, expected);
    FixtureFile file;
    QVERIFY(file.ready);
    const ACCompetitorData example = makeSheet(filter, file.teamId);

    TuvoDBList<ACCompetitorData> queried;
    QVERIFY(ACCompetitorData::getACCompetitors(&file.db, queried, &example, ACCompetitorData::OrderIdAscending));
    IdList queriedIds;
    QStringList queriedNames;
    for (const ACCompetitorData &record : qAsConst(queried)) {
        queriedIds << record.ID;
        queriedNames << record.name;
    }
    QCOMPARE(queriedIds, expected);

    StoredSheets stored;
    QVERIFY(stored.read(file.db));
    const QVector<StoredSheets::Sheet> selected = stored.select(example);
    QCOMPARE(idsOf(selected), expected);
    QStringList names;
    for (const StoredSheets::Sheet &one : selected)
        names << one.name;
    QCOMPARE(names, queriedNames);
}

// Athlete 10 alone finds stored sheets 1 and 7; the two sheets added here follow in add order with
// ID 0, and the handle add returns is what written needs.
void TestStoredSheets::ownSheetsComeLastAndOnce()
{
    FixtureFile file;
    QVERIFY(file.ready);
    StoredSheets stored;
    QVERIFY(stored.read(file.db));
    const ACCompetitorData filter = makeSheet(sheet(0, 0, 0, 0, { 10 }, QString()), 0);

    ACCompetitorData first = makeSheet(sheet(3, 1, 1, 2, { 10 }, "Kür A2", kSingles), 0);
    const int own = stored.add(first);
    const int second = stored.add(makeSheet(sheet(3, 1, 1, 2, { 10 }, "Kür A3"), 0));
    QCOMPARE(idsOf(stored.select(filter)), (IdList { 1, 7, 0, 0 }));
    QCOMPARE(stored.select(filter).at(2).name, QStringLiteral("Kür A2"));

    // Written, the run's sheet takes its place among the stored ones by its ID, and a read again meets it once.
    QCOMPARE(first.insertInto(&file.db), 17);
    stored.written(own, 17);
    QCOMPARE(idsOf(stored.select(filter)), (IdList { 1, 7, 17, 0 }));
    // After a fresh read, sheet 17 is in the file and among the run's sheets, yet it is listed
    // once.
    QVERIFY(stored.read(file.db));
    QCOMPARE(idsOf(stored.select(filter)), (IdList { 1, 7, 17, 0 }));
    // written alone is enough: 18 is never inserted, yet select finds it by ID and counts it among
    // the 18 sheets of an empty filter, sixteen stored plus 17 and 18.
    stored.written(second, 18);
    QCOMPARE(idsOf(stored.select(filter)), (IdList { 1, 7, 17, 18 }));
    SheetFields byId;
    byId.id = 18;
    QCOMPARE(idsOf(stored.select(makeSheet(byId, 0))), IdList { 18 });
    QCOMPARE(idsOf(stored.select(makeSheet(sheet(0, 0, 0, 0, {}, QString()), 0))).size(), 18);
}

void TestStoredSheets::looksCompareOnlyTheirCandidates()
{
    // Many sheets sharing their exercises, as many without any, and teams: each
    // also one the run decided to store. A look compares the sheets of its
    // athletes or its team, not every sheet of the same exercises.
    const int count = 200;
    QTemporaryDir dir;
    TuvoDB db;
    QVERIFY(dir.isValid() && db.open(dir.filePath(QStringLiteral("data.tdb"))));
    QVERIFY(ACCompetitorData::createTable(&db));
    // Four sheets per i, inserted in order into an empty table, so sheet i gets ID i + 1; team
    // sheets carry team IDs 5000 + i and no athletes.
    QList<ACCompetitorData> sheets;
    for (int i = 0; i < count; ++i) {
        sheets << makeSheet(sheet(3, 1, 1, 2, { 1000 + i }, QStringLiteral("Gleich %1").arg(i), kSingles), 0);
        sheets << makeSheet(sheet(3, 1, 1, 2, { 2000 + i }, QStringLiteral("Leer %1").arg(i)), 0);
        sheets << makeSheet(sheet(3, 2, 2, 3, { 3000 + i, 4000 + i }, QStringLiteral("Paar %1").arg(i), kPairs), 0);
        ACCompetitorData team = makeSheet(sheet(3, 4, 2, 4, {}, QStringLiteral("Team %1").arg(i)), 0);
        team.team.ID = 5000 + i;
        sheets << team;
    }
    QVERIFY(db.exec("BEGIN TRANSACTION;"));
    // Each record is a copy, so the entries in sheets keep ID 0; added to stored below, they show
    // as run sheets with ID 0.
    for (ACCompetitorData record : qAsConst(sheets))
        QVERIFY(record.insertInto(&db) > 0);
    QVERIFY(db.exec("COMMIT TRANSACTION;"));

    StoredSheets stored;
    QVERIFY(stored.read(db));
    for (const ACCompetitorData &record : qAsConst(sheets))
        stored.add(record);
    for (int i = 0; i < sheets.size(); ++i) {
        // As the import looks: the sheet without ID, name and team; a team's sheet by its team.
        ACCompetitorData filter = sheets.at(i);
        filter.name.clear();
        if (!filter.team.athletes.isEmpty())
            filter.team.ID = 0;
        const qint64 before = stored.rowsVisited();
        const QVector<StoredSheets::Sheet> found = stored.select(filter);
        // Each look must return stored sheet i + 1 followed by its run copy and visit at most
        // those two rows, not the other 199 sheets with the same exercises.
        QCOMPARE(idsOf(found), (IdList { i + 1, 0 }));
        QVERIFY2(stored.rowsVisited() - before <= 2,
            qPrintable(QStringLiteral("sheet %1: %2 rows compared").arg(i).arg(stored.rowsVisited() - before)));
    }
}

ZELMO_TEST_MAIN(TestStoredSheets)
#include "tst_StoredSheets.moc"
