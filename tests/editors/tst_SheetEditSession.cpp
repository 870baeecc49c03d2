/*
 * Tests SheetEditSession, the scoring-sheet editor's rules, without a window. The fixture's data
 * is set up once for the whole test case, so each test stores its own sheets and compares row
 * counts against a count taken first. Sessions are opened through open() on a stored sheet, or
 * built on an ACCompetitorSheet for the import path. An Asker records each question and answers
 * from a queue. The tests drive what the session derives from the athletes, the choices of
 * discipline, age class and team, the rule test with its report hook, and save() with its
 * SaveResult. They then check the questions asked, the edited and stored copies, and the starter
 * rows.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"
#include "db/TuvoProps.h"
#include "editors/SheetEditSession.h"
#include "helper_SessionAsker.h"
#include "helper_SheetFixture.h"
#include "rulebook/ReglementDB.h"

#include <memory>

namespace {

// Status suffixes placed after each section title of the test report; the expected HTML is
// assembled from them.
const char *const kOkStatus = "  .....  <font color=\"#00FF00\"><b>OK</b></font><br>";
const char *const kFailedStatus = "  .....  <font color=\"#FF0000\"><b>FEHLER</b></font><br>";
const char *const kUntestedStatus = "  .....  <b>nicht getestet</b><br>";

} // namespace

/**
 * The scoring-sheet editor's rules without a window: what the session derives
 * from the athletes, the choices of discipline and team, the rule test's
 * report, and the save protocol with its questions.
 */
class TestSheetEditSession : public QObject, private SheetFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void genderFollowsAthletes_data();
    void genderFollowsAthletes();
    void jointStartAndOfferedAthletes_data();
    void jointStartAndOfferedAthletes();
    void ageClassesOfTheAthletes_data();
    void ageClassesOfTheAthletes();
    void disciplineChangeAgainstExercises_data();
    void disciplineChangeAgainstExercises();
    void teamChoiceAsksAboutTheName_data();
    void teamChoiceAsksAboutTheName();
    void copyAndMissingSheet();

    void testReport_data();
    void testReport();

    void saveRefusedByRules();
    void saveRenamedSheet_data();
    void saveRenamedSheet();
    void saveQuestionsOfEntryListSheets_data();
    void saveQuestionsOfEntryListSheets();
    void saveFailsOnReadOnlyFile();
    void saveRefusedByListener();

    void externalChangeReplacesEditedSheet();
    void externalRemoval_data();
    void externalRemoval();
    void importSessionHandsBackTheStoredSheet_data();
    void importSessionHandsBackTheStoredSheet();

private:
    /** A session of the stored sheet, asking through the asker. */
    std::unique_ptr<SheetEditSession> open(int id, Asker &asker, bool copy = false);
};

void TestSheetEditSession::initTestCase()
{
    setUpSheetData();
}

void TestSheetEditSession::cleanupTestCase()
{
    // Leaves the shared TuvoProps instance without a database after the test case.
    TuvoProps::instance()->setDB(nullptr);
}

std::unique_ptr<SheetEditSession> TestSheetEditSession::open(int id, Asker &asker, bool copy)
{
    // The asker is set before any call, so every question the tests provoke is recorded.
    auto session = std::make_unique<SheetEditSession>(&m_file.db, &m_book, id, copy);
    session->setAsker(asker.function());
    return session;
}

void TestSheetEditSession::genderFollowsAthletes_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<bool>("mixed");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("expected");

    // For disciplines 6 and 7 a stored gender 1 stays 1. For 4 and 2 it becomes 2 with m_anna and
    // m_vera. With m_bernd in place of m_vera it is 1, and a stored 0 becomes 2.
    QTest::newRow("women of six keep the open class") << 6 << false << 1 << 1;
    QTest::newRow("women of six on unicycles too") << 7 << false << 1 << 1;
    QTest::newRow("women of four follow the athletes") << 4 << false << 1 << 2;
    QTest::newRow("women of two follow the athletes") << 2 << false << 1 << 2;
    QTest::newRow("mixed counts as open") << 2 << true << 2 << 1;
    QTest::newRow("no gender yet") << 6 << false << 0 << 2;
}

