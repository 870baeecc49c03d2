/*
 * Tests WertungListeDB, which stores judgements next to the sheets, athletes, teams and
 * competitions of the lower layers. It covers setting up a file, the identity it carries,
 * upgrading older layouts, reading judgements through filters and indexes, and the signals each
 * write sends. Most tests target the guards that refuse changing or removing a sheet, athlete or
 * competition while judgements still refer to it. Each test builds its data through DataFile. It
 * then compares the return value and errorText with the rows and signals that remain, so a refused
 * operation must change neither. The helpers at the top write the older wertung, starter and
 * mannschaft layouts that the upgrade and conversion tests start from.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"

#include "DataFile.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungColumns.h"
#include "competition/WertungListeDB.h"
#include "db/AddressDB.h"
#include "db/TuvoUtil.h"
#include "helper_OlderFiles.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <cstring>

namespace {

// Every byte of the record is set to zero, so a by-ID read can be seen to fill its fields from a
// known start.
Wertung_t zeroWertung()
{
    Wertung_t wertung;
    std::memset(&wertung, 0, sizeof(wertung));
    return wertung;
}

// Column names in the order wertungColumns gives, so comparing lists checks the order of the
// table's columns as well as their count.
QStringList expectedWertungColumns()
{
    QStringList names;
    for (const WertungColumn &column : wertungColumns())
        names.append(column.name);
    return names;
}

// The columns of an older table wertung: up to the exercise row 28.
QString shortWertungTable()
{
    // Takes the first 12 leading columns plus 5 per exercise row for 28 rows: 12 + 28 * 5 = 152
    // columns, each with its declared type.
    QStringList columns;
    const QVector<WertungColumn> &all = wertungColumns();
    for (int i = 0; i < 12 + 28 * 5; ++i)
        columns.append(all.at(i).name + QLatin1Char(' ') + all.at(i).type);
    return QStringLiteral("CREATE TABLE wertung ( %1 );").arg(columns.join(QLatin1Char(',')));
}

// A row of the older starter table for a sheet of one or two athletes.
QString shortStarterRow(int id, int club, int s0, int s1, char diszi)
{
    // The row gets the given id, club, athletes s0 and s1, the diszi character as a one-character
    // string, a name of the form "Alt <id>", fixed values, and 28 empty exercise fields. That is
    // 45 values in all, after which the upgrade appends u28, u29 and teamID. Example:
    // shortStarterRow(2, club, cara, 0, '1') is a one-athlete sheet named "Alt 2".
    QStringList values;
    values << QString::number(id) << QString::number(club) << QStringLiteral("'Alt %1'").arg(id) << QString::number(s0)
           << QString::number(s1) << "0"
           << "0"
           << "0"
           << "0"
           << "0"
           << "0"
           << "''"
           << "'w'" << QStringLiteral("'%1'").arg(QLatin1Char(diszi)) << "'3'"
           << "0"
           << "1000";
    for (int i = 0; i < 28; ++i)
        values << "''";
    return QStringLiteral("INSERT INTO starter VALUES ( %1 );").arg(values.join(QStringLiteral(", ")));
}

// The team table of older files, and a team of one athlete in it.
const char olderTeamTable[] = "CREATE TABLE mannschaft ( s0 INTEGER, s1 INTEGER, s2 INTEGER, s3 INTEGER, s4 INTEGER, "
                              "s5 INTEGER, Diszi INTEGER, Name VARCHAR(32) );";

// Athlete in s0, the other five slots 0 and Diszi 1. The name is placed between single quotes as
// given, so it must contain no quote.
QString olderTeamRow(int athlete, const char *name)
{
    return QStringLiteral("INSERT INTO mannschaft VALUES ( %1, 0, 0, 0, 0, 0, 1, '%2' );")
        .arg(athlete)
        .arg(QLatin1String(name));
}

/** A file with the sheet "Alt" of a club that a closed judgement in the competition "Pokal" holds. */
struct JudgedSheet
{
    // Creates the club, an empty sheet named "Alt", and the competition, then a closed judgement
    // on that sheet in that competition. The judgement needs both IDs, so it comes last.
    JudgedSheet()
    {
        club = file.addClub(QStringLiteral("RV Musterstadt"));
        sheet = file.addSheet(club, {}, 1, 2, 3, 1000, QStringLiteral("Alt"));
        competition = file.addCompetition(QStringLiteral("Pokal"));
        file.addJudgement(sheet, competition, 3, 1, ACJudgementData::StateClosed);
    }

    DataFile file;
    // IDs set by the constructor, which the tests reuse to add further sheets or absence records.
    int club = 0;
    int sheet = 0;
    int competition = 0;
};

} // namespace

class TestWertungListeDB : public QObject
{
    Q_OBJECT

private slots:
    void newFileGetsEveryTable();
    void identityIsWrittenOnceAndTravelsWithTheFile();
    void judgementReadsUseIndexes();
    void otherLayersFilesAreRefusedAndLocked_data();
    void otherLayersFilesAreRefusedAndLocked();
    void oldFileIsUpgradedAndTeamsConvertedOnce();
    void failedTeamConversionKeepsOlderTable();
    void teamConversionBesideAbsenceRecords();
    void failedTeamConversionAnnouncesNothing();
    void judgementsByFilterAgreeWithPointerForm_data();
    void judgementsByFilterAgreeWithPointerForm();
    void deleteRefusedWhenTheJudgementCannotBeRead();
    void judgementSignals();
    void absenceAndOutOfCompetitionSignals();
    void absenceWithoutASheetTouchesNoOtherSheet_data();
    void absenceWithoutASheetTouchesNoOtherSheet();
    void outOfCompetitionMarks();
    void judgedSheetCannotBeChanged();
    void sheetWithOnlyAbsenceRecordsCanBeChanged();
    void olderRecordUpdateGuard();
    void judgedSheetCannotBeRemoved();
    void assignmentCountsOnlyWrittenSheets();
    void competitionRemoval();
    void removeAllStarters();
    void removeAllSportler();
    void invalidIdsFailBeforeAnyGuard_data();
    void invalidIdsFailBeforeAnyGuard();
    void failingGuardQueryRefuses_data();
    void failingGuardQueryRefuses();
    void byIdLookups();
    void chiefJudgesOnceWhateverTheCase();
    void starterList();
    void olderStatementMatchesTheJudgementStatement();
};

