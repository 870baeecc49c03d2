/*
 * Qt Test suite that drives the ACSheetEdit window against the data file, rule book and athletes
 * that SheetFixture sets up once for all tests. Most tests open an editor through open(), reach
 * child widgets by object name, and check three things: the edited sheet, the rows stored in
 * m_file, and the message boxes a RecordingResponder records in the order they were asked.
 * cleanup() deletes every editor window left after a test and flushes deferred deletes, so the
 * next test starts with no editors. Import-mode tests build the editor directly on an
 * ACCompetitorSheet and hold it in a unique_ptr. The name test runs last because it adds clubs and
 * athletes to the shared file.
 */
#include "ZelmoTest.h"

#include "ModalDriver.h"
#include "PdfInfo.h"
#include "RecordingChooser.h"
#include "RichTextShown.h"
#include "ScriptedPrintDialog.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"
#include "editors/ACAthleteSelectionTable.h"
#include "editors/ACFigureSelectionTable.h"
#include "editors/ACSheetEdit.h"
#include "editors/ACTeamSelector.h"
#include "helper_SheetFixture.h"
#include "rulebook/ReglementDB.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoDBSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

#include <memory>

namespace {

/** The boxes' texts in the order they were asked. */
QStringList textsOf(const RecordingResponder &boxes)
{
    // Texts are gathered in request order, so a QCOMPARE against a list checks both which boxes
    // appeared and how many.
    QStringList texts;
    for (const MessageRequest &request : boxes.requests)
        texts << request.text;
    return texts;
}

// A test function does not return to the event loop between steps, so objects scheduled with
// deleteLater would otherwise still exist. Sending only the DeferredDelete events makes them go
// now without running other pending events.
void removeDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The exact HTML fragment a passing check adds to the test report. testReport matches it as raw
// text inside the session's report.
const char *const kOkStatus = "  .....  <font color=\"#00FF00\"><b>OK</b></font><br>";

} // namespace

// SheetFixture is inherited privately, so its members (m_file, m_book, m_dir, m_anna, m_vera,
// m_east, m_team and its helpers) are used here as the suite's own.
class TestACSheetEdit : public QObject, private SheetFixture
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so every test shares one data file. Changes a test makes
    // there stay visible to later tests unless it undoes them.
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this after every test function, including data-driven rows and failed ones.
    void cleanup();

    void formAsLaidOut();
    void withoutRuleBookNoDisciplineChoice();
    void bestPointsValidator_data();
    void bestPointsValidator();
    void fieldsWriteIntoEditedSheet();
    void insertAndDeleteActOnPress();
    void windowFitsTheDesktop();

    void openingTwiceRaisesTheFirst();
    void copyOpensEditedAtOnce();
    void missingSheetOpensEmpty();
    void savedSheetOpensUnedited();
    void sheetWithoutDisciplineOpensAsOne();
    void disciplineChangeAgainstExercises_data();
    void disciplineChangeAgainstExercises();
    void teamChoiceAsksAboutTheName_data();
    void teamChoiceAsksAboutTheName();
    void jointStartBox_data();
    void jointStartBox();
    void ageClassesOfTheAthletes_data();
    void ageClassesOfTheAthletes();
    void disciplineChangeLeavesTheTeam();
    void derivedChecksumAndPoints();
    void undoRestoresStoredSheet();

    void testReport();

    void saveRefusedByRules();
    void saveQuestionsOfEntryListSheets_data();
    void saveQuestionsOfEntryListSheets();

    void externalChangeReplacesEditedSheet();
    void externalRemoval_data();
    void externalRemoval();
    void clubAndTeamChangesFollowed();

    void importModeHandsBackSheet_data();
    void importModeHandsBackSheet();

    void printedForm_data();
    void printedForm();
    void printButtonPrintsChosenForm_data();
    void printButtonPrintsChosenForm();
    void previewButtonAsksForTheForm();

    void filledEditorAsTheUserSeesIt();

    // Last: it adds clubs and persons to the shared data file.
    void namesFromTheFileShownAsText_data();
    void namesFromTheFileShownAsText();

private:
    // Id 0 opens a new, empty sheet. With copy set, the stored sheet opens as an unsaved copy. The
    // tests show that reopening an id already shown returns the same window.
    ACSheetEdit *open(int id, bool copy = false);
    // Searches recursively by object name and gives null if no line edit has that name, so a
    // renamed field fails at its first use.
    static QLineEdit *field(ACSheetEdit *editor, const char *name);
};

void TestACSheetEdit::initTestCase()
{
    setUpSheetData();
}

void TestACSheetEdit::cleanupTestCase()
{
    // Leaves the TuvoProps singleton with no pointer to the fixture's database once the suite
    // ends.
    TuvoProps::instance()->setDB(nullptr);
}

void TestACSheetEdit::cleanup()
{
    // Deleting an editor deletes its pop-ups, which are top-level windows too.
    QList<QPointer<ACSheetEdit>> editors;
    // Only editors are collected. Their pop-ups are top-level widgets too, but each editor deletes
    // its own.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<ACSheetEdit *>(window))
            editors << editor;
    }
    // QPointer turns null if an editor is destroyed while another is being deleted. qDeleteAll
    // then deletes a null pointer, which does nothing, so no window is deleted twice.
    qDeleteAll(editors);
    // Windows closed with WA_DeleteOnClose are deleted later; flushing here removes them before
    // the next test.
    removeDeferred();
}

ACSheetEdit *TestACSheetEdit::open(int id, bool copy)
{
    return ACSheetEdit::openEditor(&m_file.db, &m_book, id, copy);
}

QLineEdit *TestACSheetEdit::field(ACSheetEdit *editor, const char *name)
{
    return editor->findChild<QLineEdit *>(QLatin1String(name));
}