void TestSheetEditSession::genderFollowsAthletes()
{
    QFETCH(int, diszi);
    QFETCH(bool, mixed);
    QFETCH(int, gender);
    // The second athlete decides the mixed case: m_bernd for mixed rows, otherwise m_vera.
    const QList<int> athletes { m_anna, mixed ? m_bernd : m_vera };
    Asker asker;
    auto session = open(m_file.addSheet(m_east, athletes, diszi, gender, 3, 0, QStringLiteral("Team")), asker);
    // Opening keeps the stored gender; only deriveGender() changes it.
    QCOMPARE(int(session->edited().getGender()), gender);
    session->deriveGender();
    QTEST(int(session->edited().getGender()), "expected");
    // Deriving the gender asks nothing.
    QCOMPARE(asker.asked.size(), 0);
}

void TestSheetEditSession::jointStartAndOfferedAthletes_data()
{
    // The rows (discipline, stored team, athletes of two clubs, and the box's expected enabled and
    // checked state) come from the fixture.
    addJointStartRows();
}

void TestSheetEditSession::jointStartAndOfferedAthletes()
{
    QFETCH(int, diszi);
    QFETCH(bool, stored);
    QFETCH(bool, twoClubs);
    ACCompetitorData sheet = jointStartSheet(diszi, stored, twoClubs);
    Asker asker;
    auto session = open(m_file.db.insertACCompetitor(sheet), asker);
    session->deriveGender();
    // With false the result is the box's state while the user has not ticked it.
    const SheetEditSession::JointStart joint = session->jointStart(false);
    QTEST(joint.enabled, "enabled");
    QTEST(joint.checked, "checked");
    // Where the box is free, the user's tick stays.
    QCOMPARE(session->jointStart(true).checked, joint.enabled || joint.checked);

    // A stored team stays; otherwise the athletes offered are of m_east when all come from it, and
    // of every club (0) when they come from two.
    if (stored)
        QCOMPARE(session->edited().team.ID, m_team);
    else
        QCOMPARE(session->offeredClub(joint.checked), twoClubs ? 0 : m_east);
    // A ticked joint start offers the athletes of every club.
    QCOMPARE(session->offeredClub(true), 0);
}

void TestSheetEditSession::ageClassesOfTheAthletes_data()
{
    addAgeClassRows();
}

void TestSheetEditSession::ageClassesOfTheAthletes()
{
    QFETCH(int, diszi);
    QFETCH(QList<int>, athletes);
    QFETCH(int, gender);
    QFETCH(QString, chosen);
    Asker asker;
    auto session = open(m_file.addSheet(m_east, athletes, diszi, gender, 3, 0, QStringLiteral("Team")), asker);
    session->deriveGender();
    // For each offered class the loop collects its text, the text whose id is the current key, and
    // the key of the row's chosen text.
    const QList<TuvoDBString> classes = session->ageClasses();
    QStringList offered;
    QString shown;
    int chosenKey = -1;
    for (const TuvoDBString &entry : classes) {
        offered << entry.text();
        if (entry.id() == session->ageClassKey())
            shown = entry.text();
        if (entry.text() == chosen)
            chosenKey = entry.id();
    }
    QTEST(offered, "offered");
    QTEST(shown, "shown");
    // The sheet's age class field stays 3, the value it was stored with, both before and after
    // choosing; choosing changes the key and the gender.
    QCOMPARE(session->edited().getAgeClass(), 3);

    QVERIFY(chosenKey >= 0);
    session->chooseAgeClass(chosenKey);
    QCOMPARE(session->edited().getAgeClass(), 3);
    QTEST(int(session->edited().getGender()), "chosenGender");
    QCOMPARE(session->ageClassKey(), chosenKey);
}

void TestSheetEditSession::disciplineChangeAgainstExercises_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("proposed");

    // The name is emptied either way and proposed anew while the line-up fits the discipline.
    QTest::newRow("Cancel keeps both") << int(MessageBox::Cancel) << 1 << "1001a"
                                       << "Anna Zeller";
    QTest::newRow("Ok empties the exercises") << int(MessageBox::Ok) << 2 << "" << QString();
}

