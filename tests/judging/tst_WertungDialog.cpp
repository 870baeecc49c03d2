/*
 * Drives the judging window, WertungDialog, through keys, button clicks and window-system closes,
 * and checks when it lets itself be closed. A new or closed judgement lets the window go at once,
 * and a running or finish-requested one keeps it open behind a warning. A closed judgement whose
 * store failed asks before its entries are discarded. Each test builds its dialog on a sheet of a
 * fresh JudgingFile from init, or on a file of its own when it needs locks or short waits. Message
 * boxes are answered from a RecordingResponder queue. Windows delete themselves on close, so
 * QPointer checks after deferred-delete dispatch show whether a close went through.
 */
#include "ZelmoTest.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "RichTextShown.h"
#include "SqlFailures.h"
#include "judging/ElidedLabel.h"
#include "judging/JudgingSession.h"
#include "judging/WertungDialog.h"
#include "judging/WertungKeymap.h"
#include "judging/WertungTable.h"
#include "judging/ZelmoClock.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TuvoTouchArea.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>

namespace {

// Slot codes passed to JudgingFile::addSheet for each sheet these tests add.
const QStringList kSlots { "1001a", "1001b", "1002a", "1018a", "1020a", "1101a", "1205a", "1001a" };

// The whole warning text, markup included, expected when closing is refused for a running or
// finish-requested judgement; the dialog's wording must match it exactly.
const char *const kRunningWarning
    = "Eine laufende Wertung kann nicht geschlossen werden!<br> <b>Schließen Sie die Wertung erst ab!</b>";

// Searches all of the dialog's descendants by object name; the result is null if no push button
// has that name.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The int is cast to Qt::Key so callers can pass key values held in plain ints.
void key(QWidget *dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(dialog, Qt::Key(key), modifiers);
}

/** Closes the window as its user would and lets the event loop delete it. */
void closeWindow(QWidget *dialog)
{
    dialog->close();
    // close() only schedules the deletion through WA_DeleteOnClose; dispatching deferred deletes
    // here lets the caller's QPointer turn null before its next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/** The judging window of a new judgement of a new sheet of the file, shown; it deletes itself when closed. */
QPointer<WertungDialog> openOnANewSheet(JudgingFile &data)
{
    // Each call adds a fresh sheet, so tests that use their own file never touch the fixture's
    // sheet.
    const int sheet = data.addSheet(kSlots);
    // Built like makeDialog, but on the given file's database and book and on the new sheet.
    QPointer<WertungDialog> dialog = new WertungDialog(nullptr, &data.file.db, &data.book, sheet, 0, 0, 0);
    // Shown rather than exec'd, so the test keeps control and sends key clicks directly.
    dialog->show();
    return dialog;
}

/** From any row to the finish request: the E row, then next. */
void requestFinish(WertungDialog *dialog)
{
    // Row 31 is the E row; Down from it asks to finish the judgement (state 3) instead of moving
    // on.
    dialog->editor()->table()->selectRow(31);
    key(dialog, Qt::Key_Down);
}

} // namespace

// Each test slot runs between init and cleanup, with a fresh JudgingFile that holds one sheet
// built from kSlots.
class TestWertungDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowWithoutCloseButtonWithinTheScreen();
    void closeFollowsTheState_data();
    void closeFollowsTheState();
    void runningJudgementKeepsItsWindowHoweverTheWarningEnds();
    void unstoredJudgementIsStoredOrGivenUpAtClosing_data();
    void unstoredJudgementIsStoredOrGivenUpAtClosing();
    void discardQuestionSaysWhatIsLost_data();
    void discardQuestionSaysWhatIsLost();
    void closingWaitsAClickForTheFile_data();
    void closingWaitsAClickForTheFile();
    void discardQuestionGoesOnceTheJudgementIsStored();
    void longNamesKeepTheWindowOnTheScreen_data();
    void longNamesKeepTheWindowOnTheScreen();
    void escapeDoesNothing();
    void judgingKeysReachTheEditorBesideScrollBars();
    void clockStartIsRelayed();
    void judgingScreenAsTheUserSeesIt();

private:
    // The dialog is built unshown on the fixture's sheet; it deletes itself once closed, so tests
    // hold it through a QPointer.
    WertungDialog *makeDialog()
    {
        return new WertungDialog(nullptr, &m_data->file.db, &m_data->book, m_sheet, 0, 0, 0);
    }

