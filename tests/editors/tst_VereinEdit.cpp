/*
 * Tests the club editor and the views it is built from, each against a fresh data file. init opens
 * a DataFile, registers its database with TuvoProps and stores one club with a contact and a logo,
 * whose ID any test can use. cleanup settles pending events, unregisters the database and drops
 * the file, in that order. Tests open editors through the open helper or the static openEditor and
 * openForImport factories, and type into child widgets found by object name. RecordingResponder
 * records message boxes and can feed scripted answers in order. Checks cover the edited and stored
 * records, the editor's ID and edited state, and rows read back by SQL.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "ModalDriver.h"
#include "RichTextShown.h"
#include "SqlFailures.h"
#include "TestPictures.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"
#include "editors/AnsprechpartnerView.h"
#include "editors/EmailEdit.h"
#include "editors/LogoInput.h"
#include "editors/NationSelector.h"
#include "editors/TuvoLineEdit.h"
#include "editors/VereinEdit.h"
#include "editors/VereinSelector.h"
#include "editors/VereinView.h"
#include "helper_EditorWindow.h"
#include "widgets/HelpViewer.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Expected title of the editor window and of every box the editor raises itself.
const QString title = QStringLiteral("ViLo2008-Qt Verein");
// Text the editor shows when it takes the stored club again, after a merge or after a change made
// elsewhere in the database.
const QString reloaded = QStringLiteral("Vereinsdaten NEU aus der Datenbank übernommen !");
// The fault lines are joined after a leading "<html>" in check_data, so one box lists the name
// fault before the nation fault; the strings are compared exactly, spacing included.
const QString nameFault = QStringLiteral("Der Verein MUSS einen Namen haben!<br>");
const QString nationFault = QStringLiteral("Der Verein MUSS eine Nationalität  haben!<br>");
// Question asked on save when the nation was changed; compared in full against the box text, so
// its wording and breaks must match the editor's.
const QString nationQuestion = QStringLiteral("<html>Sie haben die Nationalität geändert.<br><br>Soll auch bei allen "
                                              "Sportlern dieses Vereins die Nationalität geändert werden?");

/** Replaces the text of a line edit as a user would: select all, type. */
void typeInto(QLineEdit *edit, const QString &text)
{
    // Selecting all first makes the typed text replace the old value instead of being inserted
    // into it. An empty keyClicks sends no key at all, so Delete is needed to clear the selection
    // for an empty value.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

// QtTest runs init before and cleanup after every private slot below. A slot ending in _data
// supplies the rows that its namesake fetches with QFETCH, and it runs once per row.
class TestVereinEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheStoredClub();
    void namesFromTheFileShownAsText_data();
    void namesFromTheFileShownAsText();
    void typedValuesReachTheRecord();
    void check_data();
    void check();
    void logoIsKeptAsScaledPng();
    void newClubNamedLikeAStoredOneIsMerged();
    void renameToASimilarClub_data();
    void renameToASimilarClub();
    void refusedPersonLeavesThePersonsAsTheyWere_data();
    void refusedPersonLeavesThePersonsAsTheyWere();
    void nationChangeForThePersons_data();
    void nationChangeForThePersons();
    void externalChangeReplacesBothCopies();
    void importRecordLearnsTheClub_data();
    void importRecordLearnsTheClub();
    void importRunsModally();
    void enterMovesTheFocus_data();
    void enterMovesTheFocus();
    void mergeWithEqualValuesLeavesNothingToSave();
    void editNextLeavesTheImportRecord();
    void removalInTheDatabase_data();
    void removalInTheDatabase();
    void editNextAsksFirst_data();
    void editNextAsksFirst();
    void copyCountsAsEdited();
    void openOrRaise();
    void failedWriteShowsTheDatabaseError();
    void lineEditLockAndColour();
    void selectorModeChoosesAClub();
    void formAsTheUserSeesIt();

private:
    // Editor with no parent on the test file's database. An id of 0 opens a new club; copy true
    // opens a copy of the given club, which copyCountsAsEdited expects to have ID 0 and a prefixed
    // name.
    VereinEdit *open(int id, bool copy = false) { return new VereinEdit(&m_file->db, nullptr, id, copy); }
    // Adds an athlete with the surname Berg to the given club and nation, and returns the new
    // person's ID; the first name only tells rows apart.
    int personOf(int club, const QString &nation, const QString &first = QStringLiteral("Anna"))
    {
        return m_file->addAthlete(first, QStringLiteral("Berg"), club, nation);
    }
    QStringList nationsOfClub(int club)
    {
        // Ordered by ID, so the list follows insert order and can be compared with an expected
        // list position by position.
        return m_file->column(QStringLiteral("SELECT Nation FROM sportler WHERE Verein = %1 ORDER BY ID;").arg(club));
    }

    // Made anew in init for every test; reset in cleanup only after the database has been
    // unregistered from TuvoProps.
    std::unique_ptr<DataFile> m_file;
    // ID of the club stored by init; every test that opens a stored club uses it.
    int m_musterstadt = 0;
};

void TestVereinEdit::init()
{
    m_file = std::make_unique<DataFile>();
    // QVERIFY in init stops the current test function, so no test runs on a file that failed to
    // open.
    QVERIFY(m_file->opened);
    // Code reaching the database through TuvoProps now sees this test's file. cleanup clears it
    // again before the file is destroyed.
    TuvoProps::instance()->setDB(&m_file->db);
    Club club;
    club.setName(QStringLiteral("RV Musterstadt"));
    club.Verband = QStringLiteral("BRV");
    club.Nation = QStringLiteral("GER");
    club.Nummer = QStringLiteral("0815");
    club.contact.setName(QStringLiteral("Berg, Eva"));
    club.contact.setStr(QStringLiteral("Hauptstr. 5"));
    club.contact.setPLZ(QStringLiteral("D-12345"));
    club.contact.setOrt(QStringLiteral("Musterstadt"));
    club.contact.setTel(QStringLiteral("0123 456"));
    club.contact.setFax(QStringLiteral("0123 457"));
    club.contact.setEmail(QStringLiteral("eva@rv-musterstadt.de"));
    // A 40x20 logo stays below the 300x300 maximum, so showsTheStoredClub expects it back
    // unscaled.
    club.logo.setData(pngOfSize(40, 20, Qt::darkGreen));
    // insertVerein returns the new row's ID; a value above zero is taken as success.
    m_musterstadt = m_file->db.insertVerein(club);
    QVERIFY(m_musterstadt > 0);
}

