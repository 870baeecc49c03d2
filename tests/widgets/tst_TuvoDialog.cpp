/*
 * Exercises the TuvoDialog base class through two subclasses: PlainDialog, which overrides
 * nothing, and EditorDialog, which records every call the base makes into its overrides. From a
 * flag word the base builds a button bar. It turns Return into a move to the next focus, and asks
 * through MessageBox before it closes or undoes unsaved edits. It finds open dialogs by class name
 * and ID, forwards the address database's change signals, and prints or previews through
 * printContents. RecordingResponder, ScriptedPrintDialog, RecordingChooser and ModalDriver answer
 * the modal windows, so no test waits for a user.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "ModalDriver.h"
#include "PdfInfo.h"
#include "db/AddressDB.h"
#include "widgets/HelpViewer.h"
#include "widgets/TuvoDialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Text of the first box shown when an edited dialog closes; each close row compares its first
// request against it.
const QString unsavedText
    = QString::fromUtf8("Die Daten wurden bearbeitet, aber noch nicht gespeichert.<br><br>Was wollen Sie tun?");
// Text of the second box, shown only when save() returned false after the answer Save.
const QString saveFailedText = QStringLiteral("Die Daten konnten nicht gespeichert werden!");

/** A dialog that overrides none of the protocol. */
class PlainDialog : public TuvoDialog
{
    Q_OBJECT
public:
    // Passes null for all three base arguments, so no database signals are connected; getID and
    // isEdited keep the base answers, -1 and false, as windowKind checks.
    PlainDialog() : TuvoDialog(nullptr, nullptr, nullptr) { }
};

/** An editor with two fields that records what the base calls. */
class EditorDialog : public TuvoDialog
{
    Q_OBJECT
public:
    // The default flags 0x28 give help, save and close, as the "editor: save and help" row of
    // buttonBarByFlags shows; database is the object whose change signals reach the slot
    // overrides.
    explicit EditorDialog(QObject *database = nullptr, int flags = 0x28) : TuvoDialog(nullptr, database, nullptr)
    {
        setWindowTitle(QStringLiteral("Sportler bearbeiten"));
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        first->setObjectName(QStringLiteral("first"));
        second = new QLineEdit(this);
        second->setObjectName(QStringLiteral("second"));
        layout->addWidget(first);
        layout->addWidget(second);
        // The bar is made after both fields are in the layout, and the Return walk expects the two
        // fields before the bar's buttons.
        createButtons(this, layout, flags);
    }
    int getID() override { return id; }
    bool isEdited() override { return edited; }
    // Counts every call; only a successful save clears edited, so after a failed save the dialog
    // still counts as edited and the close path offers Discard or Retry.
    bool save() override
    {
        ++saves;
        if (saveWorks)
            edited = false;
        return saveWorks;
    }
    void undoAll() override { ++undos; }
    // Records the page number and flag it was handed, draws one text line, then advances *page; a
    // print from page 0 therefore yields "printContents 0 1" and a one-page PDF.
    void printContents(QPainter *painter, int *page, bool flag) override
    {
        calls.append(QStringLiteral("printContents %1 %2").arg(*page).arg(flag));
        painter->drawText(100, 100, QStringLiteral("Seite"));
        ++*page;
    }
    void slotVereinChanged(int ID) override { calls.append(QStringLiteral("club changed %1").arg(ID)); }
    void slotSportlerChanged(int ID) override { calls.append(QStringLiteral("athlete changed %1").arg(ID)); }
    void slotVereinRemoved(int ID) override { calls.append(QStringLiteral("club removed %1").arg(ID)); }
    void slotSportlerRemoved(int ID) override { calls.append(QStringLiteral("athlete removed %1").arg(ID)); }

    QLineEdit *first;
    QLineEdit *second;
    int id = 7;
    bool edited = false;
    bool saveWorks = true;
    int saves = 0;
    int undos = 0;
    QStringList calls;
};

QPushButton *button(QWidget *dialog, const char *name)
{
    // Searches all descendants by object name; nullptr when the flags did not create that button.
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

/** Row and column of a bar button in its grid; (-1, -1) when it is not there. */
QPoint cellOf(QWidget *dialog, const char *name)
{
    QPushButton *found = button(dialog, name);
    if (!found)
        return QPoint(-1, -1);
    // Bar buttons sit in a QGridLayout on their parent widget; a button whose parent has another
    // layout also yields (-1, -1).
    auto *grid = qobject_cast<QGridLayout *>(found->parentWidget()->layout());
    if (!grid)
        return QPoint(-1, -1);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(found), &row, &column, &rowSpan, &columnSpan);
    return QPoint(row, column);
}

} // namespace