// One figure row plus one athlete gives the simplest layout. The test checks the title, the
// labels, each field's limits and the button bar.
void TestACSheetEdit::formAsLaidOut()
{
    ACSheetEdit *editor = open(storeSingles({ "1001a", "1002a" }));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Wertungsbogen"));
    QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));

    QStringList labels;
    const QWidget *fields = editor->findChild<QWidget *>(QStringLiteral("fields"));
    for (const QLabel *label : fields->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Labels with an object name (such as "clubs" or "checksum") show data, so only the
        // unnamed caption labels are compared, in layout order.
        if (label->objectName().isEmpty())
            labels << label->text();
    }
    QCOMPARE(labels, QStringList({ "Pers. Bestl:", "am: ", "in", "Verein:", "Disziplin:", "Team:", "WB Name:" }));

    auto *box = editor->findChild<QCheckBox *>(QStringLiteral("jointStart"));
    QCOMPARE(box->text(), QStringLiteral("SG"));
    QCOMPARE(box->toolTip(),
        QStringLiteral("Startgemeinschaft.\n Dies erlaubt, Mannschaften mit Sportlern verschiedener Vereine."));
    QCOMPARE(field(editor, "bestPoints")->maxLength(), 6);
    QCOMPARE(editor->findChild<QDateEdit *>()->displayFormat(), QStringLiteral("dd.MM.yyyy"));

    auto *selector = editor->findChild<DisziplinArtSelector *>(QStringLiteral("discipline"));
    QVERIFY(selector);
    QCOMPARE(selector->getDiszi(), 1);
    // The discipline combo offers six kinds, and a new single-athlete sheet starts at discipline
    // 1.
    QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("Disziplin Art"))->count(), 6);

    auto *team = editor->findChild<ACTeamSelector *>(QStringLiteral("team"));
    QVERIFY(team);
    QCOMPARE(team->diszi(), 1);
    QCOMPARE(team->currentID(), 0);

    auto *splitter = editor->findChild<QSplitter *>(QStringLiteral("splitter"));
    QCOMPARE(splitter->handleWidth(), 10);
    QVERIFY(splitter->styleSheet().contains(QStringLiteral("margin-bottom: 170px;")));
    QVERIFY(editor->findChild<QWidget *>(QStringLiteral("ruleBookSearch")));
    QCOMPARE(editor->findChild<QPushButton *>(QStringLiteral("sheetHelp"))->text(), QStringLiteral("Help"));
    QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("insertRow"))
                ->toolTip()
                .contains(QStringLiteral("<b>Taste &lt;Einfg&gt;</b>")));
    QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("deleteRow"))
                ->toolTip()
                .contains(QStringLiteral("<b>Taste &lt;Entf&gt;</b>")));

    QStringList bar;
    // A missing button turns into "-" in the list, so a failing compare shows which one is absent,
    // not just that one is.
    for (const char *name : { "print", "preview", "test", "discard", "save", "close" })
        bar << (editor->findChild<QPushButton *>(QLatin1String(name)) ? QLatin1String(name) : QLatin1String("-"));
    QCOMPARE(bar, QStringList({ "print", "preview", "test", "discard", "save", "close" }));
    // Only the "sheetHelp" button may exist; a separate "help" button in the bar would fail here.
    QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("help")));

    auto *athletes = editor->findChild<ACAthleteSelectionTable *>();
    // Discipline 1 allows one athlete, so only one of the six rows can be filled.
    QCOMPARE(athletes->rowCount(), 6);
    QCOMPARE(athletes->rowLimit(), 1);
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("clubs"))->text(), QStringLiteral("RV Ost"));
    QCOMPARE(field(editor, "sheetName")->text(), QStringLiteral("Kür Anna Zeller"));
}

void TestACSheetEdit::withoutRuleBookNoDisciplineChoice()
{
    // With a null rule book the editor leaves out the discipline selector but still builds the
    // fields, and the sheet keeps discipline 1.
    ACSheetEdit *editor = ACSheetEdit::openEditor(&m_file.db, nullptr, storeSingles({}), false);
    QVERIFY(!editor->findChild<DisziplinArtSelector *>());
    QVERIFY(editor->findChild<QWidget *>(QStringLiteral("fields")));
    QCOMPARE(editor->editedSheet().getDisci(), 1);
}

void TestACSheetEdit::bestPointsValidator_data()
{
    // Each row holds the text as typed and the QValidator::State expected back, kept as int.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");

    // The value is kept in hundredths and must fit in a quint16. For example, "655,35" is 65535
    // and passes, while "655,36" is 65536 and fails. "700" is refused without a separator because
    // 700,00 is already 70000.
    QTest::newRow("comma") << "204,40" << int(QValidator::Acceptable);
    QTest::newRow("point") << "204.40" << int(QValidator::Acceptable);
    QTest::newRow("one decimal") << "12,5" << int(QValidator::Acceptable);
    QTest::newRow("separator only") << "12," << int(QValidator::Acceptable);
    // Whole numbers and an empty field are Intermediate: typing may still go on, but the value is
    // not yet complete.
    QTest::newRow("no separator") << "204" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    QTest::newRow("fourth digit") << "2044" << int(QValidator::Invalid);
    QTest::newRow("third decimal") << "204,405" << int(QValidator::Invalid);
    QTest::newRow("letters") << "2a" << int(QValidator::Invalid);
    QTest::newRow("highest 16-bit value") << "655,35" << int(QValidator::Acceptable);
    QTest::newRow("above 16 bits") << "655,36" << int(QValidator::Invalid);
    QTest::newRow("above 16 bits, no separator") << "700" << int(QValidator::Invalid);
    QTest::newRow("999,99") << "999,99" << int(QValidator::Invalid);
}

void TestACSheetEdit::bestPointsValidator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    // The cursor at the end mimics typing. validate() takes both arguments by reference, so local
    // copies are passed.
    int position = text.size();
    // bestPointsValidator() is static, so its rules can be checked without any editor open.
    QCOMPARE(int(ACSheetEdit::bestPointsValidator()->validate(text, position)), state);
}

void TestACSheetEdit::fieldsWriteIntoEditedSheet()
{
    ACSheetEdit *editor = open(storeSingles({ "1001a" }));
    // The sheet is freshly stored, so the editor starts unedited until a field changes.
    QVERIFY(!editor->isEdited());
    // A sheet without personal-best date keeps none until one is picked.
    QVERIFY(!editor->editedSheet().team.bestDate.isValid());

    QLineEdit *best = field(editor, "bestPoints");
    // 700 is beyond the 16 bits of the stored value: the third digit is refused.
    QTest::keyClicks(best, QStringLiteral("700,5"));
    // keyClicks sends one key at a time, and each keystroke is validated. "70" is accepted and
    // "700" is refused, so the third digit is dropped. Then ",5" is accepted, leaving "70,5".
    QCOMPARE(best->text(), QStringLiteral("70,5"));
    best->clear();
    QTest::keyClicks(best, QStringLiteral("123,45"));
    // "123,45" reaches the sheet as hundredths: 123.45 × 100 = 12345.
    QCOMPARE(editor->editedSheet().team.bestValue, quint16(12345));

    QTest::keyClicks(field(editor, "bestPlace"), QStringLiteral("Halle \"Ost\"; Tor 2"));
    // The place text is cleaned on its way into the sheet: double quotes become single quotes and
    // the semicolon becomes a comma.
    QCOMPARE(editor->editedSheet().team.bestPlace, QStringLiteral("Halle 'Ost', Tor 2"));

    editor->findChild<QDateEdit *>()->setDate(QDate(2025, 11, 8));
    QCOMPARE(editor->editedSheet().team.bestDate, QDate(2025, 11, 8));

    // One text field feeds both the sheet's name and its team name.
    field(editor, "sheetName")->setText(QStringLiteral("Kür 2026"));
    QCOMPARE(editor->editedSheet().name, QStringLiteral("Kür 2026"));
    QCOMPARE(editor->editedSheet().team.Name, QStringLiteral("Kür 2026"));
    QVERIFY(editor->isEdited());
}