void TestSheetEditSession::disciplineChangeAgainstExercises()
{
    QFETCH(int, answer);
    Asker asker;
    auto session = open(storeSingles({ "1001a", "1002a" }, QStringLiteral("Alter Name")), asker);
    // Discipline 1 is the current one and 0 is refused; neither changes anything or asks.
    QVERIFY(!session->chooseDiscipline(1));
    QVERIFY(!session->chooseDiscipline(0));
    QCOMPARE(asker.asked.size(), 0);

    asker.answers = { MessageBox::StandardButton(answer) };
    // Returns true with either answer: Cancel keeps discipline 1 and the exercises, Ok takes
    // discipline 2 and empties them.
    QVERIFY(session->chooseDiscipline(2));
    QCOMPARE(asker.texts(), QStringList { "Vor dem Wechsel der Disziplin müssen alle Übungen gelöscht werden!" });
    QCOMPARE(asker.asked.last().icon, MessageBox::Critical);
    QCOMPARE(asker.asked.last().buttons, MessageBox::Ok | MessageBox::Cancel);
    QCOMPARE(asker.asked.last().defaultButton, MessageBox::Cancel);

    QTEST(int(session->edited().getDisci()), "diszi");
    QTEST(session->edited().getFigure(0), "first");
    QCOMPARE(session->edited().name, QString());
    QFETCH(QString, proposed);
    QCOMPARE(session->proposedName(), proposed);
    // Null and empty are told apart: with no proposal the name is null, not empty.
    QCOMPARE(session->proposedName().isNull(), proposed.isNull());
}

void TestSheetEditSession::teamChoiceAsksAboutTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("expected");

    // The name to show; null leaves the one shown.
    QTest::newRow("name of the team: no question") << "Team Ost" << int(MessageBox::Yes) << 0 << QString();
    QTest::newRow("other name, Yes") << "Paar <Ost>" << int(MessageBox::Yes) << 1 << "Team Ost";
    QTest::newRow("other name, No") << "Paar <Ost>" << int(MessageBox::No) << 1 << QString();
    QTest::newRow("emptied name: no question") << "" << int(MessageBox::No) << 0 << QString();
}

void TestSheetEditSession::teamChoiceAsksAboutTheName()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    Asker asker;
    // The emptied-name row stores the sheet as "Paar" but passes an empty name to loadTeam.
    auto session = open(m_file.addSheet(m_east, { m_anna, m_vera }, 2, 2, 3, 0, name.isEmpty() ? "Paar" : name), asker);
    QCOMPARE(session->edited().team.ID, 0);

    asker.answers = { MessageBox::StandardButton(answer) };
    // The first choice of the team is a change; choosing the same team again is not.
    QVERIFY(session->chooseTeam(m_team));
    QVERIFY(!session->chooseTeam(m_team));
    // loadTeam asks to adopt the team's name only when the given name is non-empty and differs
    // from it.
    const QString shown = session->loadTeam(m_team, true, name);
    QTEST(asker.asked.size(), "boxes");
    if (!asker.asked.isEmpty()) {
        // The old name is HTML-escaped in the question.
        QCOMPARE(asker.asked.last().text,
            QStringLiteral("Wollen Sie den Name des Wertungsbogens an den Teamnamen anpassen?<p>Paar &lt;Ost&gt;<b> "
                           "--> Team Ost</b>"));
        QCOMPARE(asker.asked.last().defaultButton, MessageBox::Yes);
    }
    QTEST(shown, "expected");
    // Only the Yes row returns a name to show; every other row gets a null string.
    QCOMPARE(shown.isNull(), QString(QTest::currentDataTag()) != QLatin1String("other name, Yes"));
    QCOMPARE(session->edited().team.ID, m_team);
    QCOMPARE(session->edited().team.Name, QStringLiteral("Team Ost"));
    // Loading the team keeps the sheet's second athlete.
    QCOMPARE(session->edited().getAthlete(1), m_vera);

    // The same team chosen again asks nothing.
    asker.asked.clear();
    QVERIFY(session->loadTeam(m_team, false, QStringLiteral("anders")).isNull());
    QCOMPARE(asker.asked.size(), 0);
}

