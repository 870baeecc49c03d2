#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockWaits.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "PdfInfo.h"
#include "SqlFailures.h"
#include "app/TrainerWindow.h"
#include "app/TrainingMainWindow.h"
#include "app/TrainingPanelSession.h"
#include "app/WertungListing.h"
#include "competition/WertungListeDB.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "helper_AppFixture.h"
#include "helper_ProgramWindow.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/KeptJudgementStore.h"
#include "judging/WertungDialog.h"
#include "net/HttpUpdateChecker.h"
#include "widgets/TuvoDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>
#include <sqlite3.h>

namespace {

using Window = ProgramWindow;

/** One column of the one judgement in the file, read as another program would. */
QString storedColumn(const QString &column, int id)
{
    WertungListeDB reader;
    QueryResult rows;
    if (!reader.open(dataFilePath())
        || !reader.select(QStringLiteral("SELECT %1 FROM wertung WHERE ID = %2;").arg(column).arg(id), rows))
        return QStringLiteral("(unreadable)");
    return rows.rowCount() == 1 ? rows.value(0, 0) : QStringLiteral("%1 rows").arg(rows.rowCount());
}

/** Berta Birke's sheet "Kür Berta" of RV Beta in a new data file where the window keeps it. */
struct BertasFile
{
    BertasFile() : placed(freshDataFilePlace()), data(dataFilePath())
    {
        const int club = data.addClub(QStringLiteral("RV Beta"));
        rider = data.addAthlete(QStringLiteral("Berta"), QStringLiteral("Birke"), club);
        sheet = data.addSheet(club, { rider }, 1, 2, 3, 10000, QStringLiteral("Kür Berta"));
    }

    bool ready() const { return placed && data.opened && sheet > 0; }

    /** Her judgement with an X (0,20) in the file, of which the last end kept more (1,90): its ID, 0 when not kept. */
    int keptMoreOfAJudgement()
    {
        const int id = data.addJudgement(sheet, 0, 0, 0, ACJudgementData::StateRunning, 0, 20);
        KeptJudgement kept;
        if (id <= 0 || !data.db.getJudgementById(kept.inFile, id))
            return 0;
        kept.judgement = kept.inFile;
        // The marks that give the deduction: a kept deduction its marks do not give is refused.
        kept.judgement.marks[1].X = 2;
        kept.judgement.marks[1].W = 1;
        kept.judgement.marks[1].S = 1;
        kept.judgement.AbzugAusf = 190;
        kept.starter = QStringLiteral("Berta Birke");
        kept.sheet = QStringLiteral("Kür Berta");
        kept.athletes = { rider };
        return KeptJudgements::keep(dataFilePath(), data.db.fileIdentity(), kept) ? id : 0;
    }