class TestTuvoDialog : public QObject
{
    Q_OBJECT

private slots:
    void windowKind();
    void buttonBarByFlags_data();
    void buttonBarByFlags();
    void buttonsRunTheirSlots();
    void enterMovesToTheNextField_data();
    void enterMovesToTheNextField();
    void closingAsksAboutUnsavedChanges_data();
    void closingAsksAboutUnsavedChanges();
    void escapeGoesThroughTheQuestion();
    void undoQuestion_data();
    void undoQuestion();
    void findDialogByClassAndId();
    void databaseSignalsReachTheOverrides();
    void cancelledPrintPrintsNothing();
    void acceptedPrintPaintsThePages();
    void previewPaintsThroughTheDialog();
    void helpOpensTheViewer();
    void fullButtonBarAsTheUserSeesIt();
};

void TestTuvoDialog::windowKind()
{
    PlainDialog dialog;
    QVERIFY(!dialog.isModal());
    QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog.isSizeGripEnabled());
    // Qt adds the window type and the system menu to a top level; no minimise or context-help button.
    const Qt::WindowFlags flags = dialog.windowFlags();
    for (Qt::WindowType wanted :
        { Qt::WindowTitleHint, Qt::WindowMaximizeButtonHint, Qt::CustomizeWindowHint, Qt::WindowCloseButtonHint })
        QVERIFY(flags.testFlag(wanted));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // Only the type bits are compared, and they must be exactly Qt::Window.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QCOMPARE(dialog.getID(), -1);
    QVERIFY(!dialog.isEdited());
}

void TestTuvoDialog::buttonBarByFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QList<QPoint>>("cells"); // print, preview, test, discard, help, save, close

    const QPoint none(-1, -1);
    // Cells are (row, column): the bar is row 2, columns 0 to 5, and with discard in column 3 help
    // moves up to row 1 above close, as in 0x24.
    QTest::newRow("help beside discard") << 0x24
                                         << QList<QPoint> { none, none, none, QPoint(2, 3), QPoint(1, 5), none,
                                                QPoint(2, 5) };
    QTest::newRow("help alone") << 0x20 << QList<QPoint> { none, none, none, none, QPoint(2, 3), none, QPoint(2, 5) };
    QTest::newRow("editor: save and help")
        << 0x28 << QList<QPoint> { none, none, none, none, QPoint(2, 3), QPoint(2, 4), QPoint(2, 5) };
    // Without help, discard takes column 3 and save column 4; close stays in column 5 in every row
    // that has a bar.
    QTest::newRow("sheet editor: all but help")
        << 0x1f
        << QList<QPoint> { QPoint(2, 0), QPoint(2, 1), QPoint(2, 2), QPoint(2, 3), none, QPoint(2, 4), QPoint(2, 5) };
    // Flags 0 create no bar widget, so every lookup yields (-1, -1).
    QTest::newRow("no bar") << 0 << QList<QPoint> { none, none, none, none, none, none, none };
}

void TestTuvoDialog::buttonBarByFlags()
{
    QFETCH(int, flags);
    QFETCH(QList<QPoint>, cells);

    EditorDialog dialog(nullptr, flags);
    const char *names[] = { "print", "preview", "test", "discard", "help", "save", "close" };
    for (int i = 0; i < 7; ++i)
        QCOMPARE(cellOf(&dialog, names[i]), cells.at(i));
    // The buttonBar child exists exactly when some flag is set.
    QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("buttonBar")) != nullptr, flags != 0);
    if (flags & 0x20) {
        QCOMPARE(button(&dialog, "help")->text(), QStringLiteral("Help"));
        QCOMPARE(button(&dialog, "close")->text(), QStringLiteral("Close"));
    }
    // The hidden Enter button is always there and is the default.
    QPushButton *enter = button(&dialog, "enterToTab");
    QVERIFY(enter);
    QVERIFY(enter->isDefault());
    // The default button has zero size, so it stays out of sight while still being the default.
    QCOMPARE(enter->size(), QSize(0, 0));
}