void TestSheetEditSession::copyAndMissingSheet()
{
    Asker asker;
    const int id = storeSingles({ "1001a" }, QStringLiteral("Kür Anna Zeller"));
    // A copy starts as a new sheet (ID 0) named with the prefix "Kopie ", and counts as edited
    // because it is not yet in the file.
    auto copy = open(id, asker, true);
    QCOMPARE(copy->stored().ID, 0);
    QCOMPARE(copy->stored().name, QStringLiteral("Kopie Kür Anna Zeller"));
    QCOMPARE(copy->edited().name, QStringLiteral("Kopie Kür Anna Zeller"));
    QVERIFY(copy->isEdited());

    auto stored = open(id, asker);
    QCOMPARE(stored->stored().ID, id);
    QVERIFY(!stored->isEdited());
    stored->edit().setName(QStringLiteral("anders"));
    QVERIFY(stored->isEdited());
    // undo() returns the edited copy to the stored one.
    stored->undo();
    QVERIFY(!stored->isEdited());
    QCOMPARE(stored->edited().name, QStringLiteral("Kür Anna Zeller"));

    // An id not in the file opens as a new, edited sheet, without a question.
    auto missing = open(987654, asker);
    QCOMPARE(missing->stored().ID, 0);
    QVERIFY(missing->isEdited());
    QCOMPARE(asker.asked.size(), 0);
}

void TestSheetEditSession::testReport_data()
{
    QTest::addColumn<bool>("withBook");
    QTest::addColumn<QStringList>("exercises");
    QTest::addColumn<QString>("html");

    const QString ok = QLatin1String(kOkStatus);
    const QString failed = QLatin1String(kFailedStatus);
    const QString untested = QLatin1String(kUntestedStatus);
    // Each section is "<br><b>title</b>", then its status, then each fault line followed by
    // "<br>".
    auto section = [](const QString &title, const QString &status, const QStringList &lines = QStringList()) {
        QString text = QStringLiteral("<br><b>") + title + QStringLiteral("</b>") + status;
        for (const QString &line : lines)
            text += line + QStringLiteral("<br>");
        return text;
    };
    const QString begin = QStringLiteral("<HTML><BODY>");
    const QString end = QStringLiteral("</BODY></HTML>");

    // Two exercises that pass every section give OK throughout.
    QTest::newRow("passing") << true << QStringList { "1001a", "1002a" }
                             << begin + section("Sportler", ok) + section("Jahrgang", ok) + section("Übungen", ok)
            + section("Übergänge", ok) + section("Standdrehungen", ok) + section("Einzeln", ok) + end;
    // The faults are found in the Übungen and Übergänge sections, each line numbered by its
    // section; the other sections still pass.
    QTest::newRow("failing") << true << QStringList { "", "1017b", "1101a", "1101b" }
                             << begin + section("Sportler", ok) + section("Jahrgang", ok)
            + section("Übungen", failed,
                { "02: Übung 1 bis 1 nicht definiert", "02: Übungsgruppe '1101' mehrfach enthalten (3 + 4)",
                    "02: Nr 4: Übung '1101b' nicht im Reglement" })
            + section("Übergänge", failed, { "03: Übung 2 '1017b' --- keine/falsche Folgeübung" })
            + section("Standdrehungen", ok) + section("Einzeln", ok) + end;
    // Without a rule book the Jahrgang section fails and the last three are marked untested, while
    // Sportler and Übungen still pass.
    QTest::newRow("without rule book") << false << QStringList { "1001a" }
                                       << begin + section("Sportler", ok)
            + section("Jahrgang", failed, { "01: no Reglement-Database" }) + section("Übungen", ok)
            + section("Übergänge", untested, { "03: Übergänge nicht getestet --- no Reglement-Database" })
            + section("Standdrehungen", untested, { "04: Standdrehungen nicht getestet --- no Reglement-Database" })
            + section("Einzeln", untested, { "05: Einzeln nicht getestet --- no Reglement-Database" }) + end;
}

void TestSheetEditSession::testReport()
{
    QFETCH(bool, withBook);
    QFETCH(QStringList, exercises);
    // withBook false opens the session with no rule book.
    SheetEditSession session(&m_file.db, withBook ? &m_book : nullptr, storeSingles(exercises), false);
    Asker asker;
    session.setAsker(asker.function());
    QStringList reports;
    session.setReportHook([&reports](const QString &html) { reports << html; });

    session.test();
    // One test() gives one report and asks nothing.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(asker.asked.size(), 0);
    QFETCH(QString, html);
    // Line by line first, so a difference shows where it is.
    QCOMPARE(reports.last().split(QStringLiteral("<br>")), html.split(QStringLiteral("<br>")));
    QCOMPARE(reports.last(), html);
    // testReport() returns the same text as the hook received.
    QCOMPARE(session.testReport(), html);
}

