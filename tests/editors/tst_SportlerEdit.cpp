/*
 * Qt Test cases for the SportlerEdit person editor, each run against a fresh person data file that
 * init opens and cleanup closes through the PersonFile fixture. A test builds Athlete records with
 * athlete(), stores them through the database or store(), then opens an editor on an ID, where 0
 * means a new person. It drives the widgets by object name through field<> and checks the form,
 * editedRecord, storedRecord and the rows left in the sportler table. RecordingResponder captures
 * every message box a test raises, hands out queued answers in order and keeps each request's
 * icon, title, text, buttons and default button, so a test can prove how many boxes came and in
 * which order. initTestCase writes two language packs into a temporary folder once for the whole
 * run, and cleanupTestCase clears the database pointer held by TuvoProps.
 */
#include "ZelmoTest.h"

#include "helper_PersonFixture.h"

#include "helper_InputFixture.h"

#include "DataFile.h"
#include "ModalDriver.h"
#include "RichTextShown.h"
#include "SqlFailures.h"
#include "competition/ACTeamData.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"
#include "editors/EmailEdit.h"
#include "editors/LanguageSelector.h"
#include "editors/NationSelector.h"
#include "editors/SportlerEdit.h"
#include "editors/VereinSelector.h"
#include "helper_EditorWindow.h"
#include "widgets/HelpViewer.h"
#include "widgets/IconTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Expected window title, and also the title of each box the editor raises itself; boxes from the
// duplicate search carry other titles.
const QString title = QStringLiteral("ViLo2008-Qt Person");
// Text of the box that offers to join a typed person with a stored one; it is the second box in
// the join tests, after the box from the duplicate search.
const QString joinQuestion = QStringLiteral("Sind die Sportler identisch und können zusammengeführt werden ?");
// Warning text shown when the values read back after a save differ from the values on the form.
const QString reloaded = QStringLiteral("Sportlerdaten NEU aus der Datenbank übernommen !");

} // namespace

// Lets Athlete be a QTest column type and be fetched with QFETCH in checkInput.
Q_DECLARE_METATYPE(Athlete)

class TestSportlerEdit : public QObject, private PersonFile
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function, so each test starts on an
    // empty person file and ends with it closed.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void showsTheStoredPerson();
    // Each _data function fills rows that Qt Test feeds one at a time into the test function of
    // the same name.
    void namesFromTheFileShownAsText_data();
    void namesFromTheFileShownAsText();
    void showingIsNoChange_data();
    void showingIsNoChange();
    void checkInput_data();
    void checkInput();
    void savesANewPersonTypedIn();
    void samePersonIsJoinedWithTheStoredOne_data();
    void samePersonIsJoinedWithTheStoredOne();
    void similarPersonConfirmedByTheUser_data();
    void similarPersonConfirmedByTheUser();
    void editedPersonJoinsASmallerDuplicate();
    void joinRefusedWhileATeamHoldsThePerson();
    void importRecordFailingTheCheckAsksAtOnce();
    void importRunsModally();
    void enterMovesTheFocus();
    void editNextLeavesTheImportRecord();
    void cleanedTextComesBackWithAWarning();
    void removalInTheDatabase_data();
    void removalInTheDatabase();
    void editNextAsksFirst_data();
    void editNextAsksFirst();
    void functionChangeDropsTheContactBit();
    void licenceLosesItsBlanks();
    void importedLicenceCanBeCorrected_data();
    void importedLicenceCanBeCorrected();
    void invalidBirthDateStaysInvalid();
    void genderZeroChecksNoButton();
    void newPersonTakesTheDefaultClub();
    void choosingAClub();
    void openOrRaise();
    void copyMakesANewPerson();
    void swapAndUndo();
    void failedWriteShowsTheDatabaseError();
    void functionPicturesFollowTheIconTable();
    void formAsTheUserSeesIt();

private:
    // Ordered by ID, so the list follows insertion order and a test can compare it with a fixed
    // list.
    QStringList surnamesInFile()
    {
        return m_file->column(QStringLiteral("SELECT Nachname FROM sportler ORDER BY ID;"));
    }
    // Builds the editor directly, without the open-or-raise lookup of openEditor; the false in
    // fourth place is the flag that copyMakesANewPerson sets to true through openEditor, and
    // defaultClub 0 leaves the choice of club to the editor.
    SportlerEdit *open(int id, int defaultClub = 0)
    {
        return new SportlerEdit(&m_file->db, nullptr, id, false, defaultClub);
    }

    // Holds the language packs; it must live as long as the test object because the registry scans
    // this folder in initTestCase.
    QTemporaryDir m_packs;
};

void TestSportlerEdit::initTestCase()
{
    // Both packs are written before scanFolder runs, so the language selector in every editor of
    // this run can list them.
    QVERIFY(m_packs.isValid());
    const QDir root(m_packs.path());
    QVERIFY(writeLanguagePack(root, QStringLiteral("DE"), "Deutsch"));
    QVERIFY(writeLanguagePack(root, QStringLiteral("GB"), "English"));
    LanguageRegistry::instance().scanFolder(m_packs.path());
}

void TestSportlerEdit::init()
{
    // Each test gets its own file, so row counts and IDs never carry over between tests.
    openPersonFile();
}

void TestSportlerEdit::cleanup()
{
    // settle runs while the file is still open, so anything a test left pending finishes before
    // closePersonFile.
    settle();
    closePersonFile();
}

void TestSportlerEdit::cleanupTestCase()
{
    // Clears the database held by TuvoProps once all tests are done, so it keeps no pointer to a
    // file that is already closed.
    TuvoProps::instance()->setDB(nullptr);
}