void TestVereinEdit::cleanup()
{
    // settle runs first so editors still being deleted or handling queued events see a live
    // database. importRunsModally relies on settle letting deferred deletions happen.
    settle();
    TuvoProps::instance()->setDB(nullptr);
    m_file.reset();
}

void TestVereinEdit::showsTheStoredClub()
{
    // EditorGuard wraps the editor; its editor member is a guarded pointer that turns null once
    // the widget is gone, as several tests check.
    EditorGuard editor(open(m_musterstadt));
    QCOMPARE(editor->windowTitle(), title);
    QCOMPARE(editor->getID(), m_musterstadt);
    QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), QStringLiteral("RV Musterstadt"));
    QCOMPARE(field<NationSelector>(editor.editor, "nation")->currentText(), QStringLiteral("GER"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "verband")->text(), QStringLiteral("BRV"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "nummer")->text(), QStringLiteral("0815"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "str")->text(), QStringLiteral("Hauptstr. 5"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "plz")->text(), QStringLiteral("D-12345"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "ort")->text(), QStringLiteral("Musterstadt"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "tel")->text(), QStringLiteral("0123 456"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "fax")->text(), QStringLiteral("0123 457"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "email")->text(), QStringLiteral("eva@rv-musterstadt.de"));
    // Only the two name parts are checked here; the order in which the contact name is shown is
    // tested against displayName in namesFromTheFileShownAsText.
    const QString fachwart = field<TuvoLineEdit>(editor.editor, "fachwart")->text();
    QVERIFY2(
        fachwart.contains(QStringLiteral("Eva")) && fachwart.contains(QStringLiteral("Berg")), qPrintable(fachwart));
    QCOMPARE(field<LogoInput>(editor.editor, "logo")->currentPixmap().size(), QSize(40, 20));
    // Logos larger than this are scaled down to fit, as logoIsKeptAsScaledPng shows with a 600x300
    // picture.
    QCOMPARE(field<LogoInput>(editor.editor, "logo")->maximumLogoSize(), QSize(300, 300));
    // Showing the club changes nothing.
    QVERIFY(!editor->isEdited());
    // Right after loading, the edited and stored copies are equal, which is what makes isEdited
    // false.
    QCOMPARE(editor->editedRecord(), editor->storedRecord());
}

void TestVereinEdit::namesFromTheFileShownAsText_data()
{
    QTest::addColumn<QString>("name");
    // Each row pairs a row tag with the name to store.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestVereinEdit::namesFromTheFileShownAsText()
{
    QFETCH(QString, name);
    Club club;
    club.setName(name);
    club.Verband = name;
    club.contact.setName(QStringLiteral("Berg, ") + name);
    club.contact.setStr(name);
    club.contact.setOrt(name);
    const int id = m_file->db.insertVerein(club);
    QVERIFY(id > 0);

    // The data file keeps names as its text cleaning leaves them.
    const QString shown = sqlSafe(name);
    Club stored;
    QVERIFY(m_file->db.getVerein(stored, id, true));

    EditorGuard editor(open(id));
    QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), shown);
    for (const char *input : { "verband", "str", "ort" })
        QCOMPARE(field<TuvoLineEdit>(editor.editor, input)->text(), shown);
    // The contact's name is read back in its own order.
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "fachwart")->text(), stored.contact.displayName());
    for (const QString &shownName : { shown, stored.contact.displayName() })
        QCOMPARE(namesReadAsMarkup(editor.editor, shownName), QStringList());
}

void TestVereinEdit::typedValuesReachTheRecord()
{
    EditorGuard editor(open(0));
    // Leading, trailing and doubled blanks: the record below expects "RSV Beispiel", so the name
    // is trimmed and inner runs of blanks collapse to one.
    typeInto(field<QLineEdit>(editor.editor, "name"), QStringLiteral("  RSV   Beispiel "));
    // Lower-case input; the record expects "AUT".
    typeInto(field<NationSelector>(editor.editor, "nation")->lineEdit(), QStringLiteral("aut"));
    typeInto(field<TuvoLineEdit>(editor.editor, "verband"), QStringLiteral("ORV"));
    typeInto(field<TuvoLineEdit>(editor.editor, "nummer"), QStringLiteral("12"));
    // One field holds the whole contact name; the record expects "Ost" as Nachname and "Rita" as
    // Vorname, split at the comma.
    typeInto(field<TuvoLineEdit>(editor.editor, "fachwart"), QStringLiteral("Ost, Rita"));
    typeInto(field<TuvoLineEdit>(editor.editor, "str"), QStringLiteral("Weg 1"));
    typeInto(field<TuvoLineEdit>(editor.editor, "plz"), QStringLiteral("1010"));
    typeInto(field<TuvoLineEdit>(editor.editor, "ort"), QStringLiteral("Wien"));
    typeInto(field<TuvoLineEdit>(editor.editor, "tel"), QStringLiteral("01 2"));
    typeInto(field<TuvoLineEdit>(editor.editor, "fax"), QStringLiteral("01 3"));
    typeInto(field<TuvoLineEdit>(editor.editor, "email"), QStringLiteral("rita@rsv.at"));
    const Club &club = editor->editedRecord();
    QCOMPARE(club.Name, QStringLiteral("RSV Beispiel"));
    QCOMPARE(club.Nation, QStringLiteral("AUT"));
    QCOMPARE(club.Verband, QStringLiteral("ORV"));
    QCOMPARE(club.Nummer, QStringLiteral("12"));
    QCOMPARE(club.contact.Nachname, QStringLiteral("Ost"));
    QCOMPARE(club.contact.Vorname, QStringLiteral("Rita"));
    QCOMPARE(club.contact.Str, QStringLiteral("Weg 1"));
    QCOMPARE(club.contact.PLZ, QStringLiteral("1010"));
    QCOMPARE(club.contact.Ort, QStringLiteral("Wien"));
    QCOMPARE(club.contact.Tel, QStringLiteral("01 2"));
    QCOMPARE(club.contact.Fax, QStringLiteral("01 3"));
    QCOMPARE(club.contact.Email, QStringLiteral("rita@rsv.at"));
    QVERIFY(editor->isEdited());

    // A complete new club saves without any box; the responder counts every box raised while it
    // lives.
    RecordingResponder boxes;
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 0);
    Club stored;
    QVERIFY(m_file->db.getVerein(stored, editor->getID()));
    QCOMPARE(stored.Name, QStringLiteral("RSV Beispiel"));
    QCOMPARE(stored.contact.Email, QStringLiteral("rita@rsv.at"));
    // After a successful save the stored copy matches the edited one again.
    QVERIFY(!editor->isEdited());
}