    bool placed;
    DataFile data;
    int rider = 0;
    int sheet = 0;
};

/** What came of a run that the desktop ended while the judge judged. */
struct EndedRun
{
    /** The judging windows that were shown. */
    int judgingWindows = 0;
    /** Whether the program was ending when its main window was gone. */
    bool ending = false;
};

/**
 * A run of the program that ends while the judge judges: the judge clicks
 * "new judgement" in a new main window, and in the judging window shown then
 * judge keys and ends the program (it is given the main window to end).
 */
template<typename Judge> EndedRun judgedUntilTheEnd(Judge judge)
{
    EndedRun run;
    auto window = std::make_unique<Window>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return run;
    ModalDriver driver;
    driver.then([&](QWidget *shown) {
        auto *judging = qobject_cast<WertungDialog *>(shown);
        QVERIFY(judging);
        judge(judging, *window);
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("newJudgement")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.judgingWindows = driver.handled();
    run.ending = TuvoDialog::isEnding();
    return run;
}

/** What an end leaves set for the rest of its run, undone: the next window starts as a new run of the program. */
void forgetTheEnd()
{
    MessageSeam::setUnattended(false);
    TuvoWait::forgetEndFromOutside();
    TuvoProps::instance()->setDB(nullptr);
}

} // namespace

/**
 * The program ends (SIGTERM) while another program holds the data file and
 * a judgement waits for it; the next start completes it.
 */
class TestJudgementKeptAtTheEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void marksOfTheEndReachTheFileAtTheNextStart_data();
    void marksOfTheEndReachTheFileAtTheNextStart();
    void judgementWaitingAtTheStartIsNeitherPrintedNorExported_data();
    void judgementWaitingAtTheStartIsNeitherPrintedNorExported();
    void keptJudgementShowsTheDayItWasJudged();
    void fileTheStartCannotWriteKeepsThemForTheNextStart();

private:
    std::unique_ptr<PackFolder> m_packs;
    std::unique_ptr<ManualTime> m_time;
};

void TestJudgementKeptAtTheEnd::initTestCase()
{
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    actAsTheTrainingProgram();
}

void TestJudgementKeptAtTheEnd::init()
{
    m_time = std::make_unique<ManualTime>(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestJudgementKeptAtTheEnd::cleanup()
{
    forgetTheEnd();
    m_time.reset();
    KeptJudgements::setFolderBeside(nullptr);
    KeptJudgements::forgetRun();
    for (const QString &place : KeptJudgements::placesFor(dataFilePath())) {
        QFile::remove(place);
        // What a row moved aside, so that the next row's lies at the same name.
        for (int n = 1; n <= 3; ++n)
            QFile::remove(place + QStringLiteral(".set-aside-%1").arg(n));
    }
}

void TestJudgementKeptAtTheEnd::marksOfTheEndReachTheFileAtTheNextStart_data()
{
    QTest::addColumn<bool>("heldAtTheNextStart");
    QTest::addColumn<bool>("changedMeanwhile");
    // Nothing can be written beside the data file at the end (a full disk): the kept file goes elsewhere.
    QTest::addColumn<bool>("fullDisk");
    // Another program renamed the sheet before the next start.
    QTest::addColumn<bool>("sheetRenamed");
    QTest::newRow("file free at the next start") << false << false << false << false;
    QTest::newRow("file held at the next start") << true << false << false << false;
    QTest::newRow("judgement changed meanwhile") << false << true << false << false;
    QTest::newRow("full disk beside the data file at the end") << false << false << true << false;
    QTest::newRow("sheet renamed meanwhile") << false << false << false << true;
}

void TestJudgementKeptAtTheEnd::marksOfTheEndReachTheFileAtTheNextStart()
{
    QFETCH(bool, heldAtTheNextStart);
    QFETCH(bool, changedMeanwhile);
    QFETCH(bool, fullDisk);
    QFETCH(bool, sheetRenamed);
    announceSqlFailures();
    const QString path = dataFilePath();
    {
        const BertasFile file;
        QVERIFY(file.ready());
    }
    if (fullDisk) {
        // A folder that takes no new file: its path runs through a regular file.
        const QString blocker = QFileInfo(path).absolutePath() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        KeptJudgements::setFolderBeside([blocker](const QString &) { return blocker + QStringLiteral("/x"); });
    }
    const QString keptAt = KeptJudgements::placesFor(path).at(fullDisk ? 1 : 0);
    // The usual wait long: the end's last try waits a click's wait, never the usual one, so that the desktop's
    // few seconds do not run out before what the judge entered is kept.
    const int usual = 30000;
    const UsualWait wait(usual);

    int id = 0;
    QString onScreen;
    QByteArray fileBefore;
    qint64 endTook = -1;
    QVector<LockWaits::Wait> endWaits;
    QString endWaitsLog;
    std::unique_ptr<ExclusiveLock> lock;
    const EndedRun run = judgedUntilTheEnd([&](WertungDialog *judging, Window &window) {
        // Stored in part.
        QTest::keyClick(judging, Qt::Key_Q);
        id = judging->editor()->judgement().ID;
        QVERIFY(id > 0);
        fileBefore = bytesOf(path);
        // Another program takes the file; three more marks show, the notice says the file is in use.
        lock = std::make_unique<ExclusiveLock>(path);
        QVERIFY(lock->held);
        TuvoWait::newTurn();
        for (int key : { Qt::Key_W, Qt::Key_E, Qt::Key_Q })
            QTest::keyClick(judging, Qt::Key(key));
        QVERIFY(judging->editor()->storePending());
        QCOMPARE(judging->editor()->judgement().AbzugAusf, 20 + 50 + 100 + 20);
        onScreen = judging->editor()->findChild<QLabel *>(QStringLiteral("resultLabel"))->text();
        TuvoWait::newTurn();
        const LockWaits waits;
        endTook = millisecondsOf([&] { terminate(window); });
        endWaits = waits.waits();
        endWaitsLog = waits.log();
    });
    QCOMPARE(run.judgingWindows, 1);
    QVERIFY(run.ending);
    // The end tried once more with a click's wait, then kept what the judge entered beside the file. Counted as the
    // program waits, whatever else the machine does: one wait, of a click's length; the usual wait, or a second
    // wait of any length, fails the bound.
    QVERIFY2(endWaits.size() == 1, qPrintable(endWaitsLog));
    QVERIFY2(endWaits.first().ms() >= TuvoDB::clickWaitMs - 5 && endWaits.first().ms() < 2 * TuvoDB::clickWaitMs,
        qPrintable(endWaitsLog));
    QVERIFY2(endTook >= TuvoDB::clickWaitMs - 50 && endTook < 10 * TuvoDB::clickWaitMs,
        qPrintable(QString::number(endTook)));
    QVERIFY(lock && lock->held);
    QCOMPARE(bytesOf(path), fileBefore);
    // Kept once, though the main window's close asks the judging window to close again.
    QVERIFY(QFile::exists(keptAt));
    KeptJudgements::setFolderBeside(nullptr);
    KeptJudgements::forgetRun();
    const QList<KeptJudgement> kept = KeptJudgements::read(path);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().judgement.ID, id);
    QCOMPARE(kept.first().judgement.AbzugAusf, 190);
    QVERIFY(lock->release());
    lock.reset();
    forgetTheEnd();
    QCOMPARE(storedColumn(QStringLiteral("AbzugAusf"), id), QStringLiteral("20"));

    if (changedMeanwhile) {
        WertungListeDB other;
        QVERIFY(other.open(path));
        QVERIFY(other.exec(QStringLiteral("UPDATE wertung SET AbzugAusf = 999 WHERE ID = %1;").arg(id)));
    }
    if (sheetRenamed) {
        WertungListeDB other;
        QVERIFY(other.open(path));
        QVERIFY(other.exec(QStringLiteral("UPDATE starter SET WbName = 'Kür Berta alt';")));
    }
    const QByteArray keptBytes = bytesOf(keptAt);

    // The next start, on the same data file.
    RecordingResponder boxes;
    Window next;
    if (heldAtTheNextStart) {
        lock = std::make_unique<ExclusiveLock>(path);
        QVERIFY(lock->held);
    }
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCoreApplication::processEvents();
    if (heldAtTheNextStart) {
        // No box while the file is held: the kept judgement waits, and is tried again aside.
        m_time->advance(4 * JudgingSession::storeRetryMs);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(QFile::exists(KeptJudgements::pathFor(path)));
        // The main window says which judgement waits.
        auto *notice = next.findChild<QLabel *>(QStringLiteral("keptJudgementsWaiting"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("Berta Birke, Wertungsbogen „Kür Berta“")),
            qPrintable(notice->text()));
        QVERIFY(lock->release());
        m_time->advance(JudgingSession::storeRetryMs);
        QVERIFY(!next.statusBar()->isVisible());
    }
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().format, Qt::PlainText);
    // The main window's box, with its title.
    QCOMPARE(boxes.last().title, next.windowTitle());
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Birke")), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Wertungsbogen „Kür Berta“")), qPrintable(boxes.last().text));
    QVERIFY(!QFile::exists(KeptJudgements::pathFor(path)));
    if (changedMeanwhile || sheetRenamed) {
        // Nothing stored over a judgement that changed since, nor on a sheet of another name; the marks lie beside.
        QVERIFY2(boxes.last().text.contains(QStringLiteral("nicht übernommen")), qPrintable(boxes.last().text));
        QCOMPARE(storedColumn(QStringLiteral("AbzugAusf"), id), QString::fromLatin1(changedMeanwhile ? "999" : "20"));
        QCOMPARE(storedColumn(QStringLiteral("A_X"), id), QStringLiteral("1"));
        const QString aside = keptAt + QStringLiteral(".set-aside-1");
        QCOMPARE(bytesOf(aside), keptBytes);
        QVERIFY2(boxes.last().text.contains(aside), qPrintable(boxes.last().text));
        QVERIFY2(boxes.last().text.contains(QStringLiteral("nichts gelöscht")), qPrintable(boxes.last().text));
    } else {
        QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
        QCOMPARE(storedColumn(QStringLiteral("AbzugAusf"), id), QStringLiteral("190"));
        QCOMPARE(storedColumn(QStringLiteral("A_X"), id), QStringLiteral("2"));
        QCOMPARE(storedColumn(QStringLiteral("A_W"), id), QStringLiteral("1"));
        QCOMPARE(storedColumn(QStringLiteral("A_S"), id), QStringLiteral("1"));
        QVERIFY(!onScreen.isEmpty());
    }
    QCOMPARE(storedColumn(QStringLiteral("COUNT(*)"), id), QStringLiteral("1"));
    // Told once: nothing more comes later.
    m_time->advance(4 * JudgingSession::storeRetryMs);
    QCOMPARE(boxes.count(), 1);
}

