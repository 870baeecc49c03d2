#include "ZelmoTest.h"
#include "helper_WertungScreen.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "db/TuvoProps.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingSession.h"
#include "judging/RoutineClock.h"
#include "judging/WertungEdit.h"
#include "judging/WertungKeymap.h"
#include "judging/WertungTable.h"
#include "judging/ZelmoClock.h"
#include "sheets/ACCompetitorSheet.h"

#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

/** A wait that must not happen: ten times a click's wait, far below the usual wait these files are opened with. */
const qint64 kBound = 10 * TuvoDB::clickWaitMs;
const int kUsualWait = 30000;

const QString kNotStored = QStringLiteral("Wertung konnte nicht gespeichert werden: ");

} // namespace

/** The judging screen while another program holds the data file, or the file refuses writes. */
class TestWertungEditHeldFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readOnlyFileShowsTheStoreFailure();
    void failedStoreShownUntilAStoreSucceeds();
    void lockedFileKeepsTheWindowLive();
    void failedDeleteKeepsStateAndWindow();
    void refusedReadsAreToldInABox_data();
    void refusedReadsAreToldInABox();
    void printOfAMissingAthleteAsksTheFileNothing();
    void languageChangeReadsNothingOfTheFile();
    void tacticalKeyOnAHeldRuleBookIsRefused();
};

void TestWertungEditHeldFile::initTestCase()
{
    qRegisterMetaType<Wertung_t>("Wertung_t");
}

void TestWertungEditHeldFile::readOnlyFileShowsTheStoreFailure()
{
    announceSqlFailures();
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kTenSlots);
    WertungListeDB readOnly;
    QVERIFY(readOnly.open(data.file.path(), true));
    Screen screen(data, sheet);
    WertungEdit *writable = screen.edit;
    // The same screen on the file opened read-only.
    auto *edit = new WertungEdit(&screen.window, &screen.window, &readOnly, &data.book, sheet, 0, 0, 0);
    screen.edit = edit;
    delete writable;

    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Q);
    screen.key(Qt::Key_E);
    QVERIFY(edit->storePending());
    QCOMPARE(screen.label("resultLabel")->text(), QStringLiteral("21,10"));
    const QString notice = screen.keymapNotice();
    QVERIFY2(notice.startsWith(kNotStored), qPrintable(notice));
    QVERIFY2(notice.size() > kNotStored.size(), qPrintable(notice));
    QCOMPARE(data.file.countRows("wertung"), 0);
}

void TestWertungEditHeldFile::failedStoreShownUntilAStoreSucceeds()
{
    announceSqlFailures();
    const std::unique_ptr<JudgingFile> file = impatientFile();
    JudgingFile &data = *file;
    QVERIFY(data.ready);
    Screen screen(data, data.addSheet(kTenSlots));
    WertungEdit &edit = *screen.edit;

    WriteLock lock(data.file.path());
    QVERIFY(lock.held);
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Q);
    QCOMPARE(screen.keymapNotice(), kNotStored + TuvoDB::inUseText());
    // Past the E row the prompt to close shows, and the notice beside it: the judgement is still not in the file.
    edit.table()->selectRow(31);
    screen.key(Qt::Key_Down);
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Zum Abschließen '->' drücken"));
    QCOMPARE(screen.keymapNotice(), kNotStored + TuvoDB::inUseText());

    QVERIFY(lock.release());
    screen.key(Qt::Key_Q);
    QVERIFY(!edit.storePending());
    QCOMPARE(screen.keymapNotice(), QString());
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Zum Abschließen '->' drücken"));
}

