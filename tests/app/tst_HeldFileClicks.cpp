#include "ZelmoTest.h"
#include "helper_Panel.h"
#include "helper_TrainingFile.h"

#include "LockedFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "RecordingChooser.h"
#include "ScriptedPrintDialog.h"
#include "SelectorEditing.h"
#include "SqlFailures.h"
#include "app/TrainingPanelSession.h"
#include "editors/ACSheetEdit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

/** Everything the panel shows of the file: choosers, lists, points and the state of its buttons. */
QStringList shown(const Panel &view)
{
    QStringList state { view.discipline()->currentText(), view.team()->currentText(), view.sheets()->currentText(),
        QString::number(view.sheets()->currentID()), view.child<QLabel>("points")->text() };
    state << view.teamTexts();
    for (int id : view.sheetIds())
        state << QString::number(id);
    for (int i = 0; i < view.rows()->topLevelItemCount(); ++i)
        state << view.rows()->topLevelItem(i)->text(WertungListing::ColExecution);
    state << QString::number(view.child<QToolButton>("music")->isChecked())
          << QString::number(view.child<QToolButton>("edit")->isEnabled());
    return state;
}

int sheetEditorsOpen()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<ACSheetEdit *>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

/** Chooses the entry of the combo box as the user does. */
void chooseIn(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

} // namespace

/**
 * The clicks of the training panel while another program holds the data file:
 * none waits longer than a click may, each is told in the in-use sentence,
 * and the panel and the file stay as they were.
 */
class TestHeldFileClicks : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void clickTheFileRefusesIsToldAndChangesNothing_data();
    void clickTheFileRefusesIsToldAndChangesNothing();
    void fileHeldBehindTheDialogGivesNoPartialSheet_data();
    void fileHeldBehindTheDialogGivesNoPartialSheet();
    void listsTheFileKeptFromTheStartComeOnceFree();
    void listsKeptFromAChangeComeOnceFree();
    void listsAskedForAgainLogTheirFirstRefusalOnly();
};

void TestHeldFileClicks::cleanup()
{
    // An editor opened against the test's will takes its windows with it.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (qobject_cast<ACSheetEdit *>(widget))
            widget->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestHeldFileClicks::clickTheFileRefusesIsToldAndChangesNothing_data()
{
    QTest::addColumn<QString>("click");
    // A deletion asks first; the refusal follows the question.
    QTest::addColumn<int>("questions");
    QTest::newRow("pencil of the sheet") << "pencil" << 0;
    QTest::newRow("bin of the sheet") << "bin" << 1;
    QTest::newRow("sort of the sheets") << "sort" << 0;
    QTest::newRow("Löschen of the checked judgements") << "delete" << 1;
    QTest::newRow("sheet editor") << "edit" << 0;
    QTest::newRow("music") << "music" << 0;
    QTest::newRow("print") << "print" << 0;
    QTest::newRow("preview") << "preview" << 0;
    QTest::newRow("export") << "export" << 0;
    QTest::newRow("another discipline") << "discipline" << 0;
    QTest::newRow("another pair") << "team" << 0;
    QTest::newRow("another sheet") << "sheet" << 0;
}

void TestHeldFileClicks::clickTheFileRefusesIsToldAndChangesNothing()
{
    QFETCH(QString, click);
    QFETCH(int, questions);
    // Refused writes of the clicks are logged, as every refused write is.
    announceSqlFailures();
    // The usual wait is long: a click that waited for the lock would show.
    const UsualWait wait(30000);
    TrainingFile data;
    QVERIFY(data.ok);
    // A second pair of the discipline, without a stored team.
    const int gerd
        = data.file.addAthlete(QStringLiteral("Gerd"), QStringLiteral("Adler"), data.club, 1, QDate(2009, 2, 3));
    const int hanna
        = data.file.addAthlete(QStringLiteral("Hanna"), QStringLiteral("Kunz"), data.club, 2, QDate(2009, 5, 6));
    ACCompetitorData other = data.file.makeSheet(data.club, { gerd, hanna }, 2, 3, 3, 900, QStringLiteral("Paar"));
    QVERIFY(data.file.db.insertACCompetitor(other) > 0);
    Panel view(data);
    view.chooseDiscipline(2);
    QCOMPARE(view.sheets()->currentID(), data.kuer2026);
    QCOMPARE(view.teamTexts(), QStringList({ QStringLiteral("Berger / Dorn"), QStringLiteral("Adler / Kunz") }));
    for (int i = 0; i < view.rows()->topLevelItemCount(); ++i)
        view.rows()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    const QStringList before = shown(view);
    const QByteArray fileBefore = bytesOf(data.file.path());
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    RecordingChooser chooser;
    chooser.answerFile(QStringLiteral("/musik/kuer.mp3"));
    ScriptedPrintDialog printDialogs;
    ModalDriver dialogs;
    auto lock = std::make_unique<ExclusiveLock>(data.file.path());
    QVERIFY(lock->held);
    // Only the rename writes without looking first.
    if (click == QLatin1String("pencil"))
        expectSqlFailure(QRegularExpression(QStringLiteral("SQL FAILED.*UPDATE starter")));

    const qint64 elapsed = millisecondsOf([&] {
        if (click == QLatin1String("pencil"))
            renameWithThePencil(*view.sheets(), QStringLiteral("Kuer neu"));
        else if (click == QLatin1String("bin") || click == QLatin1String("sort"))
            QTest::mouseClick(
                view.sheets()->findChild<QPushButton *>(
                    click == QLatin1String("bin") ? QStringLiteral("removeButton") : QStringLiteral("sortButton")),
                Qt::LeftButton);
        else if (click == QLatin1String("discipline"))
            QTest::keyClick(view.discipline(), Qt::Key_Up);
        else if (click == QLatin1String("team"))
            chooseIn(view.team()->findChild<QComboBox *>(), QStringLiteral("Adler / Kunz"));
        else if (click == QLatin1String("sheet"))
            chooseIn(view.sheets()->findChild<QComboBox *>(), QStringLiteral("Training"));
        else
            view.click(click.toLatin1().constData());
    });
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));

    QCOMPARE(boxes.count(), questions + 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().format, Qt::PlainText);
    QVERIFY2(boxes.last().text.endsWith(TuvoDB::inUseText()), qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().ownButtons.size(), 0);
    // No dialog, no editor, no job: nothing follows a refusal.
    QCOMPARE(dialogs.handled(), 0);
    QCOMPARE(printDialogs.runs(), 0);
    QCOMPARE(sheetEditorsOpen(), 0);
    QCOMPARE(shown(view), before);
    lock.reset();
    QCOMPARE(bytesOf(data.file.path()), fileBefore);
    QVERIFY(TrainingPanelSession::musicFile(QStringLiteral("Berger / Dorn")).isEmpty());
}