void TestJudgementKeptAtTheEnd::judgementWaitingAtTheStartIsNeitherPrintedNorExported_data()
{
    // Why the file takes nothing at the start: another program writes, or the disk is full.
    QTest::addColumn<bool>("fullDisk");
    // The status bar's words for it.
    QTest::addColumn<QString>("named");
    QTest::newRow("another program writes") << false << "warten darauf, dass die Datendatei frei wird";
    QTest::newRow("a full disk") << true << "kein Platz mehr frei";
}

void TestJudgementKeptAtTheEnd::judgementWaitingAtTheStartIsNeitherPrintedNorExported()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, named);
    announceSqlFailures();
    const QString path = dataFilePath();
    // The file holds a judgement with an X (0,20); the last end kept more of it (1,90).
    int id = 0;
    {
        BertasFile file;
        QVERIFY(file.ready());
        id = file.keptMoreOfAJudgement();
        QVERIFY(id > 0);
    }
    // Another program writes at the start: the file reads, but takes nothing. Or the disk is full: the program's
    // file may not grow, and its pages are full.
    std::unique_ptr<WriterLock> writer;
    if (!fullDisk) {
        writer = std::make_unique<WriterLock>(path);
        QVERIFY(writer->held);
    }
    RecordingResponder boxes;
    Window next;
    if (fullDisk)
        QVERIFY(fillTheDisk(next.database()));
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCoreApplication::processEvents();
    m_time->advance(2 * JudgingSession::storeRetryMs);
    auto *kept = next.findChild<KeptJudgementStore *>(QStringLiteral("keptJudgements"));
    QVERIFY(kept && kept->isWaiting());
    auto *notice = next.findChild<QLabel *>(QStringLiteral("keptJudgementsWaiting"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY2(
        notice->text().contains(QStringLiteral("Berta Birke, Wertungsbogen „Kür Berta“")), qPrintable(notice->text()));
    QVERIFY2(notice->text().contains(named), qPrintable(notice->text()));
    // A lock passes by itself and is told in the status bar alone; a full disk is told once, with its reason.
    QCOMPARE(boxes.count(), fullDisk ? 1 : 0);
    if (fullDisk) {
        QVERIFY2(boxes.last().text.contains(named), qPrintable(boxes.last().text));
        QCOMPARE(boxes.last().title, next.windowTitle());
    }

    // The list shows the judgement as the file holds it; printed or exported it would pass for the final one.
    auto *listing = next.findChild<WertungListing *>(QStringLiteral("listing"));
    QVERIFY(listing);
    QCOMPARE(listing->tree()->topLevelItemCount(), 1);
    listing->tree()->setCurrentItem(listing->tree()->topLevelItem(0));
    QCOMPARE(listing->selectedIDs(), QList<int> { id });
    // Its row says that it waits.
    QVERIFY(listing->tree()->topLevelItem(0)->font(WertungListing::ColExecution).italic());
    QVERIFY2(listing->tree()->topLevelItem(0)->toolTip(WertungListing::ColExecution).contains(QStringLiteral("wartet")),
        qPrintable(listing->tree()->topLevelItem(0)->toolTip(WertungListing::ColExecution)));
    for (const char *button : { "preview", "print", "export" }) {
        boxes.clear();
        QTest::mouseClick(next.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("wartet noch darauf")), qPrintable(boxes.last().text));
    }
    QCOMPARE(storedColumn(QStringLiteral("AbzugAusf"), id), QStringLiteral("20"));

    // Once the file is free (or has room again) the kept inputs are stored without a restart, the notice goes and
    // the box tells as before.
    boxes.clear();
    if (fullDisk)
        QVERIFY(next.database().exec("PRAGMA max_page_count = 1073741823;"));
    else
        QVERIFY(writer->release());
    m_time->advance(fullDisk ? KeptJudgementStore::longestRetryAfterRefusalMs : JudgingSession::storeRetryMs);
    QVERIFY(!kept->isWaiting());
    QVERIFY(!next.statusBar()->isVisible());
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QCOMPARE(storedColumn(QStringLiteral("AbzugAusf"), id), QStringLiteral("190"));
    auto *panel = qobject_cast<TrainingMainWindow *>(next.centralWidget());
    QVERIFY(panel);
    QVERIFY(panel->session()->heldBackRefusal({ id }).isEmpty());
    QVERIFY(!listing->tree()->topLevelItem(0)->font(WertungListing::ColExecution).italic());
    QVERIFY(listing->tree()->topLevelItem(0)->toolTip(WertungListing::ColExecution).isEmpty());
}

