/*
 * Runs the judging window through real key clicks and checks what the listing and the file show at
 * each step, and what happens when the desktop ends the program during a judgement. Each test
 * opens a WertungDialog on a sheet added to a JudgingFile. A ModalDriver runs its queued step once
 * the modal window shows, inside exec(). A QPointer to the dialog turns null once the window
 * deletes itself. The termination tests call endOnTerminationSignal from inside the open loops
 * (the judging window's, a warning's, the discard question's) and then check that every window
 * closed, that no box was left waiting and which marks were kept.
 */
#include "ZelmoTest.h"

#include "JudgingFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "app/EndOnSignal.h"
#include "app/WertungListing.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/WertungDialog.h"
#include "judging/WertungTable.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TuvoDialog.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

namespace {

/** The four computed columns and the time of the listing's one row; empty without a row. */
QStringList listedRow(const WertungListing &listing)
{
    // Any count other than one is returned as a single "<n> rows" text, so the steps can compare
    // against "0 rows" before the judgement has a row.
    if (listing.tree()->topLevelItemCount() != 1)
        return { QStringLiteral("%1 rows").arg(listing.tree()->topLevelItemCount()) };
    const QTreeWidgetItem *item = listing.tree()->topLevelItem(0);
    QStringList texts;
    // The loop runs from ColExecution through ColTime inclusive, so the column order in
    // WertungListing decides which texts the steps compare.
    for (int column = WertungListing::ColExecution; column <= WertungListing::ColTime; ++column)
        texts << item->text(column);
    return texts;
}

} // namespace

class TestLiveJudging : public QObject
{
    Q_OBJECT

private slots:
    void routineJudgedWithTheKeysShowsInTheListing();
    void terminationClosesARunningJudgementWithoutAsking();
    void terminationWhileTheCloseWarningWaitsEnds();
    void terminationWhileTheDiscardQuestionWaitsKeepsTheJudgementOnce();
};

void TestLiveJudging::routineJudgedWithTheKeysShowsInTheListing()
{
    // The clock is under the test's control: after the S key it is moved on by 95000 ms, so the
    // closed row shows 1:35 and zeiten stores 95.
    ManualTime time;
    JudgingFile data;
    QVERIFY(data.ready);
    // 1.20 + 4.10 + 2.00 declared; 1020a carries tactical levels of 0.50, 1.00 and 1.40.
    const int sheet = data.addSheet({ "1001a", "1020a", "1002a" }, 730);
    WertungListing listing(nullptr, &data.file.db);
    listing.selectWb(sheet);

    // One key click, the listing row expected after it and the editor state expected after it.
    struct Step
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList row;
        int state;
    };
    const QStringList none { QStringLiteral("0 rows") };
    // The sheet declares 1,20 + 4,10 + 2,00 = 7,30, and the fourth column is that sum less the
    // third. The X gives 7,30 − 0,20 = 7,10, taking it back gives 7,30 again, and the Strich gives
    // 6,30. The second column's 0,41 and −0,04 bring the third column to 1,41 and 0,96. The time
    // column stays empty until the close.
    const QList<Step> steps {
        { "clock", Qt::Key_S, Qt::NoModifier, none, 0 },
        { "first exercise", Qt::Key_Down, Qt::NoModifier, none, 0 },
        { "X", Qt::Key_Q, Qt::NoModifier, { "0,20", "0,00", "0,20", "7,10", "" }, 1 },
        { "X taken back", Qt::Key_Q, Qt::ShiftModifier, { "0,00", "0,00", "0,00", "7,30", "" }, 1 },
        { "Strich", Qt::Key_E, Qt::NoModifier, { "1,00", "0,00", "1,00", "6,30", "" }, 1 },
        { "second exercise", Qt::Key_Down, Qt::NoModifier, { "1,00", "0,00", "1,00", "6,30", "" }, 1 },
        { "10 percent", Qt::Key_L, Qt::NoModifier, { "1,00", "0,41", "1,41", "5,89", "" }, 1 },
        { "tactical", Qt::Key_K, Qt::NoModifier, { "1,00", "-0,04", "0,96", "6,34", "" }, 1 },
        { "third exercise", Qt::Key_Down, Qt::NoModifier, { "1,00", "-0,04", "0,96", "6,34", "" }, 1 },
        { "E row", Qt::Key_Down, Qt::NoModifier, { "1,00", "-0,04", "0,96", "6,34", "" }, 1 },
        { "finish requested", Qt::Key_Down, Qt::NoModifier, { "1,00", "-0,04", "0,96", "6,34", "" }, 3 },
        { "closed", Qt::Key_Right, Qt::NoModifier, { "1,00", "-0,04", "0,96", "6,34", "1:35" }, 4 },
    };

    // The dialog deletes itself when it closes, and the QPointer shows whether that happened.
    QPointer<WertungDialog> dialog = new WertungDialog(nullptr, &data.file.db, &data.book, sheet, 0, 0, 0);
    ModalDriver driver;
    int judgementId = 0;
    driver.then([&](QWidget *shown) {
        auto *judging = qobject_cast<WertungDialog *>(shown);
        QVERIFY(judging);
        for (const Step &step : steps) {
            QTest::keyClick(judging, Qt::Key(step.key), step.modifiers);
            if (step.key == Qt::Key_S)
                time.advance(95000);
            // On a mismatch the message names the step and the row that was actually listed.
            QVERIFY2(listedRow(listing) == step.row,
                qPrintable(QStringLiteral("%1: %2").arg(step.what, listedRow(listing).join(QLatin1Char('|')))));
            QCOMPARE(judging->editor()->state(), step.state);
        }
        judgementId = judging->editor()->judgement().ID;
        QTest::mouseClick(judging->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    });
    dialog->exec();
    QCOMPARE(driver.handled(), 1);
    QVERIFY(dialog.isNull());

    QVERIFY(judgementId > 0);
    // The 1,00 shown in the first column is stored as 100.
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), judgementId), 100);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugSchw"), judgementId), 46);
    QCOMPARE(data.storedInt(QStringLiteral("State"), judgementId), 4);
    QCOMPARE(data.file.column(QStringLiteral("SELECT total FROM zeiten WHERE ID = %1;").arg(judgementId)),
        QStringList { "95" });
    QCOMPARE(data.file.countRows("wertung"), 1);
}