void TestHeldFileClicks::fileHeldBehindTheDialogGivesNoPartialSheet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("ruleBook");
    for (const bool ruleBook : { false, true }) {
        const char *held = ruleBook ? "rule book" : "data file";
        QTest::addRow("print, %s", held) << QString() << QStringLiteral("druck.pdf") << ruleBook;
        QTest::addRow("CSV export, %s", held)
            << QStringLiteral("CSV-Wertungsexport") << QStringLiteral("kuer.csv") << ruleBook;
        QTest::addRow("XML export, %s", held)
            << QStringLiteral("XML-Wertungsexport") << QStringLiteral("kuer.xml") << ruleBook;
        QTest::addRow("PDF export, %s", held)
            << QStringLiteral("PDF Wertungsexport") << QStringLiteral("kuer.pdf") << ruleBook;
    }
}

void TestHeldFileClicks::fileHeldBehindTheDialogGivesNoPartialSheet()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QFETCH(bool, ruleBook);
    // The refused reads of the rule book are logged, as every refused read is.
    announceSqlFailures();
    const UsualWait wait(30000);
    TrainingFile data;
    QVERIFY(data.ok);
    // Another program takes the data file or the rule book while the user is in the dialog.
    const QString held = ruleBook ? data.book.fileName() : data.file.path();
    Panel view(data);
    view.chooseDiscipline(2);
    for (int i = 0; i < 2; ++i)
        view.rows()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    QTemporaryDir dir;
    const QString target = dir.filePath(fileName);
    RecordingResponder boxes;
    std::unique_ptr<ExclusiveLock> lock;
    ScriptedPrintDialog printDialogs;
    printDialogs.then([&](QPrintDialog &dialog) {
        dialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("druck.ps")));
        lock = std::make_unique<ExclusiveLock>(held);
        return int(QDialog::Accepted);
    });
    // The printer writes to the PDF file the user names.
    RecordingChooser chooser;
    if (kind.isEmpty())
        chooser.answerFile(target);
    ModalDriver dialogs;
    dialogs.then([&](QWidget *dialog) {
        auto *format = dialog->findChild<QWidget *>(QStringLiteral("format"))->findChild<QComboBox *>();
        format->setCurrentIndex(format->findText(kind));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(target);
        lock = std::make_unique<ExclusiveLock>(held);
        ModalDriver::clickButton(dialog, QStringLiteral("Ok"));
    });

    view.click(kind.isEmpty() ? "print" : "export");
    QVERIFY(lock && lock->held);
    QCOMPARE(kind.isEmpty() ? printDialogs.runs() : dialogs.handled(), 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text,
        ruleBook ? QStringLiteral("Das Reglement wird gerade von einem anderen Programm benutzt.")
                 : TuvoDB::inUseText());
    QVERIFY(!QFile::exists(target));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestHeldFileClicks::listsTheFileKeptFromTheStartComeOnceFree()
{
    const UsualWait wait(30000);
    TrainingFile data;
    QVERIFY(data.ok);
    auto lock = std::make_unique<ExclusiveLock>(data.file.path());
    QVERIFY(lock->held);
    RecordingResponder boxes;

    std::unique_ptr<Panel> view;
    const qint64 elapsed = millisecondsOf([&] { view = std::make_unique<Panel>(data); });
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    // Nothing read is nothing shown, and nobody clicked: nothing is told.
    QVERIFY(view->teamTexts().isEmpty());
    QVERIFY(view->sheetIds().isEmpty());
    QCOMPARE(view->discipline()->currentText(), QStringLiteral("1er Kunstrad"));

    lock.reset();
    QTRY_COMPARE(view->sheetIds(), QList<int> { data.single });
    QCOMPARE(view->teamTexts(), QStringList { QStringLiteral("Emil Faber") });
    QCOMPARE(view->child<QLabel>("points")->text(), QStringLiteral("0,00"));
    QVERIFY(view->child<QToolButton>("edit")->isEnabled());
    QCOMPARE(boxes.count(), 0);
}