void TestACSheetEdit::insertAndDeleteActOnPress()
{
    ACSheetEdit *editor = open(storeSingles({ "1001a", "1002a" }));
    auto *table = editor->findChild<ACFigureSelectionTable *>();
    table->setCurrentCell(0, 0);
    auto *insert = editor->findChild<QPushButton *>(QStringLiteral("insertRow"));
    // Insert and delete act on the mouse press, so the sheet is checked between press and release.
    // After the insert at row 0, the old first figure has moved to row 1.
    QTest::mousePress(insert, Qt::LeftButton);
    QCOMPARE(editor->editedSheet().getFigure(0), QString());
    QCOMPARE(editor->editedSheet().getFigure(1), QStringLiteral("1001a"));
    QTest::mouseRelease(insert, Qt::LeftButton);

    table->setCurrentCell(0, 0);
    auto *remove = editor->findChild<QPushButton *>(QStringLiteral("deleteRow"));
    // Deleting the blank row 0 brings back the original order: 1001a, then 1002a.
    QTest::mousePress(remove, Qt::LeftButton);
    QCOMPARE(editor->editedSheet().getFigure(0), QStringLiteral("1001a"));
    QCOMPARE(editor->editedSheet().getFigure(1), QStringLiteral("1002a"));
    QTest::mouseRelease(remove, Qt::LeftButton);
}

void TestACSheetEdit::windowFitsTheDesktop()
{
    ACSheetEdit *editor = open(storeSingles({ "1001a" }));
    // The editor must leave at least 100 pixels of the screen's available height free.
    const int available = editor->screen()->availableGeometry().height() - 100;
    QVERIFY2(editor->height() <= available, qPrintable(QString::number(editor->height())));
    auto *table = editor->findChild<ACFigureSelectionTable *>();
    // As wide as the athlete table wished to be, so that its three columns show.
    QVERIFY(table->minimumWidth() >= 400);
    // An Ignored vertical policy lets the figure table shrink, so it does not force the window
    // taller than the screen.
    QCOMPARE(table->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
}

void TestACSheetEdit::openingTwiceRaisesTheFirst()
{
    // The test checks that reopening a stored id raises the existing window, while copies and new
    // sheets always get their own.
    const int id = storeSingles({ "1001a" });
    ACSheetEdit *first = open(id);
    QVERIFY(first->isVisible());
    QCOMPARE(first->getID(), id);
    // A second open of the same id returns the first window, not a new one.
    QCOMPARE(open(id), first);

    ACSheetEdit *copy = open(id, true);
    QVERIFY(copy != first);
    // Id 0 is never shared: each call opens another empty editor.
    QVERIFY(open(0) != open(0));
}

void TestACSheetEdit::copyOpensEditedAtOnce()
{
    const int id = storeSingles({ "1001a" }, QStringLiteral("Kür Anna Zeller"));
    // A copy has no id yet, and its stored name already carries the "Kopie " prefix. The window
    // therefore counts as edited before any change.
    ACSheetEdit *copy = open(id, true);
    QCOMPARE(copy->getID(), 0);
    QCOMPARE(copy->storedSheet().name, QStringLiteral("Kopie Kür Anna Zeller"));
    QCOMPARE(field(copy, "sheetName")->text(), QStringLiteral("Kopie Kür Anna Zeller"));
    QVERIFY(copy->isEdited());

    // Closing asks; saving stores a second sheet.
    RecordingResponder boxes;
    // The single question on close is answered with Save.
    boxes.answer({ MessageBox::Save });
    const int before = m_file.countRows("starter");
    QVERIFY(copy->close());
    QCOMPARE(boxes.count(), 1);
    // Saving the copy inserts one new row into the "starter" table; the original sheet stays as it
    // was.
    QCOMPARE(m_file.countRows("starter"), before + 1);
}

void TestACSheetEdit::missingSheetOpensEmpty()
{
    // No box may appear for an id that does not exist; the editor quietly falls back to a new
    // sheet.
    RecordingResponder boxes;
    ACSheetEdit *editor = open(987654);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(editor->getID(), 0);
    // Like any new sheet, it counts as edited, with discipline 1.
    QVERIFY(editor->isEdited());
    QCOMPARE(editor->editedSheet().getDisci(), 1);
}

void TestACSheetEdit::savedSheetOpensUnedited()
{
    ACSheetEdit *editor = open(0);
    auto *athletes = editor->findChild<ACAthleteSelectionTable *>();
    // Choosing the athlete proposes the sheet name "Anna Zeller" and sets gender 2 on the edited
    // sheet.
    athletes->setRowValues({ m_anna });
    QCOMPARE(editor->editedSheet().getAthlete(0), m_anna);
    QCOMPARE(field(editor, "sheetName")->text(), QStringLiteral("Anna Zeller"));
    QCOMPARE(editor->editedSheet().getGender(), 2);
    auto *table = editor->findChild<ACFigureSelectionTable *>();
    // selected(row, column, index) picks a choice by its index in that column's list, the same way
    // a pick in the table would.
    table->selected(0, 0, table->columnChoices(0).indexOf(QStringLiteral("1001a")));
    QCOMPARE(editor->editedSheet().getFigure(0), QStringLiteral("1001a"));

    RecordingResponder boxes;
    // A valid new sheet saves with no question and receives its first positive id.
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 0);
    const int id = editor->getID();
    QVERIFY(id > 0);
    QVERIFY(!editor->isEdited());
    delete editor;

    // After deletion, a fresh editor for the same id must show the stored sheet as unedited, with
    // the age class and club it was saved with.
    ACSheetEdit *again = open(id);
    QVERIFY2(!again->isEdited(), "a stored sheet opens as stored");
    QCOMPARE(again->editedSheet().getAgeClass(), 3);
    QCOMPARE(again->editedSheet().getClubID(), m_east);
}

