#include "judging/JudgementScorer.h"

#include "competition/WertungColumns.h"
#include "competition/WertungListeDB.h"
#include "judging/JudgingLog.h"
#include "judging/StoreRefusal.h"
#include "rulebook/ACFigureList.h"
#include "rulebook/ReglementDB.h"
#include "rulebook/TaktischInfo.h"
#include "sheets/ACCompetitorSheet.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <optional>

namespace {

const int weightX = 20;
const int weightW = 50;
const int weightS = 100;
const int weightO = 200;

QString countText(int count)
{
    return count == 0 ? QString() : QString::number(count);
}

/** The devaluation levels in the order the keys step through them. */
const int percentSteps[] = { 0, 10, 50, 100 };
const int percentStepCount = 4;

} // namespace

JudgementScorer::JudgementScorer(WertungListeDB *db, ReglementDB *reglement, ACCompetitorSheet *sheet, QObject *parent)
    : QObject(parent), m_db(db), m_reglement(reglement), m_sheet(sheet)
{
    static const int summaryType = qRegisterMetaType<JudgementSummary>("JudgementSummary");
    static const int wertungType = qRegisterMetaType<Wertung_t>("Wertung_t");
    static const int judgementType = qRegisterMetaType<ACJudgementData>("ACJudgementData");
    Q_UNUSED(summaryType)
    Q_UNUSED(wertungType)
    Q_UNUSED(judgementType)
}

JudgementScorer::~JudgementScorer() = default;

void JudgementScorer::setState(int state)
{
    m_judgement.State = state;
    emit stateChanged(state);
}

MarkRecord *JudgementScorer::markRow(int row, int first, int last, const char *caller, int shown)
{
    if (row < first || row > last) {
        qCDebug(zelmoJudging, "WertungEdit::%s idx out-of-rnage: %d", caller, shown);
        return nullptr;
    }
    return &m_judgement.marks[static_cast<size_t>(row)];
}

void JudgementScorer::updateAusfuhrung(int row, bool plus, int field)
{
    if (!m_judgement.hasWb())
        return;
    MarkRecord *marks = markRow(row, ARow, ERow, "updateAusfuhrung", row);
    if (!marks)
        return;
    uint8_t *counter = nullptr;
    switch (field) {
    case MarkRecord::FieldX:
        counter = &marks->X;
        break;
    case MarkRecord::FieldW:
        counter = &marks->W;
        break;
    case MarkRecord::FieldS:
        counter = &marks->S;
        break;
    case MarkRecord::FieldO:
        counter = &marks->O;
        break;
    default:
        return;
    }
    if (plus) {
        if (*counter < 255)
            ++*counter;
    } else {
        if (*counter == 0)
            return;
        --*counter;
    }
    recalculateAndStore(false, row);
}

void JudgementScorer::stepProzent(int row, bool plus)
{
    if (!m_judgement.hasWb())
        return;
    MarkRecord *marks = markRow(row, 1, 30, "stepProzent", row);
    if (!marks)
        return;
    int level = -1;
    for (int i = 0; i < percentStepCount; ++i) {
        if (percentSteps[i] == marks->P)
            level = i;
    }
    // A value the keys never write is left alone.
    if (level < 0)
        return;
    const int next = plus ? level + 1 : level - 1;
    if (next < 0 || next >= percentStepCount)
        return;
    marks->P = static_cast<uint8_t>(percentSteps[next]);
    recalculateAndStore(false, row);
}

void JudgementScorer::stepTaktisch(int row, bool plus)
{
    if (!m_judgement.hasWb() || !hasRulebook(m_reglement) || !m_sheet)
        return;
    MarkRecord *marks = markRow(row, 1, 30, "stepTaktisch", row - 1);
    if (!marks)
        return;
    TaktischInfo info;
    if (!m_reglement->getTaktisch(info, m_sheet->competitor.figures.at(row - 1))) {
        // Not read is not "no tactical points": the judge learns why the key did nothing, the mark stays.
        emit refused(m_reglement->refusalText());
        return;
    }
    if (info.ziffern.isEmpty())
        return;
    int level = marks->taktCount;
    if (plus) {
        if (level + 1 >= info.ziffern.size())
            return;
        ++level;
    } else {
        if (level == 0)
            return;
        --level;
    }
    // A count beyond the book's levels (another edition) has no value to step to.
    if (level >= info.ziffern.size())
        return;
    if (marks->taktCount == 0) {
        // The file keeps at most nine rows of tactical marks; a tenth would leave the judgement unsaved for good.
        int rows = 0;
        for (int r = 1; r <= 30; ++r) {
            if (m_judgement.marks[static_cast<size_t>(r)].taktCount != 0)
                ++rows;
        }
        if (rows >= WertungTaktSlots) {
            emit refused(ACJudgementData::tooManyTacticalText());
            return;
        }
    }
    marks->taktCount = static_cast<uint8_t>(level);
    marks->taktPoints = static_cast<uint16_t>(info.ziffern.at(level) - info.ziffern.at(0));
    recalculateAndStore(false, row);
}

void JudgementScorer::abschliessen(int row)
{
    if (m_judgement.State != ACJudgementData::StateWaiting)
        return;
    setState(ACJudgementData::StateClosed);
    emit stopClock();
    recalculateAndStore(false, row);
}