void TestSportlerEdit::showsTheStoredPerson()
{
    // Birth date, gender and licence come from the athlete() helper; the checks below show those
    // defaults as 12 April 2010, female and 10012345678.
    Athlete stored = athlete(
        QStringLiteral("Anna"), QStringLiteral("Berg"), m_beispiel, ATTRIBUTE_ATHLETE | ATTRIBUTE_RESPONSIBLE);
    stored.setStr(QStringLiteral("Hauptstr. 5"));
    stored.setPLZ(QStringLiteral("12345"));
    stored.setOrt(QStringLiteral("Musterstadt"));
    stored.setTel(QStringLiteral("0123 456"));
    stored.setEmail(QStringLiteral("anna@berg.de"));
    stored.setPOC(QStringLiteral("Eva Berg"));
    stored.setEmergencyPhone(QStringLiteral("0170 1"));
    stored.setLanguage(QStringLiteral("English"));
    stored.setNation(QStringLiteral("AUT"));
    // insertAthlete returns the new row's ID, and a value above 0 means the insert worked.
    const int id = m_file->db.insertAthlete(stored);
    QVERIFY(id > 0);

    EditorGuard editor(open(id));
    QCOMPARE(editor->windowTitle(), title);
    QCOMPARE(editor->getID(), id);
    QCOMPARE(field<QLineEdit>(editor.editor, "vorname")->text(), QStringLiteral("Anna"));
    QCOMPARE(field<QLineEdit>(editor.editor, "nachname")->text(), QStringLiteral("Berg"));
    QCOMPARE(field<QDateEdit>(editor.editor, "birthDate")->date(), QDate(2010, 4, 12));
    QVERIFY(field<QRadioButton>(editor.editor, "female")->isChecked());
    QVERIFY(!field<QRadioButton>(editor.editor, "male")->isChecked());
    // The club selector is checked by the club ID it holds, not by the text it shows.
    QCOMPARE(field<VereinSelector>(editor.editor, "verein")->currentClub().ID, m_beispiel);
    QCOMPARE(field<NationSelector>(editor.editor, "nation")->currentText(), QStringLiteral("AUT"));
    QCOMPARE(field<LanguageSelector>(editor.editor, "language")->currentText(), QStringLiteral("English"));
    QCOMPARE(field<QLineEdit>(editor.editor, "lizense")->text(), QStringLiteral("10012345678"));
    QVERIFY(field<QCheckBox>(editor.editor, "athlete")->isChecked());
    QVERIFY(!field<QCheckBox>(editor.editor, "commissaire")->isChecked());
    QVERIFY(field<QCheckBox>(editor.editor, "responsible")->isChecked());
    QCOMPARE(field<QLineEdit>(editor.editor, "poc")->text(), QStringLiteral("Eva Berg"));
    QCOMPARE(field<QLineEdit>(editor.editor, "emergencyPhone")->text(), QStringLiteral("0170 1"));
    QCOMPARE(field<QLineEdit>(editor.editor, "str")->text(), QStringLiteral("Hauptstr. 5"));
    QCOMPARE(field<QLineEdit>(editor.editor, "plz")->text(), QStringLiteral("12345"));
    QCOMPARE(field<QLineEdit>(editor.editor, "ort")->text(), QStringLiteral("Musterstadt"));
    QCOMPARE(field<QLineEdit>(editor.editor, "tel")->text(), QStringLiteral("0123 456"));
    QCOMPARE(field<EmailEdit>(editor.editor, "email")->text(), QStringLiteral("anna@berg.de"));
    // The licence input takes at most 11 characters, the length of a full UCI-ID;
    // licenceLosesItsBlanks relies on this limit.
    QCOMPARE(field<QLineEdit>(editor.editor, "lizense")->maxLength(), 11);
    // Help, Save and Close, and the button for the next person; no undo, test or print button.
    QVERIFY(field<QPushButton>(editor.editor, "help"));
    QVERIFY(field<QPushButton>(editor.editor, "save"));
    QVERIFY(field<QPushButton>(editor.editor, "close"));
    QCOMPARE(field<QPushButton>(editor.editor, "editNext")->text(), QStringLiteral("Neu"));
    // Absent buttons are looked up with findChild, which returns null when no child has that name.
    QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("discard")));
    QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("print")));
}

