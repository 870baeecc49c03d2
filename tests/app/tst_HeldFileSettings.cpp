#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "app/ProgramStart.h"
#include "app/TooltipEater.h"
#include "app/TrainerWindow.h"
#include "app/TrainingMainWindow.h"
#include "app/TrainingPanelSession.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "editors/ACTeamSelector.h"
#include "helper_AppFixture.h"
#include "helper_HelpPage.h"
#include "helper_ProgramWindow.h"
#include "net/HttpUpdateChecker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>

#include <memory>

namespace {

/** The window as main keeps it; its update checker, which outlives it in the program, goes with it here. */
class Window : public ProgramWindow
{
    Q_OBJECT
public:
    TrainingMainWindow *panel() const { return qobject_cast<TrainingMainWindow *>(centralWidget()); }
    QMenu *menu(const char *name) const { return findChild<QMenu *>(QLatin1String(name)); }
};

/**
 * The data file a former run left: the rider Anna Beispiel with the sheet
 * "Kür Anna" of 18,50 points, and the settings given (key, value).
 */
bool writeDataFile(const QList<QPair<QByteArray, QString>> &settings)
{
    QFile::remove(dataFilePath());
    if (!QDir().mkpath(QFileInfo(dataFilePath()).path()))
        return false;
    DataFile data(dataFilePath());
    const int club = data.addClub(QStringLiteral("RV Musterstadt"));
    const int rider = data.addAthlete(QStringLiteral("Anna"), QStringLiteral("Beispiel"), club, 2, QDate(2010, 4, 12));
    bool ok = data.opened && data.addSheet(club, { rider }, 1, 2, 3, 1850, QStringLiteral("Kür Anna")) > 0;
    // Stored as the program stores them.
    TuvoProps::instance()->setDB(&data.db);
    for (const auto &setting : settings)
        ok = ok && TuvoProps::instance()->setString(setting.first.constData(), setting.second);
    TuvoProps::instance()->setDB(nullptr);
    return ok;
}

/** The setting as the data file holds it, read past the program's layers. */
QString settingInFile(const char *key)
{
    DataFile file(dataFilePath());
    return file.column(QStringLiteral("SELECT value FROM TuvoProps WHERE key = '%1';").arg(QLatin1String(key)))
        .value(0);
}

/** The data ids of the ticked entries of a menu. */
QList<int> tickedIds(const QMenu *menu)
{
    QList<int> ids;
    for (const QAction *action : menu->actions()) {
        if (action->isChecked())
            ids.append(action->data().toInt());
    }
    return ids;
}

/** The entry of the menu with the data id, or with the text when the id is -1. */
QAction *entryOf(const QMenu *menu, int id, const QString &text = QString())
{
    for (QAction *action : menu->actions()) {
        if (id >= 0 ? action->data().isValid() && action->data().toInt() == id : action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList teamTexts(const Window &window)
{
    QStringList texts;
    for (const TuvoDBString &entry : window.panel()->findChild<ACTeamSelector *>(QStringLiteral("team"))->entries())
        texts.append(entry.text());
    return texts;
}

QString pointsShown(const Window &window)
{
    return window.panel()->findChild<QLabel *>(QStringLiteral("points"))->text();
}

} // namespace

Q_DECLARE_METATYPE(Held)

/**
 * The settings of the main window while another program holds the data file:
 * a choice the file refuses is told and not in force, and settings a held
 * file gave only after the start are shown once it is free.
 */
class TestHeldFileSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuChoiceTheFileRefusesIsToldAndNotInForce_data();
    void menuChoiceTheFileRefusesIsToldAndNotInForce();
    void settingsHeldAtTheStartFollowOnceFree();
    void toolTipDefaultRefusedAtTheStartIsLoggedOnceAndStoredLater_data();
    void toolTipDefaultRefusedAtTheStartIsLoggedOnceAndStoredLater();
    void helpPageTellsWhatAHeldFileDoes();

private:
    std::unique_ptr<PackFolder> m_packs;
    std::unique_ptr<ManualTime> m_time;
    QString m_style;
};

void TestHeldFileSettings::initTestCase()
{
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    routeNetworkBoxes();
    actAsTheTrainingProgram();
    m_style = QApplication::style()->objectName();
}

void TestHeldFileSettings::init()
{
    m_time = std::make_unique<ManualTime>(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
    // The style a file without a stored one leaves as it is.
    QApplication::setStyle(QStringLiteral("Windows"));
}

void TestHeldFileSettings::cleanup()
{
    TuvoProps::instance()->setDB(nullptr);
    setNameFormat(0);
    QApplication::setStyle(m_style);
    m_time.reset();
}

void TestHeldFileSettings::menuChoiceTheFileRefusesIsToldAndNotInForce_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("ticked");

    QTest::newRow("decimal separator") << "dezimalMenu" << 147 << QByteArray("DEZIMALSEPARATION") << ","
                                       << QList<int> { 146 };
    QTest::newRow("name format") << "nameFormatMenu" << 142 << QByteArray("NAMEFORMAT") << "0" << QList<int> { 141 };
    QTest::newRow("key map") << "keyMapMenu" << 1 << QByteArray("WertungKeyMap") << "0" << QList<int> { 0 };
    QTest::newRow("tool tips, switched off") << "helpMenu" << 991 << QByteArray("TOOLTIP") << "1" << QList<int> { 991 };
    // The style menu ticks nothing: the style in force is the one the windows wear.
    QTest::newRow("style") << "styleMenu" << -1 << QByteArray("STYLE") << "Windows" << QList<int>();
}

void TestHeldFileSettings::menuChoiceTheFileRefusesIsToldAndNotInForce()
{
    QFETCH(QString, menu);
    QFETCH(int, entry);
    QFETCH(QByteArray, key);
    QFETCH(QString, stored);
    QFETCH(QList<int>, ticked);
    // The refused write of the choice is logged, as every refused write is.
    announceSqlFailures();
    QVERIFY(writeDataFile({ { key, stored } }));
    // The usual wait is long: a choice that waited for the lock would show.
    const UsualWait wait(30000);
    Window window;
    QMenu *chosenIn = window.menu(menu.toLatin1().constData());
    QVERIFY(chosenIn);
    QAction *choice = entryOf(chosenIn, entry, QStringLiteral("Fusion"));
    QVERIFY(choice);
    for (int id : qAsConst(ticked))
        QVERIFY(tickedIds(chosenIn).contains(id));
    const QList<int> tickedBefore = tickedIds(chosenIn);
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
    auto lock = std::make_unique<ExclusiveLock>(dataFilePath());
    QVERIFY(lock->held);
    RecordingResponder boxes;

    const qint64 elapsed = millisecondsOf([choice] { choice->trigger(); });
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().text, TuvoDB::inUseText());
    QCOMPARE(boxes.last().format, Qt::PlainText);
    // The tick stays on what is in force, and the choice is not in force.
    QCOMPARE(tickedIds(chosenIn), tickedBefore);
    QCOMPARE(getDezimalTrenner(), ',');
    QVERIFY(!isSurnameFirst());
    QCOMPARE(window.panel()->session()->keymap(), 0);
    QVERIFY(window.tooltipEater()->isEnabled());
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
    QCOMPARE(TuvoProps::instance()->getString(key.constData()), stored);
    // The next start finds what was in force.
    lock.reset();
    QCOMPARE(settingInFile(key.constData()), stored);
}

void TestHeldFileSettings::settingsHeldAtTheStartFollowOnceFree()
{
    QVERIFY(writeDataFile(
        { { "WertungKeyMap", "1" }, { "NAMEFORMAT", "1" }, { "DEZIMALSEPARATION", "." }, { "TOOLTIP", "0" } }));
    const QString path = dataFilePath();
    // The open's own wait is short; the file taken again after it is waited for long, were it waited for.
    const UsualWait openWait(100);
    auto atOpen = std::make_unique<ExclusiveLock>(path);
    QVERIFY(atOpen->held);
    std::unique_ptr<ExclusiveLock> afterOpen;
    QMetaObject::Connection opened;
    RecordingResponder boxes;
    int questions = 0;
    // Another program lets the file go at the start's question, and takes it again
    // right after the open, before the window reads its settings and lists.
    MessageSeam::setChoiceResponder([&](const MessageRequest &) {
        ++questions;
        atOpen.reset();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *starting = qobject_cast<TrainerWindow *>(widget);
            if (!starting || opened)
                continue;
            opened = connect(&starting->database(), &TuvoDB::newDB, this, [&, starting] {
                disconnect(opened);
                starting->database().setConnectionBusyTimeout(30000);
                afterOpen = std::make_unique<ExclusiveLock>(path);
            });
        }
        return 0;
    });