void TestSheetEditSession::saveRefusedByRules()
{
    const int id = storeSingles({ "1001a" });
    Asker asker;
    auto session = open(id, asker);
    QStringList reports;
    session->setReportHook([&reports](const QString &html) { reports << html; });
    // The first exercise missing.
    session->edit().setFigure(0, QString());
    session->edit().setFigure(1, QStringLiteral("1001a"));

    // save() runs the rule test, passes its report to the hook once and refuses with one critical
    // box.
    QCOMPARE(session->save(), SheetEditSession::Refused);
    QCOMPARE(asker.texts(),
        QStringList { "Die Daten konnten nicht gespeichert werden, weil der Wertungsbogen Fehler enthält!" });
    QCOMPARE(asker.asked.last().icon, MessageBox::Critical);
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.last().contains(QStringLiteral("02: Übung 1 bis 1 nicht definiert<br>")));

    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, id));
    // The file still holds the stored exercises, and the session keeps the user's edit.
    QCOMPARE(stored.getFigure(0), QStringLiteral("1001a"));
    QVERIFY(session->isEdited());
}

void TestSheetEditSession::saveRenamedSheet_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("newRow");

    QTest::newRow("Yes stores a new sheet") << int(MessageBox::Yes) << true;
    QTest::newRow("No renames the sheet") << int(MessageBox::No) << false;
}

void TestSheetEditSession::saveRenamedSheet()
{
    QFETCH(int, answer);
    QFETCH(bool, newRow);
    const int id = storeSingles({ "1001a" }, QStringLiteral("Kür <alt>"));
    Asker asker;
    auto session = open(id, asker);
    // A changed name makes save() ask whether to store a new sheet.
    session->edit().setName(QStringLiteral("Kür Anna Zeller neu"));
    const int before = m_file.countRows("starter");

    asker.answers = { MessageBox::StandardButton(answer) };
    QCOMPARE(session->save(), SheetEditSession::Saved);
    QCOMPARE(asker.texts(),
        QStringList { "Sie haben den Namen des Wertungsbogens 'Kür &lt;alt&gt;' geändert.<br><br>Wollen Sie die "
                      "Änderungen <b>als neuen Bogen speichern?</b>" });
    QCOMPARE(asker.asked.last().defaultButton, MessageBox::Yes);
    QVERIFY(!session->isEdited());
    // Yes adds a row and moves the session to its ID; No renames the stored row in place.
    QCOMPARE(m_file.countRows("starter"), before + (newRow ? 1 : 0));
    QCOMPARE(session->stored().ID != id, newRow);

    ACCompetitorData old;
    QVERIFY(m_file.db.getACCompetitorById(old, id));
    // With Yes the old row keeps its name; either way the session's row has the new one.
    QCOMPARE(old.name, newRow ? QStringLiteral("Kür <alt>") : QStringLiteral("Kür Anna Zeller neu"));
    ACCompetitorData shown;
    QVERIFY(m_file.db.getACCompetitorById(shown, session->stored().ID));
    QCOMPARE(shown.name, QStringLiteral("Kür Anna Zeller neu"));
}

void TestSheetEditSession::saveQuestionsOfEntryListSheets_data()
{
    // The rows (stored given, whether it is saved, the answers, the expected question starts and
    // the name afterwards) come from the fixture.
    addEntryListSaveRows();
}

void TestSheetEditSession::saveQuestionsOfEntryListSheets()
{
    QFETCH(int, storedGiven);
    QFETCH(bool, saved);

    int id = 0;
    // Stores the entry-list sheet, reports its id through the reference and returns the import
    // sheet the session is built on.
    const std::unique_ptr<ACCompetitorSheet> importSheet = storeEntryListSheet(id);
    QVERIFY(id > 0);
    Asker asker;
    // Ends before the import sheet, whatever the test's outcome.
    auto session = std::make_unique<SheetEditSession>(importSheet.get());
    session->setAsker(asker.function());
    // The figure table edits the exercises in the session's context.
    session->context().competitor.setFigure(1, QStringLiteral("1002a"));
    // takeFigures() brings the context's exercises into the edited sheet, whose given then reads
    // 320.
    session->takeFigures();
    QCOMPARE(session->edited().given, 320);

    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    for (int answer : answers)
        asker.answers << MessageBox::StandardButton(answer);
    const SheetEditSession::SaveResult result = session->save();
    QCOMPARE(result == SheetEditSession::Saved, saved);
    QStringList starts;
    for (const QString &text : asker.texts())
        starts << text.left(asked.value(starts.size()).size());
    QCOMPARE(starts, asked);
    for (const Question &question : asker.asked)
        QCOMPARE(question.icon, MessageBox::Critical);

    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, id));
    // The file holds 320 only when the save went through; otherwise it keeps the stored value.
    QCOMPARE(stored.given, saved ? 320 : storedGiven);
    // The window shows the proposed name, for the user to save again.
    QTEST(result == SheetEditSession::NameProposed ? session->proposal() : session->edited().name, "nameAfter");
}

