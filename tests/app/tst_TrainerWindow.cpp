/*
 * Tests the training program's main window: how it opens its data file, its menus and stored
 * choices, the about box, the timed update check, the internet switch, the import paths and the
 * minimising while judging. Each test function builds its own Window and drives it directly, with
 * RecordingResponder catching message boxes and ModalDriver answering modal dialogs through queued
 * steps, so no test waits for a person. initTestCase makes the language pack folder once; init
 * then gives each test a new manual clock and rescans that folder, and cleanup resets the settings
 * and the property store that tests share.
 */
#include "ZelmoTest.h"

#include "../exchange/helper_ImportRun.h"
#include "DataFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "RecordingChooser.h"
#include "RichTextShown.h"
#include "app/ProgramStart.h"
#include "app/TrainerWindow.h"
#include "app/WertungListing.h"
#include "competition/ACCompetitorData.h"
#include "competition/ACJudgementData.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "db/LanguageRegistry.h"
#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "helper_AppFixture.h"
#include "helper_HelpPage.h"
#include "helper_ProgramWindow.h"
#include "judging/KeptJudgementFiles.h"
#include "net/HttpEngine.h"
#include "net/HttpUpdateChecker.h"
#include "net/NetDialogSeam.h"
#include "net/NetMessageSeam.h"
#include "widgets/DialogSeam.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoDBSelector.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <memory>

namespace {

using Window = ProgramWindow;

/** The sheets the window's training panel lists. */
QStringList listedSheets(const QWidget &window)
{
    QStringList names;
    // A window without a child named "sheet" gives an empty list, so callers that look for a sheet
    // name fail on the comparison rather than on a null pointer.
    if (auto *sheets = window.findChild<TuvoDBSelector *>(QStringLiteral("sheet"))) {
        for (const TuvoDBString &entry : sheets->entries())
            names.append(entry.text());
    }
    return names;
}

/** With ZELMO_SCREENSHOTS naming a folder, a picture of the window goes there. */
void saveScreenshot(QWidget &window, const char *name)
{
    // An unset or empty variable makes the call do nothing, so normal runs take no pictures; a
    // failing QVERIFY below returns only from this helper.
    const QByteArray folder = qgetenv("ZELMO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // showNormal rather than show, so a window a test has minimised is brought back before it is
    // grabbed.
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name)));
}

/** The entry of a menu whose data is id, or null. */
QAction *entryOf(const QMenu *menu, int id)
{
    // The isValid check matters because an invalid QVariant converts to 0: without it, asking for
    // id 0 would match the first separator or other entry that carries no data.
    for (QAction *action : menu->actions()) {
        if (action->data().isValid() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

/** The names of the checked entries of a menu. */
QStringList checkedEntries(const QMenu *menu)
{
    // Entries come back in menu order, so a comparison with a one-name list also shows that
    // exactly one entry is ticked.
    QStringList names;
    for (const QAction *action : menu->actions()) {
        if (action->isChecked())
            names.append(action->text());
    }
    return names;
}

/** A fresh engine that reads the stored switch, as at a program start; an invalid value removes the setting. */
void restartEngineWith(const QVariant &stored)
{
    // The setting is written before the engine is made again, so the new instance sees this value
    // and not the one the old instance held.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("HTTP_enabled"), stored);
    else
        QSettings().remove(QStringLiteral("HTTP_enabled"));
    delete HttpEngine::instance();
    HttpEngine::instance();
}

/** The help page of the demo pack that the build puts beside the program. */
QString demoHelpPage()
{
    // The path is joined at compile time by literal concatenation, so ZELMO_PROGRAM_FOLDER must
    // expand to a string literal.
    return QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE/TrainingHelp.html");
}

} // namespace

class TestTrainerWindow : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls initTestCase once, then init before and cleanup after each test function, and
    // each _data function before its namesake to fill its rows.
    void initTestCase();
    void init();
    void cleanup();
    void opensTheEditionsDataFile();
    void disciplinesCarryTheRuleBooksNamesAtStart();
    void menusOfTheTrainingEdition();
    void helpPageNamesEverySettingsEntry();
    void keyMapChoiceIsStored();
    void keyMapEntryShowsTheActiveMap_data();
    void keyMapEntryShowsTheActiveMap();
    void chosenSeparatorReachesPointsAndJudgementsAtOnce();
    void emptyRequestBringsTheWindowBack();
    void aboutNamesTheRuleBookEdition();
    void aboutShowsTheRuleBookEditionAsText_data();
    void aboutShowsTheRuleBookEditionAsText();
    void updateCheckFollowsThreeSecondsLater();
    void startsBoxOnceTheWindowIsPlaced();
    void internetAccessAsksOnlyWhenSwitchingOn_data();
    void internetAccessAsksOnlyWhenSwitchingOn();
    void networkBoxesAndDialogsGoThroughTheProgramsSeams();
    void importActionReadsAFile_data();
    void importActionReadsAFile();
    void requestOpensTheChooserWithTheFile();
    void requestsDuringAnImportWaitTheirTurn();
    void requestDuringTheMenusImportWaitsForIt();
    void updateCheckerIsHeldWhileAnImportRuns();
    void requestedFilesEachWaitForOk();
    void judgingMinimisesTheWindowUntilItCloses_data();
    void judgingMinimisesTheWindowUntilItCloses();
    void windowAsTheUserSeesIt();

private:
    // Made once for the whole run; init rescans it before each test because some tests point the
    // registry at packs of their own.
    std::unique_ptr<PackFolder> m_packs;
    // Replaced in init and released in cleanup, so the timers a window runs on it start from the
    // same clock in every test.
    std::unique_ptr<ManualTime> m_time;
};

void TestTrainerWindow::initTestCase()
{
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    // Routed once for all tests; networkBoxesAndDialogsGoThroughTheProgramsSeams relies on this
    // having run, as the program runs it at its start.
    routeNetworkBoxes();
    actAsTheTrainingProgram();
}

void TestTrainerWindow::init()
{
    // A new clock per test, fixed at a morning of a set date, so no test sees time another test
    // advanced.
    m_time = std::make_unique<ManualTime>(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    // Tests such as aboutShowsTheRuleBookEditionAsText and importActionReadsAFile scan other pack
    // folders, and disciplinesCarryTheRuleBooksNamesAtStart unsets the language; rescanning the
    // shared packs and loading DE here puts every test back on the same packs.
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestTrainerWindow::cleanup()
{
    // Left at -1 after every test; updateCheckFollowsThreeSecondsLater relies on the value it
    // finds when its timer first fires, and ends by checking that a No answer stores -1.
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), -1);
    // The window of the test is gone by now; clearing the store's database keeps it from pointing
    // at the data file of a destroyed window until the next window sets its own.
    TuvoProps::instance()->setDB(nullptr);
    // The clock goes before the next init makes a new one, so two clocks never exist at once.
    m_time.reset();
    // The internet switch as a first start finds it.
    if (QSettings().contains(QStringLiteral("HTTP_enabled")))
        restartEngineWith(QVariant());
}

void TestTrainerWindow::opensTheEditionsDataFile()
{
    Window window;
    // The path the window should open comes from the shared dataFilePath helper, the same one the
    // import tests use to remove the file.
    const QString expected = dataFilePath();
    QCOMPARE(window.databaseName(), expected);
    QVERIFY(window.database().isOpen());
    QVERIFY(!window.database().isWriteProtected());
    QCOMPARE(window.database().fileName(), expected);
    // A size above zero shows that opening the data file wrote it to disk.
    QVERIFY(QFileInfo(expected).size() > 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("ZelmoTronvelt - Qt"));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.centralWidget());
    QVERIFY(window.updateChecker()->offerDownload);
    // The property store is the window's data file.
    QVERIFY(TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, 0));
    QueryResult rows;
    // The window's data file holds exactly one Descriptor row.
    QVERIFY(window.database().select("SELECT * FROM Descriptor;", rows));
    QCOMPARE(rows.rowCount(), 1);
}

