/*
 * Runs the entry-list import engine end to end and checks what it stores, what boxes it shows and
 * what it reports. The helpers in the anonymous namespace build entries and the exact HTML the
 * summary box is expected to show. Each test writes a rule book and an entry list into the shared
 * temporary directory. It hands the engine either an XmlImport over that list or a ScriptedReader
 * holding file records, while a RecordingResponder captures every box and plays back scripted
 * answers. Most tests point the TuvoProps singleton at their own DataFile before the run, and
 * cleanup() clears that pointer and any end request after every test function.
 */
#include "DataFile.h"
#include "LockedFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "ZelmoTest.h"

#include "SqlFailures.h"
#include "helper_ImportRun.h"

#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "exchange/formats/XmlImport.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QRegularExpression>

#include <memory>

namespace {

// Every athlete built here carries the same 11-digit licence, so athletes made by this helper
// differ only by name and year.
EntryPerson person(const QString &first, const QString &last, int year = 1990)
{
    EntryPerson p;
    p.first = first;
    p.last = last;
    // A licence of 11 digits; licencesThatAreNoUciIdsAskNothingWithoutQuestions overwrites it to
    // get the log line for licences of another form.
    p.licence = QStringLiteral("10012345678");
    p.year = year;
    return p;
}

// An entry of one athlete of RV Alpha in federation BAY. An empty sheetName is how unnamedSheets
// gets a sheet the engine must name itself.
Entry singles(const QString &sheetName, const EntryPerson &athlete, const QStringList &exercises)
{
    Entry entry;
    entry.club = QStringLiteral("RV Alpha");
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    entry.athletes << athlete;
    entry.exercises = exercises;
    return entry;
}

// Four adults of one club: A to D, and E as the one who may stand in for D.
Entry fourOf(const QString &sheetName, const QString &club, const QStringList &letters)
{
    // Unlike singles, no federation is set, and the caller chooses the club.
    Entry entry;
    entry.club = club;
    entry.sheetName = sheetName;
    // The names follow the same pattern as storeAthletes, so a line-up stored there is found again
    // by an entry built here.
    for (const QString &letter : letters)
        entry.athletes << person(QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
    // Every four-rider entry has this one exercise, so two such entries differ only in club and
    // line-up.
    entry.exercises = QStringList { "4001a" };
    return entry;
}

// The two lists differ only in their first exercise. sheetStoredUnderOtherName relies on this, so
// a sheet with kOtherSingles is not taken for the stored kSingles sheet.
const QStringList kSingles { "1001a", "1002a" };
const QStringList kOtherSingles { "1001b", "1002a" };

/** The singles of Anna Adler, Berta Bach and Carla Christ of RV Alpha, in that order. */
QList<Entry> threeSingles()
{
    // Tests reach into this list by index, such as entries[1] for Berta, so the order is part of
    // its contract.
    return { singles(QStringLiteral("Kür Anna"), person("Anna", "Adler"), kSingles),
        singles(QStringLiteral("Kür Berta"), person("Berta", "Bach"), kSingles),
        singles(QStringLiteral("Kür Carla"), person("Carla", "Christ"), kSingles) };
}

// The arguments follow the order of the box: new clubs, identical clubs, new athletes, identical
// athletes, new teams, updated teams, identical teams. For example, the first import of two
// singles of one club gives summaryOf(1, 0, 2, 0, 0, 0, 0).
QString summaryOf(int clubs, int sameClubs, int athletes, int sameAthletes, int teams, int updated, int sameTeams)
{
    return QStringLiteral("<html><br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>"
                          "<br><b>%3 neue</b> Sportler übernommen<br><b>%4 identische</b> Sportler ignoriert<br>"
                          "<br><b>%5 neue</b> Teams übernommen<br><b>%6</b> Teams <b>aktualisiert</b><br>"
                          "<b>%7 identische</b> Teams ignoriert<br>")
        .arg(clubs)
        .arg(sameClubs)
        .arg(athletes)
        .arg(sameAthletes)
        .arg(teams)
        .arg(updated)
        .arg(sameTeams);
}

/** The count a report gives of new records of a kind ("Vereine", "Sportler", "Wertungsbögen"); -1 when it names none.
 */
int newInReport(const QString &report, const QString &kind)
{
    // The kind goes into the pattern unescaped, which holds for the plain words passed. Only the
    // first match counts.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("<b>(\\d+) neue</b> %1 übernommen").arg(kind)).match(report);
    // Callers that accept a missing line wrap the result in qMax(0, …) so that -1 counts as none.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The sheet lines follow summaryOf's text in the box. A second import of the same two sheets gives
// sheetSummary(0, 2).
QString sheetSummary(int sheets, int sameSheets)
{
    return QStringLiteral("<br><b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen "
                          "ignoriert<br>")
        .arg(sheets)
        .arg(sameSheets);
}

} // namespace

// Whole runs on a fresh data file per test: the entry lists are written by
// the tests and read by the family's XML reader, or handed over by a scripted
// reader; the rule book is generated for the year a case needs.
class tst_MeldeImportEngine : public QObject
{
    Q_OBJECT

private:
    // A manual clock set to one fixed moment for the whole test object.
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    // Holds every rule book and entry list written by any test. It lives as long as the test
    // object, so earlier files stay while later tests run.
    QTemporaryDir m_dir;
    // Shared by book() and entryFile(). Each pre-increment gives a new file name, so a later file
    // never replaces one a reader may still be using.
    int m_files = 0;

    // Writes a rule book dated the first of January of the year and opens it. It returns nullptr
    // when either the write or the open fails, which each caller catches with QVERIFY.
    std::unique_ptr<ReglementDB> book(int year)
    {
        const QString path = m_dir.filePath(QStringLiteral("book%1.ldb").arg(++m_files));
        auto reglement = std::make_unique<ReglementDB>();
        // Short-circuit: the open is not tried when the write already failed.
        if (!writeRuleBook(path, QDate(year, 1, 1)) || !reglement->open(path, true))
            return nullptr;
        return reglement;
    }

    // Writes the entries as the XML entry list, giving the rule book date the list claims to be
    // based on. It returns an empty path when the bytes cannot be written.
    QString entryFile(const QList<Entry> &entries, const QString &reglement = QStringLiteral("01.01.2022"))
    {
        const QString path = m_dir.filePath(QStringLiteral("entries%1.xml").arg(++m_files));
        return writeBytes(path, entryListXml(entries, reglement)) ? path : QString();
    }

    /** Stores the athletes of the file's names, for line-ups that are already in the data file. */
    static QList<int> storeAthletes(DataFile &file, int club, const QStringList &letters)
    {
        // The IDs come back in the order of the letters. File ID 0 leaves the choice of the stored
        // ID to insertAthlete.
        QList<int> ids;
        for (const QString &letter : letters) {
            Athlete athlete = fileAthlete(0, club, QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
            ids << file.db.insertAthlete(athlete);
        }
        return ids;
    }

    // Ordered by ID, so the names come in the order the run stored the sheets.
    static QStringList sheetNames(DataFile &file)
    {
        return file.column(QStringLiteral("SELECT WbName FROM starter ORDER BY ID;"));
    }

private slots:
    // Qt Test calls this after every test function and every data row. The singleton would
    // otherwise keep pointing at a DataFile that has been destroyed, and an end request from the
    // end tests would stop every later run.
    void cleanup()
    {
        TuvoProps::instance()->setDB(nullptr);
        TuvoWait::forgetEndFromOutside();
    }

    // A first import stores one club, two athletes and two sheets and shows a single summary box.
    // The same file again stores nothing new.
    void storesSheetsOnceFromEntryList()
    {
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        const QString path = entryFile({ singles(QStringLiteral("Kür Anna"), person("Anna", "Adler"), kSingles),
            singles(QStringLiteral("Kür Berta"), person("Berta", "Bach"), kSingles) });

        // The responder is created outside the inner scope, so every box shown until the reader
        // and engine are destroyed is counted.
        RecordingResponder boxes;
        {
            XmlImport reader(path);
            RecordingEngine engine;
            QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
            // Valid sheets cause no editor or error call on the recording engine.
            QVERIFY(engine.calls.isEmpty());
            QCOMPARE(engine.importedSheetIds.size(), 2);
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("ViLo - Qt"));
        QCOMPARE(boxes.last().icon, MessageBox::Information);
        QCOMPARE(boxes.last().text, summaryOf(1, 0, 2, 0, 0, 0, 0) + sheetSummary(2, 0));
        QCOMPARE(sheetNames(file), (QStringList { "Kür Anna", "Kür Berta" }));

        // Every reference is a database ID: the sheet names its stored athlete and club.
        ACCompetitorData stored;
        // ID 1 is the first sheet, since the data file starts empty.
        QVERIFY(file.db.getACCompetitorById(stored, 1));
        const QStringList anna = file.column(QStringLiteral("SELECT ID FROM sportler WHERE Vorname = 'Anna';"));
        QCOMPARE(stored.getAthlete(0), anna.value(0).toInt());
        QCOMPARE(stored.getClubID(), file.column(QStringLiteral("SELECT ID FROM vereine;")).value(0).toInt());

        // The same file again finds every record: nothing is stored twice.
        boxes.clear();
        // A new reader over the same path, with no records left from the first run.
        XmlImport again(path);
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&again, &file.db, reglement.get()));
        QCOMPARE(boxTitles(boxes.requests), QStringList { "ViLo - Qt" });
        QCOMPARE(boxes.last().text, summaryOf(0, 1, 0, 2, 0, 0, 0) + sheetSummary(0, 2));
        // The row counts are still those of the first run.
        QCOMPARE(file.countRows("starter"), 2);
        QCOMPARE(file.countRows("sportler"), 2);
    }

    void licencesThatAreNoUciIdsAskNothingWithoutQuestions()
    {
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        QList<Entry> entries = threeSingles();
        // The older form, too few digits, none: not one of them is an 11-digit UCI-ID.
        const QStringList licences { "GER12345678", "1001234", "" };
        // Licence i goes to the athlete of sheet i, so the expected column below is the licence
        // list itself, empty entry included.
        for (int i = 0; i < entries.size(); ++i)
            entries[i].athletes[0].licence = licences.at(i);

        const LogCapture log;
        RecordingResponder boxes;
        {
            XmlImport reader(entryFile(entries));
            RecordingEngine engine;
            QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
            QVERIFY(engine.calls.isEmpty());
        }
        // The run goes through to its summary with no box on the way.
        QCOMPARE(boxTitles(boxes.requests), QStringList { "ViLo - Qt" });
        QCOMPARE(boxes.last().text, summaryOf(1, 0, 3, 0, 0, 0, 0) + sheetSummary(3, 0));
        // Every licence is stored as given, the empty one too.
        QCOMPARE(file.column(QStringLiteral("SELECT Lizense FROM sportler ORDER BY ID;")), licences);
        // One log line per athlete, in the order of the list, each naming that athlete's last
        // name.
        const QStringList named = log.lines.filter(QStringLiteral("licence is not a UCI-ID"));
        QCOMPARE(named.size(), 3);
        const QStringList lastNames { "Adler", "Bach", "Christ" };
        for (int i = 0; i < lastNames.size(); ++i)
            QVERIFY2(named.at(i).contains(lastNames.at(i)), qPrintable(named.at(i)));
    }

    // An unreadable gender for Berta stops the run at her. The run returns false with no error
    // text, and the one box shown is the incomplete-athlete box.
    void stoppedRunThenRunAgain()
    {
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        QList<Entry> entries = threeSingles();
        // Anna, before her, is stored. Carla, after her, is never reached.
        entries[1].athletes[0].gender = QStringLiteral("?");

        RecordingResponder boxes;
        {
            XmlImport reader(entryFile(entries));
            RecordingEngine engine;
            QVERIFY(!engine.importEntries(&reader, &file.db, reglement.get()));
            QVERIFY(engine.errorText.isEmpty());
        }
        // Only the incomplete-athlete box: a stopped run shows no summary.
        QCOMPARE(boxTitles(boxes.requests), QStringList { "ViLo - Qt" });
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Die Sportlerdaten für")));
        // Only Anna is stored. No sheet is stored at all, since sheets come after the athletes.
        QCOMPARE(file.countRows("sportler"), 1);
        QCOMPARE(file.countRows("starter"), 0);

        // Fixed, the second run finds the club and Anna again and adds Berta and Carla. Every
        // sheet is new because the first run stored none, which gives summaryOf(0, 1, 2, 1, 0, 0,
        // 0) with sheetSummary(3, 0).
        entries[1].athletes[0].gender = QStringLiteral("w");
        boxes.clear();
        XmlImport reader(entryFile(entries));
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        QCOMPARE(boxes.last().text, summaryOf(0, 1, 2, 1, 0, 0, 0) + sheetSummary(3, 0));
        QCOMPARE(file.column(QStringLiteral("SELECT Nachname FROM sportler ORDER BY ID;")),
            (QStringList { "Adler", "Bach", "Christ" }));
        QCOMPARE(sheetNames(file), (QStringList { "Kür Anna", "Kür Berta", "Kür Carla" }));
    }

    // The file's club and athlete IDs in a sheet must become the stored IDs, not be read as stored
    // IDs themselves.
    void competitorReferencesTranslated()
    {
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        // On an empty data file addClub returns 1, then 2.
        QCOMPARE(file.addClub(QStringLiteral("RSV Alpha")), 1);
        QCOMPARE(file.addClub(QStringLiteral("RV Beta")), 2);

        // File club 1 is stored club 2, file club 2 becomes club 3.
        ScriptedReader reader;
        // "RV Beta" matches stored club 2 by name, and "Gamma Einrad" is new and gets ID 3. So
        // file club 1 maps to 2 and file club 2 maps to 3.
        reader.fileClubs << fileClub(1, QStringLiteral("RV Beta")) << fileClub(2, QStringLiteral("Gamma Einrad"));
        reader.fileAthletes << fileAthlete(1, 1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(2, 2, QStringLiteral("Berta"), QStringLiteral("Bach"));
        for (int i = 1; i <= 2; ++i) {
            // Sheet i refers to file club i and file athlete i.
            ACCompetitorData competitor = file.makeSheet(i, { i }, 1, 2, 7, 0, QStringLiteral("Kür %1").arg(i));
            // The sheet carries its file ID. The engine's copy ends with ID 0, as checked below.
            competitor.ID = i;
            competitor.setFigure(0, QStringLiteral("1001a"));
            reader.fileCompetitors << competitor;
        }
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        QCOMPARE(engine.competitors.at(0).clubID, 2);
        QCOMPARE(engine.competitors.at(1).clubID, 3);
        // The line-up holds the stored athlete IDs the engine assigned.
        QCOMPARE(engine.competitors.at(0).team.athletes, QList<int> { engine.athletes.at(0).ID });
        QCOMPARE(engine.competitors.at(1).team.athletes, QList<int> { engine.athletes.at(1).ID });
        QCOMPARE(engine.competitors.at(0).ID, 0);
        // The reader keeps the file's records.
        QCOMPARE(reader.competitors.at(0).clubID, 1);
        QCOMPARE(file.column(QStringLiteral("SELECT Verein FROM starter ORDER BY ID;")), (QStringList { "2", "3" }));
    }

    // A sheet's club reference must not survive when its file club is not taken over.
    void competitorOfDroppedClub()
    {
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        QCOMPARE(file.addClub(QStringLiteral("RSV Alpha")), 1);
        QCOMPARE(file.addClub(QStringLiteral("RV Beta")), 2);

        // The sheet's header names file club 2, which none of the file's
        // athletes belongs to: it is not taken over, and its file ID must not
        // be read as stored club 2.
        ScriptedReader reader;
        reader.fileClubs << fileClub(1, QStringLiteral("Gamma Einrad")) << fileClub(2, QStringLiteral("RV Unbenutzt"));
        reader.fileAthletes << fileAthlete(1, 1, QStringLiteral("Anna"), QStringLiteral("Adler"));
        ACCompetitorData competitor = file.makeSheet(2, { 1 }, 1, 2, 7, 0, QStringLiteral("Kür Anna"));
        competitor.setFigure(0, QStringLiteral("1001a"));
        reader.fileCompetitors << competitor;
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        // File club 1 is new and stored as 3. File club 2 has no athlete, keeps ID 0 and is never
        // written.
        QCOMPARE(engine.clubs.at(0).ID, 3);
        QCOMPARE(engine.clubs.at(1).ID, 0);
        // The header's reference becomes 0 rather than the stored club that has the same number.
        QCOMPARE(engine.competitors.at(0).clubID, 0);
        // The two clubs added above plus Gamma Einrad.
        QCOMPARE(file.countRows("vereine"), 3);
        // Stored, the sheet belongs to the club of its athlete.
        QCOMPARE(file.column(QStringLiteral("SELECT Verein FROM starter;")), QStringList { "3" });
    }

    // One row writes a new team and the other updates a stored one, so both trigger paths are
    // reached.
    void teamNotWritten_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new team") << false;
        QTest::newRow("stored team with an older best") << true;
    }

    // Triggers refuse every insert and update on Teams with the message 'voll'. The run must stop
    // there, keep the athletes and store no sheet.
    void teamNotWritten()
    {
        QFETCH(bool, stored);

        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        const int club = file.addClub(QStringLiteral("RV Vier"));
        int storedTeam = 0;
        // The stored team has the same line-up and an older best, so the entry's newer best has to
        // be written as an update.
        if (stored) {
            ACTeamData team;
            team.diszi = 4;
            team.addAthletes(storeAthletes(file, club, { "A", "B", "C", "D" }));
            team.setName(QStringLiteral("Die Vier"));
            team.bestDate = QDate(2024, 5, 1);
            storedTeam = file.db.insertTeam(team);
            QVERIFY(storedTeam > 0);
        }
        // A new team is written as a row of its own, a stored one's newer best as an update of its best's columns.
        QVERIFY(file.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON Teams BEGIN SELECT RAISE(ABORT, 'voll'); END;"));
        QVERIFY(
            file.db.exec("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Teams BEGIN SELECT RAISE(ABORT, 'voll'); END;"));
        // Called before the refused writes, as in each test here that makes SQL statements fail.
        announceSqlFailures();
        Entry entry = fourOf(QStringLiteral("Vierer"), QStringLiteral("RV Vier"), { "A", "B", "C", "D" });
        // With an e-mail address the entry counts as a new team, as the teams test shows, so the
        // new-team row reaches the insert.
        entry.teamMail = QStringLiteral("vier@example.org");
        // Newer than the stored team's best, so the stored row would need an update.
        entry.bestDate = QStringLiteral("02.06.2025");
        entry.bestPoints = QStringLiteral("120,50");
        XmlImport reader(entryFile({ entry }));
        RecordingResponder boxes;
        RecordingEngine engine;
        // A team that could not be written stops the run there: one reason, no sheet after it.
        QVERIFY(!engine.importEntries(&reader, &file.db, reglement.get()));
        // The reason in German; SQLite's words stay in the log.
        QVERIFY2(engine.errorText.startsWith(QStringLiteral("Die Daten konnten nicht gespeichert werden:<br><b>Die "
                                                            "Datendatei hat das Schreiben verweigert.</b>")),
            qPrintable(engine.errorText));
        QVERIFY2(!engine.errorText.contains(QStringLiteral("voll")), qPrintable(engine.errorText));
        // The athletes merged before the team stay; the report counts them and no team.
        QVERIFY2(engine.errorText.contains(QStringLiteral("<br><b>0 neue</b> Teams übernommen")),
            qPrintable(engine.errorText));
        // The four athletes merged before the team are stored.
        QCOMPARE(file.countRows("sportler"), 4);
        // No box at all: the error text is left for the caller to show.
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(file.countRows("Teams"), stored ? 1 : 0);
        QCOMPARE(file.countRows("starter"), 0);
        if (stored) {
            ACTeamData team;
            // The refused update leaves the stored best as it was.
            QVERIFY(file.db.getTeam(team, storedTeam));
            QCOMPARE(team.bestDate, QDate(2024, 5, 1));
        }
    }

    // stored is the letters of a line-up already in the data file, or empty. bestDate is the
    // entry's best date and teamBest is the best date expected in the team's row. The rows show
    // that a new team is written only with an e-mail address or a substitute, and that a stored
    // team is updated only by a dated best newer than its own.
    void teams_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<bool>("substitute");
        QTest::addColumn<QString>("bestDate");
        QTest::addColumn<int>("newTeams");
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("identical");
        QTest::addColumn<QString>("teamBest");

        // The stored team's best is of 01.05.2024.
        QTest::newRow("new team with e-mail") << ""
                                              << "vier@example.org" << false << "" << 1 << 0 << 0 << "";
        QTest::newRow("new team with a substitute") << ""
                                                    << "" << true << "" << 1 << 0 << 0 << "";
        QTest::newRow("new team without e-mail or substitute") << ""
                                                               << "" << false << "" << 0 << 0 << 0 << "";
        QTest::newRow("stored team, newer best") << "ABCD"
                                                 << "" << false << "02.06.2025" << 0 << 1 << 0 << "02.06.2025";
        QTest::newRow("stored team, older best") << "ABCD"
                                                 << "" << false << "02.06.2023" << 0 << 0 << 1 << "01.05.2024";
        QTest::newRow("stored team, best without date") << "ABCD"
                                                        << "" << false << "" << 0 << 0 << 1 << "01.05.2024";
    }

    // One four-rider entry against an optional stored team. The test checks the team counts in the
    // summary, the Teams rows, and the best and name of the team the sheet ends up with.
    void teams()
    {
        QFETCH(QString, stored);
        QFETCH(QString, mail);
        QFETCH(bool, substitute);
        QFETCH(QString, bestDate);
        QFETCH(int, newTeams);
        QFETCH(int, updated);
        QFETCH(int, identical);
        QFETCH(QString, teamBest);

        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        const int club = file.addClub(QStringLiteral("RV Vier"));
        int storedTeam = 0;
        if (!stored.isEmpty()) {
            ACTeamData team;
            team.diszi = 4;
            // Splitting on an empty string with SkipEmptyParts yields single characters, so "ABCD"
            // becomes A, B, C and D.
            team.addAthletes(storeAthletes(file, club, stored.split(QString(), Qt::SkipEmptyParts)));
            team.setName(QStringLiteral("Die Vier"));
            team.bestDate = QDate(2024, 5, 1);
            team.bestValue = 10000;
            storedTeam = file.db.insertTeam(team);
            QVERIFY(storedTeam > 0);
        }
        Entry entry = fourOf(QStringLiteral("Vierer"), QStringLiteral("RV Vier"), { "A", "B", "C", "D" });
        entry.teamMail = mail;
        if (substitute)
            entry.substitutes << person(QStringLiteral("VierE"), QStringLiteral("RadE"));
        entry.bestDate = bestDate;
        // Points come only with a date, so the "best without date" row carries neither.
        entry.bestPoints = bestDate.isEmpty() ? QString() : QStringLiteral("120,50");
        XmlImport reader(entryFile({ entry }));
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        QVERIFY(boxes.last().text.contains(QStringLiteral("<br><b>%1 neue</b> Teams übernommen<br><b>%2</b> Teams "
                                                          "<b>aktualisiert</b><br><b>%3 identische</b> Teams")
                                               .arg(newTeams)
                                               .arg(updated)
                                               .arg(identical)));
        // A stored team stays one row. Otherwise there are as many rows as new teams, 0 or 1.
        QCOMPARE(file.countRows("Teams"), storedTeam ? 1 : newTeams);
        // The sheet is stored, and with it the best it carries goes into its team's row.
        QCOMPARE(file.countRows("starter"), 1);
        // The team ID is 0 when no team was written or found.
        const int teamId = engine.competitors.first().team.ID;
        // On an empty Teams table the one new team gets ID 1, which equals newTeams.
        QCOMPARE(teamId, storedTeam ? storedTeam : newTeams);
        if (teamId > 0) {
            ACTeamData team;
            QVERIFY(file.db.getTeam(team, teamId));
            // An invalid date turns into an empty string, which matches an empty teamBest.
            QCOMPARE(team.bestDate.toString(QStringLiteral("dd.MM.yyyy")), teamBest.isEmpty() ? QString() : teamBest);
            // A stored team keeps its name. A new team is named after its sheet.
            if (storedTeam)
                QCOMPARE(team.Name, QStringLiteral("Die Vier"));
            else
                QCOMPARE(team.Name, QStringLiteral("Vierer"));
        }
    }

    void similarTeamQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("found");
        QTest::newRow("Yes: the stored team") << int(MessageBox::Yes) << true;
        QTest::newRow("No: no team") << int(MessageBox::No) << false;
    }