// A new file gets a UUID identity that reopening returns unchanged, so it is stored in the file
// and not made anew each time. Recording the same kept completion twice leaves a single token. A
// byte copy carries the same identity, another new file gets a different one, and a file whose
// identity row was deleted and is then opened read-only reports an empty identity.
void TestWertungListeDB::identityIsWrittenOnceAndTravelsWithTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("first.tdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.tdb"));
    QString identity;
    {
        WertungListeDB db;
        QVERIFY(db.open(path));
        identity = db.fileIdentity();
        QVERIFY(!QUuid::fromString(identity).isNull());
        // Same token twice: both calls succeed, and the set read below still holds it once.
        QVERIFY(db.recordKeptCompletion(QStringLiteral("11111111-2222-4333-8444-555555555555"), 7));
        QVERIFY(db.recordKeptCompletion(QStringLiteral("11111111-2222-4333-8444-555555555555"), 7));
    }
    // The copy is taken after db went out of scope, so it contains the identity and the kept
    // completion.
    QVERIFY(QFile::copy(path, copy));
    WertungListeDB again;
    QVERIFY(again.open(path));
    QCOMPARE(again.fileIdentity(), identity);
    QSet<QString> tokens;
    QVERIFY(again.keptCompletions(tokens));
    QCOMPARE(tokens, QSet<QString> { QStringLiteral("11111111-2222-4333-8444-555555555555") });
    // The identity is what the file holds, not where it lies: a copy has it, another file has its own.
    WertungListeDB copied;
    QVERIFY(copied.open(copy));
    QCOMPARE(copied.fileIdentity(), identity);
    WertungListeDB other;
    QVERIFY(other.open(dir.filePath(QStringLiteral("other.tdb"))));
    QVERIFY(!other.fileIdentity().isEmpty());
    QVERIFY(other.fileIdentity() != identity);
    // Opened read-only, a file without one is not written: it has none.
    QVERIFY(other.exec("DELETE FROM FileIdentity;"));
    other.close();
    WertungListeDB readOnly;
    QVERIFY(readOnly.open(dir.filePath(QStringLiteral("other.tdb")), true));
    QCOMPARE(readOnly.fileIdentity(), QString());
}

// A new file carries the magic of the judgement layer and all twelve tables listed below. Its
// wertung table has 197 columns that match wertungColumns by name and order and that are declared
// writable.
void TestWertungListeDB::newFileGetsEveryTable()
{
    DataFile file;
    QVERIFY(file.opened);
    QCOMPARE(file.db.getMagic(), 640112);
    const QStringList tables = file.db.getTables();
    for (const char *table : { "Descriptor", "vereine", "sportler", "namen", "wettkampf", "starter", "Teams", "wertung",
             "zeiten", "OOC", "FileIdentity", "KeptCompleted" })
        QVERIFY2(tables.contains(QLatin1String(table)), table);
    QueryResult columns;
    QVERIFY(file.db.getColumns("wertung", columns));
    QCOMPARE(columns.names.size(), 197);
    QCOMPARE(columns.names, expectedWertungColumns());
    // The first five tactical point columns were declared without a type.
    QCOMPARE(columns.types.at(columns.names.indexOf(QStringLiteral("T5_PKT"))), QString());
    // A later tactical point column carries the type INT, unlike the first five.
    QCOMPARE(columns.types.at(columns.names.indexOf(QStringLiteral("T6_PKT"))), QStringLiteral("INT"));
    QVERIFY(!file.db.isWriteProtected());
}

// EXPLAIN QUERY PLAN returns rows describing how SQLite will run a query. Finding the index name
// in those rows shows that lookups by sheet in wertung and by ID in zeiten use an index rather
// than a full table scan.
void TestWertungListeDB::judgementReadsUseIndexes()
{
    DataFile file;
    QVERIFY(file.opened);
    const struct
    {
        const char *query;
        const char *index;
    } reads[] = { { "EXPLAIN QUERY PLAN SELECT * FROM wertung WHERE WbID = 7;", "wertung_WbID" },
        { "EXPLAIN QUERY PLAN SELECT * FROM zeiten WHERE ID = 7;", "zeiten_ID" } };
    for (const auto &read : reads) {
        QueryResult plan;
        QVERIFY(file.db.select(read.query, plan));
        QString details;
        for (const QStringList &row : qAsConst(plan.rows))
            details += row.join(QLatin1Char(' '));
        QVERIFY2(details.contains(QLatin1String(read.index)), qPrintable(details));
    }
}

void TestWertungListeDB::otherLayersFilesAreRefusedAndLocked_data()
{
    QTest::addColumn<int>("layer");
    QTest::newRow("master data 940829") << 1;
    QTest::newRow("entry list 640111") << 2;
}

// Creates a file through the master-data layer (AddressDB) or the entry-list layer (MeldeListeDB)
// and checks the magic it got. WertungListeDB must then refuse it as a file of the wrong type. For
// an entry-list file the test reopens it and finds the same magic and no wertung table.
void TestWertungListeDB::otherLayersFilesAreRefusedAndLocked()
{
    QFETCH(int, layer);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.tdb"));
    int magic = 0;
    {
        AddressDB address;
        MeldeListeDB melde;
        // A reference to the common base lets one open call serve both layers.
        TuvoDB &db = layer == 1 ? static_cast<TuvoDB &>(address) : static_cast<TuvoDB &>(melde);
        QVERIFY(db.open(path));
        magic = db.getMagic();
    }
    QCOMPARE(magic, layer == 1 ? 940829 : 640111);
    RecordingResponder responder;
    WertungListeDB db;
    openRefusedAsWrongType(db, path, responder);
    // A failed QVERIFY inside a helper returns only from the helper, so this check is needed to
    // stop the test as well.
    if (QTest::currentTestFailed())
        return;
    // Nothing of the judgement layer was added.
    MeldeListeDB check;
    if (layer == 2) {
        QVERIFY(check.open(path));
        QCOMPARE(check.getMagic(), 640111);
        QVERIFY(!check.tableExists(QStringLiteral("wertung")));
    }
}