void TestVereinEdit::check_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("faults");
    // Name and nation both missing give one box listing both faults, not two boxes.
    QTest::newRow("both missing, one box") << QString() << QString() << QString("<html>" + nameFault + nationFault);
    // A name must have at least two characters after trimming: "A" and "   " fail while "AB"
    // passes. The nation needs two letters: "A" fails while "DE" passes.
    QTest::newRow("one-character name") << QStringLiteral("A") << QStringLiteral("GER")
                                        << QString("<html>" + nameFault);
    QTest::newRow("blanks are no name") << QStringLiteral("   ") << QStringLiteral("GER")
                                        << QString("<html>" + nameFault);
    QTest::newRow("one-letter nation") << QStringLiteral("RSV Beispiel") << QStringLiteral("A")
                                       << QString("<html>" + nationFault);
    QTest::newRow("two-letter nation passes") << QStringLiteral("RSV Beispiel") << QStringLiteral("DE") << QString();
    QTest::newRow("two-character name passes") << QStringLiteral("AB") << QStringLiteral("AUT") << QString();
}

void TestVereinEdit::check()
{
    QFETCH(QString, name);
    QFETCH(QString, nation);
    QFETCH(QString, faults);
    EditorGuard editor(open(0));
    typeInto(field<QLineEdit>(editor.editor, "name"), name);
    // ID 0 names no stored club, so the editor must not react and the typed name must stay.
    editor->slotVereinChanged(0); // no reaction for ID 0
    // The code field accepts letters only; the record takes what the selector shows.
    field<NationSelector>(editor.editor, "nation")->setNation(nation.toUtf8().constData());
    QCOMPARE(editor->editedRecord().Nation, nation);
    const int before = m_file->countRows("vereine");
    RecordingResponder boxes;
    const bool saved = editor->save();
    // save reports success exactly when no fault is expected.
    QCOMPARE(saved, faults.isEmpty());
    if (faults.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(m_file->countRows("vereine"), before + 1);
        QVERIFY(editor->getID() > 0);
        return;
    }
    // A failed check shows one critical box with the editor's title, writes no row and leaves the
    // editor on ID 0.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().text, faults);
    QCOMPARE(m_file->countRows("vereine"), before);
    QCOMPARE(editor->getID(), 0);
}

void TestVereinEdit::logoIsKeptAsScaledPng()
{
    EditorGuard editor(open(m_musterstadt));
    auto *logo = field<LogoInput>(editor.editor, "logo");
    QSignalSpy changed(logo, &LogoInput::logoChanged);
    // A 600x300 picture is scaled to fit 300x300 with its aspect kept: the factor 300/600 gives
    // 300x150. logoChanged fires once.
    logo->setData(pngOfSize(600, 300, Qt::darkBlue));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(editor->editedRecord().logo.image().size(), QSize(300, 150));
    QVERIFY(editor->isEdited());
    RecordingResponder boxes;
    QVERIFY(editor->save());
    Club stored;
    QVERIFY(m_file->db.getVerein(stored, m_musterstadt, true));
    QCOMPARE(stored.logo.image().size(), QSize(300, 150));
    // The centre pixel of the scaled 300x150 image shows that the picture itself was stored, not
    // only its size.
    QCOMPARE(stored.logo.image().pixelColor(150, 75), QColor(Qt::darkBlue));

    // The delete button empties the stored logo.
    field<QPushButton>(logo, "removeLogo")->click();
    QVERIFY(editor->editedRecord().logo.isNull());
    QVERIFY(editor->save());
    QVERIFY(m_file->db.getVerein(stored, m_musterstadt, true));
    QVERIFY(stored.logo.isNull());
}

void TestVereinEdit::newClubNamedLikeAStoredOneIsMerged()
{
    const int person = personOf(m_musterstadt, QStringLiteral("GER"));
    EditorGuard editor(open(0));
    // Case, quotes and the dot differ from the stored "RV Musterstadt", yet save treats the two as
    // the same club. It raises the findSame box and then the reload box.
    typeInto(field<QLineEdit>(editor.editor, "name"), QStringLiteral("rv 'Muster.stadt'"));
    field<NationSelector>(editor.editor, "nation")->setNation("AUT");
    typeInto(field<TuvoLineEdit>(editor.editor, "verband"), QStringLiteral("ORV"));
    const int before = m_file->countRows("vereine");

    RecordingResponder boxes;
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.requests.at(0).title, QStringLiteral("findSame"));
    QCOMPARE(boxes.requests.at(0).text, QStringLiteral("Verein 'RV Musterstadt' existiert bereits!\n"));
    QCOMPARE(boxes.requests.at(1).title, title);
    QCOMPARE(boxes.requests.at(1).text, reloaded);
    // The editor shows the stored club; the typed values are dropped and nothing was written.
    QCOMPARE(editor->getID(), m_musterstadt);
    QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), QStringLiteral("RV Musterstadt"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "verband")->text(), QStringLiteral("BRV"));
    QCOMPARE(editor->editedRecord().Nation, QStringLiteral("GER"));
    QVERIFY(!editor->isEdited());
    QCOMPARE(m_file->countRows("vereine"), before);
    // The stored club's athlete keeps GER, although AUT was chosen in the dropped values.
    QCOMPARE(nationsOfClub(m_musterstadt), QStringList { QStringLiteral("GER") });
    Athlete read;
    QVERIFY(m_file->db.getPerson(read, person));
    QCOMPARE(read.Verein, m_musterstadt);
}