void TestTrainerWindow::disciplinesCarryTheRuleBooksNamesAtStart()
{
    // As at a program start: no pack is current until the window sets the stored one,
    // whose folder holds a rule book but no translation of the program.
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("../none"));
    TuvoProps::instance()->setDB(nullptr);
    // With no code given, loadLanguage reads the stored LANGUAGE setting; the stored name points
    // to no pack, so no language is current afterwards, as checked next.
    loadLanguage();
    QVERIFY(currentLanguage().code.isEmpty());
    // DE is stored only now, so that the window itself, and not the test, makes the pack current;
    // that is checked after the discipline names appear.
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));

    Window window;
    QComboBox *disciplines
        = window.findChild<DisziplinArtSelector *>(QStringLiteral("diszi"))->findChild<QComboBox *>();
    QVERIFY(disciplines);
    // QTRY_COMPARE processes events while it polls, since the discipline names may arrive only
    // after construction returns.
    QTRY_COMPARE(disciplines->itemText(0), QStringLiteral("1er Kunstrad"));
    QCOMPARE(currentLanguage().code, QStringLiteral("DE"));
    saveScreenshot(window, "WindowAtStart.png");
}

void TestTrainerWindow::menusOfTheTrainingEdition()
{
    Window window;
    QMenu *file = window.findChild<QMenu *>(QStringLiteral("fileMenu"));
    QMenu *settings = window.findChild<QMenu *>(QStringLiteral("settingsMenu"));
    QVERIFY(file && settings);
    // The ids pin both which entries there are and their order; the indexes used below (3 for the
    // key maps, 7 and 8) are right only while this list holds. Id 10 is the import entry that
    // importActionReadsAFile looks for.
    QCOMPARE(idsOf(file->actions()), (QList<int> { 10, 98, 99, 109 }));
    QCOMPARE(idsOf(settings->actions()), (QList<int> { 101, 103, 110, 120, 140, 145, 179, 181, 182 }));
    QCOMPARE(file->actions().at(0)->text(), QStringLiteral("Import..."));
    QVERIFY(!file->actions().at(0)->icon().isNull());
    QCOMPARE(settings->actions().at(3)->text(), QStringLiteral("Tastenbelegung"));
    QCOMPARE(settings->actions().at(7)->text(), QStringLiteral("Internetzugriff"));
    QCOMPARE(settings->actions().at(8)->text(), QStringLiteral("Aktualisierung"));

    QMenu *keyMaps = window.findChild<QMenu *>(QStringLiteral("keyMapMenu"));
    QVERIFY(keyMaps);
    // The key map entry is the action of a submenu, so its choices are the actions of keyMapMenu.
    QCOMPARE(settings->actions().at(3)->menu(), keyMaps);
    QStringList names;
    for (QAction *action : keyMaps->actions())
        names.append(action->text());
    QCOMPARE(names, QStringList({ "Zelmo", "Gorlax" }));
    // Each map's id is its position, which is the number stored as WertungKeyMap when it is chosen
    // (see keyMapChoiceIsStored).
    QCOMPARE(idsOf(keyMaps->actions()), (QList<int> { 0, 1 }));
}

void TestTrainerWindow::helpPageNamesEverySettingsEntry()
{
    QFile file(QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE/TrainingHelp.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The settings chapter runs from this anchor to the next <h2>.
    const int start = page.indexOf(QStringLiteral("<a name=\"Einstellungen\">"));
    QVERIFY(start >= 0);
    // If no <h2> follows, indexOf gives -1 and the length turns negative (start 500 gives -501);
    // QString::mid then takes the rest of the page, so the last chapter still works.
    const QString chapter = page.mid(start, page.indexOf(QStringLiteral("<h2>"), start) - start);

    Window window;
    QMenu *settings = window.findChild<QMenu *>(QStringLiteral("settingsMenu"));
    QVERIFY(settings);
    QStringList named;
    for (const QAction *action : settings->actions()) {
        // Separators carry no text to look for in the help page.
        if (action->isSeparator())
            continue;
        named.append(action->text());
        // The entry's text is HTML-escaped first, so an entry with & or < in it is matched against
        // the escaped form the page holds.
        QVERIFY2(chapter.contains(QStringLiteral("<b>%1</b>").arg(action->text().toHtmlEscaped())),
            qPrintable(action->text()));
    }
    QVERIFY(named.contains(QStringLiteral("Internetzugriff")));
}

void TestTrainerWindow::keyMapChoiceIsStored()
{
    Window window;
    QMenu *keyMaps = window.findChild<QMenu *>(QStringLiteral("keyMapMenu"));
    QVERIFY(keyMaps);
    // Triggering the entry at position 1 stores 1 and position 0 stores 0: the stored number is
    // the entry's place in the menu.
    keyMaps->actions().at(1)->trigger();
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 1);
    keyMaps->actions().at(0)->trigger();
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 0);
}