void TestSheetEditSession::saveFailsOnReadOnlyFile()
{
    const int id = storeSingles({ "1001a" });
    // A second connection to the same file, opened read-only.
    WertungListeDB readOnly;
    QVERIFY(readOnly.open(m_file.path(), true));
    Asker asker;
    SheetEditSession session(&readOnly, &m_book, id, false);
    session.setAsker(asker.function());
    session.edit().setPbPlace(QStringLiteral("Musterhalle"));
    const ACCompetitorData edited = session.edited();

    announceSqlFailures();
    QCOMPARE(session.save(), SheetEditSession::Refused);
    QCOMPARE(asker.asked.size(), 1);
    QCOMPARE(asker.asked.last().icon, MessageBox::Critical);
    // The file refuses the write before it begins, in the layer's words.
    QCOMPARE(asker.asked.last().text, TuvoDB::errorText(DB_ACCESS_PROTECTED));
    // The refused save leaves the edited copy as it was and the stored copy without the new place.
    QVERIFY(session.edited() == edited);
    QCOMPARE(session.stored().team.bestPlace, QString());
    QVERIFY(session.isEdited());
}

void TestSheetEditSession::saveRefusedByListener()
{
    const int id = storeSingles({ "1001a" });
    Asker asker;
    auto session = open(id, asker);
    session->edit().setPbPlace(QStringLiteral("Musterhalle"));
    const QMetaObject::Connection refusal
        = connect(&m_file.db, &MeldeListeDB::competitorHook, this, [](ACCompetitorData &, bool &ok) { ok = false; });

    const SheetEditSession::SaveResult result = session->save();
    // Disconnected right after the first save, so the second save goes through.
    disconnect(refusal);
    QCOMPARE(result, SheetEditSession::Refused);
    QCOMPARE(asker.texts(), QStringList { "updateStarter (): refused by user" });
    QVERIFY(session->isEdited());

    // Saving can be repeated once the listener agrees.
    asker.asked.clear();
    QCOMPARE(session->save(), SheetEditSession::Saved);
    QCOMPARE(asker.asked.size(), 0);
    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, id));
    QCOMPARE(stored.team.bestPlace, QStringLiteral("Musterhalle"));
}

void TestSheetEditSession::externalChangeReplacesEditedSheet()
{
    const int id = storeSingles({ "1001a" });
    Asker asker;
    auto session = open(id, asker);
    int shown = 0;
    session->setShowHook([&shown] { ++shown; });
    // The database's change signal is wired to the session, so the update below reaches
    // followSheetChange before updateCompetitor returns and the notice is already recorded.
    connect(&m_file.db, &MeldeListeDB::signalStarterChanged, this,
        [&session](int changed) { session->followSheetChange(changed); });
    QVERIFY(!session->isEdited());

    ACCompetitorData elsewhere;
    QVERIFY(m_file.db.getACCompetitorById(elsewhere, id));
    elsewhere.setFigure(1, QStringLiteral("1002a"));
    QVERIFY(m_file.db.updateCompetitor(elsewhere));
    QCOMPARE(asker.texts(), QStringList { "Wertungsbogen NEU aus der Datenbank übernommen !" });
    QCOMPARE(asker.asked.last().icon, MessageBox::Warning);
    // The edited copy takes the outside change, and the window is shown again once.
    QCOMPARE(session->edited().getFigure(1), QStringLiteral("1002a"));
    QCOMPARE(shown, 1);
    // The stored copy stays: the session counts as edited until saved.
    QVERIFY(session->isEdited());
    // Another sheet, or the same one read unchanged, is no change.
    QVERIFY(!session->followSheetChange(id + 1000));
    QVERIFY(!session->followSheetChange(id));

    // Its own save reports no outside change.
    asker.asked.clear();
    // The session's own save also emits the change signal, yet asks nothing and shows nothing.
    QCOMPARE(session->save(), SheetEditSession::Saved);
    QCOMPARE(asker.asked.size(), 0);
    QCOMPARE(shown, 1);
    QVERIFY(!session->isEdited());
    // The fixture's database outlives this test while the lambda refers to the local session, so
    // the connection must end here.
    disconnect(&m_file.db, &MeldeListeDB::signalStarterChanged, this, nullptr);
}

