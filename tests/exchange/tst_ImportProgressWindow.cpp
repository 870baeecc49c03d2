#include "DataFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "RecordingResponder.h"
#include "ZelmoTest.h"

#include "helper_EntryLists.h"
#include "helper_ImportRun.h"

#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "exchange/ImportProgressWindow.h"
#include "exchange/MeldeImportDialog.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/merge/ImportWrites.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

const int kYear = 2022;
/** The program's clock moves this far at every step of a run: a list of a few entries stays under a second. */
const qint64 kStepMs = 2;
/**
 * A record of the run takes at least this long: a short write holds some
 * records and is committed when it has held the file ImportWrites::holdMs,
 * so that a stage of 150 records has free moments between its short writes
 * on a fast machine too.
 */
const unsigned long kRecordMs = 3;

QProgressDialog *progressWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == QLatin1String("importProgress"))
            return qobject_cast<QProgressDialog *>(window);
    }
    return nullptr;
}

/** What the progress window showed at the steps of a run, and its paint events elsewhere. */
struct Seen
{
    bool shown = false;
    QStringList labels;
    /** The bar's values while the label named the stage of the sheets. */
    QList<int> sheetValues;
};

/** A window that stands for the main window: counts its paints. */
class PaintedWindow : public QMainWindow
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

/** An event posted again each time it is delivered: counts the deliveries, and those while the file was held. */
class HeldProbe : public QObject
{
public:
    explicit HeldProbe(TuvoDB *db) : m_db(db) { post(); }
    int served = 0;
    int servedWhileHeld = 0;
    bool running = false;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (running) {
            ++served;
            if (m_db->inTransaction())
                ++servedWhileHeld;
        }
        post();
        return true;
    }

private:
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    TuvoDB *m_db;
};

} // namespace

/**
 * The progress window of an import run: it shows for a run that lasts over a
 * second of the program's clock (moved on at each step of the run) and not
 * for a short one, names the stage and count, keeps other windows painted,
 * serves the events only while the run holds nothing of the data file, lets
 * nothing else of the program (timers, sockets) run inside the run, and its
 * "Abbrechen" stops the run as the program's end does, keeping what was stored.
 */