// Creates a current file, then replaces its tables with older layouts: a wertung table with 152
// columns and one judgement, a starter table with 45 columns and three sheets, and a mannschaft
// table with two teams. Opened read-only, the file is accepted unchanged. Opened for writing,
// wertung and starter get their missing columns, zeiten and OOC appear, and mannschaft becomes two
// Teams rows with matching sheets pointing to them. A second open finds nothing left to convert.
void TestWertungListeDB::oldFileIsUpgradedAndTeamsConvertedOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tdb"));
    int anna = 0;
    int bea = 0;
    int cara = 0;
    {
        DataFile file(path);
        QVERIFY(file.opened);
        const int club = file.addClub(QStringLiteral("RV Musterstadt"));
        anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
        bea = file.addAthlete(QStringLiteral("Bea"), QStringLiteral("Tal"), club);
        cara = file.addAthlete(QStringLiteral("Cara"), QStringLiteral("See"), club);
        TuvoDB &db = file.db;
        // Turn the new file into one of an older version.
        for (const char *table : { "wertung", "zeiten", "OOC", "starter" })
            QVERIFY(db.exec(QStringLiteral("DROP TABLE %1;").arg(QLatin1String(table))));
        QVERIFY(db.exec(shortWertungTable()));
        QVERIFY(db.exec(shortStarterTable()));
        QVERIFY(db.exec(shortStarterRow(1, club, anna, bea, '2')));
        QVERIFY(db.exec(shortStarterRow(2, club, cara, 0, '1')));
        QVERIFY(db.exec(shortStarterRow(3, club, anna, 0, '1')));
        // Values of the 12 leading columns, among them ID 7, start number 12, Gericht 2 and
        // AbzugAusf 230, which are read back below. They are followed by 28 exercise rows of five
        // marks, each row reading 0, 1, 2, 3, 4 through i % 5.
        QStringList judgement;
        judgement << "7"
                  << "3"
                  << "0"
                  << "12"
                  << "1700000000"
                  << "4"
                  << "2"
                  << "'Ansager'"
                  << "'Schreiber'"
                  << "'Obmann'"
                  << "150"
                  << "230";
        for (int i = 0; i < 28 * 5; ++i)
            judgement << QString::number(i % 5);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO wertung VALUES ( %1 );").arg(judgement.join(QLatin1Char(',')))));
        QVERIFY(db.exec("CREATE TABLE mannschaft ( s0 INTEGER, s1 INTEGER, s2 INTEGER, s3 INTEGER, s4 INTEGER, "
                        "s5 INTEGER, Diszi INTEGER, Name VARCHAR(32) );"));
        QVERIFY(db.exec(
            QStringLiteral("INSERT INTO mannschaft VALUES ( %1, %2, 0, 0, 0, 0, 2, 'Paar' );").arg(anna).arg(bea)));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO mannschaft VALUES ( %1, 0, 0, 0, 0, 0, 1, 'Cara' );").arg(cara)));
    }

    QueryResult columns;
    {
        // Opened read-only, the older file is accepted as it is.
        WertungListeDB readOnly;
        QVERIFY(readOnly.open(path, true));
        QVERIFY(readOnly.isWriteProtected());
        QVERIFY(readOnly.getColumns("wertung", columns));
        // 12 + 28 * 5 = 152 columns: the read-only open added none.
        QCOMPARE(columns.names.size(), 12 + 28 * 5);
        QVERIFY(readOnly.tableExists(QStringLiteral("mannschaft")));
    }
    WertungListeDB db;
    QVERIFY2(db.open(path), qPrintable(db.errorText()));
    QVERIFY(!db.isWriteProtected());
    QVERIFY(db.getColumns("wertung", columns));
    QCOMPARE(columns.names, expectedWertungColumns());
    QVERIFY(db.getColumns("starter", columns));
    // The 45 older starter columns are followed by the three columns the upgrade appended.
    QCOMPARE(columns.names.mid(45), QStringList({ "u28", "u29", "teamID" }));
    QVERIFY(db.tableExists(QStringLiteral("zeiten")));
    QVERIFY(db.tableExists(QStringLiteral("OOC")));
    QVERIFY(!db.tableExists(QStringLiteral("mannschaft")));

    // The stored judgement keeps its values at their positions.
    ACJudgementData judgement;
    QVERIFY(db.getJudgementById(judgement, 7));
    QCOMPARE(judgement.Startnummer, 12);
    QCOMPARE(judgement.Gericht, 2);
    QCOMPARE(judgement.AbzugAusf, 230);
    QCOMPARE(int(judgement.marks[28].value(4)), 4);
    QCOMPARE(int(judgement.marks[29].value(0)), 0);

    TuvoDBList<ACTeamData> teams;
    QVERIFY(db.getTeams(teams));
    QCOMPARE(teams.size(), 2);
    QCOMPARE(teams.at(0).Name, QStringLiteral("Paar"));
    QCOMPARE(teams.at(0).diszi, 2);
    QCOMPARE(teams.at(0).athletes, QList<int>({ anna, bea }));
    QCOMPARE(teams.at(1).Name, QStringLiteral("Cara"));
    Starter_t starter;
    QVERIFY(db.getStarterById(starter, 1));
    // Sheet 1, with Anna and Bea and diszi 2, matches the pair team; sheet 2, with Cara alone and
    // diszi 1, matches the team "Cara".
    QCOMPARE(starter.teamID, teams.at(0).ID);
    QVERIFY(db.getStarterById(starter, 2));
    QCOMPARE(starter.teamID, teams.at(1).ID);
    // Anna alone is no team of the older table.
    QVERIFY(db.getStarterById(starter, 3));
    QCOMPARE(starter.teamID, 0);

    db.close();
    WertungListeDB again;
    QVERIFY(again.open(path));
    QVERIFY(again.getTeams(teams));
    QCOMPARE(teams.size(), 2);
    QVERIFY(again.getColumns("wertung", columns));
    // Still two teams and 197 columns: the second open converted and added nothing.
    QCOMPARE(columns.names.size(), 197);
}

// With Teams renamed away the conversion cannot write and returns false, and mannschaft keeps its
// one row. After Teams is renamed back, the same call succeeds, drops mannschaft and writes one
// team.
void TestWertungListeDB::failedTeamConversionKeepsOlderTable()
{
    announceSqlFailures();
    DataFile file;
    QVERIFY(file.db.exec("CREATE TABLE mannschaft ( s0 INTEGER, s1 INTEGER, s2 INTEGER, s3 INTEGER, s4 INTEGER, "
                         "s5 INTEGER, Diszi INTEGER, Name VARCHAR(32) );"));
    QVERIFY(file.db.exec("INSERT INTO mannschaft VALUES ( 5, 0, 0, 0, 0, 0, 1, 'Eins' );"));
    // Teams cannot be written: the converted team is rolled back and the older table stays.
    QVERIFY(file.db.exec("ALTER TABLE Teams RENAME TO Teams_away;"));
    QVERIFY(!file.db.convertMannschaft2Team());
    QVERIFY(file.db.tableExists(QStringLiteral("mannschaft")));
    QCOMPARE(file.countRows("mannschaft"), 1);
    QVERIFY(file.db.exec("ALTER TABLE Teams_away RENAME TO Teams;"));
    QVERIFY(file.db.convertMannschaft2Team());
    QVERIFY(!file.db.tableExists(QStringLiteral("mannschaft")));
    QCOMPARE(file.countRows("Teams"), 1);
}