void TestTuvoDialog::buttonsRunTheirSlots()
{
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    // 0x0e includes save and discard; discard first asks through the responder, and the queued Yes
    // lets undoAll run once.
    EditorDialog dialog(nullptr, 0x0e);
    button(&dialog, "save")->click();
    QCOMPARE(dialog.saves, 1);
    button(&dialog, "discard")->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(dialog.undos, 1);
}

void TestTuvoDialog::enterMovesToTheNextField_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("later");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("no bar") << 0 << false << QStringList();
    QTest::newRow("help and save") << 0x28 << false << QStringList { "help", "save", "close" };
    QTest::newRow("every button") << 0x3f << false
                                  << QStringList { "print", "preview", "test", "discard", "help", "save", "close" };
    // This button is added to the layout after createButtons; it must still join the walk after
    // the bar and never be pressed.
    QTest::newRow("a button made after the bar") << 0x28 << true << QStringList { "help", "save", "close", "later" };
}

void TestTuvoDialog::enterMovesToTheNextField()
{
    // Return on every field and every button moves the focus on, around the whole dialog, and presses nothing.
    QFETCH(int, flags);
    QFETCH(bool, later);
    QFETCH(QStringList, buttons);
    // A viewer left visible by another test would fail the final check that Return opened no help.
    if (HelpViewer *viewer = HelpViewer::existing())
        viewer->hide();
    RecordingResponder boxes;
    auto *dialog = new EditorDialog(nullptr, flags);
    // The dialog deletes itself on close, so this guard turns null if Return ever closes it.
    QPointer<EditorDialog> alive(dialog);
    int laterPressed = 0;
    if (later) {
        auto *extra = new QPushButton(QStringLiteral("later"), dialog);
        extra->setObjectName(QStringLiteral("later"));
        dialog->layout()->addWidget(extra);
        connect(extra, &QPushButton::clicked, [&laterPressed] { ++laterPressed; });
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QApplication::setActiveWindow(dialog);
    dialog->first->setFocus();

    QStringList walk;
    bool cameBack = false;
    // At most 40 presses, and the walk stops if focus stays put or the dialog is gone or hidden,
    // so a stuck dialog fails with the walk printed instead of looping.
    for (int i = 0; i < 40 && !cameBack; ++i) {
        QWidget *at = QApplication::focusWidget();
        QTest::keyClick(at, Qt::Key_Return);
        QWidget *now = QApplication::focusWidget();
        walk << (now ? now->objectName() : QString());
        if (now == at || !alive || !dialog->isVisible())
            break;
        cameBack = now == dialog->first;
    }
    const QString walked = walk.join(QStringLiteral(" > "));
    QVERIFY2(cameBack, qPrintable(walked));
    // The fields, the bar's buttons in their order, and the first field again.
    QStringList expected { QStringLiteral("second") };
    expected << buttons << QStringLiteral("first");
    QCOMPARE(walk, expected);
    QVERIFY(alive);
    QCOMPARE(dialog->saves, 0);
    QCOMPARE(dialog->undos, 0);
    QCOMPARE(dialog->calls, QStringList());
    QCOMPARE(laterPressed, 0);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!HelpViewer::existing() || !HelpViewer::existing()->isVisible());
    // Reached only while the dialog lives, so this deletes the dialog the test made with new.
    delete alive.data();
}

void TestTuvoDialog::closingAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("closed");

    const QList<int> none;
    // Answers are used in order, one per box; Escape still closes without saving, and of the
    // single answers only Abort keeps the dialog open.
    QTest::newRow("clean: no question") << false << true << none << QStringList() << 0 << true;
    QTest::newRow("save") << true << true << QList<int> { MessageBox::Save } << QStringList { unsavedText } << 1
                          << true;
    QTest::newRow("discard") << true << true << QList<int> { MessageBox::Discard } << QStringList { unsavedText } << 0
                             << true;
    QTest::newRow("abort") << true << true << QList<int> { MessageBox::Abort } << QStringList { unsavedText } << 0
                           << false;
    QTest::newRow("box closed otherwise")
        << true << true << QList<int> { MessageBox::Escape } << QStringList { unsavedText } << 0 << true;
    // A failed save brings the second box; Retry keeps the dialog open and Discard closes it, with
    // save run once in both.
    QTest::newRow("failed save, retry stays") << true << false << QList<int> { MessageBox::Save, MessageBox::Retry }
                                              << QStringList { unsavedText, saveFailedText } << 1 << false;
    QTest::newRow("failed save, discard closes")
        << true << false << QList<int> { MessageBox::Save, MessageBox::Discard }
        << QStringList { unsavedText, saveFailedText } << 1 << true;
}