void TestSportlerEdit::namesFromTheFileShownAsText_data()
{
    QTest::addColumn<QString>("name");
    // hostileNames yields pairs of a row label and the name to store.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestSportlerEdit::namesFromTheFileShownAsText()
{
    QFETCH(QString, name);
    // A club of the same name is added so the club combo box also has to show the text.
    const int club = m_file->addClub(name);
    Athlete stored = athlete(name, name, club);
    stored.setStr(name);
    stored.setOrt(name);
    stored.setPOC(name);
    const int id = m_file->db.insertAthlete(stored);
    QVERIFY(club > 0 && id > 0);

    EditorGuard editor(open(id));
    // The data file keeps names as its text cleaning leaves them.
    const QString shown = sqlSafe(name);
    // The same cleaned value is expected in every line edit that shows text from the file.
    for (const char *input : { "vorname", "nachname", "str", "ort", "poc" })
        QCOMPARE(field<QLineEdit>(editor.editor, input)->text(), shown);
    QCOMPARE(field<VereinSelector>(editor.editor, "verein")->currentClub().ID, club);
    QCOMPARE(field<VereinSelector>(editor.editor, "verein")->findChild<QComboBox *>()->currentText(), shown);
    // namesReadAsMarkup returns the places where the shown text was read as rich text; an empty
    // list means none was.
    QCOMPARE(namesReadAsMarkup(editor.editor, shown), QStringList());
}

void TestSportlerEdit::showingIsNoChange_data()
{
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<bool>("withBirthDate");
    QTest::addColumn<int>("gender");
    // Rows cover gender 2, 1 and 0, with and without a birth date, and combined attribute bits, so
    // the loading of each kind of value is checked.
    QTest::newRow("athlete") << quint32(ATTRIBUTE_ATHLETE) << true << 2;
    QTest::newRow("club contact and judge") << quint32(ATTRIBUTE_COMMISSAIRE | ATTRIBUTE_CONTACT) << true << 1;
    QTest::newRow("responsible without birth date or gender") << quint32(ATTRIBUTE_RESPONSIBLE) << false << 0;
}

void TestSportlerEdit::showingIsNoChange()
{
    QFETCH(quint32, attributes);
    QFETCH(bool, withBirthDate);
    QFETCH(int, gender);
    Athlete stored = athlete(QStringLiteral("Carl"), QStringLiteral("Dorn"), m_musterstadt, attributes);
    stored.setEmail(QStringLiteral("carl@dorn.de"));
    if (!withBirthDate)
        stored.birthDate = QDate();
    // The int column is turned into the enum the record uses; 0 is kept as is and means no gender.
    stored.gender = Geschlecht(gender);
    const int id = m_file->db.insertAthlete(stored);
    QVERIFY(id > 0);
    EditorGuard editor(open(id));
    // Filling the form from a stored record must not mark it as edited, not even with an invalid
    // birth date or gender 0.
    QVERIFY(!editor->isEdited());
    // The attribute bits come back exactly as stored, including combinations such as commissaire
    // with contact.
    QCOMPARE(editor->editedRecord().Attributes, attributes);
    // Closing an unchanged person asks nothing (the box guard would fail the test).
    QVERIFY(editor->close());
    settle();
    // After settle the guard's pointer is null, so the editor deleted itself on close.
    QVERIFY(!editor.editor);
}

void TestSportlerEdit::checkInput_data()
{
    // Each row gives the person to check, whether the file used has clubs, and the expected fault
    // text, which is empty for a person without faults.
    QTest::addColumn<Athlete>("person");
    QTest::addColumn<bool>("withClubs");
    QTest::addColumn<QString>("faults");

    // Every fault line is the session's; the editor shows them in its own box.
    const Athlete complete = athlete(QStringLiteral("Ida"), QStringLiteral("Kern"), 0);
    QTest::newRow("complete athlete") << complete << true << QString();
    // Missing surname, a short licence and a file without clubs give three fault lines, each
    // ending in <br>, in the order name, club, licence.
    Athlete everything = complete;
    everything.setNachname(QString());
    everything.Lizense = QStringLiteral("1001");
    QTest::newRow("two faults")
        << everything << false
        << QStringLiteral("Der Sportler MUSS einen Namen und Vornamen haben!<br>Der Sportler MUSS einem Verein "
                          "zugeordnet sein!<br>Der Sportler hat keine gültige UCI-ID!<br>");
}

void TestSportlerEdit::checkInput()
{
    QFETCH(Athlete, person);
    QFETCH(bool, withClubs);
    QFETCH(QString, faults);
    DataFile empty;
    AddressDB *db = fileForCheck(person, withClubs, empty);
    EditorGuard editor(new SportlerEdit(db, nullptr, 0, false, 0));
    editor->setImportRecord(&person);
    // checkInput is true exactly when the fault text is empty.
    QCOMPARE(editor->checkInput(), faults.isEmpty());
    QCOMPARE(editor->faultText(), faults);
    // A duplicate ID of -1 means no stored person matched.
    QCOMPARE(editor->duplicateID(), -1);
    QCOMPARE(editor->editedRecord().Verein, withClubs ? m_beispiel : 0);

    // Saving shows the same faults in one critical box and writes nothing.
    if (!faults.isEmpty()) {
        // Rows are counted in both files because the editor writes into whichever of the two
        // fileForCheck chose.
        const int before = m_file->countRows("sportler") + empty.countRows("sportler");
        RecordingResponder boxes;
        // A failed check makes save return false before anything is written, and the form stays
        // edited.
        QVERIFY(!editor->save());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        QCOMPARE(boxes.last().title, title);
        QCOMPARE(boxes.last().text, faults);
        QCOMPARE(m_file->countRows("sportler") + empty.countRows("sportler"), before);
        QVERIFY(editor->isEdited());
    }
    delete editor.editor.data();
}

void TestSportlerEdit::savesANewPersonTypedIn()
{
    EditorGuard editor(open(0));
    // The window is shown and exposed so the key clicks below reach its widgets.
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.editor));
    // The club is chosen first because choosing it also sets the nation checked below.
    field<VereinSelector>(editor.editor, "verein")->setCurrentClub(m_musterstadt);
    // Leading, trailing and doubled blanks are typed here; the stored first name has single inner
    // blanks and none at the ends.
    QTest::keyClicks(field<QLineEdit>(editor.editor, "vorname"), QStringLiteral("  Lena  Maria "));
    QTest::keyClicks(field<QLineEdit>(editor.editor, "nachname"), QStringLiteral("Roth"));
    field<QDateEdit>(editor.editor, "birthDate")->setDate(QDate(2012, 7, 3));
    field<QRadioButton>(editor.editor, "female")->click();
    QTest::keyClicks(field<QLineEdit>(editor.editor, "lizense"), QStringLiteral("10098765432"));
    field<QCheckBox>(editor.editor, "athlete")->click();
    QTest::keyClicks(field<EmailEdit>(editor.editor, "email"), QStringLiteral("lena@roth.de"));
    // The club's nation came with the club.
    QCOMPARE(field<NationSelector>(editor.editor, "nation")->currentText(), QStringLiteral("GER"));
    QVERIFY(editor->isEdited());

    field<QPushButton>(editor.editor, "save")->click();
    const int id = editor->getID();
    QVERIFY(id > 0);
    // A successful save makes the stored record the new baseline, so the form is no longer edited.
    QVERIFY(!editor->isEdited());
    Athlete stored;
    QVERIFY(m_file->db.getPerson(stored, id));
    QCOMPARE(stored.Vorname, QStringLiteral("Lena Maria"));
    QCOMPARE(stored.Nachname, QStringLiteral("Roth"));
    QCOMPARE(stored.birthDate, QDate(2012, 7, 3));
    QCOMPARE(int(stored.gender), 2);
    QCOMPARE(stored.Lizense, QStringLiteral("10098765432"));
    QCOMPARE(stored.Verein, m_musterstadt);
    QCOMPARE(stored.Nation, QStringLiteral("GER"));
    QCOMPARE(stored.Email, QStringLiteral("lena@roth.de"));
    QCOMPARE(stored.Attributes, quint32(ATTRIBUTE_ATHLETE));
    // The whole stored record equals the edited one, so no field on the form differs from the
    // database.
    QCOMPARE(stored, editor->editedRecord());
}

void TestSportlerEdit::samePersonIsJoinedWithTheStoredOne_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes: the stored person") << int(MessageBox::Yes);
    QTest::newRow("No: nothing written") << int(MessageBox::No);
}

void TestSportlerEdit::samePersonIsJoinedWithTheStoredOne()
{
    QFETCH(int, answer);
    Athlete stored = athlete(QStringLiteral("Mia"), QStringLiteral("Sand"), m_beispiel);
    stored.setTel(QStringLiteral("111"));
    const int id = m_file->db.insertAthlete(stored);
    QVERIFY(id > 0);

    // Same names, club and helper defaults as the stored person, so the duplicate search matches;
    // only the phone number differs.
    Athlete typed = athlete(QStringLiteral("Mia"), QStringLiteral("Sand"), m_beispiel);
    typed.setTel(QStringLiteral("999"));
    EditorGuard editor(open(0));
    editor->setImportRecord(&typed);
    RecordingResponder boxes;
    // Answers are used in order: Ok for the box listing the match, then the tested answer for the
    // join question.
    boxes.answer({ MessageBox::Ok, MessageBox::StandardButton(answer) });
    const bool saved = editor->save();
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.requests.at(0).title, QStringLiteral("findSame"));
    QVERIFY(boxes.requests.at(0).text.contains(QStringLiteral("Mia")));
    QCOMPARE(boxes.requests.at(1).title, title);
    QCOMPARE(boxes.requests.at(1).text, joinQuestion);
    // The join question defaults to No, so pressing Return alone never joins.
    QCOMPARE(boxes.requests.at(1).defaultButton, MessageBox::No);
    QCOMPARE(editor->duplicateID(), id);
    // Either way there is one row: a join writes no new person, and No writes nothing at all.
    QCOMPARE(m_file->countRows("sportler"), 1);
    if (answer == MessageBox::Yes) {
        QVERIFY(saved);
        // The stored values win over the typed ones; the import record learns the ID.
        QCOMPARE(editor->getID(), id);
        QCOMPARE(field<QLineEdit>(editor.editor, "tel")->text(), QStringLiteral("111"));
        QVERIFY(!editor->isEdited());
        // The import record passed in gets the stored ID and the stored values, not the typed
        // ones.
        QCOMPARE(typed.ID, id);
        QCOMPARE(typed.Tel, QStringLiteral("111"));
    } else {
        QVERIFY(!saved);
        QCOMPARE(editor->getID(), 0);
        QCOMPARE(typed.ID, 0);
        QCOMPARE(field<QLineEdit>(editor.editor, "tel")->text(), QStringLiteral("999"));
    }
}