void TestTrainerWindow::keyMapEntryShowsTheActiveMap_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("tickedAfter");
    // The two rows run the change in both directions, so a map that is stored but can't be shown
    // ticked fails in one of them.
    QTest::newRow("Gorlax stored, Zelmo chosen") << 1 << "Gorlax" << 0 << "Zelmo";
    QTest::newRow("Zelmo stored, Gorlax chosen") << 0 << "Zelmo" << 1 << "Gorlax";
}

void TestTrainerWindow::keyMapEntryShowsTheActiveMap()
{
    QFETCH(int, stored);
    QFETCH(QString, ticked);
    QFETCH(int, chosen);
    QFETCH(QString, tickedAfter);
    {
        // The map a former run stored in the data file.
        Window former;
        QVERIFY(TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, stored));
    }
    Window window;
    QMenu *keyMaps = window.findChild<QMenu *>(QStringLiteral("keyMapMenu"));
    QVERIFY(keyMaps);
    for (QAction *action : keyMaps->actions())
        QVERIFY(action->isCheckable());
    // Exactly one entry is ticked, the stored map.
    QCOMPARE(checkedEntries(keyMaps), QStringList { ticked });

    keyMaps->actions().at(chosen)->trigger();
    QCOMPARE(checkedEntries(keyMaps), QStringList { tickedAfter });
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), chosen);
    // Choosing the active map again leaves it ticked.
    keyMaps->actions().at(chosen)->trigger();
    QCOMPARE(checkedEntries(keyMaps), QStringList { tickedAfter });
}

void TestTrainerWindow::chosenSeparatorReachesPointsAndJudgementsAtOnce()
{
    // Removing the data file first makes the window start empty, so the listing holds only the
    // sheet made here (one row, checked below).
    QFile::remove(dataFilePath());
    Window window;
    WertungListeDB &db = window.database();
    Club club;
    club.setName(QStringLiteral("RV Musterstadt"));
    const int clubId = db.insertVerein(club);
    Athlete athlete;
    athlete.setVorname(QStringLiteral("Anna"));
    athlete.setNachname(QStringLiteral("Beispiel"));
    athlete.gender = 2;
    athlete.birthDate = QDate(2010, 4, 12);
    athlete.Verein = clubId;
    athlete.Attributes = ATTRIBUTE_ATHLETE;
    const int athleteId = db.insertAthlete(athlete);
    ACCompetitorData sheet;
    sheet.setDisci(1, true);
    sheet.clubID = clubId;
    sheet.setAthlete(0, athleteId);
    sheet.setGender(2);
    sheet.setAgeClass(3);
    sheet.setName(QStringLiteral("Kür Anna"));
    // The given points are kept in hundredths: 1850 is shown as 18,50.
    sheet.setGiven(1850);
    QVERIFY(db.insertACCompetitor(sheet) > 0);
    ACJudgementData judgement;
    judgement.WbID = sheet.ID;
    judgement.State = ACJudgementData::StateClosed;
    // Deductions in hundredths as well: 120 shows as 1,20 and 30 as 0,30; together 1,50, and 18,50
    // minus 1,50 leaves 17,00 achieved, the four cells checked below.
    judgement.AbzugAusf = 120;
    judgement.AbzugSchw = 30;
    QVERIFY(db.insertJudgement(judgement) > 0);

    auto *points = window.findChild<QLabel *>(QStringLiteral("points"));
    auto *listing = window.findChild<WertungListing *>(QStringLiteral("listing"));
    QMenu *separators = window.findChild<QMenu *>(QStringLiteral("dezimalMenu"));
    QVERIFY(points && listing && separators);
    QTRY_COMPARE(points->text(), QStringLiteral("18,50"));
    QTRY_COMPARE(listing->tree()->topLevelItemCount(), 1);
    // The row is ticked so that, after the separator changes, the test can show the tick survived.
    listing->tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Reads the columns from ColExecution to ColAchieved inclusive, which must be the four columns
    // in the expected lists, in that order.
    const auto cells = [listing] {
        const QTreeWidgetItem *row = listing->tree()->topLevelItem(0);
        QStringList texts;
        for (int column = WertungListing::ColExecution; column <= WertungListing::ColAchieved; ++column)
            texts.append(row->text(column));
        return texts;
    };
    QCOMPARE(cells(), QStringList({ "1,20", "0,30", "1,50", "17,00" }));

    // No other athlete or sheet is chosen: the menu's choice alone reaches what is shown.
    entryOf(separators, 147)->trigger();
    QCOMPARE(points->text(), QStringLiteral("18.50"));
    QCOMPARE(cells(), QStringList({ "1.20", "0.30", "1.50", "17.00" }));
    // The switch keeps the one row and its tick as they were.
    QCOMPARE(listing->tree()->topLevelItemCount(), 1);
    QCOMPARE(listing->tree()->topLevelItem(0)->checkState(0), Qt::Checked);

    entryOf(separators, 146)->trigger();
    QCOMPARE(points->text(), QStringLiteral("18,50"));
    QCOMPARE(cells(), QStringList({ "1,20", "0,30", "1,50", "17,00" }));
}

void TestTrainerWindow::emptyRequestBringsTheWindowBack()
{
    Window window;
    window.showMinimized();
    QVERIFY(window.isMinimized());
    // An empty list of files brings a minimised window back and shows it.
    window.processImportRequest(QStringList());
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
}

