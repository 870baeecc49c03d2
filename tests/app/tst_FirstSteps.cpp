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
#include "helper_ProgramWindow.h"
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

using Window = ProgramWindow;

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
    // A fresh home: no data file yet (a run before this one left its own).
    QFile::remove(dataFile);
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
    QCOMPARE(boxes.last().icon, MessageBox::Information);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>3 neue</b> Wertungsbögen übernommen")),
        qPrintable(boxes.last().text));

    auto *panel = window.findChild<TrainingMainWindow *>();
    QVERIFY(panel);
    auto *discipline = panel->findChild<DisziplinArtSelector *>(QStringLiteral("diszi"));
    auto *team = panel->findChild<ACTeamSelector *>(QStringLiteral("team"));
    auto *sheet = panel->findChild<ACSheetSelector *>(QStringLiteral("sheet"));
    auto *points = panel->findChild<QLabel *>(QStringLiteral("points"));
    QVERIFY(discipline && team && sheet && points);

    // The pairs: one team of the two riders with its programme.
    discipline->setDiszi(2);
    QCOMPARE(textsOf(team), QStringList { QStringLiteral("Dürr / Kühn") });
    QCOMPARE(textsOf(sheet), QStringList { QStringLiteral("Paarkür Dürr/Kühn") });
    QCOMPARE(points->text(), QStringLiteral("22,10"));

    // Singles: both riders, each with a sheet whose declared points the panel shows.
    discipline->setDiszi(1);
    QStringList singles = textsOf(team);
    singles.sort();
    QCOMPARE(singles, QStringList({ QStringLiteral("Anna-Lena Größer"), QStringLiteral("Jonas Weiß") }));
    QVERIFY(choose(team, QStringLiteral("Anna-Lena Größer")));
    QCOMPARE(textsOf(sheet), QStringList { QStringLiteral("Kür Anna-Lena") });
    QVERIFY(sheet->currentID() > 0);
    QCOMPARE(points->text(), QStringLiteral("18,50"));
    QVERIFY(choose(team, QStringLiteral("Jonas Weiß")));
    QCOMPARE(textsOf(sheet), QStringList { QStringLiteral("Kür Jonas") });
    QCOMPARE(points->text(), QStringLiteral("13,30"));

    TuvoProps::instance()->setDB(nullptr);
}

ZELMO_TEST_MAIN(TestFirstSteps)
#include "tst_FirstSteps.moc"