void TestLiveJudging::terminationClosesARunningJudgementWithoutAsking()
{
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet({ "1001a", "1002a" });
    // The responder records each box, so the termination path can be shown to ask nothing.
    QPointer<WertungDialog> dialog = new WertungDialog(nullptr, &data.file.db, &data.book, sheet, 0, 0, 0);
    RecordingResponder boxes;
    int judgementId = 0;
    {
        ModalDriver driver;
        driver.then([&](QWidget *shown) {
            auto *judging = qobject_cast<WertungDialog *>(shown);
            QVERIFY(judging);
            QTest::keyClick(judging, Qt::Key_Down);
            QTest::keyClick(judging, Qt::Key_Q);
            QCOMPARE(judging->editor()->state(), 1);
            judgementId = judging->editor()->judgement().ID;
            // The desktop ends the program: a running judgement would otherwise refuse to close.
            endOnTerminationSignal(true);
        });
        dialog->exec();
        // The dialog is deleted by a deferred delete. Delivering it here lets the QPointer check
        // see it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(driver.handled(), 1);
    }
    QVERIFY(dialog.isNull());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(judgementId > 0);
    // The one X mark is stored as 20, so the closed judgement kept its mark.
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), judgementId), 20);

    // A dialog that opens once the program is ending closes at once.
    QDialog late;
    // Once the program is ending, exec() returns Rejected at once instead of waiting for a user.
    late.setModal(true);
    QCOMPARE(late.exec(), int(QDialog::Rejected));

    // The unattended state is put back for the slots that follow in the same process.
    MessageSeam::setUnattended(false);
}