void TestTrainerWindow::aboutNamesTheRuleBookEdition()
{
    Window window;
    RecordingResponder boxes;
    // The entry at position 1 of the help menu opens the about box.
    window.findChild<QMenu *>(QStringLiteral("helpMenu"))->actions().at(1)->trigger();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, MessageRequest::About);
    QCOMPARE(boxes.last().format, Qt::RichText);
    const QString edition = window.reglement().getVersionText();
    QVERIFY(!edition.isEmpty());
    // The edition sits between bold tags right after "Reglement Stand:", followed by the program's
    // description.
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Reglement Stand:<b> %1</b> <br><br>Dieses Programm ermöglicht "
                                                       "die elektronische Wertung im Training.")
                                            .arg(edition)),
        qPrintable(boxes.last().text));
}

void TestTrainerWindow::aboutShowsTheRuleBookEditionAsText_data()
{
    QTest::addColumn<QString>("name");
    // One row per pair from hostileNames(): the first part names the row, the second is the name
    // the rule book gives its edition.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestTrainerWindow::aboutShowsTheRuleBookEditionAsText()
{
    QFETCH(QString, name);
    // The rule book of the language pack names its edition; a pack made elsewhere may name it so.
    PackFolder packs(QDate(2024, 1, 1), name);
    QVERIFY(packs.ok);
    // The registry now points at this pack; the next test's init points it back at the shared
    // packs.
    LanguageRegistry::instance().scanFolder(packs.path());
    loadLanguage(QStringLiteral("DE"));
    RecordingResponder boxes;
    Window window;
    const QString edition = window.reglement().getVersionText();
    // The edition text the window reads begins with the pack's name for it.
    QVERIFY2(edition.startsWith(name), qPrintable(edition));
    // Any box raised while the window was being made is dropped, so the count below is the about
    // box alone.
    boxes.clear();

    window.findChild<QMenu *>(QStringLiteral("helpMenu"))->actions().at(1)->trigger();
    QCOMPARE(boxes.count(), 1);
    const MessageRequest &about = boxes.last();
    QCOMPARE(about.kind, MessageRequest::About);
    QCOMPARE(about.format, Qt::RichText);
    // Unlike aboutNamesTheRuleBookEdition, which matches raw markup, these checks go by what
    // RichTextShown reads out of the box's text.
    const RichTextShown shown(about.text);
    QVERIFY2(shown.text.contains(QStringLiteral("Reglement Stand: %1 \n\nDieses Programm").arg(edition)),
        qPrintable(shown.text));
    QVERIFY2(shown.styled.contains(QLatin1Char(' ') + edition), qPrintable(shown.styled.join(QLatin1Char('|'))));
    // The edition's name adds no picture and, by the count of two, no link to the box.
    QCOMPARE(shown.pictures, 0);
    // Only the box's own links: the maker's mail and home page.
    QCOMPARE(shown.links.size(), 2);
    QVERIFY(shown.links.first().startsWith(QStringLiteral("mailto:")));
}

void TestTrainerWindow::updateCheckFollowsThreeSecondsLater()
{
    Window window;
    // The timer runs on the test's manual clock, so only advancing m_time makes it fire.
    auto *timer = window.findChild<TimeSourceTimer *>(QStringLiteral("updateCheckTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 3000);
    QSignalSpy fired(timer, &TimeSourceTimer::timeout);
    // 2999 ms gives no timeout and one more gives exactly one: the interval is 3000 ms on the
    // manual clock. Being single-shot, it is inactive afterwards.
    m_time->advance(2999);
    QCOMPARE(fired.count(), 0);
    m_time->advance(1);
    QCOMPARE(fired.count(), 1);
    QVERIFY(!timer->isActive());
    // The check it runs: automatic checks are off here, so nothing is asked.
    RecordingResponder boxes;
    // Invoking the signal by name with a direct connection emits timeout again at once, running
    // the window's check again without waiting on the clock.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QCOMPARE(boxes.count(), 0);

    // A first start without an update service: nothing is asked, nothing stored.
    QSettings().remove(QStringLiteral("lastUpdateCheck"));
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!QSettings().contains(QStringLiteral("lastUpdateCheck")));

    // With a service and the setting absent, the check asks whether to check at all.
    QSettings().setValue(QStringLiteral("updateBaseAddress"), QStringLiteral("http://updates.example.org"));
    // One No is queued for the question the check is expected to ask.
    boxes.answer({ MessageBox::No });
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    // Removed straight after the check and before the comparisons, so a failing comparison, which
    // returns at once, can't leave a service address for later tests.
    QSettings().remove(QStringLiteral("updateBaseAddress"));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("automatische Prüfung aktivieren")));
    // Answering No stores -1 as the last check.
    QCOMPARE(QSettings().value(QStringLiteral("lastUpdateCheck")).toLongLong(), -1);
}