// Two sheets of one athlete each and a mannschaft table with a team for each athlete; the second
// sheet also has an absence record in a competition. The conversion gives each sheet its team and
// deletes that absence record, so wertung ends empty. The signals must come in a fixed order:
// team, sheet, team, judgements removed, sheet.
void TestWertungListeDB::teamConversionBesideAbsenceRecords()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int eins = file.addAthlete(QStringLiteral("Eva"), QStringLiteral("Eins"), club);
    const int zwei = file.addAthlete(QStringLiteral("Zoe"), QStringLiteral("Zwei"), club);
    const int first = file.addSheet(club, { eins });
    const int second = file.addSheet(club, { zwei });
    const int wett = file.addCompetition(QStringLiteral("Cup"));
    // The second sheet has only an absence record, which its team assignment clears.
    QVERIFY(file.db.setAbsence(second, wett, false));
    QVERIFY(file.db.exec(olderTeamTable));
    QVERIFY(file.db.exec(olderTeamRow(eins, "Eins")));
    QVERIFY(file.db.exec(olderTeamRow(zwei, "Zwei")));
    // Every listener finds the conversion's savepoint released: a transaction of its own can begin.
    QStringList heard;
    QList<bool> released;
    // Builds a slot that logs "name(id)" and runs a named transaction of its own. A BEGIN while
    // the conversion's savepoint is still open would fail, so every true in released means the
    // signal came after release.
    const auto listen = [&](const char *name) {
        return [&, name](int id) {
            heard << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(id);
            released << file.db.exec("BEGIN TRANSACTION probe; COMMIT TRANSACTION probe;");
        };
    };
    connect(&file.db, &MeldeListeDB::signalTeamChanged, this, listen("team"));
    connect(&file.db, &MeldeListeDB::signalStarterChanged, this, listen("sheet"));
    connect(&file.db, &WertungListeDB::signalWertungRemoved, this, listen("judgements"));

    QVERIFY2(file.db.convertMannschaft2Team(), qPrintable(file.db.errorText()));
    QVERIFY(!file.db.tableExists(QStringLiteral("mannschaft")));
    TuvoDBList<ACTeamData> teams;
    QVERIFY(file.db.getTeams(teams));
    QCOMPARE(teams.size(), 2);
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, first));
    QCOMPARE(starter.teamID, teams.at(0).ID);
    QVERIFY(file.db.getStarterById(starter, second));
    QCOMPARE(starter.teamID, teams.at(1).ID);
    QCOMPARE(file.countRows("wertung"), 0);
    // Nothing is left open behind the conversion.
    QVERIFY(file.db.exec("BEGIN TRANSACTION t; COMMIT TRANSACTION t;"));
    QCOMPARE(heard,
        QStringList({ QStringLiteral("team(%1)").arg(teams.at(0).ID), QStringLiteral("sheet(%1)").arg(first),
            QStringLiteral("team(%1)").arg(teams.at(1).ID), QStringLiteral("judgements(0)"),
            QStringLiteral("sheet(%1)").arg(second) }));
    QCOMPARE(released, QList<bool>({ true, true, true, true, true }));

    // A write after the conversion is heard at once again.
    heard.clear();
    ACTeamData team;
    team.setName(QStringLiteral("Neu"));
    team.diszi = 1;
    team.addAthlete(eins);
    const int id = file.db.insertTeam(team);
    QVERIFY(id > 0);
    // The new team is announced by itself, with nothing left over from the conversion.
    QCOMPARE(heard, QStringList({ QStringLiteral("team(%1)").arg(id) }));
}

// A trigger refuses inserting the team named "Zwei", so the conversion fails after the first team
// and its sheet were written. All of it is undone: Teams is empty, mannschaft still has both rows,
// the sheet's teamID is 0, and no signal was sent, not even for the first team. After the trigger
// is dropped, the conversion announces two teams and one sheet; only the first athlete has a
// sheet.
void TestWertungListeDB::failedTeamConversionAnnouncesNothing()
{
    announceSqlFailures();
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int eins = file.addAthlete(QStringLiteral("Eva"), QStringLiteral("Eins"), club);
    const int zwei = file.addAthlete(QStringLiteral("Zoe"), QStringLiteral("Zwei"), club);
    const int first = file.addSheet(club, { eins });
    QVERIFY(file.db.exec(olderTeamTable));
    QVERIFY(file.db.exec(olderTeamRow(eins, "Eins")));
    QVERIFY(file.db.exec(olderTeamRow(zwei, "Zwei")));
    // The first team and its sheet are written before the second team fails.
    QVERIFY(file.db.exec("CREATE TRIGGER teams_full BEFORE INSERT ON Teams WHEN NEW.Name = 'Zwei' "
                         "BEGIN SELECT RAISE(ABORT, 'Teams is full'); END;"));
    QSignalSpy teamChanged(&file.db, &MeldeListeDB::signalTeamChanged);
    QSignalSpy sheetChanged(&file.db, &MeldeListeDB::signalStarterChanged);
    QSignalSpy judgementsRemoved(&file.db, &WertungListeDB::signalWertungRemoved);

    QVERIFY(!file.db.convertMannschaft2Team());
    QVERIFY2(file.db.errorText().contains(QStringLiteral("Teams is full")), qPrintable(file.db.errorText()));
    QCOMPARE(teamChanged.count(), 0);
    QCOMPARE(sheetChanged.count(), 0);
    QCOMPARE(judgementsRemoved.count(), 0);
    QCOMPARE(file.countRows("Teams"), 0);
    QCOMPARE(file.countRows("mannschaft"), 2);
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, first));
    QCOMPARE(starter.teamID, 0);
    // Later writes are announced again.
    QVERIFY(file.db.exec("DROP TRIGGER teams_full;"));
    QVERIFY(file.db.convertMannschaft2Team());
    QCOMPARE(teamChanged.count(), 2);
    QCOMPARE(sheetChanged.count(), 1);
}

void TestWertungListeDB::judgementsByFilterAgreeWithPointerForm_data()
{
    QTest::addColumn<int>("id"); // index of the judgement, -1 none, 99 one that is not stored
    QTest::addColumn<int>("sheet"); // 1 or 2, 0 none
    QTest::addColumn<int>("wettId"); // 0 training, 1 the competition, -1 any
    QTest::addColumn<int>("count");
    QTest::newRow("everything") << -1 << 0 << -1 << 5;
    QTest::newRow("one judgement") << 3 << 0 << -1 << 1;
    QTest::newRow("sheet, any competition") << -1 << 1 << -1 << 3;
    QTest::newRow("sheet in training") << -1 << 1 << 0 << 2;
    QTest::newRow("sheet in the competition") << -1 << 2 << 1 << 1;
    QTest::newRow("all training") << -1 << 0 << 0 << 3;
    QTest::newRow("other sheet in training") << -1 << 2 << 0 << 1;
    QTest::newRow("unknown judgement") << 99 << 0 << -1 << 0;
}

