/*
 * Installs a runner in PrinterDialog that counts each dialog, keeps its title and runs the oldest
 * queued step on it. The destructor restores the captured runner.
 */
#include "ScriptedPrintDialog.h"

#include "TestFailure.h"

#include <QPrintDialog>

ScriptedPrintDialog::ScriptedPrintDialog() : m_previous(PrinterDialog::runner())
{
    PrinterDialog::setRunner([this](QPrintDialog &dialog) {
        // The run count and title are updated before the queue is checked, so an unexpected dialog
        // is still counted.
        ++m_runs;
        m_lastTitle = dialog.windowTitle();
        if (m_steps.isEmpty()) {
            failTest(QStringLiteral("print dialog without a queued answer"));
            return int(QDialog::Rejected);
        }
        return m_steps.takeFirst()(dialog);
    });
}

ScriptedPrintDialog::~ScriptedPrintDialog()
{
    PrinterDialog::setRunner(m_previous);
}

void ScriptedPrintDialog::then(Step step)
{
    m_steps.append(std::move(step));
}

void ScriptedPrintDialog::accept()
{
    // accept and reject queue steps that leave the dialog untouched and return only the QDialog
    // result code.
    then([](QPrintDialog &) { return int(QDialog::Accepted); });
}

void ScriptedPrintDialog::reject()
{
    then([](QPrintDialog &) { return int(QDialog::Rejected); });
}

void installUnexpectedPrintDialogGuard()
{
    PrinterDialog::setRunner([](QPrintDialog &dialog) {
        failTest(QStringLiteral("unexpected print dialog: ") + dialog.windowTitle());
        return int(QDialog::Rejected);
    });
}