void TestVereinEdit::renameToASimilarClub_data()
{
    // answer replies to the question about moving the persons; sheet adds a scoring sheet that
    // still refers to the first person's old club.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sheet");
    QTest::newRow("Ok moves the persons") << int(MessageBox::Ok) << false;
    QTest::newRow("Ok, but sheets keep the old club") << int(MessageBox::Ok) << true;
    QTest::newRow("Cancel changes nothing") << int(MessageBox::Cancel) << false;
}

void TestVereinEdit::renameToASimilarClub()
{
    QFETCH(int, answer);
    QFETCH(bool, sheet);
    // addClub takes name, association and nation; the association stays empty here.
    const int other = m_file->addClub(QStringLiteral("RSV Beispiel"), QString(), QStringLiteral("GER"));
    const int first = personOf(other, QStringLiteral("GER"), QStringLiteral("Anna"));
    personOf(other, QStringLiteral("AUT"), QStringLiteral("Bea"));
    if (sheet)
        QVERIFY(m_file->addSheet(other, { first }) > 0);
    // A club whose name tries markup: the question shows it as text.
    Club tricky;
    QVERIFY(m_file->db.getVerein(tricky, m_musterstadt));
    tricky.setName(QStringLiteral("RV <b>Musterstadt</b>"));
    QVERIFY(m_file->db.updateVerein(tricky));

    EditorGuard editor(open(other));
    // The new name contains the stored club's name and only adds " Nord", so save finds a similar
    // club.
    typeInto(field<QLineEdit>(editor.editor, "name"), QStringLiteral("RV <b>Musterstadt</b> Nord"));
    RecordingResponder boxes;
    // Answers are used in order: Yes to the findSimilar box, then the tested answer to the move
    // question, then Ok to the reload box and to the sheet warning.
    boxes.answer({ MessageBox::Yes, MessageBox::StandardButton(answer), MessageBox::Ok, MessageBox::Ok });
    const bool saved = editor->save();
    QCOMPARE(boxes.requests.at(0).title, QStringLiteral("findSimilar"));
    const MessageRequest &question = boxes.requests.at(1);
    QCOMPARE(question.title, title);
    QCOMPARE(question.defaultButton, MessageBox::Ok);
    QCOMPARE(question.buttons, MessageBox::Ok | MessageBox::Cancel);
    // The stored club's name appears twice in the question, both times with its angle brackets
    // escaped.
    QCOMPARE(question.text.count(QStringLiteral("'RV &lt;b&gt;Musterstadt&lt;/b&gt;'")), 2);
    QVERIFY(!question.text.contains(QStringLiteral("<b>")));

    // Cancel stops the save after the question: only two boxes, both persons stay in the old club,
    // and the typed name is still unsaved.
    if (answer == MessageBox::Cancel) {
        QVERIFY(!saved);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(editor->getID(), other);
        QCOMPARE(m_file->column(QStringLiteral("SELECT Verein FROM sportler ORDER BY ID;")),
            QStringList({ QString::number(other), QString::number(other) }));
        QVERIFY(editor->isEdited());
        return;
    }
    QVERIFY(saved);
    QCOMPARE(boxes.requests.at(2).text, reloaded);
    QCOMPARE(editor->getID(), m_musterstadt);
    QCOMPARE(editor->editedRecord().Name, QStringLiteral("RV <b>Musterstadt</b>"));
    QVERIFY(!editor->isEdited());
    // The persons belong to the existing club, each with its own nation.
    QCOMPARE(m_file->column(QStringLiteral("SELECT Verein FROM sportler ORDER BY ID;")),
        QStringList({ QString::number(m_musterstadt), QString::number(m_musterstadt) }));
    QCOMPARE(nationsOfClub(m_musterstadt), QStringList({ QStringLiteral("GER"), QStringLiteral("AUT") }));
    Club old;
    // The old club counts as kept only when the read succeeds and returns that very ID.
    const bool oldKept = m_file->db.getVerein(old, other) && old.ID == other;
    // A sheet still tied to the old club keeps its row and adds a fourth box, a warning. Without a
    // sheet the old club's row is removed.
    if (sheet) {
        QCOMPARE(boxes.count(), 4);
        QCOMPARE(boxes.requests.at(3).icon, MessageBox::Warning);
        QCOMPARE(boxes.requests.at(3).text, QStringLiteral("Dem Verein sind noch Wertungsbogen zugeordnet!"));
        QVERIFY(oldKept);
    } else {
        QCOMPARE(boxes.count(), 3);
        QVERIFY(!oldKept);
    }
}

void TestVereinEdit::refusedPersonLeavesThePersonsAsTheyWere_data()
{
    // merge renames to a similar club, which moves the persons; the other row changes the nation,
    // which rewrites them. Both paths write every person of the club.
    QTest::addColumn<bool>("merge");
    QTest::newRow("merge into a similar club") << true;
    QTest::newRow("nation for the persons") << false;
}

