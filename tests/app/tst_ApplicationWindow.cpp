/*
 * Tests the application window of the training edition: its identity, menu ids, retranslation of
 * entries, rule book validity warnings, the language button and dialog, the close sequence with
 * open editors, the about, help and tutorial entries and full screen. Like the look tests it
 * shares one DataFile whose database backs the property store. init rescans the shared pack folder
 * and loads German before every test, because some tests switch language or scan another folder.
 * ManualTime drives the window's timers, so they fire only when a test advances the clock. Message
 * boxes go to RecordingResponder, and ModalDriver clicks a named button in the next modal dialog.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "app/LanguageDialog.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "helper_AppFixture.h"
#include "widgets/HelpViewer.h"
#include "widgets/TuvoDialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>

#include <memory>

namespace {

// Compared in full with the second box shown when the rule book of the loaded language cannot be
// opened.
const QString openFailedText = QString::fromUtf8(
    "<b>Das Reglement kann nicht geöffnet werden!</b><br><br>Wahrscheinlich: <ul><li>ist Ihr Installation "
    "fehlerhaft!!</li><li>wird die ausgewählte Sprache nicht mehr unterstützt</li></ul><br><b>Wählen Sie unbedingt "
    "eine andere Sprache!</b>");
// Compared in full with the box for a rule book that has no date or whose edition is too old for
// the clock.
const QString outOfDateText = QString::fromUtf8(
    "<b><font color=#FF0000>Das Reglement ist wahrscheinlich nicht mehr gültig!</font><br><br>Bitte aktualisieren Sie "
    "die Software!</b>");
// Only the start is compared, because the rest of the warning holds the current date in the
// system's short format.
const QString dateWarningStart = QString::fromUtf8("Das Datum ihres Rechner ist wesentlich älter als das Reglement!");

/** An editor that may hold edits. */
class Editor : public TuvoDialog
{
    Q_OBJECT
public:
    // The edited flag is public so a close test can clear it before closing the editor, as a save
    // would.
    explicit Editor(bool edited) : TuvoDialog(nullptr, nullptr, nullptr), edited(edited) { }
    // The window's close asks each editor this, and keeps running while one answers true.
    bool isEdited() override { return edited; }
    bool edited;
};

/** Receives what the window hands to the desktop. */
class DesktopRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Invoked by name through QDesktopServices::setUrlHandler, so it must stay a slot named
    // "open".
    void open(const QUrl &url) { opened.append(url); }
};

// Finds a timer by object name; the close tests depend on "closeAllTimer" and "closeFailedTimer".
TimeSourceTimer *timer(QWidget *window, const char *name)
{
    return window->findChild<TimeSourceTimer *>(QLatin1String(name));
}

} // namespace

class TestApplicationWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void identity();
    void menusOfTheEdition();
    void retextingGivesCatalogueTexts();
    void ruleBookValidity_data();
    void ruleBookValidity();
    void withoutRuleBookFlagNothingIsOpened();
    void languageButtonFollowsThePack();
    void missingStoredLanguageAsksForOne();
    void closeWithoutEditors();
    void closeWithEditedAndCleanEditor();
    void closeAfterTheEditorWasClosedInTime();
    void aboutBoxes();
    void helpAndTutorials();
    void fullScreenToggles();
    void windowAsTheUserSeesIt();

private:
    std::unique_ptr<DataFile> m_file;
    std::unique_ptr<PackFolder> m_packs;
};

void TestApplicationWindow::initTestCase()
{
    m_file = std::make_unique<DataFile>();
    QVERIFY(m_file->opened);
    TuvoProps::instance()->setDB(&m_file->db);
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
}

void TestApplicationWindow::cleanupTestCase()
{
    TuvoProps::instance()->setDB(nullptr);
}