void TestACSheetEdit::sheetWithoutDisciplineOpensAsOne()
{
    // The third argument of addSheet is the discipline, here 0. The fourth is the gender and the
    // fifth the age class, as the later checks on getGender and getAgeClass show.
    const int id = m_file.addSheet(m_east, { m_anna }, 0, 2, 3, 0, QStringLiteral("ohne"));
    ACSheetEdit *editor = open(id);
    // A stored discipline of 0 is shown and edited as discipline 1, which makes the editor count
    // as edited at once.
    QCOMPARE(editor->editedSheet().getDisci(), 1);
    QCOMPARE(editor->findChild<DisziplinArtSelector *>()->getDiszi(), 1);
    // The new discipline proposes its own name.
    QCOMPARE(editor->editedSheet().name, QStringLiteral("Anna Zeller"));
    QVERIFY(editor->isEdited());
}

void TestACSheetEdit::disciplineChangeAgainstExercises_data()
{
    // answer is the button pressed in the discipline question. The other columns give the expected
    // discipline, first figure, athlete row limit, sheet name and combo text afterwards.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("rowLimit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // The name is emptied either way and proposed anew while the line-up fits the discipline.
    QTest::newRow("Cancel keeps both") << int(MessageBox::Cancel) << 1 << "1001a" << 1 << "Anna Zeller"
                                       << "1er Kunstrad";
    // With Ok, discipline 2 allows two athletes but only one is chosen, so no name is proposed and
    // the field stays empty.
    QTest::newRow("Ok empties the exercises") << int(MessageBox::Ok) << 2 << "" << 2 << ""
                                              << "2er Kunstrad";
}

void TestACSheetEdit::disciplineChangeAgainstExercises()
{
    QFETCH(int, answer);
    ACSheetEdit *editor = open(storeSingles({ "1001a", "1002a" }, QStringLiteral("Alter Name")));
    auto *combo = editor->findChild<QComboBox *>(QStringLiteral("Disziplin Art"));
    QCOMPARE(combo->currentText(), QStringLiteral("1er Kunstrad"));

    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    // Key_Down moves the combo to the next discipline. Because exercises are filled in, the change
    // has to be confirmed first.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(textsOf(boxes), QStringList { "Vor dem Wechsel der Disziplin müssen alle Übungen gelöscht werden!" });
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().buttons, MessageBox::Ok | MessageBox::Cancel);
    // Cancel is the default, so pressing Enter keeps the exercises.
    QCOMPARE(boxes.last().defaultButton, MessageBox::Cancel);
    QCOMPARE(boxes.last().title, QStringLiteral("Wertungsbogen"));

    QTEST(int(editor->editedSheet().getDisci()), "diszi");
    QTEST(editor->editedSheet().getFigure(0), "first");
    QTEST(editor->findChild<ACAthleteSelectionTable *>()->rowLimit(), "rowLimit");
    QTEST(field(editor, "sheetName")->text(), "name");
    QTEST(editor->editedSheet().name, "name");
    QTEST(combo->currentText(), "shown");
    // The team selector always follows the sheet's discipline, whether or not the change was
    // accepted.
    QCOMPARE(editor->findChild<ACTeamSelector *>(QStringLiteral("team"))->diszi(), editor->editedSheet().getDisci());
}

void TestACSheetEdit::teamChoiceAsksAboutTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("expected");

    // A box appears only when the sheet already has a name different from the team's. An empty
    // name simply takes the team's.
    QTest::newRow("name of the team: no question") << "Team Ost" << int(MessageBox::Yes) << 0 << "Team Ost";
    // "<Ost>" checks that the name is escaped in the rich-text question.
    QTest::newRow("other name, Yes") << "Paar <Ost>" << int(MessageBox::Yes) << 1 << "Team Ost";
    QTest::newRow("other name, No") << "Paar <Ost>" << int(MessageBox::No) << 1 << "Paar <Ost>";
    QTest::newRow("emptied name takes the team's") << "" << int(MessageBox::No) << 0 << "Team Ost";
}

void TestACSheetEdit::teamChoiceAsksAboutTheName()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    // Rows with an empty name store "Paar" and then clear the field in the editor, so only the
    // edited sheet has no name.
    const int id = m_file.addSheet(m_east, { m_anna, m_vera }, 2, 2, 3, 0, name.isEmpty() ? "Paar" : name);
    ACSheetEdit *editor = open(id);
    if (name.isEmpty())
        field(editor, "sheetName")->clear();

    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    auto *teams = editor->findChild<ACTeamSelector *>(QStringLiteral("team"))->findChild<QComboBox *>();
    // The stored sheet has no team, so the team combo starts blank.
    QCOMPARE(teams->currentText(), QString());
    teams->setCurrentIndex(teams->findText(QStringLiteral("Team Ost")));
    QTEST(boxes.count(), "boxes");
    if (boxes.count() > 0) {
        // The old name appears escaped as &lt;Ost&gt; before the arrow, so it is shown as text in
        // the rich-text box.
        QCOMPARE(boxes.last().text,
            QStringLiteral("Wollen Sie den Name des Wertungsbogens an den Teamnamen anpassen?<p>Paar &lt;Ost&gt;<b> "
                           "--> Team Ost</b>"));
        QCOMPARE(boxes.last().defaultButton, MessageBox::Yes);
    }
    QTEST(field(editor, "sheetName")->text(), "expected");
    // The team is taken and the athlete table is limited to it whatever the answer; the chosen
    // athletes stay.
    QCOMPARE(editor->editedSheet().team.ID, m_team);
    QCOMPARE(editor->findChild<ACAthleteSelectionTable *>()->singleTeam(), m_team);
    QCOMPARE(editor->editedSheet().getAthlete(1), m_vera);
}

void TestACSheetEdit::jointStartBox_data()
{
    // The fixture helper adds the columns diszi, stored, twoClubs, enabled and checked.
    addJointStartRows();
}

void TestACSheetEdit::jointStartBox()
{
    QFETCH(int, diszi);
    QFETCH(bool, stored);
    QFETCH(bool, twoClubs);
    ACCompetitorData sheet = jointStartSheet(diszi, stored, twoClubs);
    const int id = m_file.db.insertACCompetitor(sheet);
    ACSheetEdit *editor = open(id);
    auto *box = editor->findChild<QCheckBox *>(QStringLiteral("jointStart"));
    QTEST(box->isEnabled(), "enabled");
    QTEST(box->isChecked(), "checked");

    auto *table = editor->findChild<ACAthleteSelectionTable *>();
    // When stored is set, the athlete table is limited to m_team. Otherwise it is limited to the
    // club m_east, or to no club (0) when the athletes come from two clubs.
    if (stored)
        QCOMPARE(table->singleTeam(), m_team);
    else
        QCOMPARE(table->singleClub(), twoClubs ? 0 : m_east);
}

