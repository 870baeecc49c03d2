#include "ZelmoTest.h"

#include "ModalDriver.h"
#include "RecordingChooser.h"
#include "app/ProgramStart.h"
#include "app/TrainerWindow.h"
#include "app/TrainingMainWindow.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "editors/ACSheetSelector.h"
#include "editors/ACTeamSelector.h"
#include "net/HttpUpdateChecker.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoDBSelector.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace {

/** The window as main keeps it; its update checker, which outlives it in the program, goes with it here. */
class Window : public TrainerWindow
{
    Q_OBJECT
public:
    ~Window() override { delete updateChecker(); }
};

QStringList textsOf(const TuvoDBSelector *selector)
{
    QStringList texts;
    for (const TuvoDBString &entry : selector->entries())
        texts.append(entry.text());
    return texts;
}

/** Chooses an entry of a selector as the user does, by its text in the list. */
bool choose(TuvoDBSelector *selector, const QString &text)
{
    const int index = textsOf(selector).indexOf(text);
    if (index < 0)
        return false;
    selector->findChild<QComboBox *>()->setCurrentIndex(index);
    return true;
}

} // namespace

/**
 * The first steps of the README on a fresh home: the example entry list that
 * the build writes beside the program is imported through the main window
 * with the demo pack of the same build, and its athletes and sheets appear in
 * the training panel.
 */
class TestFirstSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exampleEntryListFillsThePanel();
};

void TestFirstSteps::initTestCase()
{
    routeNetworkBoxes();
    QCoreApplication::setOrganizationName(QStringLiteral("ViLo_Zelmo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
    // No question about automatic update checks in tests.
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), -1);
    LanguageRegistry::instance().scanFolder(QStringLiteral(ZELMO_PROGRAM_FOLDER));
    QCOMPARE(loadLanguage(QStringLiteral("DE")).code, QStringLiteral("DE"));
}

void TestFirstSteps::exampleEntryListFillsThePanel()
{
    const QString dataFile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/ViLo_Zelmo/databases/ZelmoTraining.ldb");
    QVERIFY(!QFile::exists(dataFile));
    const QString list = QStringLiteral(ZELMO_PROGRAM_FOLDER "/Beispielmeldung.xml");
    QVERIFY(QFile::exists(list));

    Window window;
    QAction *import = nullptr;
    for (QAction *action : window.findChild<QMenu *>(QStringLiteral("fileMenu"))->actions()) {
        if (action->data().toInt() == 10)
            import = action;
    }
    QVERIFY(import);
    QCOMPARE(import->text(), QStringLiteral("Import..."));

    // "Datei" > "Import...", "Browse..." to the list, "OK": no other question on the way.
    RecordingResponder boxes;
    RecordingChooser browser;
    browser.answerFile(list);
    ModalDriver driver;
    driver.then([](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("browse"))->click();
        QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
    });
    import->trigger();
    QCOMPARE(driver.classes, QStringList { "DateiDialog" });
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, QMessageBox::Information);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>3 neue</b> Wertungsbögen übernommen")),
        qPrintable(boxes.last().text));

    auto *panel = window.findChild<TrainingMainWindow *>();
    QVERIFY(panel);
    auto *discipline = panel->findChild<DisziplinArtSelector *>(QStringLiteral("diszi"));
    auto *team = panel->findChild<ACTeamSelector *>(QStringLiteral("team"));
    auto *sheet = panel->findChild<ACSheetSelector *>(QStringLiteral("sheet"));
    QVERIFY(discipline && team && sheet);

    // Singles: both riders, each with a sheet whose points the panel shows.
    discipline->setDiszi(1);
    const QStringList singles = textsOf(team);
    QCOMPARE(singles.size(), 2);
    const QString anna = singles.filter(QStringLiteral("Größer")).value(0);
    QVERIFY2(anna.contains(QStringLiteral("Anna-Lena")), qPrintable(singles.join(QLatin1Char('|'))));
    QVERIFY(!singles.filter(QStringLiteral("Jonas")).isEmpty());
    QVERIFY(choose(team, anna));
    QCOMPARE(textsOf(sheet), QStringList { QStringLiteral("Kür Anna-Lena") });
    QVERIFY(sheet->currentID() > 0);
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("points"))->text(), QStringLiteral("18,50"));

    // The pairs: one team of the two riders with the pairs programme.
    discipline->setDiszi(2);
    const QStringList pairs = textsOf(team);
    QCOMPARE(pairs.size(), 1);
    QVERIFY2(pairs.first().contains(QStringLiteral("Kühn")) && pairs.first().contains(QStringLiteral("Dürr")),
        qPrintable(pairs.first()));
    QCOMPARE(textsOf(sheet), QStringList { QStringLiteral("Paarkür Kühn/Dürr") });
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("points"))->text(), QStringLiteral("22,10"));

    TuvoProps::instance()->setDB(nullptr);
}

ZELMO_TEST_MAIN(TestFirstSteps)
#include "tst_FirstSteps.moc"