void TestHeldFileClicks::listsKeptFromAChangeComeOnceFree()
{
    const UsualWait wait(30000);
    TrainingFile data;
    QVERIFY(data.ok);
    Panel view(data);
    view.chooseDiscipline(2);
    const QStringList before = shown(view);

    // A sheet comes; before the lists are read again another program takes the file.
    const int added = data.addSheet({ data.anna, data.clara }, 2, QStringLiteral("Kür 2027"), { "2001a" });
    QVERIFY(added > 0);
    auto lock = std::make_unique<ExclusiveLock>(data.file.path());
    QVERIFY(lock->held);
    // The lists are asked for while events run: a read that waited for the lock would hold them up.
    const qint64 elapsed = millisecondsOf([] { QTest::qWait(600); });
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    // What cannot be read is no empty list: everything shown stays.
    QCOMPARE(shown(view), before);

    lock.reset();
    // Asked for again without a click.
    QTRY_COMPARE(view.sheetIds(), QList<int>({ added, data.kuer2026, data.training, data.kuer2025 }));
    QCOMPARE(view.sheets()->currentID(), data.kuer2026);
    QCOMPARE(view.rows()->topLevelItemCount(), 2);
}

void TestHeldFileClicks::listsAskedForAgainLogTheirFirstRefusalOnly()
{
    // The first refusal of each run is logged, as every refused read is.
    announceSqlFailures();
    const UsualWait wait(30000);
    // The lists are asked for again on the program's clock, which the test moves on.
    ManualTime clock;
    TrainingFile data;
    QVERIFY(data.ok);
    Panel view(data);
    view.chooseDiscipline(2);
    // How often the refusal was logged while the file was held: as a refused click, and as SQLite's reason.
    const auto refusedWhileHeld = [&](const QString &sheetName) {
        LogCapture log;
        // A sheet comes, and another program takes the file before the lists are read again.
        if (data.addSheet({ data.anna, data.clara }, 2, sheetName, { "2001a" }) <= 0)
            return QList<int> { -1 };
        ExclusiveLock lock(data.file.path());
        if (!lock.held)
            return QList<int> { -2 };
        // The read that follows the new sheet, then a few more each second while the file is held.
        QCoreApplication::processEvents();
        clock.advance(1000);
        return QList<int> { log.count(QStringLiteral("click refused")),
            log.count(QStringLiteral("database is locked")) };
    };

    QCOMPARE(refusedWhileHeld(QStringLiteral("Kür 2027")), QList<int>({ 1, 1 }));
    clock.advance(250);
    QCOMPARE(view.sheetIds().size(), 4);

    // A read the file gave ends the run: the next one is logged again, once.
    QCOMPARE(refusedWhileHeld(QStringLiteral("Kür 2028")), QList<int>({ 1, 1 }));
    clock.advance(250);
    QCOMPARE(view.sheetIds().size(), 5);
}

ZELMO_TEST_MAIN(TestHeldFileClicks)
#include "tst_HeldFileClicks.moc"