void TestACSheetEdit::ageClassesOfTheAthletes_data()
{
    addAgeClassRows();
}

void TestACSheetEdit::ageClassesOfTheAthletes()
{
    QFETCH(int, diszi);
    QFETCH(QList<int>, athletes);
    QFETCH(int, gender);
    QFETCH(QString, chosen);
    ACSheetEdit *editor = open(m_file.addSheet(m_east, athletes, diszi, gender, 3, 0, QStringLiteral("Team")));
    auto *selector = editor->findChild<TuvoDBSelector *>(QStringLiteral("ageClass"));
    QVERIFY(selector);
    QStringList offered;
    // The selector's entries are compared by their text, in the order offered.
    for (const TuvoDBString &entry : selector->entries())
        offered << entry.text();
    QTEST(offered, "offered");
    QTEST(selector->currentText(), "shown");
    QCOMPARE(editor->editedSheet().getAgeClass(), 3);

    auto *combo = selector->findChild<QComboBox *>();
    // Picking an entry by its text changes the sheet's gender to chosenGender while the age class
    // number stays 3.
    combo->setCurrentIndex(combo->findText(chosen));
    QCOMPARE(editor->editedSheet().getAgeClass(), 3);
    QTEST(int(editor->editedSheet().getGender()), "chosenGender");
}

void TestACSheetEdit::disciplineChangeLeavesTheTeam()
{
    // A pair sheet (discipline 2) bound to m_team.
    ACCompetitorData sheet = m_file.makeSheet(m_east, { m_anna, m_vera }, 2, 2, 3, 0, QStringLiteral("Team Ost"));
    sheet.team.ID = m_team;
    ACSheetEdit *editor = open(m_file.db.insertACCompetitor(sheet));
    auto *team = editor->findChild<ACTeamSelector *>(QStringLiteral("team"));
    QCOMPARE(team->currentText(), QStringLiteral("Team Ost"));

    RecordingResponder boxes;
    // There are no exercises, so moving to the next discipline (4 here) asks nothing.
    QTest::keyClick(editor->findChild<QComboBox *>(QStringLiteral("Disziplin Art")), Qt::Key_Down);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(editor->editedSheet().getDisci(), 4);
    // The team is for discipline 2 only, so it is dropped and the selector switches to discipline
    // 4 with no team. The athletes stay.
    QCOMPARE(editor->editedSheet().team.ID, 0);
    QCOMPARE(team->diszi(), 4);
    QCOMPARE(team->currentID(), 0);
    QCOMPARE(editor->findChild<ACAthleteSelectionTable *>()->singleTeam(), 0);
    QCOMPARE(editor->editedSheet().getAthlete(1), m_vera);

    // undoAll() restores the team, discipline 2 and its selectors, and the editor is unedited
    // again.
    editor->undoAll();
    QCOMPARE(editor->editedSheet().team.ID, m_team);
    QCOMPARE(team->diszi(), 2);
    QCOMPARE(team->currentText(), QStringLiteral("Team Ost"));
    QCOMPARE(editor->findChild<DisziplinArtSelector *>()->getDiszi(), 2);
    QVERIFY(!editor->isEdited());
}

void TestACSheetEdit::derivedChecksumAndPoints()
{
    ACSheetEdit *editor = open(storeSingles({ "1001a", "1002a" }));
    ACCompetitorData expected = editor->editedSheet();
    // The checksum label shows the figures' checksum as eight uppercase hex digits.
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("checksum"))->text(),
        QString::asprintf("%08X", expected.figures.checksum()));
    // Declared points are kept in hundredths and shown with a comma: 320 → "3,20".
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("declaredPoints"))->text(), QStringLiteral("3,20"));
    QCOMPARE(editor->editedSheet().given, 320);

    auto *table = editor->findChild<ACFigureSelectionTable *>();
    // Adding 1017b in row 2 raises the total from 320 to 660, so it adds 340. The label then reads
    // "6,60" and the checksum changes.
    table->selected(2, 0, table->columnChoices(0).indexOf(QStringLiteral("1017b")));
    QCOMPARE(editor->editedSheet().getFigure(2), QStringLiteral("1017b"));
    QCOMPARE(editor->editedSheet().given, 660);
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("declaredPoints"))->text(), QStringLiteral("6,60"));
    QVERIFY(editor->findChild<QLabel *>(QStringLiteral("checksum"))->text()
        != QString::asprintf("%08X", expected.figures.checksum()));
}

void TestACSheetEdit::undoRestoresStoredSheet()
{
    // The test checks that Discard asks once and, on Yes, brings the stored name and athlete back.
    ACSheetEdit *editor = open(storeSingles({ "1001a" }, QStringLiteral("Kür Anna Zeller")));
    field(editor, "sheetName")->setText(QStringLiteral("anders"));
    editor->findChild<ACAthleteSelectionTable *>()->setRowValues({ m_vera });
    QVERIFY(editor->isEdited());

    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    editor->findChild<QPushButton *>(QStringLiteral("discard"))->click();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!editor->isEdited());
    QCOMPARE(field(editor, "sheetName")->text(), QStringLiteral("Kür Anna Zeller"));
    QCOMPARE(editor->editedSheet().getAthlete(0), m_anna);
}

void TestACSheetEdit::testReport()
{
    // The report's sections and lines are the session's; the button shows them in a box of its own.
    const int id = storeSingles({ "1001a", "1002a" });
    ACSheetEdit *editor = ACSheetEdit::openEditor(&m_file.db, &m_book, id, false);
    // A separate session on the same sheet, whose report is caught through the hook. The editor's
    // button should show that same HTML.
    SheetEditSession session(&m_file.db, &m_book, id, false);
    QString html;
    session.setReportHook([&html](const QString &report) { html = report; });
    session.test();
    QVERIFY(html.contains(QLatin1String(kOkStatus)));

    RecordingResponder boxes;
    // Clicking test shows exactly one box: the session's HTML as rich text, with no icon and only
    // an Ok button.
    editor->findChild<QPushButton *>(QStringLiteral("test"))->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Testergebnis"));
    QCOMPARE(boxes.last().icon, MessageBox::NoIcon);
    QCOMPARE(boxes.last().buttons, MessageBox::Ok);
    QCOMPARE(boxes.last().format, Qt::RichText);
    QCOMPARE(boxes.last().text, html);
}