void TestJudgementKeptAtTheEnd::keptJudgementShowsTheDayItWasJudged()
{
    announceSqlFailures();
    const QString path = dataFilePath();
    {
        const BertasFile file;
        QVERIFY(file.ready());
    }
    const UsualWait wait(30000);

    // Wednesday: judged while another program holds the file throughout; the desktop ends the program.
    const QDateTime judged = m_time->dateTime();
    std::unique_ptr<ExclusiveLock> lock;
    const EndedRun run = judgedUntilTheEnd([&](WertungDialog *judging, Window &window) {
        lock = std::make_unique<ExclusiveLock>(path);
        QVERIFY(lock->held);
        TuvoWait::newTurn();
        for (int key : { Qt::Key_Q, Qt::Key_W, Qt::Key_E })
            QTest::keyClick(judging, Qt::Key(key));
        QVERIFY(judging->editor()->storePending());
        TuvoWait::newTurn();
        terminate(window);
    });
    QCOMPARE(run.judgingWindows, 1);
    QVERIFY(lock && lock->release());
    lock.reset();
    forgetTheEnd();
    KeptJudgements::forgetRun();
    QCOMPARE(storedRows("wertung"), 0);

    // Friday: the next start stores it.
    m_time->setDateTime(judged.addDays(2));
    RecordingResponder boxes;
    Window next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCoreApplication::processEvents();
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QCOMPARE(storedRows("wertung"), 1);

    // The list of judgements gives Wednesday.
    auto *listing = next.findChild<WertungListing *>(QStringLiteral("listing"));
    QVERIFY(listing);
    QCOMPARE(listing->tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *row = listing->tree()->topLevelItem(0);
    QCOMPARE(row->text(WertungListing::ColDate), judged.toString(QStringLiteral("yyyy-MM-dd hh:mm")));

    // So does the printed training sheet above the judgement's marks.
    listing->tree()->setCurrentItem(row);
    auto *training = next.findChild<QRadioButton *>(QStringLiteral("trainingSheet"));
    QVERIFY(training);
    training->setChecked(true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("training.pdf"));
    ScriptedPrintDialog dialogs;
    dialogs.then([&](QPrintDialog &dialog) {
        dialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("training.ps")));
        return int(QDialog::Accepted);
    });
    RecordingChooser chooser;
    chooser.answerFile(pdf);
    QTest::mouseClick(next.findChild<QPushButton *>(QStringLiteral("print")), Qt::LeftButton);
    QCOMPARE(dialogs.runs(), 1);
    const QStringList stamps = pdfRow(pdfWords(pdf, 1), QStringLiteral("Lfd."));
    const QString wednesday = QLocale::system().toString(judged, QLocale::ShortFormat);
    QVERIFY2(stamps.join(QLatin1Char(' ')).contains(wednesday),
        qPrintable(stamps.join(QLatin1Char(' ')) + QStringLiteral(" / ") + wednesday));
    QCOMPARE(boxes.count(), 1);
}

