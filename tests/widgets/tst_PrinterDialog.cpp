/*
 * Tests PrinterDialog, which wraps a QPrintDialog. Each test queues scripted answers for the print
 * dialog with ScriptedPrintDialog and, where needed, records message boxes with RecordingResponder
 * and file choices with RecordingChooser. It then checks what exec returns and the state the
 * QPrinter is left in. ManualTime lets a scripted user spend a chosen time without waiting, which
 * is what separates a quick rejection, read as a missing printer, from a user's cancel. Queued
 * steps are used in the order they were added with then, one for each run of exec.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "widgets/PrinterDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Expected warning text, compared character for character with the recorded box. Any change in
// wording or markup fails the test.
const QString noPrinterText = QString::fromUtf8(
    "Der Druckerdialog konnte nicht geöffnet werden.<br><br>Wahrscheinlich ist auf dem Computer <b>kein oder kein "
    "Standarddrucker</b> eingerichtet.");

/** A user who takes ms milliseconds and then answers result. */
ScriptedPrintDialog::Step userTakes(ManualTime &time, qint64 ms, int result)
{
    // time is captured by reference, so the ManualTime must outlive the run of this step. ms and
    // result are copied into the lambda.
    return [&time, ms, result](QPrintDialog &) {
        // Advancing the clock inside the step makes the dialog appear to have been open for ms
        // milliseconds before it returns result.
        time.advance(ms);
        return result;
    };
}