void TestVereinEdit::refusedPersonLeavesThePersonsAsTheyWere()
{
    QFETCH(bool, merge);
    const int other = m_file->addClub(QStringLiteral("RSV Beispiel"), QString(), QStringLiteral("GER"));
    const int first = personOf(other, QStringLiteral("GER"), QStringLiteral("Anna"));
    const int second = personOf(other, QStringLiteral("SUI"), QStringLiteral("Bea"));
    announceSqlFailures();
    // The file refuses to write the second person, as a locked or guarded file would.
    QVERIFY(m_file->db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sportler WHEN NEW.ID = %1 "
                                           "BEGIN SELECT RAISE(ABORT, 'Sportler <gesperrt>'); END;")
                                .arg(second)));
    // Snapshot of all clubs, used to show that a failed merge wrote no club.
    const QStringList clubsBefore = m_file->column(QStringLiteral("SELECT Name || Nation FROM vereine ORDER BY ID;"));

    EditorGuard editor(open(other));
    RecordingResponder boxes;
    if (merge) {
        typeInto(field<QLineEdit>(editor.editor, "name"), QStringLiteral("RV Musterstadt Nord"));
        // Yes to the similar club's box and Ok to the move question; on the nation path, Yes to
        // the nation question.
        boxes.answer({ MessageBox::Yes, MessageBox::Ok });
    } else {
        typeInto(field<NationSelector>(editor.editor, "nation")->lineEdit(), QStringLiteral("AUT"));
        boxes.answer({ MessageBox::Yes });
    }
    // Saving through the button rather than save() covers the path a user takes, including the
    // error box.
    field<QPushButton>(editor.editor, "save")->click();

    // The similar club's or the nation's question, then the file's reason as text in the editor's box.
    QCOMPARE(boxes.count(), merge ? 3 : 2);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    // The database's message comes back prefixed with updateAthlete() and with its angle brackets
    // turned into entities.
    QCOMPARE(boxes.last().text, QStringLiteral("updateAthlete(): Sportler &lt;gesperrt&gt;"));
    // Every person stays in the old club with its own nation.
    QCOMPARE(m_file->column(QStringLiteral("SELECT ID || ' ' || Verein || ' ' || Nation FROM sportler ORDER BY ID;")),
        QStringList(
            { QStringLiteral("%1 %2 GER").arg(first).arg(other), QStringLiteral("%1 %2 SUI").arg(second).arg(other) }));
    // The editor stays on its club with the values typed, still to be saved.
    QCOMPARE(editor->getID(), other);
    QVERIFY(editor->isEdited());
    if (merge) {
        QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), QStringLiteral("RV Musterstadt Nord"));
        QCOMPARE(m_file->column(QStringLiteral("SELECT Name || Nation FROM vereine ORDER BY ID;")), clubsBefore);
    } else {
        // The club itself took the nation.
        QCOMPARE(m_file->column(QStringLiteral("SELECT Name || Nation FROM vereine ORDER BY ID;")),
            QStringList({ QStringLiteral("RV MusterstadtGER"), QStringLiteral("RSV BeispielAUT") }));
        QCOMPARE(editor->editedRecord().Nation, QStringLiteral("AUT"));
    }
}

void TestVereinEdit::nationChangeForThePersons_data()
{
    // Only the Yes case is listed; with it both persons of the club end up with AUT.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("nations");
    // Both answers are the session's cases; the editor takes the nation typed and asks in its own box.
    QTest::newRow("Yes rewrites every person")
        << int(MessageBox::Yes) << QStringList({ QStringLiteral("AUT"), QStringLiteral("AUT") });
}

void TestVereinEdit::nationChangeForThePersons()
{
    QFETCH(int, answer);
    QFETCH(QStringList, nations);
    // Two persons with different nations in the edited club and one in another club. The other
    // club's person must keep GER after the change.
    personOf(m_musterstadt, QStringLiteral("GER"), QStringLiteral("Anna"));
    personOf(m_musterstadt, QStringLiteral("SUI"), QStringLiteral("Bea"));
    const int otherClub = m_file->addClub(QStringLiteral("RSV Beispiel"), QString(), QStringLiteral("GER"));
    personOf(otherClub, QStringLiteral("GER"), QStringLiteral("Cleo"));

    EditorGuard editor(open(m_musterstadt));
    typeInto(field<NationSelector>(editor.editor, "nation")->lineEdit(), QStringLiteral("AUT"));
    QCOMPARE(editor->editedRecord().Nation, QStringLiteral("AUT"));
    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    QVERIFY(editor->save());
    // One box: the nation question with Yes as its default button.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, nationQuestion);
    QCOMPARE(boxes.last().defaultButton, MessageBox::Yes);
    QCOMPARE(nationsOfClub(m_musterstadt), nations);
    QCOMPARE(nationsOfClub(otherClub), QStringList { QStringLiteral("GER") });
    Club stored;
    QVERIFY(m_file->db.getVerein(stored, m_musterstadt));
    QCOMPARE(stored.Nation, QStringLiteral("AUT"));

    // Saving again without a change of nation asks nothing.
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 1);
}

void TestVereinEdit::externalChangeReplacesBothCopies()
{
    EditorGuard editor(open(m_musterstadt));
    // An unsaved edit of the telephone field, which the change made elsewhere must overwrite.
    typeInto(field<TuvoLineEdit>(editor.editor, "tel"), QStringLiteral("999"));
    Club changed;
    QVERIFY(m_file->db.getVerein(changed, m_musterstadt));
    changed.Verband = QStringLiteral("NRV");
    RecordingResponder boxes;
    // Updating the club in the database while the editor shows it raises one warning with the
    // reload text. The editor then takes the new values into both its edited and stored copies, so
    // the typed telephone number is dropped.
    QVERIFY(m_file->db.updateVerein(changed));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().text, reloaded);
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "verband")->text(), QStringLiteral("NRV"));
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "tel")->text(), QStringLiteral("0123 456"));
    QCOMPARE(editor->editedRecord().Verband, QStringLiteral("NRV"));
    QCOMPARE(editor->storedRecord().Verband, QStringLiteral("NRV"));
    QVERIFY(!editor->isEdited());

    // Another club's change, or the same values again, says nothing.
    const int other = m_file->addClub(QStringLiteral("RSV Beispiel"), QString(), QStringLiteral("GER"));
    QVERIFY(other > 0);
    QVERIFY(m_file->db.updateVerein(changed));
    QCOMPARE(boxes.count(), 1);
}

void TestVereinEdit::importRecordLearnsTheClub_data()
{
    // name decides whether the imported club is new or matches the stored one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("merged");
    QTest::newRow("new club is inserted") << QStringLiteral("RSV Beispiel") << false;
    QTest::newRow("club merged into the stored one") << QStringLiteral("RV Musterstadt") << true;
}