    std::unique_ptr<Window> window;
    const qint64 elapsed = millisecondsOf([&window] { window = std::make_unique<Window>(); });
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    QCOMPARE(questions, 1);
    QVERIFY(afterOpen && afterOpen->held);
    QVERIFY(window->database().isOpen());
    QVERIFY(TuvoProps::instance()->readPending());
    QMenu *keyMaps = window->menu("keyMapMenu");
    QMenu *formats = window->menu("nameFormatMenu");
    QMenu *separators = window->menu("dezimalMenu");
    QVERIFY(keyMaps && formats && separators);
    QVERIFY(window->tooltipEater()->isEnabled());
    // Held: the defaults, and no list the file did not give.
    QCOMPARE(tickedIds(keyMaps), QList<int> { 0 });
    QCOMPARE(window->panel()->session()->keymap(), 0);
    QVERIFY(teamTexts(*window).isEmpty());

    // The other program is done; nobody clicks. The settings are tried again a few times a second.
    afterOpen.reset();
    m_time->advance(250);
    QCOMPARE(tickedIds(keyMaps), QList<int> { 1 });
    QCOMPARE(window->panel()->session()->keymap(), 1);
    QCOMPARE(tickedIds(formats), QList<int> { 142 });
    QCOMPARE(tickedIds(separators), QList<int> { 147 });
    QVERIFY(!window->tooltipEater()->isEnabled());
    QVERIFY(!entryOf(window->menu("helpMenu"), 991)->isChecked());
    QTRY_COMPARE(teamTexts(*window), QStringList { "Beispiel, Anna" });
    QTRY_COMPARE(pointsShown(*window), QStringLiteral("18.50"));
    QVERIFY(!TuvoProps::instance()->readPending());
    // Nothing was told: nobody clicked.
    QCOMPARE(boxes.count(), 0);
}

