// The judge's actions on the judging screen: moving through the exercises,
// the marks, closing, deleting and printing, and the clock's events.

#include "judging/WertungEdit.h"

#include "competition/WertungListeDB.h"
#include "db/MessageSeam.h"
#include "db/Punkte.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingLog.h"
#include "judging/WertungTable.h"
#include "judging/ZelmoClock.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/PrinterDialog.h"

#include <QPainter>
#include <QPrinter>

namespace {

/** Mark columns from minute 5 on. */
const char *const kLateColour = "#FFB8B8";

} // namespace

void WertungEdit::stepUebung(bool plus)
{
    if (!judgement().hasWb())
        return;
    const int c = currentRow();
    const ACFigureIdList &list = m_sheet->competitor.figures;
    bool chosen = false;
    if (plus) {
        for (int p = qMax(c, 0); p <= 29 && !chosen; ++p) {
            if (list.at(p).isValid()) {
                selectRow(p + 1);
                chosen = true;
            }
        }
    } else {
        for (int p = c - 2; p >= 0 && !chosen; --p) {
            if (list.at(p).isValid()) {
                selectRow(p + 1);
                chosen = true;
            }
        }
        if (!chosen) {
            if (c <= 0)
                return;
            selectRow(JudgementScorer::ARow);
            chosen = true;
        }
    }
    if (!chosen) {
        if (currentRow() < JudgementScorer::ERow) {
            selectRow(JudgementScorer::ERow);
        } else {
            // Past the faults after the last exercise: the judge is asked to close the judgement.
            m_scorer->setState(ACJudgementData::StateWaiting);
            UhrStopped();
            return;
        }
    }
    if (QTableWidgetItem *cell = m_table->currentItem())
        m_table->scrollToItem(cell, QAbstractItemView::PositionAtCenter);
    else
        m_table->scrollTo(m_table->model()->index(currentRow(), 0), QAbstractItemView::PositionAtCenter);
    emit currentUebung(currentRow());
}

void WertungEdit::stepX(bool plus)
{
    m_scorer->stepX(currentRow(), plus);
}

void WertungEdit::stepWelle(bool plus)
{
    m_scorer->stepWelle(currentRow(), plus);
}

void WertungEdit::stepStrich(bool plus)
{
    m_scorer->stepStrich(currentRow(), plus);
}

void WertungEdit::stepKreis(bool plus)
{
    m_scorer->stepKreis(currentRow(), plus);
}

void WertungEdit::stepProzent(bool plus)
{
    m_scorer->stepProzent(currentRow(), plus);
}

void WertungEdit::stepTaktisch(bool plus)
{
    m_scorer->stepTaktisch(currentRow(), plus);
}

void WertungEdit::abschliessen()
{
    m_scorer->abschliessen(currentRow());
}

void WertungEdit::loeschen()
{
    if (judgement().State != ACJudgementData::StateNew) {
        const int answer = warn(tr("Sie haben Eingaben vorgenommen!<br><br> <b>Wollen Sie die Wertung wirklich "
                                   "löschen?</b>"),
            MessageBox::Yes | MessageBox::No, MessageBox::Yes);
        if (answer != MessageBox::Yes)
            return;
    }
    ACJudgementData &j = m_scorer->judgement();
    if (j.ID > 0 && m_db) {
        if (j.WettID != 0) {
            const int id = j.ID;
            j.WettID = 0;
            m_db->updateJudgement(j);
            j.ID = id;
        }
        if (!m_db->deleteWertung(j.ID)) {
            // The judgement is still in the file: state and window stay as they were.
            warn(tr("Löschen nicht möglich:\n") + m_db->errorText(), MessageBox::Ok, MessageBox::Ok);
            return;
        }
    }
    m_scorer->setState(ACJudgementData::StateBrokenOff);
    if (m_gericht != 0)
        setCompetitorData(j.WbID, j.Startnummer, 0);
    else
        window()->close();
}

void WertungEdit::print()
{
    const ACJudgementData &j = judgement();
    if (!j.isNotRunning() || j.State == ACJudgementData::StateNew) {
        warn(tr("Eine unvollständige Wertung kann nicht gedruckt werden!<br> <b>Schließen Sie die Wertung erst "
                "ab!</b>"),
            MessageBox::Ok, MessageBox::Ok);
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
    m_sheet->judgements.clear();
    m_sheet->judgements.append(j);
    int page = 0;
    m_sheet->printPages(&painter, &page);
    if (page > 0)
        emit WertungPrinted();
    else
        target->abort();
    painter.end();
}

void WertungEdit::minute(int min)
{
    if (min >= 5)
        m_table->setMarkBackground(QColor(kLateColour));
    if (min >= 1 && min <= 6) {
        const int row = currentRow();
        m_scorer->judgement().times.setMark(min, static_cast<uint8_t>(row));
        qCDebug(zelmoJudging).noquote() << QString::asprintf("Min=%d  ", min) + QStringLiteral("Übung (Lfd) =")
                + QString::number(row);
    }
}

void WertungEdit::Achtung()
{
    m_table->setMarkBackground(QColor(QStringLiteral("yellow")));
}

void WertungEdit::UhrStopped()
{
    ACJudgementData &j = m_scorer->judgement();
    j.times.total = m_clock->lastSeconds();
    qCDebug(zelmoJudging).noquote() << QStringLiteral("total =") + QString::fromLatin1(formatZeit(j.times.total));
}
