#include "ZelmoTest.h"
#include "helper_AppFixture.h"
#include "helper_Panel.h"
#include "helper_TrainingFile.h"

#include "LockedFile.h"
#include "ModalDriver.h"
#include "RecordingChooser.h"
#include "ScriptedPrintDialog.h"
#include "SqlFailures.h"
#include "app/ApplicationWindow.h"
#include "app/LanguageDialog.h"
#include "app/TrainingPanelSession.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "judging/WertungDialog.h"
#include "sheets/ACCompetitorSheet.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString bookInUse = QStringLiteral("Das Reglement wird gerade von einem anderen Programm benutzt.");

/** The main-window base as an edition sets it up for "Speichern unter": its data file, open. */
class SavingWindow : public ApplicationWindow
{
    Q_OBJECT
public:
    SavingWindow(TuvoDB *db, const QString &path)
        : ApplicationWindow(QStringLiteral("ZelmoTronvelt"), QStringLiteral("4.3.6"), "TrainingHelp.html", false)
    {
        m_DataFile = db;
        m_DBName = path;
    }
};

/** How another program holds a file: a lock that stays, or a short write of its own (`brief`). */
std::unique_ptr<OtherProgramLock> holding(const QString &how, const QString &path)
{
    if (how == QLatin1String("writer"))
        return otherProgramHolding(Held::Writer, path);
    if (how == QLatin1String("reader"))
        return otherProgramHolding(Held::Reader, path);
    return otherProgramHolding(Held::Exclusive, path);
}

int judgingWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<WertungDialog *>(widget) ? 1 : 0;
    return count;
}

/**
 * The program as far as the roads need it: the training file with its rule
 * book, the panel on its main window with the pair's judged sheet chosen, the
 * language dialog, a sheet to check and a main window whose "Speichern
 * unter" copies the data file.
 */
struct Roads
{
    Roads() : view(data), saving(&data.file.db, data.file.path()), language(nullptr, true)
    {
        view.chooseDiscipline(2);
        // Checked rows: the export asks nothing first.
        view.rows()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        language.show();
        // The name format in force is the file's.
        getNameFormat();
        sheetRead = sheet.readFromDB(data.kuer2026);
        target = saved.filePath(QStringLiteral("sicherung.ldb"));
    }

    /**
     * Goes the road as the user does; true when it did its work (stored the
     * choice, opened its window, made its check, wrote its copy).
     */
    bool go(const QString &road)
    {
        if (road == QLatin1String("key map")) {
            QAction gorlax;
            gorlax.setData(1);
            view.panel->setKeymap(&gorlax);
            return view.panel->session()->keymap() == 1;
        }
        if (road == QLatin1String("music")) {
            view.panel->writeMusicFile(QStringLiteral("/musik/kuer.mp3"));
            return TrainingPanelSession::musicFile(QStringLiteral("Berger / Dorn")) == QLatin1String("/musik/kuer.mp3");
        }
        if (road == QLatin1String("separator"))
            return setDezimalTrenner('.') && getDezimalTrenner() == '.';
        if (road == QLatin1String("name format"))
            return setNameFormat(1) && isSurnameFirst();
        if (road == QLatin1String("language")) {
            language.findChild<QPushButton *>(QStringLiteral("lang_GB"))->click();
            return currentLanguage().code == QLatin1String("GB") && !language.isVisible();
        }
        if (road == QLatin1String("sheet check")) {
            sheet.testAll(false);
            return (sheet.testedFlags & ACCompetitorSheet::CheckFigures) != 0;
        }
        if (road == QLatin1String("save as")) {
            QFile::remove(target);
            RecordingChooser chooser;
            chooser.answerFile(target);
            return saving.saveAs() && QFile::exists(target);
        }
        // The panel's buttons: done when their dialog opened.
        const int before = driver->handled() + prints->runs();
        view.click(road.toLatin1().constData());
        return driver->handled() + prints->runs() > before;
    }

    /** The dialog the road opens when it is done, answered as a user who leaves it. */
    void expectDialogOf(const QString &road)
    {
        if (road == QLatin1String("print")) {
            prints->then([this](QPrintDialog &dialog) {
                dialog.printer()->setOutputFileName(saved.filePath(QStringLiteral("druck.ps")));
                return int(QDialog::Accepted);
            });
            // The printer of the test writes the PDF file the user names.
            printFile = std::make_unique<RecordingChooser>();
            printFile->answerFile(saved.filePath(QStringLiteral("druck.pdf")));
        } else if (road == QLatin1String("newJudgement") || road == QLatin1String("preview")
            || road == QLatin1String("export"))
            driver->close();
    }