void TestJudgementKeptAtTheEnd::fileTheStartCannotWriteKeepsThemForTheNextStart()
{
    announceSqlFailures();
    const QString path = dataFilePath();
    // The file holds a judgement with an X (0,20); the last end kept more of it (1,90).
    int id = 0;
    {
        BertasFile file;
        QVERIFY(file.ready());
        id = file.keptMoreOfAJudgement();
        QVERIFY(id > 0);
        // Then the file was protected against writing: the start opens it for reading only (a write password is
        // the protection that holds for whoever runs the program).
        QVERIFY(file.data.db.exec("UPDATE Descriptor SET wrPasswd = 'zz0123456789';"));
    }
    KeptJudgements::forgetRun();

    RecordingResponder boxes;
    {
        Window next;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCoreApplication::processEvents();
        QVERIFY(next.database().isWriteProtected());
        auto *kept = next.findChild<KeptJudgementStore *>(QStringLiteral("keptJudgements"));
        QVERIFY(kept && kept->isWaiting());
        QVERIFY(kept->waitsForAWritableStart());
        // The status bar and the box say when they are stored: at the next start that can write the file.
        const QString when = QStringLiteral("beim nächsten Start gespeichert, bei dem die Datendatei geschrieben "
                                            "werden kann");
        auto *notice = next.findChild<QLabel *>(QStringLiteral("keptJudgementsWaiting"));
        QVERIFY(notice && notice->isVisible());
        QVERIFY2(notice->text().contains(when), qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(QStringLiteral("Berta Birke, Wertungsbogen „Kür Berta“")),
            qPrintable(notice->text()));
        // The start's box of the protected file, then the store's.
        QCOMPARE(boxes.count(), 2);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("beim nächsten Start des Programms gespeichert, bei dem "
                                                           "die Datendatei geschrieben werden kann")),
            qPrintable(boxes.last().text));
        QVERIFY2(!boxes.last().text.contains(QStringLiteral("immer wieder")), qPrintable(boxes.last().text));
        // Nothing is tried in this run, and nothing more is told, however long it runs.
        const auto *retry = kept->findChild<TimeSourceTimer *>(QStringLiteral("keptJudgementRetry"));
        QVERIFY(retry && !retry->isActive());
        m_time->advance(10 * 60 * 1000);
        QVERIFY(kept->isWaiting());
        QCOMPARE(boxes.count(), 2);
        QVERIFY(notice->isVisible());
        QCOMPARE(storedColumn(QStringLiteral("AbzugAusf"), id), QStringLiteral("20"));
        MessageSeam::setUnattended(false);
        TuvoProps::instance()->setDB(nullptr);
    }

    // The protection goes (another program takes it away); the next start stores them, as it said.
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    QCOMPARE(sqlite3_exec(raw, "UPDATE Descriptor SET wrPasswd = '';", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    KeptJudgements::forgetRun();
    boxes.clear();
    Window later;
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QCoreApplication::processEvents();
    QVERIFY(!later.database().isWriteProtected());
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("vollständig gespeichert")), qPrintable(boxes.last().text));
    QCOMPARE(storedColumn(QStringLiteral("AbzugAusf"), id), QStringLiteral("190"));
}

ZELMO_TEST_MAIN(TestJudgementKeptAtTheEnd)
#include "tst_JudgementKeptAtTheEnd.moc"