    // Replaced for each test and reset in cleanup, after the test's dialogs are gone.
    std::unique_ptr<JudgingFile> m_data;
    // Row ID of the sheet added in init, checked to be positive there.
    int m_sheet = 0;
};

void TestWertungDialog::init()
{
    m_data = std::make_unique<JudgingFile>();
    // A file that failed to open ends the test here, before any dialog is built on it.
    QVERIFY(m_data->ready);
    m_sheet = m_data->addSheet(kSlots);
    QVERIFY(m_sheet > 0);
}

void TestWertungDialog::cleanup()
{
    // QtTest runs cleanup after a failed test as well, so no file outlives its test.
    m_data.reset();
}

void TestWertungDialog::windowWithoutCloseButtonWithinTheScreen()
{
    QPointer<WertungDialog> dialog = makeDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Zelmo-Qt Wertung"));
    // The title bar offers maximize only; the judge closes through the close button, where the
    // judgement's state is checked.
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));

    // The dialog leaves 50 pixels of the available height free. With 1000 px available, a hint of
    // 900 fits (900 ≤ 950) and the dialog is 900 high; a hint of 1200 does not, so dialog and
    // editor are capped at 950.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int hint = dialog->touchArea()->sizeHint().height();
    if (hint <= available.height() - 50) {
        QCOMPARE(dialog->height(), hint);
        closeWindow(dialog);
        QSKIP("the screen is higher than the judging screen wants to be (the offscreen screen is not)");
    }
    QCOMPARE(dialog->height(), available.height() - 50);
    QCOMPARE(dialog->editor()->maximumHeight(), available.height() - 50);
    QCOMPARE(dialog->editor()->maximumWidth(), available.width());
    // At the capped height, the touch area must show its vertical scroll bar to reach the rest of
    // the screen.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->touchArea()->verticalScrollBar()->isVisible());
    closeWindow(dialog);
    QVERIFY(dialog.isNull());
}

void TestWertungDialog::closeFollowsTheState_data()
{
    // Numeric editor states: 0 new, 1 running, 3 finish requested, 4 closed. refused marks the
    // states where the close button must warn and keep the window open.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new") << 0 << false;
    QTest::newRow("running") << 1 << true;
    QTest::newRow("finish requested") << 3 << true;
    QTest::newRow("closed") << 4 << false;
}