    TrainingFile data;
    Panel view;
    SavingWindow saving;
    LanguageDialog language;
    ACCompetitorSheet sheet { &data.file.db, &data.book, Competition() };
    bool sheetRead = false;
    QTemporaryDir saved;
    QString target;
    ModalDriver *driver = nullptr;
    ScriptedPrintDialog *prints = nullptr;
    std::unique_ptr<RecordingChooser> printFile;
};

} // namespace

/**
 * Every road that waits a click's wait for another program's lock on the data
 * file or the rule book, where it waited the usual wait before, and
 * "Speichern unter", the file work the user waits for: how long it waits,
 * what it tells, that the file stays as it was, and that the same session
 * goes the road once the file is free. As the program runs: the settings
 * store attached to the data file, the other program's lock on a connection
 * of its own, the usual wait long unless the road is to wait it.
 */
class TestHeldFileRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void roadOfAHeldFile_data();
    void roadOfAHeldFile();
    void saveAsWaitsForAShortWrite();

private:
    std::unique_ptr<PackFolder> m_packs;
};

void TestHeldFileRoads::initTestCase()
{
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
}

void TestHeldFileRoads::init()
{
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestHeldFileRoads::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestHeldFileRoads::roadOfAHeldFile_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("ruleBook");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("usual");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("below");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("done");

    const int click = TuvoDB::clickWaitMs;
    const QString inUse = TuvoDB::inUseText();
    // Settings outside the menus: the panel's key map and music, a separator
    // or name format set by the program itself, the language dialog's choice.
    for (const char *how : { "exclusive", "writer", "reader" }) {
        QTest::addRow("panel key map, data file %s", how)
            << "key map" << false << how << 30000 << click - 50 << 10 * click << inUse << false;
        QTest::addRow("panel music file, data file %s", how)
            << "music" << false << how << 30000 << click - 50 << 10 * click << inUse << false;
        QTest::addRow("language dialog, data file %s", how)
            << "language" << false << how << 30000 << click - 50 << 10 * click << inUse << false;
    }
    // Told by the menus that call them; alone they answer false.
    QTest::newRow("setDezimalTrenner, data file writer")
        << "separator" << false << "writer" << 30000 << click - 50 << 10 * click << QString() << false;
    QTest::newRow("setNameFormat, data file exclusive")
        << "name format" << false << "exclusive" << 30000 << click - 50 << 10 * click << QString() << false;

    // The rule book held: nothing is judged, printed or checked on a sheet without its exercises.
    QTest::newRow("Neue Wertung, rule book exclusive")
        << "newJudgement" << true << "exclusive" << 30000 << click - 50 << 10 * click
        << QStringLiteral("Die Wertung kann nicht beginnen:\n") + bookInUse << false;
    QTest::newRow("Drucken, rule book exclusive")
        << "print" << true << "exclusive" << 30000 << click - 50 << 10 * click << bookInUse << false;
    QTest::newRow("Druckvorschau, rule book exclusive")
        << "preview" << true << "exclusive" << 30000 << click - 50 << 10 * click << bookInUse << false;
    QTest::newRow("Export, rule book exclusive")
        << "export" << true << "exclusive" << 30000 << click - 50 << 10 * click << bookInUse << false;
    QTest::newRow("sheet check, rule book exclusive")
        << "sheet check" << true << "exclusive" << 30000 << click - 50 << 10 * click << bookInUse << false;
    // A program writing into the rule book keeps its readers reading.
    QTest::newRow("Neue Wertung, rule book writer")
        << "newJudgement" << true << "writer" << 30000 << 0 << 10 * click << QString() << true;

    // "Speichern unter" is work: it waits the usual wait for a program that
    // holds the file whole, and copies beside a writer or a reader at once.
    QTest::newRow("Speichern unter, data file exclusive")
        << "save as" << false << "exclusive" << 1500 << 1400 << 3000
        << QStringLiteral("Die Sicherung ist fehlgeschlagen!<br><br><b>") + inUse << false;
    QTest::newRow("Speichern unter, data file writer")
        << "save as" << false << "writer" << 30000 << 0 << 10 * click << QString() << true;
    QTest::newRow("Speichern unter, data file reader")
        << "save as" << false << "reader" << 30000 << 0 << 10 * click << QString() << true;
}

