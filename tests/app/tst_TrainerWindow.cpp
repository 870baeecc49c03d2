#include "ZelmoTest.h"

#include "../exchange/helper_ImportRun.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "RecordingChooser.h"
#include "app/ProgramStart.h"
#include "app/TrainerWindow.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "helper_AppFixture.h"
#include "net/HttpEngine.h"
#include "net/HttpUpdateChecker.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoDBSelector.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

/** The window as main keeps it; its update checker, which outlives it in the program, goes with it here. */
class Window : public TrainerWindow
{
    Q_OBJECT
public:
    ~Window() override { delete updateChecker(); }
};

/** The sheets the window's training panel lists. */
QStringList listedSheets(const QWidget &window)
{
    QStringList names;
    if (auto *sheets = window.findChild<TuvoDBSelector *>(QStringLiteral("sheet"))) {
        for (const TuvoDBString &entry : sheets->entries())
            names.append(entry.text());
    }
    return names;
}

/** With ZELMO_SCREENSHOTS naming a folder, a picture of the window goes there. */
void saveScreenshot(QWidget &window, const char *name)
{
    const QByteArray folder = qgetenv("ZELMO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name)));
}

/** Where the window keeps its data file. */
QString dataFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/ViLo_Zelmo/databases/ZelmoTraining.ldb");
}

} // namespace

class TestTrainerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensTheEditionsDataFile();
    void disciplinesCarryTheRuleBooksNamesAtStart();
    void menusOfTheTrainingEdition();
    void keyMapChoiceIsStored();
    void emptyRequestBringsTheWindowBack();
    void aboutNamesTheRuleBookEdition();
    void updateCheckFollowsThreeSecondsLater();
    void internetAccessEntryFollowsTheAnswer();
    void importActionReadsAFile_data();
    void importActionReadsAFile();
    void requestOpensTheChooserWithTheFile();
    void requestsDuringAnImportWaitTheirTurn();
    void windowAsTheUserSeesIt();

private:
    std::unique_ptr<PackFolder> m_packs;
    std::unique_ptr<ManualTime> m_time;
};

void TestTrainerWindow::initTestCase()
{
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    routeNetworkBoxes();
    // The identity the window gives the application, so the settings written here are the window's.
    QCoreApplication::setOrganizationName(QStringLiteral("ViLo_Zelmo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
    // No question about automatic update checks in tests.
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), -1);
}

void TestTrainerWindow::init()
{
    m_time = std::make_unique<ManualTime>(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestTrainerWindow::cleanup()
{
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), -1);
    TuvoProps::instance()->setDB(nullptr);
    m_time.reset();
}

void TestTrainerWindow::opensTheEditionsDataFile()
{
    Window window;
    const QString expected = dataFilePath();
    QCOMPARE(window.databaseName(), expected);
    QVERIFY(window.database().isOpen());
    QVERIFY(!window.database().isWriteProtected());
    QCOMPARE(window.database().fileName(), expected);
    QVERIFY(QFileInfo(expected).size() > 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("ZelmoTronvelt - Qt"));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.centralWidget());
    QVERIFY(window.updateChecker()->offerDownload);
    // The property store is the window's data file.
    QVERIFY(TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, 0));
    QueryResult rows;
    QVERIFY(window.database().select("SELECT * FROM Descriptor;", rows));
    QCOMPARE(rows.rowCount(), 1);
}

void TestTrainerWindow::disciplinesCarryTheRuleBooksNamesAtStart()
{
    // As at a program start: no pack is current until the window sets the stored one,
    // whose folder holds a rule book but no translation of the program.
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("../none"));
    TuvoProps::instance()->setDB(nullptr);
    loadLanguage();
    QVERIFY(currentLanguage().code.isEmpty());
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));

    Window window;
    QComboBox *disciplines
        = window.findChild<DisziplinArtSelector *>(QStringLiteral("diszi"))->findChild<QComboBox *>();
    QVERIFY(disciplines);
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
    QCOMPARE(idsOf(file->actions()), (QList<int> { 10, 98, 99, 109 }));
    QCOMPARE(idsOf(settings->actions()), (QList<int> { 101, 103, 110, 120, 140, 145, 179, 181, 182 }));
    QCOMPARE(file->actions().at(0)->text(), QStringLiteral("Import..."));
    QVERIFY(!file->actions().at(0)->icon().isNull());
    QCOMPARE(settings->actions().at(3)->text(), QStringLiteral("Tastenbelegung"));
    QCOMPARE(settings->actions().at(7)->text(), QStringLiteral("Internetzugriff"));
    QCOMPARE(settings->actions().at(8)->text(), QStringLiteral("Aktualisierung"));

    QMenu *keyMaps = window.findChild<QMenu *>(QStringLiteral("keyMapMenu"));
    QVERIFY(keyMaps);
    QCOMPARE(settings->actions().at(3)->menu(), keyMaps);
    QStringList names;
    for (QAction *action : keyMaps->actions())
        names.append(action->text());
    QCOMPARE(names, QStringList({ "Zelmo", "Gorlax" }));
    QCOMPARE(idsOf(keyMaps->actions()), (QList<int> { 0, 1 }));
}

void TestTrainerWindow::keyMapChoiceIsStored()
{
    Window window;
    QMenu *keyMaps = window.findChild<QMenu *>(QStringLiteral("keyMapMenu"));
    QVERIFY(keyMaps);
    keyMaps->actions().at(1)->trigger();
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 1);
    keyMaps->actions().at(0)->trigger();
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 0);
}