void TestWertungDialog::closeFollowsTheState()
{
    QFETCH(int, state);
    QFETCH(bool, refused);
    QPointer<WertungDialog> dialog = makeDialog();
    // Records each message box instead of showing it; with nothing queued, a box gives its default
    // answer.
    RecordingResponder boxes;
    // exec() blocks in a modal loop, so the steps run inside it through the driver's callback once
    // the dialog is shown.
    ModalDriver driver;
    int closedIn = -1;
    driver.then([&](QWidget *shown) {
        auto *judging = qobject_cast<WertungDialog *>(shown);
        QVERIFY(judging);
        // States are reached cumulatively: Q starts the judgement, requestFinish asks to finish
        // it, and Right closes it.
        if (state != 0)
            key(judging, Qt::Key_Q);
        if (state >= 3)
            requestFinish(judging);
        if (state == 4)
            key(judging, Qt::Key_Right);
        QCOMPARE(judging->editor()->state(), state);
        QTest::mouseClick(button(judging, "closeButton"), Qt::LeftButton);
        if (refused) {
            QVERIFY(judging->isVisible());
            // Finished and closed, the judgement lets the window go.
            if (judging->editor()->state() == 1)
                requestFinish(judging);
            // Once Right has closed the judgement, the second click closes the window without
            // another box.
            key(judging, Qt::Key_Right);
            QTest::mouseClick(button(judging, "closeButton"), Qt::LeftButton);
        }
        // Read inside the callback, while the dialog still exists; by the time exec returns it has
        // been deleted.
        closedIn = judging->editor()->state();
    });
    dialog->exec();
    QCOMPARE(driver.handled(), 1);
    QVERIFY(dialog.isNull());
    // Exactly one warning in a refused state, because the second click comes after the judgement
    // has closed.
    QCOMPARE(boxes.count(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(boxes.last().title, QStringLiteral("Zelmo-Qt Wertung"));
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QCOMPARE(boxes.last().text, QString::fromUtf8(kRunningWarning));
        QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
        QCOMPARE(closedIn, 4);
    }
    // Only a judgement that got past new has a row, since the first key stores it; closing a new
    // one stores nothing.
    QCOMPARE(m_data->file.countRows("wertung"), state == 0 ? 0 : 1);
}

void TestWertungDialog::runningJudgementKeepsItsWindowHoweverTheWarningEnds()
{
    QPointer<WertungDialog> dialog = makeDialog();
    dialog->show();
    // Q makes the judgement running and stores it.
    key(dialog, Qt::Key_Q);
    RecordingResponder boxes;
    // The warning shut with Escape, or by the window system, still keeps the window.
    boxes.answer({ MessageBox::Escape, MessageBox::NoButton });
    // close() and reject() each show one warning and take the next queued answer in turn; neither
    // answer may release the window.
    dialog->close();
    dialog->reject();
    QCOMPARE(boxes.count(), 2);
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());

    // Deleting the judgement is the other way out.
    boxes.answer({ MessageBox::Yes });
    // The queued Yes confirms the delete question; the dialog then closes itself and its row
    // leaves the file.
    QTest::mouseClick(button(dialog, "deleteButton"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QCOMPARE(m_data->file.countRows("wertung"), 0);
}

void TestWertungDialog::unstoredJudgementIsStoredOrGivenUpAtClosing_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("stored once the lock is gone") << false;
    QTest::newRow("given up by the user") << true;
}

void TestWertungDialog::unstoredJudgementIsStoredOrGivenUpAtClosing()
{
    QFETCH(bool, giveUp);
    announceSqlFailures();
    const std::unique_ptr<JudgingFile> data = impatientFile();
    QVERIFY(data->ready);
    QPointer<WertungDialog> dialog = openOnANewSheet(*data);
    key(dialog, Qt::Key_Q);
    requestFinish(dialog);
    // The ID exists because the first key has already stored the judgement.
    const int id = dialog->editor()->judgement().ID;
    QVERIFY(id > 0);
    // State held in the file before the failed store; giving up must leave it unchanged.
    const int storedState = data->storedInt(QStringLiteral("State"), id);
    QVERIFY(storedState != int(ACJudgementData::StateClosed));

    // The closing store fails: a second program holds the write lock.
    WriteLock lock(data->file.path());
    QVERIFY(lock.held);
    // Right closes the judgement in memory although its store fails; storePending reports that the
    // file still lacks it.
    key(dialog, Qt::Key_Right);
    QCOMPARE(dialog->editor()->state(), int(ACJudgementData::StateClosed));
    QVERIFY(dialog->editor()->storePending());

    // Neither the close button nor the window system nor Escape closes it away without the question.
    RecordingResponder boxes;
    // No answers the question from the close button, Escape the one from reject; both must keep
    // the window open.
    boxes.answer({ MessageBox::No, MessageBox::Escape });
    QTest::mouseClick(button(dialog, "closeButton"), Qt::LeftButton);
    dialog->reject();
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Yes | MessageBox::No));
    // The default of No means Enter keeps the entries.
    QCOMPARE(boxes.last().defaultButton, MessageBox::No);
    QVERIFY(boxes.last().text.contains(QStringLiteral("verwerfen")));
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());

    if (giveUp) {
        boxes.answer({ MessageBox::Yes });
        closeWindow(dialog);
        QVERIFY(dialog.isNull());
        // The third box is the one answered with Yes.
        QCOMPARE(boxes.count(), 3);
        QVERIFY(lock.release());
        // Giving up leaves the file at the state it held before the lock.
        QCOMPARE(data->storedInt(QStringLiteral("State"), id), storedState);
        return;
    }
    // With the lock released, closing stores the judgement and asks nothing.
    QVERIFY(lock.release());
    // Once the lock is released the store succeeds, so no further box appears and the count stays
    // at 2.
    closeWindow(dialog);
    QVERIFY(dialog.isNull());
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(data->storedInt(QStringLiteral("State"), id), int(ACJudgementData::StateClosed));
}