void TestSportlerEdit::similarPersonConfirmedByTheUser_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed: joined") << true;
    QTest::newRow("declined: a person of its own") << false;
}

void TestSportlerEdit::similarPersonConfirmedByTheUser()
{
    QFETCH(bool, confirmed);
    // The surnames differ by one letter, so this is no exact match but a similar one, and the
    // first box has another title.
    const int id = store(athlete(QStringLiteral("Jonas"), QStringLiteral("Weber"), m_beispiel));
    Athlete typed = athlete(QStringLiteral("Jonas"), QStringLiteral("Webber"), m_beispiel);
    EditorGuard editor(open(0));
    editor->setImportRecord(&typed);
    RecordingResponder boxes;
    // Confirming needs two Yes answers, one for the similar person and one for the join; declining
    // needs a single No, after which no join question comes.
    if (confirmed)
        boxes.answer({ MessageBox::Yes, MessageBox::Yes });
    else
        boxes.answer({ MessageBox::No });
    QVERIFY(editor->save());
    QCOMPARE(boxes.requests.at(0).title, QStringLiteral("findSimilar"));
    if (confirmed) {
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests.at(1).text, joinQuestion);
        QCOMPARE(editor->getID(), id);
        QCOMPARE(editor->editedRecord().Nachname, QStringLiteral("Weber"));
        QCOMPARE(m_file->countRows("sportler"), 1);
    } else {
        QCOMPARE(boxes.count(), 1);
        // A declined match saves a person of its own, whose ID is above the stored one.
        QVERIFY(editor->getID() > id);
        QCOMPARE(m_file->countRows("sportler"), 2);
    }
}

void TestSportlerEdit::editedPersonJoinsASmallerDuplicate()
{
    const int kept = store(athlete(QStringLiteral("Jonas"), QStringLiteral("Weber"), m_beispiel));
    Athlete typo = athlete(QStringLiteral("Jonas"), QStringLiteral("Webber"), m_beispiel);
    typo.birthDate = QDate(2011, 1, 1);
    // The twin has the later, larger ID and a different birth date, and the start sheet below
    // refers to it.
    const int twin = m_file->db.insertAthlete(typo);
    QVERIFY(kept > 0 && twin > kept);
    const int sheet = m_file->addSheet(m_beispiel, { twin });
    QVERIFY(sheet > 0);

    EditorGuard editor(open(twin));
    QLineEdit *surname = field<QLineEdit>(editor.editor, "nachname");
    surname->selectAll();
    // selectAll first so typing replaces the surname instead of adding to it.
    QTest::keyClicks(surname, QStringLiteral("Weber"));
    // A third birth date, so the edited person matches the kept one only by name and club, not in
    // every field.
    field<QDateEdit>(editor.editor, "birthDate")->setDate(QDate(2010, 6, 1));
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Ok, MessageBox::Yes });
    // The removal of the edited ID during the join asks nothing: the box guard would fail otherwise.
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.requests.at(1).text, joinQuestion);
    // The editor moves to the smaller ID and shows the kept person's stored birth date, not the
    // one typed.
    QCOMPARE(editor->getID(), kept);
    QVERIFY(!editor->isEdited());
    QCOMPARE(field<QDateEdit>(editor.editor, "birthDate")->date(), QDate(2010, 4, 12));
    // The twin's row is gone, and the start sheet's first slot now points at the kept ID.
    QCOMPARE(m_file->column(QStringLiteral("SELECT ID FROM sportler;")), QStringList { QString::number(kept) });
    QCOMPARE(m_file->column(QStringLiteral("SELECT s0 FROM starter WHERE ID = %1;").arg(sheet)),
        QStringList { QString::number(kept) });
}

void TestSportlerEdit::joinRefusedWhileATeamHoldsThePerson()
{
    const int kept = store(athlete(QStringLiteral("Jonas"), QStringLiteral("Weber"), m_beispiel));
    const int twin = store(athlete(QStringLiteral("Jonas"), QStringLiteral("Webber"), m_beispiel));
    // A team of discipline 1 holds the twin, which blocks removing the twin's row during the join.
    ACTeamData team;
    team.diszi = 1;
    team.addAthlete(twin);
    team.setName(QStringLiteral("Jonas W."));
    QVERIFY(m_file->db.insertTeam(team) > 0);

    EditorGuard editor(open(twin));
    QLineEdit *surname = field<QLineEdit>(editor.editor, "nachname");
    surname->selectAll();
    QTest::keyClicks(surname, QStringLiteral("Weber"));
    RecordingResponder boxes;
    // The third Ok acknowledges the warning about the team.
    boxes.answer({ MessageBox::Ok, MessageBox::Yes, MessageBox::Ok });
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes.requests.at(2).icon, MessageBox::Warning);
    QCOMPARE(boxes.requests.at(2).title, title);
    QCOMPARE(boxes.requests.at(2).text, QStringLiteral("Der Sportler ist noch in Teams enthalten!"));
    // The editor still moves to the kept person, but the twin's row stays because the team uses
    // it, so both rows remain.
    QCOMPARE(editor->getID(), kept);
    QCOMPARE(m_file->countRows("sportler"), 2);
}

void TestSportlerEdit::importRecordFailingTheCheckAsksAtOnce()
{
    Athlete imported = athlete(QStringLiteral("Tom"), QStringLiteral("Vogel"), m_beispiel);
    // A licence that fails the UCI-ID check, so the check fails as soon as the import opens.
    imported.Lizense = QStringLiteral("GER 12");
    RecordingResponder boxes;
    // openForImport runs the check before it returns, so the box has already been counted on the
    // next line.
    EditorGuard editor(SportlerEdit::openForImport(&m_file->db, &imported));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Der Sportler hat keine gültige UCI-ID!<br>"));
    // Nothing is saved while the check fails: the ID stays 0 and the table stays empty.
    QCOMPARE(imported.ID, 0);
    QCOMPARE(m_file->countRows("sportler"), 0);

    // The user mends the licence and saves: the import record carries the new ID and the saved values.
    QLineEdit *licence = field<QLineEdit>(editor.editor, "lizense");
    // clear then setText replaces the whole licence in the input, and the edited record follows
    // it.
    licence->clear();
    licence->setText(QStringLiteral("10011122233"));
    QVERIFY(editor->save());
    QVERIFY(imported.ID > 0);
    QCOMPARE(imported.ID, editor->getID());
    QCOMPARE(imported.Lizense, QStringLiteral("10011122233"));
    QCOMPARE(m_file->countRows("sportler"), 1);

    // A complete record opens without a box.
    Athlete complete = athlete(QStringLiteral("Ute"), QStringLiteral("Zahn"), m_beispiel);
    EditorGuard quiet(SportlerEdit::openForImport(&m_file->db, &complete));
    // The count is still 1 from the first import, so opening a complete record added no box.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(complete.ID, 0);
    QCOMPARE(quiet->editedRecord().Nachname, QStringLiteral("Zahn"));
}