void TestSheetEditSession::externalRemoval_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("removal");

    QTest::newRow("Save stores anew") << int(MessageBox::Save) << int(SheetEditSession::SaveAnew);
    QTest::newRow("Discard closes") << int(MessageBox::Discard) << int(SheetEditSession::Close);
}

void TestSheetEditSession::externalRemoval()
{
    QFETCH(int, answer);
    const int id = storeSingles({ "1001a" });
    Asker asker;
    auto session = open(id, asker);
    session->edit().setPbPlace(QStringLiteral("Musterhalle"));
    // Another sheet's removal is ignored without a question, even while edited.
    QCOMPARE(session->followRemoval(id + 1000), SheetEditSession::Ignored);
    QCOMPARE(asker.asked.size(), 0);

    asker.answers = { MessageBox::StandardButton(answer) };
    QVERIFY(m_file.db.removeStarter(id));
    // Removing the row first makes followRemoval ask the warning question with Discard as default.
    QTEST(int(session->followRemoval(id)), "removal");
    QCOMPARE(asker.asked.size(), 1);
    QVERIFY(asker.asked.last().text.startsWith(QStringLiteral("Der Datensatz wurde in der Datenbank gelöscht!")));
    QCOMPARE(asker.asked.last().buttons, MessageBox::Discard | MessageBox::Save);
    QCOMPARE(asker.asked.last().defaultButton, MessageBox::Discard);
    if (answer == MessageBox::Save) {
        // The values are kept as a new sheet, which the window saves.
        QCOMPARE(session->edited().ID, 0);
        const int before = m_file.countRows("starter");
        QCOMPARE(session->save(), SheetEditSession::Saved);
        QCOMPARE(m_file.countRows("starter"), before + 1);
        QVERIFY(session->stored().ID > 0);
        QVERIFY(!session->isEdited());
        ACCompetitorData stored;
        QVERIFY(m_file.db.getACCompetitorById(stored, session->stored().ID));
        QCOMPARE(stored.team.bestPlace, QStringLiteral("Musterhalle"));
    } else {
        // Dropped: closing has nothing left to ask.
        QVERIFY(!session->isEdited());
    }
}

void TestSheetEditSession::importSessionHandsBackTheStoredSheet_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("not saved") << false;
}

void TestSheetEditSession::importSessionHandsBackTheStoredSheet()
{
    QFETCH(bool, save);
    ACCompetitorData entry = m_file.makeSheet(m_east, { m_anna }, 1, 2, 3, 0, QStringLiteral("Kür Anna Zeller"));
    entry.setFigure(0, QStringLiteral("1001a"));
    // The import sheet holds the entry in memory; the session is built on it rather than on a
    // stored id.
    ACCompetitorSheet importSheet(&m_file.db, entry, &m_book, Competition());
    {
        // The session ends at the brace, before the checks of what it left in the import sheet.
        SheetEditSession session(&importSheet);
        QCOMPARE(session.stored().name, QStringLiteral("Kür Anna Zeller"));
        session.edit().setPbPlace(QStringLiteral("Musterhalle"));
        if (save)
            QCOMPARE(session.save(), SheetEditSession::Saved);
    }
    // The import sheet takes the place and a stored ID only when the session saved.
    QCOMPARE(importSheet.competitor.team.bestPlace, save ? QStringLiteral("Musterhalle") : QString());
    QCOMPARE(importSheet.competitor.ID > 0, save);
}

ZELMO_TEST_MAIN(TestSheetEditSession)
#include "tst_SheetEditSession.moc"