    // A stored line-up A to D against a file line-up A, B, C and E makes the engine ask whether
    // the two are the same team. The answer decides whether the sheet gets the stored team.
    void similarTeamQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, found);
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        const int club = file.addClub(QStringLiteral("RV Vier"));
        ACTeamData team;
        team.diszi = 4;
        team.addAthletes(storeAthletes(file, club, { "A", "B", "C", "D" }));
        // The markup in the name checks that the question escapes the stored name.
        team.setName(QStringLiteral("Die <b>Vier</b>"));
        const int storedTeam = file.db.insertTeam(team);

        ScriptedReader reader;
        // File ID -1, so file IDs cannot be mistaken for stored IDs.
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Vier"));
        ACCompetitorData competitor;
        competitor.setDisci(4, true);
        for (const char *letter : { "A", "B", "C", "E" }) {
            // File IDs run -1 to -4: -size - 1 is -1 for the first athlete and -4 for the fourth.
            reader.fileAthletes << fileAthlete(
                -reader.fileAthletes.size() - 1, -1, QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
            // The line-up refers to the file IDs just given.
            competitor.team.addAthlete(reader.fileAthletes.last().ID);
        }
        competitor.setName(QStringLiteral("Vierer"));
        reader.fileCompetitors << competitor;

        RecordingResponder boxes;
        boxes.answer({ MessageBox::StandardButton(answer) });
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        const MessageRequest &question = boxes.requests.first();
        QCOMPARE(question.title, QStringLiteral("findSimilar"));
        // The stored name appears escaped inside the bold tags, which are the box's own markup.
        QCOMPARE(question.text,
            QStringLiteral("Die Team <b>Vierer</b> und <b>Die &lt;b&gt;Vier&lt;/b&gt;</b> sind sehr ähnlich.<p>"
                           "Handelt es sich um den gleichen Team ?"));
        QCOMPARE(question.format, Qt::RichText);
        // With No the sheet has no team, so its ID stays 0.
        QCOMPARE(engine.competitors.first().team.ID, found ? storedTeam : 0);
        if (found)
            QCOMPARE(engine.competitors.first().team.Name, team.Name);
    }

    // answer 0 means no scripted answer: the row expects either an OK box alone or no box. An
    // empty text means no box is expected.
    void reglementYear_data()
    {
        QTest::addColumn<int>("fileYear");
        QTest::addColumn<int>("bookYear");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");

        // The text for lists based on rule books up to 2007, including a list that names no year
        // and is taken as 2006.
        const QString refused = QStringLiteral("Die Meldung basiert auf dem <b>veralteten Reglement</b> (1998 - 2006)."
                                               "<br><br>Die Wertungsbogen können nicht import werden.<br>");
        const QString tail = QStringLiteral("<br><b>Prüfen Sie die Wertungsbögen bitte sorgfältig!</b><p>Wollen Sie "
                                            "die Wertungsbogen importieren?");
        const QString since2020 = QStringLiteral(
            "<li><b>2021:</b> Punktwerte im 1er Kunstfahren<br>Drehsprung, Handstände<li><b>2022:</b> Punktwerte im "
            "4er/6er Kunstfahren<br>taktische Übungen<li> <b>2025:</b> Punktwerte Schlußübungen 1er "
            "Kunstfahren<br>neue "
            "Übungsgruppe 1113</li>");
        // Builds the question for a year that differs from the book's. The request to update the
        // software appears only when the book is older than the list.
        auto question = [&](const QString &book, int year, const QString &lines, bool update) {
            return QStringLiteral(
                       "Sie verwenden das Reglement Stand: <b>%1</b><br>Die Meldung beruht auf dem Reglement "
                       "von: <b>%2</b>.<br><br>Folgende Änderungen sind bekannt: <ul>%3</ul>")
                       .arg(book)
                       .arg(year)
                       .arg(lines)
                + (update ? QStringLiteral("<b>Bitte aktualisieren Sie ihre Software!<br>") : QString()) + tail;
        };
        // Used when no change is listed between the two years, as for 2008 and for 2021.
        const QString unknown = QStringLiteral("<li><b>unbekanntes Reglement - keine Änderungen bekannt</b></li>");

        QTest::newRow("2007 refused") << 2007 << 2022 << 0 << false << refused;
        QTest::newRow("no year given (2006) refused") << 2006 << 2022 << 0 << false << refused;
        QTest::newRow("2008: unknown changes, Yes")
            << 2008 << 2022 << int(MessageBox::Yes) << true << question("01.01.2022", 2008, unknown, false);
        QTest::newRow("2020 against 2022, No")
            << 2020 << 2022 << int(MessageBox::No) << false << question("01.01.2022", 2020, since2020, false);
        QTest::newRow("2020 against 2016: update, Yes")
            << 2020 << 2016 << int(MessageBox::Yes) << true << question("01.01.2016", 2020, since2020, true);
        QTest::newRow("2021 against 2022: unknown changes")
            << 2021 << 2022 << int(MessageBox::No) << false << question("01.01.2022", 2021, unknown, false);
        // Equal years give no box, and interactive stays false.
        QTest::newRow("same year: no question") << 2022 << 2022 << 0 << true << QString();
    }

    // Calls checkReglementYear alone, with no data file and no run.
    void reglementYear()
    {
        QFETCH(int, fileYear);
        QFETCH(int, bookYear);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(QString, text);

        auto reglement = book(bookYear);
        QVERIFY(reglement);
        RecordingResponder boxes;
        if (answer)
            boxes.answer({ MessageBox::StandardButton(answer) });
        MeldeImportEngine engine;
        QCOMPARE(engine.checkReglementYear(reglement.get(), fileYear), result);
        // interactive ends true only after a Yes.
        QCOMPARE(engine.interactive, answer == MessageBox::Yes);
        // Every case shows at most one box.
        QCOMPARE(boxes.count(), text.isEmpty() ? 0 : 1);
        if (text.isEmpty())
            return;
        const MessageRequest &box = boxes.last();
        QCOMPARE(box.title, QStringLiteral("ViLo-Qt Importer"));
        QCOMPARE(box.text, text);
        if (answer) {
            QCOMPARE(box.icon, MessageBox::Question);
            QCOMPARE(box.buttons, MessageBox::Yes | MessageBox::No);
            QCOMPARE(box.defaultButton, MessageBox::Yes);
        } else {
            QCOMPARE(box.icon, MessageBox::Critical);
            QCOMPARE(box.buttons, MessageBox::StandardButtons(MessageBox::Ok));
        }
    }

    // The Yes row expects every sheet to go to the editor. The No row expects no sheet to be
    // handled and the run to return false.
    void otherReglementYearInRun_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Yes: every sheet to the editor")
            << int(MessageBox::Yes) << true << QStringList { "editSheet Kür Anna", "editSheet Kür Berta" };
        QTest::newRow("No: no sheet handled") << int(MessageBox::No) << false << QStringList();
    }

    void otherReglementYearInRun()
    {
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(QStringList, calls);
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        // The list claims a rule book older than the book the run uses, so the year question comes
        // up during the run.
        XmlImport reader(entryFile({ singles(QStringLiteral("Kür Anna"), person("Anna", "Adler"), kSingles),
                                       singles(QStringLiteral("Kür Berta"), person("Berta", "Bach"), kSingles) },
            QStringLiteral("01.01.2020")));
        RecordingResponder boxes;
        boxes.answer({ MessageBox::StandardButton(answer) });
        RecordingEngine engine;
        engine.store = true;
        QCOMPARE(engine.importEntries(&reader, &file.db, reglement.get()), result);
        QCOMPARE(engine.calls, calls);
        // The year question comes before the summary, in that order, whatever the answer.
        QCOMPARE(boxTitles(boxes.requests), (QStringList { "ViLo-Qt Importer", "ViLo - Qt" }));
        // Declined: the summary of addresses and teams alone.
        QCOMPARE(boxes.last().text, summaryOf(1, 0, 2, 0, 0, 0, 0) + (result ? sheetSummary(2, 0) : QString()));
        // Both athletes are stored even after No, since addresses come before the year question.
        QCOMPARE(file.countRows("sportler"), 2);
        QCOMPARE(file.countRows("starter"), result ? 2 : 0);
    }

    // Sheets without a name: the single is named after its athlete with no box, and the team after
    // its club with an information box.
    void unnamedSheets()
    {
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        // A club name with markup and a trailing number shows what the automatic name keeps and
        // drops.
        Entry four = fourOf(QString(), QStringLiteral("RV <i>Vier</i> 1898"), { "A", "B", "C", "D" });
        XmlImport reader(entryFile({ singles(QString(), person("Anna", "Adler"), kSingles), four }));
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        // One box for the team's new name, then the summary.
        QCOMPARE(boxTitles(boxes.requests), (QStringList { "ViLo-Qt Importer", "ViLo - Qt" }));
        // Singles are named after the athlete without a word, teams after their clubs with a box.
        const MessageRequest &box = boxes.requests.first();
        QCOMPARE(box.icon, MessageBox::Information);
        QCOMPARE(box.buttons, MessageBox::StandardButtons(MessageBox::Ok));
        const QStringList names = sheetNames(file);
        QCOMPARE(names.size(), 2);
        // The single's name is the athlete's display name.
        QCOMPARE(names.at(0), Person::displayName(fileAthlete(0, 0, "Anna", "Adler")));
        // The club names without their digits.
        QCOMPARE(names.at(1).trimmed(), QStringLiteral("RV <i>Vier</i>"));
        // The box shows the old club name escaped, an empty old sheet name, and the new name
        // escaped.
        QCOMPARE(box.text,
            QStringLiteral("Der Name der Mannschaft: <br><b>4er Kunstrad Elite Frauen<br>RV &lt;i&gt;Vier&lt;/i&gt; "
                           "1898</b><br><br>wurde automatisch angepaßt:<br>von: <b></b><br>nach: <b>%1</b>")
                .arg(names.at(1).toHtmlEscaped()));
    }

    void sheetStoredUnderOtherName_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("No: skipped") << int(MessageBox::No) << QStringList { "<b>Alt</b>" };
        QTest::newRow("Yes: stored") << int(MessageBox::Yes) << QStringList { "<b>Alt</b>", "Neu" };
    }

    // A stored sheet of the same athlete and the same exercises under another name makes the
    // engine ask before storing the new one. A sheet with other exercises is stored without a
    // question.
    void sheetStoredUnderOtherName()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        // The first import uses the real engine, so the stored sheet is written with no recording
        // in between.
        const QList<Entry> old { singles(QStringLiteral("<b>Alt</b>"), person("Anna", "Adler"), kSingles) };
        RecordingResponder boxes;
        {
            XmlImport reader(entryFile(old));
            MeldeImportEngine engine;
            QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        }
        boxes.clear();
        boxes.answer({ MessageBox::StandardButton(answer) });
        // "Neu" repeats the stored sheet and triggers the question. "Andere Übungen" uses
        // kOtherSingles, so nothing is asked about it.
        XmlImport reader(entryFile({ singles(QStringLiteral("Neu"), person("Anna", "Adler"), kSingles),
            singles(QStringLiteral("Andere Übungen"), person("Anna", "Adler"), kOtherSingles) }));
        MeldeImportEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        QCOMPARE(boxTitles(boxes.requests), (QStringList { "ViLo-Qt Importer", "ViLo - Qt" }));
        const MessageRequest &question = boxes.requests.first();
        QCOMPARE(question.icon, MessageBox::Question);
        // No is the default, so an unanswered question skips the sheet.
        QCOMPARE(question.defaultButton, MessageBox::No);
        QCOMPARE(question.text,
            QStringLiteral("Der Wertungsbogen <b>Neu</b> exisitiert bereits unter folgenden Namen:<ul><li>&lt;b&gt;Alt"
                           "&lt;/b&gt;</li></ul><p>Wollen Sie trotzdem importieren?"));
        QCOMPARE(sheetNames(file), names + QStringList { "Andere Übungen" });
        const bool stored = answer == MessageBox::Yes;
        // Yes stores both sheets (2 new, 0 identical). No counts "Neu" as identical (1 and 1).
        QVERIFY(boxes.last().text.endsWith(sheetSummary(stored ? 2 : 1, stored ? 0 : 1)));
    }

    void teamSheetWithOtherLineUp_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("sheets");
        // NoButton leaves the sheet question without a scripted answer, and its default Yes stores
        // the sheet.
        QTest::newRow("default Yes: stored") << int(MessageBox::NoButton) << 2;
        QTest::newRow("No: skipped") << int(MessageBox::No) << 1;
    }

    // A second four-rider entry with line-up A, B, C and E is matched to the stored team A to D by
    // the similar-team question. The sheet question then warns that the line-up differs.
    void teamSheetWithOtherLineUp()
    {
        QFETCH(int, answer);
        QFETCH(int, sheets);
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        RecordingResponder boxes;
        {
            Entry first = fourOf(QStringLiteral("Vierer"), QStringLiteral("RV Vier"), { "A", "B", "C", "D" });
            first.teamName = QStringLiteral("Die Vier");
            first.teamMail = QStringLiteral("vier@example.org");
            XmlImport reader(entryFile({ first }));
            MeldeImportEngine engine;
            QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
            QCOMPARE(file.countRows("starter"), 1);
        }
        boxes.clear();
        // Yes to the similar team, then the sheet question.
        if (answer)
            boxes.answer({ MessageBox::Yes, MessageBox::StandardButton(answer) });
        else
            boxes.answer({ MessageBox::Yes });
        XmlImport reader(
            entryFile({ fourOf(QStringLiteral("Vierer neu"), QStringLiteral("RV Vier"), { "A", "B", "C", "E" }) }));
        MeldeImportEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, reglement.get()));
        QCOMPARE(boxTitles(boxes.requests), (QStringList { "findSimilar", "ViLo-Qt Importer", "ViLo - Qt" }));
        const MessageRequest &question = boxes.requests.at(1);
        QCOMPARE(question.defaultButton, MessageBox::Yes);
        QCOMPARE(question.text,
            QStringLiteral(
                "Der Wertungsbogen <b>Vierer neu</b> exisitiert für das <b>Team Die Vier </b>bereits unter "
                "folgenden Namen:<ul><li>Vierer</li></ul><p><b><font color=\"red\">Aber mit unterschiedlicher "
                "Besetzung!</font></b><p>Wollen Sie importieren?"));
        QCOMPARE(file.countRows("starter"), sheets);
        // Two sheets give sheetSummary(1, 0). One sheet gives sheetSummary(0, 1), the skipped
        // sheet counting as identical.
        QVERIFY(boxes.last().text.endsWith(sheetSummary(sheets - 1, 2 - sheets)));
    }

    // One sheet fails the rule-book check and a later one cannot be written. The run reports the
    // check failure in a box and the refusal in its error text, then stops.
    void failedChecksAndWrites()
    {
        announceSqlFailures();
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        XmlImport reader(
            entryFile({ singles(QStringLiteral("<a href=\"x\">Kür</a>"), person("Anna", "Adler"), { "1001a", "1999a" }),
                singles(QStringLiteral("Kür Berta"), person("Berta", "Bach"), kSingles),
                singles(QStringLiteral("Kür Carla"), person("Carla", "Christ"), kSingles),
                singles(QStringLiteral("Kür Dora"), person("Dora", "Dach"), kSingles) }));
        RecordingResponder boxes;
        RecordingEngine engine;
        // The third sheet cannot be written, nor any after it.
        connect(&file.db, &MeldeListeDB::signalStarterChanged, this, [&file] {
            file.db.exec("CREATE TRIGGER IF NOT EXISTS full BEFORE INSERT ON starter "
                         "BEGIN SELECT RAISE(ABORT, 'kein Platz <mehr>'); END;");
        });
        QVERIFY(!engine.importEntries(&reader, &file.db, reglement.get()));
        // The recorded call shows the name with its double quotes turned into single ones.
        QCOMPARE(engine.calls, QStringList { "importError <a href='x'>Kür</a>" });
        // The check failure's box, and no box per refused sheet and no summary:
        // the run stops, and its caller shows the reason once.
        QCOMPARE(boxTitles(boxes.requests), (QStringList { "ViLo - Qt" }));
        QCOMPARE(boxes.requests.at(0).icon, MessageBox::Critical);
        QCOMPARE(boxes.requests.at(0).text,
            QStringLiteral("Import Error<br>WbName='&lt;a href='x'&gt;Kür&lt;/a&gt;'<br><br>02: Nr 2: Übung '1999a' "
                           "nicht im Reglement<br>"));
        QCOMPARE(boxes.requests.at(0).format, Qt::RichText);
        // The file's refusal in German: SQLite's words stay in the log.
        QVERIFY2(!engine.errorText.contains(QStringLiteral("kein Platz")), qPrintable(engine.errorText));
        QVERIFY2(engine.errorText.contains(QStringLiteral("<b>Die Datendatei hat das Schreiben verweigert.</b>")),
            qPrintable(engine.errorText));
        // The sheet stored before the refusal stays, and the report counts it.
        QCOMPARE(sheetNames(file), QStringList { "Kür Berta" });
        QCOMPARE(engine.importedSheetIds.size(), 1);
        QVERIFY2(engine.errorText.contains(sheetSummary(1, 0)), qPrintable(engine.errorText));
        // All four athletes are stored, because athletes come before any sheet.
        QCOMPARE(file.countRows("sportler"), 4);
    }

    void fileWithoutCompetitors_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("summary shown") << false;
        QTest::newRow("quiet reader") << true;
    }

    // A list with a club and an athlete but no sheet still counts as a successful run, and its
    // error text names the missing entries. A quiet reader shows no summary.
    void fileWithoutCompetitors()
    {
        QFETCH(bool, quiet);
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        ScriptedReader reader;
        reader.quiet = quiet;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"));
        RecordingResponder boxes;
        RecordingEngine engine;
        // No rule book is needed when there are no sheets.
        QVERIFY(engine.importEntries(&reader, &file.db, nullptr));
        QCOMPARE(engine.errorText, QStringLiteral("keinen 'Starter' gefunden.<br><br>"));
        QCOMPARE(file.countRows("sportler"), 1);
        QCOMPARE(boxes.count(), quiet ? 0 : 1);
        if (!quiet)
            QCOMPARE(
                boxes.last().text, summaryOf(1, 0, 1, 0, 0, 0, 0) + QStringLiteral("<br>keinen 'Starter' gefunden."));
    }

    void endStopsTheRunAtItsNextRecord_data()
    {
        QTest::addColumn<QString>("table");
        // The program is told to end as the run stores the n-th record of the table.
        QTest::addColumn<int>("n");
        // Another program begins to read the file at the same moment, so that nothing more can be committed.
        QTest::addColumn<bool>("read");
        QTest::newRow("clubs") << "vereine" << 2 << false;
        QTest::newRow("athletes") << "sportler" << 3 << false;
        QTest::newRow("sheets") << "starter" << 5 << false;
        QTest::newRow("sheets, another program reads") << "starter" << 2 << true;
    }

    // An end request arrives as the n-th record of one table is stored. The run must stop at once
    // with that record whole and report exactly what the file holds. The next run must then store
    // the rest, each record once.
    void endStopsTheRunAtItsNextRecord()
    {
        QFETCH(QString, table);
        QFETCH(int, n);
        QFETCH(bool, read);
        announceSqlFailures();
        // Long: a wait after the end would be plain.
        const UsualWait usual(30000);
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        // Three clubs of two riders, each rider with a sheet.
        QList<Entry> entries;
        for (const QString &club : { QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma") }) {
            for (const QString &first : { QStringLiteral("Anna"), QStringLiteral("Berta") }) {
                // The sheet name joins first name and club, so all six names differ. The club name
                // also serves as the last name.
                Entry entry = singles(QStringLiteral("Kür ") + first + club, person(first, club), kSingles);
                entry.club = QStringLiteral("RV ") + club;
                entries << entry;
            }
        }
        const QString path = entryFile(entries);

        // The signal handler's own call, as the n-th record of the table is stored.
        int stored = 0;
        std::unique_ptr<ReaderLock> reader;
        // Called on each changed-record signal of the chosen table. On the n-th call it requests
        // the end and, in the read row, also takes a read lock on the file so the last commit
        // cannot finish.
        const auto count = [&] {
            if (++stored != n)
                return;
            TuvoWait::endWorkFromOutside();
            if (read) {
                reader = std::make_unique<ReaderLock>(file.path());
                QVERIFY(reader->held);
            }
        };
        // Picks the signal of the table named by the row.
        if (table == QLatin1String("vereine"))
            connect(&file.db, &AddressDB::signalVereinChanged, this, count);
        else if (table == QLatin1String("sportler"))
            connect(&file.db, &AddressDB::signalSportlerChanged, this, count);
        else
            connect(&file.db, &MeldeListeDB::signalStarterChanged, this, count);

        RecordingResponder boxes;
        RecordingEngine engine;
        XmlImport first(path);
        bool done = true;
        // Measures only the run, so the time reflects how long it waited after the end.
        const qint64 took = millisecondsOf([&] { done = engine.importEntries(&first, &file.db, reglement.get()); });
        QVERIFY(!done);
        QVERIFY(TuvoWait::endingFromOutside());
        // Nothing waited after the end, though another program held the file.
        QVERIFY2(took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
        // No box of the run: its report is the caller's.
        QCOMPARE(boxes.count(), 0);
        QVERIFY(engine.calls.isEmpty());
        const QString &told = engine.errorText;
        QVERIFY2(told.contains(QStringLiteral("Der Import wurde angehalten.")), qPrintable(told));
        if (read) {
            // The end ended the wait of the last commit: the reader's lock is the reason told.
            QVERIFY(engine.fileRefused());
            QVERIFY(reader);
            QVERIFY(reader->release());
            QVERIFY2(told.contains(TuvoDB::inUseText()), qPrintable(told));
        } else {
            // The record under way is whole, and none after it was begun.
            QVERIFY(engine.stoppedByTheEnd());
            QVERIFY(!engine.fileRefused());
            QVERIFY2(told.startsWith(QStringLiteral("Das Programm wird beendet.<br><br>Der Import wurde angehalten.")),
                qPrintable(told));
            // Exactly n rows: none after the n-th was begun.
            QCOMPARE(file.countRows(table.toLatin1().constData()), n);
            QCOMPARE(stored, n);
        }
        // What the file holds is what the report counts.
        const int clubs = file.countRows("vereine");
        const int athletes = file.countRows("sportler");
        const int sheets = file.countRows("starter");
        // qMax turns a kind the report leaves out into zero.
        QCOMPARE(qMax(0, newInReport(told, QStringLiteral("Vereine"))), clubs);
        QCOMPARE(qMax(0, newInReport(told, QStringLiteral("Sportler"))), athletes);
        QCOMPARE(qMax(0, newInReport(told, QStringLiteral("Wertungsbögen"))), sheets);
        QCOMPARE(engine.importedSheetIds.size(), sheets);

        // The next start imports the same file: it takes over the rest, each record once.
        TuvoWait::forgetEndFromOutside();
        disconnect(&file.db, nullptr, this, nullptr);
        XmlImport again(path);
        RecordingEngine next;
        QVERIFY2(next.importEntries(&again, &file.db, reglement.get()), qPrintable(next.errorText));
        QCOMPARE(file.countRows("vereine"), 3);
        QCOMPARE(file.countRows("sportler"), 6);
        QCOMPARE(file.countRows("starter"), 6);
        // Six distinct names in six rows: no sheet was stored twice.
        QCOMPARE(file.column(QStringLiteral("SELECT COUNT(DISTINCT WbName) FROM starter;")).value(0).toInt(), 6);
        QCOMPARE(boxes.count(), 1);
        // The second run reports as new only what the first run left out.
        QCOMPARE(newInReport(boxes.last().text, QStringLiteral("Wertungsbögen")), 6 - sheets);
        QCOMPARE(newInReport(boxes.last().text, QStringLiteral("Sportler")), 6 - athletes);
    }

    // An end requested before the run starts must stop the reader itself, before it takes in any
    // entry, with nothing stored.
    void endWhileTheListIsReadStopsTheReading()
    {
        announceSqlFailures();
        const UsualWait usual(30000);
        DataFile file;
        TuvoProps::instance()->setDB(&file.db);
        auto reglement = book(2022);
        QVERIFY(reglement);
        QList<Entry> entries;
        for (const QString &first : { QStringLiteral("Anna"), QStringLiteral("Berta") })
            entries << singles(QStringLiteral("Kür ") + first, person(first, QStringLiteral("Alpha")), kSingles);
        const QString path = entryFile(entries);
        // A full read of the same file shows it holds two athletes and two sheets, so the empty
        // result below comes from the stop.
        XmlImport whole(path);
        QVERIFY(whole.readAll());
        QCOMPARE(whole.athletes.size(), 2);
        QCOMPARE(whole.competitors.size(), 2);

        // The signal handler's own call, before the reader reached the list's first entry.
        TuvoWait::endWorkFromOutside();
        RecordingResponder boxes;
        RecordingEngine engine;
        XmlImport cut(path);
        QVERIFY(!engine.importEntries(&cut, &file.db, reglement.get()));
        // The reading stopped at once instead of going through the list first.
        QCOMPARE(cut.athletes.size(), 0);
        QCOMPARE(cut.competitors.size(), 0);
        QVERIFY(engine.stoppedByTheEnd());
        QVERIFY2(engine.errorText.startsWith(QStringLiteral(
                     "Das Programm wird beendet.<br><br>Der Import wurde angehalten.<br>Bis dahin wurde nichts "
                     "übernommen.")),
            qPrintable(engine.errorText));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(file.countRows("sportler"), 0);
        QCOMPARE(file.countRows("starter"), 0);
    }

    // A null reader fails at once with the unsupported-format text. No box is shown and no data
    // file is registered.
    void addressStageStopEndsRun()
    {
        DataFile file;
        RecordingResponder boxes;
        MeldeImportEngine engine;
        QVERIFY(!engine.importEntries(nullptr, &file.db, nullptr));
        QCOMPARE(engine.errorText, QStringLiteral("Das Format wird nicht unterstützt!"));
        QCOMPARE(boxes.count(), 0);
    }
};

// The .moc include is needed because this Q_OBJECT class is defined in the .cpp file.
ZELMO_TEST_MAIN(tst_MeldeImportEngine)
#include "tst_MeldeImportEngine.moc"