void TestTrainerWindow::startsBoxOnceTheWindowIsPlaced()
{
    // A data file of its own, made new by the window, whatever earlier functions left (or did not leave) there.
    QVERIFY(freshDataFilePlace());
    // Something unreadable where the last run keeps its judgements: the start tells of it in a box.
    const QString kept = KeptJudgements::placesFor(dataFilePath()).first();
    QVERIFY(QDir().mkpath(QFileInfo(kept).absolutePath()));
    QVERIFY(writeBytes(kept, "no kept judgements"));
    RecordingResponder boxes;
    // Whether the window stood exposed on the screen at each box of the kept judgements' store. Run alone, the
    // test's own name on the command line is a file to import for the window, which shows it for that.
    QList<bool> exposedAtTheBox;
    QString title;
    QWidget *shown = nullptr;
    // The old responder is kept and called from the new one, so the RecordingResponder still
    // records and answers every box.
    const MessageSeam::Responder record = MessageSeam::responder();
    MessageSeam::setResponder([&](const MessageRequest &request) {
        if (request.text.contains(kept)) {
            // shown is set only after the constructor returns, so a box raised during construction
            // records false.
            exposedAtTheBox << (shown && shown->windowHandle() && shown->windowHandle()->isExposed());
            title = request.title;
        }
        return record(request);
    });
    {
        Window window;
        shown = &window;
        QVERIFY(QFileInfo(dataFilePath()).size() > 0);
        // The window manager places a shown window some turns of the event loop later; a box before would stand
        // over the place the window had asked for (its title bar, say) instead of over the window.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            m_time->advance(1000);
        }
        // The count is checked only for a hidden window; run alone, the test's own name is a file
        // to import and the window shows itself for it.
        if (!window.isVisible())
            QCOMPARE(exposedAtTheBox.size(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // Once the window is exposed and events run, exactly one box has come, and it came while
        // the window stood exposed.
        QCOMPARE(exposedAtTheBox, QList<bool> { true });
        QCOMPARE(title, window.windowTitle());
        // Cleared before the window is destroyed, so a box raised while it closes does not read a
        // dangling pointer.
        shown = nullptr;
    }
    // Every file that begins with a place's file name, in that place's folder, is removed, so
    // nothing of the unreadable store reaches later tests.
    for (const QString &place : KeptJudgements::placesFor(dataFilePath())) {
        const QFileInfo info(place);
        for (const QString &name : info.dir().entryList({ info.fileName() + QLatin1Char('*') }, QDir::Files))
            QFile::remove(info.dir().filePath(name));
    }
}

void TestTrainerWindow::internetAccessAsksOnlyWhenSwitchingOn_data()
{
    QTest::addColumn<bool>("storedOn");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("on");
    // Each row pairs a stored switch with one answer: turning off asks nothing, turning on asks
    // once and follows Yes or No.
    QTest::newRow("unticked: off without a question") << true << int(MessageBox::Yes) << 0 << false;
    QTest::newRow("ticked, Ja: on") << false << int(MessageBox::Yes) << 1 << true;
    QTest::newRow("ticked, Nein: stays off") << false << int(MessageBox::No) << 1 << false;
}

void TestTrainerWindow::internetAccessAsksOnlyWhenSwitchingOn()
{
    QFETCH(bool, storedOn);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, on);
    // The bool becomes a valid QVariant, so every row stores a setting before the window is made.
    restartEngineWith(storedOn);
    Window window;
    auto *entry = window.findChild<QAction *>(QStringLiteral("internetAccess"));
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Internetzugriff"));
    QVERIFY(entry->isCheckable());
    // The entry's tick starts from the stored switch.
    QCOMPARE(entry->isChecked(), storedOn);

    RecordingResponder boxes;
    // One answer is queued; the first row asks nothing and so never uses it.
    boxes.answer({ MessageBox::StandardButton(answer) });
    entry->trigger();
    QCOMPARE(boxes.count(), questions);
    if (questions > 0) {
        QCOMPARE(boxes.last().title, QStringLiteral("Internetzugriff"));
        QVERIFY(boxes.last().text.endsWith(QStringLiteral("Wollen Sie den <b>Internetzugriff</b> erlauben?")));
    }
    QCOMPARE(entry->isChecked(), on);
    // The engine, the tick and the stored setting all end at the same value; in the last row a
    // stored false stays false after the No.
    QCOMPARE(HttpEngine::instance()->internetAccess(), on);
    QVERIFY(QSettings().contains(QStringLiteral("HTTP_enabled")));
    QCOMPARE(QSettings().value(QStringLiteral("HTTP_enabled")).toBool(), on);
}

void TestTrainerWindow::networkBoxesAndDialogsGoThroughTheProgramsSeams()
{
    // routeNetworkBoxes ran as the program runs it at start.
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    NetMessage message;
    message.icon = QMessageBox::Question;
    message.title = QStringLiteral("Aktualisierung");
    message.text = QStringLiteral("Jetzt laden?");
    message.details = QStringLiteral("Version 4.4");
    message.buttons = QMessageBox::Yes | QMessageBox::No;
    message.defaultButton = QMessageBox::No;
    message.format = Qt::RichText;
    // The box's answer comes back through the seam as the QMessageBox button, and the recorded box
    // keeps the message's icon, format, details and default button.
    QCOMPARE(NetMessageSeam::show(message), QMessageBox::Yes);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Question);
    QCOMPARE(boxes.last().format, Qt::RichText);
    QCOMPARE(boxes.last().details, QStringLiteral("Version 4.4"));
    QCOMPARE(boxes.last().defaultButton, MessageBox::No);

    // The runner in place is saved and put back before the comparisons, so a failing check can't
    // leave the fake runner for later tests.
    const DialogSeam::Runner previous = DialogSeam::runner();
    QStringList ran;
    DialogSeam::setRunner([&ran](QDialog &dialog) {
        ran.append(dialog.windowTitle());
        // Accepts without showing the dialog and records only its title.
        return int(QDialog::Accepted);
    });
    QDialog notes;
    notes.setWindowTitle(QStringLiteral("Versionshinweise"));
    const int result = NetDialogSeam::exec(notes);
    DialogSeam::setRunner(previous);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(ran, QStringList { QStringLiteral("Versionshinweise") });
}

void TestTrainerWindow::importActionReadsAFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("edition");
    const QString alpha = QStringLiteral("RV Alpha");
    const QString kowloon = QStringLiteral("RSV Kowloon");
    // The format column is the id the import dialog's format selector should end up on: 4 for
    // entry lists (plain and compressed), 1 for the federation registration, 10 for workbooks. The
    // names carry blanks, parentheses and an umlaut.
    QTest::newRow("entry list") << "Meldung (Frühjahr).xml" << 4 << alpha << "Ast" << QString("Kür Anna") << 2024;
    QTest::newRow("compressed entry list")
        << "Meldung (Frühjahr).xqz" << 4 << alpha << "Ast" << QString("Kür Anna") << 2024;
    QTest::newRow("registration") << "Anmeldung (BDR).xml" << 1 << QString("RV Musterstadt") << "Sommer"
                                  << QString("Lena Sommer") << 2022;
    QTest::newRow("workbook xls") << "form-import-2024.xls" << 10 << kowloon << "LEE" << QString("Mei Ling LEE")
                                  << 2024;
    QTest::newRow("workbook xlsx") << "form-import-2024.xlsx" << 10 << kowloon << "LEE" << QString("Mei Ling LEE")
                                   << 2024;
}

