#include "ChildRun.h"
#include "ZelmoTest.h"

#include "widgets/DialogSeam.h"
#include "widgets/PrintPreview.h"

namespace {

/** Set in the environment of the child run, which alone opens the dialog nobody answers. */
const char *const kChildVariable = "ZELMO_UNANSWERED_DIALOG_CHILD";
const char *const kChildFunction = "opensADialogNobodyAnswers";

} // namespace

/**
 * A modal dialog that no test answers must fail the test run, not hold it
 * until CTest ends it. The dialog is opened in a child run of this same test
 * program, whose failure is the thing under test.
 */
class TestUnansweredDialog : public QObject
{
    Q_OBJECT

private slots:
    void unansweredDialogFailsTheRun();
    void opensADialogNobodyAnswers();
};

void TestUnansweredDialog::unansweredDialogFailsTheRun()
{
    const ChildRun child(kChildVariable, kChildFunction);
    const QString &output = child.output;
    QVERIFY(child.started);
    QVERIFY2(child.finished, qPrintable(output));
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    // One failed test function: the guard's, naming the dialog; the code behind the dialog went on.
    QVERIFY2(child.exitCode == 1, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("FAIL!  : TestUnansweredDialog::opensADialogNobodyAnswers()")),
        qPrintable(output));
    QVERIFY2(
        output.contains(QStringLiteral("unexpected modal dialog: Print Preview (PrintPreview)")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("dialog ended with 0")), qPrintable(output));
}

void TestUnansweredDialog::opensADialogNobodyAnswers()
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("runs only as the child run of unansweredDialogFailsTheRun");
    PrintPreview preview;
    const int result = DialogSeam::exec(preview);
    qInfo("dialog ended with %d", result);
}

ZELMO_TEST_MAIN(TestUnansweredDialog)
#include "tst_UnansweredDialog.moc"