void TestTrainerWindow::emptyRequestBringsTheWindowBack()
{
    Window window;
    window.showMinimized();
    QVERIFY(window.isMinimized());
    window.processImportRequest(QStringList());
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
}

void TestTrainerWindow::aboutNamesTheRuleBookEdition()
{
    Window window;
    RecordingResponder boxes;
    window.findChild<QMenu *>(QStringLiteral("helpMenu"))->actions().at(1)->trigger();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, MessageRequest::About);
    const QString edition = window.reglement().getVersionText();
    QVERIFY(!edition.isEmpty());
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Reglement Stand:<b> %1</b> <br><br>Dieses Programm ermöglicht "
                                                       "die elektronische Wertung im Training.")
                                            .arg(edition)),
        qPrintable(boxes.last().text));
}

void TestTrainerWindow::updateCheckFollowsThreeSecondsLater()
{
    Window window;
    auto *timer = window.findChild<QTimer *>(QStringLiteral("updateCheckTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 3000);
    // The check it runs: automatic checks are off here, so nothing is asked.
    RecordingResponder boxes;
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QCOMPARE(boxes.count(), 0);

    // A first start without an update service: nothing is asked, nothing stored.
    QSettings().remove(QStringLiteral("lastUpdateCheck"));
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!QSettings().contains(QStringLiteral("lastUpdateCheck")));

    // With a service and the setting absent, the check asks whether to check at all.
    QSettings().setValue(QStringLiteral("updateBaseAddress"), QStringLiteral("http://updates.example.org"));
    boxes.answer({ MessageBox::No });
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QSettings().remove(QStringLiteral("updateBaseAddress"));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("automatische Prüfung aktivieren")));
    QCOMPARE(QSettings().value(QStringLiteral("lastUpdateCheck")).toLongLong(), -1);
}

void TestTrainerWindow::internetAccessEntryFollowsTheAnswer()
{
    Window window;
    auto *entry = window.findChild<QAction *>(QStringLiteral("internetAccess"));
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Internetzugriff"));
    QVERIFY(entry->isCheckable());
    QCOMPARE(entry->isChecked(), HttpEngine::instance()->internetAccess());

    RecordingResponder boxes;
    boxes.answer({ MessageBox::No, MessageBox::Yes });
    entry->trigger();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Internetzugriff"));
    QVERIFY(!entry->isChecked());
    QVERIFY(!HttpEngine::instance()->internetAccess());
    QCOMPARE(QSettings().value(QStringLiteral("HTTP_enabled")).toBool(), false);

    entry->trigger();
    QVERIFY(entry->isChecked());
    QVERIFY(HttpEngine::instance()->internetAccess());
    QCOMPARE(QSettings().value(QStringLiteral("HTTP_enabled")).toBool(), true);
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

/** A federation registration of one single rider, written for the rule book of 2022. */
QByteArray registration()
{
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
    if (edition != 2024) {
        packs = std::make_unique<PackFolder>(QDate(edition, 1, 1));
        QVERIFY(packs->ok);
        LanguageRegistry::instance().scanFolder(packs->path());
        loadLanguage(QStringLiteral("DE"));
    }
    // A fresh data file: the window's is kept between runs.
    QFile::remove(dataFilePath());
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("Import (Test) XXXXXX")));
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(file);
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
    for (QAction *action : window.findChild<QMenu *>(QStringLiteral("fileMenu"))->actions()) {
        if (action->data().toInt() == 10)
            import = action;
    }
    QVERIFY(import);
    RecordingResponder boxes;
    RecordingChooser browser;
    browser.answerFile(path);
    ModalDriver driver;
    int chosen = 0;
    // The user picks the file in the browser, which chooses its kind, and confirms.
    driver.then([&chosen](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("browse"))->click();
        chosen = dialog->findChild<TuvoDBSelector *>(QStringLiteral("format"))->currentID();
        QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
    });
    import->trigger();

    QCOMPARE(driver.classes, QStringList { "DateiDialog" });
    QCOMPARE(chosen, format);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Information);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>1 neue</b> Wertungsbögen übernommen")),
        qPrintable(boxes.last().text));

    // What landed in the window's data file.
    QueryResult rows;
    QVERIFY(window.database().select("SELECT v.Name, s.Nachname, w.WbName FROM starter w, sportler s, vereine v "
                                     "WHERE s.Verein = v.ID AND w.Verein = v.ID;",
        rows));
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.rows.at(0), QStringList({ club, surname, sheet }));
    QTRY_VERIFY2(listedSheets(window).contains(sheet), qPrintable(listedSheets(window).join(QLatin1Char('|'))));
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
    const int requests = 50;
    // How many choosers were open at once each time one came up.
    QList<int> open;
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
        QCoreApplication::processEvents();
        dialog->close();
    });
    for (int i = 1; i < requests; ++i) {
        driver.then([&](QWidget *dialog) {
            open << countChoosers();
            dialog->close();
        });
    }
    window.processImportRequest({ path });

    QCOMPARE(driver.classes.size(), requests);
    QList<int> oneAtATime;
    for (int i = 0; i < requests; ++i)
        oneAtATime << 1;
    QCOMPARE(open, oneAtATime);
    QCOMPARE(driver.pending(), 0);
}

void TestTrainerWindow::windowAsTheUserSeesIt()
{
    const QByteArray folder = qgetenv("ZELMO_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set ZELMO_SCREENSHOTS to a folder to get the picture");
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/TrainerWindow.png")));
}

ZELMO_TEST_MAIN(TestTrainerWindow)

#include "tst_TrainerWindow.moc"