void TestHeldFileSettings::toolTipDefaultRefusedAtTheStartIsLoggedOnceAndStoredLater_data()
{
    QTest::addColumn<Held>("held");
    QTest::newRow("another program writes") << Held::Writer;
    QTest::newRow("another program reads") << Held::Reader;
}

void TestHeldFileSettings::toolTipDefaultRefusedAtTheStartIsLoggedOnceAndStoredLater()
{
    QFETCH(Held, held);
    // A file of an older run that never stored the tool-tip choice; its settings can be read.
    QVERIFY(writeDataFile({ { "NAMEFORMAT", "0" } }));
    const std::unique_ptr<OtherProgramLock> lock = otherProgramHolding(held, dataFilePath());
    QVERIFY(lock->held);
    {
        LogCapture log;
        Window window;
        QVERIFY(!window.endedAtStart());
        QVERIFY(!TuvoProps::instance()->readPending());
        // The default is in force all the same, and nobody is told.
        QVERIFY(window.tooltipEater()->isEnabled());
        QVERIFY(entryOf(window.menu("helpMenu"), 991)->isChecked());
        // One line says the write was refused; no statement's failure stands beside it.
        QCOMPARE(log.count(QStringLiteral("tool-tip default not stored, write refused: database is locked")), 1);
        QCOMPARE(log.count(QStringLiteral("SQL FAILED")), 0);
    }
    QVERIFY(lock->release());
    QCOMPARE(settingInFile("TOOLTIP"), QString());

    // The next start, with the file free, stores the default.
    {
        LogCapture log;
        const Window window;
        QCOMPARE(log.count(QStringLiteral("tool-tip default not stored")), 0);
    }
    QCOMPARE(settingInFile("TOOLTIP"), QStringLiteral("1"));
}

void TestHeldFileSettings::helpPageTellsWhatAHeldFileDoes()
{
    const QString page = QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE/TrainingHelp.html");
    const QString settings = helpPassage(page, QStringLiteral("ab dem nächsten Start"));
    QVERIFY2(settings.contains(QStringLiteral("Ändert ein anderes Programm sie in derselben Datendatei")),
        qPrintable(settings));
    const QString clicks = helpPassage(page, QStringLiteral("Datei belegt bei der Arbeit"));
    QVERIFY2(clicks.contains(TuvoDB::inUseText()), qPrintable(clicks));
    QVERIFY2(clicks.contains(QStringLiteral("Geändert wird dabei nichts")), qPrintable(clicks));
    const QString start = helpPassage(page, QStringLiteral("Datei belegt beim Start"));
    QVERIFY2(start.contains(QStringLiteral("zeigt ein kleines Fenster, dass das Programm auf die Datei wartet; "
                                           "Beenden darin beendet das Warten und das Programm")),
        qPrintable(start));
    const QString ruleBook = helpPassage(page, QStringLiteral("Reglement belegt"));
    QVERIFY2(ruleBook.contains(QStringLiteral("„Das Reglement wird gerade von einem anderen Programm benutzt.“")),
        qPrintable(ruleBook));
    QVERIFY2(ruleBook.contains(QStringLiteral("ohne Neustart")), qPrintable(ruleBook));
    // Kept judgements of a file the start could only read wait for a start that can write it, as the program says.
    const QString end = helpPassage(page, QStringLiteral("Datei belegt beim Beenden"));
    QVERIFY2(end.contains(QStringLiteral("beim nächsten Start gespeichert werden, bei dem die Datendatei geschrieben "
                                         "werden kann")),
        qPrintable(end));
    QVERIFY2(!end.contains(QStringLiteral("schreibgeschützt oder beschädigt")), qPrintable(end));
}

ZELMO_TEST_MAIN(TestHeldFileSettings)
#include "tst_HeldFileSettings.moc"