// Five judgements: on sheet 1 two in training and one in the competition, on sheet 2 one in the
// competition and one in training. Each row builds a filter from judgement ID, sheet and
// competition. getJudgements with a filter reference and getJudgement with a filter pointer must
// return the same list of the expected size. Every entry must be one of the stored IDs and, when a
// sheet is given, on that sheet.
void TestWertungListeDB::judgementsByFilterAgreeWithPointerForm()
{
    QFETCH(int, id);
    QFETCH(int, sheet);
    QFETCH(int, wettId);
    QFETCH(int, count);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    // Index 0 holds 0, so a data row's sheet 0 puts no limit on the sheet.
    const int sheets[] = { 0, file.addSheet(club, {}), file.addSheet(club, {}) };
    const int wett = file.addCompetition(QStringLiteral("Pokal"));
    QList<int> ids;
    ids << file.addJudgement(sheets[1], 0, 0, 1, ACJudgementData::StateClosed, 100, 200)
        << file.addJudgement(sheets[1], 0, 0, 1, ACJudgementData::StateRunning)
        << file.addJudgement(sheets[1], wett, 4, 2, ACJudgementData::StateClosed, 50, 60)
        << file.addJudgement(sheets[2], wett, 5, 1, ACJudgementData::StateBrokenOff)
        << file.addJudgement(sheets[2], 0, 0, 1, ACJudgementData::StateClosed);
    // Example, row "sheet in the competition": id -1 gives 0, sheet 2 gives sheets[2], and wettId
    // 1 maps to the competition's real ID. Only the broken-off judgement on sheet 2 matches. Row
    // "unknown judgement" looks up index 99, which is out of range, so ids.value falls back to
    // 9999, an ID that was never stored.
    const JudgementFilter filter(id < 0 ? 0 : ids.value(id, 9999), sheets[sheet], wettId < 1 ? wettId : wett);

    ACJudgementList byReference;
    ACJudgementList byPointer;
    // One stray entry; an equal size afterwards shows getJudgements empties the list before
    // filling it.
    byReference << ACJudgementData();
    QVERIFY(file.db.getJudgements(byReference, filter));
    QVERIFY(file.db.getJudgement(byPointer, &filter));
    QCOMPARE(byReference.size(), count);
    QVERIFY(byReference == byPointer);
    for (const ACJudgementData &judgement : qAsConst(byReference)) {
        QVERIFY(ids.contains(judgement.ID));
        if (sheet > 0)
            QCOMPARE(judgement.WbID, sheets[sheet]);
    }
}

// A generated column whose value overflows, the absolute value of the smallest 64-bit integer,
// makes every read of wertung fail. deleteWertung reads the judgement before deleting it, so both
// deletes fail with "overflow". Neither the judgement rows nor their times go, and no removal is
// announced.
void TestWertungListeDB::deleteRefusedWhenTheJudgementCannotBeRead()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    const int wett = file.addCompetition(QStringLiteral("Pokal"));
    const int competition = file.addJudgement(sheet, wett, 3, 1, ACJudgementData::StateClosed, 100, 200);
    const int training = file.addJudgement(sheet, 0, 0, 1, ACJudgementData::StateClosed);
    // A column that fails to compute makes every read of the table fail; a delete never computes it.
    QVERIFY(file.db.exec("ALTER TABLE wertung ADD COLUMN broken AS (abs(-9223372036854775807 - 1)) VIRTUAL;"));
    QSignalSpy removed(&file.db, &WertungListeDB::signalWertungRemoved);
    for (int id : { competition, training }) {
        QVERIFY(!file.db.deleteWertung(id));
        QVERIFY2(file.db.errorText().contains(QStringLiteral("overflow")), qPrintable(file.db.errorText()));
    }
    QCOMPARE(removed.count(), 0);
    QCOMPARE(file.countRows("wertung"), 2);
    QCOMPARE(file.countRows("zeiten"), 2);

    // Readable again, the training judgement goes and the competition judgement is still refused.
    QVERIFY(file.db.exec("ALTER TABLE wertung DROP COLUMN broken;"));
    QVERIFY(!file.db.deleteWertung(competition));
    QVERIFY(file.db.deleteWertung(training));
    QCOMPARE(file.countRows("wertung"), 1);
    QCOMPARE(removed.count(), 1);
}

// Each successful insert or update, whether through ACJudgementData or the older Wertung_t, emits
// signalWertungChanged once with the judgement's ID. removeWertung emits signalWertungRemoved with
// the ID, while deleteWertungen for a whole sheet emits it once with 0. A judgement without a
// sheet is neither inserted nor updated, and removing ID 0 fails; none of these emits anything.
void TestWertungListeDB::judgementSignals()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    QSignalSpy changed(&file.db, &WertungListeDB::signalWertungChanged);
    QSignalSpy removed(&file.db, &WertungListeDB::signalWertungRemoved);

    ACJudgementData judgement;
    judgement.WbID = sheet;
    judgement.Gericht = 1;
    judgement.State = ACJudgementData::StateRunning;
    const int id = file.db.insertJudgement(judgement);
    QVERIFY(id > 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), id);
    judgement.State = ACJudgementData::StateClosed;
    QVERIFY(file.db.updateJudgement(judgement));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), id);

    Wertung_t wertung = judgement.toWertung();
    // ID 0 makes insertWertung add a new row, whose ID comes after the first.
    wertung.ID = 0;
    const int second = file.db.insertWertung(wertung);
    QVERIFY(second > id);
    QCOMPARE(changed.count(), 3);
    QVERIFY(file.db.getWertungById(wertung, second));
    wertung.AbzugAusf = 77;
    QVERIFY(file.db.updateWertung(wertung));
    QCOMPARE(changed.count(), 4);

    QVERIFY(file.db.removeWertung(id));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), id);
    QVERIFY(file.db.deleteWertungen(sheet));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(1).at(0).toInt(), 0);
    QCOMPARE(file.countRows("wertung"), 0);

    // Failures announce nothing.
    ACJudgementData withoutSheet;
    QVERIFY(file.db.insertJudgement(withoutSheet) <= 0);
    QVERIFY(!file.db.updateJudgement(withoutSheet));
    // The update of a judgement with no sheet fails with DB_INVALID_INDEX.
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QVERIFY(!file.db.removeWertung(0));
    QCOMPARE(changed.count(), 4);
    QCOMPARE(removed.count(), 2);
}

// setAbsence and removeAbsences each emit signalStarterChanged once with the sheet's ID, and
// removing the absence leaves wertung empty. Once a real judgement exists for that sheet and
// competition, a new absence record is refused and nothing is announced.
void TestWertungListeDB::absenceAndOutOfCompetitionSignals()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QVERIFY(file.db.setAbsence(sheet, competition, true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), sheet);
    QVERIFY(file.db.removeAbsences(sheet, competition));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(file.countRows("wertung"), 0);
    // A real judgement forbids an absence record.
    file.addJudgement(sheet, competition, 3, 1, ACJudgementData::StateClosed);
    QVERIFY(!file.db.setAbsence(sheet, competition, false));
    QCOMPARE(changed.count(), 2);
}

void TestWertungListeDB::absenceWithoutASheetTouchesNoOtherSheet_data()
{
    QTest::addColumn<bool>("record");
    QTest::newRow("recording an absence") << true;
    QTest::newRow("removing the absences") << false;
}

// The other sheet's absence record is the row that sheet 0 would wrongly reach. Both calls must
// fail with DB_INVALID_INDEX, send no signal, and leave exactly that one wertung row.
void TestWertungListeDB::absenceWithoutASheetTouchesNoOtherSheet()
{
    QFETCH(bool, record);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int other = file.addSheet(club, {});
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    QVERIFY(file.db.setAbsence(other, competition, false));
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    // Sheet 0 names none: a look for its judgements would find those of every sheet.
    QVERIFY(!(record ? file.db.setAbsence(0, competition, true) : file.db.removeAbsences(0, competition)));
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(file.column(QStringLiteral("SELECT WbID FROM wertung;")), QStringList { QString::number(other) });
}

