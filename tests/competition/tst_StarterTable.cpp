/*
 * Checks how competitor sheets (ACCompetitorData) are stored in the starter table and joined with
 * the Teams table. Each test runs on a fresh TempDatabase, where createTable builds or upgrades
 * both tables. insertInto and updateIn write a sheet with bound values, and sqlInsertOrReplace
 * produces the matching statement text. getACCompetitors reads sheets back through a filter sheet
 * and an order code, filling team data from a linked Teams row. fillFixture inserts the six
 * fixtureSheets so they get IDs 1 to 6 in array order; further tests rebuild the 28-slot layout to
 * check upgradeTable.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "SqlFailures.h"
#include "TableDump.h"

#include "competition/ACCompetitorData.h"
#include "db/TuvoUtil.h"
#include "helper_TempDatabase.h"

#include <QRegularExpression>

#include <algorithm>

typedef QList<int> IdList;

namespace {

// Input for DataFile::makeSheet, plus the personal best and first figure that makeSheet does not
// take.
struct SheetFields
{
    int club;
    DISZIPLINART diszi;
    Geschlecht gender;
    AK ak;
    IdList athletes;
    Punkte_t given;
    quint16 best;
    QString name;
    QString firstFigure;
};

// The figure in slot 0 is set only for non-empty text, so sheets without one keep that slot empty.
ACCompetitorData makeSheet(const SheetFields &fields)
{
    ACCompetitorData sheet = DataFile::makeSheet(
        fields.club, fields.athletes, fields.diszi, fields.gender, fields.ak, fields.given, fields.name);
    sheet.team.bestValue = fields.best;
    if (!fields.firstFigure.isEmpty())
        sheet.setFigure(0, fields.firstFigure);
    return sheet;
}

// Six sheets with IDs 1 to 6 in this order; keys chosen so that every order differs from the ID order.
const SheetFields fixtureSheets[] = {
    { 3, 1, 1, 2, { 10 }, 1000, 500, QStringLiteral("Alpha"), QStringLiteral("1001a") },
    { 4, 1, 2, 2, { 11 }, 0, 300, QStringLiteral("O'Neil"), QString() },
    { -5, 2, 2, 3, { 3, 5 }, 3000, 100, QStringLiteral("Paar eins"), QStringLiteral("2001a") },
    { 3, 2, 1, 1, { 5, 3 }, 2000, 600, QStringLiteral("Paar zwei"), QString() },
    { 3, 2, 1, 3, { 3, 5, 7 }, 500, 200, QStringLiteral("Drei"), QString() },
    { 6, 4, 1, 2, { 20, 21, 22, 23 }, 1234, 400, QStringLiteral("Vierer"), QString() },
};

// IDs in list order, so comparisons check order too.
QList<int> idsOf(const TuvoDBList<ACCompetitorData> &list)
{
    QList<int> ids;
    for (const ACCompetitorData &sheet : list)
        ids.append(sheet.ID);
    return ids;
}

// sql IS NOT NULL excludes SQLite's automatic indexes, leaving only indexes created by a
// statement.
QStringList indexesOfStarter(TuvoDB &db)
{
    QueryResult result;
    db.select(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'starter' AND sql IS NOT NULL;", result);
    QStringList names;
    for (const QStringList &row : result.rows)
        names << row.value(0);
    return names;
}

// The column name is pasted into the statement unquoted, and the value comes back as text; for
// example, m_w reads as w.
QString columnValue(TuvoDB &db, const QString &column, int id)
{
    QueryResult result;
    db.select(QStringLiteral("SELECT %1 FROM starter WHERE ID = %2;").arg(column).arg(id), result);
    return result.value(0, 0);
}

// The old layout: 28 exercise slots and no team ID; Teams before gender and e-mail.
void createOldTables(TuvoDB &db)
{
    // 17 fixed columns plus u0 to u27 make 45, the count a write-protected upgrade must leave
    // untouched.
    QString starter = QStringLiteral("CREATE TABLE starter ( ID INTEGER PRIMARY KEY,Verein INTEGER,WbName VARCHAR(32),"
                                     "s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,"
                                     "Prufsumme INTEGER,PbDatum INTEGER,PbOrt VARCHAR(32),m_w CHAR,Diszi CHAR,AK CHAR,"
                                     "Bestleistung INTEGER,aufgestellt INTEGER");
    for (int i = 0; i < 28; ++i)
        starter += QStringLiteral(",u%1 CHAR(8)").arg(i);
    QVERIFY(db.exec(starter + QStringLiteral(" ) ;")));
    // 13 columns; a full upgrade brings Teams to 18.
    QVERIFY(db.exec("CREATE TABLE Teams ( ID INTEGER PRIMARY KEY,s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,"
                    "s4 INTEGER,s5 INTEGER,Diszi CHAR,Name VARCHAR(32),UCIName VARCHAR(4),BestDatum INTEGER,"
                    "BestOrt VARCHAR(32),Best INTEGER ) ;"));
    // Row ID 1 has club 2, name Alt, athletes 8 and 9, and figures 2001a and 2002a in u0 and u1.
    // The loop fills u2 to u27 with empty texts, so the value count matches the 45 columns.
    QString row = QStringLiteral("INSERT INTO starter VALUES ( 1, 2, 'Alt', 8, 9, 0, 0, 0, 0, 0, 0, 'Ort', 'w', '2', "
                                 "'3', 700, 2500, '2001a', '2002a'");
    for (int i = 2; i < 28; ++i)
        row += QStringLiteral(", ''");
    QVERIFY(db.exec(row + QStringLiteral(" );")));
}

} // namespace

class TestStarterTable : public QObject
{
    Q_OBJECT

private slots:
    void createMakesBothTables();
    void sheetsWithSameExercisesFoundByIndex();
    void storeStatementOfSheetWithoutTeam();
    void storeStatementUpdatesTeamBest();
    void insertAndReadBack();
    void boundStoreWritesTheStatementsRow_data();
    void boundStoreWritesTheStatementsRow();
    void updateNeedsAnId();
    void filter_data();
    void filter();
    void ordersReturnSortedRows_data();
    void ordersReturnSortedRows();
    void teamRowSuppliesTeamData();
    void missingTeamRowKeepsOwnValues();
    void teamWithoutDisciplineDropsTheLink();
    void failedQueryLeavesListEmpty();
    void starterIds();
    void upgradeFromTwentyEightExercises();
    void upgradeOfWriteProtectedFileChangesNothing();
    void upgradeReportsFailedStatement();
    void upgradeOfMissingTableFails();

private:
    void fillFixture(TempDatabase &data);
};

// The insert IDs must come out as 1 to 6 in array order, since every expected list below names
// sheets by those IDs.
void TestStarterTable::fillFixture(TempDatabase &data)
{
    QVERIFY(ACCompetitorData::createTable(&data.db));
    int expected = 1;
    for (const SheetFields &fields : fixtureSheets) {
        ACCompetitorData sheet = makeSheet(fields);
        QCOMPARE(sheet.insertInto(&data.db), expected++);
    }
}

void TestStarterTable::createMakesBothTables()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    QVERIFY(data.db.tableExists(QStringLiteral("starter")));
    QVERIFY(data.db.tableExists(QStringLiteral("Teams")));
    const QStringList columns = data.columns("starter");
    // 17 fixed columns, u0 to u29 (30) and teamID make 48, with u0 at index 17, u29 at 46 and
    // teamID last.
    QCOMPARE(columns.size(), 48);
    QCOMPARE(columns.mid(0, 3), QStringList({ "ID", "Verein", "WbName" }));
    QCOMPARE(columns.mid(9, 8),
        QStringList({ "Prufsumme", "PbDatum", "PbOrt", "m_w", "Diszi", "AK", "Bestleistung", "aufgestellt" }));
    QCOMPARE(columns.at(17), QStringLiteral("u0"));
    QCOMPARE(columns.at(46), QStringLiteral("u29"));
    QCOMPARE(columns.last(), QStringLiteral("teamID"));
    // The checksum index is the only index created by a statement.
    QCOMPARE(indexesOfStarter(data.db), QStringList { "starter_Prufsumme" });
    // A second call upgrades the complete tables and succeeds.
    QVERIFY(ACCompetitorData::createTable(&data.db));
}

void TestStarterTable::sheetsWithSameExercisesFoundByIndex()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    // The conditions of a search for the same sheet: athlete, discipline and exercises.
    QueryResult plan;
    // The plan must use the checksum index; on failure the message prints every plan step.
    QVERIFY(data.db.select("EXPLAIN QUERY PLAN SELECT starter.ID FROM starter LEFT JOIN Teams ON starter.teamID = "
                           "Teams.ID WHERE starter.Diszi = '1' AND starter.s0 = 5 AND starter.Prufsumme = 1234;",
        plan));
    QStringList steps;
    for (int row = 0; row < plan.rowCount(); ++row)
        steps << plan.rows.at(row).join(QLatin1Char(' '));
    QVERIFY2(steps.join(QLatin1Char('\n')).contains(QStringLiteral("USING INDEX starter_Prufsumme")),
        qPrintable(steps.join(QLatin1Char('\n'))));
}

void TestStarterTable::storeStatementOfSheetWithoutTeam()
{
    ACCompetitorData sheet;
    // Double quotes in the name become single quotes, which the statement then doubles, so the
    // text holds no double quote.
    sheet.setName(QStringLiteral("Kür \"B\""));
    sheet.setAthlete(1, 17);
    // The generated statement is also kept in sqlText.
    const QString sql = sheet.sqlInsertOrReplace();
    QCOMPARE(sheet.sqlText, sql);
    // ID NULL lets SQLite assign one. Athlete position 1 lands in s1 while s0 stays 0, and an
    // unset gender is written as '?'.
    QVERIFY2(sql.startsWith(QStringLiteral("INSERT OR REPLACE INTO starter VALUES ( NULL, 0, 'Kür ''B''', 0, 17, 0, 0, "
                                           "0, 0, 0, 0, '', '?', '0', '0', 0, 0, '', ''")),
        qPrintable(sql));
    // The statement ends with the teamID value 0.
    QVERIFY(sql.endsWith(QStringLiteral(", '',  0  ); ")));
    QCOMPARE(sql.count(QStringLiteral("INSERT")), 1);
    // Without a team ID, no Teams update is appended.
    QVERIFY(!sql.contains(QStringLiteral("UPDATE")));
    QVERIFY(!sql.contains(QLatin1Char('"')));
}

void TestStarterTable::storeStatementUpdatesTeamBest()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    ACTeamData team;
    team.diszi = 2;
    team.athletes = { 1, 2 };
    team.setName(QStringLiteral("Paar"));
    QVERIFY(team.insertInto(&data.db) > 0);

    ACCompetitorData sheet;
    sheet.team = team;
    sheet.team.bestDate = QDate(2040, 2, 29);
    sheet.setPbPlace(QStringLiteral("Ort \"X\""));
    sheet.team.bestValue = 4321;
    sheet.setName(QStringLiteral("Kür"));
    // With a team ID, the statement ends with that teamID. It then adds an UPDATE of the team's
    // best date (in seconds), place and value, with the place's double quotes turned into doubled
    // single quotes.
    const QString sql = sheet.sqlInsertOrReplace();
    const qint64 seconds = dateToSeconds(QDate(2040, 2, 29));
    QVERIFY2(sql.endsWith(QStringLiteral(",  %1  ); UPDATE Teams SET BestDatum = %2, BestOrt = 'Ort ''X''', "
                                         "Best = 4321 WHERE ID = %1;")
                              .arg(team.ID)
                              .arg(seconds)),
        qPrintable(sql));

    // insertInto also sets the sheet's ID to that of the new row.
    const int id = sheet.insertInto(&data.db);
    QVERIFY(id > 0);
    QCOMPARE(sheet.ID, id);
    ACTeamData stored;
    QVERIFY(ACTeamData::selectById(&data.db, stored, team.ID));
    QCOMPARE(stored.bestDate, QDate(2040, 2, 29));
    // Read back unescaped: the double quotes come back as single quotes.
    QCOMPARE(stored.bestPlace, QStringLiteral("Ort 'X'"));
    QCOMPARE(int(stored.bestValue), 4321);
    QCOMPARE(stored.Name, QStringLiteral("Paar")); // only the personal best is written
}

void TestStarterTable::insertAndReadBack()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    ACCompetitorData sheet;
    sheet.clubID = -7;
    sheet.setName(QStringLiteral("Kür & Co"));
    sheet.setAthlete(1, 17); // position 0 stays empty
    sheet.setGender(2);
    sheet.setAgeClass(4);
    sheet.setGiven(12345);
    sheet.team.bestValue = 999;
    sheet.team.bestDate = QDate(2019, 5, 3);
    sheet.setPbPlace(QStringLiteral("Halle"));
    sheet.setFigure(0, QStringLiteral("1017b"));
    sheet.setFigure(29, QStringLiteral("1234aa"));
    QVERIFY(sheet.insertInto(&data.db) > 0);

    // Gender 2 is stored as w.
    QCOMPARE(columnValue(data.db, QStringLiteral("m_w"), sheet.ID), QStringLiteral("w"));
    QCOMPARE(columnValue(data.db, QStringLiteral("Diszi"), sheet.ID), QStringLiteral("1"));
    QCOMPARE(columnValue(data.db, QStringLiteral("u1"), sheet.ID), QString(QLatin1String("")));
    // The checksum column holds the figures' checksum as a signed 32-bit value.
    QCOMPARE(columnValue(data.db, QStringLiteral("Prufsumme"), sheet.ID),
        QString::number(static_cast<int32_t>(sheet.figures.checksum())));

    TuvoDBList<ACCompetitorData> list;
    ACCompetitorData filter;
    filter.ID = sheet.ID;
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, &filter, 0));
    QCOMPARE(list.size(), 1);
    const ACCompetitorData &read = list.first();
    QCOMPARE(read.team.athletes, IdList { 17 }); // the empty place closes up
    // The ampersand comes back as a plus sign.
    QCOMPARE(read.name, QStringLiteral("Kür + Co"));
    QCOMPARE(read.clubID, -7);
    QCOMPARE(read.getGender(), 2);
    QCOMPARE(read.getAgeClass(), 4);
    QCOMPARE(read.given, 12345);
    QCOMPARE(int(read.team.bestValue), 999);
    QCOMPARE(read.team.bestDate, QDate(2019, 5, 3));
    QCOMPARE(read.team.bestPlace, QStringLiteral("Halle"));
    QVERIFY(read.figures == sheet.figures);
    QCOMPARE(read.getDisci(), 1);
    // No team was given, so the team ID reads as 0.
    QCOMPARE(read.team.ID, 0);
}

void TestStarterTable::boundStoreWritesTheStatementsRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("withTeam");

    // Texts that need escaping, empty versus null texts and non-ASCII letters, each with or
    // without a linked team.
    QTest::newRow("plain") << "Kür"
                           << "Halle" << false;
    QTest::newRow("quotes and separators") << "O'Neil \"B\"; Kür & Co\\"
                                           << "Ort 'X';\"Y\"" << true;
    QTest::newRow("empty texts") << ""
                                 << "" << true;
    QTest::newRow("null texts") << QString() << QString() << false;
    QTest::newRow("umlauts") << "Größer – Ärger"
                             << "Köln" << true;
}

void TestStarterTable::boundStoreWritesTheStatementsRow()
{
    QFETCH(QString, name);
    QFETCH(QString, place);
    QFETCH(bool, withTeam);
    // The store binds its values; the statement text it stood for writes the same rows, value and type.
    TempDatabase bound;
    TempDatabase text;
    ACTeamData team;
    team.diszi = 2;
    team.athletes = { 17, 18 };
    team.setName(QStringLiteral("Paar"));
    // When withTeam is set, both databases get the same team row, so their team IDs agree; team
    // keeps the ID from the second insert.
    for (TempDatabase *data : { &bound, &text }) {
        QVERIFY(ACCompetitorData::createTable(&data->db));
        ACTeamData stored = team;
        if (withTeam)
            QVERIFY(stored.insertInto(&data->db) > 0);
        team.ID = stored.ID;
    }
    ACCompetitorData sheet;
    sheet.clubID = -7;
    sheet.setDisci(2, true);
    sheet.setAthlete(0, 17);
    sheet.setAthlete(1, 18);
    sheet.setGender(2);
    sheet.setAgeClass(4);
    sheet.setGiven(12345);
    // Without a team the sheet links nothing, so no Teams update is written.
    sheet.team.ID = withTeam ? team.ID : 0;
    sheet.team.bestValue = 999;
    sheet.team.bestDate = QDate(2019, 5, 3);
    // Set as a reader fills it, uncleaned: the store cleans it.
    sheet.team.bestPlace = place;
    sheet.name = name;
    sheet.setFigure(0, QStringLiteral("2001a"));
    sheet.setFigure(29, QStringLiteral("1234aa"));

    // The copy is taken before insertInto changes the sheet, so the statement text stands for the
    // same values the bound insert wrote.
    ACCompetitorData copy = sheet;
    // The first row of an empty table gets ID 1.
    QCOMPARE(sheet.insertInto(&bound.db), 1);
    QVERIFY(ACCompetitorData::storeStatement(&text.db, copy.sqlInsertOrReplace()));
    // The row dumps must match in values and types, for the Teams table as well.
    QCOMPARE(tableDump(bound.db, "starter"), tableDump(text.db, "starter"));
    QCOMPARE(tableDump(bound.db, "Teams"), tableDump(text.db, "Teams"));
    QCOMPARE(tableDump(bound.db, "starter").size(), 1);

    // Written over its row, the same again.
    sheet.setName(name + QStringLiteral(" 2"));
    sheet.team.bestValue = 1000;
    // Taken after the insert, so the copy carries the row's ID and its statement replaces that
    // same row.
    copy = sheet;
    QVERIFY(sheet.updateIn(&bound.db));
    QVERIFY(ACCompetitorData::storeStatement(&text.db, copy.sqlInsertOrReplace()));
    QCOMPARE(tableDump(bound.db, "starter"), tableDump(text.db, "starter"));
    QCOMPARE(tableDump(bound.db, "Teams"), tableDump(text.db, "Teams"));
}

void TestStarterTable::updateNeedsAnId()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    ACCompetitorData sheet = makeSheet(fixtureSheets[0]);
    // Without an ID, updateIn fails with DB_INVALID_INDEX and writes nothing.
    QVERIFY(!sheet.updateIn(&data.db));
    QCOMPARE(sheet.dbError, int(DB_INVALID_INDEX));
    QCOMPARE(data.db.count("starter"), 0);

    QVERIFY(sheet.insertInto(&data.db) > 0);
    sheet.setGiven(4711);
    sheet.setFigure(1, QStringLiteral("1002a"));
    QVERIFY(sheet.updateIn(&data.db));
    QCOMPARE(data.db.count("starter"), 1);
    TuvoDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    // The read-back sheet equals the updated sheet as a whole.
    QVERIFY(list.first() == sheet);
}

void TestStarterTable::filter_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("club");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ak");
    QTest::addColumn<int>("given");
    QTest::addColumn<IdList>("athletes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<IdList>("expected");

    const IdList none;
    // Sheet 2 matches none of club 3, discipline 2 or gender 1, yet the ID alone selects it.
    QTest::newRow("ID wins over everything")
        << 2 << 3 << 2 << 1 << 0 << 0 << none << QString() << QString() << IdList { 2 };
    // Sheets 1, 4 and 5 have club 3. Sheet 3 has club -5, a joint start, and still passes.
    QTest::newRow("club passes joint starts")
        << 0 << 3 << 0 << 0 << 0 << 0 << none << QString() << QString() << (IdList { 1, 3, 4, 5 });
    QTest::newRow("discipline") << 0 << 0 << 2 << 0 << 0 << 0 << none << QString() << QString() << (IdList { 3, 4, 5 });
    QTest::newRow("gender") << 0 << 0 << 0 << 2 << 0 << 0 << none << QString() << QString() << (IdList { 2, 3 });
    QTest::newRow("age class") << 0 << 0 << 0 << 0 << 2 << 0 << none << QString() << QString() << (IdList { 1, 2, 6 });
    // With a declared value set, the age-class condition is dropped and no declared-value
    // condition replaces it, so all six sheets come back.
    QTest::newRow("age class ignored with given")
        << 0 << 0 << 0 << 0 << 2 << 1234 << none << QString() << QString() << (IdList { 1, 2, 3, 4, 5, 6 });
    // Athlete 10 rides only on sheet 1, whose club is 3, so the club-4 condition is not applied.
    QTest::newRow("one athlete ignores club")
        << 0 << 4 << 0 << 0 << 0 << 0 << IdList { 10 } << QString() << QString() << IdList { 1 };
    // Sheet 4 has 5, 3 where sheet 3 has 3, 5. Sheet 5 also has athlete 7 and is left out.
    QTest::newRow("line-up in any order")
        << 0 << 0 << 0 << 0 << 0 << 0 << IdList { 3, 5 } << QString() << QString() << (IdList { 3, 4 });
    // Zeros are skipped, and the repeated 5 counts once.
    QTest::newRow("line-up with zero and repeat")
        << 0 << 0 << 2 << 0 << 0 << 0 << IdList { 5, 0, 3, 5 } << QString() << QString() << (IdList { 3, 4 });
    QTest::newRow("name with quote") << 0 << 0 << 0 << 0 << 0 << 0 << none << QStringLiteral("O'Neil") << QString()
                                     << IdList { 2 };
    // Figure 1001a gives the checksum of sheet 1 only.
    QTest::newRow("checksum") << 0 << 0 << 0 << 0 << 0 << 0 << none << QString() << QStringLiteral("1001a")
                              << IdList { 1 };
    // Club 3 has sheets 1, 4 and 5; only sheet 1 has discipline 1.
    QTest::newRow("discipline and club") << 0 << 3 << 1 << 0 << 0 << 0 << none << QString() << QString()
                                         << IdList { 1 };
}

void TestStarterTable::filter()
{
    QFETCH(int, id);
    QFETCH(int, club);
    QFETCH(int, diszi);
    QFETCH(int, gender);
    QFETCH(int, ak);
    QFETCH(int, given);
    QFETCH(IdList, athletes);
    QFETCH(QString, name);
    QFETCH(QString, figure);
    QFETCH(IdList, expected);

    TempDatabase data;
    fillFixture(data);
    ACCompetitorData filter;
    filter.ID = id;
    filter.clubID = club;
    filter.team.diszi = diszi;
    filter.setGender(gender);
    filter.setAgeClass(ak);
    filter.setGiven(given);
    filter.team.athletes = athletes;
    // Name and figure are set only when given, so the other rows keep an untouched filter.
    if (!name.isEmpty())
        filter.setName(name);
    if (!figure.isEmpty())
        filter.setFigure(0, figure);

    TuvoDBList<ACCompetitorData> list;
    // Ascending ID order makes the results comparable with the expected lists.
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, &filter, ACCompetitorData::OrderIdAscending));
    QCOMPARE(idsOf(list), expected);
}

void TestStarterTable::ordersReturnSortedRows_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<IdList>("expected");
    // Ties keep the row order SQLite gives; the fixture has distinct keys where it matters.
    QTest::newRow("1 discipline") << 1 << IdList();
    QTest::newRow("2 age class") << 2 << IdList();
    // Declared values 1000, 0, 3000, 2000, 500 and 1234 for IDs 1 to 6 sort to 2, 5, 1, 6, 4, 3.
    QTest::newRow("3 declared points") << 3 << (IdList { 2, 5, 1, 6, 4, 3 });
    // Personal bests 500, 300, 100, 600, 200 and 400 sort to 3, 5, 2, 6, 1, 4.
    QTest::newRow("4 personal best") << 4 << (IdList { 3, 5, 2, 6, 1, 4 });
    QTest::newRow("5 ID ascending") << 5 << (IdList { 1, 2, 3, 4, 5, 6 });
    QTest::newRow("6 ID descending") << 6 << (IdList { 6, 5, 4, 3, 2, 1 });
    QTest::newRow("0 unordered") << 0 << IdList();
    QTest::newRow("7 unordered") << 7 << IdList();
}

void TestStarterTable::ordersReturnSortedRows()
{
    QFETCH(int, order);
    QFETCH(IdList, expected);
    TempDatabase data;
    fillFixture(data);
    // A team so that the join has rows with the ambiguous column names filled.
    ACTeamData team;
    team.diszi = 4;
    team.athletes = { 20, 21, 22, 23 };
    QVERIFY(team.insertInto(&data.db) > 0);
    QVERIFY(data.db.exec(QStringLiteral("UPDATE starter SET teamID = %1 WHERE ID = 6;").arg(team.ID)));

    TuvoDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, nullptr, order));
    QCOMPARE(list.size(), 6);
    if (!expected.isEmpty()) {
        QCOMPARE(idsOf(list), expected);
    } else if (order == 1 || order == 2) {
        for (int i = 1; i < list.size(); ++i) {
            // Each key must be no smaller than the one before it.
            const int before = order == 1 ? list.at(i - 1).getDisci() : list.at(i - 1).getAgeClass();
            const int after = order == 1 ? list.at(i).getDisci() : list.at(i).getAgeClass();
            QVERIFY2(before <= after, qPrintable(QStringLiteral("row %1").arg(i)));
        }
    } else {
        IdList ids = idsOf(list);
        // Sorted before comparing, since no order is promised.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (IdList { 1, 2, 3, 4, 5, 6 }));
    }
}

void TestStarterTable::teamRowSuppliesTeamData()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    ACTeamData team;
    team.diszi = 4;
    team.athletes = { 1, 2, 3, 4 };
    team.substitutes = { 5 };
    team.setName(QStringLiteral("Die Vier"));
    team.Email = QStringLiteral("vier@verein.de");
    QVERIFY(team.insertInto(&data.db) > 0);

    // The sheet rides with 5 in place of 4; its own stored discipline is wrong.
    ACCompetitorData sheet;
    sheet.setName(QStringLiteral("Kür"));
    sheet.team.ID = team.ID;
    for (int i = 0; i < 4; ++i)
        sheet.setAthlete(i, i < 3 ? i + 1 : 5);
    sheet.team.diszi = 1;
    sheet.team.bestValue = 2222;
    sheet.setPbPlace(QStringLiteral("Gera"));
    QVERIFY(sheet.insertInto(&data.db) > 0);
    // The team row changes later; the sheet reads its data from there.
    QVERIFY(
        data.db.exec(QStringLiteral("UPDATE Teams SET Best = 3333, BestOrt = 'Halle' WHERE ID = %1;").arg(team.ID)));

    ACCompetitorData filter;
    filter.team.ID = team.ID;
    TuvoDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, &filter, 0));
    QCOMPARE(list.size(), 1);
    const ACCompetitorData &read = list.first();
    QCOMPARE(read.team.ID, team.ID);
    QCOMPARE(read.name, QStringLiteral("Kür"));
    // The team name comes from the Teams row, while the sheet keeps its own name.
    QCOMPARE(read.team.Name, QStringLiteral("Die Vier"));
    // The line-up comes from the sheet. The team's athlete 4, who does not ride, becomes the
    // substitute in place of 5.
    QCOMPARE(read.team.athletes, (IdList { 1, 2, 3, 5 }));
    QCOMPARE(read.team.substitutes, IdList { 4 });
    // The team's discipline 4 wins over the sheet's stored 1. Best value and place come from the
    // team row as updated after the insert.
    QCOMPARE(read.getDisci(), 4);
    QCOMPARE(int(read.team.bestValue), 3333);
    QCOMPARE(read.team.bestPlace, QStringLiteral("Halle"));
    QCOMPARE(read.team.Email, QStringLiteral("vier@verein.de"));
}

void TestStarterTable::missingTeamRowKeepsOwnValues()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    ACCompetitorData sheet;
    sheet.setName(QStringLiteral("Waise"));
    sheet.setAthlete(0, 9);
    sheet.setDisci(1, false);
    sheet.team.ID = 77; // no such team
    sheet.team.bestValue = 1500;
    sheet.team.bestDate = QDate(2021, 6, 1);
    sheet.setPbPlace(QStringLiteral("Ort"));
    QVERIFY(sheet.insertInto(&data.db) > 0);

    TuvoDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    const ACCompetitorData &read = list.first();
    QCOMPARE(int(read.team.bestValue), 1500);
    QCOMPARE(read.team.bestDate, QDate(2021, 6, 1));
    QCOMPARE(read.team.bestPlace, QStringLiteral("Ort"));
    // With no team row, the team name falls back to the sheet's name, and the dangling team ID 77
    // is kept.
    QCOMPARE(read.team.Name, QStringLiteral("Waise"));
    QCOMPARE(read.getDisci(), 1);
    QCOMPARE(read.team.ID, 77);
}

void TestStarterTable::teamWithoutDisciplineDropsTheLink()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    ACTeamData team;
    team.athletes = { 1 };
    team.setName(QStringLiteral("Ohne"));
    team.Email = QStringLiteral("x@y.de");
    team.substitutes = { 2 };
    QVERIFY(team.insertInto(&data.db) > 0);

    ACCompetitorData sheet;
    sheet.setAthlete(0, 1);
    sheet.team.ID = team.ID;
    QVERIFY(sheet.insertInto(&data.db) > 0);

    TuvoDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    // The team row has no discipline, so the link drops to 0 and e-mail and substitutes stay
    // empty, but the team name still comes through.
    QCOMPARE(list.first().team.ID, 0);
    QCOMPARE(list.first().team.Name, QStringLiteral("Ohne"));
    QVERIFY(list.first().team.Email.isEmpty());
    QVERIFY(list.first().team.substitutes.isEmpty());
}

void TestStarterTable::failedQueryLeavesListEmpty()
{
    TempDatabase data; // no tables
    TuvoDBList<ACCompetitorData> list;
    // A stale entry, to show that the failed call clears the list.
    list.append(ACCompetitorData());
    // The failed query logs a debug message starting with this text; declaring it here stops the
    // test from reporting it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^getStarter failed:")));
    QVERIFY(!ACCompetitorData::getACCompetitors(&data.db, list, nullptr, 1));
    QVERIFY(list.isEmpty());
    // A database without tables yields no starter IDs.
    QVERIFY(ACCompetitorData::getStarterIds(&data.db).isEmpty());
}

void TestStarterTable::starterIds()
{
    TempDatabase data;
    QVERIFY(ACCompetitorData::createTable(&data.db));
    QVERIFY(ACCompetitorData::getStarterIds(&data.db).isEmpty());
    fillFixture(data);
    QVERIFY(data.db.exec("DELETE FROM starter WHERE ID = 3;"));
    // IDs come back in ascending order, without the deleted one.
    QCOMPARE(ACCompetitorData::getStarterIds(&data.db), (IdList { 1, 2, 4, 5, 6 }));
}

void TestStarterTable::upgradeFromTwentyEightExercises()
{
    TempDatabase data;
    createOldTables(data.db);
    // createTable on the old tables adds u28, u29 and teamID to starter, and five columns to Teams
    // (13 to 18).
    QVERIFY(ACCompetitorData::createTable(&data.db)); // existing tables are upgraded

    const QStringList columns = data.columns("starter");
    QCOMPARE(columns.size(), 48);
    QCOMPARE(columns.mid(45), QStringList({ "u28", "u29", "teamID" }));
    QCOMPARE(data.columns("Teams").size(), 18);

    TuvoDBList<ACCompetitorData> list;
    // Order 5 is ascending ID. The single old row reads back with its athletes and its u1 figure,
    // and the new teamID column gives team ID 0.
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, nullptr, 5));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().name, QStringLiteral("Alt"));
    QCOMPARE(list.first().team.athletes, (IdList { 8, 9 }));
    QCOMPARE(list.first().getFigure(1), QStringLiteral("2002a"));
    QCOMPARE(list.first().team.ID, 0);

    // New sheets with all 30 slots and a team fit the upgraded tables.
    ACTeamData team;
    team.diszi = 2;
    team.athletes = { 8, 9 };
    QVERIFY(team.insertInto(&data.db) > 0);
    // Built from the read-back sheet, now linked to the new team and using slot 29, which only the
    // upgraded table has.
    ACCompetitorData sheet = list.first();
    sheet.team.ID = team.ID;
    sheet.setFigure(29, QStringLiteral("2101aa"));
    QVERIFY(sheet.insertInto(&data.db) > 0);
    ACCompetitorData filter;
    filter.ID = sheet.ID;
    QVERIFY(ACCompetitorData::getACCompetitors(&data.db, list, &filter, 0));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().getFigure(29), QStringLiteral("2101aa"));
    QCOMPARE(list.first().team.ID, team.ID);

    // Running upgradeTable again changes nothing: still 48 columns and one index.
    QVERIFY(ACCompetitorData::upgradeTable(&data.db));
    QCOMPARE(data.columns("starter").size(), 48);
    QCOMPARE(indexesOfStarter(data.db), QStringList { "starter_Prufsumme" });
}

void TestStarterTable::upgradeOfWriteProtectedFileChangesNothing()
{
    TempDatabase data;
    createOldTables(data.db);
    QVERIFY(data.db.setMagic(640111));
    // Reopened write-protected.
    QVERIFY(data.reopen(true));
    QVERIFY(data.db.isWriteProtected());
    // The upgrade reports success but must leave the 45 and 13 columns as they are and create no
    // index.
    QVERIFY(ACCompetitorData::upgradeTable(&data.db));
    QCOMPARE(data.columns("starter").size(), 45);
    QCOMPARE(data.columns("Teams").size(), 13);
    QVERIFY(indexesOfStarter(data.db).isEmpty());
}

void TestStarterTable::upgradeReportsFailedStatement()
{
    announceSqlFailures();
    // u29 is there already, so the second ALTER fails: failure, and teamID is not added.
    TempDatabase data;
    QVERIFY(ACTeamData::createTable(&data.db));
    // The minimal table already has u29. The upgrade adds u28 first, the u29 ALTER then fails, and
    // it stops before teamID.
    QVERIFY(data.db.exec("CREATE TABLE starter ( ID INTEGER PRIMARY KEY, u29 CHAR(8) );"));
    QVERIFY(!ACCompetitorData::upgradeTable(&data.db));
    QCOMPARE(data.columns("starter"), QStringList({ "ID", "u29", "u28" }));

    // A failing Teams upgrade fails the whole upgrade.
    TempDatabase noTeams;
    QVERIFY(ACCompetitorData::createTable(&noTeams.db));
    QVERIFY(noTeams.db.exec("DROP TABLE Teams;"));
    // The starter table is complete but Teams is gone, and that alone fails the upgrade.
    QVERIFY(!ACCompetitorData::upgradeTable(&noTeams.db));
}

void TestStarterTable::upgradeOfMissingTableFails()
{
    TempDatabase data;
    // Without a starter table, the upgrade fails.
    QVERIFY(!ACCompetitorData::upgradeTable(&data.db));
    data.db.close();
    QVERIFY(ACCompetitorData::upgradeTable(&data.db)); // no connection: nothing to do
}

ZELMO_TEST_MAIN(TestStarterTable)
#include "tst_StarterTable.moc"