void TestHeldFileRoads::roadOfAHeldFile()
{
    QFETCH(QString, road);
    QFETCH(bool, ruleBook);
    QFETCH(QString, how);
    QFETCH(int, usual);
    QFETCH(int, atLeast);
    QFETCH(int, below);
    QFETCH(QString, told);
    QFETCH(bool, done);
    // The refused statements are logged, as every refused statement is.
    announceSqlFailures();
    const UsualWait wait(usual);
    Roads roads;
    QVERIFY(roads.data.ok);
    QVERIFY(roads.sheetRead);
    const QString held = ruleBook ? roads.data.book.fileName() : roads.data.file.path();
    const QByteArray before = bytesOf(held);
    const AK ageClass = roads.sheet.competitor.getAgeClass();

    RecordingResponder boxes;
    {
        // A dialog opened while the file is held fails the test, unless the road is done.
        ModalDriver driver;
        ScriptedPrintDialog prints;
        roads.driver = &driver;
        roads.prints = &prints;
        if (done)
            roads.expectDialogOf(road);
        const std::unique_ptr<OtherProgramLock> other = holding(how, held);
        QVERIFY(other->held);
        TuvoWait::newTurn();
        bool went = !done;
        const qint64 took = millisecondsOf([&] { went = roads.go(road); });
        QVERIFY2(took >= atLeast && took < below, qPrintable(QString::number(took)));
        QCOMPARE(went, done);
    }
    // No judging window stays, and the main window is as it was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(judgingWindows(), 0);
    QVERIFY(!roads.view.host.isMinimized());
    if (road == QLatin1String("sheet check")) {
        // The check is not made: its line says why, and the sheet keeps its class and points.
        QVERIFY2(roads.sheet.report.contains(told), qPrintable(roads.sheet.report));
        QCOMPARE(roads.sheet.testedFlags & ACCompetitorSheet::CheckFigures, 0);
        QCOMPARE(roads.sheet.competitor.getAgeClass(), ageClass);
        QCOMPARE(roads.sheet.competitor.given, Punkte_t(1234));
        QCOMPARE(boxes.count(), 0);
    } else if (told.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        // One box, as the program shows it, and no more.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, told);
        QCOMPARE(boxes.last().ownButtons.size(), 0);
    }
    // The other program's file is as it left it.
    QCOMPARE(bytesOf(held), before);
    if (road == QLatin1String("save as") && done)
        QCOMPARE(bytesOf(roads.target), bytesOf(roads.data.file.path()));
    if (road == QLatin1String("save as") && !done)
        QVERIFY(!QFile::exists(roads.target));
    if (done)
        return;

    // Once the file is free, the same session goes the road.
    boxes.clear();
    ModalDriver driver;
    ScriptedPrintDialog prints;
    roads.driver = &driver;
    roads.prints = &prints;
    roads.expectDialogOf(road);
    TuvoWait::newTurn();
    QVERIFY(roads.go(road));
    QCOMPARE(boxes.count(), 0);
    if (road == QLatin1String("print"))
        QVERIFY(QFile::exists(roads.saved.filePath(QStringLiteral("druck.pdf"))));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(judgingWindows(), 0);
}

void TestHeldFileRoads::saveAsWaitsForAShortWrite()
{
    // Another program's short write comes just as the user saves: the copy waits for it, well within the usual wait.
    const UsualWait wait(30000);
    Roads roads;
    QVERIFY(roads.data.ok);
    RecordingResponder boxes;
    bool copied = false;
    qint64 took = 0;
    {
        BriefLock write(roads.data.file.path(), 500);
        QVERIFY(write.taken());
        TuvoWait::newTurn();
        took = millisecondsOf([&] { copied = roads.go(QStringLiteral("save as")); });
    }
    QVERIFY(copied);
    QVERIFY2(took >= 400 && took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(bytesOf(roads.target), bytesOf(roads.data.file.path()));
    DataFile copy(roads.target);
    QVERIFY(copy.opened);
    QCOMPARE(copy.countRows("vereine"), 1);
}

ZELMO_TEST_MAIN(TestHeldFileRoads)
#include "tst_HeldFileRoads.moc"