void TestACSheetEdit::saveRefusedByRules()
{
    const int id = storeSingles({ "1001a" });
    ACSheetEdit *editor = open(id);
    auto *table = editor->findChild<ACFigureSelectionTable *>();
    table->setCurrentCell(0, 0);
    // A blank row inserted at 0 moves 1001a to row 1 and leaves exercise 1 undefined.
    table->insertRow();
    QCOMPARE(editor->editedSheet().getFigure(1), QStringLiteral("1001a"));

    RecordingResponder boxes;
    QVERIFY(!editor->save());
    // A refused save shows two boxes in order: the critical error, then the test report that names
    // the undefined exercise.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.requests.at(0).text,
        QStringLiteral("Die Daten konnten nicht gespeichert werden, weil der Wertungsbogen Fehler enthält!"));
    QCOMPARE(boxes.requests.at(0).icon, MessageBox::Critical);
    QCOMPARE(boxes.requests.at(1).title, QStringLiteral("Testergebnis"));
    QVERIFY(boxes.requests.at(1).text.contains(QStringLiteral("02: Übung 1 bis 1 nicht definiert<br>")));

    // The stored row still has 1001a first, and the editor stays edited, so nothing is lost.
    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, id));
    QCOMPARE(stored.getFigure(0), QStringLiteral("1001a"));
    QVERIFY(editor->isEdited());
}

void TestACSheetEdit::saveQuestionsOfEntryListSheets_data()
{
    // Every case of the questions is the session's; the window shows the name it proposes, and the figure table's
    // change raises the points.
    addEntryListSaveRows({ "raised points, Yes", "name without athlete, Yes" });
}

void TestACSheetEdit::saveQuestionsOfEntryListSheets()
{
    QFETCH(int, storedGiven);
    QFETCH(bool, saved);

    int id = 0;
    // storeEntryListSheet stores the sheet, writes its id through the reference and returns the
    // import sheet the editor works on.
    const std::unique_ptr<ACCompetitorSheet> importSheet = storeEntryListSheet(id);
    QVERIFY(id > 0);
    // Destroyed before the import sheet, whatever the test's outcome.
    std::unique_ptr<ACSheetEdit> editor(new ACSheetEdit(importSheet.get()));
    auto *table = editor->findChild<ACFigureSelectionTable *>();
    // Choosing 1002a in row 1 raises the declared points to 320, which the save questions then
    // deal with.
    table->selected(1, 0, table->columnChoices(0).indexOf(QStringLiteral("1002a")));
    QCOMPARE(editor->editedSheet().given, 320);

    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    RecordingResponder boxes;
    // Answers are queued in order, one for each question the save asks.
    for (int answer : answers)
        boxes.answer({ MessageBox::StandardButton(answer) });
    QCOMPARE(editor->save(), saved);
    QStringList starts;
    for (const QString &text : textsOf(boxes))
        starts << text.left(asked.value(starts.size()).size());
    QCOMPARE(starts, asked);
    for (const MessageRequest &request : boxes.requests)
        QCOMPARE(request.icon, MessageBox::Critical);

    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, id));
    // A refused save leaves the stored points at storedGiven.
    QCOMPARE(stored.given, saved ? 320 : storedGiven);
    QTEST(field(editor.get(), "sheetName")->text(), "nameAfter");
}

void TestACSheetEdit::externalChangeReplacesEditedSheet()
{
    const int id = storeSingles({ "1001a" });
    ACSheetEdit *editor = open(id);
    QVERIFY(!editor->isEdited());

    ACCompetitorData elsewhere;
    QVERIFY(m_file.db.getACCompetitorById(elsewhere, id));
    // Another writer changes the stored sheet while the editor shows it unedited.
    elsewhere.setFigure(1, QStringLiteral("1002a"));
    RecordingResponder boxes;
    QVERIFY(m_file.db.updateCompetitor(elsewhere));
    // The editor takes the new sheet from the database and says so with a single warning.
    QCOMPARE(textsOf(boxes), QStringList { "Wertungsbogen NEU aus der Datenbank übernommen !" });
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(editor->editedSheet().getFigure(1), QStringLiteral("1002a"));
    QCOMPARE(editor->findChild<ACFigureSelectionTable *>()->item(1, 0)->text(), QStringLiteral("1002a"));
    // The stored copy stays: the editor counts as edited until saved.
    QVERIFY(editor->isEdited());

    // Its own save reports no outside change.
    boxes.clear();
    QVERIFY(editor->save());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!editor->isEdited());
}

void TestACSheetEdit::externalRemoval_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("storedAnew");

    QTest::newRow("Save stores anew") << int(MessageBox::Save) << true;
    QTest::newRow("Discard closes") << int(MessageBox::Discard) << false;
}

// The test checks that removing the stored sheet from elsewhere asks whether to keep the edits.
void TestACSheetEdit::externalRemoval()
{
    QFETCH(int, answer);
    QFETCH(bool, storedAnew);
    const int id = storeSingles({ "1001a" });
    // QPointer becomes null if the window is deleted, so the test can tell whether Discard closed
    // it.
    QPointer<ACSheetEdit> editor = open(id);
    // An unsaved edit, so there is something for Save to keep.
    QTest::keyClicks(field(editor, "bestPlace"), QStringLiteral("Musterhalle"));
    const int before = m_file.countRows("starter");

    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    QVERIFY(m_file.db.removeStarter(id));
    // Discard closes a WA_DeleteOnClose window, which is deleted later. Flushing here lets the
    // QPointer turn null before the check.
    removeDeferred();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Der Datensatz wurde in der Datenbank gelöscht!")));
    QCOMPARE(boxes.last().defaultButton, MessageBox::Discard);
    // The removal takes one row away, and Save inserts it again under a new id.
    QCOMPARE(m_file.countRows("starter"), before - 1 + (storedAnew ? 1 : 0));
    QCOMPARE(bool(editor), storedAnew);
    if (storedAnew) {
        QVERIFY(editor->getID() > 0);
        QVERIFY(!editor->isEdited());
        ACCompetitorData stored;
        QVERIFY(m_file.db.getACCompetitorById(stored, editor->getID()));
        // The reinserted sheet keeps the place typed before the removal.
        QCOMPARE(stored.team.bestPlace, QStringLiteral("Musterhalle"));
    }
}