namespace {

/** An entry list for the rule book of 2024 with one single rider of the club. */
QByteArray entryList(const QString &club, const QString &sheetName, const QString &first, const QString &last)
{
    // The one Entry holds a single rider and is written dated the first day of 2024.
    Entry entry;
    entry.club = club;
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    EntryPerson rider;
    rider.first = first;
    rider.last = last;
    rider.licence = QStringLiteral("10012345678");
    entry.athletes << rider;
    entry.exercises = QStringList { "1001a", "1002a" };
    return entryListXml({ entry }, QStringLiteral("01.01.2024"));
}

/**
 * Two entry lists of one rider each in the folder, "Meldung Beta.xml" (RV Beta)
 * and "Meldung Gamma.xml" (RV Gamma), in that order; none if one cannot be written.
 */
QStringList twoEntryLists(const QTemporaryDir &folder)
{
    // The files are written in this order; if the first can't be written, the second is not tried
    // and the empty list tells the caller.
    const QString beta = folder.filePath(QStringLiteral("Meldung Beta.xml"));
    const QString gamma = folder.filePath(QStringLiteral("Meldung Gamma.xml"));
    if (!writeBytes(beta,
            entryList(QStringLiteral("RV Beta"), QStringLiteral("Kür Berta"), QStringLiteral("Berta"),
                QStringLiteral("Birke")))
        || !writeBytes(gamma,
            entryList(QStringLiteral("RV Gamma"), QStringLiteral("Kür Carla"), QStringLiteral("Carla"),
                QStringLiteral("Cramer"))))
        return {};
    return { beta, gamma };
}

/** A federation registration of one single rider, written for the rule book of 2022. */
QByteArray registration()
{
    // Fixed bytes in the registration format for one rider with two exercises;
    // importActionReadsAFile loads the 2022 rule book for them.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung>\n"
                             "<Hauptversion>17</Hauptversion>\n"
                             "<VereinMeldung>RV Musterstadt</VereinMeldung>\n"
                             "<Starter><Kopf><Disziplin>1er Frauen</Disziplin><Startername>Lena Sommer</Startername>"
                             "</Kopf><Sportler><Vorname>Lena</Vorname><Nachname>Sommer</Nachname>"
                             "<UCIId>100 234 567 89</UCIId><Nation>GER</Nation><Gebdat>1990-05-17</Gebdat>"
                             "<Geschlecht>weiblich</Geschlecht></Sportler><Uebungen>"
                             "<Uebung><Reihenfolge>1</Reihenfolge><Nr>1001a</Nr></Uebung>"
                             "<Uebung><Reihenfolge>2</Reihenfolge><Nr>1002a</Nr></Uebung>"
                             "</Uebungen><Aufgestellt>0,00</Aufgestellt></Starter>\n</Kunstradmeldung>\n");
}

} // namespace

void TestTrainerWindow::importActionReadsAFile()
{
    QFETCH(QString, file);
    QFETCH(int, format);
    QFETCH(QString, club);
    QFETCH(QString, surname);
    QFETCH(QString, sheet);
    QFETCH(int, edition);

    // The rule book of the file's year, so the run asks nothing about it.
    std::unique_ptr<PackFolder> packs;
    // Rows of 2024 keep the packs init loaded; other years get a pack of their own, so the run
    // asks nothing about the rule book.
    if (edition != 2024) {
        packs = std::make_unique<PackFolder>(QDate(edition, 1, 1));
        QVERIFY(packs->ok);
        LanguageRegistry::instance().scanFolder(packs->path());
        loadLanguage(QStringLiteral("DE"));
    }
    // A fresh data file: the window's is kept between runs.
    QFile::remove(dataFilePath());
    // QTemporaryDir fills in the XXXXXX; the blank and the parentheses test paths that need
    // quoting.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("Import (Test) XXXXXX")));
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(file);
    // The format picks the content: 1 is the registration written above, 10 a workbook fixture
    // found with QFINDTESTDATA, and any other an entry list, compressed with qCompress at level 9
    // for .xqz.
    if (format == 1) {
        QVERIFY(writeBytes(path, registration()));
    } else if (format == 10) {
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../exchange/fixtures/") + file), path));
    } else {
        const QByteArray xml = entryList(
            QStringLiteral("RV Alpha"), QStringLiteral("Kür Anna"), QStringLiteral("Anna"), QStringLiteral("Ast"));
        QVERIFY(writeBytes(path, file.endsWith(QStringLiteral(".xqz")) ? qCompress(xml, 9) : xml));
    }

    Window window;
    QAction *import = nullptr;
    // The import entry is the one whose data is 10.
    for (QAction *action : window.findChild<QMenu *>(QStringLiteral("fileMenu"))->actions()) {
        if (action->data().toInt() == 10)
            import = action;
    }
    QVERIFY(import);
    RecordingResponder boxes;
    RecordingChooser browser;
    // The chooser answers with this path when the dialog's browse button asks for a file.
    browser.answerFile(path);
    ModalDriver driver;
    int chosen = 0;
    // The user picks the file in the browser, which chooses its kind, and confirms.
    driver.then([&chosen](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("browse"))->click();
        // Read after browsing, so it is the format the dialog chose from the file itself.
        chosen = dialog->findChild<TuvoDBSelector *>(QStringLiteral("format"))->currentID();
        QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
    });
    import->trigger();

    // Only the import dialog comes up; a further dialog would appear in this list.
    QCOMPARE(driver.classes, QStringList { "DateiDialog" });
    QCOMPARE(chosen, format);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Information);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>1 neue</b> Wertungsbögen übernommen")),
        qPrintable(boxes.last().text));

    // What landed in the window's data file.
    QueryResult rows;
    // Joins sheets and athletes through their club, so one row means one club, one athlete and one
    // sheet.
    QVERIFY(window.database().select("SELECT v.Name, s.Nachname, w.WbName FROM starter w, sportler s, vereine v "
                                     "WHERE s.Verein = v.ID AND w.Verein = v.ID;",
        rows));
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.rows.at(0), QStringList({ club, surname, sheet }));
    // QTRY_VERIFY2 waits while events run until the panel lists the new sheet.
    QTRY_VERIFY2(listedSheets(window).contains(sheet), qPrintable(listedSheets(window).join(QLatin1Char('|'))));
    // The folder of the imported file is remembered for the next import.
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::MeldeImportPath), folder.path());
}