/** A user who picks printing to a file of the name, on Letter paper. */
ScriptedPrintDialog::Step printsToFile(const QString &name)
{
    // name is captured by value, so a temporary path passed in is still valid when the step runs
    // later.
    return [name](QPrintDialog &dialog) {
        // Choosing Letter lets callers see whether PrinterDialog replaces the page size with A4
        // after acceptance.
        dialog.printer()->setPageSize(QPageSize(QPageSize::Letter));
        // A non-empty output file name is what makes PrinterDialog ask the chooser for a PDF name
        // after acceptance.
        dialog.printer()->setOutputFileName(name);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestPrinterDialog : public QObject
{
    Q_OBJECT

private slots:
    void guardsAreInstalled();
    void quickRejectionTellsAboutMissingPrinter_data();
    void quickRejectionTellsAboutMissingPrinter();
    void printerIsResetBeforeTheDialog();
    void acceptedPrinterIsA4ForTheForms();
    void printToFileAsksForAPdfName_data();
    void printToFileAsksForAPdfName();
    void cancelledPdfNameCancelsThePrint();
    void rejectedDialogAsksForNoPdfName();
    void nullPrinterUsesTheDialogsOwn();
    void dialogIsKeptBetweenRuns();
};

// The tests below rely on these fallbacks so that an unscripted dialog never opens a real window.
void TestPrinterDialog::guardsAreInstalled()
{
    // The test main answers every chooser and print dialog nobody else answers.
    QVERIFY(ChooserSeam::hasResponder());
    QVERIFY(PrinterDialog::hasRunner());
}

void TestPrinterDialog::quickRejectionTellsAboutMissingPrinter_data()
{
    // Each row gives how long the scripted user takes before rejecting, and whether the
    // missing-printer warning is expected.
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("message");
    QTest::newRow("at once") << qint64(0) << true;
    // 199 ms and 200 ms bracket the threshold. A rejection after less than 200 ms counts as quick;
    // at 200 ms it no longer does.
    QTest::newRow("199 ms") << qint64(199) << true;
    QTest::newRow("200 ms") << qint64(200) << false;
    QTest::newRow("a user's cancel") << qint64(4000) << false;
}

void TestPrinterDialog::quickRejectionTellsAboutMissingPrinter()
{
    QFETCH(qint64, ms);
    QFETCH(bool, message);

    // time is declared before dialogs, so it is destroyed after the step that holds a reference to
    // it.
    ManualTime time;
    ScriptedPrintDialog dialogs;
    dialogs.then(userTakes(time, ms, QDialog::Rejected));
    RecordingResponder boxes;
    QPrinter printer(QPrinter::HighResolution);
    PrinterDialog dialog(&printer, nullptr);
    // The title must reach both the print dialog and the warning box, as the checks below show.
    dialog.setTitle(QStringLiteral("Wertung drucken"));

    // A rejection yields 0 whether or not the warning appears.
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(dialogs.lastTitle(), QStringLiteral("Wertung drucken"));
    QCOMPARE(boxes.count(), message ? 1 : 0);
    if (message) {
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Wertung drucken"));
        QCOMPARE(boxes.last().text, noPrinterText);
        QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
    }
}

// Four non-default values are set so that each one can be checked as reset when the print dialog
// first sees the printer.
void TestPrinterDialog::printerIsResetBeforeTheDialog()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(dir.filePath(QStringLiteral("old.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setCopyCount(3);
    printer.setFromTo(2, 4);

    ScriptedPrintDialog dialogs;
    bool checked = false;
    // The step inspects the printer the dialog holds. It must be the very printer passed to
    // PrinterDialog, with no output file, one copy, pages 0 to 0 and A4 paper.
    dialogs.then([&](QPrintDialog &dialog) {
        QPrinter *seen = dialog.printer();
        checked = seen == &printer && seen->outputFileName().isEmpty() && seen->copyCount() == 1
            && seen->fromPage() == 0 && seen->toPage() == 0 && seen->pageLayout().pageSize().id() == QPageSize::A4;
        // QVERIFY cannot be used inside this int-returning lambda, so the outcome is carried out
        // through checked.
        return int(QDialog::Rejected);
    });
    // The clock never advances here, so the rejection counts as quick; RecordingResponder takes
    // the warning box that follows.
    ManualTime time;
    RecordingResponder boxes;
    PrinterDialog dialog(&printer, nullptr);
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(checked);
}

// The step picks Letter and full-page mode. After acceptance the test expects A4, full-page off,
// the creator string and still no output file.
void TestPrinterDialog::acceptedPrinterIsA4ForTheForms()
{
    ScriptedPrintDialog dialogs;
    dialogs.then([](QPrintDialog &dialog) {
        dialog.printer()->setPageSize(QPageSize(QPageSize::Letter));
        dialog.printer()->setFullPage(true);
        return int(QDialog::Accepted);
    });
    QPrinter printer(QPrinter::HighResolution);
    PrinterDialog dialog(&printer, nullptr);
    // Acceptance returns 1, and printer() still gives the caller's own printer.
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(dialog.printer(), &printer);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QVERIFY(!printer.fullPage());
    QCOMPARE(printer.creator(), QStringLiteral("ViLo"));
    QVERIFY(printer.outputFileName().isEmpty());
}

void TestPrinterDialog::printToFileAsksForAPdfName_data()
{
    // chosen is the name the file chooser returns; expected is what must end up as the printer's
    // output file.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // .pdf is appended only when the name has no suffix. An existing suffix is kept whatever its
    // case or kind.
    QTest::newRow("no suffix") << "sheet"
                               << "sheet.pdf";
    QTest::newRow("pdf") << "sheet.pdf"
                         << "sheet.pdf";
    QTest::newRow("upper-case PDF") << "sheet.PDF"
                                    << "sheet.PDF";
    QTest::newRow("other suffix") << "sheet.txt"
                                  << "sheet.txt";
    // The dot in the folder name must not count as a suffix, so only the last path component
    // decides.
    QTest::newRow("dot in the folder only") << "v1.2/sheet"
                                            << "v1.2/sheet.pdf";
}

void TestPrinterDialog::printToFileAsksForAPdfName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    ScriptedPrintDialog dialogs;
    // The print dialog's own choice ends in .ps. The chooser must start from that path.
    dialogs.then(printsToFile(dir.filePath(QStringLiteral("from-dialog.ps"))));
    RecordingChooser chooser;
    chooser.answerFile(dir.filePath(chosen));
    QWidget parent;
    QPrinter printer(QPrinter::HighResolution);
    PrinterDialog dialog(&printer, &parent);

    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(chooser.fileRequests.size(), 1);
    const FileChooserRequest &request = chooser.fileRequests.first();
    QCOMPARE(request.caption, QStringLiteral("Export to PDF"));
    QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(request.startPath, dir.filePath(QStringLiteral("from-dialog.ps")));
    QCOMPARE(request.nameFilters, QStringList { QStringLiteral("*.pdf") });
    // The chosen name, with .pdf added where needed, replaces the dialog's name. The output format
    // becomes PDF even for a .txt name.
    QCOMPARE(printer.outputFileName(), dir.filePath(expected));
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    // A4 replaces the Letter the step chose.
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
}

void TestPrinterDialog::cancelledPdfNameCancelsThePrint()
{
    QTemporaryDir dir;
    const QString fromDialog = dir.filePath(QStringLiteral("from-dialog.pdf"));
    ScriptedPrintDialog dialogs;
    dialogs.then(printsToFile(fromDialog));
    RecordingChooser chooser;
    chooser.cancelFile();
    QPrinter printer(QPrinter::HighResolution);
    PrinterDialog dialog(&printer, nullptr);

    // Cancelling the chooser turns the accepted print dialog into a result of 0, and the printer
    // keeps the name the print dialog set.
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(chooser.fileRequests.size(), 1);
    QCOMPARE(printer.outputFileName(), fromDialog);
}

void TestPrinterDialog::rejectedDialogAsksForNoPdfName()
{
    // A dialog of its own keeps the file name of its last run; a later cancel
    // must not ask for a PDF name.
    QTemporaryDir dir;
    ManualTime time;
    ScriptedPrintDialog dialogs;
    dialogs.then(printsToFile(dir.filePath(QStringLiteral("first"))));
    // The second run rejects after a full second, so no missing-printer warning is raised and no
    // responder is needed.
    dialogs.then(userTakes(time, 1000, QDialog::Rejected));
    RecordingChooser chooser;
    chooser.answerFile(dir.filePath(QStringLiteral("first")));
    // With a null printer, PrinterDialog uses the printer of its own dialog. That printer still
    // holds the output file from the first run when the second run starts.
    PrinterDialog dialog(nullptr, nullptr);
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(dialog.exec(), 0);
    // Only the first, accepted run asked for a PDF name.
    QCOMPARE(chooser.fileRequests.size(), 1);
}

void TestPrinterDialog::nullPrinterUsesTheDialogsOwn()
{
    ScriptedPrintDialog dialogs;
    // own receives the printer the dialog exposes, so it can be compared with
    // PrinterDialog::printer afterwards.
    QPrinter *own = nullptr;
    dialogs.then([&own](QPrintDialog &dialog) {
        own = dialog.printer();
        own->setCopyCount(4);
        own->setPageSize(QPageSize(QPageSize::A3));
        return int(QDialog::Accepted);
    });
    PrinterDialog dialog(nullptr, nullptr);
    QCOMPARE(dialog.exec(), 1);
    // Makes sure the step actually ran before own is dereferenced.
    QVERIFY(own);
    QCOMPARE(dialog.printer(), own);
    // Nothing was reset before the dialog; the forms' paper afterwards.
    QCOMPARE(own->copyCount(), 4);
    QCOMPARE(own->pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(own->creator(), QStringLiteral("ViLo"));
}

void TestPrinterDialog::dialogIsKeptBetweenRuns()
{
    ScriptedPrintDialog dialogs;
    QList<QPrintDialog *> seen;
    // Both steps record the address of the QPrintDialog they are handed. Equal addresses mean one
    // dialog is reused for both runs.
    const auto remember = [&seen](QPrintDialog &dialog) {
        seen.append(&dialog);
        return int(QDialog::Accepted);
    };
    dialogs.then(remember);
    dialogs.then(remember);
    QWidget parent;
    QPrinter printer(QPrinter::HighResolution);
    PrinterDialog dialog(&printer, &parent);
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0), seen.at(1));
    // The reused dialog is parented to the widget given to PrinterDialog.
    QCOMPARE(seen.at(0)->parentWidget(), &parent);
}

ZELMO_TEST_MAIN(TestPrinterDialog)
#include "tst_PrinterDialog.moc"