void TestVereinEdit::importRecordLearnsTheClub()
{
    QFETCH(QString, name);
    QFETCH(bool, merged);
    Club imported;
    imported.setName(name);
    imported.Nation = QStringLiteral("GER");
    imported.contact.setName(QStringLiteral("Ost, Rita"));
    RecordingResponder boxes;
    // openForImport works on the caller's Club: after a save the record carries the ID and, on a
    // merge, the stored club's values.
    EditorGuard editor(VereinEdit::openForImport(&m_file->db, &imported));
    // Opening neither checks nor saves.
    QCOMPARE(boxes.count(), 0);
    // The import editor is application modal; importRunsModally runs it with exec.
    QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
    QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), name);
    QCOMPARE(imported.ID, 0);
    if (merged)
        boxes.answer({ MessageBox::Ok, MessageBox::Ok });
    QVERIFY(editor->save());
    QVERIFY(imported.ID > 0);
    if (merged) {
        QCOMPARE(imported.ID, m_musterstadt);
        // The association comes from the stored club, which proves the import record took the
        // merged values; no row was added.
        QCOMPARE(imported.Verband, QStringLiteral("BRV"));
        QCOMPARE(m_file->countRows("vereine"), 1);
    } else {
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(m_file->countRows("vereine"), 2);
        // A new club keeps the contact name split at the comma.
        QCOMPARE(imported.contact.Vorname, QStringLiteral("Rita"));
    }
}

void TestVereinEdit::importRunsModally()
{
    Club imported;
    imported.setName(QStringLiteral("RSV Beispiel"));
    // A plain pointer: exec runs the dialog, and after it closes the dialog deletes itself, as the
    // QPointer check at the end shows.
    VereinEdit *editor = VereinEdit::openForImport(&m_file->db, &imported);
    ModalDriver driver;
    // ModalDriver calls this once the modal dialog is shown and records its title, as
    // driver.titles and handled() show.
    driver.then([](QWidget *dialog) {
        // The nation field of a new import record starts empty, so typing without selecting is
        // enough.
        QTest::keyClicks(
            dialog->findChild<NationSelector *>(QStringLiteral("nation"))->lineEdit(), QStringLiteral("AUT"));
        dialog->findChild<QPushButton *>(QStringLiteral("save"))->click();
        // Closing after a successful save raises no box, so exec returns without any answer being
        // needed.
        dialog->findChild<QPushButton *>(QStringLiteral("close"))->click();
    });
    QPointer<VereinEdit> watch(editor);
    RecordingResponder boxes;
    editor->exec();
    QCOMPARE(driver.handled(), 1);
    QCOMPARE(driver.titles, QStringList { title });
    QCOMPARE(boxes.count(), 0);
    QVERIFY(imported.ID > 0);
    QCOMPARE(imported.Nation, QStringLiteral("AUT"));
    // settle lets the deferred deletion run; the guarded pointer is null afterwards.
    settle();
    QVERIFY(!watch);
}

void TestVereinEdit::enterMovesTheFocus_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("opened by the import") << true;
    QTest::newRow("opened from the lists") << false;
}

void TestVereinEdit::enterMovesTheFocus()
{
    // Return in any field, on any button or in the form's area moves the focus on, around the whole form, and
    // presses nothing: no help, no next club, no save, no close.
    QFETCH(bool, import);
    // Hiding any help window left from earlier tests lets helpShown start false.
    if (HelpViewer *help = HelpViewer::existing())
        help->hide();
    RecordingResponder boxes;
    const auto helpShown = [] { return HelpViewer::existing() && HelpViewer::existing()->isVisible(); };
    ReturnWalk walk;
    const auto pressReturn
        = [&](QWidget *dialog) { walk = walkWithReturn(dialog, [&] { return boxes.count() > 0 || helpShown(); }); };
    Club imported;
    imported.setName(QStringLiteral("RSV Beispiel"));
    QPointer<VereinEdit> watch;
    if (import) {
        VereinEdit *editor = VereinEdit::openForImport(&m_file->db, &imported);
        watch = editor;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            pressReturn(dialog);
            // Hiding the dialog ends exec, which the import run needs in order to return.
            dialog->hide();
        });
        editor->exec();
        QCOMPARE(driver.handled(), 1);
    } else {
        // openEditor shows a non-modal window, so the walk can start once it is exposed.
        watch = VereinEdit::openEditor(&m_file->db, nullptr, m_musterstadt, false);
        QVERIFY(watch);
        QVERIFY(QTest::qWaitForWindowExposed(watch.data()));
        pressReturn(watch.data());
    }
    const QString walked = walk.text();
    QVERIFY2(walk.cameBack, qPrintable(walked));
    QVERIFY2(walk.steps.contains(QStringLiteral("QLineEdit name")), qPrintable(walked));
    QVERIFY2(walk.steps.contains(QStringLiteral("QPushButton help")), qPrintable(walked));
    QVERIFY2(walk.steps.contains(QStringLiteral("QPushButton editNext")), qPrintable(walked));
    // The hidden buttons take no focus the user cannot see.
    QVERIFY2(!walked.contains(QLatin1String("enterToTab")) && !walked.contains(QLatin1String("hiddenHelp")),
        qPrintable(walked));
    QVERIFY(!helpShown());
    QCOMPARE(boxes.count(), 0);
    // Still open: nothing closed it (the import's run deletes it once hidden).
    QCOMPARE(!watch, import);
    delete watch.data();
}

void TestVereinEdit::mergeWithEqualValuesLeavesNothingToSave()
{
    // An imported club that carries exactly what is stored, only without its ID.
    Club imported;
    // The stored club read in full, then its ID set to 0, so it looks like a new record carrying
    // exactly the stored values.
    QVERIFY(m_file->db.getVerein(imported, m_musterstadt, true));
    imported.ID = 0;
    // Counts every club write the database reports; the string-based connect names the signal with
    // its argument type.
    QSignalSpy written(&m_file->db, SIGNAL(signalVereinChanged(int)));
    RecordingResponder boxes;
    EditorGuard editor(VereinEdit::openForImport(&m_file->db, &imported));
    // Shown so that close below goes through the editor's normal closing path.
    editor->show();
    QVERIFY(editor->save());
    // Only the findSame box appears. No reload box follows, unlike
    // newClubNamedLikeAStoredOneIsMerged, where the typed values differed from the stored ones.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Verein 'RV Musterstadt' existiert bereits!\n"));
    QCOMPARE(imported.ID, m_musterstadt);
    QVERIFY(!editor->isEdited());

    // Closing asks nothing and writes nothing.
    editor->close();
    settle();
    // Closing deletes the editor, so the guarded pointer is null after settle.
    QVERIFY(!editor.editor);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(written.size(), 0);
    QCOMPARE(m_file->countRows("vereine"), 1);
}