void TestTrainerWindow::requestOpensTheChooserWithTheFile()
{
    QFile::remove(dataFilePath());
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("Import (Test) XXXXXX")));
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Meldung (Frühjahr).xml"));
    QVERIFY(writeBytes(path,
        entryList(
            QStringLiteral("RV Beta"), QStringLiteral("Kür Berta"), QStringLiteral("Berta"), QStringLiteral("Birke"))));

    Window window;
    // Minimised first, so the request is seen to bring the window back.
    window.showMinimized();
    RecordingResponder boxes;
    ModalDriver driver;
    QString shown;
    driver.then([&shown](QWidget *dialog) {
        shown = dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->text();
        QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
    });
    // The name split at its blank, as a second copy of the program hands it over.
    window.processImportRequest({ folder.filePath(QStringLiteral("Meldung")), QStringLiteral("(Frühjahr).xml") });
    QVERIFY(!window.isMinimized());
    QCOMPARE(shown, path);
    // One box, reporting the finished import.
    QCOMPARE(boxes.count(), 1);
    QueryResult rows;
    QVERIFY(window.database().select("SELECT WbName FROM starter WHERE WbName = 'Kür Berta';", rows));
    QCOMPARE(rows.rowCount(), 1);
    // The panel shows the new rider's sheet without a switch of discipline.
    QTRY_COMPARE(listedSheets(window), QStringList { QStringLiteral("Kür Berta") });
    saveScreenshot(window, "PanelAfterImport.png");
}

void TestTrainerWindow::requestsDuringAnImportWaitTheirTurn()
{
    QFile::remove(dataFilePath());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Meldung.xml"));
    QVERIFY(writeBytes(path,
        entryList(
            QStringLiteral("RV Beta"), QStringLiteral("Kür Berta"), QStringLiteral("Berta"), QStringLiteral("Birke"))));

    Window window;
    RecordingResponder boxes;
    ModalDriver driver;
    // The first request plus forty-nine queued ones: fifty choosers must open one after another.
    const int requests = 50;
    // How many choosers were open at once each time one came up.
    QList<int> open;
    // Counts visible top-level widgets of class DateiDialog; the bool adds as 0 or 1.
    const auto countChoosers = [] {
        int shown = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            shown += widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()) == "DateiDialog";
        return shown;
    };
    driver.then([&](QWidget *dialog) {
        open << countChoosers();
        // Forty-nine more arrive while the first chooser waits for the user.
        for (int i = 1; i < requests; ++i)
            QMetaObject::invokeMethod(
                &window, [&window, path] { window.processImportRequest({ path }); }, Qt::QueuedConnection);
        // The queued requests run here, while the first chooser is still open; none of them may
        // open a second chooser.
        QCoreApplication::processEvents();
        dialog->close();
    });
    // One step for each queued request, each closing its chooser without importing.
    for (int i = 1; i < requests; ++i) {
        driver.then([&](QWidget *dialog) {
            open << countChoosers();
            dialog->close();
        });
    }
    window.processImportRequest({ path });

    // Every request got its own chooser, none was lost or merged.
    QCOMPARE(driver.classes.size(), requests);
    QList<int> oneAtATime;
    for (int i = 0; i < requests; ++i)
        oneAtATime << 1;
    // Each chooser found itself the only one open.
    QCOMPARE(open, oneAtATime);
    // No step is left unused.
    QCOMPARE(driver.pending(), 0);
}

void TestTrainerWindow::requestDuringTheMenusImportWaitsForIt()
{
    QFile::remove(dataFilePath());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList lists = twoEntryLists(folder);
    QCOMPARE(lists.size(), 2);
    const QString first = lists.at(0);
    const QString second = lists.at(1);

    Window window;
    RecordingResponder boxes;
    ModalDriver driver;
    // The sheets stored and the choosers open when each chooser came up.
    QList<int> sheetsBefore;
    QList<int> choosersOpen;
    // Records the sheets stored so far (-1 if the count fails) and the choosers open.
    const auto look = [&] {
        QueryResult count;
        sheetsBefore << (window.database().select("SELECT COUNT(*) FROM starter;", count)
                ? count.rows.value(0).value(0).toInt()
                : -1);
        int shown = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            shown += widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()) == "DateiDialog";
        choosersOpen << shown;
    };
    driver.then([&](QWidget *dialog) {
        look();
        // A second copy hands over its file while the menu's import waits for the user (its progress window
        // serves the events the same way while the run goes on).
        QMetaObject::invokeMethod(
            &window, [&window, second] { window.processImportRequest({ second }); }, Qt::QueuedConnection);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(first);
        // The user clicks Ok a moment later: the request has come by then.
        QTimer::singleShot(20, dialog, [dialog] { QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok"))); });
    });
    driver.then([&](QWidget *dialog) {
        look();
        QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
    });
    // The menu's import, called directly.
    window.Import();

    QCOMPARE(driver.classes, QStringList({ "DateiDialog", "DateiDialog" }));
    // The request ran after the menu's import, not inside it.
    QCOMPARE(choosersOpen, QList<int>({ 1, 1 }));
    // The second chooser found the first file's sheet stored, so the request ran after the menu's
    // import had finished.
    QCOMPARE(sheetsBefore, QList<int>({ 0, 1 }));
    QCOMPARE(storedRows("starter"), 2);
    // One box per finished import.
    QCOMPARE(boxes.count(), 2);
}

void TestTrainerWindow::requestedFilesEachWaitForOk()
{
    QFile::remove(dataFilePath());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList lists = twoEntryLists(folder);
    QCOMPARE(lists.size(), 2);
    const QString first = lists.at(0);
    const QString second = lists.at(1);

    Window window;
    RecordingResponder boxes;
    ModalDriver driver;
    QStringList offered;
    QList<int> sheetsMeanwhile;
    QString okText;
    const auto look = [&](QWidget *dialog) {
        offered << dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->text();
        QueryResult count;
        sheetsMeanwhile << (window.database().select("SELECT COUNT(*) FROM starter;", count)
                ? count.rows.value(0).value(0).toInt()
                : -1);
    };
    // The first file's import window is cancelled, the second one's confirmed.
    driver.then([&](QWidget *dialog) {
        look(dialog);
        // The first file's chooser is cancelled, so nothing of it may be stored.
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    });
    driver.then([&](QWidget *dialog) {
        look(dialog);
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("ok"));
        // The button's text is kept to look for in the help page below.
        okText = ok->text();
        ok->click();
    });
    // A name without a file between them, as a second copy may hand it over.
    window.processImportRequest({ first, folder.filePath(QStringLiteral("fehlt.xml")), second });

    QCOMPARE(driver.classes, QStringList({ "DateiDialog", "DateiDialog" }));
    QCOMPARE(offered, QStringList({ first, second }));
    // Nothing is imported while a window waits for the user.
    QCOMPARE(sheetsMeanwhile, QList<int>({ 0, 0 }));
    // Only the confirmed import reports in a box.
    QCOMPARE(boxes.count(), 1);
    QueryResult rows;
    QVERIFY(window.database().select("SELECT WbName FROM starter;", rows));
    // Only the second file's sheet is stored.
    QCOMPARE(rows.rows, QList<QStringList> { QStringList { QStringLiteral("Kür Carla") } });

    // The help page no longer promises that such files are imported as they come.
    const QString passage = helpPassage(demoHelpPage(), QStringLiteral("beim Start des Programms"));
    QVERIFY(!passage.isEmpty());
    QVERIFY2(!passage.contains(QStringLiteral("ebenso importiert")), qPrintable(passage));
    // The page must name the button by the text the dialog shows on it.
    QVERIFY2(passage.contains(QStringLiteral("wenn Sie dort %1 drücken").arg(okText)), qPrintable(passage));
}