void TestApplicationWindow::init()
{
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestApplicationWindow::identity()
{
    TrainingWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("ZelmoTronvelt - Qt"));
    QCOMPARE(window.windowTitle(), QStringLiteral("ZelmoTronvelt - Qt"));
    QCOMPARE(window.helpFile(), QStringLiteral("TrainingHelp.html"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("ViLo_Zelmo"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("ZelmoTronvelt"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("4.3.6"));
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
    QCOMPARE(window.menuBar()->cornerWidget(Qt::TopRightCorner), window.languageButton());

    // Built from the base class with the name "Zelmo", the help file is that name followed by
    // "Help.html".
    ApplicationWindow unnamedHelp(QStringLiteral("Zelmo"), QStringLiteral("1.0"), nullptr, false);
    QCOMPARE(unnamedHelp.helpFile(), QStringLiteral("ZelmoHelp.html"));
}

void TestApplicationWindow::menusOfTheEdition()
{
    TrainingWindow window;
    // idsOf lists each action's data id; separators carry ids too, as the file menu's 98 and 109
    // show.
    QCOMPARE(idsOf(window.menuBar()->actions()), (QList<int> { 0, 100, 200, 300, 900 }));
    // In the file menu, index 1 and index 3 are separators and index 2, id 99, holds the standard
    // Quit shortcut.
    QCOMPARE(idsOf(window.fileMenu()->actions()), (QList<int> { 10, 98, 99, 109 }));
    QCOMPARE(idsOf(window.settingsMenu()->actions()), (QList<int> { 101, 103, 110, 120, 140, 145, 179, 182 }));
    QCOMPARE(idsOf(window.helpMenu()->actions()), (QList<int> { 901, 912, 980, 990, 991 }));
    QCOMPARE(idsOf(window.nameFormatGroup()->actions()), (QList<int> { 141, 142 }));
    QCOMPARE(idsOf(window.dezimalGroup()->actions()), (QList<int> { 146, 147 }));

    const QList<QAction *> file = window.fileMenu()->actions();
    QVERIFY(file.at(1)->isSeparator());
    QVERIFY(file.at(3)->isSeparator());
    QCOMPARE(file.at(2)->shortcut(), QKeySequence(QKeySequence::Quit));
    QCOMPARE(window.aboutAction()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_F1));
    QVERIFY(window.tooltipAction()->isCheckable());
    QVERIFY(!window.tooltipAction()->isChecked());
    // Before the first change of language the entries read as the constructor made them.
    QCOMPARE(window.importAction->text(), QStringLiteral("Importieren"));

    // One style entry per style of this installation, without an id.
    QMenu *styles = window.findChild<QMenu *>(QStringLiteral("styleMenu"));
    QVERIFY(styles);
    QStringList names;
    for (QAction *action : styles->actions()) {
        names.append(action->text());
        QVERIFY(!action->data().isValid());
    }
    // One entry per name of QStyleFactory::keys, in the same order.
    QCOMPARE(names, QStyleFactory::keys());
}

void TestApplicationWindow::retextingGivesCatalogueTexts()
{
    RecordingResponder boxes;
    // The clock is set one year before the generated rule book's edition, so its validity check
    // raises no box and the count below stays 0.
    ManualTime today(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    TrainingWindow window;
    // An action with an id the catalogue lacks; retexting gives it the text "unknown id" rather
    // than keeping "Alt".
    auto *unknown = new TuvoAction(window.fileMenu(), QStringLiteral("Alt"), 15);
    QMenu *styles = window.findChild<QMenu *>(QStringLiteral("styleMenu"));
    const QString firstStyle = styles->actions().first()->text();

    // languageChanged replaces the text of every entry that carries an id with the catalogue text,
    // so importAction turns from "Importieren" into "Import...".
    window.languageChanged();
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(window.importAction->text(), QStringLiteral("Import..."));
    QCOMPARE(unknown->text(), QStringLiteral("unknown id"));
    QCOMPARE(window.menuBar()->actions().first()->text(), QStringLiteral("Datei"));
    QCOMPARE(window.nameFormatGroup()->actions().at(1)->text(), QStringLiteral("Nachname, Vorname"));
    for (QAction *action : window.fileMenu()->actions()) {
        if (action->data().toInt() == 98 || action->data().toInt() == 109) {
            QVERIFY(action->isSeparator());
            QVERIFY(action->text().isEmpty());
        }
    }
    // Index 6 of the settings menu, id 179, stays a separator after retexting.
    QVERIFY(window.settingsMenu()->actions().at(6)->isSeparator());
    // Entries of submenus outside the two groups keep their texts.
    QCOMPARE(styles->actions().first()->text(), firstStyle);
    QCOMPARE(window.keyMapMenu->actions().first()->text(), QStringLiteral("Tastatur A"));

    // The empty menus 200 and 300 leave the menu bar, and stay away once filled.
    QCOMPARE(idsOf(window.menuBar()->actions()), (QList<int> { 0, 100, 900 }));
    // Even with an entry added, the tools menu does not come back after the next languageChanged.
    window.toolsMenu()->addAction(QStringLiteral("Werkzeug"));
    window.languageChanged();
    QCOMPARE(idsOf(window.menuBar()->actions()), (QList<int> { 0, 100, 900 }));
}

void TestApplicationWindow::ruleBookValidity_data()
{
    QTest::addColumn<QDate>("edition");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("message"); // empty: none; "date": the date warning

    // The rows show that a 2019 edition is out of date from the first day of 2020, a 2020 edition
    // only from the first day of 2022, a version text without a date always is, and an edition two
    // years ahead of the clock brings the date warning.
    QTest::newRow("2019 in 2019") << QDate(2019, 3, 1) << QString() << QDate(2019, 12, 31) << QString();
    QTest::newRow("2019 in 2020") << QDate(2019, 3, 1) << QString() << QDate(2020, 1, 1) << outOfDateText;
    QTest::newRow("2020 through 2021") << QDate(2020, 3, 1) << QString() << QDate(2021, 12, 31) << QString();
    QTest::newRow("2020 in 2022") << QDate(2020, 3, 1) << QString() << QDate(2022, 1, 1) << outOfDateText;
    QTest::newRow("no date") << QDate(2024, 1, 1) << QStringLiteral("Ausgabe ohne Datum") << QDate(2024, 5, 1)
                             << outOfDateText;
    QTest::newRow("one year ahead") << QDate(2025, 1, 1) << QString() << QDate(2024, 5, 1) << QString();
    QTest::newRow("two years ahead") << QDate(2026, 1, 1) << QString() << QDate(2024, 5, 1) << QStringLiteral("date");
}

void TestApplicationWindow::ruleBookValidity()
{
    QFETCH(QDate, edition);
    QFETCH(QString, versionText);
    QFETCH(QDate, today);
    QFETCH(QString, message);

    // Scanning this folder replaces the shared packs until init scans them again for the next
    // test.
    PackFolder packs(edition, versionText);
    QVERIFY(packs.ok);
    LanguageRegistry::instance().scanFolder(packs.path());
    loadLanguage(QStringLiteral("DE"));
    ManualTime clock(1000, QDateTime(today, QTime(12, 0)));
    RecordingResponder boxes;
    TrainingWindow window;
    window.languageChanged();

    // The book stays open in every row; a warning box does not close it.
    QVERIFY(window.reglement().isOpen());
    if (message.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
        return;
    }
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    if (message == QLatin1String("date")) {
        QVERIFY(boxes.last().text.startsWith(dateWarningStart));
        // The warning names today's date in the system's short format.
        QVERIFY(boxes.last().text.contains(QLocale::system().toString(today, QLocale::ShortFormat)));
    } else {
        QCOMPARE(boxes.last().text, message);
    }
}

void TestApplicationWindow::withoutRuleBookFlagNothingIsOpened()
{
    RecordingResponder boxes;
    // With FR loaded the rule book cannot be opened, as the two boxes checked below show.
    loadLanguage(QStringLiteral("FR"));
    TrainingWindow withBook;
    withBook.languageChanged();
    QStringList texts;
    for (const MessageRequest &request : boxes.requests)
        texts.append(request.text);
    // The data layer names the file it could not open; then the window says what to do.
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.first().contains(QStringLiteral("FR/Reglement.ldb")));
    QCOMPARE(texts.last(), openFailedText);
    QVERIFY(!withBook.reglement().isOpen());

    boxes.clear();
    // Without a rule book nothing is opened and no box appears, yet the language button and the
    // entries still follow FR.
    TrainingWindow without(false);
    without.languageChanged();
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!without.reglement().isOpen());
    QCOMPARE(without.languageButton()->text(), QStringLiteral("Francais"));
    QCOMPARE(without.importAction->text(), QStringLiteral("Import..."));
}

void TestApplicationWindow::languageButtonFollowsThePack()
{
    ManualTime clock(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    TrainingWindow window;
    window.languageChanged();
    QCOMPARE(window.languageButton()->text(), QStringLiteral("Deutsch"));
    // The flag icon is as tall as one line of the window's font.
    const int line = QFontMetrics(window.font()).height();
    QCOMPARE(window.languageButton()->icon().availableSizes().value(0).height(), line);

    // The button opens the dialog; choosing a translated pack asks nothing.
    ModalDriver driver;
    // The driver will click "English" in the next modal dialog, which the language button opens.
    driver.click(QStringLiteral("English"));
    window.languageButton()->click();
    QCOMPARE(driver.classes, QStringList { QStringLiteral("LanguageDialog") });
    QCOMPARE(currentLanguage().code, QStringLiteral("GB"));
    // The button text follows the new language only once languageChanged has run.
    window.languageChanged();
    QCOMPARE(window.languageButton()->text(), QStringLiteral("English"));
}

void TestApplicationWindow::missingStoredLanguageAsksForOne()
{
    // Both the store and QSettings name a language that no pack provides, so setLanguage opens the
    // dialog, where the driver picks Deutsch.
    TuvoProps::instance()->setString(TuvoProps::Language, QStringLiteral("XX"));
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("XX"));
    TrainingWindow window;
    ModalDriver driver;
    driver.click(QStringLiteral("Deutsch"));
    window.setLanguage();
    QCOMPARE(driver.handled(), 1);
    QCOMPARE(currentLanguage().code, QStringLiteral("DE"));
    // The help page is named, but laid out only when the help is first asked for.
    QVERIFY(!HelpViewer::existing());

    // With the stored language present nothing is asked.
    window.setLanguage();
    // The count stays 1: with DE now stored and present, the second call opens no dialog.
    QCOMPARE(driver.handled(), 1);
}

void TestApplicationWindow::closeWithoutEditors()
{
    ManualTime clock;
    TrainingWindow window;
    window.show();
    QWidget other;
    other.show();
    // With no editor open, close succeeds and starts closeAllTimer at 100 ms; the other window is
    // still shown after 99 ms and hidden once the clock reaches 100.
    QVERIFY(window.close());
    TimeSourceTimer *closeAll = timer(&window, "closeAllTimer");
    QVERIFY(closeAll->isActive());
    QCOMPARE(closeAll->interval(), 100);
    QVERIFY(!timer(&window, "closeFailedTimer")->isActive());
    // The other windows close a moment later.
    clock.advance(99);
    QVERIFY(other.isVisible());
    clock.advance(1);
    QVERIFY(!other.isVisible());
    QVERIFY(!closeAll->isActive());
}

void TestApplicationWindow::closeWithEditedAndCleanEditor()
{
    ManualTime clock;
    RecordingResponder boxes;
    TrainingWindow window;
    window.show();
    QPointer<Editor> edited = new Editor(true);
    QPointer<Editor> clean = new Editor(false);
    edited->show();
    clean->show();

    // The edited editor refuses the close; the clean one is closed and scheduled for deletion, and
    // closeFailedTimer starts at 500 ms.
    QVERIFY(!window.close());
    // Runs the pending deferred deletions, so the QPointer of the clean editor reads null before
    // it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(clean.isNull());
    QVERIFY(!edited.isNull());
    QVERIFY(window.isVisible());
    TimeSourceTimer *failed = timer(&window, "closeFailedTimer");
    QVERIFY(failed->isActive());
    QCOMPARE(failed->interval(), 500);
    QVERIFY(!timer(&window, "closeAllTimer")->isActive());
    // The edited editor was not asked: no box yet.
    QCOMPARE(boxes.count(), 0);

    // Half a second later the user is told why the program stays.
    clock.advance(499);
    QCOMPARE(boxes.count(), 0);
    clock.advance(1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("ViLo-Qt"));
    QCOMPARE(boxes.last().text, QStringLiteral("<b>Bitte schliessen Sie die Fenster</b> mit bearbeiteten Daten."));
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().buttons, MessageBox::Ok);
    QVERIFY(window.isVisible());
    // Nothing else closes the edited editor, so the test deletes it itself.
    delete edited.data();
}