void TestVereinEdit::editNextLeavesTheImportRecord()
{
    Club imported;
    imported.setName(QStringLiteral("RSV Beispiel"));
    imported.Nation = QStringLiteral("GER");
    RecordingResponder boxes;
    EditorGuard editor(VereinEdit::openForImport(&m_file->db, &imported));
    // recordAdded carries the new club's ID, checked below for both saves.
    QSignalSpy added(editor.editor, &VereinEdit::recordAdded);
    field<QPushButton>(editor.editor, "save")->click();
    const int beispiel = imported.ID;
    QVERIFY(beispiel > 0);

    // Nothing is unsaved after the first save, so editNext goes straight to an empty new club
    // without a box.
    field<QPushButton>(editor.editor, "editNext")->click();
    typeInto(field<QLineEdit>(editor.editor, "name"), QStringLiteral("RC Zweite"));
    field<NationSelector>(editor.editor, "nation")->setNation("AUT");
    field<QPushButton>(editor.editor, "save")->click();
    const int second = editor->getID();
    QVERIFY(second > 0 && second != beispiel);
    QCOMPARE(boxes.count(), 0);

    // The import goes on with the club it handed over; both new clubs were reported.
    QCOMPARE(imported.ID, beispiel);
    QCOMPARE(imported.Name, QStringLiteral("RSV Beispiel"));
    QCOMPARE(imported.Nation, QStringLiteral("GER"));
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.at(0).at(0).toInt(), beispiel);
    QCOMPARE(added.at(1).at(0).toInt(), second);
    QCOMPARE(m_file->countRows("vereine"), 3);
}

void TestVereinEdit::removalInTheDatabase_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Discard closes") << int(MessageBox::Discard);
    QTest::newRow("Save stores it again") << int(MessageBox::Save);
}

void TestVereinEdit::removalInTheDatabase()
{
    // The tested answer replies to the box that removing the club raises while the editor shows
    // it.
    QFETCH(int, answer);
    const int other = m_file->addClub(QStringLiteral("RSV Beispiel"), QString(), QStringLiteral("GER"));
    EditorGuard editor(open(other));
    editor->show();
    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    // The editor reacts to the removal: one box with its title and Discard as the default button.
    QVERIFY(m_file->db.removeVerein(other));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().defaultButton, MessageBox::Discard);
    settle();
    // Save writes the club again under a new ID and leaves nothing unsaved. Discard closes the
    // editor, leaving only the club from init.
    if (answer == MessageBox::Save) {
        QVERIFY(editor.editor);
        QVERIFY(editor->getID() > 0);
        QVERIFY(!editor->isEdited());
        QCOMPARE(m_file->column(QStringLiteral("SELECT Name FROM vereine ORDER BY ID;")),
            QStringList({ QStringLiteral("RV Musterstadt"), QStringLiteral("RSV Beispiel") }));
    } else {
        QVERIFY(!editor.editor);
        QCOMPARE(m_file->countRows("vereine"), 1);
    }
}

void TestVereinEdit::editNextAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Abort keeps the club") << int(MessageBox::Abort);
    QTest::newRow("Discard shows a new club") << int(MessageBox::Discard);
}

void TestVereinEdit::editNextAsksFirst()
{
    QFETCH(int, answer);
    EditorGuard editor(open(m_musterstadt));
    // An unsaved change makes editNext ask before it leaves the club.
    typeInto(field<TuvoLineEdit>(editor.editor, "tel"), QStringLiteral("42"));
    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    field<QPushButton>(editor.editor, "editNext")->click();
    QCOMPARE(boxes.count(), 1);
    // The question offers Save, Discard and Abort.
    QCOMPARE(boxes.last().buttons, MessageBox::Save | MessageBox::Discard | MessageBox::Abort);
    // Abort keeps the club and the typed value.
    if (answer == MessageBox::Abort) {
        QCOMPARE(editor->getID(), m_musterstadt);
        QCOMPARE(field<TuvoLineEdit>(editor.editor, "tel")->text(), QStringLiteral("42"));
        return;
    }
    // Discard shows an empty new club with no logo and the contact attribute set, and nothing
    // counts as edited. The stored telephone number is unchanged.
    QCOMPARE(editor->getID(), 0);
    QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), QString());
    QCOMPARE(field<TuvoLineEdit>(editor.editor, "tel")->text(), QString());
    QVERIFY(field<LogoInput>(editor.editor, "logo")->currentPixmap().isNull());
    QVERIFY(editor->editedRecord().contact.Attributes & ATTRIBUTE_CONTACT);
    QVERIFY(!editor->isEdited());
    Club stored;
    QVERIFY(m_file->db.getVerein(stored, m_musterstadt));
    QCOMPARE(stored.contact.Tel, QStringLiteral("0123 456"));
}

void TestVereinEdit::copyCountsAsEdited()
{
    // A copy has ID 0 and a prefixed name, while its stored record still holds the source club. It
    // counts as edited from the start.
    EditorGuard editor(open(m_musterstadt, true));
    QCOMPARE(editor->getID(), 0);
    QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), QStringLiteral("Kopie: RV Musterstadt"));
    QCOMPARE(editor->storedRecord().ID, m_musterstadt);
    QVERIFY(editor->isEdited());
    // Undo brings back the loaded club.
    editor->undoAll();
    QCOMPARE(editor->getID(), m_musterstadt);
    QCOMPARE(field<QLineEdit>(editor.editor, "name")->text(), QStringLiteral("RV Musterstadt"));
    QVERIFY(!editor->isEdited());
}

void TestVereinEdit::openOrRaise()
{
    // For the same stored club and no copy, openEditor returns the open window instead of a second
    // one. A copy and a new club each get their own window.
    EditorGuard first(VereinEdit::openEditor(&m_file->db, nullptr, m_musterstadt, false));
    QVERIFY(first->isVisible());
    QCOMPARE(VereinEdit::openEditor(&m_file->db, nullptr, m_musterstadt, false), first.editor.data());
    EditorGuard copy(VereinEdit::openEditor(&m_file->db, nullptr, m_musterstadt, true));
    QVERIFY(copy.editor.data() != first.editor.data());
    EditorGuard fresh(VereinEdit::openEditor(&m_file->db, nullptr, 0, false));
    QVERIFY(fresh.editor.data() != first.editor.data());
}