void TestWertungEditHeldFile::lockedFileKeepsTheWindowLive()
{
    ManualTime time;
    // As the program runs: a connection that waits long for other programs'
    // locks (so that a wait that must not happen is plain), the property store
    // on it, points with a decimal point.
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    WertungListeDB &db = data.file.db;
    QCOMPARE(db.connectionBusyTimeout(), kUsualWait);
    TuvoProps::instance()->setDB(&db);
    const auto detach = qScopeGuard([] { TuvoProps::instance()->setDB(nullptr); });
    setDezimalTrenner('.');
    const int sheet = data.addSheet(kTenSlots, 0, QStringLiteral("Kür"));
    QVERIFY(sheet > 0);

    Screen screen(data, sheet);
    WertungEdit &edit = *screen.edit;
    // Laid out as the judge sees it: a notice that moved the mark table would show.
    screen.window.resize(screen.window.sizeHint());
    screen.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    const QRect table = screen.tableGeometry();
    screen.key(Qt::Key_S);
    QVERIFY(edit.clock()->isRunning());

    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    qint64 keysTook = 0;
    const auto press = [&screen, &keysTook](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const qint64 took = millisecondsOf([&] { screen.key(key, modifiers); });
        keysTook += took;
        QVERIFY2(took < kBound, qPrintable(QStringLiteral("key %1 took %2 ms").arg(key).arg(took)));
    };
    press(Qt::Key_Q);
    QVERIFY(edit.storePending());
    // The judge reads what happens; SQLite's words are for the log.
    QCOMPARE(screen.keymapNotice(), kNotStored + TuvoDB::inUseText());
    QCOMPARE(screen.tableGeometry(), table);
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(screen.window.grab().save(folder + QStringLiteral("/WertungEdit-locked.png")));

    // A burst of marks 60 ms apart, as a judge types them: each shows at once,
    // and their keys together take less than one store's wait took before.
    press(Qt::Key_Down);
    QElapsedTimer burst;
    burst.start();
    keysTook = 0;
    for (int count = 1; count <= 5; ++count) {
        press(Qt::Key_W);
        QCOMPARE(cellText(edit.table(), 1, WertungTable::ColWelle), QString::number(count));
        QCOMPARE(screen.label("wTotalLabel")->text(), QString::number(count));
        time.advance(60);
    }
    QVERIFY2(keysTook < 2 * TuvoDB::clickWaitMs, qPrintable(QString::number(keysTook)));
    QVERIFY2(burst.elapsed() < kBound, qPrintable(QString::number(burst.elapsed())));
    QCOMPARE(screen.label("resultLabel")->text(), QStringLiteral("19.60"));
    // Steps between the exercises, a take-back, devaluation and tactical marks
    // on exercise 5 (1020a), then closing and correcting: none waits on the file.
    press(Qt::Key_E);
    press(Qt::Key_R);
    press(Qt::Key_R, Qt::ShiftModifier);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Down);
    QCOMPARE(edit.table()->currentRow(), 5);
    press(Qt::Key_L);
    press(Qt::Key_K);
    press(Qt::Key_Up);
    // The routine clock ran on meanwhile, counting down from 8:00 (half a second on, the separator stands still).
    time.advance(5200);
    QVERIFY(edit.clock()->isRunning());
    QCOMPARE(edit.clock()->routine()->lastSeconds(), 5);
    QCOMPARE(edit.clock()->displayText(), QStringLiteral("7:55"));
    // Past the E row the prompt to close and the notice both show.
    edit.table()->selectRow(31);
    press(Qt::Key_Down);
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Zum Abschließen '->' drücken"));
    QCOMPARE(screen.keymapNotice(), kNotStored + TuvoDB::inUseText());
    press(Qt::Key_Right);
    QCOMPARE(edit.state(), int(ACJudgementData::StateClosed));
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Wertungsbogen ist abgeschlossen"));
    QCOMPARE(screen.keymapNotice(), kNotStored + TuvoDB::inUseText());
    const qint64 correcting
        = millisecondsOf([&] { QTest::mouseClick(screen.button("releaseButton"), Qt::LeftButton); });
    QVERIFY2(correcting < kBound, qPrintable(QString::number(correcting)));
    QCOMPARE(edit.state(), int(ACJudgementData::StateWaiting));
    QVERIFY(edit.storePending());
    // Other writers wait as long as ever, and the chosen separator stays under the lock.
    QCOMPARE(db.connectionBusyTimeout(), kUsualWait);
    QVERIFY2(screen.label("resultLabel")->text().contains(QLatin1Char('.')),
        qPrintable(screen.label("resultLabel")->text()));
    QCOMPARE(getDezimalTrenner(), '.');
    QCOMPARE(screen.tableGeometry(), table);

    // Freed, and no key pressed: the judgement reaches the file by itself, the notice goes, nothing moves.
    QVERIFY(lock.release());
    time.advance(JudgingSession::storeRetryMs);
    QVERIFY(!edit.storePending());
    QCOMPARE(screen.keymapNotice(), QString());
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Zum Abschließen '->' drücken"));
    QCOMPARE(screen.tableGeometry(), table);
    const int id = edit.judgement().ID;
    QVERIFY(id > 0);
    WertungListeDB reader;
    QVERIFY(reader.open(data.file.path()));
    ACJudgementData stored;
    QVERIFY(reader.getJudgementById(stored, id));
    QCOMPARE(stored.State, int(ACJudgementData::StateWaiting));
    QCOMPARE(stored.marks[0].X, uint8_t(1));
    QCOMPARE(stored.marks[1].W, uint8_t(5));
    QCOMPARE(stored.marks[1].S, uint8_t(1));
    QCOMPARE(stored.marks[1].O, uint8_t(0));
    QCOMPARE(stored.marks[5].P, uint8_t(10));
    QCOMPARE(stored.marks[5].taktCount, uint8_t(1));
    for (int row = 0; row <= JudgementScorer::ERow; ++row) {
        const MarkRecord &kept = edit.judgement().marks[size_t(row)];
        const MarkRecord &read = stored.marks[size_t(row)];
        QVERIFY2(read.X == kept.X && read.W == kept.W && read.S == kept.S && read.O == kept.O && read.P == kept.P
                && read.taktCount == kept.taktCount,
            qPrintable(QStringLiteral("row %1").arg(row)));
    }
    QCOMPARE(stored.AbzugAusf, edit.judgement().AbzugAusf);
    QCOMPARE(stored.AbzugSchw, edit.judgement().AbzugSchw);
}