void TestApplicationWindow::closeAfterTheEditorWasClosedInTime()
{
    ManualTime clock;
    TrainingWindow window;
    window.show();
    QPointer<Editor> edited = new Editor(true);
    edited->show();
    QVERIFY(!window.close());
    TimeSourceTimer *failed = timer(&window, "closeFailedTimer");
    QVERIFY(failed->isActive());

    // The user saves and closes the editor before the warning would come.
    edited->edited = false;
    // With edited cleared, the editor accepts its close and is deleted on the next deferred
    // deletion.
    QVERIFY(edited->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(edited.isNull());

    // When closeFailedTimer fires and no edited editor is left, no warning comes, the window
    // closes and closeAllTimer starts.
    clock.advance(500);
    QVERIFY(!failed->isActive());
    QVERIFY(!window.isVisible());
    TimeSourceTimer *closeAll = timer(&window, "closeAllTimer");
    QVERIFY(closeAll->isActive());
    // Stopped so it does not act after this test.
    closeAll->stop();
}

void TestApplicationWindow::aboutBoxes()
{
    RecordingResponder boxes;
    TrainingWindow window;
    window.about();
    QCOMPARE(boxes.count(), 1);
    const MessageRequest about = boxes.last();
    QCOMPARE(about.kind, MessageRequest::About);
    QCOMPARE(about.title, QStringLiteral("ZelmoTronvelt - Qt"));
    QVERIFY(about.text.startsWith(QStringLiteral("<b>ZelmoTronvelt</b><br><br>Programm Version: <b>4.3.6</b> ")));
    QVERIFY(about.text.contains(QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::buildCpuArchitecture()));
    QVERIFY(about.text.contains(QStringLiteral("Bug-Reports bitte an: <a href=\"mailto:")));
    QVERIFY(about.text.contains(QStringLiteral("Homepage : <a href=\"")));

    // The static form puts the given rule book text right after the closing parenthesis of the
    // version line.
    ApplicationWindow::showAbout(&window, QStringLiteral("Reglement 2024"));
    QVERIFY(boxes.last().text.contains(QStringLiteral(")<br>Reglement 2024<br><br>")));

    window.aboutQt();
    QCOMPARE(boxes.last().kind, MessageRequest::AboutQt);
    QCOMPARE(boxes.last().title, QStringLiteral("ZelmoTronvelt - Qt"));
}

void TestApplicationWindow::helpAndTutorials()
{
    DesktopRecorder desktop;
    // https links go to the recorder, so tutorials opens nothing on the desktop; the handler is
    // removed before the checks.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
    TrainingWindow window;
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    // The help viewer must show a non-null window icon, so the window gets a plain green one
    // first.
    window.setWindowIcon(QIcon(picture));
    window.help();
    QVERIFY(HelpViewer::existing()->isVisible());
    QVERIFY(!HelpViewer::existing()->windowIcon().isNull());
    // The viewer is closed so the next tests start without a visible help window.
    HelpViewer::existing()->close();

    window.tutorials();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(desktop.opened.size(), 1);
    QVERIFY(desktop.opened.first().path().endsWith(QStringLiteral("/tutorials")));
}

void TestApplicationWindow::fullScreenToggles()
{
    TrainingWindow window;
    window.show();
    // Each call switches the full screen state, so two calls end where the window began.
    window.toggleFullScreen();
    QVERIFY(window.windowState() & Qt::WindowFullScreen);
    window.toggleFullScreen();
    QVERIFY(!(window.windowState() & Qt::WindowFullScreen));
}

void TestApplicationWindow::windowAsTheUserSeesIt()
{
    ManualTime clock(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    TrainingWindow window;
    auto *central = new QLabel(QStringLiteral("Trainingsfeld"), &window);
    // The label's minimum size gives the window a definite width, so the corner check below means
    // something.
    central->setMinimumSize(600, 300);
    window.setCentralWidget(central);
    window.restoreSettings();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The language button sits in the top right corner of the menu bar.
    QPushButton *language = window.languageButton();
    QVERIFY(language->isVisible());
    QCOMPARE(language->text(), QStringLiteral("Deutsch"));
    // The right edge of the language button lies within 20 pixels of the window's right edge.
    QVERIFY(language->mapTo(&window, QPoint(language->width(), 0)).x() > window.width() - 20);
    QStringList titles;
    for (QAction *menu : window.menuBar()->actions())
        titles.append(menu->text());
    // Only three menus appear; the empty menus 200 and 300 are not shown.
    QCOMPARE(
        titles, (QStringList { QStringLiteral("Datei"), QStringLiteral("Einstellungen"), QStringLiteral("Help") }));

    // Screenshots are saved only when ZELMO_SCREENSHOTS names a folder; the settings menu is
    // popped up and waited for before it is grabbed, then hidden again.
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QVERIFY(window.grab().save(folder + QStringLiteral("/ApplicationWindow.png")));
        window.settingsMenu()->popup(window.mapToGlobal(QPoint(40, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(window.settingsMenu()));
        QVERIFY(window.settingsMenu()->grab().save(folder + QStringLiteral("/SettingsMenu.png")));
        window.settingsMenu()->hide();
    }
}

ZELMO_TEST_MAIN(TestApplicationWindow)
#include "tst_ApplicationWindow.moc"