void TestSportlerEdit::enterMovesTheFocus()
{
    // As in the club editor: Return moves the focus around the whole form of an imported person and presses nothing.
    if (HelpViewer *help = HelpViewer::existing())
        help->hide();
    RecordingResponder boxes;
    const auto helpShown = [] { return HelpViewer::existing() && HelpViewer::existing()->isVisible(); };
    Athlete imported = athlete(QStringLiteral("Paul"), QStringLiteral("Vogel"), m_beispiel);
    // Not guarded: exec runs the dialog modally and the ModalDriver callback below acts on it
    // inside that loop.
    SportlerEdit *editor = SportlerEdit::openForImport(&m_file->db, &imported);
    ReturnWalk walk;
    ModalDriver driver;
    driver.then([&](QWidget *dialog) {
        // walkWithReturn presses Return from widget to widget and stops early once a box or the
        // help viewer appears.
        walk = walkWithReturn(dialog, [&] { return boxes.count() > 0 || helpShown(); });
        // Hiding the dialog ends exec, so the test goes on.
        dialog->hide();
    });
    editor->exec();
    QCOMPARE(driver.handled(), 1);
    // cameBack is true when the focus got back to its start; walk.text() gives the steps taken if
    // the check fails.
    QVERIFY2(walk.cameBack, qPrintable(walk.text()));
    QVERIFY2(walk.steps.contains(QStringLiteral("QPushButton help")), qPrintable(walk.text()));
    QVERIFY2(walk.steps.contains(QStringLiteral("QPushButton editNext")), qPrintable(walk.text()));
    QVERIFY(!helpShown());
    QCOMPARE(boxes.count(), 0);
}

void TestSportlerEdit::importRunsModally()
{
    // An empty surname makes the check fail at once, which gives exactly one box before exec.
    Athlete imported = athlete(QStringLiteral("Paul"), QString(), m_beispiel);
    RecordingResponder boxes;
    SportlerEdit *editor = SportlerEdit::openForImport(&m_file->db, &imported);
    QCOMPARE(boxes.count(), 1);
    ModalDriver driver;
    driver.then([](QWidget *dialog) {
        // Inside the modal loop the surname is typed, then save and close are pressed, so exec
        // returns only after the person was written.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("nachname")), QStringLiteral("Ulm"));
        dialog->findChild<QPushButton *>(QStringLiteral("save"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("close"))->click();
    });
    // QPointer becomes null once the editor is deleted, which shows that closing the modal import
    // also destroyed it.
    QPointer<SportlerEdit> watch(editor);
    editor->exec();
    QCOMPARE(driver.handled(), 1);
    // One modal window came, the editor itself, and the count of 1 below shows that no box came
    // after the first one.
    QCOMPARE(driver.titles, QStringList { title });
    QCOMPARE(boxes.count(), 1);
    QVERIFY(imported.ID > 0);
    QCOMPARE(imported.Nachname, QStringLiteral("Ulm"));
    settle();
    QVERIFY(!watch);
}

void TestSportlerEdit::editNextLeavesTheImportRecord()
{
    Athlete imported = athlete(QStringLiteral("Anna"), QStringLiteral("Ast"), m_musterstadt);
    RecordingResponder boxes;
    EditorGuard editor(SportlerEdit::openForImport(&m_file->db, &imported));
    // recordAdded fires once for each new row, with the new ID as its first argument.
    QSignalSpy added(editor.editor, &SportlerEdit::recordAdded);
    field<QPushButton>(editor.editor, "save")->click();
    const int anna = imported.ID;
    QVERIFY(anna > 0);

    // A second person typed in the same window after "Neu", of another gender.
    field<QPushButton>(editor.editor, "editNext")->click();
    QTest::keyClicks(field<QLineEdit>(editor.editor, "vorname"), QStringLiteral("Bernd"));
    QTest::keyClicks(field<QLineEdit>(editor.editor, "nachname"), QStringLiteral("Birke"));
    field<QDateEdit>(editor.editor, "birthDate")->setDate(QDate(2011, 2, 3));
    field<QRadioButton>(editor.editor, "male")->click();
    QTest::keyClicks(field<QLineEdit>(editor.editor, "lizense"), QStringLiteral("10098765432"));
    field<QCheckBox>(editor.editor, "athlete")->click();
    field<QPushButton>(editor.editor, "save")->click();
    const int bernd = editor->getID();
    // The club's nation, still shown from the person before, is the new person's too.
    QCOMPARE(boxes.count(), 0);
    QVERIFY(bernd > 0 && bernd != anna);

    // The import goes on with the person it handed over, as the user saved it.
    QCOMPARE(imported.ID, anna);
    QCOMPARE(imported.Nachname, QStringLiteral("Ast"));
    QCOMPARE(int(imported.gender), 2);
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.at(0).at(0).toInt(), anna);
    QCOMPARE(added.at(1).at(0).toInt(), bernd);
    QCOMPARE(surnamesInFile(), QStringList({ "Ast", "Birke" }));

    // Saving the second person again is an update, not a new person.
    QTest::keyClicks(field<QLineEdit>(editor.editor, "tel"), QStringLiteral("42"));
    field<QPushButton>(editor.editor, "save")->click();
    QCOMPARE(added.size(), 2);
    QCOMPARE(imported.Tel, QString());
}

void TestSportlerEdit::cleanedTextComesBackWithAWarning()
{
    Athlete person = athlete(QStringLiteral("Rita"), QStringLiteral("Ost"), m_beispiel);
    EditorGuard editor(open(0));
    editor->setImportRecord(&person);
    QLineEdit *street = field<QLineEdit>(editor.editor, "str");
    // Typed text with & and ; is changed by the database on saving; here it comes back as + and a
    // comma.
    QTest::keyClicks(street, QStringLiteral("Weg 1 & 2; Hof"));
    RecordingResponder boxes;
    // The save succeeds, but since the text read back differs from the typed text, a warning is
    // shown and the form and the import record take the cleaned text.
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().text, reloaded);
    QCOMPARE(street->text(), QStringLiteral("Weg 1 + 2, Hof"));
    QVERIFY(!editor->isEdited());
    QCOMPARE(person.Str, QStringLiteral("Weg 1 + 2, Hof"));

    // A save that the database returns unchanged shows nothing.
    QTest::keyClicks(field<QLineEdit>(editor.editor, "ort"), QStringLiteral("Nord"));
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 1);
}