void TestWertungEditHeldFile::failedDeleteKeepsStateAndWindow()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    Screen screen(data, data.addSheet(kTenSlots));
    screen.window.show();
    screen.key(Qt::Key_Q);
    QVERIFY(screen.edit->judgement().ID > 0);

    WriterLock lock(data.file.path());
    QVERIFY(lock.held);
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    const qint64 took = millisecondsOf([&] { QTest::mouseClick(screen.button("deleteButton"), Qt::LeftButton); });
    QVERIFY2(took < kBound, qPrintable(QString::number(took)));
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().title, QStringLiteral("Zelmo-Qt Wertung"));
    QCOMPARE(boxes.last().format, Qt::PlainText);
    QCOMPARE(boxes.last().text, QStringLiteral("Löschen nicht möglich:\n") + TuvoDB::inUseText());
    QCOMPARE(screen.edit->state(), int(ACJudgementData::StateRunning));
    QVERIFY(screen.window.isVisible());
    QVERIFY(lock.release());
    QCOMPARE(data.file.countRows("wertung"), 1);
}

void TestWertungEditHeldFile::refusedReadsAreToldInABox_data()
{
    QTest::addColumn<bool>("competition");
    QTest::addColumn<QString>("words");
    QTest::newRow("another sheet") << false << "Der Wertungsbogen kann nicht gezeigt werden:\n";
    QTest::newRow("a competition") << true << "Der Wettkampf kann nicht gelesen werden:\n";
}

void TestWertungEditHeldFile::refusedReadsAreToldInABox()
{
    QFETCH(bool, competition);
    QFETCH(QString, words);
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet(kTenSlots, 0, QStringLiteral("Erster"));
    const int other = data.addSheet({ "1001a" }, 0, QStringLiteral("Zweiter"));
    const int competitionId = data.file.addCompetition(QStringLiteral("Pokal"));
    QVERIFY(sheet > 0 && other > 0 && competitionId > 0);
    Screen screen(data, sheet, 0, 1);

    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    RecordingResponder boxes;
    const qint64 took = millisecondsOf([&] {
        if (competition)
            screen.edit->setWettID(competitionId);
        else
            screen.edit->setWb(other, 2);
    });
    QVERIFY2(took < kBound, qPrintable(QString::number(took)));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().format, Qt::PlainText);
    QCOMPARE(boxes.last().text, words + TuvoDB::inUseText());
    // The screen shows the sheet it showed, with its exercises.
    QCOMPARE(screen.label("nameLabel")->text(), QStringLiteral("Erster"));
    QCOMPARE(cellText(screen.edit->table(), 10, WertungTable::ColNumber), QStringLiteral("1018a"));
    QCOMPARE(screen.edit->judgement().WbID, sheet);
    QCOMPARE(screen.edit->judgement().WettID, 0);
}

