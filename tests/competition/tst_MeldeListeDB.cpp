/*
 * Tests MeldeListeDB, the database that keeps entry sheets in the starter table alongside clubs,
 * athletes and teams. Each test slot builds a fresh DataFile with its own db and adds clubs,
 * athletes, sheets and teams through the helper. It then calls one MeldeListeDB method and checks
 * the return value, errorText(), the rows read back with plain SQL, and the signals counted by
 * QSignalSpy. Spies are usually created after setup, so they count only the call under test.
 * Several tests rename a table away so that the SQL fails, proving that a failed write or guard
 * query changes no row and emits nothing.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"

#include "DataFile.h"
#include "competition/ACCompetitorData.h"
#include "competition/MeldeListeDB.h"
#include "db/AddressDB.h"
#include "db/TuvoUtil.h"
#include "helper_OlderFiles.h"

#include <QSignalSpy>

#include <algorithm>
#include <cstring>

// Ordered list of sheet IDs, compared against what getStarter returns in getStarterFilters.
typedef QList<int> IdList;

namespace {

// Builds a Starter_t whose fields are all zero. It serves as a record whose only set field is ID,
// and as a getStarter filter in which untouched fields do not narrow the result.
Starter_t zeroStarter()
{
    Starter_t starter;
    // memset zeroes every byte, including the char arrays, however Starter_t itself initialises
    // its members.
    std::memset(&starter, 0, sizeof(starter));
    return starter;
}

// Returns the first argument of emission number call as an int; every signal spied here passes the
// record's ID first. call must be below spy.count(), or at() goes out of range.
int firstArgument(const QSignalSpy &spy, int call = 0)
{
    return spy.at(call).at(0).toInt();
}

} // namespace

// Each private slot is one QTest case; a slot ending in _data supplies the rows that its namesake
// runs once per row.
class TestMeldeListeDB : public QObject
{
    Q_OBJECT

private slots:
    void newFileGetsEntryListTables();
    void masterDataFileIsRefusedAndLocked();
    void oldStarterTableIsUpgraded();
    void sheetSignals();
    void failedWritesEmitNothing();
    void hooksRefuseChanges();
    void updateStarterWritesTheRecordAndTeamBest();
    void invalidIdsFailWithCode9_data();
    void invalidIdsFailWithCode9();
    void teamSignalsAndRemoveGuard();
    void teamBestTakesItsColumnsOnlyWhenNewer_data();
    void teamBestTakesItsColumnsOnlyWhenNewer();
    void clubInUseIsProtected();
    void clubOfJointStartsOnlyCanBeRemoved();
    void jointStartIdRemovesNoClub();
    void athleteOnAnyClubsSheetIsProtected();
    void athleteInTeamIsProtected();
    void athleteWithoutPersonIsNotRemoved();
    void failingGuardQueryRefuses_data();
    void failingGuardQueryRefuses();
    void joinedAthletesAreRenumberedOnSheets();
    void joinKeepsAthleteStillInTeam();
    void assignCompetitorsToTeam();
    void assignWithoutRegularAthletesAssignsNothing();
    void getStarterFilters();
    void lineUpsTakeAtMostTheFirstSheets_data();
    void lineUpsTakeAtMostTheFirstSheets();
    void declaredPointsAsTheWholeSheetGivesThem_data();
    void declaredPointsAsTheWholeSheetGivesThem();
    void getStarterOrdersRun_data();
    void getStarterOrdersRun();
    void readRecordsCarryStartNumberZero();
    void competitorById();
    void sheetNameWithDoubleQuote();
};

// Opening a path where no file exists yet must create one with the entry-list magic number and all
// seven tables, and leave it neither read- nor write-protected.
void TestMeldeListeDB::newFileGetsEntryListTables()
{
    QTemporaryDir dir;
    MeldeListeDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("melde.tdb"))));
    QCOMPARE(db.getMagic(), 640111);
    const QStringList tables = db.getTables();
    // QVERIFY2 passes the table name as the message, so a failure names the missing table.
    for (const char *table : { "Descriptor", "vereine", "sportler", "namen", "wettkampf", "starter", "Teams" })
        QVERIFY2(tables.contains(QLatin1String(table)), table);
    QVERIFY(!db.isReadProtected());
    QVERIFY(!db.isWriteProtected());
}

// An address file is made first, then opened as an entry list; the open must be refused with the
// wrong-type text, and the file must keep its magic number and gain no starter table.
void TestMeldeListeDB::masterDataFileIsRefusedAndLocked()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("address.tdb"));
    {
        AddressDB address;
        QVERIFY(address.open(path));
        QCOMPARE(address.getMagic(), 940829);
    }
    RecordingResponder responder;
    MeldeListeDB db;
    QSignalSpy newDB(&db, &TuvoDB::newDB);
    openRefusedAsWrongType(db, path, responder);
    // A failing check inside the helper returns only from the helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(responder.last().text.contains(TuvoDB::errorText(DB_WRONG_TYPE)));
    // newDB is emitted exactly once even though the open was refused.
    QCOMPARE(newDB.count(), 1);
    // The refused file keeps its type and gained no tables.
    AddressDB again;
    QVERIFY(again.open(path));
    QCOMPARE(again.getMagic(), 940829);
    QVERIFY(!again.tableExists(QStringLiteral("starter")));
}

// A file whose starter table was replaced by the shorter one must, on reopening, come back with 48
// columns, the last three of which are u28, u29 and teamID in that order.
void TestMeldeListeDB::oldStarterTableIsUpgraded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tdb"));
    {
        // The scope closes the file before it is reopened, so the upgrade runs in open().
        MeldeListeDB db;
        QVERIFY(db.open(path));
        // An older file: starter knows only u0 ... u27 and no team.
        QVERIFY(db.exec(QStringLiteral("DROP TABLE starter;")));
        QVERIFY(db.exec(shortStarterTable()));
    }
    MeldeListeDB db;
    QVERIFY(db.open(path));
    QueryResult result;
    QVERIFY(db.getColumns("starter", result));
    QCOMPARE(result.names.size(), 48);
    QCOMPARE(result.names.mid(45), QStringList({ "u28", "u29", "teamID" }));
}

// One sheet passes through insert, both update methods and remove. The test checks that each call
// emits its signal once with the sheet's ID and that the changed value reaches the database.
void TestMeldeListeDB::sheetSignals()
{
    DataFile file;
    QVERIFY(file.opened);
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QSignalSpy removed(&file.db, &MeldeListeDB::signalStarterRemoved);

    // makeSheet only builds the record; nothing is stored until insertACCompetitor.
    ACCompetitorData sheet = file.makeSheet(club, { anna }, 1, 2, 3, 12000, QStringLiteral("Anna"));
    const int id = file.db.insertACCompetitor(sheet);
    QVERIFY(id > 0);
    // insertACCompetitor writes the new row's ID back into the record it was given.
    QCOMPARE(sheet.ID, id);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(firstArgument(changed), id);

    // The changed given value must be what getACCompetitorById reads back (12500).
    sheet.setGiven(12500);
    QVERIFY(file.db.updateCompetitor(sheet));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(firstArgument(changed, 1), id);
    ACCompetitorData stored;
    QVERIFY(file.db.getACCompetitorById(stored, id));
    QCOMPARE(stored.given, 12500);

    QVERIFY(file.db.updateACCompetitor(sheet));
    QCOMPARE(changed.count(), 3);

    QVERIFY(file.db.removeStarter(id));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(firstArgument(removed), id);
    QCOMPARE(file.db.countStarters(), 0);
}

// With starter and Teams renamed away, every write must fail with its own failure value: -1 from
// the inserts, false from the bool updates and removes, and 0 from updateStarter. None of them may
// emit.
void TestMeldeListeDB::failedWritesEmitNothing()
{
    announceSqlFailures();
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    // The sheet is stored before the rename, so a real ID exists for the update and remove calls.
    const int id = file.addSheet(club, {});
    QVERIFY(id > 0);
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QSignalSpy removed(&file.db, &MeldeListeDB::signalStarterRemoved);
    QSignalSpy teamChanged(&file.db, &MeldeListeDB::signalTeamChanged);
    // Without the tables every write fails.
    QVERIFY(file.db.exec("ALTER TABLE starter RENAME TO starter_away;"));
    QVERIFY(file.db.exec("ALTER TABLE Teams RENAME TO Teams_away;"));
    ACCompetitorData sheet = file.makeSheet(club, {}, 1, 2, 3, 100, QStringLiteral("x"));
    QCOMPARE(file.db.insertACCompetitor(sheet), -1);
    sheet.ID = id;
    QVERIFY(!file.db.updateCompetitor(sheet));
    // updateCompetitor reports under the updateACCompetitor(): prefix, and the database's message
    // names the missing table.
    QVERIFY(file.db.errorText().startsWith(QStringLiteral("updateACCompetitor(): ")));
    QVERIFY(file.db.errorText().contains(QStringLiteral("starter")));
    Starter_t starter = zeroStarter();
    starter.ID = id;
    // The qualified MeldeListeDB:: call turns off virtual dispatch and runs this class's own
    // updateStarter, not an override in the db's actual type.
    QCOMPARE(file.db.MeldeListeDB::updateStarter(starter), 0);
    QVERIFY(!file.db.MeldeListeDB::removeStarter(id));
    ACTeamData team;
    team.diszi = 1;
    team.addAthlete(5);
    QCOMPARE(file.db.insertTeam(team), -1);
    // insertTeam failed and set no ID, so one is set by hand to reach the update path.
    team.ID = 3;
    QVERIFY(!file.db.updateTeam(team));
    QVERIFY(file.db.errorText().startsWith(QStringLiteral("updateTeam(): ")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(teamChanged.count(), 0);
}

// Both hooks hand their listeners a bool by reference; setting it to false must refuse the write.
// Both refusals share one error text, and the stored name stays Alt.
void TestMeldeListeDB::hooksRefuseChanges()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int id = file.addSheet(club, {}, 1, 2, 3, 100, QStringLiteral("Alt"));
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    int competitorCalls = 0;
    int starterCalls = 0;
    // Sender and receiver are the same object in one thread, so the lambda runs directly and has
    // set ok before the emit returns.
    connect(&file.db, &MeldeListeDB::competitorHook, &file.db, [&competitorCalls](ACCompetitorData &, bool &ok) {
        ++competitorCalls;
        ok = false;
    });
    connect(&file.db, &MeldeListeDB::starterHook, &file.db, [&starterCalls](Starter_t &, bool &ok) {
        ++starterCalls;
        ok = false;
    });
    ACCompetitorData sheet;
    QVERIFY(file.db.getACCompetitorById(sheet, id));
    sheet.setName(QStringLiteral("Neu"));
    QVERIFY(!file.db.updateCompetitor(sheet));
    QCOMPARE(file.db.errorText(), QStringLiteral("updateStarter (): refused by user"));
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, id));
    qstrcpy(starter.WbName, "Neu");
    QCOMPARE(file.db.updateStarter(starter), 0);
    QCOMPARE(file.db.errorText(), QStringLiteral("updateStarter (): refused by user"));
    // Each hook ran once, so updateCompetitor raised only competitorHook and updateStarter only
    // starterHook.
    QCOMPARE(competitorCalls, 1);
    QCOMPARE(starterCalls, 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(file.column(QStringLiteral("SELECT WbName FROM starter;")), QStringList({ "Alt" }));
}

// updateStarter must store the sheet's own columns and also carry Bestleistung and PbOrt into the
// linked team's Best and BestOrt. It returns 1 and emits once.
void TestMeldeListeDB::updateStarterWritesTheRecordAndTeamBest()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int teamId = file.addSinglesTeam(anna, QStringLiteral("Anna B."));
    QVERIFY(teamId > 0);
    const int id = file.addSheet(club, { anna });
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, id));
    starter.teamID = teamId;
    starter.Bestleistung = 4321;
    // Double quotes are stored as single quotes, as the BestOrt check below shows: Ort "A" becomes
    // Ort 'A'.
    qstrcpy(starter.PbOrt, "Ort \"A\"");
    qstrcpy(starter.u0, "1a");
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QCOMPARE(file.db.MeldeListeDB::updateStarter(starter), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(firstArgument(changed), id);
    QCOMPARE(file.column(QStringLiteral("SELECT u0 FROM starter;")), QStringList({ "1a" }));
    QCOMPARE(file.column(QStringLiteral("SELECT Best FROM Teams;")), QStringList({ "4321" }));
    QCOMPARE(file.column(QStringLiteral("SELECT BestOrt FROM Teams;")), QStringList({ "Ort 'A'" }));
    Starter_t again;
    QVERIFY(file.db.getStarterById(again, id));
    QCOMPARE(again.teamID, teamId);
    QCOMPARE(int(again.Bestleistung), 4321);
}

// Rows with IDs that name no record: zero and a negative number.
void TestMeldeListeDB::invalidIdsFailWithCode9_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -2;
}

// updateStarter prefixes the invalid-index text, while removeStarter and removeTeam report it
// bare. The one stored sheet survives, and no signal fires.
void TestMeldeListeDB::invalidIdsFailWithCode9()
{
    QFETCH(int, id);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    file.addSheet(club, {});
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QSignalSpy removed(&file.db, &MeldeListeDB::signalStarterRemoved);
    Starter_t starter = zeroStarter();
    starter.ID = id;
    QCOMPARE(file.db.MeldeListeDB::updateStarter(starter), 0);
    QCOMPARE(file.db.errorText(), QStringLiteral("updateStarter (): ") + TuvoDB::errorText(DB_INVALID_INDEX));
    QVERIFY(!file.db.MeldeListeDB::removeStarter(id));
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QVERIFY(!file.db.removeTeam(id));
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QCOMPARE(file.db.countStarters(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(removed.count(), 0);
}

// Team insert and update each emit signalTeamChanged with the team's ID. A team that still has a
// sheet cannot be removed; once the sheet is gone, it can.
void TestMeldeListeDB::teamSignalsAndRemoveGuard()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    QSignalSpy changed(&file.db, &MeldeListeDB::signalTeamChanged);
    QSignalSpy removed(&file.db, &MeldeListeDB::signalTeamRemoved);
    ACTeamData team;
    team.diszi = 1;
    team.addAthlete(anna);
    const int teamId = file.db.insertTeam(team);
    QVERIFY(teamId > 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(firstArgument(changed), teamId);
    // insertTeam has written the new ID into team, so updateTeam finds the row and the signal
    // carries teamId.
    team.setName(QStringLiteral("Neu"));
    QVERIFY(file.db.updateTeam(team));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(firstArgument(changed, 1), teamId);

    ACCompetitorData sheet = file.makeSheet(club, { anna }, 1, 2, 3, 100, QStringLiteral("A"));
    // Setting team.ID on the sheet links it to the team, and that link is what blocks removeTeam.
    sheet.team.ID = teamId;
    QVERIFY(file.db.insertACCompetitor(sheet) > 0);
    QVERIFY(!file.db.removeTeam(teamId));
    QCOMPARE(file.db.errorText(),
        QStringLiteral("Das Team kann nicht gelöscht werden, weil ihm noch Wertungsbogen zugeordnet sind!"));
    QCOMPARE(removed.count(), 0);
    ACTeamData stillThere;
    QVERIFY(file.db.getTeam(stillThere, teamId));

    // Removing the linked sheet lifts the guard, so the next removeTeam succeeds and emits once.
    QVERIFY(file.db.MeldeListeDB::removeStarter(sheet.ID));
    QVERIFY(file.db.removeTeam(teamId));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(firstArgument(removed), teamId);
    QCOMPARE(file.countRows("Teams"), 0);
}

// Each row gives the SQL another writer ran after the team was read, whether the newer best is
// taken, and the row read afterwards as name|email|best date. An empty row means the team is gone.
void TestMeldeListeDB::teamBestTakesItsColumnsOnlyWhenNewer_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("row");
    // What another writer did to the row after the team was read; the row afterwards (name, e-mail, best's date).
    QTest::newRow("renamed and mailed elsewhere") << "UPDATE Teams SET Name = 'Die Fünf', Email = 'f@example.org';"
                                                  << true << "Die Fünf|f@example.org|2025-06-02";
    // A BestDatum of 0 counts as older than any date, so the best is taken.
    QTest::newRow("no best before") << "UPDATE Teams SET BestDatum = 0, BestOrt = '', Best = 0;" << true
                                    << "Die Vier|v@example.org|2025-06-02";
    // A later best stored meanwhile is not overwritten, and its date stays.
    QTest::newRow("a newer best stored meanwhile")
        << QString("UPDATE Teams SET BestDatum = %1;").arg(dateToSeconds(QDate(2025, 9, 1))) << false
        << "Die Vier|v@example.org|2025-09-01";
    // Without the row nothing is taken; getTeam fails, and the expected row is empty.
    QTest::newRow("removed meanwhile") << "DELETE FROM Teams;" << false << "";
}

// The team is stored with an older best date, changed by the row's SQL, then offered a newer best
// through updateTeamBest. The call returns true in every row, and the team's signal fires only
// when the best was taken.
void TestMeldeListeDB::teamBestTakesItsColumnsOnlyWhenNewer()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, taken);
    QFETCH(QString, row);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    ACTeamData team;
    team.diszi = 4;
    for (const char *name : { "A", "B", "C", "D" })
        team.addAthlete(file.addAthlete(QStringLiteral("Vier"), QLatin1String(name), club));
    team.setName(QStringLiteral("Die Vier"));
    team.Email = QStringLiteral("v@example.org");
    team.bestDate = QDate(2024, 5, 1);
    QVERIFY(file.db.insertTeam(team) > 0);
    QVERIFY(file.db.exec(meanwhile));

    // The team as read before, with a newer best: only the best's columns are written, and only over an older one.
    QSignalSpy changed(&file.db, &MeldeListeDB::signalTeamChanged);
    team.bestDate = QDate(2025, 6, 2);
    team.bestPlace = QStringLiteral("Musterstadt");
    team.bestValue = 12050;
    // took starts as the opposite of the expected value, so the test proves updateTeamBest writes
    // it in both directions.
    bool took = !taken;
    QVERIFY(file.db.updateTeamBest(team, took));
    QCOMPARE(took, taken);
    QCOMPARE(changed.count(), taken ? 1 : 0);
    QStringList now;
    ACTeamData stored;
    // When the team was deleted getTeam fails, now stays empty, and join gives the empty string.
    if (file.db.getTeam(stored, team.ID))
        now << stored.Name << stored.Email << stored.bestDate.toString(Qt::ISODate);
    QCOMPARE(now.join(QLatin1Char('|')), row);
}

// A club that still has a sheet must not be removed; its row stays, and no signal fires.
void TestMeldeListeDB::clubInUseIsProtected()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    file.addSheet(club, {});
    // The spy takes an AddressDB signal on the db, so the db's type derives from AddressDB, where
    // removeVerein lives.
    QSignalSpy removed(&file.db, &AddressDB::signalVereinRemoved);
    QVERIFY(!file.db.removeVerein(club));
    QCOMPARE(file.db.errorText(), QStringLiteral("Dem Verein sind noch Wertungsbogen zugeordnet!"));
    QCOMPARE(file.countRows("vereine"), 1);
    QCOMPARE(removed.count(), 0);
}

// The only sheet carries the other club's ID negated. It does not block removing the first club,
// which emits once with its ID and leaves one club row.
void TestMeldeListeDB::clubOfJointStartsOnlyCanBeRemoved()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int other = file.addClub(QStringLiteral("RSV Anderswo"));
    file.addSheet(-other, {});
    QSignalSpy removed(&file.db, &AddressDB::signalVereinRemoved);
    QVERIFY(file.db.removeVerein(club));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(firstArgument(removed), club);
    QCOMPARE(file.countRows("vereine"), 1);
}

void TestMeldeListeDB::jointStartIdRemovesNoClub()
{
    // A sheet's club ID of a joint start is negative: passed on, it must neither delete nor announce.
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    file.addSheet(-club, {});
    QSignalSpy removed(&file.db, &AddressDB::signalVereinRemoved);
    // -club is the joint sheet's club value and 0 is no ID; both must fail with the invalid-index
    // text.
    for (int id : { -club, 0 }) {
        QVERIFY(!file.db.removeVerein(id));
        QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    }
    QCOMPARE(file.countRows("vereine"), 1);
    QCOMPARE(removed.count(), 0);
}

// The athlete now belongs to another club but is second on a pair's sheet of her former club.
// removeSportler must still find her, whatever the sheet's club and her place on it.
void TestMeldeListeDB::athleteOnAnyClubsSheetIsProtected()
{
    DataFile file;
    const int oldClub = file.addClub(QStringLiteral("RV Alt"));
    const int newClub = file.addClub(QStringLiteral("RV Neu"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), newClub);
    const int bea = file.addAthlete(QStringLiteral("Bea"), QStringLiteral("Tal"), newClub);
    // Anna rode for her former club, in the second place of a pair.
    file.addSheet(oldClub, { bea, anna }, 2);
    QSignalSpy removed(&file.db, &AddressDB::signalSportlerRemoved);
    QVERIFY(!file.db.removeSportler(anna));
    QCOMPARE(file.db.errorText(), QStringLiteral("Der Sportler ist noch in Wertungsbögen enthalten!"));
    Athlete person;
    QVERIFY(file.db.getPerson(person, anna));
    QCOMPARE(removed.count(), 0);
}

// An athlete who is only a substitute in a team still blocks her removal, with the team-specific
// message.
void TestMeldeListeDB::athleteInTeamIsProtected()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int bea = file.addAthlete(QStringLiteral("Bea"), QStringLiteral("Tal"), club);
    ACTeamData team;
    team.diszi = 1;
    team.addAthlete(anna);
    team.addSubstitute(bea);
    QVERIFY(file.db.insertTeam(team) > 0);
    QVERIFY(!file.db.removeSportler(bea));
    QCOMPARE(file.db.errorText(), QStringLiteral("Der Sportler ist noch in Teams enthalten!"));
    QCOMPARE(file.countRows("sportler"), 2);
}

// Removing an ID no athlete has returns true, but deletes nothing and emits nothing.
void TestMeldeListeDB::athleteWithoutPersonIsNotRemoved()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    QSignalSpy removed(&file.db, &AddressDB::signalSportlerRemoved);
    QVERIFY(file.db.removeSportler(4711));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(file.countRows("sportler"), 1);
}

// Each row names a removal and the table hidden from its guard query: club and team removals check
// starter, and athlete removal checks both starter and Teams.
void TestMeldeListeDB::failingGuardQueryRefuses_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("hiddenTable");
    QTest::newRow("club, sheets") << "club"
                                  << "starter";
    QTest::newRow("athlete, sheets") << "athlete"
                                     << "starter";
    QTest::newRow("athlete, teams") << "athlete"
                                    << "Teams";
    QTest::newRow("team, sheets") << "team"
                                  << "starter";
}

// Nothing else would block these removals: the club has no sheet, and the team holds an athlete ID
// that no athlete has. The refusal must therefore come from the failing guard query alone, and
// nothing may be deleted.
void TestMeldeListeDB::failingGuardQueryRefuses()
{
    QFETCH(QString, operation);
    QFETCH(QString, hiddenTable);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Leer"));
    const int athleteClub = file.addClub(QStringLiteral("RV Voll"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), athleteClub);
    ACTeamData team;
    team.diszi = 1;
    // 4711 is no athlete's ID, so the team contains neither the athlete removed here nor any
    // sheet.
    team.addAthlete(4711);
    const int teamId = file.db.insertTeam(team);
    QVERIFY(teamId > 0);
    QSignalSpy clubRemoved(&file.db, &AddressDB::signalVereinRemoved);
    QSignalSpy athleteRemoved(&file.db, &AddressDB::signalSportlerRemoved);
    QSignalSpy teamRemoved(&file.db, &MeldeListeDB::signalTeamRemoved);
    QVERIFY(file.db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO hidden;").arg(hiddenTable)));
    bool result = true;
    if (operation == QLatin1String("club"))
        result = file.db.removeVerein(club);
    else if (operation == QLatin1String("athlete"))
        result = file.db.removeSportler(anna);
    else
        result = file.db.removeTeam(teamId);
    QVERIFY(!result);
    // The database's own reason names the missing table.
    QVERIFY2(file.db.errorText().contains(hiddenTable), qPrintable(file.db.errorText()));
    // The table is renamed back before counting, since countRows reads these tables.
    QVERIFY(file.db.exec(QStringLiteral("ALTER TABLE hidden RENAME TO %1;").arg(hiddenTable)));
    QCOMPARE(file.countRows("vereine"), 2);
    QCOMPARE(file.countRows("sportler"), 1);
    QCOMPARE(file.countRows("Teams"), 1);
    QCOMPARE(clubRemoved.count() + athleteRemoved.count() + teamRemoved.count(), 0);
}

// Joining the twin into the kept athlete returns the kept ID and deletes the twin's person. Every
// sheet that listed the twin, in any place, then lists the kept athlete, and the other rider keeps
// her place.
void TestMeldeListeDB::joinedAthletesAreRenumberedOnSheets()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int kept = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int other = file.addAthlete(QStringLiteral("Bea"), QStringLiteral("Tal"), club);
    const int twin = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int single = file.addSheet(club, { twin });
    const int pair = file.addSheet(club, { other, twin }, 2);
    // joined() reports that the last join went through.
    QCOMPARE(file.db.joinSportler(twin, kept), kept);
    QVERIFY(file.db.joined());
    Athlete gone;
    QVERIFY(!file.db.getPerson(gone, twin));
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, single));
    QCOMPARE(starter.s0, kept);
    QVERIFY(file.db.getStarterById(starter, pair));
    QCOMPARE(starter.s0, other);
    QCOMPARE(starter.s1, kept);
}

// The arguments come in the other order here, yet the kept ID is still returned. Because the twin
// is still in a team, the twin's person remains, while the sheet is renumbered to the kept athlete
// anyway.
void TestMeldeListeDB::joinKeepsAthleteStillInTeam()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int kept = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int twin = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int sheet = file.addSheet(club, { twin });
    ACTeamData team;
    team.diszi = 1;
    team.addAthlete(twin);
    QVERIFY(file.db.insertTeam(team) > 0);
    QCOMPARE(file.db.joinSportler(kept, twin), kept);
    Athlete stays;
    QVERIFY(file.db.getPerson(stays, twin));
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, sheet));
    QCOMPARE(starter.s0, kept);
}

// A team is assigned to every sheet of its discipline whose athletes match it in any order, unless
// the sheet already belongs to another team. The return value counts the assigned sheets.
void TestMeldeListeDB::assignCompetitorsToTeam()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int bea = file.addAthlete(QStringLiteral("Bea"), QStringLiteral("Tal"), club);
    ACTeamData team;
    team.diszi = 2;
    team.addAthletes({ bea, anna });
    QVERIFY(file.db.insertTeam(team) > 0);
    ACTeamData otherTeam;
    otherTeam.diszi = 2;
    otherTeam.addAthletes({ anna, bea });
    QVERIFY(file.db.insertTeam(otherTeam) > 0);

    ACTeamData noId;
    // A team that was never inserted cannot be assigned and gives -1.
    QCOMPARE(file.db.assignCompetitorsToTeam(noId), -1);

    const int free1 = file.addSheet(club, { anna, bea }, 2);
    const int free2 = file.addSheet(club, { bea, anna }, 2);
    ACCompetitorData taken = file.makeSheet(club, { anna, bea }, 2, 2, 3, 100, QStringLiteral("x"));
    taken.team.ID = otherTeam.ID;
    QVERIFY(file.db.insertACCompetitor(taken) > 0);
    const int single = file.addSheet(club, { anna }, 1);
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QCOMPARE(file.db.assignCompetitorsToTeam(team), 2);
    QCOMPARE(changed.count(), 2);
    // value(0) gives an empty string when no row matches, which toInt turns into 0.
    const auto teamOf = [&file](int id) {
        return file.column(QStringLiteral("SELECT teamID FROM starter WHERE ID = %1;").arg(id)).value(0).toInt();
    };
    QCOMPARE(teamOf(free1), team.ID);
    QCOMPARE(teamOf(free2), team.ID);
    QCOMPARE(teamOf(taken.ID), otherTeam.ID);
    // The single's sheet is of discipline 1, so it stays without a team (teamID 0) even though its
    // athlete is in the team.
    QCOMPARE(teamOf(single), 0);
}

// A team whose only member is a substitute matches no sheet; neither the athlete's own single
// sheet nor the empty one is assigned.
void TestMeldeListeDB::assignWithoutRegularAthletesAssignsNothing()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    file.addSheet(club, { anna }, 1);
    file.addSheet(club, {}, 1);
    ACTeamData empty;
    empty.diszi = 1;
    empty.addSubstitute(anna);
    QVERIFY(file.db.insertTeam(empty) > 0);
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QCOMPARE(file.db.assignCompetitorsToTeam(empty), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(file.column(QStringLiteral("SELECT COUNT(*) FROM starter WHERE teamID <> 0;")), QStringList({ "0" }));
}

// atMost limits how many sheets are read, and -1 means no limit. count is how many discipline-1
// line-ups come back out of 150.
void TestMeldeListeDB::lineUpsTakeAtMostTheFirstSheets_data()
{
    QTest::addColumn<int>("atMost");
    QTest::addColumn<int>("count");
    // Two pieces of 64 sheets and a part of a third.
    QTest::newRow("all") << -1 << 150;
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("the first") << 1 << 1;
    QTest::newRow("one piece") << 64 << 64;
    QTest::newRow("into the second piece") << 65 << 65;
    QTest::newRow("more than there are") << 500 << 150;
}

// Inserts 150 single sheets, plus one pair's sheet after the eleventh, all in one transaction. It
// then reads discipline 1 with the row's limit and checks the count and the order.
void TestMeldeListeDB::lineUpsTakeAtMostTheFirstSheets()
{
    QFETCH(int, atMost);
    QFETCH(int, count);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    QList<int> riders;
    // BEGIN and COMMIT wrap all 301 inserts into one transaction.
    QVERIFY(file.db.exec("BEGIN;"));
    for (int i = 0; i < 150; ++i) {
        riders.append(file.addAthlete(QStringLiteral("Emil"), QStringLiteral("Nach%1").arg(i), club));
        QVERIFY(file.addSheet(club, { riders.last() }, 1) > 0);
        // A pair's sheet between them is of another discipline.
        if (i == 10)
            QVERIFY(file.addSheet(club, { riders.at(0), riders.at(1) }, 2) > 0);
    }
    QVERIFY(file.db.exec("COMMIT;"));

    QList<SheetLineUp> lineUps;
    QVERIFY(file.db.getLineUps(lineUps, 1, atMost));
    QCOMPARE(lineUps.size(), count);
    // Counted as far as they are read; the pair's sheet is of its own discipline, and all sheets count for 0.
    QCOMPARE(file.db.countSheets(1, atMost), count);
    QCOMPARE(file.db.countSheets(2, atMost), std::min(1, atMost < 0 ? 1 : atMost));
    QCOMPARE(file.db.countSheets(0, atMost), atMost < 0 ? 151 : std::min(151, atMost));
    // The first ones in the table's order, each once.
    for (int i = 0; i < count; ++i)
        QCOMPARE(lineUps.at(i).team.athletes, QList<int> { riders.at(i) });
}

// Each row is the raw SQL value written into the aufgestellt column, as a number, as text or as
// NULL.
void TestMeldeListeDB::declaredPointsAsTheWholeSheetGivesThem_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("a number") << QStringLiteral("1234");
    QTest::newRow("none") << QStringLiteral("0");
    QTest::newRow("text of a number") << QStringLiteral("'0987'");
    QTest::newRow("text with a blank") << QStringLiteral("' 56'");
    QTest::newRow("text with a comma") << QStringLiteral("'12,5'");
    QTest::newRow("NULL") << QStringLiteral("NULL");
}

// Whatever form aufgestellt has, getDeclaredPoints must yield the same number that
// getACCompetitorById puts into given.
void TestMeldeListeDB::declaredPointsAsTheWholeSheetGivesThem()
{
    QFETCH(QString, stored);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int sheet = file.addSheet(club, { anna }, 1, 2, 3, 4321, QStringLiteral("Kür"));
    QVERIFY(sheet > 0);
    QVERIFY(file.db.exec(QStringLiteral("UPDATE starter SET aufgestellt = %1 WHERE ID = %2;").arg(stored).arg(sheet)));

    ACCompetitorData whole;
    QVERIFY(file.db.getACCompetitorById(whole, sheet));
    int declared = -1;
    QVERIFY(file.db.getDeclaredPoints(sheet, declared));
    QCOMPARE(declared, whole.given);

    // No sheet with the ID: none read, as the whole sheet is not.
    QVERIFY(!file.db.getACCompetitorById(whole, sheet + 1));
    QVERIFY(!file.db.getDeclaredPoints(sheet + 1, declared));
    // On a missing sheet, declared is reset to 0 rather than left at the value from the earlier
    // call.
    QCOMPARE(declared, 0);
    QVERIFY(!file.db.getDeclaredPoints(0, declared));
}

// Three sheets: the club's own single, a joint pair stored under the other club's negated ID, and
// the other club's single. Each filter sets one field and must yield exactly the listed IDs in the
// listed order.
void TestMeldeListeDB::getStarterFilters()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int other = file.addClub(QStringLiteral("RSV Anderswo"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int bea = file.addAthlete(QStringLiteral("Bea"), QStringLiteral("Tal"), club);
    const int own = file.addSheet(club, { anna }, 1, 2, 3, 100, QStringLiteral("Anna"));
    const int joint = file.addSheet(-other, { anna, bea }, 2, 2, 4, 200, QStringLiteral("Paar"));
    const int foreign = file.addSheet(other, { bea }, 1, 1, 3, 300, QStringLiteral("Bea"));

    // A failed getStarter returns the list {-1}, so it shows up as a mismatch and not as an empty
    // result. The 5 is the order argument.
    const auto ids = [&file](const Starter_t *filter) {
        PtrList<Starter_t> list;
        IdList result;
        if (!file.db.getStarter(list, filter, 5))
            return IdList({ -1 });
        for (const Starter_t *starter : list)
            result.append(starter->ID);
        return result;
    };
    QCOMPARE(ids(nullptr), IdList({ own, joint, foreign }));
    Starter_t filter = zeroStarter();
    filter.Verein = club;
    // The joint sheet matches the club filter although its stored club is the other club negated.
    // The other club's sheet does not match, although its rider belongs to this club.
    QCOMPARE(ids(&filter), IdList({ own, joint }));
    // The ID wins over every other field.
    filter.ID = foreign;
    QCOMPARE(ids(&filter), IdList({ foreign }));
    filter = zeroStarter();
    filter.Diszi = 2;
    QCOMPARE(ids(&filter), IdList({ joint }));
    filter = zeroStarter();
    filter.m_w = 1;
    QCOMPARE(ids(&filter), IdList({ foreign }));
    filter = zeroStarter();
    filter.AK = 4;
    QCOMPARE(ids(&filter), IdList({ joint }));
    filter = zeroStarter();
    qstrcpy(filter.WbName, "Anna");
    QCOMPARE(ids(&filter), IdList({ own }));
    filter = zeroStarter();
    filter.s1 = bea;
    // Only the pair's sheet matches, not the other single on which the same athlete is the only
    // rider, so the s1 filter depends on the place.
    QCOMPARE(ids(&filter), IdList({ joint }));
    filter = zeroStarter();
    filter.aufgestellt = 300;
    QCOMPARE(ids(&filter), IdList({ foreign }));
}

// One row for each order value from 0 through 7.
void TestMeldeListeDB::getStarterOrdersRun_data()
{
    QTest::addColumn<int>("order");
    for (int order = 0; order <= 7; ++order)
        QTest::newRow(qPrintable(QString::number(order))) << order;
}

// A Teams row exists, so each order's query must still run without error and return both sheets.
// For orders 1, 2, 3 and 6 the first sheet is the Diszi-1 one; for order 5 it is the Diszi-3 one.
// The other orders are not checked.
void TestMeldeListeDB::getStarterOrdersRun()
{
    QFETCH(int, order);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    QVERIFY(file.addSinglesTeam(anna) > 0);
    file.addSheet(club, { anna }, 3, 2, 5, 300);
    file.addSheet(club, { anna }, 1, 2, 2, 100);
    PtrList<Starter_t> list;
    // Teams has columns of the same names: the orders must still be unambiguous.
    QVERIFY2(file.db.getStarter(list, nullptr, order), qPrintable(file.db.errorText()));
    QCOMPARE(list.size(), 2);
    if (order == 1 || order == 2 || order == 3 || order == 5)
        QCOMPARE(list.at(0)->Diszi, order == 5 ? 3 : 1);
    if (order == 6)
        QCOMPARE(list.at(0)->Diszi, 1);
}

// A start number set before the insert reads back as 0 through all three readers: the record list,
// the raw starter and getStartnummer.
void TestMeldeListeDB::readRecordsCarryStartNumberZero()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    ACCompetitorData sheet = file.makeSheet(club, {}, 1, 2, 3, 100, QStringLiteral("A"));
    sheet.startNumber = 17;
    const int id = file.db.insertACCompetitor(sheet);
    TuvoDBList<ACCompetitorData> list;
    QVERIFY(file.db.getACCompetitors(list));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().startNumber, 0);
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, id));
    QCOMPARE(starter.Startnummer, 0);
    QCOMPARE(file.db.getStartnummer(id), 0);
}

// A found sheet fills ID, name and given. A missing ID returns false and clears the record (ID 0,
// empty name), and ID 0 fails with the invalid-index text. Reading by category replaces the list,
// so the second call ends with 0 entries and not 1.
void TestMeldeListeDB::competitorById()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int id = file.addSheet(club, {}, 1, 2, 3, 1234, QStringLiteral("Bogen A"));
    ACCompetitorData sheet;
    QVERIFY(file.db.getACCompetitorById(sheet, id));
    QCOMPARE(sheet.ID, id);
    QCOMPARE(sheet.name, QStringLiteral("Bogen A"));
    QCOMPARE(sheet.given, 1234);
    QVERIFY(!file.db.getACCompetitorById(sheet, id + 10));
    QCOMPARE(sheet.ID, 0);
    QVERIFY(sheet.name.isEmpty());
    QVERIFY(!file.db.getACCompetitorById(sheet, 0));
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));

    TuvoDBList<ACCompetitorData> list;
    QVERIFY(file.db.getACCompetitorsByKategorie(list, makeKategorie(1, 2, 3)));
    QCOMPARE(list.size(), 1);
    QVERIFY(file.db.getACCompetitorsByKategorie(list, makeKategorie(1, 1, 3)));
    QCOMPARE(list.size(), 0);
}

// updateWbName stores double quotes as single quotes, as the other writers do, and, unlike the
// competitor updates, emits no signalStarterChanged.
void TestMeldeListeDB::sheetNameWithDoubleQuote()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int id = file.addSheet(club, {});
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QVERIFY(file.db.updateWbName(id, QStringLiteral("Der \"Name\"")));
    QCOMPARE(file.column(QStringLiteral("SELECT WbName FROM starter;")), QStringList({ "Der 'Name'" }));
    QCOMPARE(changed.count(), 0);
}

// The test class is declared in this .cpp, so the moc output for its Q_OBJECT is included after
// the main macro.
ZELMO_TEST_MAIN(TestMeldeListeDB)
#include "tst_MeldeListeDB.moc"