void TestSportlerEdit::removalInTheDatabase_data()
{
    QTest::addColumn<int>("answer");
    // Save keeps the window with a fresh row; Discard closes it.
    QTest::newRow("Save: a new record") << int(MessageBox::Save);
    QTest::newRow("Discard: the window closes") << int(MessageBox::Discard);
}

void TestSportlerEdit::removalInTheDatabase()
{
    QFETCH(int, answer);
    const int id = store(athlete(QStringLiteral("Olga"), QStringLiteral("Pohl"), m_beispiel));
    EditorGuard editor(open(id));
    editor->show();
    // A local change, so there are values worth asking about once the row disappears.
    QTest::keyClicks(field<QLineEdit>(editor.editor, "ort"), QStringLiteral("Sued"));
    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    // The row is removed behind the editor's back; the editor asks at once, before removeSportler
    // returns to the test.
    QVERIFY(m_file->db.removeSportler(id));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().text,
        QStringLiteral("Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier "
                       "angezeigten/eingegebenen Werten passieren? "));
    // Discard is the default, so Return alone drops the shown values.
    QCOMPARE(boxes.last().defaultButton, MessageBox::Discard);
    // settle lets the chosen action finish, whether that is writing the new row or closing the
    // window.
    settle();
    if (answer == MessageBox::Save) {
        QVERIFY(editor.editor);
        // A new row: the file may give it the freed ID again.
        const int newId = editor->getID();
        QVERIFY(newId > 0);
        QCOMPARE(m_file->countRows("sportler"), 1);
        Athlete stored;
        QVERIFY(m_file->db.getPerson(stored, newId));
        QCOMPARE(stored.Ort, QStringLiteral("Sued"));
        QVERIFY(!editor->isEdited());
    } else {
        // Closed without asking whether to save.
        QVERIFY(!editor.editor);
        QCOMPARE(m_file->countRows("sportler"), 0);
    }
    // Still one box: neither answer raised a second question.
    QCOMPARE(boxes.count(), 1);
}

void TestSportlerEdit::editNextAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Abort keeps the person") << int(MessageBox::Abort);
    QTest::newRow("Discard shows an empty person") << int(MessageBox::Discard);
}

void TestSportlerEdit::editNextAsksFirst()
{
    QFETCH(int, answer);
    const int id = store(athlete(QStringLiteral("Kai"), QStringLiteral("Lenz"), m_beispiel));
    EditorGuard editor(open(id));
    // The phone change makes the form edited, so the button for the next person must ask first.
    QTest::keyClicks(field<QLineEdit>(editor.editor, "tel"), QStringLiteral("42"));
    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    field<QPushButton>(editor.editor, "editNext")->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, title);
    // Save, Discard and Abort are offered; Abort keeps everything as it was.
    QCOMPARE(boxes.last().buttons, MessageBox::Save | MessageBox::Discard | MessageBox::Abort);
    if (answer == MessageBox::Abort) {
        QCOMPARE(editor->getID(), id);
        QCOMPARE(field<QLineEdit>(editor.editor, "tel")->text(), QStringLiteral("42"));
        QVERIFY(editor->isEdited());
    } else {
        // Discard gives an empty new person: ID 0, empty fields, no attribute box checked, and a
        // stored record with ID 0.
        QCOMPARE(editor->getID(), 0);
        QVERIFY(field<QLineEdit>(editor.editor, "vorname")->text().isEmpty());
        QVERIFY(field<QLineEdit>(editor.editor, "tel")->text().isEmpty());
        QVERIFY(!field<QCheckBox>(editor.editor, "athlete")->isChecked());
        QCOMPARE(editor->storedRecord().ID, 0);
        // The club shown stays for the next person of the same club.
        QCOMPARE(editor->editedRecord().Verein, m_beispiel);
    }
    // Neither answer wrote the typed phone number to the database.
    Athlete stored;
    QVERIFY(m_file->db.getPerson(stored, id));
    QVERIFY(stored.Tel.isEmpty());
}

void TestSportlerEdit::functionChangeDropsTheContactBit()
{
    Athlete contact
        = athlete(QStringLiteral("Udo"), QStringLiteral("Graf"), m_beispiel, ATTRIBUTE_ATHLETE | ATTRIBUTE_CONTACT);
    contact.setEmail(QStringLiteral("udo@graf.de"));
    const int id = m_file->db.insertAthlete(contact);
    EditorGuard editor(open(id));
    QCOMPARE(editor->editedRecord().Attributes, quint32(ATTRIBUTE_ATHLETE | ATTRIBUTE_CONTACT));
    field<QCheckBox>(editor.editor, "commissaire")->click();
    // Checking commissaire drops the contact bit; unchecking commissaire does not bring it back,
    // so only the athlete bit remains and the form counts as edited.
    QCOMPARE(editor->editedRecord().Attributes, quint32(ATTRIBUTE_ATHLETE | ATTRIBUTE_COMMISSAIRE));
    field<QCheckBox>(editor.editor, "commissaire")->click();
    QCOMPARE(editor->editedRecord().Attributes, quint32(ATTRIBUTE_ATHLETE));
    QVERIFY(editor->isEdited());
}

void TestSportlerEdit::licenceLosesItsBlanks()
{
    EditorGuard editor(open(0));
    editor->show();
    QLineEdit *licence = field<QLineEdit>(editor.editor, "lizense");
    // 13 characters are typed, but the input keeps the first 11, blanks included; the record
    // strips the two blanks and holds 9 digits.
    QTest::keyClicks(licence, QStringLiteral("1001 234 5678"));
    // At most 11 characters, blanks included; the record holds the digits only.
    QCOMPARE(licence->text(), QStringLiteral("1001 234 56"));
    QCOMPARE(editor->editedRecord().Lizense, QStringLiteral("100123456"));
    licence->selectAll();
    QTest::keyClicks(licence, QStringLiteral("10012345678"));
    // Return after a full 11-digit licence leaves the record with all 11 digits.
    QTest::keyClick(licence, Qt::Key_Return);
    QCOMPARE(editor->editedRecord().Lizense, QStringLiteral("10012345678"));
}

void TestSportlerEdit::importedLicenceCanBeCorrected_data()
{
    QTest::addColumn<QString>("licence");
    // An old licence form and a valid-looking UCI-ID; both must be editable key by key.
    QTest::newRow("old form") << "GER19900101";
    QTest::newRow("UCI-ID of another person") << "10012345678";
}

