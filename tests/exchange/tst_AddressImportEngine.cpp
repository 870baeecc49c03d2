/*
 * Tests the address stage of an import. importAddresses merges a reader's clubs and athletes into
 * a fresh data file, and importNameIcons then adds nation and federation codes. Each test fills a
 * ScriptedReader with records that carry the file's own IDs, runs an engine against the DataFile's
 * database, and checks several results together: the rows read back, the engine's mapped clubs and
 * athletes lists, its HTML summary, the boxes the RecordingResponder saw, and the hook names in
 * engine.calls. A second run on the same reader shows what the first run left behind.
 */
#include "DataFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "ZelmoTest.h"

#include "SqlFailures.h"
#include "helper_ImportRun.h"

#include "db/Federations.h"
#include "db/Nations.h"
#include "db/TuvoProps.h"

// The address stage runs on a fresh data file per test, with readers whose
// clubs and athletes the test writes; every box is answered by a recording
// responder, so the questions and their texts are checked where they are asked.
class tst_AddressImportEngine : public QObject
{
    Q_OBJECT

private:
    // Reads the club names in ID order, so comparing with a list also checks the order in which
    // the clubs were inserted.
    QStringList storedClubNames(DataFile &file)
    {
        return file.column(QStringLiteral("SELECT Name FROM vereine ORDER BY ID;"));
    }
    // Reads one athlete back by ID as the data file now holds it, independent of the copy in the
    // engine's athletes list.
    Athlete storedPerson(DataFile &file, int id)
    {
        Athlete person;
        file.db.getPerson(person, id);
        return person;
    }

    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };

private slots:
    // Runs after every test function and detaches TuvoProps from the database, so no later test
    // reaches a data file whose DataFile has already gone out of scope.
    void cleanup() { TuvoProps::instance()->setDB(nullptr); }

    // errorText is set to "old" beforehand, so the comparison proves that a null reader makes the
    // engine write the unsupported-format text rather than leave a stale message. No box is shown
    // on this path.
    void refusesWithoutReader()
    {
        DataFile file;
        RecordingResponder boxes;
        RecordingEngine engine;
        engine.errorText = QStringLiteral("old");
        QVERIFY(!engine.importAddresses(nullptr, &file.db));
        QCOMPARE(engine.errorText, QStringLiteral("Das Format wird nicht unterstützt!"));
        QCOMPARE(boxes.count(), 0);
    }

    // The reader's failure text becomes errorText unchanged. The vereine table stays empty even
    // though the reader offers a club, so the failure ends the run before any club is written.
    void stopsWhenReaderFails()
    {
        DataFile file;
        RecordingResponder boxes;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Beta"));
        reader.failure = QStringLiteral("unbekannter Verein");
        RecordingEngine engine;
        QVERIFY(!engine.importAddresses(&reader, &file.db));
        QCOMPARE(engine.errorText, QStringLiteral("unbekannter Verein"));
        QCOMPARE(file.countRows("vereine"), 0);
    }

    void clubsMappedOnceEach()
    {
        DataFile file;
        // addClub answers the new row's ID, and a fresh data file starts at 1. The file-club IDs
        // below rely on these numbers.
        QCOMPARE(file.addClub(QStringLiteral("RSV Alpha")), 1);
        QCOMPARE(file.addClub(QStringLiteral("RV Beta")), 2);
        RecordingResponder boxes;
        // File club 1 is stored club 2; file club 2 is new and gets ID 3: the
        // athletes of file club 1 must stay with club 2.
        ScriptedReader reader;
        reader.fileClubs << fileClub(1, QStringLiteral("RV Beta")) << fileClub(2, QStringLiteral("Gamma Einrad"));
        reader.fileAthletes << fileAthlete(1, 1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(2, 2, QStringLiteral("Berta"), QStringLiteral("Bach"))
                            << fileAthlete(3, 1, QStringLiteral("Carla"), QStringLiteral("Christ"));
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(storedClubNames(file), (QStringList { "RSV Alpha", "RV Beta", "Gamma Einrad" }));
        // engine.clubs follows the reader's order with stored IDs: file club 1 (RV Beta) becomes
        // stored club 2, and file club 2 (Gamma Einrad) becomes the new row 3.
        QCOMPARE(engine.clubs.at(0).ID, 2);
        QCOMPARE(engine.clubs.at(1).ID, 3);
        // These are the expected club IDs per athlete in reader order. The file clubs 1, 2, 1
        // become 2, 3, 2, and each is checked both in engine.athletes and in the row read back
        // from the data file.
        const QList<int> clubsOfAthletes { 2, 3, 2 };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(engine.athletes.at(i).Verein, clubsOfAthletes.at(i));
            QCOMPARE(storedPerson(file, engine.athletes.at(i).ID).Verein, clubsOfAthletes.at(i));
        }
        // The reader keeps the file's IDs, which the next stage pairs by position.
        QCOMPARE(reader.clubs.at(0).ID, 1);
        QCOMPARE(reader.athletes.at(2).Verein, 1);
        // The summary counts Gamma Einrad as the one new club, RV Beta as the one identical club,
        // and all three athletes as new, because the data file held none.
        QCOMPARE(engine.summary,
            QStringLiteral("<html><br><b>1 neue</b> Vereine übernommen<br><b>1 identische</b> Vereine ignoriert<br>"
                           "<br><b>3 neue</b> Sportler übernommen<br><b>0 identische</b> Sportler ignoriert<br>"));
    }

    // The file clubs "RV Beta" and "R.V. Beta" both land on the one stored club. No row is added,
    // both athletes point at it, and both clubs are counted as identical.
    void twoFileClubsOfOneStoredClub()
    {
        DataFile file;
        const int beta = file.addClub(QStringLiteral("RV Beta"));
        RecordingResponder boxes;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Beta")) << fileClub(-2, QStringLiteral("R.V. Beta"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(-2, -2, QStringLiteral("Berta"), QStringLiteral("Bach"));
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(file.countRows("vereine"), 1);
        QCOMPARE(engine.athletes.at(0).Verein, beta);
        QCOMPARE(engine.athletes.at(1).Verein, beta);
        QVERIFY(engine.summary.contains(QStringLiteral("<b>0 neue</b> Vereine übernommen<br><b>2 identische</b>")));
    }

    // RV Unbenutzt has no athlete and is not stored. RV Alpha is given no nation of its own, and
    // the expected AUT matches the nation set on its athlete Berta. RV Beta keeps the SUI the file
    // gives it.
    void clubNationsAndUnusedClubs()
    {
        DataFile file;
        RecordingResponder boxes;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha")) << fileClub(-2, QStringLiteral("RV Beta"), "SUI")
                         << fileClub(-3, QStringLiteral("RV Unbenutzt"));
        Athlete first = fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"));
        first.Nation.clear();
        reader.fileAthletes << first << fileAthlete(-2, -1, QStringLiteral("Berta"), QStringLiteral("Bach"))
                            << fileAthlete(-3, -2, QStringLiteral("Carla"), QStringLiteral("Christ"));
        reader.fileAthletes[1].Nation = QStringLiteral("AUT");
        // The athlete without nation is incomplete: the hook stores it, as the person editor would.
        RecordingEngine engine;
        engine.store = true;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        // Only Adler, whose nation was cleared, reaches the incomplete-athlete hook; Bach and
        // Christ are complete.
        QCOMPARE(engine.calls, QStringList { "incompleteAthlete Adler" });
        QCOMPARE(storedClubNames(file), (QStringList { "RV Alpha", "RV Beta" }));
        QCOMPARE(
            file.column(QStringLiteral("SELECT Nation FROM vereine ORDER BY ID;")), (QStringList { "AUT", "SUI" }));
        QVERIFY(engine.summary.contains(QStringLiteral("<b>2 neue</b> Vereine übernommen<br><b>0 identische</b>")));
    }

    // With no athletes at all, both clubs are stored, unlike a club without athletes in a file
    // that has some. The federation "  B  Y " is stored trimmed, with its inner run of spaces
    // reduced to one.
    void fileWithoutAthletesKeepsItsClubs()
    {
        DataFile file;
        RecordingResponder boxes;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha")) << fileClub(-2, QStringLiteral("RV Beta"));
        reader.fileClubs[1].Verband = QStringLiteral("  B  Y ");
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(storedClubNames(file), (QStringList { "RV Alpha", "RV Beta" }));
        QCOMPARE(file.column(QStringLiteral("SELECT Verband FROM vereine WHERE ID = 2;")), QStringList { "B Y" });
        QVERIFY(engine.summary.endsWith(QStringLiteral("<br><b>0 neue</b> Sportler übernommen<br><b>0 identische</b> "
                                                       "Sportler ignoriert<br>")));
    }

    // Each row pairs an athlete or a club with the value the file brings for the field that
    // already holds "111". The value "222" differs and forces the question, while "111" leaves
    // only the empty field to fill. NoButton rows script no answer, because no box is expected.
    void changeQuestion_data()
    {
        QTest::addColumn<bool>("club");
        QTest::addColumn<QString>("importedValue");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("filled");

        // The stored record has value "111" and an empty field; the file brings the field's "12345".
        QTest::newRow("athlete, Yes") << false << "222" << int(MessageBox::Yes) << true << "222"
                                      << "12345";
        // A No answer keeps the old value and also leaves the empty field empty, so the offered
        // changes are taken or declined together.
        QTest::newRow("athlete, No leaves empty fields empty") << false << "222" << int(MessageBox::No) << true << "111"
                                                               << "";
        QTest::newRow("athlete, only an empty field: filled silently")
            << false << "111" << int(MessageBox::NoButton) << false << "111"
            << "12345";
        QTest::newRow("club, Yes") << true << "222" << int(MessageBox::Yes) << true << "222"
                                   << "12345";
        QTest::newRow("club, No leaves empty fields empty") << true << "222" << int(MessageBox::No) << true << "111"
                                                            << "";
        QTest::newRow("club, only an empty field: filled silently")
            << true << "111" << int(MessageBox::NoButton) << false << "111"
            << "12345";
    }

    void changeQuestion()
    {
        QFETCH(bool, club);
        QFETCH(QString, importedValue);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, value);
        QFETCH(QString, filled);

        DataFile file;
        Club storedClub;
        // The stored club name contains markup so that the question's text must show it
        // HTML-escaped, as checked below.
        storedClub.setName(QStringLiteral("RV <b>Beta</b>"));
        storedClub.Nummer = QStringLiteral("111");
        QVERIFY(file.db.insertVerein(storedClub) > 0);
        // The athlete is created from fileAthlete with ID 0 and inserted, so its ID and the club
        // ID it points at are the ones the data file assigned.
        Athlete storedAthlete = fileAthlete(0, storedClub.ID, QStringLiteral("Anna"), QStringLiteral("Adler"));
        storedAthlete.setTel(QStringLiteral("111"));
        QVERIFY(file.db.insertAthlete(storedAthlete) > 0);

        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, storedClub.Name);
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"));
        if (club) {
            reader.fileClubs[0].Nummer = importedValue;
            reader.fileClubs[0].Verband = QStringLiteral("12345");
        } else {
            reader.fileAthletes[0].setTel(importedValue);
            reader.fileAthletes[0].setPLZ(QStringLiteral("12345"));
        }

        RecordingResponder boxes;
        // An answer is scripted only for rows that expect a box.
        if (answer != MessageBox::NoButton)
            boxes.answer({ MessageBox::StandardButton(answer) });
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(boxes.count(), asked ? 1 : 0);
        if (asked) {
            const MessageRequest &box = boxes.last();
            QCOMPARE(box.title, QStringLiteral("Import"));
            QCOMPARE(box.buttons, MessageBox::Yes | MessageBox::No);
            QCOMPARE(box.format, Qt::RichText);
            // The question names a club by its escaped name and an athlete by Person::displayName.
            // It lists the differing field as "old --> new" and ends with the yes/no question.
            QVERIFY(
                box.text.contains(club ? QStringLiteral("für den Verein <b>RV &lt;b&gt;Beta&lt;/b&gt;</b>:<p>")
                                       : QStringLiteral("für <b>%1</b>:<p>").arg(Person::displayName(storedAthlete))));
            QVERIFY(box.text.contains(QStringLiteral("111 --> 222")));
            QVERIFY(box.text.endsWith(QStringLiteral("<p>Sollen die neuen Daten übernommen werden?")));
        }

        Club clubAfter;
        QVERIFY(file.db.getVerein(clubAfter, storedClub.ID));
        const Athlete athleteAfter = storedPerson(file, storedAthlete.ID);
        // Both records are read back after the run: value is the field that held "111", and filled
        // is the field that was empty.
        QCOMPARE(club ? clubAfter.Nummer : athleteAfter.Tel, value);
        QCOMPARE(club ? clubAfter.Verband : athleteAfter.PLZ, filled);
        // Nothing new was stored: both records are the stored ones.
        QCOMPARE(file.countRows("vereine"), 1);
        QCOMPARE(file.countRows("sportler"), 1);
        // In every row the athlete counts as identical, whether or not its changes were taken
        // over.
        QVERIFY(engine.summary.contains(QStringLiteral("<b>1 identische</b> Sportler")));
    }

    // titles is the expected sequence of box titles. After a Yes to a similar club or athlete, the
    // engine also offers that record's changes under the title "Import", which the scripted
    // answers decline.
    void similarQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("clubs");
        QTest::addColumn<int>("persons");
        QTest::addColumn<QStringList>("titles");

        // Yes to each similar record, No to the changes each then offers.
        QTest::newRow("Yes: the stored records")
            << int(MessageBox::Yes) << 1 << 1 << QStringList { "findSimilar", "Import", "findSimilar", "Import" };
        // A new club has no stored persons to be asked about.
        QTest::newRow("No: new records") << int(MessageBox::No) << 2 << 2 << QStringList { "findSimilar" };
    }

    // The file's club and athlete differ from the stored ones by name ("RV Musterstadt 1898 e.V.",
    // "Anna Maria"), so neither matches outright and the engine asks whether each is the same
    // record. The answers are consumed in the order the boxes come.
    void similarQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, clubs);
        QFETCH(int, persons);
        QFETCH(QStringList, titles);

        DataFile file;
        const int club = file.addClub(QStringLiteral("RV Musterstadt"));
        Athlete stored = fileAthlete(0, club, QStringLiteral("Anna"), QStringLiteral("Adler"));
        QVERIFY(file.db.insertAthlete(stored) > 0);

        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Musterstadt 1898 e.V."), "GER");
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna Maria"), QStringLiteral("Adler"));
        RecordingResponder boxes;
        if (answer == MessageBox::Yes)
            boxes.answer({ MessageBox::Yes, MessageBox::No, MessageBox::Yes, MessageBox::No });
        else
            boxes.answer({ MessageBox::No });
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));

        QCOMPARE(boxTitles(boxes.requests), titles);
        QCOMPARE(file.countRows("vereine"), clubs);
        QCOMPARE(file.countRows("sportler"), persons);
        // The first question names the file's club first and the stored club second, and it
        // defaults to No.
        const MessageRequest &question = boxes.requests.first();
        QCOMPARE(question.text,
            QStringLiteral("Die Verein <b>RV Musterstadt 1898 e.V.</b> und <b>RV Musterstadt</b> sind sehr ähnlich.<p>"
                           "Handelt es sich um den gleichen Verein ?"));
        QCOMPARE(question.defaultButton, MessageBox::No);
        if (answer == MessageBox::Yes) {
            // The third box is the athlete's similarity question, which is asked only because the
            // club was accepted as the stored one.
            QVERIFY(boxes.requests.at(2).text.contains(QStringLiteral("Handelt es sich um den gleichen Sportler ?")));
            QCOMPARE(engine.clubs.first().ID, club);
            QCOMPARE(engine.athletes.first().ID, stored.ID);
            // Declined changes: the stored names stay.
            QCOMPARE(storedClubNames(file), QStringList { "RV Musterstadt" });
            QCOMPARE(storedPerson(file, stored.ID).Vorname, QStringLiteral("Anna"));
        }
    }

    void licenceOnlyFaultStored_data()
    {
        QTest::addColumn<bool>("withQuestions");
        QTest::newRow("without questions") << false;
        QTest::newRow("with questions") << true;
    }

    // The athlete's only fault is a licence that is not a UCI-ID. Both athletes are stored either
    // way with the licence unchanged; only the way the fault is reported differs.
    void licenceOnlyFaultStored()
    {
        QFETCH(bool, withQuestions);
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(-2, -1, QStringLiteral("Berta"), QStringLiteral("Bach"));
        reader.fileAthletes[0].Lizense = QStringLiteral("GER12345678");
        const LogCapture log;
        RecordingResponder boxes;
        RecordingEngine engine;
        // interactive switches between the editor hooks and plain storing, and store makes the
        // recording hooks save what they are given.
        engine.interactive = withQuestions;
        engine.store = true;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QVERIFY(engine.athletes.first().ID > 0);
        QCOMPARE(storedPerson(file, engine.athletes.first().ID).Lizense, QStringLiteral("GER12345678"));
        QCOMPARE(file.countRows("sportler"), 2);
        if (withQuestions) {
            // The warning comes before the athlete's editor, and only for the athlete it names.
            QCOMPARE(boxTitles(boxes.requests), QStringList { "UCI-Licence" });
            QVERIFY(boxes.last().text.contains(QStringLiteral("Adler")));
            QCOMPARE(
                engine.calls, (QStringList { "editNewClub RV Alpha", "editNewAthlete Adler", "editNewAthlete Bach" }));
            // In the interactive run, the box is the only report and the log gets no licence line.
            QCOMPARE(log.count(QStringLiteral("licence is not a UCI-ID")), 0);
        } else {
            // Stored as it is, without a box: the log names the athlete whose licence wants mending.
            QCOMPARE(boxes.count(), 0);
            QVERIFY(engine.calls.isEmpty());
            const QStringList named = log.lines.filter(QStringLiteral("licence is not a UCI-ID"));
            QCOMPARE(named.size(), 1);
            QVERIFY2(named.first().contains(QStringLiteral("Adler")), qPrintable(named.first()));
            QVERIFY2(named.first().contains(QStringLiteral("GER12345678")), qPrintable(named.first()));
        }
    }

    // Each row breaks only the second athlete: a missing birth date, a gender of 0, or a club
    // whose file record has an empty name.
    void incompleteAthleteStopsRun_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("no birth date") << "birth";
        QTest::newRow("no gender") << "gender";
        QTest::newRow("club of the file has no name") << "club";
    }

    void incompleteAthleteStopsRun()
    {
        QFETCH(QString, fault);
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha")) << fileClub(-2, QString());
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(-2, -1, QStringLiteral("Berta"), QStringLiteral("<i>Bach</i>"))
                            << fileAthlete(-3, -1, QStringLiteral("Carla"), QStringLiteral("Christ"));
        // This is a reference, so the faults set below change the reader's own list.
        Athlete &broken = reader.fileAthletes[1];
        if (fault == QLatin1String("birth"))
            broken.birthDate = QDate();
        else if (fault == QLatin1String("gender"))
            broken.gender = 0;
        else
            broken.Verein = -2;

        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(!engine.importAddresses(&reader, &file.db));
        // The stop is reported by the engine's own critical box, not through errorText, which
        // stays empty. The hook is called once, for the broken athlete.
        QVERIFY(engine.errorText.isEmpty());
        QCOMPARE(engine.calls, QStringList { "incompleteAthlete <i>Bach</i>" });
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("ViLo - Qt"));
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        QCOMPARE(boxes.last().format, Qt::RichText);
        // The athlete's display name is HTML-escaped in the box, so its italic markup shows as
        // text.
        QCOMPARE(boxes.last().text,
            QStringLiteral("Die Sportlerdaten für<br>%1<br>sind nicht vollständig!")
                .arg(Person::displayName(broken).toHtmlEscaped()));
        QVERIFY(boxes.last().text.contains(QStringLiteral("&lt;i&gt;Bach&lt;/i&gt;")));
        // What came before stays stored; nothing after the stop is merged.
        QCOMPARE(file.column(QStringLiteral("SELECT Nachname FROM sportler;")), QStringList { "Adler" });
        // The broken athlete's ID is 0, and the one after it keeps its file ID -3, showing it was
        // never merged.
        QCOMPARE(engine.athletes.at(1).ID, 0);
        QCOMPARE(engine.athletes.at(2).ID, -3);
        QVERIFY(engine.summary.endsWith(
            QStringLiteral("<br><b>1 neue</b> Sportler übernommen<br><b>0 identische</b> Sportler ignoriert<br>")));
    }

    // The first run stores Adler and stops at Bach. On the second run, RV Alpha and Adler are
    // found again, giving 1 identical club and 1 identical athlete, while Bach and Christ are new.
    void stoppedRunThenRunAgain()
    {
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(-2, -1, QStringLiteral("Berta"), QStringLiteral("Bach"))
                            << fileAthlete(-3, -1, QStringLiteral("Carla"), QStringLiteral("Christ"));
        reader.fileAthletes[1].birthDate = QDate();
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(!engine.importAddresses(&reader, &file.db));
        QCOMPARE(file.countRows("sportler"), 1);

        // The same file with the athlete completed: what the first run stored is found again.
        reader.fileAthletes[1].birthDate = QDate(1991, 2, 3);
        boxes.clear();
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(file.countRows("vereine"), 1);
        QCOMPARE(file.column(QStringLiteral("SELECT Nachname FROM sportler ORDER BY ID;")),
            (QStringList { "Adler", "Bach", "Christ" }));
        QVERIFY(engine.summary.endsWith(QStringLiteral("<b>0 neue</b> Vereine übernommen<br><b>1 identische</b> "
                                                       "Vereine ignoriert<br><br><b>2 neue</b> Sportler übernommen<br>"
                                                       "<b>1 identische</b> Sportler ignoriert<br>")));
    }

    // Two file athletes built from the same names and club both become rows with distinct IDs. The
    // second is not matched against the first, although the same run has just stored it.
    void twoEqualNewAthletesBothStored()
    {
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(-2, -1, QStringLiteral("Anna"), QStringLiteral("Adler"));
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(file.countRows("sportler"), 2);
        QVERIFY(engine.athletes.at(0).ID != engine.athletes.at(1).ID);
    }

    void interactiveRunUsesHooks_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("editors store") << true << QStringList { "editNewClub RV Alpha", "editNewAthlete Adler" };
        QTest::newRow("editor closed without saving") << false << QStringList { "editNewClub RV Alpha" };
    }

    // With store false, the club editor closes without saving. The run returns false with an empty
    // errorText, writes nothing, and never reaches the athlete editor.
    void interactiveRunUsesHooks()
    {
        QFETCH(bool, store);
        QFETCH(QStringList, calls);
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"));
        RecordingResponder boxes;
        RecordingEngine engine;
        engine.interactive = true;
        engine.store = store;
        QCOMPARE(engine.importAddresses(&reader, &file.db), store);
        QCOMPARE(engine.calls, calls);
        QVERIFY(engine.errorText.isEmpty());
        QCOMPARE(file.countRows("vereine"), store ? 1 : 0);
        QCOMPARE(file.countRows("sportler"), store ? 1 : 0);
        if (store)
            QCOMPARE(storedPerson(file, engine.athletes.first().ID).Verein, engine.clubs.first().ID);
    }

    void refusedWriteStopsTheRunAndKeepsWhatCameBefore_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("clubs");
        QTest::addColumn<QStringList>("persons");
        QTest::addColumn<QString>("summary");

        // The template counts 0 identical clubs because the data file starts empty; %1 is the
        // number of clubs stored before the refusal.
        const QString clubs = QStringLiteral("<br><b>%1 neue</b> Vereine übernommen<br><b>0 identische</b> "
                                             "Vereine ignoriert<br>");
        // The athlete step does not run after a club that was not stored.
        QTest::newRow("club insert fails") << "BEFORE INSERT ON vereine WHEN NEW.Name = 'RV Beta'"
                                           << QStringList { "RV Alpha" } << QStringList() << clubs.arg(1);
        QTest::newRow("athlete insert fails")
            << "BEFORE INSERT ON sportler WHEN NEW.Nachname = 'Bach'"
            << QStringList { "RV Alpha", "RV Beta", "RV Gamma" } << QStringList { "Adler" }
            << clubs.arg(3)
                + QStringLiteral("<br><b>1 neue</b> Sportler übernommen<br><b>0 identische</b> Sportler ignoriert<br>");
    }

    void refusedWriteStopsTheRunAndKeepsWhatCameBefore()
    {
        QFETCH(QString, trigger);
        QFETCH(QStringList, clubs);
        QFETCH(QStringList, persons);
        QFETCH(QString, summary);

        DataFile file;
        // RAISE(ABORT) in a BEFORE INSERT trigger makes SQLite reject that one insert. The WHEN
        // clause picks the single record by name.
        QVERIFY(file.db.exec(
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'voll'); END;").arg(trigger)));
        announceSqlFailures();
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha")) << fileClub(-2, QStringLiteral("RV Beta"))
                         << fileClub(-3, QStringLiteral("RV Gamma"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Adler"))
                            << fileAthlete(-2, -2, QStringLiteral("Berta"), QStringLiteral("Bach"))
                            << fileAthlete(-3, -3, QStringLiteral("Carla"), QStringLiteral("Christ"));
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(!engine.importAddresses(&reader, &file.db));
        // fileRefused marks a write the data file rejected. No box is shown and no hook is called;
        // the whole report goes to errorText for the caller.
        QVERIFY(engine.fileRefused());
        QCOMPARE(boxes.count(), 0);
        QVERIFY(engine.calls.isEmpty());
        // What was merged before the refused record stays, and the counts are what the file holds.
        QCOMPARE(storedClubNames(file), clubs);
        QCOMPARE(file.column(QStringLiteral("SELECT Nachname FROM sportler ORDER BY ID;")), persons);
        QCOMPARE(engine.summary, QStringLiteral("<html>") + summary);
        // The text of the caller's one box: why, in German (SQLite's words stay in the log), what was
        // taken over, and that the same file imported again takes over the rest.
        QCOMPARE(engine.errorText,
            QStringLiteral("Die Daten konnten nicht gespeichert werden:<br><b>Die Datendatei hat das Schreiben "
                           "verweigert.</b><br><br>Der Import wurde angehalten.<br>Bis dahin wurde übernommen:")
                + summary
                + QStringLiteral("<br>Importieren Sie dieselbe Datei noch einmal, um den Rest zu übernehmen; was "
                                 "schon übernommen ist, wird dabei nicht doppelt angelegt."));
        // No transaction is left open by the stopped run, so the rerun below starts outside one.
        QVERIFY(!file.db.inTransaction());

        // The same file once the file takes it: the rest is taken over, nothing twice.
        QVERIFY(file.db.exec("DROP TRIGGER refuse;"));
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QVERIFY(!engine.fileRefused());
        QCOMPARE(storedClubNames(file), (QStringList { "RV Alpha", "RV Beta", "RV Gamma" }));
        QCOMPARE(file.column(QStringLiteral("SELECT Nachname FROM sportler ORDER BY ID;")),
            (QStringList { "Adler", "Bach", "Christ" }));
        // For the club row, 1 club was kept, giving 2 new and 1 identical club, then 3 new and 0
        // identical athletes. For the athlete row, the result is 0 new and 3 identical clubs, then
        // 2 new and 1 identical athlete.
        QCOMPARE(engine.summary,
            QStringLiteral("<html><br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>"
                           "<br><b>%3 neue</b> Sportler übernommen<br><b>%4 identische</b> Sportler ignoriert<br>")
                .arg(3 - clubs.size())
                .arg(clubs.size())
                .arg(3 - persons.size())
                .arg(persons.size()));
    }

    // This uses the plain AddressImportEngine rather than the recording one. In an interactive
    // run, its hooks for a new club end the run with false, an empty errorText and no stored club.
    void defaultHooksStopInteractiveRun()
    {
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha"));
        RecordingResponder boxes;
        AddressImportEngine engine;
        engine.interactive = true;
        QVERIFY(!engine.importAddresses(&reader, &file.db));
        QVERIFY(engine.errorText.isEmpty());
        QCOMPARE(file.countRows("vereine"), 0);
    }

    // A club named "Name" and an athlete named "ID Nachname" are stored as plain values. The
    // second run finds both again and adds no rows.
    void namesThatAreColumnNames()
    {
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("Name"));
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("ID"), QStringLiteral("Nachname"));
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(storedClubNames(file), QStringList { "Name" });
        const Athlete stored = storedPerson(file, engine.athletes.first().ID);
        QCOMPARE(stored.Vorname, QStringLiteral("ID"));
        QCOMPARE(stored.Nachname, QStringLiteral("Nachname"));

        // A second run finds both as they are.
        QVERIFY(engine.importAddresses(&reader, &file.db));
        QCOMPARE(file.countRows("vereine"), 1);
        QCOMPARE(file.countRows("sportler"), 1);
    }

    void nameIconCodes()
    {
        DataFile file;
        ScriptedReader reader;
        reader.fileClubs << fileClub(-1, QStringLiteral("RV Alpha"), "GER")
                         << fileClub(-2, QStringLiteral("RV Beta"), "XYZ") << fileClub(-3, QStringLiteral("RV Gamma"));
        reader.fileClubs[0].Verband = QStringLiteral("BAY");
        reader.fileClubs[1].Verband = QStringLiteral("QQQ");
        RecordingResponder boxes;
        RecordingEngine engine;
        QVERIFY(engine.importAddresses(&reader, &file.db));
        // The athlete is appended after the address run. Its nation ABC appears on no club, so
        // finding ABC among the codes shows that importNameIcons also reads nations from
        // engine.athletes.
        engine.athletes << fileAthlete(1, 1, QStringLiteral("Anna"), QStringLiteral("Adler"));
        engine.athletes[0].Nation = QStringLiteral("ABC");
        const QString before = engine.summary;

        // With 3, both nations and federations are counted. GER and BAY count as identical, so the
        // data file already knows them. XYZ, ABC and QQQ are new, and clubs with no code add no
        // empty entry.
        QVERIFY(engine.importNameIcons(&file.db, 3));
        QCOMPARE(engine.summary.mid(before.size()),
            QStringLiteral("<br><b>2 neue</b> Nationen übernommen<br><b>1 identische</b> Nationen ignoriert<br>"
                           "<br><b>1 neue</b> Verbände übernommen<br><b>1 identische</b> Verbände ignoriert<br>"));
        QStringList nations;
        Nations::getCodes(file.db, nations);
        QVERIFY(nations.contains(QStringLiteral("XYZ")));
        QVERIFY(nations.contains(QStringLiteral("ABC")));
        QVERIFY(!nations.contains(QString()));
        QStringList federations;
        Federations::getCodes(file.db, federations);
        QVERIFY(federations.contains(QStringLiteral("QQQ")));
        QVERIFY(!federations.contains(QString()));

        // Only the parts asked for run.
        const QString afterBoth = engine.summary;
        // With 2, the added summary begins with the federation line. QQQ is now stored, so no
        // federation is new.
        QVERIFY(engine.importNameIcons(&file.db, 2));
        QVERIFY(engine.summary.mid(afterBoth.size()).startsWith(QStringLiteral("<br><b>0 neue</b> Verbände")));
    }
};

ZELMO_TEST_MAIN(tst_AddressImportEngine)
#include "tst_AddressImportEngine.moc"