// Marking the same competition and starter twice leaves one OOC row and sends one signal, so a
// duplicate mark is neither stored nor announced. A removal is announced with the starter's ID.
// Once OOC is renamed away, removing and adding marks fail and announce nothing.
void TestWertungListeDB::outOfCompetitionMarks()
{
    announceSqlFailures();
    DataFile file;
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QVERIFY(!file.db.isOOC(competition, 5));
    file.db.setOOC(competition, 5);
    file.db.setOOC(competition, 5);
    file.db.setOOC(competition, 6);
    QCOMPARE(file.countRows("OOC"), 2);
    QCOMPARE(changed.count(), 2);
    QVERIFY(file.db.isOOC(competition, 5));
    QVERIFY(!file.db.isOOC(competition + 1, 5));
    // The stray 99 must be gone: getOOCList empties the list before adding the marked starters in
    // ascending order.
    QList<int> list { 99 };
    file.db.getOOCList(competition, list);
    QCOMPARE(list, QList<int>({ 5, 6 }));
    file.db.removeOOC(competition, 5);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(2).at(0).toInt(), 5);
    QVERIFY(!file.db.isOOC(competition, 5));
    // A failed delete announces nothing.
    QVERIFY(file.db.exec("ALTER TABLE OOC RENAME TO OOC_away;"));
    file.db.removeOOC(competition, 6);
    file.db.setOOC(competition, 7);
    QCOMPARE(changed.count(), 3);
}

// Writing the judged sheet back unchanged passes and is announced. Renaming it is refused with the
// German message, with no signal, and the stored name and the judgement stay.
void TestWertungListeDB::judgedSheetCannotBeChanged()
{
    JudgedSheet judged;
    DataFile &file = judged.file;
    const int sheet = judged.sheet;
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    ACCompetitorData competitor;
    QVERIFY(file.db.getACCompetitorById(competitor, sheet));
    // Writing the unchanged sheet is allowed.
    QVERIFY(file.db.updateCompetitor(competitor));
    QCOMPARE(changed.count(), 1);
    competitor.setName(QStringLiteral("Neu"));
    QVERIFY(!file.db.updateCompetitor(competitor));
    QCOMPARE(
        file.db.errorText(), QStringLiteral("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(file.column(QStringLiteral("SELECT WbName FROM starter;")), QStringList({ "Alt" }));
    QCOMPARE(file.countRows("wertung"), 1);
}

// A sheet whose only wertung row is an absence record is not locked: the rename is stored and
// announced once. Meanwhile the other sheet's real judgement in the same competition is left
// alone.
void TestWertungListeDB::sheetWithOnlyAbsenceRecordsCanBeChanged()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {}, 1, 2, 3, 1000, QStringLiteral("Alt"));
    const int other = file.addSheet(club, {}, 1, 2, 3, 1000, QStringLiteral("Anderer"));
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    QVERIFY(file.db.setAbsence(sheet, competition, false));
    file.addJudgement(other, competition, 4, 1, ACJudgementData::StateClosed);
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    ACCompetitorData competitor;
    QVERIFY(file.db.getACCompetitorById(competitor, sheet));
    competitor.setName(QStringLiteral("Neu"));
    QVERIFY2(file.db.updateCompetitor(competitor), qPrintable(file.db.errorText()));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(
        file.column(QStringLiteral("SELECT WbName FROM starter WHERE ID = %1;").arg(sheet)), QStringList({ "Neu" }));
    // The absence record went; the other sheet's judgement stays.
    QCOMPARE(file.column(QStringLiteral("SELECT WbID FROM wertung;")), QStringList({ QString::number(other) }));
}

// updateStarter on the older record returns -1 when an exercise field of a judged sheet would
// change, and 1 with one signal when only the name changes. For a sheet that has only an absence
// record, the exercise change is written and the record is deleted.
void TestWertungListeDB::olderRecordUpdateGuard()
{
    JudgedSheet judged;
    DataFile &file = judged.file;
    const int sheet = judged.sheet;
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, sheet));
    qstrcpy(starter.u0, "1a");
    QCOMPARE(file.db.updateStarter(starter), -1);
    QCOMPARE(
        file.db.errorText(), QStringLiteral("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!"));
    QCOMPARE(changed.count(), 0);
    // Other fields than the exercises may change.
    QVERIFY(file.db.getStarterById(starter, sheet));
    qstrcpy(starter.WbName, "Neu");
    QCOMPARE(file.db.updateStarter(starter), 1);
    QCOMPARE(changed.count(), 1);

    // One absence record alone goes, and the exercises may change.
    const int absent = file.addSheet(judged.club, {}, 1, 2, 3, 1000, QStringLiteral("Fehlt"));
    QVERIFY(file.db.setAbsence(absent, judged.competition, true));
    QVERIFY(file.db.getStarterById(starter, absent));
    qstrcpy(starter.u0, "1a");
    QCOMPARE(file.db.updateStarter(starter), 1);
    QCOMPARE(
        file.column(QStringLiteral("SELECT COUNT(*) FROM wertung WHERE WbID = %1;").arg(absent)), QStringList({ "0" }));
}

// Removing a sheet is refused both when it has a training judgement and when it has only an
// absence record, unlike an update. Only the free sheet goes, with one signalStarterRemoved
// carrying its ID, which leaves two sheets.
void TestWertungListeDB::judgedSheetCannotBeRemoved()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int judged = file.addSheet(club, {});
    const int absent = file.addSheet(club, {});
    const int free = file.addSheet(club, {});
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    file.addJudgement(judged, 0, 0, 1, ACJudgementData::StateRunning);
    QVERIFY(file.db.setAbsence(absent, competition, false));
    QSignalSpy removed(&file.db, &MeldeListeDB::signalStarterRemoved);
    for (int id : { judged, absent }) {
        QVERIFY(!file.db.removeStarter(id));
        QCOMPARE(file.db.errorText(),
            QStringLiteral("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
    }
    QVERIFY(file.db.removeStarter(free));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), free);
    QCOMPARE(file.db.countStarters(), 2);
}

// Two sheets of the same athlete with diszi 1 match a team of that athlete. The judged sheet is
// refused, so assignCompetitorsToTeam returns 1, the number of sheets written. It announces only
// the free sheet, and the judged sheet keeps teamID 0.
void TestWertungListeDB::assignmentCountsOnlyWrittenSheets()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int judged = file.addSheet(club, { anna }, 1);
    const int free = file.addSheet(club, { anna }, 1);
    file.addJudgement(judged, 0, 0, 1, ACJudgementData::StateClosed);
    ACTeamData team;
    team.diszi = 1;
    team.addAthlete(anna);
    QVERIFY(file.db.insertTeam(team) > 0);
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    // The judged sheet is refused by the judgement guard and not counted.
    QCOMPARE(file.db.assignCompetitorsToTeam(team), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), free);
    QCOMPARE(file.column(QStringLiteral("SELECT teamID FROM starter ORDER BY ID;")),
        QStringList({ "0", QString::number(team.ID) }));
}

