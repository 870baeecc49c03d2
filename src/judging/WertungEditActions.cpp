// The judge's actions on the judging screen that need the window: deleting
// and printing, and the clock's events. The session keeps the rules; moving
// through the exercises, the marks and closing go from the key map straight
// to it.

#include "judging/WertungEdit.h"

#include "db/MessageSeam.h"
#include "judging/JudgingSession.h"
#include "widgets/PrinterDialog.h"

#include <QPainter>
#include <QPrinter>

void WertungEdit::loeschen()
{
    if (m_session->deleteNeedsQuestion()) {
        // No by default: a judge's Enter out of habit must not delete the routine just judged.
        const auto answer = MessageSeam::ask(this, window()->windowTitle(),
            tr("Sie haben Eingaben vorgenommen!<br><br> <b>Wollen Sie die Wertung wirklich löschen?</b>"),
            MessageBox::Yes | MessageBox::No, MessageBox::No, MessageBox::Warning);
        if (answer != MessageBox::Yes)
            return;
    }
    // The judgement is still in the file after a refusal: state and window stay as they were.
    if (!m_session->deleteJudgement())
        tellFailure(tr("Löschen nicht möglich:\n"));
}

void WertungEdit::print()
{
    if (!m_session->isPrintable()) {
        MessageSeam::inform(this, MessageBox::Warning, window()->windowTitle(),
            tr("Eine unvollständige Wertung kann nicht gedruckt werden!<br> <b>Schließen Sie die Wertung erst "
               "ab!</b>"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    PrinterDialog dialog(&printer, this);
    if (dialog.exec() != 1)
        return;
    QPrinter *target = dialog.printer();
    target->setPageOrientation(QPageLayout::Portrait);
    QPainter painter(target);
    if (!painter.isActive())
        return;
    const int pages = m_session->printJudgement(&painter);
    if (pages > 0)
        emit WertungPrinted();
    else
        target->abort();
    painter.end();
    if (pages < 0)
        tellFailure(tr("Die Wertung wurde nicht gedruckt:\n"));
}

void WertungEdit::minute(int min)
{
    m_session->minute(min);
}

void WertungEdit::Achtung()
{
    m_session->achtung();
}

void WertungEdit::UhrStopped()
{
    m_session->routineStopped();
}