void TestACSheetEdit::clubAndTeamChangesFollowed()
{
    ACCompetitorData sheet = m_file.makeSheet(m_east, { m_anna, m_vera }, 2, 2, 3, 0, QStringLiteral("Team Ost"));
    sheet.team.ID = m_team;
    const int id = m_file.db.insertACCompetitor(sheet);
    ACSheetEdit *editor = open(id);
    auto *clubs = editor->findChild<QLabel *>(QStringLiteral("clubs"));
    QCOMPARE(clubs->text(), QStringLiteral("RV Ost"));

    // Renaming the club in the database updates the label of the open editor.
    Club club;
    QVERIFY(m_file.db.getVerein(club, m_east));
    club.setName(QStringLiteral("RV Ost 1900"));
    QVERIFY(m_file.db.updateVerein(club));
    QCOMPARE(clubs->text(), QStringLiteral("RV Ost 1900"));

    ACTeamData team;
    QVERIFY(m_file.db.getTeam(team, m_team));
    team.bestValue = 5432;
    team.bestPlace = QStringLiteral("Oststadt");
    // A team update changes the best value on the edited sheet, and the field shows it in
    // hundredths: 5432 → "54,32".
    QVERIFY(m_file.db.updateTeam(team));
    QCOMPARE(editor->editedSheet().team.bestValue, quint16(5432));
    QCOMPARE(field(editor, "bestPoints")->text(), QStringLiteral("54,32"));
    QCOMPARE(field(editor, "bestPlace")->text(), QStringLiteral("Oststadt"));

    // The club name is restored because later tests share the file and expect "RV Ost".
    club.setName(QStringLiteral("RV Ost"));
    QVERIFY(m_file.db.updateVerein(club));
}

void TestACSheetEdit::importModeHandsBackSheet_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("closed unsaved") << false;
    QTest::newRow("saved") << true;
}

void TestACSheetEdit::importModeHandsBackSheet()
{
    QFETCH(bool, save);
    ACCompetitorData entry = m_file.makeSheet(m_east, { m_anna }, 1, 2, 3, 0, QStringLiteral("Kür Anna Zeller"));
    entry.setFigure(0, QStringLiteral("1001a"));
    entry.setGiven(120);
    // Import mode works on an ACCompetitorSheet that was never opened by id, so the editor starts
    // with id 0.
    ACCompetitorSheet importSheet(&m_file.db, entry, &m_book, Competition());
    std::unique_ptr<ACSheetEdit> editor(new ACSheetEdit(&importSheet));
    QCOMPARE(editor->getID(), 0);
    field(editor.get(), "sheetName")->setText(QStringLiteral("Kür Anna Zeller 2026"));

    int saved = 0;
    RecordingResponder boxes;
    if (save) {
        QVERIFY(editor->save());
        saved = editor->getID();
        QVERIFY(saved > 0);
    }
    // The editor is destroyed before the checks, because the checks are made on the import sheet
    // it leaves behind.
    editor.reset();
    if (save) {
        QCOMPARE(importSheet.competitor.ID, saved);
        QCOMPARE(importSheet.competitor.name, QStringLiteral("Kür Anna Zeller 2026"));
    } else {
        // Closing without saving leaves the import sheet equal to the entry, even though the name
        // field was changed.
        QVERIFY(importSheet.competitor == entry);
    }
}

void TestACSheetEdit::printedForm_data()
{
    // choice is the index of the form button pressed. landscape and title describe the page that
    // should come out.
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("title");

    QTest::newRow("scoring sheet") << 0 << false << "Wertungsbogen";
    QTest::newRow("training sheet") << 1 << true << "Trainingsbogen";
}

void TestACSheetEdit::printedForm()
{
    QFETCH(int, choice);
    QFETCH(bool, landscape);
    QFETCH(QString, title);
    ACSheetEdit *editor = open(storeSingles({ "1001a", "1017b", "1018a" }));

    RecordingResponder boxes;
    // choose() answers the box with its own buttons by button index.
    boxes.choose({ choice });
    // chooseForm() returns true only for the training form, which is printed in landscape.
    QCOMPARE(editor->chooseForm(), landscape);
    QCOMPARE(boxes.last().text, QStringLiteral("Welches Formular ?"));
    QCOMPARE(boxes.last().title, QStringLiteral("Wertungsbogen"));
    QCOMPARE(boxes.last().ownButtons.size(), 2);
    QCOMPARE(boxes.last().ownButtons.at(0).text, QStringLiteral("Wertungsbogen"));
    QCOMPARE(boxes.last().ownButtons.at(1).text, QStringLiteral("Trainingsbogen"));

    const QString file = m_dir.filePath(QStringLiteral("%1.pdf").arg(title));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // The printer's own orientation is the other one: the form turns it.
    printer.setPageOrientation(landscape ? QPageLayout::Portrait : QPageLayout::Landscape);
    // The form is printed into the PDF file, which must have a single page in the form's own
    // orientation and contain its title and a figure.
    editor->printPreview(&printer);
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
    QCOMPARE(pdfPageIsLandscape(file, 1), landscape);
    const QString text = pdfPageText(file, 1);
    QVERIFY2(text.contains(title, Qt::CaseInsensitive), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("1017b")));
}

void TestACSheetEdit::printButtonPrintsChosenForm_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("landscape");

    QTest::newRow("scoring sheet") << 0 << false;
    QTest::newRow("training sheet") << 1 << true;
}

void TestACSheetEdit::printButtonPrintsChosenForm()
{
    QFETCH(int, choice);
    ACSheetEdit *editor = open(storeSingles({ "1001a" }));
    const QString pdf = m_dir.filePath(QStringLiteral("button%1.pdf").arg(choice));
    ScriptedPrintDialog dialogs;
    // The scripted print dialog points the printer at a .ps file and accepts. The PDF checked
    // afterwards is the path the file chooser answers.
    dialogs.then([this](QPrintDialog &printDialog) {
        printDialog.printer()->setOutputFileName(m_dir.filePath(QStringLiteral("bogen.ps")));
        return int(QDialog::Accepted);
    });
    RecordingChooser chooser;
    chooser.answerFile(pdf);
    RecordingResponder boxes;
    boxes.choose({ choice });

    // One click asks for the form, runs the print dialog once, and writes one page.
    editor->findChild<QPushButton *>(QStringLiteral("print"))->click();
    QCOMPARE(textsOf(boxes), QStringList { "Welches Formular ?" });
    QCOMPARE(dialogs.runs(), 1);
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    QTEST(pdfPageIsLandscape(pdf, 1), "landscape");
}