// A competition with a judgement cannot be removed and keeps its OOC marks. An empty competition
// is removed together with its OOC marks and announced with its ID, while the marks of the other
// competition stay.
void TestWertungListeDB::competitionRemoval()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    const int judged = file.addCompetition(QStringLiteral("Pokal"));
    const int empty = file.addCompetition(QStringLiteral("Meisterschaft"));
    file.addJudgement(sheet, judged, 3, 1, ACJudgementData::StateClosed);
    file.db.setOOC(judged, sheet);
    file.db.setOOC(empty, sheet);
    QSignalSpy removed(&file.db, &AddressDB::signalWettkampfRemoved);
    QVERIFY(!file.db.removeWettkampf(judged));
    QCOMPARE(file.db.errorText(),
        QStringLiteral("Der Wettkampf kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
    QVERIFY(file.db.isOOC(judged, sheet));
    QVERIFY(file.db.removeWettkampf(empty));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), empty);
    QVERIFY(!file.db.isOOC(empty, sheet));
    QVERIFY(file.db.isOOC(judged, sheet));
    QCOMPARE(file.countRows("wettkampf"), 1);
}

// A judgement on any sheet refuses removing all sheets, and both remain. Once that judgement is
// removed, all sheets go with a single signal carrying 0.
void TestWertungListeDB::removeAllStarters()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    file.addSheet(club, {});
    const int judgement = file.addJudgement(sheet, 0, 0, 1, ACJudgementData::StateRunning);
    QSignalSpy removed(&file.db, &MeldeListeDB::signalStarterRemoved);
    QVERIFY(!file.db.removeAllStarters());
    QCOMPARE(
        file.db.errorText(), QStringLiteral("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
    QCOMPARE(file.db.countStarters(), 2);
    QVERIFY(file.db.removeWertung(judgement));
    QVERIFY(file.db.removeAllStarters());
    QCOMPARE(file.db.countStarters(), 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 0);
}

// An athlete that is still on a sheet refuses removing all athletes, and both stay. Once the sheet
// is removed, all athletes go with a single signal carrying 0.
void TestWertungListeDB::removeAllSportler()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    file.addAthlete(QStringLiteral("Bea"), QStringLiteral("Tal"), club);
    const int sheet = file.addSheet(club, { anna });
    QSignalSpy removed(&file.db, &AddressDB::signalSportlerRemoved);
    QVERIFY(!file.db.removeAllSportler());
    QCOMPARE(file.db.errorText(), QStringLiteral("Der Sportler ist noch in Wertungsbögen enthalten!"));
    QCOMPARE(file.countRows("sportler"), 2);
    QVERIFY(file.db.removeStarter(sheet));
    QVERIFY(file.db.removeAllSportler());
    QCOMPARE(file.countRows("sportler"), 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 0);
}

void TestWertungListeDB::invalidIdsFailBeforeAnyGuard_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
}

// IDs 0 and -1 must fail with DB_INVALID_INDEX before any guard runs. The absence record, the
// sheet count and the absence of signals show that no guard query deleted or changed anything.
// updateCompetitor and updateStarter put their own name in front of the message, and updateStarter
// returns 0 here, not the -1 of a guard refusal.
void TestWertungListeDB::invalidIdsFailBeforeAnyGuard()
{
    QFETCH(int, id);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    // An absence record that a guard run with ID 0 would find and delete.
    QVERIFY(file.db.setAbsence(sheet, competition, false));
    QSignalSpy changed(&file.db, &MeldeListeDB::signalStarterChanged);
    QSignalSpy removed(&file.db, &WertungListeDB::signalWertungRemoved);
    ACCompetitorData competitor;
    QVERIFY(file.db.getACCompetitorById(competitor, sheet));
    competitor.ID = id;
    QVERIFY(!file.db.updateCompetitor(competitor));
    QCOMPARE(file.db.errorText(), QStringLiteral("updateACCompetitor(): ") + TuvoDB::errorText(DB_INVALID_INDEX));
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, sheet));
    starter.ID = id;
    QCOMPARE(file.db.updateStarter(starter), 0);
    QCOMPARE(file.db.errorText(), QStringLiteral("updateStarter (): ") + TuvoDB::errorText(DB_INVALID_INDEX));
    QVERIFY(!file.db.removeStarter(id));
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QVERIFY(!file.db.removeWettkampf(id));
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QCOMPARE(file.countRows("wertung"), 1);
    QCOMPARE(file.db.countStarters(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(removed.count(), 0);
}

void TestWertungListeDB::failingGuardQueryRefuses_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("hiddenTable");
    QTest::newRow("sheet update") << "update"
                                  << "wertung";
    QTest::newRow("older sheet update") << "updateStarter"
                                        << "wertung";
    QTest::newRow("sheet delete") << "removeStarter"
                                  << "wertung";
    QTest::newRow("competition delete") << "removeWettkampf"
                                        << "wertung";
    QTest::newRow("all sheets delete") << "removeAllStarters"
                                       << "wertung";
    QTest::newRow("all athletes delete") << "removeAllSportler"
                                         << "starter";
}