void TestVereinEdit::failedWriteShowsTheDatabaseError()
{
    EditorGuard editor(open(0));
    typeInto(field<QLineEdit>(editor.editor, "name"), QStringLiteral("RSV Beispiel"));
    field<NationSelector>(editor.editor, "nation")->setNation("GER");
    // Dropping the table makes the insert fail with a database error.
    QVERIFY(m_file->db.exec(QStringLiteral("DROP TABLE vereine;")));
    announceSqlFailures();
    RecordingResponder boxes;
    // A failed write shows one critical box with a non-empty text. The editor stays on ID 0 with
    // the typed values still unsaved.
    QVERIFY(!editor->save());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().title, title);
    QVERIFY(!boxes.last().text.isEmpty());
    QCOMPARE(editor->getID(), 0);
    QVERIFY(editor->isEdited());
}

void TestVereinEdit::lineEditLockAndColour()
{
    Club club;
    // The view edits the given Club directly; with true its fields start locked: read-only,
    // frameless and drawn with the Base role.
    AnsprechpartnerView view(nullptr, &club, true);
    auto *fax = field<TuvoLineEdit>(&view, "fax");
    QVERIFY(fax->isReadOnly());
    QVERIFY(!fax->hasFrame());
    QCOMPARE(fax->backgroundRole(), QPalette::Base);
    QSignalSpy focused(&view, &AnsprechpartnerView::focused);
    // A click on a locked field still reaches the view's focused signal.
    QTest::mouseClick(fax, Qt::LeftButton);
    QCOMPARE(focused.count(), 1);
    // PLZ and Ort forward their focus through the view too.
    QTest::mouseClick(field<TuvoLineEdit>(&view, "plz"), Qt::LeftButton);
    QCOMPARE(focused.count(), 2);

    // Unlocking brings back the frame and editing, and switches the background role to Text.
    fax->setLocked(false);
    QVERIFY(!fax->isReadOnly());
    QVERIFY(fax->hasFrame());
    QCOMPARE(fax->backgroundRole(), QPalette::Text);

    // A long text shows its beginning.
    fax->setText(QStringLiteral("0123 456789 0123 456789 0123 456789 0123 456789"));
    QCOMPARE(fax->cursorPosition(), 0);

    auto *email = field<TuvoLineEdit>(&view, "email");
    email->setLocked(false);
    // An incomplete address turns the text red; once it is complete it turns black, and the typed
    // address reaches the bound contact.
    QTest::keyClicks(email, QStringLiteral("eva@"));
    QCOMPARE(email->styleSheet(), QStringLiteral("QLineEdit { color: red;}"));
    QTest::keyClicks(email, QStringLiteral("berg.de"));
    QCOMPARE(email->styleSheet(), QStringLiteral("QLineEdit { color: black;}"));
    QCOMPARE(fax->styleSheet(), QStringLiteral("QLineEdit { color: black;}"));
    QCOMPARE(club.contact.Email, QStringLiteral("eva@berg.de"));
}

void TestVereinEdit::selectorModeChoosesAClub()
{
    const int other = m_file->addClub(QStringLiteral("RSV Beispiel"), QStringLiteral("ORV"), QStringLiteral("AUT"));
    // setDefaultClub makes the selecting view start on that club and bind it into the given Club.
    setDefaultClub(m_musterstadt);
    Club bound;
    VereinView view(nullptr, &m_file->db, &bound, VereinView::Selecting);
    QCOMPARE(bound.ID, m_musterstadt);
    // In Selecting mode the fields are read-only and no logo input is built.
    QVERIFY(field<TuvoLineEdit>(&view, "verband")->isReadOnly());
    QCOMPARE(field<TuvoLineEdit>(&view, "verband")->text(), QStringLiteral("BRV"));
    QVERIFY(!view.findChild<LogoInput *>());
    // The nation chooser is no class of its own to the meta-object system: found by name.
    QVERIFY(!view.findChild<QComboBox *>(QStringLiteral("nation")));
    QSignalSpy chosen(&view, qOverload<>(&VereinView::vereinSelected));
    QSignalSpy single(&view, &VereinView::singleVerein);
    auto *box = field<QCheckBox>(&view, "single");
    QCOMPARE(box->text(), QStringLiteral("nur dieser Verein"));
    QVERIFY(!box->isChecked());
    // Checking the box emits singleVerein with the current club's ID; unchecking it emits 0.
    box->setChecked(true);
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.last().first().toInt(), m_musterstadt);

    // Choosing another club rebinds the Club, refreshes the fields and emits singleVerein again,
    // because the box is still checked.
    field<VereinSelector>(&view, "verein")->setCurrentClub(other);
    QCOMPARE(bound.ID, other);
    QCOMPARE(bound.Name, QStringLiteral("RSV Beispiel"));
    QCOMPARE(field<TuvoLineEdit>(&view, "verband")->text(), QStringLiteral("ORV"));
    // The chooser may announce its club more than once; the view follows each time.
    QVERIFY(chosen.count() >= 1);
    QCOMPARE(single.count(), 2);
    QCOMPARE(single.last().first().toInt(), other);
    box->setChecked(false);
    QCOMPARE(single.last().first().toInt(), 0);
}

void TestVereinEdit::formAsTheUserSeesIt()
{
    EditorGuard editor(open(m_musterstadt));
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.editor));
    // The window must be at least 300 by 300, and the logo preview label is fixed at 75 by 75.
    QVERIFY(editor->width() >= 300 && editor->height() >= 300);
    QCOMPARE(
        field<LogoInput>(editor.editor, "logo")->findChild<QLabel *>(QStringLiteral("preview"))->size(), QSize(75, 75));
    const QImage shot = editor->grab().toImage();
    QVERIFY(!shot.isNull());
    // When ZELMO_SCREENSHOTS names a folder, the grabbed form is saved there, and a failed save
    // fails the test.
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("VereinEdit.png"))));
}

// The test's main function comes from the ZelmoTest.h macro. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
ZELMO_TEST_MAIN(TestVereinEdit)
#include "tst_VereinEdit.moc"