void TestWertungDialog::discardQuestionSaysWhatIsLost_data()
{
    // The question's text depends on whether any part of the judgement reached the file before the
    // lock: if so, that part is said to stay as an incomplete judgement; if not, the whole
    // judgement is said to be lost.
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("shown");
    QTest::newRow("stored before the failure")
        << true
        << QStringLiteral("Die Wertung konnte nicht gespeichert werden.\n\nWenn Sie das Fenster schließen, gehen die "
                          "Eingaben seit dem letzten erfolgreichen Speichern verloren. Der zuvor gespeicherte Teil "
                          "bleibt als unvollständige Wertung erhalten.\n\nWollen Sie die ungespeicherten Eingaben "
                          "verwerfen?");
    QTest::newRow("nothing stored yet")
        << false
        << QStringLiteral("Die Wertung konnte nicht gespeichert werden.\n\nWenn Sie das Fenster schließen, geht sie "
                          "verloren.\n\nWollen Sie die Wertung verwerfen?");
}

void TestWertungDialog::discardQuestionSaysWhatIsLost()
{
    QFETCH(bool, storedBefore);
    QFETCH(QString, shown);
    announceSqlFailures();
    const std::unique_ptr<JudgingFile> data = impatientFile();
    QVERIFY(data->ready);
    QPointer<WertungDialog> dialog = openOnANewSheet(*data);
    // Taken before Q when nothing may be stored, after Q when Q's entry must reach the file first.
    std::unique_ptr<WriteLock> lock;
    if (!storedBefore)
        lock = std::make_unique<WriteLock>(data->file.path());
    key(dialog, Qt::Key_Q);
    QCOMPARE(dialog->editor()->judgement().ID > 0, storedBefore);
    if (storedBefore)
        lock = std::make_unique<WriteLock>(data->file.path());
    QVERIFY(lock->held);
    // Down, W, the finish request and Right add entries that the lock keeps out of the file.
    key(dialog, Qt::Key_Down);
    key(dialog, Qt::Key_W);
    requestFinish(dialog);
    key(dialog, Qt::Key_Right);
    QVERIFY(dialog->editor()->storePending());

    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    QTest::mouseClick(button(dialog, "closeButton"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(boxes.count(), 1);
    // Compared as the text RichTextShown reads from the box's markup, not as the raw markup.
    QCOMPARE(RichTextShown(boxes.last().text).text, shown);
    QVERIFY(dialog.isNull());

    // What the question promised: the first X alone stays, as a running judgement.
    QVERIFY(lock->release());
    QCOMPARE(data->file.countRows("wertung"), storedBefore ? 1 : 0);
    if (storedBefore) {
        // Only Q's entry is left: state running and an AbzugAusf of 20.
        QCOMPARE(data->file.column(QStringLiteral("SELECT State FROM wertung;")),
            QStringList { QString::number(ACJudgementData::StateRunning) });
        QCOMPARE(
            data->file.column(QStringLiteral("SELECT AbzugAusf FROM wertung;")), QStringList { QStringLiteral("20") });
    }
}

void TestWertungDialog::closingWaitsAClickForTheFile_data()
{
    // holdMs of 100 lets the other lock go after 100 ms, while -1 holds it until it is released.
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("asked");
    // Another program's short commit just as the judge closes: the close waits for it and stores.
    QTest::newRow("a write of 100 ms") << 100 << false;
    // Held on: the question comes after a click's wait.
    QTest::newRow("held on") << -1 << true;
}

void TestWertungDialog::closingWaitsAClickForTheFile()
{
    QFETCH(int, holdMs);
    QFETCH(bool, asked);
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    QPointer<WertungDialog> dialog = openOnANewSheet(data);
    key(dialog, Qt::Key_Down);
    key(dialog, Qt::Key_Q);
    const int id = dialog->editor()->judgement().ID;
    QVERIFY(id > 0);
    {
        // Refused once: the keys after it no longer wait on the file.
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        // E, the finish request and Right are all refused by the file; the judgement closes in
        // memory with its store pending.
        key(dialog, Qt::Key_E);
        requestFinish(dialog);
        key(dialog, Qt::Key_Right);
        QCOMPARE(dialog->editor()->state(), int(ACJudgementData::StateClosed));
        QVERIFY(dialog->editor()->storePending());
    }

    HeldOrBriefLock other(data.file.path(), holdMs);
    QVERIFY(other.taken());
    RecordingResponder boxes;
    // No, if the question comes, keeps the window open.
    boxes.answer({ MessageBox::No });
    // The close is a click of its own.
    TuvoWait::newTurn();
    const qint64 took = millisecondsOf([&] { QTest::mouseClick(button(dialog, "closeButton"), Qt::LeftButton); });
    QCOMPARE(boxes.count(), asked ? 1 : 0);
    // Lower bound by case: when asked, the close waits about one clickWaitMs before the question;
    // with a brief hold it waits about holdMs, e.g. 100 − 50 = 50 ms at least. The upper bound of
    // ten click waits catches a hang.
    const qint64 least = asked ? TuvoDB::clickWaitMs - 50 : holdMs - 50;
    QVERIFY2(took >= least && took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window is gone only when the store succeeded without a question.
    QCOMPARE(dialog.isNull(), !asked);
    other.brief.reset();
    if (asked) {
        // With the held lock released, closing stores the judgement and asks nothing more.
        QVERIFY(other.held->release());
        closeWindow(dialog);
        QVERIFY(dialog.isNull());
    }
    QCOMPARE(data.storedInt(QStringLiteral("State"), id), int(ACJudgementData::StateClosed));
    // Both Q's and E's entries reached the file: 120 here, against 20 for Q alone.
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 120);
}

void TestWertungDialog::discardQuestionGoesOnceTheJudgementIsStored()
{
    ManualTime time;
    const HeldFileWait longWait;
    JudgingFile data;
    QVERIFY(data.ready);
    QPointer<WertungDialog> dialog = openOnANewSheet(data);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    key(dialog, Qt::Key_Down);
    key(dialog, Qt::Key_Q);
    const int id = dialog->editor()->judgement().ID;
    QVERIFY(id > 0);
    // Held past the closing Right, the lock leaves the judgement closed in memory with its store
    // pending.
    auto lock = std::make_unique<ExclusiveLock>(data.file.path());
    QVERIFY(lock->held);
    key(dialog, Qt::Key_W);
    requestFinish(dialog);
    key(dialog, Qt::Key_Right);
    QVERIFY(dialog->editor()->storePending());

    // The program's own box, as the judge sees it; the retry goes on in its event loop.
    NoResponders real;
    // The real message box is shown as a modal widget that the driver catches.
    installMessageBoxes();
    ModalDriver driver;
    QString question;
    bool stillUp = false;
    driver.then([&](QWidget *box) {
        question = static_cast<QMessageBox *>(box)->text();
        // The other program is done; the judge has not answered yet.
        QVERIFY(lock->release());
        // The retry interval passes on the manual clock, and processEvents lets the retry run
        // inside the box's own loop.
        time.advance(JudgingSession::storeRetryMs);
        QCoreApplication::processEvents();
        stillUp = box->isVisible();
    });
    TuvoWait::newTurn();
    QTest::mouseClick(button(dialog, "closeButton"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(driver.handled(), 1);
    QVERIFY2(question.contains(QStringLiteral("verwerfen")), qPrintable(question));
    // The box went away without an answer once the retry had stored the judgement.
    QVERIFY(!stillUp);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Closed as the judge asked, with everything in the file.
    QVERIFY(dialog.isNull());
    QCOMPARE(data.storedInt(QStringLiteral("State"), id), int(ACJudgementData::StateClosed));
    // 70 covers Q and W; W's entry reached the file only through the retry.
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), id), 70);
}

void TestWertungDialog::longNamesKeepTheWindowOnTheScreen_data()
{
    QString longName = QStringLiteral("Kür");
    // Repeats a numbered phrase until the name is at least 204 characters, then cuts it to exactly
    // 204.
    for (int i = 1; longName.size() < 204; ++i)
        longName += QStringLiteral(" Teil %1 der langen Kür").arg(i);
    longName.truncate(204);
    QTest::addColumn<QString>("name");
    QTest::newRow("204 characters") << longName;
    // 200 characters of tags and name plus the 4-character closing tag, 204 in all.
    QTest::newRow("204 characters of markup")
        << (QStringLiteral("<u>Kür</u> <b>") + longName).left(200) + QStringLiteral("</b>");
}

void TestWertungDialog::longNamesKeepTheWindowOnTheScreen()
{
    QFETCH(QString, name);
    QCOMPARE(name.size(), 204);
    const int sheet = m_data->addSheet(kSlots, 0, name);
    QPointer<WertungDialog> dialog = new WertungDialog(nullptr, &m_data->file.db, &m_data->book, sheet, 0, 0, 0);
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    // Neither the size hint nor the window, before or after showing, may be wider than the
    // screen's available width.
    QVERIFY2(dialog->sizeHint().width() <= screenWidth, qPrintable(QString::number(dialog->sizeHint().width())));
    QVERIFY(dialog->width() <= screenWidth);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->width() <= screenWidth);

    auto *label = dialog->findChild<ElidedLabel *>(QStringLiteral("nameLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), name);
    // Cut at its end, the whole name in the tooltip, as text.
    const QString shown = label->shownText();
    // U+2026 is the horizontal ellipsis that marks the cut.
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // More than ten characters must stand before the ellipsis, and they must be the start of the
    // name.
    QVERIFY2(shown.size() > 10 && name.startsWith(shown.chopped(1)), qPrintable(shown));
    QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(name));
    // Read as rich text, the tooltip gives back the whole name with any tags as literal characters
    // and no links.
    const RichTextShown tip(label->toolTip());
    QCOMPARE(tip.text, name);
    QVERIFY(tip.links.isEmpty());
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    // Screenshots are saved only when ZELMO_SCREENSHOTS names a folder, one per data row.
    if (!folder.isEmpty())
        QVERIFY(dialog->grab().save(folder + QStringLiteral("/WertungDialog-%1.png").arg(QTest::currentDataTag())));
    closeWindow(dialog);
    QVERIFY(dialog.isNull());
}

void TestWertungDialog::escapeDoesNothing()
{
    QPointer<WertungDialog> dialog = makeDialog();
    ModalDriver driver;
    bool stayed = false;
    driver.then([&stayed](QWidget *shown) {
        // processEvents lets any close that Escape caused take effect before visibility is read.
        key(shown, Qt::Key_Escape);
        QCoreApplication::processEvents();
        stayed = shown->isVisible();
        // The close button ends the modal loop so that exec returns.
        QTest::mouseClick(button(shown, "closeButton"), Qt::LeftButton);
    });
    dialog->exec();
    QVERIFY(stayed);
    QVERIFY(dialog.isNull());
}

void TestWertungDialog::judgingKeysReachTheEditorBesideScrollBars()
{
    QPointer<WertungDialog> dialog = makeDialog();
    dialog->show();
    // Activated so that key clicks sent to the window handle reach its focus widget.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    TuvoTouchArea *area = dialog->touchArea();
    QScrollBar *bar = area->verticalScrollBar();
    if (!bar->isVisible()) {
        closeWindow(dialog);
        QSKIP("the screen is high enough for the whole judging screen (the offscreen screen is not)");
    }
    WertungTable *table = dialog->editor()->table();
    QCOMPARE(table->currentRow(), 0);

    // Keys the scroll area receives, through the window as the user types them.
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
    QTest::keyClick(area, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 2);
    QTest::keyClick(area, Qt::Key_Up);
    QCOMPARE(table->currentRow(), 1);
    // Q on row 1 sets that row's X mark to 1; none of these keys scrolled the area.
    QTest::keyClick(area, Qt::Key_Q);
    QCOMPARE(dialog->editor()->judgement().marks[1].X, uint8_t(1));
    QCOMPARE(bar->value(), 0);

    // The wheel over the table moves on as well.
    const QPoint inside = table->viewport()->rect().center();
    // An angle delta of −120 is one notch of scrolling down, which the table turns into a move
    // from row 1 to row 2.
    QWheelEvent wheel(inside, table->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    QCOMPARE(table->currentRow(), 2);

    // The area's own bar still scrolls it.
    bar->setValue(bar->maximum());
    // With the bar at its end, the scrolled widget sits above the top of the viewport.
    QVERIFY(area->widget()->y() < 0);

    // Closing the judgement first lets the window close without a warning.
    requestFinish(dialog);
    QTest::keyClick(area, Qt::Key_Right);
    QCOMPARE(dialog->editor()->state(), int(ACJudgementData::StateClosed));
    closeWindow(dialog);
    QVERIFY(dialog.isNull());
}

void TestWertungDialog::clockStartIsRelayed()
{
    QPointer<WertungDialog> dialog = makeDialog();
    QSignalSpy started(dialog.data(), &WertungDialog::started);
    // The editor's clock start reaches the dialog's started signal once; the second S stops the
    // clock again.
    key(dialog, Qt::Key_S);
    QCOMPARE(started.size(), 1);
    QVERIFY(dialog->editor()->clock()->isRunning());
    key(dialog, Qt::Key_S);
    QVERIFY(!dialog->editor()->clock()->isRunning());
    closeWindow(dialog);
    QVERIFY(dialog.isNull());
}

void TestWertungDialog::judgingScreenAsTheUserSeesIt()
{
    QPointer<WertungDialog> dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Enters marks on rows 1 to 4; the two Qs on row 1 give an X total of 2.
    for (int key : { Qt::Key_Down, Qt::Key_Q, Qt::Key_Q, Qt::Key_Down, Qt::Key_W, Qt::Key_Down, Qt::Key_L, Qt::Key_Down,
             Qt::Key_E, Qt::Key_M })
        QTest::keyClick(dialog, Qt::Key(key));
    QCoreApplication::processEvents();

    // The totals stand under their columns: the percent column's deduction, then X, W, S and O.
    WertungTable *table = dialog->editor()->table();
    const auto columnX = [table](int column) {
        // Left edge of the column, mapped into window coordinates.
        return table->viewport()->mapTo(table->window(), QPoint(table->columnViewportPosition(column), 0)).x();
    };
    const auto labelX = [&dialog](const char *name) {
        QWidget *label = dialog->findChild<QWidget *>(QString::fromLatin1(name));
        return label->mapTo(dialog, QPoint(0, 0)).x();
    };
    // Within the width of a grid line.
    QVERIFY(qAbs(labelX("difficultyLabel") - columnX(WertungTable::ColPercent)) <= 1);
    QVERIFY(qAbs(labelX("xTotalLabel") - columnX(WertungTable::ColX)) <= 1);
    QVERIFY(qAbs(labelX("oTotalLabel") - columnX(WertungTable::ColKreis)) <= 1);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("xTotalLabel"))->text(), QStringLiteral("2"));

    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(dialog->grab().save(folder + QStringLiteral("/WertungDialog.png")));
    // Closed first, so closing the window raises no warning.
    requestFinish(dialog);
    key(dialog, Qt::Key_Right);
    closeWindow(dialog);
    QVERIFY(dialog.isNull());
}

ZELMO_TEST_MAIN(TestWertungDialog)
#include "tst_WertungDialog.moc"