// Each row renames the table its guard reads to "hidden": wertung for the sheet and competition
// guards, starter for the athlete guard. The guard's query then fails. The operation must count
// that as refused and report the table's name in errorText. After renaming back, name, exercise
// field, competition, athlete and OOC mark are as before, and no signal of any of the four kinds
// was sent.
void TestWertungListeDB::failingGuardQueryRefuses()
{
    QFETCH(QString, operation);
    QFETCH(QString, hiddenTable);
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    const int sheet = file.addSheet(club, {}, 1, 2, 3, 1000, QStringLiteral("Alt"));
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    // An OOC mark, so a competition removal that went ahead would be seen as the mark vanishing.
    file.db.setOOC(competition, sheet);
    ACCompetitorData competitor;
    QVERIFY(file.db.getACCompetitorById(competitor, sheet));
    competitor.setName(QStringLiteral("Neu"));
    Starter_t starter;
    QVERIFY(file.db.getStarterById(starter, sheet));
    // A changed exercise field makes updateStarter need the judgement guard.
    qstrcpy(starter.u0, "1a");
    QSignalSpy starterChanged(&file.db, &MeldeListeDB::signalStarterChanged);
    QSignalSpy starterRemoved(&file.db, &MeldeListeDB::signalStarterRemoved);
    QSignalSpy competitionRemoved(&file.db, &AddressDB::signalWettkampfRemoved);
    QSignalSpy athleteRemoved(&file.db, &AddressDB::signalSportlerRemoved);
    QVERIFY(file.db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO hidden;").arg(hiddenTable)));
    bool refused = false;
    if (operation == QLatin1String("update"))
        refused = !file.db.updateCompetitor(competitor);
    else if (operation == QLatin1String("updateStarter"))
        refused = file.db.updateStarter(starter) == -1;
    else if (operation == QLatin1String("removeStarter"))
        refused = !file.db.removeStarter(sheet);
    else if (operation == QLatin1String("removeWettkampf"))
        refused = !file.db.removeWettkampf(competition);
    else if (operation == QLatin1String("removeAllStarters"))
        refused = !file.db.removeAllStarters();
    else
        refused = !file.db.removeAllSportler();
    QVERIFY(refused);
    QVERIFY2(file.db.errorText().contains(hiddenTable), qPrintable(file.db.errorText()));
    QVERIFY(file.db.exec(QStringLiteral("ALTER TABLE hidden RENAME TO %1;").arg(hiddenTable)));
    QCOMPARE(file.column(QStringLiteral("SELECT WbName FROM starter;")), QStringList({ "Alt" }));
    QCOMPARE(file.column(QStringLiteral("SELECT u0 FROM starter;")), QStringList({ "" }));
    QCOMPARE(file.countRows("wettkampf"), 1);
    QCOMPARE(file.countRows("sportler"), 1);
    QVERIFY(file.db.isOOC(competition, sheet));
    QCOMPARE(starterChanged.count() + starterRemoved.count() + competitionRemoved.count() + athleteRemoved.count(), 0);
}

// ID 0 fails with DB_INVALID_INDEX and leaves a default judgement, clearing the AbzugAusf 9 set
// before. An unknown ID fails. The stored start number 8, Gericht 2, AbzugSchw 100 and AbzugAusf
// 50 come back through both ACJudgementData and the zeroed Wertung_t. getWertung fills a list that
// deletes its entries itself.
void TestWertungListeDB::byIdLookups()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    const int id = file.addJudgement(sheet, 0, 8, 2, ACJudgementData::StateClosed, 100, 50);
    ACJudgementData judgement;
    judgement.AbzugAusf = 9;
    QVERIFY(!file.db.getJudgementById(judgement, 0));
    QCOMPARE(file.db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QCOMPARE(judgement, ACJudgementData());
    QVERIFY(file.db.getJudgementById(judgement, id));
    QCOMPARE(judgement.Startnummer, 8);
    QCOMPARE(judgement.AbzugSchw, 100);
    QVERIFY(!file.db.getJudgementById(judgement, id + 1));
    Wertung_t wertung = zeroWertung();
    QVERIFY(!file.db.getWertungById(wertung, 0));
    QVERIFY(file.db.getWertungById(wertung, id));
    QCOMPARE(wertung.Gericht, 2);
    QCOMPARE(wertung.AbzugAusf, 50);
    PtrList<Wertung_t> all;
    QVERIFY(file.db.getWertung(all));
    QCOMPARE(all.size(), 1);
    QVERIFY(all.isAutoDelete());
}

// Two judgements name the same chief judge in different letter case. getKampfrichter lists that
// person once as "Eva Ober", then the announcer, after clearing the stray entry. Another
// competition gives an empty list, and a failed read returns false and also leaves the list empty.
void TestWertungListeDB::chiefJudgesOnceWhateverTheCase()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int sheet = file.addSheet(club, {});
    const int competition = file.addCompetition(QStringLiteral("Pokal"));
    for (const char *chief : { "Eva Ober", "EVA OBER" }) {
        ACJudgementData judgement;
        judgement.WbID = sheet;
        judgement.WettID = competition;
        judgement.Gericht = 1;
        judgement.Obmann = QLatin1String(chief);
        judgement.Ansager = QStringLiteral("Ali Ansage");
        QVERIFY(file.db.insertJudgement(judgement) > 0);
    }
    QStringList names { QStringLiteral("alt") };
    QVERIFY(file.db.getKampfrichter(names, competition));
    QCOMPARE(names, QStringList({ "Eva Ober", "Ali Ansage" }));
    QVERIFY(file.db.getKampfrichter(names, competition + 1));
    QVERIFY(names.isEmpty());
    // A failed read is a failure, not an empty list.
    names = QStringList { QStringLiteral("alt") };
    QVERIFY(file.db.exec("ALTER TABLE wertung RENAME TO wertung_away;"));
    QVERIFY(!file.db.getKampfrichter(names, competition));
    QVERIFY(names.isEmpty());
}

// The stray pair is cleared; each sheet appears as a pair of its own ID twice, in ID order.
void TestWertungListeDB::starterList()
{
    DataFile file;
    const int club = file.addClub(QStringLiteral("RV Musterstadt"));
    const int first = file.addSheet(club, {});
    const int second = file.addSheet(club, {});
    QList<QPair<int, int>> list { qMakePair(9, 9) };
    QVERIFY(file.db.getStarterList(list));
    QCOMPARE(list, (QList<QPair<int, int>> { qMakePair(first, first), qMakePair(second, second) }));
}

// Builds a judgement with quotes and a semicolon in its names and a few marks, then converts it to
// Wertung_t. sqlSafeWertung turns the semicolon in Ansager into a comma. The older
// wertungInsertStatement must then write, up to whitespace, the same SQL as sqlInsertUpdate, and
// returns -1 when a 64-byte buffer is too small for it.
void TestWertungListeDB::olderStatementMatchesTheJudgementStatement()
{
    ACJudgementData judgement;
    judgement.ID = 12;
    judgement.WbID = 3;
    judgement.WettID = 2;
    judgement.Startnummer = 7;
    judgement.timeStamp = QDateTime::fromSecsSinceEpoch(1700000000);
    judgement.State = 4;
    judgement.Gericht = 1;
    judgement.Obmann = QStringLiteral("O'Neil \"Chef\"");
    judgement.Ansager = QStringLiteral("A;B");
    judgement.AbzugSchw = 120;
    judgement.AbzugAusf = 80;
    judgement.marks[0].X = 1;
    judgement.marks[5].S = 2;
    judgement.marks[5].taktCount = 1;
    judgement.marks[5].taktPoints = 30;
    judgement.marks[31].O = 1;
    Wertung_t wertung = judgement.toWertung();
    WertungListeDB::sqlSafeWertung(wertung);
    QCOMPARE(QByteArray(wertung.Ansager), QByteArray("A,B"));
    char buffer[4096];
    const int length = WertungListeDB::wertungInsertStatement(wertung, buffer);
    QVERIFY(length > 0);
    QCOMPARE(QString::fromUtf8(buffer).simplified(), judgement.sqlInsertUpdate().simplified());
    char tooSmall[64];
    QCOMPARE(WertungListeDB::wertungInsertStatement(wertung, tooSmall, sizeof(tooSmall)), -1);
}

ZELMO_TEST_MAIN(TestWertungListeDB)
#include "tst_WertungListeDB.moc"
