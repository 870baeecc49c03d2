#include "ZelmoTest.h"
#include "helper_TrainingFile.h"

#include "LockedFile.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "app/TrainingMainWindow.h"
#include "editors/ACSheetSelector.h"
#include "judging/WertungDialog.h"
#include "judging/WertungTable.h"
#include "widgets/DisziplinArtSelector.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidgetItem>

#include <memory>

namespace {

/** The main window as the panel needs it; its import and help buttons reach nothing here. */
class PanelHost : public QWidget, public TrainingPanelHost
{
public:
    void importEntries() override { }
    void showHelp() override { }
};

/** The judging windows that exist now. */
int judgingWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<WertungDialog *>(widget))
            ++count;
    }
    return count;
}

/** What the judging window showed when it opened. */
struct Shown
{
    QString name;
    QString firstExercise;
};

} // namespace

/** "Neue Wertung" while another program holds the data file, as the program runs it. */
class TestNewJudgement : public QObject
{
    Q_OBJECT

private slots:
    void heldFileIsToldAndTheSheetJudgedOnceRead_data();
    void heldFileIsToldAndTheSheetJudgedOnceRead();
};

void TestNewJudgement::heldFileIsToldAndTheSheetJudgedOnceRead_data()
{
    QTest::addColumn<bool>("exclusive");
    // Readers shut out too: the sheet cannot be read, nothing is judged on it.
    QTest::newRow("another program holds the file") << true;
    // Another program writes, but reading goes on: the judging window opens on the sheet.
    QTest::newRow("another program writes") << false;
}

void TestNewJudgement::heldFileIsToldAndTheSheetJudgedOnceRead()
{
    QFETCH(bool, exclusive);
    announceSqlFailures();
    // A long usual wait, so that a wait that must not happen is plain.
    const UsualWait longWait(30000);
    TrainingFile data;
    QVERIFY(data.ok);
    PanelHost host;
    host.setWindowTitle(QStringLiteral("ZelmoTronvelt"));
    auto *panel = new TrainingMainWindow(&host, &data.file.db, &data.book);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    panel->findChild<DisziplinArtSelector *>(QStringLiteral("diszi"))->setDiszi(2);
    QCOMPARE(panel->findChild<ACSheetSelector *>(QStringLiteral("sheet"))->currentID(), data.kuer2026);
    auto *newJudgement = panel->findChild<QPushButton *>(QStringLiteral("newJudgement"));
    QVERIFY(newJudgement);
    const QString path = data.file.path();
    const QByteArray before = bytesOf(path);

    // Every box is recorded with what stood on the screen while it showed.
    QList<MessageRequest> boxes;
    bool minimisedUnderBox = false;
    int windowsUnderBox = -1;
    const MessageSeam::Responder previous = MessageSeam::responder();
    const auto restore = qScopeGuard([&previous] { MessageSeam::setResponder(previous); });
    MessageSeam::setResponder([&](const MessageRequest &request) {
        boxes << request;
        minimisedUnderBox = host.isMinimized();
        windowsUnderBox = judgingWindows();
        return MessageBox::Ok;
    });
    Shown shown;
    const auto look = [&shown](QWidget *dialog) {
        auto *judging = qobject_cast<WertungDialog *>(dialog);
        QVERIFY(judging);
        shown.name = judging->findChild<QLabel *>(QStringLiteral("nameLabel"))->text();
        const QTableWidgetItem *first = judging->editor()->table()->item(1, WertungTable::ColNumber);
        shown.firstExercise = first ? first->text() : QString();
        dialog->close();
    };

    const auto other = otherProgramHolding(exclusive ? Held::Exclusive : Held::Writer, path);
    QVERIFY(other->held);
    {
        // Without a queued step a judging window that opened would fail the test.
        ModalDriver driver;
        if (!exclusive)
            driver.then(look);
        const qint64 took = millisecondsOf([&] { QTest::mouseClick(newJudgement, Qt::LeftButton); });
        QVERIFY2(took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
        QCOMPARE(driver.handled(), exclusive ? 0 : 1);
    }
    if (exclusive) {
        // Told at once over the main window, which stays as it was; no window judges an empty sheet.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("ZelmoTronvelt"));
        QCOMPARE(boxes.last().format, Qt::PlainText);
        QCOMPARE(boxes.last().text, QStringLiteral("Die Wertung kann nicht beginnen:\n") + TuvoDB::inUseText());
        QVERIFY(!minimisedUnderBox);
        QCOMPARE(windowsUnderBox, 0);
        QVERIFY(!host.isMinimized());
        QVERIFY(shown.name.isEmpty());
        QVERIFY(other->release());
        QCOMPARE(bytesOf(path), before);

        // Once the file is free, the same click judges the sheet.
        ModalDriver driver;
        driver.then(look);
        QTest::mouseClick(newJudgement, Qt::LeftButton);
        QCOMPARE(driver.handled(), 1);
    } else {
        QVERIFY(boxes.isEmpty());
        QVERIFY(other->release());
    }
    QCOMPARE(shown.name, QStringLiteral("Kür 2026"));
    QCOMPARE(shown.firstExercise, QStringLiteral("2001a"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(judgingWindows(), 0);
    QVERIFY(!host.isMinimized());
    QCOMPARE(data.file.countRows("wertung"), 3);
}

ZELMO_TEST_MAIN(TestNewJudgement)
#include "tst_NewJudgement.moc"