void TestSportlerEdit::importedLicenceCanBeCorrected()
{
    QFETCH(QString, licence);
    Athlete imported = athlete(QStringLiteral("Tom"), QStringLiteral("Vogel"), m_beispiel);
    imported.Lizense = licence;
    EditorGuard editor(open(0));
    editor->setImportRecord(&imported);
    editor->show();
    // The local variable shadows the helper, so the helper is reached with ::field.
    QLineEdit *field = ::field<QLineEdit>(editor.editor, "lizense");
    QCOMPARE(field->text(), licence);

    // Shortened from the end, one key at a time, down to nothing.
    field->setFocus();
    // end(false) puts the cursor after the last character without selecting, so each Backspace
    // removes one character.
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);
    // The record follows every key: after one Backspace it holds the licence without its last
    // character.
    QCOMPARE(editor->editedRecord().Lizense, licence.chopped(1));
    // size minus 1 further presses remove the rest, so input and record end empty.
    for (int i = 1; i < licence.size(); ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString());
    QCOMPARE(editor->editedRecord().Lizense, QString());
    // An athlete without licence is still refused.
    RecordingResponder boxes;
    // An empty licence still fails the check for an athlete.
    QVERIFY(!editor->checkInput());
    QCOMPARE(editor->faultText(), QStringLiteral("Der Sportler hat keine gültige UCI-ID!<br>"));

    QTest::keyClicks(field, QStringLiteral("10011122233"));
    QCOMPARE(editor->editedRecord().Lizense, QStringLiteral("10011122233"));
    QVERIFY(editor->checkInput());
    // checkInput only fills the fault text; it shows no box of its own.
    QCOMPARE(boxes.count(), 0);
}

void TestSportlerEdit::invalidBirthDateStaysInvalid()
{
    Athlete person = athlete(QStringLiteral("Eva"), QStringLiteral("Fink"), m_beispiel);
    person.birthDate = QDate();
    const int id = m_file->db.insertAthlete(person);
    EditorGuard editor(open(id));
    // An invalid birth date shows as 1 January 1900, while the record keeps it invalid.
    QCOMPARE(field<QDateEdit>(editor.editor, "birthDate")->date(), QDate(1900, 1, 1));
    QVERIFY(!editor->editedRecord().birthDate.isValid());
    // The form shows a date the record does not hold, yet the form does not count as edited.
    QVERIFY(!editor->isEdited());
    QVERIFY(!editor->checkInput());
    QCOMPARE(editor->faultText(), QStringLiteral("Der Sportler hat keinen gültigen Jahrgang!<br>"));
    // Setting a real date replaces the invalid one in the record.
    field<QDateEdit>(editor.editor, "birthDate")->setDate(QDate(2009, 2, 2));
    QCOMPARE(editor->editedRecord().birthDate, QDate(2009, 2, 2));
}

void TestSportlerEdit::genderZeroChecksNoButton()
{
    Athlete male = athlete(QStringLiteral("Max"), QStringLiteral("Huber"), m_beispiel);
    // Gender 1 is the male button, as checked after opening.
    male.gender = 1;
    const int id = m_file->db.insertAthlete(male);
    Athlete unknown = athlete(QStringLiteral("Kim"), QStringLiteral("Jung"), m_beispiel);
    unknown.gender = 0;
    EditorGuard editor(open(id));
    QVERIFY(field<QRadioButton>(editor.editor, "male")->isChecked());
    // Loading a record with gender 0 unchecks both buttons, which an exclusive button group would
    // not allow.
    editor->setImportRecord(&unknown);
    QVERIFY(!field<QRadioButton>(editor.editor, "male")->isChecked());
    QVERIFY(!field<QRadioButton>(editor.editor, "female")->isChecked());
    QCOMPARE(int(editor->editedRecord().gender), 0);
    // The group is exclusive again for the user.
    field<QRadioButton>(editor.editor, "female")->click();
    field<QRadioButton>(editor.editor, "male")->click();
    QVERIFY(!field<QRadioButton>(editor.editor, "female")->isChecked());
    QCOMPARE(int(editor->editedRecord().gender), 1);
}

void TestSportlerEdit::newPersonTakesTheDefaultClub()
{
    // setDefaultClub stores the club used when no default club is given.
    setDefaultClub(m_musterstadt);
    // ID 0 and default club 0 make a new person that takes the stored default club and that club's
    // nation.
    EditorGuard editor(SportlerEdit::openEditor(&m_file->db, nullptr, 0, false, 0));
    QCOMPARE(field<VereinSelector>(editor.editor, "verein")->currentClub().ID, m_musterstadt);
    QCOMPARE(editor->editedRecord().Verein, m_musterstadt);
    QCOMPARE(editor->editedRecord().Nation, QStringLiteral("GER"));
    QCOMPARE(field<NationSelector>(editor.editor, "nation")->currentText(), QStringLiteral("GER"));
    // A new person already filled with a club counts as edited, so closing asks, with Save as the
    // default.
    QVERIFY(editor->isEdited());
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Discard });
    QVERIFY(editor->close());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().defaultButton, MessageBox::Save);
    settle();
    QVERIFY(!editor.editor);

    // A default club given by the caller wins over the stored one.
    EditorGuard other(SportlerEdit::openEditor(&m_file->db, nullptr, 0, false, m_beispiel));
    QCOMPARE(other->editedRecord().Verein, m_beispiel);
}

void TestSportlerEdit::choosingAClub()
{
    Athlete person = athlete(QStringLiteral("Ben"), QStringLiteral("Adler"), m_beispiel);
    // The person has a nation of its own, which choosing a club must not replace.
    person.setNation(QStringLiteral("SUI"));
    const int id = m_file->db.insertAthlete(person);
    EditorGuard editor(open(id));
    VereinSelector *clubs = field<VereinSelector>(editor.editor, "verein");
    clubs->setCurrentClub(m_musterstadt);
    QCOMPARE(editor->editedRecord().Verein, m_musterstadt);
    // A person with a nation keeps it.
    QCOMPARE(editor->editedRecord().Nation, QStringLiteral("SUI"));

    // With the nation cleared, choosing a club fills in that club's nation again.
    field<NationSelector>(editor.editor, "nation")->setNation("");
    QVERIFY(editor->editedRecord().Nation.isEmpty());
    // The selection goes through m_beispiel first, so that choosing m_musterstadt is a real change
    // of club.
    clubs->setCurrentClub(m_beispiel);
    clubs->setCurrentClub(m_musterstadt);
    QCOMPARE(editor->editedRecord().Nation, QStringLiteral("GER"));
}

void TestSportlerEdit::openOrRaise()
{
    const int id = store(athlete(QStringLiteral("Nina"), QStringLiteral("Mohr"), m_beispiel));
    EditorGuard first(SportlerEdit::openEditor(&m_file->db, nullptr, id, false, 0));
    QVERIFY(first->isVisible());
    // The same ID gives back the window that is already open instead of a second one.
    EditorGuard again(SportlerEdit::openEditor(&m_file->db, nullptr, id, false, 0));
    QCOMPARE(again.editor.data(), first.editor.data());
    // Both guards point at one editor, so this one lets go of it before the end of the test.
    again.editor.clear();
    // ID 0 always opens a window of its own, even when another empty editor is open.
    EditorGuard fresh(SportlerEdit::openEditor(&m_file->db, nullptr, 0, false, 0));
    EditorGuard second(SportlerEdit::openEditor(&m_file->db, nullptr, 0, false, 0));
    QVERIFY(fresh.editor.data() != second.editor.data());
    QVERIFY(fresh.editor.data() != first.editor.data());
}