void JudgementScorer::freigeben(int row)
{
    if (m_judgement.State > ACJudgementData::StateWaiting)
        setState(ACJudgementData::StateWaiting);
    recalculateAndStore(false, row);
}

JudgementSummary JudgementScorer::faultSummary(const ACJudgementData &judgement)
{
    JudgementSummary summary;
    // Summed here in int: a row keeps 8-bit counts, the judgement's totals may exceed them.
    for (const MarkRecord &row : judgement.marks) {
        summary.x += row.X;
        summary.w += row.W;
        summary.s += row.S;
        summary.o += row.O;
    }
    summary.execution = weightX * summary.x + weightW * summary.w + weightS * summary.s + weightO * summary.o;
    return summary;
}

JudgementSummary JudgementScorer::computeSummary()
{
    JudgementSummary summary = faultSummary(m_judgement);
    summary.tactical = m_judgement.taktischePunkte();

    Punkte_t declared = 0;
    if (m_sheet) {
        ACFigureList figures;
        m_sheet->getFigures(figures);
        for (int i = 0; i < figures.size() && i < 30; ++i) {
            const MarkRecord &row = m_judgement.marks[static_cast<size_t>(i + 1)];
            const int value = static_cast<int>(std::nearbyint(figures.at(i).value * 100.0));
            // Truncated toward zero, as the judges' tables do.
            summary.difficulty += (value + row.taktPoints) * row.P / 100;
        }
        // The judging screen reckons with the sum of the sheet's exercises.
        declared = m_sheet->getAufgestellt();
    }
    m_judgement.AbzugAusf = summary.execution;
    m_judgement.AbzugSchw = summary.difficulty;
    summary.result = m_judgement.result(declared);

    summary.xText = countText(summary.x);
    summary.wText = countText(summary.w);
    summary.sText = countText(summary.s);
    summary.oText = countText(summary.o);
    summary.difficultyText
        = summary.difficulty == 0 ? QString() : QString::fromLatin1(formatPunkte(summary.difficulty));
    summary.resultText = QString::fromLatin1(formatPunkte(summary.result));
    return summary;
}

void JudgementScorer::store()
{
    // Judged now, whenever the file takes it: a first store that is refused keeps this time for its retries and
    // for the keep at the end.
    if (m_judgement.ID <= 0 && !m_judgement.timeStamp.isValid())
        m_judgement.stampNow();
    if (m_db && m_db->inTransaction()) {
        // A write of someone else's is open on the connection (an import's, say, whose question is up): a store
        // now would become part of it and go with its rollback. The judgement waits until that write ended.
        refuseStore(QStringLiteral("a transaction of this program is open"), ownWriteText());
        return;
    }
    // While the file is known to be held, the store and what the file's change signal reads do not wait,
    // and the log holds the first refusal of the run already.
    std::optional<TuvoAside> noWait;
    if (!m_storeWaits)
        noWait.emplace();
    std::optional<TuvoDB::QuietLocks> quiet;
    if (m_refusedStores > 0)
        quiet.emplace(m_db);
    bool failed = false;
    if (m_judgement.ID <= 0) {
        // A failed insert leaves an ID below 1; the next change inserts again.
        failed = !m_db || m_db->insertJudgement(m_judgement) <= 0 || m_judgement.ID <= 0;
    } else {
        failed = !m_db || !m_db->updateJudgement(m_judgement);
    }
    if (!failed) {
        if (m_refusedStores > 0) {
            qCDebug(zelmoJudging, "judgement stored again after %d refused stores", m_refusedStores);
            m_refusedStores = 0;
        }
        emit stored();
        return;
    }
    const QString databaseReason = m_db ? m_db->errorText() : QString();
    refuseStore(databaseReason, m_db ? storeFailureText(*m_db) : databaseReason);
}

void JudgementScorer::refuseStore(const QString &logged, const QString &told)
{
    // A store refused a few times a second while another program holds the file is logged once.
    if (m_refusedStores++ == 0)
        qCDebug(zelmoJudging).noquote() << QStringLiteral("updateWertung failed ") + logged;
    emit storeFailed(told);
}

void JudgementScorer::forgetRefusedStores()
{
    m_refusedStores = 0;
}

QString JudgementScorer::ownWriteText()
{
    return TuvoDB::ownLockText();
}

QString JudgementScorer::storeFailureText(const TuvoDB &db)
{
    // The judge is told in German; SQLite's words go to the log (refuseStore).
    return storeRefusal(
        db, QCoreApplication::translate("JudgementScorer", "Die Datendatei nahm die Wertung nicht an."));
}

void JudgementScorer::recalculateAndStore(bool noStore, int row)
{
    emit marksChanged(m_judgement);
    const JudgementSummary summary = computeSummary();
    emit summaryChanged(summary);

    if (m_judgement.State == ACJudgementData::StateNew
        && (summary.difficulty != 0 || summary.execution != 0 || summary.tactical != 0))
        setState(ACJudgementData::StateRunning);

    if (!noStore && m_judgement.State != ACJudgementData::StateNew)
        store();

    if (m_judgement.State == ACJudgementData::StateClosed)
        emit fullWertung(m_judgement.toWertung());
    else
        emit wertung(m_judgement.toWertung(), row);
}