void TestTuvoDialog::closingAsksAboutUnsavedChanges()
{
    QFETCH(bool, edited);
    QFETCH(bool, saveWorks);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    QFETCH(int, saves);
    QFETCH(bool, closed);

    RecordingResponder boxes;
    for (int answer : answers)
        boxes.answer({ MessageBox::StandardButton(answer) });
    // Made with new because a close deletes it; the QPointer shows whether that happened.
    QPointer<EditorDialog> dialog = new EditorDialog;
    dialog->edited = edited;
    dialog->saveWorks = saveWorks;
    dialog->show();

    // close() returns false when the answers keep the dialog open.
    QCOMPARE(dialog->close(), closed);
    QStringList asked;
    for (const MessageRequest &request : boxes.requests) {
        asked.append(request.text);
        // Each box carries the window title that EditorDialog sets.
        QCOMPARE(request.title, QStringLiteral("Sportler bearbeiten"));
    }
    QCOMPARE(asked, texts);
    if (!texts.isEmpty()) {
        QCOMPARE(boxes.requests.first().buttons, MessageBox::Save | MessageBox::Discard | MessageBox::Abort);
        QCOMPARE(boxes.requests.first().defaultButton, MessageBox::Save);
        QCOMPARE(boxes.requests.first().icon, MessageBox::Warning);
    }
    if (texts.size() == 2) {
        QCOMPARE(boxes.requests.last().buttons, MessageBox::Discard | MessageBox::Retry);
        QCOMPARE(boxes.requests.last().defaultButton, MessageBox::Retry);
        QCOMPARE(boxes.requests.last().icon, MessageBox::Critical);
    }
    QCOMPARE(dialog->saves, saves);
    // Deletion on close is posted as a deferred delete, so it is flushed here before the QPointer
    // is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(dialog.isNull(), closed);
    if (!closed) {
        QVERIFY(dialog->isVisible());
        // A dialog kept open is not deleted by the close path, so the test deletes it.
        delete dialog.data();
    }
}

void TestTuvoDialog::escapeGoesThroughTheQuestion()
{
    RecordingResponder boxes;
    // The first Escape is answered Abort and leaves the dialog open; the second is answered
    // Discard and closes it.
    boxes.answer({ MessageBox::Abort, MessageBox::Discard });
    QPointer<EditorDialog> dialog = new EditorDialog;
    dialog->edited = true;
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // Escape on a field must raise the same unsaved-changes box as close().
    QTest::keyClick(dialog->first, Qt::Key_Escape);
    QCOMPARE(boxes.count(), 1);
    QVERIFY(dialog->isVisible());

    QTest::keyClick(dialog->first, Qt::Key_Escape);
    QCOMPARE(boxes.count(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

void TestTuvoDialog::undoQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("undos");
    QTest::newRow("yes") << int(MessageBox::Yes) << 1;
    QTest::newRow("no") << int(MessageBox::No) << 0;
}

void TestTuvoDialog::undoQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, undos);

    RecordingResponder boxes;
    boxes.answer({ MessageBox::StandardButton(answer) });
    EditorDialog dialog;
    // askForUndo asks Yes/No with Yes as default and calls undoAll only on Yes.
    dialog.askForUndo();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(
        boxes.last().text, QString::fromUtf8("Sollen alle Eingaben seit dem letzten 'Speichern' gelöscht werden ?"));
    QCOMPARE(boxes.last().buttons, MessageBox::Yes | MessageBox::No);
    QCOMPARE(boxes.last().defaultButton, MessageBox::Yes);
    QCOMPARE(dialog.undos, undos);
}

void TestTuvoDialog::findDialogByClassAndId()
{
    PlainDialog plain;
    EditorDialog editor;
    editor.id = 12;

    // A match needs both the live dialog's class name and its getID; PlainDialog answers -1.
    QCOMPARE(TuvoDialog::findDialog("PlainDialog", -1), &plain);
    QCOMPARE(TuvoDialog::findDialog("PlainDialog", 12), nullptr);
    QCOMPARE(TuvoDialog::findDialog("EditorDialog", 12), &editor);
    QCOMPARE(TuvoDialog::findDialog("EditorDialog", 13), nullptr);
    // The class name must match exactly, not by inheritance.
    QCOMPARE(TuvoDialog::findDialog("TuvoDialog", -1), nullptr);
}

