#ifndef SCRIPTEDPRINTDIALOG_H
#define SCRIPTEDPRINTDIALOG_H

#include "widgets/PrinterDialog.h"

#include <QList>

class QPrintDialog;

/**
 * Answers the platform print dialogs of the code under test while it lives.
 * Each dialog gets the next queued step: a function that plays the user (sets
 * the dialog's printer as the user would, moves a ManualTime on) and returns
 * 1 for OK or 0 for cancel. A dialog without a queued step fails the running
 * test and is cancelled. On destruction the runner installed before is back.
 */
class ScriptedPrintDialog
{
public:
    using Step = std::function<int(QPrintDialog &dialog)>;

    ScriptedPrintDialog();
    ~ScriptedPrintDialog();
    Q_DISABLE_COPY(ScriptedPrintDialog)

    void then(Step step);
    /** Queues an OK without changes. */
    void accept();
    /** Queues a cancel without changes. */
    void reject();

    /** How many dialogs were run. */
    int runs() const { return m_runs; }
    /** The window title of the last dialog run. */
    QString lastTitle() const { return m_lastTitle; }

private:
    QList<Step> m_steps;
    int m_runs = 0;
    QString m_lastTitle;
    PrinterDialog::Runner m_previous;
};

/**
 * Installed for the whole test run: a print dialog that no ScriptedPrintDialog
 * answers fails the running test and is cancelled instead of opening.
 */
void installUnexpectedPrintDialogGuard();

#endif
