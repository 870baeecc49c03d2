#ifndef PRINTERDIALOG_H
#define PRINTERDIALOG_H

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

/**
 * The printer choice of every print: puts the printer into a known state,
 * runs the platform's print dialog, tells the user when the dialog could not
 * open (no printer installed), fixes the page settings of the program's forms
 * afterwards and turns printing to a file into a PDF export with a save dialog.
 * Callers create it on the stack, call exec() and print when it answers 1.
 *
 * Every print dialog of the program runs through runPrintDialog(): by default
 * it runs the dialog modally; tests install a runner that answers instead.
 */
class PrinterDialog : public QObject
{
    Q_OBJECT

public:
    /** Answers a print dialog instead of running it: returns 1 (accepted) or 0. */
    using Runner = std::function<int(QPrintDialog &dialog)>;

    /** Neither the printer (may be null) nor the parent of the dialogs is owned. */
    PrinterDialog(QPrinter *printer, QWidget *parent);
    ~PrinterDialog() override;

    /**
     * Runs the print dialog: 1 when it was accepted (and, for printing to a
     * file, a PDF file name was chosen), else 0. Afterwards printer() is the
     * dialog's printer, on A4, not in full-page mode, with the creator "ViLo".
     */
    int exec();

    /** The printer: the caller's, or after a run the print dialog's own. */
    QPrinter *printer() const { return m_printer; }
    /** A window title for the print dialog; empty keeps the dialog's own. */
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }

    /** Runs a print dialog modally, or hands it to the installed runner. */
    static int runPrintDialog(QPrintDialog &dialog);
    /** Installs a runner; an empty function restores the real dialog. */
    static void setRunner(Runner runner);
    static bool hasRunner();
    static Runner runner();

private:
    QPrinter *m_printer;
    QWidget *m_parent;
    /** Kept between runs so its settings stay; a child of the parent, which may delete it first. */
    QPointer<QPrintDialog> m_dialog;
    QString m_title;
};

#endif
