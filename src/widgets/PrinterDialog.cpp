#include "widgets/PrinterDialog.h"

#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "widgets/ChooserSeam.h"
#include "widgets/DialogSeam.h"
#include "widgets/WidgetsLog.h"

#include <QDebug>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// A print dialog that closes faster than this never reached the user: the
// platform found no printer to offer.
constexpr qint64 kDialogFailedMs = 200;

PrinterDialog::Runner &runnerSlot()
{
    static PrinterDialog::Runner runner;
    return runner;
}

void setA4(QPrinter *printer)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
}

} // namespace

PrinterDialog::PrinterDialog(QPrinter *printer, QWidget *parent) : m_printer(printer), m_parent(parent)
{ }

PrinterDialog::~PrinterDialog()
{
    delete m_dialog.data();
}

int PrinterDialog::exec()
{
    if (m_printer) {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        setA4(m_printer);
        m_printer->setCopyCount(1);
        m_printer->setFromTo(0, 0);
        m_printer->setOutputFileName(QString());
    }
    if (!m_dialog)
        m_dialog = new QPrintDialog(m_printer, m_parent);
    if (!m_title.isEmpty())
        m_dialog->setWindowTitle(m_title);

    const qint64 started = TimeSource::monotonicMs();
    int result = runPrintDialog(*m_dialog);
    m_printer = m_dialog->printer();

    if (result != QDialog::Accepted && TimeSource::monotonicMs() - started < kDialogFailedMs) {
        MessageSeam::inform(nullptr, MessageBox::Warning, m_dialog->windowTitle(),
            tr("Der Druckerdialog konnte nicht geöffnet werden.<br><br>Wahrscheinlich ist auf dem "
               "Computer <b>kein oder kein Standarddrucker</b> eingerichtet."));
    }

    if (m_printer) {
        // The forms are laid out for A4, whatever paper the dialog offered.
        setA4(m_printer);
        m_printer->setFullPage(false);
        m_printer->setCreator(QStringLiteral("ViLo"));
    }

    // Only an accepted dialog asks for a PDF name: a printer without a caller
    // keeps the file name of its last run, and a cancel must stay a cancel.
    if (result == QDialog::Accepted && m_printer && !m_printer->outputFileName().isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        qCDebug(zelmoWidgets, "PrintDialog: setting outputformat to PDF");
        QString name = ChooserSeam::saveFileName(
            m_parent, QStringLiteral("Export to PDF"), m_printer->outputFileName(), QStringLiteral("*.pdf"));
        if (name.isEmpty())
            return 0;
        if (QFileInfo(name).suffix().isEmpty())
            name += QLatin1String(".pdf");
        m_printer->setOutputFileName(name);
    }
    return result;
}

int PrinterDialog::runPrintDialog(QPrintDialog &dialog)
{
    if (runnerSlot()) {
        // Answered here, the print dialog never reaches the dialog seam, which looks for a held file otherwise.
        TuvoDB::nothingHeldWhileAsking("print dialog");
        return runnerSlot()(dialog);
    }
    return DialogSeam::exec(dialog);
}

void PrinterDialog::setRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

bool PrinterDialog::hasRunner()
{
    return static_cast<bool>(runnerSlot());
}

PrinterDialog::Runner PrinterDialog::runner()
{
    return runnerSlot();
}