void TestWertungEditHeldFile::printOfAMissingAthleteAsksTheFileNothing()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    // No athlete of the sheet is found at the load: the line-up is known to be without them.
    ACCompetitorData record = data.file.makeSheet(data.club, { 4711 }, 1, 2, 3, 0, QStringLiteral("Kür"));
    record.setFigure(0, QStringLiteral("1001a"));
    const int sheet = data.file.db.insertACCompetitor(record);
    QVERIFY(sheet > 0);
    Screen screen(data, sheet);
    screen.edit->table()->selectRow(31);
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Right);
    QCOMPARE(screen.edit->state(), int(ACJudgementData::StateClosed));

    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    QTemporaryDir dir;
    ScriptedPrintDialog dialogs;
    dialogs.then([&dir](QPrintDialog &printDialog) {
        printDialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("wertung.ps")));
        return 1;
    });
    RecordingChooser chooser;
    chooser.answerFile(dir.filePath(QStringLiteral("wertung.pdf")));
    RecordingResponder boxes;
    QSignalSpy printed(screen.edit, &WertungEdit::WertungPrinted);
    const quint64 locks = data.file.db.lockFailures();
    const qint64 took = millisecondsOf([&] { screen.edit->print(); });
    QVERIFY2(took < kBound, qPrintable(QString::number(took)));
    QCOMPARE(dialogs.runs(), 1);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(data.file.db.lockFailures(), locks);
}

void TestWertungEditHeldFile::languageChangeReadsNothingOfTheFile()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    // The line-up names only an athlete the file does not hold.
    ACCompetitorData record = data.file.makeSheet(data.club, { 4711 }, 1, 2, 3, 0, QStringLiteral("Kür"));
    record.setFigure(0, QStringLiteral("1001a"));
    record.setFigure(1, QStringLiteral("1020a"));
    const int sheet = data.file.db.insertACCompetitor(record);
    QVERIFY(sheet > 0);
    Screen screen(data, sheet);
    QVERIFY(screen.edit->hasSheet());
    const QString category = screen.label("categoryLabel")->text();
    QVERIFY(!category.isEmpty());

    ExclusiveLock lock(data.file.path());
    QVERIFY(lock.held);
    const quint64 locks = data.file.db.lockFailures();
    const qint64 took = millisecondsOf([&] {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(screen.edit, &change);
    });
    QVERIFY2(took < kBound, qPrintable(QString::number(took)));
    // Not one statement of the data file ran: none met the lock.
    QCOMPARE(data.file.db.lockFailures(), locks);
    QCOMPARE(screen.label("categoryLabel")->text(), category);
    QCOMPARE(cellText(screen.edit->table(), 2, WertungTable::ColNumber), QStringLiteral("1020a"));
}

void TestWertungEditHeldFile::tacticalKeyOnAHeldRuleBookIsRefused()
{
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    // Exercise 5 is 1020a, with tactical levels.
    Screen screen(data, data.addSheet(kTenSlots));
    for (int i = 0; i < 5; ++i)
        screen.key(Qt::Key_Down);
    QCOMPARE(screen.edit->table()->currentRow(), 5);
    screen.key(Qt::Key_Q);
    const QString result = screen.label("resultLabel")->text();

    {
        ExclusiveLock lock(data.bookDir.filePath(QStringLiteral("Reglement.ldb")));
        QVERIFY(lock.held);
        TuvoWait::newTurn();
        const qint64 took = millisecondsOf([&] { screen.key(Qt::Key_K); });
        QVERIFY2(took < kBound, qPrintable(QString::number(took)));
        // Refused and told like any refused mark, never taken as "no tactical points".
        QCOMPARE(screen.keymapStatus(), data.book.inUseSentence());
        QCOMPARE(screen.edit->judgement().marks[5].taktCount, uint8_t(0));
        QCOMPARE(screen.label("resultLabel")->text(), result);
    }
    // Free again: the same key steps the level.
    TuvoWait::newTurn();
    screen.key(Qt::Key_K);
    QCOMPARE(screen.edit->judgement().marks[5].taktCount, uint8_t(1));
    QCOMPARE(screen.edit->judgement().marks[5].taktPoints, uint16_t(50));
    QVERIFY(screen.label("resultLabel")->text() != result);
}

ZELMO_TEST_MAIN(TestWertungEditHeldFile)
#include "tst_WertungEditHeldFile.moc"