void TestTuvoDialog::databaseSignalsReachTheOverrides()
{
    // No file is opened: only the address layer's change signals are used.
    AddressDB database;
    // With the database passed in, the base connects its four change signals to the overrides;
    // each emit is delivered before the next, so the recorded order follows the emits.
    EditorDialog dialog(&database);
    emit database.signalVereinChanged(3);
    emit database.signalSportlerChanged(4);
    emit database.signalVereinRemoved(5);
    emit database.signalSportlerRemoved(6);
    QCOMPARE(dialog.calls,
        QStringList({ QStringLiteral("club changed 3"), QStringLiteral("athlete changed 4"),
            QStringLiteral("club removed 5"), QStringLiteral("athlete removed 6") }));
}

void TestTuvoDialog::cancelledPrintPrintsNothing()
{
    ManualTime time;
    ScriptedPrintDialog dialogs;
    // The scripted print dialog is rejected, so printContents must never be called.
    dialogs.then([&time](QPrintDialog &) {
        time.advance(2000);
        return int(QDialog::Rejected);
    });
    EditorDialog dialog(nullptr, 0x01);
    button(&dialog, "print")->click();
    QCOMPARE(dialogs.runs(), 1);
    QVERIFY(dialog.calls.isEmpty());
}

void TestTuvoDialog::acceptedPrintPaintsThePages()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bogen.pdf"));
    ScriptedPrintDialog dialogs;
    // The accepted print dialog gets a .ps output name, while the PDF that pdfInfo reads is the
    // path given to the chooser; one printContents call from page 0 must give one page.
    dialogs.then([&](QPrintDialog &printDialog) {
        printDialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("bogen.ps")));
        return int(QDialog::Accepted);
    });
    RecordingChooser chooser;
    chooser.answerFile(pdf);

    EditorDialog dialog;
    dialog.print();
    QCOMPARE(dialog.calls, QStringList { QStringLiteral("printContents 0 1") });
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
}

void TestTuvoDialog::previewPaintsThroughTheDialog()
{
    // The driver closes the modal window it meets and records its class, here the preview.
    ModalDriver driver;
    driver.close();
    EditorDialog dialog(nullptr, 0x10);
    button(&dialog, "preview")->click();
    QCOMPARE(driver.classes, QStringList { QStringLiteral("PrintPreview") });
    // The preview paints through printContents, starting at page 0 with the flag set.
    QVERIFY(!dialog.calls.isEmpty());
    QCOMPARE(dialog.calls.first(), QStringLiteral("printContents 0 1"));
}

void TestTuvoDialog::helpOpensTheViewer()
{
    EditorDialog dialog;
    button(&dialog, "help")->click();
    QVERIFY(HelpViewer::existing());
    QVERIFY(HelpViewer::existing()->isVisible());
    // Closed so later tests do not find the viewer still visible.
    HelpViewer::existing()->close();
}

void TestTuvoDialog::fullButtonBarAsTheUserSeesIt()
{
    EditorDialog dialog(nullptr, 0x3f);
    dialog.first->setText(QStringLiteral("Anna Beispiel"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Help stands above the bar beside discard; all seven are on screen, none overlaps another.
    QList<QRect> seen;
    for (const char *name : { "print", "preview", "test", "discard", "help", "save", "close" }) {
        QPushButton *shown = button(&dialog, name);
        QVERIFY2(shown->isVisible(), name);
        const QRect area(shown->mapTo(&dialog, QPoint(0, 0)), shown->size());
        QVERIFY2(dialog.rect().contains(area), name);
        for (const QRect &other : seen)
            QVERIFY2(!other.intersects(area), name);
        seen.append(area);
    }
    QVERIFY(button(&dialog, "help")->y() < button(&dialog, "close")->y());
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    // The screenshot is written only when ZELMO_SCREENSHOTS names a folder.
    if (!folder.isEmpty())
        QVERIFY(dialog.grab().save(folder + QStringLiteral("/TuvoDialog.png")));
}

ZELMO_TEST_MAIN(TestTuvoDialog)
#include "tst_TuvoDialog.moc"