void TestACSheetEdit::previewButtonAsksForTheForm()
{
    ACSheetEdit *editor = open(storeSingles({ "1001a" }));
    RecordingResponder boxes;
    boxes.choose({ 1 });
    ModalDriver driver;
    // The driver closes the next modal window and records its class, so the preview does not block
    // the test.
    driver.close();
    editor->findChild<QPushButton *>(QStringLiteral("preview"))->click();
    QCOMPARE(textsOf(boxes), QStringList { "Welches Formular ?" });
    QCOMPARE(driver.classes, QStringList { QStringLiteral("PrintPreview") });
    // Choosing button 1 leaves the editor set to the training form.
    QVERIFY(editor->trainingForm());
}

void TestACSheetEdit::filledEditorAsTheUserSeesIt()
{
    ACCompetitorData sheet = m_file.makeSheet(m_east, { m_anna, m_vera }, 2, 2, 3, 0, QStringLiteral("Team Ost"));
    sheet.team.ID = m_team;
    // Five exercise rows, one of them empty, to show a gap in the figure table.
    const QStringList exercises { "2001a", "2002a", "2101aa", "", "2301a" };
    for (int i = 0; i < exercises.size(); ++i)
        sheet.setFigure(i, exercises.at(i));
    // Hundredths again: 4215 shows as "42,15".
    sheet.team.bestValue = 4215;
    sheet.team.bestDate = QDate(2025, 10, 4);
    sheet.team.bestPlace = QStringLiteral("Oststadt");
    ACSheetEdit *editor = open(m_file.db.insertACCompetitor(sheet));
    // Geometry is only final once the window is exposed, and the overlap checks below depend on
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(editor));

    QCOMPARE(field(editor, "bestPoints")->text(), QStringLiteral("42,15"));
    QCOMPARE(field(editor, "bestPlace")->text(), QStringLiteral("Oststadt"));
    QCOMPARE(editor->findChild<QDateEdit *>()->date(), QDate(2025, 10, 4));
    auto *athletes = editor->findChild<ACAthleteSelectionTable *>();
    QCOMPARE(athletes->item(0, 1)->text(), QStringLiteral("Anna Zeller"));
    QCOMPARE(athletes->item(1, 1)->text(), QStringLiteral("Vera Vogt"));
    QCOMPARE(editor->findChild<ACFigureSelectionTable *>()->item(2, 0)->text(), QStringLiteral("2101aa"));

    // Every field and button lies inside the form (which scrolls on a low screen), none over another.
    const QWidget *form = editor->findChild<QWidget *>(QStringLiteral("sheetForm"));
    QList<QRect> seen;
    for (const char *name : { "bestPoints", "bestDate", "bestPlace", "jointStart", "discipline", "sheetName",
             "insertRow", "deleteRow", "sheetHelp", "print", "preview", "test", "discard", "save", "close" }) {
        auto *widget = editor->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget && widget->isVisible(), name);
        // Each widget's rectangle in the form's coordinates; it must lie inside the form.
        const QRect area(widget->mapTo(form, QPoint(0, 0)), widget->size());
        QVERIFY2(form->rect().contains(area), name);
        // Each rectangle is checked against all earlier ones, so every pair of widgets is tested
        // once for overlap.
        for (const QRect &other : seen)
            QVERIFY2(!other.intersects(area), name);
        seen.append(area);
    }

    // Set ZELMO_SCREENSHOTS to a folder to look at the editor (under xvfb-run with QT_QPA_PLATFORM=xcb).
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(editor->grab().save(folder + QStringLiteral("/ACSheetEdit.png")));
}

void TestACSheetEdit::namesFromTheFileShownAsText_data()
{
    QTest::addColumn<QString>("name");
    // Each pair from hostileNames gives the row tag and the name under test.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestACSheetEdit::namesFromTheFileShownAsText()
{
    QFETCH(QString, name);
    // The data file keeps names as its text cleaning leaves them.
    const QString stored = sqlSafe(name);
    const int club = m_file.addClub(name, QStringLiteral("BDR"));
    // Born last year: the age check names the athlete in its report.
    const int baby = m_file.addAthlete(name, QStringLiteral("Zeller"), club, 2, QDate(2025, 5, 1));
    QVERIFY(club > 0 && baby > 0);
    // The first exercise missing: the save is refused.
    ACCompetitorData sheet = m_file.makeSheet(club, { baby }, 1, 2, 3, 0, name);
    sheet.setFigure(1, QStringLiteral("1001a"));
    const int id = m_file.db.insertACCompetitor(sheet);
    QVERIFY(id > 0);
    ACSheetEdit *editor = open(id);

    // The club line, the sheet's name and its athlete show the names as they are.
    auto *clubs = editor->findChild<QLabel *>(QStringLiteral("clubs"));
    // The club label must use plain text, so the name is never read as markup.
    QCOMPARE(clubs->text(), stored);
    QCOMPARE(clubs->textFormat(), Qt::PlainText);
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("sheetName"))->text(), stored);
    const QString athlete = editor->findChild<ACAthleteSelectionTable *>()->item(0, 1)->text();
    QVERIFY2(athlete.contains(stored + QStringLiteral(" Zeller")), qPrintable(athlete));
    // namesReadAsMarkup must find no widget that shows the stored name as markup.
    QCOMPARE(namesReadAsMarkup(editor, stored), QStringList());
    // Set ZELMO_SCREENSHOTS to a folder to look at the names (under xvfb-run with QT_QPA_PLATFORM=xcb).
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // Blanks in the row tag become dashes so each row gets its own screenshot file name.
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(editor->grab().save(folder + QStringLiteral("/ACSheetEdit-%1.png").arg(row)));
    }

    // The test report, asked for and after a refused save.
    RecordingResponder boxes;
    // The test button adds one report box. The refused save adds two more: the error, then the
    // report. Boxes 0 and 2 are therefore the reports.
    editor->findChild<QPushButton *>(QStringLiteral("test"))->click();
    QVERIFY(!editor->save());
    QCOMPARE(boxes.count(), 3);
    for (int box : { 0, 2 }) {
        QCOMPARE(boxes.requests.at(box).title, QStringLiteral("Testergebnis"));
        // RichTextShown gives the report as displayed, with its links and pictures, so the name
        // can be checked as visible text.
        const RichTextShown shown(boxes.requests.at(box).text);
        // Shown as text: HTML folds the runs of blanks of the report line.
        QVERIFY2(
            shown.text.contains(stored + QStringLiteral(" Zeller --- kein/falscher Jahrgang")), qPrintable(shown.text));
        QCOMPARE(shown.links, QStringList());
        QCOMPARE(shown.pictures, 0);
    }
}

// Provides the suite's entry point. The moc include is needed because a Q_OBJECT class is declared
// in this .cpp file.
ZELMO_TEST_MAIN(TestACSheetEdit)
#include "tst_ACSheetEdit.moc"