void TestLiveJudging::terminationWhileTheCloseWarningWaitsEnds()
{
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet({ "1001a", "1002a" });
    // The main window, blocked by the judging window as in the program.
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QPointer<WertungDialog> dialog = new WertungDialog(&main, &data.file.db, &data.book, sheet, 0, 0, 0);

    // The judge closes a running judgement and leaves its warning on the screen; then the
    // desktop ends the program. The signal is handled inside the warning's own loop.
    QStringList warnings;
    // The previous responder is saved and put back after the block, so later tests get it back.
    const MessageSeam::Responder before = MessageSeam::responder();
    // The warning is answered from inside its own call, and the termination arrives there, as it
    // would during the box's event loop.
    MessageSeam::setResponder([&warnings](const MessageRequest &request) {
        warnings << request.text;
        endOnTerminationSignal(true);
        return MessageBox::Ok;
    });
    int judgementId = 0;
    {
        ModalDriver driver;
        driver.then([&](QWidget *shown) {
            auto *judging = qobject_cast<WertungDialog *>(shown);
            QVERIFY(judging);
            QTest::keyClick(judging, Qt::Key_Down);
            QTest::keyClick(judging, Qt::Key_Q);
            judgementId = judging->editor()->judgement().ID;
            QTest::mouseClick(judging->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        });
        dialog->exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(driver.handled(), 1);
    }
    MessageSeam::setResponder(before);
    MessageSeam::setUnattended(false);

    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().contains(QStringLiteral("Eine laufende Wertung kann nicht geschlossen werden!")));
    QVERIFY(dialog.isNull());
    // Ending the program also closes the main window the judging window was blocking.
    QVERIFY(!main.isVisible());
    QVERIFY(judgementId > 0);
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), judgementId), 20);
}

void TestLiveJudging::terminationWhileTheDiscardQuestionWaitsKeepsTheJudgementOnce()
{
    announceSqlFailures();
    // The end's last try waits the usual wait: kept short.
    const UsualWait wait(600);
    JudgingFile data;
    QVERIFY(data.ready);
    const int sheet = data.addSheet({ "1001a", "1002a" });
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QPointer<WertungDialog> dialog = new WertungDialog(&main, &data.file.db, &data.book, sheet, 0, 0, 0);

    // The judge closes a judgement the file did not take and leaves the program's own discard question on
    // the screen; then the desktop ends the program, inside the question's event loop.
    std::unique_ptr<ExclusiveLock> lock;
    int judgementId = 0;
    QString question;
    {
        // Real message boxes are shown here, so the discard question runs its own event loop.
        NoResponders real;
        installMessageBoxes();
        ModalDriver driver;
        driver.then([&](QWidget *shown) {
            auto *judging = qobject_cast<WertungDialog *>(shown);
            QVERIFY(judging);
            QTest::keyClick(judging, Qt::Key_Down);
            QTest::keyClick(judging, Qt::Key_Q);
            judgementId = judging->editor()->judgement().ID;
            // The lock is taken only after the X, so that mark is in the file and the later marks
            // are not.
            lock = std::make_unique<ExclusiveLock>(data.file.path());
            QVERIFY(lock->held);
            TuvoWait::newTurn();
            QTest::keyClick(judging, Qt::Key_W);
            // Row 31 gets a second mark that the locked file cannot take, which leaves a store
            // pending.
            judging->editor()->table()->selectRow(31);
            QTest::keyClick(judging, Qt::Key_Down);
            QTest::keyClick(judging, Qt::Key_Right);
            QVERIFY(judging->editor()->storePending());
            // The question's own loop, where the signal arrives; the driver itself waits in the judging window's.
            QTimer watch;
            watch.setInterval(5);
            // Every 5 ms the timer looks for a visible modal message box. It records that box's
            // text, ends the program and stops itself, so it acts once.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                watch.stop();
                question = box->text();
                endOnTerminationSignal(true);
            });
            watch.start();
            TuvoWait::newTurn();
            QTest::mouseClick(judging->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
            // A timer that is still running means the question never showed.
            QVERIFY(!watch.isActive());
        });
        dialog->exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(driver.handled(), 1);
    }
    MessageSeam::setUnattended(false);

    QVERIFY2(question.contains(QStringLiteral("verwerfen")), qPrintable(question));
    QVERIFY(dialog.isNull());
    QVERIFY(!main.isVisible());
    // The lock is released before the kept judgements are read from beside the file.
    QVERIFY(lock && lock->release());
    // Kept once, with every mark the judge entered; the file keeps its part.
    const QList<KeptJudgement> kept = KeptJudgements::read(data.file.path());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().judgement.ID, judgementId);
    // The kept copy holds both marks, 20 + 50 = 70, while the file still holds only the 20 it took
    // before the lock.
    QCOMPARE(kept.first().judgement.AbzugAusf, 20 + 50);
    QCOMPARE(kept.first().judgement.State, int(ACJudgementData::StateClosed));
    QCOMPARE(data.storedInt(QStringLiteral("AbzugAusf"), judgementId), 20);
}

ZELMO_TEST_MAIN(TestLiveJudging)
#include "tst_LiveJudging.moc"