class tst_ImportProgressWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DataFile> m_data;
    std::unique_ptr<ReglementDB> m_book;

    QString list(int entries)
    {
        const QString path = m_dir.filePath(QStringLiteral("Meldung %1.xml").arg(entries));
        if (!QFileInfo::exists(path) && !EntryLists::write(EntryLists::Xml, entries, kYear, path))
            return QString();
        return path;
    }

    /** The program's clock moves on at every step of a run, and a record takes kRecordMs; watch sees each step. */
    static void moveClockAtEachStep(ManualTime &time, const std::function<void()> &watch = {})
    {
        ImportProgress::setWatcher([&time, watch](ImportProgress::Phase phase) {
            time.advance(kStepMs);
            if (phase == ImportProgress::Records)
                QThread::msleep(kRecordMs);
            if (watch)
                watch();
        });
    }

    /** The count the window shows: "<stage>: <count> von <total>"; 0 while the list is read. */
    static int countShown(const QProgressDialog *window)
    {
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral(": (\\d+) von \\d+$")).match(window->labelText());
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

    /** What importUnderTheWindow saw of its run. */
    struct WatchedRun
    {
        bool imported = false;
        bool windowShown = false;
        int served = 0;
        int servedWhileHeld = 0;
    };

    /**
     * One run of the entry list straight through the engine under the progress
     * window, the program's clock moved on at each step; running (if given) is
     * true while the run goes on, as the probe counts the events served.
     */
    WatchedRun importUnderTheWindow(const QString &file, bool *running = nullptr)
    {
        WatchedRun seen;
        ManualTime time;
        HeldProbe probe(&m_data->db);
        moveClockAtEachStep(time);
        RecordingResponder boxes;
        RecordingEngine engine;
        const ImportProgressWindow progress(&m_data->db);
        XmlImport reader(file);
        probe.running = true;
        if (running)
            *running = true;
        seen.imported = engine.importEntries(&reader, &m_data->db, m_book.get());
        probe.running = false;
        if (running)
            *running = false;
        ImportProgress::setWatcher({});
        seen.windowShown = progress.window() != nullptr;
        seen.served = probe.served;
        seen.servedWhileHeld = probe.servedWhileHeld;
        return seen;
    }

    /** One run of the entry list through the import dialog, its chooser answered with the file. */
    bool importThroughTheDialog(const QString &file)
    {
        ModalDriver driver;
        driver.then([file](QWidget *chooser) {
            chooser->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(file);
            QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
        });
        MeldeImportDialog dialog(false);
        const bool imported = dialog.importFile(&m_data->db, m_book.get());
        [&] { QCOMPARE(driver.handled(), 1); }();
        return imported;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeRuleBook(m_dir.filePath(QStringLiteral("book.ldb")), QDate(kYear, 1, 1)));
    }

    void init()
    {
        m_data = std::make_unique<DataFile>();
        QVERIFY(m_data->opened);
        TuvoProps::instance()->setDB(&m_data->db);
        m_book = std::make_unique<ReglementDB>();
        QVERIFY(m_book->open(m_dir.filePath(QStringLiteral("book.ldb")), true));
    }

    void cleanup()
    {
        ImportProgress::setWatcher({});
        TuvoProps::instance()->setDB(nullptr);
        m_book.reset();
        m_data.reset();
        QVERIFY(!progressWindow());
    }

    void windowShowsForALongRunOnly_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("shown");
        // Three entries are a few hundred steps, under a second of the clock; 450 entries some thousands, their
        // one pass over the list alone more than a second.
        QTest::newRow("a short run") << 3 << false;
        QTest::newRow("a long run") << 450 << true;
    }

    void windowShowsForALongRunOnly()
    {
        QFETCH(int, entries);
        QFETCH(bool, shown);
        const QString file = list(entries);
        QVERIFY(!file.isEmpty());
        ManualTime time;
        PaintedWindow mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        mainWindow.paints = 0;

        Seen seen;
        moveClockAtEachStep(time, [&] {
            // The main window is asked to paint at every step, as one dragged over it is.
            mainWindow.update();
            QProgressDialog *window = progressWindow();
            if (!window || !window->isVisible())
                return;
            seen.shown = true;
            QCOMPARE(window->windowModality(), Qt::ApplicationModal);
            if (seen.labels.value(seen.labels.size() - 1) != window->labelText())
                seen.labels << window->labelText();
            if (window->labelText().contains(QStringLiteral("Wertungsbögen"))) {
                const int value = window->findChild<QProgressBar *>()->value();
                if (seen.sheetValues.value(seen.sheetValues.size() - 1, -1) != value)
                    seen.sheetValues << value;
                QCOMPARE(window->maximum(), entries);
            }
        });
        RecordingResponder boxes;
        QVERIFY(importThroughTheDialog(file));
        ImportProgress::setWatcher({});
        QCOMPARE(m_data->countRows("starter"), entries);

        QCOMPARE(seen.shown, shown);
        if (!shown) {
            QVERIFY(seen.labels.isEmpty());
            QCOMPARE(mainWindow.paints, 0);
            return;
        }
        // Each stage in its turn, counted as it goes (the 36 clubs may all be merged inside one short write).
        const QStringList stages { "gelesen", "Sportler:", "Mannschaften:", "Wertungsbögen:" };
        int at = 0;
        for (const QString &label : qAsConst(seen.labels)) {
            if (at < stages.size() && label.contains(stages.at(at)))
                ++at;
        }
        QVERIFY2(at == stages.size(), qPrintable(seen.labels.join(QLatin1Char('|'))));
        // The count of a stage goes on with it.
        const QRegularExpression athletesLine(
            QStringLiteral("^Die Meldeliste wird übernommen.\nSportler: \\d+ von 450$"));
        QVERIFY2(seen.labels.filter(athletesLine).size() > 1, qPrintable(seen.labels.join(QLatin1Char('|'))));
        QVERIFY2(seen.sheetValues.size() > 1, qPrintable(QString::number(seen.sheetValues.size())));
        QVERIFY(std::is_sorted(seen.sheetValues.begin(), seen.sheetValues.end()));
        QVERIFY(seen.sheetValues.last() > seen.sheetValues.first());
        // The other window was painted while the run went on.
        QVERIFY2(mainWindow.paints > 5, qPrintable(QString::number(mainWindow.paints)));
    }

    void windowShowsWithinASecondOfOkWhileTheListIsRead()
    {
        // Its one pass alone takes some 500 steps, most of them its 450 entries: a second of the clock and more.
        const QString file = list(450);
        QVERIFY(!file.isEmpty());
        ManualTime time;
        PaintedWindow mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        mainWindow.paints = 0;

        qint64 okAt = -1;
        qint64 shownAt = -1;
        QString shownLabel;
        int readingSteps = 0;
        int paintsWhileReading = 0;
        bool recordsBegun = false;
        // The count of entries shown is that of the one pass over the list: never more than the list holds.
        const QRegularExpression entriesShown(QStringLiteral("\nEinträge: (\\d+)$"));
        int mostEntriesShown = 0;
        ImportProgress::setWatcher([&](ImportProgress::Phase phase) {
            time.advance(kStepMs);
            mainWindow.update();
            if (phase == ImportProgress::Records)
                recordsBegun = true;
            else if (!recordsBegun)
                ++readingSteps;
            if (!recordsBegun)
                paintsWhileReading = mainWindow.paints;
            QProgressDialog *window = progressWindow();
            if (shownAt < 0 && window && window->isVisible()) {
                shownAt = TimeSource::monotonicMs();
                shownLabel = window->labelText();
            }
            if (window && window->isVisible() && !recordsBegun) {
                const QRegularExpressionMatch shown = entriesShown.match(window->labelText());
                if (shown.hasMatch())
                    mostEntriesShown = qMax(mostEntriesShown, shown.captured(1).toInt());
            }
        });
        ModalDriver driver;
        driver.then([file, &okAt](QWidget *chooser) {
            chooser->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(file);
            okAt = TimeSource::monotonicMs();
            QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
        });
        RecordingResponder boxes;
        MeldeImportDialog dialog(false);
        QVERIFY(dialog.importFile(&m_data->db, m_book.get()));
        ImportProgress::setWatcher({});
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(m_data->countRows("starter"), 450);

        QVERIFY2(readingSteps * kStepMs > 1000, qPrintable(QString::number(readingSteps)));
        QVERIFY(okAt >= 0);
        QVERIFY(shownAt >= 0);
        // Shown within a second of "Ok", while the list was read, telling so.
        QVERIFY2(shownAt - okAt <= 1000, qPrintable(QStringLiteral("%1 ms after Ok").arg(shownAt - okAt)));
        QVERIFY2(shownLabel.startsWith(QStringLiteral("Die Meldeliste wird gelesen")), qPrintable(shownLabel));
        // And the main window was painted while it was read.
        QVERIFY2(paintsWhileReading > 5, qPrintable(QString::number(paintsWhileReading)));
        QVERIFY2(mostEntriesShown > 300 && mostEntriesShown <= 450, qPrintable(QString::number(mostEntriesShown)));
    }

    void abbrechenStopsTheRunKeepingWhatWasStored_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("clubs");
        QTest::addColumn<int>("athletes");
        QTest::addColumn<int>("sheets");
        // -1: as many as were merged when "Abbrechen" was clicked.
        QTest::newRow("reading the list") << "gelesen" << 0 << 0 << 0;
        QTest::newRow("the athletes") << "Sportler:" << EntryLists::Clubs << -1 << 0;
        QTest::newRow("the sheets") << "Wertungsbögen:" << EntryLists::Clubs << 450 << -1;
    }

    void abbrechenStopsTheRunKeepingWhatWasStored()
    {
        QFETCH(QString, stage);
        QFETCH(int, clubs);
        QFETCH(int, athletes);
        QFETCH(int, sheets);
        // The list's one pass lasts more than the second before the window shows.
        const QString file = list(450);
        QVERIFY(!file.isEmpty());
        ManualTime time;
        PaintedWindow mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        QApplication::setActiveWindow(&mainWindow);

        bool clicked = false;
        int valueAtClick = -1;
        moveClockAtEachStep(time, [&] {
            QProgressDialog *window = progressWindow();
            if (clicked || !window || !window->isVisible() || !window->labelText().contains(stage))
                return;
            if (stage != QLatin1String("gelesen") && countShown(window) < 40)
                return;
            clicked = true;
            // The count shown when the click came: the records merged before it.
            connect(window, &QProgressDialog::canceled, this,
                [&valueAtClick, window] { valueAtClick = countShown(window); });
            auto *cancel = window->findChild<QPushButton *>();
            QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
            // Clicked as the user does: the click waits for the run to serve the events.
            QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
        });
        RecordingResponder boxes;
        // The window the box of the stop stands over.
        QList<QWidget *> activeAtBox;
        const MessageSeam::Responder recording = MessageSeam::responder();
        MessageSeam::setResponder([&activeAtBox, recording](const MessageRequest &request) {
            activeAtBox << QApplication::activeWindow();
            return recording(request);
        });
        const bool imported = importThroughTheDialog(file);
        MessageSeam::setResponder(recording);
        QVERIFY(!imported);
        ImportProgress::setWatcher({});
        QVERIFY(clicked);
        QVERIFY(valueAtClick >= 0);
        // The box of the stop stands over the main window again, not under it.
        QCOMPARE(activeAtBox, QList<QWidget *>({ &mainWindow }));

        // The run stopped before the record after the click: what was stored is kept, and is what it tells.
        if (athletes < 0)
            athletes = valueAtClick;
        if (sheets < 0)
            sheets = valueAtClick;
        QCOMPARE(m_data->countRows("vereine"), clubs);
        QCOMPARE(m_data->countRows("sportler"), athletes);
        QCOMPARE(m_data->countRows("starter"), sheets);
        QVERIFY(sheets < 450);
        QCOMPARE(m_data->column(QStringLiteral("PRAGMA integrity_check;")).value(0), QStringLiteral("ok"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Information);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("<html>Sie haben den Import abgebrochen.<br><br>Der Import wurde "
                                                "angehalten.<br>")),
            qPrintable(text));
        if (clubs == 0) {
            QVERIFY2(text.contains(QStringLiteral("Bis dahin wurde nichts übernommen.")), qPrintable(text));
        } else {
            QVERIFY2(
                text.contains(QStringLiteral("<b>%1 neue</b> Sportler übernommen").arg(athletes)), qPrintable(text));
            if (sheets > 0)
                QVERIFY2(text.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen").arg(sheets)),
                    qPrintable(text));
        }

        if (sheets > 0) {
            // The next run is not stopped by this one's click, and takes over the rest.
            QVERIFY(importThroughTheDialog(file));
            QCOMPARE(m_data->countRows("starter"), 450);
        }
    }

    void eventsAreServedOnlyWhileTheFileIsFree()
    {
        // Long enough to be served often once the window shows: its list is read within the run now.
        const QString file = list(150);
        QVERIFY(!file.isEmpty());
        const WatchedRun run = importUnderTheWindow(file);
        QVERIFY(run.imported);
        QVERIFY(run.windowShown);
        QCOMPARE(m_data->countRows("starter"), 150);
        QVERIFY2(run.served > 20, qPrintable(QString::number(run.served)));
        QCOMPARE(run.servedWhileHeld, 0);
    }

    void progressStepInsideAShortWriteServesNoEvent()
    {
        ManualTime time;
        const ImportProgressWindow progress(&m_data->db);
        HeldProbe probe(&m_data->db);
        probe.running = true;
        int done = 0;
        // The next record of a stage, a step of the window's serving later than the last.
        const auto nextRecord = [&] {
            time.advance(ImportProgressWindow::serveEveryMs);
            ImportProgress::nextRecord(QStringLiteral("Vereine"), done++, 10);
        };
        time.advance(ImportProgressWindow::showAfterMs);
        nextRecord();
        QVERIFY(progress.window());
        QVERIFY(probe.served > 0);

        // A step that comes while a short write of the run holds the file: a record decided again inside it.
        ImportWrites writes(&m_data->db);
        int servedInside = -1;
        writes.write([&] {
            const bool stored = m_data->addClub(QStringLiteral("RV Mitten")) > 0;
            const int before = probe.served;
            nextRecord();
            servedInside = probe.served - before;
            return stored;
        });
        QVERIFY(writes.commit());
        QCOMPARE(m_data->countRows("vereine"), 1);
        QCOMPARE(servedInside, 0);
        QCOMPARE(probe.servedWhileHeld, 0);

        // With the write committed, the next step serves them again.
        const int before = probe.served;
        nextRecord();
        QVERIFY(probe.served > before);
    }

    void nothingElseRunsInsideTheRun()
    {
        const QString file = list(150);
        QVERIFY(!file.isEmpty());
        bool running = false;
        QStringList inside;
        QStringList after;
        const auto note = [&](const QString &what) { (running ? inside : after) << what; };

        // The program's timers on the system's clock, due at once: a store retried, a single shot.
        TimeSourceTimer store;
        store.setSingleShot(true);
        connect(&store, &TimeSourceTimer::timeout, this, [&] {
            note(QStringLiteral("store"));
            QVERIFY(m_data->addClub(QStringLiteral("RV Später")) > 0);
        });
        store.start(0);
        QTimer::singleShot(1, this, [&] { note(QStringLiteral("single shot")); });
        // A second copy's request: a connection to the single-instance socket with its message.
        QLocalServer server;
        const QString name = QStringLiteral("zelmo-progress-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(server.listen(name));
        connect(&server, &QLocalServer::newConnection, this, [&] { note(QStringLiteral("request")); });
        QLocalSocket copy;
        copy.connectToServer(name);
        QVERIFY(copy.waitForConnected(1000));
        // A socket with data, as the termination signal leaves its byte.
        int pipeEnds[2];
        QCOMPARE(pipe(pipeEnds), 0);
        QCOMPARE(write(pipeEnds[1], "x", 1), ssize_t(1));
        QSocketNotifier signalSocket(pipeEnds[0], QSocketNotifier::Read);
        connect(&signalSocket, &QSocketNotifier::activated, this, [&] {
            note(QStringLiteral("signal"));
            signalSocket.setEnabled(false);
        });

        // The program's clock, installed after the timers started: they run on the system's clock.
        const WatchedRun run = importUnderTheWindow(file, &running);
        QVERIFY(run.imported);
        // The events were served while the run went on.
        QVERIFY2(run.served > 20, qPrintable(QString::number(run.served)));
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QStringLiteral(", "))));
        QCOMPARE(m_data->countRows("vereine"), EntryLists::Clubs);

        // After the run, in the event loop, each comes.
        QTRY_COMPARE_WITH_TIMEOUT(after.size(), 4, 2000);
        after.sort();
        QCOMPARE(after, QStringList({ "request", "signal", "single shot", "store" }));
        QCOMPARE(m_data->countRows("vereine"), EntryLists::Clubs + 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
    }
};

ZELMO_TEST_MAIN(tst_ImportProgressWindow)
#include "tst_ImportProgressWindow.moc"