void TestSportlerEdit::copyMakesANewPerson()
{
    const int id = store(athlete(QStringLiteral("Nina"), QStringLiteral("Mohr"), m_beispiel));
    EditorGuard original(SportlerEdit::openEditor(&m_file->db, nullptr, id, false, 0));
    // The copy flag opens a separate window with ID 0 whose stored record is the source person,
    // with both names prefixed as shown below.
    EditorGuard copy(SportlerEdit::openEditor(&m_file->db, nullptr, id, true, 0));
    QVERIFY(copy.editor.data() != original.editor.data());
    QCOMPARE(copy->getID(), 0);
    QCOMPARE(copy->storedRecord().ID, id);
    QCOMPARE(field<QLineEdit>(copy.editor, "vorname")->text(), QStringLiteral("Kopie: Nina"));
    QCOMPARE(field<QLineEdit>(copy.editor, "nachname")->text(), QStringLiteral("Kopie: Mohr"));
    QVERIFY(copy->isEdited());
    // Saving the copy inserts a second person with a larger ID.
    QVERIFY(copy->save());
    QVERIFY(copy->getID() > id);
    QCOMPARE(m_file->countRows("sportler"), 2);
}

void TestSportlerEdit::swapAndUndo()
{
    // First and last name are stored swapped, so the swap button has something to set right.
    const int id = store(athlete(QStringLiteral("Weber"), QStringLiteral("Jonas"), m_beispiel));
    EditorGuard editor(open(id));
    field<QPushButton>(editor.editor, "swapNames")->click();
    QCOMPARE(editor->editedRecord().Vorname, QStringLiteral("Jonas"));
    QCOMPARE(editor->editedRecord().Nachname, QStringLiteral("Weber"));
    QCOMPARE(field<QLineEdit>(editor.editor, "vorname")->text(), QStringLiteral("Jonas"));
    QVERIFY(editor->isEdited());
    // undoAll brings back the stored names and clears the edited flag.
    editor->undoAll();
    QCOMPARE(field<QLineEdit>(editor.editor, "vorname")->text(), QStringLiteral("Weber"));
    QVERIFY(!editor->isEdited());
}

void TestSportlerEdit::failedWriteShowsTheDatabaseError()
{
    announceSqlFailures();
    const int id = store(athlete(QStringLiteral("Lars"), QStringLiteral("Vogt"), m_beispiel));
    EditorGuard editor(open(id));
    QTest::keyClicks(field<QLineEdit>(editor.editor, "ort"), QStringLiteral("Berg"));
    // A second editor on a new person, so both the update path and the insert path are tried.
    EditorGuard fresh(open(0));
    Athlete typed = athlete(QStringLiteral("Tim"), QStringLiteral("Kurz"), m_beispiel);
    fresh->setImportRecord(&typed);
    // This SQLite setting makes the file refuse every write, so both saves fail and the error text
    // mentions readonly.
    QVERIFY(m_file->db.exec(QStringLiteral("PRAGMA query_only = 1;")));
    RecordingResponder boxes;
    QVERIFY(!editor->save());
    QVERIFY(!fresh->save());
    QCOMPARE(boxes.count(), 2);
    for (const MessageRequest &box : qAsConst(boxes.requests)) {
        QCOMPARE(box.icon, MessageBox::Critical);
        QCOMPARE(box.title, title);
        QVERIFY2(box.text.contains(QStringLiteral("readonly")), qPrintable(box.text));
    }
    // A failed save changes nothing: both forms stay edited, and the new person keeps ID 0 in the
    // editor and in the import record.
    QVERIFY(editor->isEdited());
    QVERIFY(fresh->isEdited());
    QCOMPARE(fresh->getID(), 0);
    QCOMPARE(typed.ID, 0);
    // With writes allowed again the same editor saves, with an ID above the stored one.
    QVERIFY(m_file->db.exec(QStringLiteral("PRAGMA query_only = 0;")));
    QVERIFY(fresh->save());
    QVERIFY(fresh->getID() > id);
}

void TestSportlerEdit::functionPicturesFollowTheIconTable()
{
    EditorGuard editor(open(0));
    // Icons are compared as 16 by 16 images, so the same picture counts as equal even when the
    // QIcon objects differ.
    auto image = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    // The table has no picture for athletes; judge 78, responsible person 79, emergency contact 80.
    QVERIFY(field<QCheckBox>(editor.editor, "athlete")->icon().isNull());
    const QImage judge = image(field<QCheckBox>(editor.editor, "commissaire")->icon());
    const QImage responsible = image(field<QCheckBox>(editor.editor, "responsible")->icon());
    QVERIFY(!judge.isNull() && !responsible.isNull());
    QCOMPARE(judge, image(getIcon(78)));
    QCOMPARE(responsible, image(getIcon(79)));
    QVERIFY(judge != responsible);
    // The emergency contact has no check box; its picture is a label pixmap.
    const QPixmap emergency = field<QLabel>(editor.editor, "emergencyIcon")->pixmap(Qt::ReturnByValue);
    QVERIFY(!emergency.isNull());
    QCOMPARE(emergency.toImage(), image(getIcon(80)));
}

void TestSportlerEdit::formAsTheUserSeesIt()
{
    Athlete person = athlete(
        QStringLiteral("Anna"), QStringLiteral("Berg"), m_musterstadt, ATTRIBUTE_ATHLETE | ATTRIBUTE_RESPONSIBLE);
    person.setStr(QStringLiteral("Hauptstr. 5"));
    person.setPLZ(QStringLiteral("D-12345"));
    person.setOrt(QStringLiteral("Musterstadt"));
    person.setTel(QStringLiteral("0123 456789"));
    person.setEmail(QStringLiteral("anna@berg.de"));
    person.setPOC(QStringLiteral("Eva Berg"));
    person.setEmergencyPhone(QStringLiteral("0170 123456"));
    person.setLanguage(QStringLiteral("Deutsch"));
    const int id = m_file->db.insertAthlete(person);
    EditorGuard editor(open(id));
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.editor));
    // The form must open at least 300 by 400 pixels.
    QVERIFY(editor->width() >= 300 && editor->height() >= 400);
    const QImage shot = editor->grab().toImage();
    QVERIFY(!shot.isNull());
    // A screenshot is written only when ZELMO_SCREENSHOTS names a folder; otherwise the test just
    // checks that the grab worked.
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("SportlerEdit.png"))));
}

// Runs the test class through the project's test main macro; the moc include supplies the
// meta-object code for the class defined in this file.
ZELMO_TEST_MAIN(TestSportlerEdit)
#include "tst_SportlerEdit.moc"