void TestTrainerWindow::judgingMinimisesTheWindowUntilItCloses_data()
{
    QTest::addColumn<int>("before");
    // Both a normal and a maximised window must come back to their state after judging.
    QTest::newRow("normal window") << int(Qt::WindowNoState);
    QTest::newRow("maximised window") << int(Qt::WindowMaximized);
}

void TestTrainerWindow::judgingMinimisesTheWindowUntilItCloses()
{
    QFETCH(int, before);
    const Qt::WindowStates state(before);
    // The data file is made anew and filled directly; the scope closes it before the window opens
    // the same file.
    QFile::remove(dataFilePath());
    QVERIFY(QDir().mkpath(QFileInfo(dataFilePath()).absolutePath()));
    {
        DataFile data(dataFilePath());
        QVERIFY(data.opened);
        const int club = data.addClub(QStringLiteral("RV Beta"));
        const int rider = data.addAthlete(QStringLiteral("Berta"), QStringLiteral("Birke"), club);
        QVERIFY(data.addSheet(club, { rider }, 1, 2, 3, 10000, QStringLiteral("Kür Berta")) > 0);
    }
    Window window;
    // The state is set before show, so the window opens in it.
    window.setWindowState(state);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowState(), state);
    QCOMPARE(listedSheets(window), QStringList { QStringLiteral("Kür Berta") });
    // Kept to show that the window keeps its size while minimised.
    const QSize size = window.size();
    ModalDriver driver;
    Qt::WindowStates statesMeanwhile;
    QSize sizeMeanwhile;
    driver.then([&](QWidget *dialog) {
        // Read while the judging dialog is open.
        statesMeanwhile = window.windowState();
        sizeMeanwhile = window.size();
        dialog->close();
    });
    // A real mouse click on the button that starts judging.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("newJudgement")), Qt::LeftButton);

    QCOMPARE(driver.classes, QStringList { "WertungDialog" });
    // Minimised while judging, at the size it had before.
    QVERIFY(statesMeanwhile.testFlag(Qt::WindowMinimized));
    QCOMPARE(sizeMeanwhile, size);
    // Back as it was before judging, a maximised window maximised.
    QCOMPARE(window.windowState(), state);
    QVERIFY(window.isVisible());

    // The first steps say so: the window is minimised, not made smaller.
    const QString passage = helpPassage(demoHelpPage(), QStringLiteral("Drücken Sie <b>Neue Wertung</b>"));
    QVERIFY(!passage.isEmpty());
    QVERIFY2(passage.contains(QStringLiteral("Hauptfenster wird minimiert")), qPrintable(passage));
    QVERIFY2(!passage.contains(QStringLiteral("verkleinert")), qPrintable(passage));
}

void TestTrainerWindow::windowAsTheUserSeesIt()
{
    const QByteArray folder = qgetenv("ZELMO_SCREENSHOTS");
    // Runs only to take a picture; without the folder the test is skipped and not counted as
    // failed.
    if (folder.isEmpty())
        QSKIP("set ZELMO_SCREENSHOTS to a folder to get the picture");
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/TrainerWindow.png")));
}

// The macro supplies the test program's main for this class.
ZELMO_TEST_MAIN(TestTrainerWindow)

#include "tst_TrainerWindow.moc"

void TestTrainerWindow::updateCheckerIsHeldWhileAnImportRuns()
{
    // A fresh data file, and one entry list to request.
    QFile::remove(dataFilePath());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Meldung.xml"));
    QVERIFY(writeBytes(path,
        entryList(
            QStringLiteral("RV Beta"), QStringLiteral("Kür Berta"), QStringLiteral("Berta"), QStringLiteral("Birke"))));

    Window window;
    RecordingResponder boxes;
    ModalDriver driver;
    QVERIFY(window.updateChecker());
    // The checker is not held before the import.
    QVERIFY(!window.updateChecker()->isHeld());
    bool heldInside = false;
    driver.then([&](QWidget *dialog) {
        // Read while the import dialog waits for the user.
        heldInside = window.updateChecker()->isHeld();
        dialog->close();
    });
    window.processImportRequest({ path });

    QCOMPARE(driver.classes.size(), 1);
    QVERIFY(heldInside);
    // Released again once the import is over.
    QVERIFY(!window.updateChecker()->isHeld());
}
