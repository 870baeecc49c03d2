#include "judging/JudgingSession.h"

#include "competition/WertungListeDB.h"
#include "db/Competition.h"
#include "db/Punkte.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingLog.h"
#include "judging/RoutineClock.h"
#include "sheets/ACCompetitorSheet.h"

#include <QDebug>

namespace {

/** Mark columns from minute 5 on. */
const char *const kLateColour = "#FFB8B8";

} // namespace

JudgingSession::JudgingSession(
    WertungListeDB *db, ReglementDB *reglement, Kampfgericht gericht, int wettId, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_reglement(reglement)
    , m_gericht(gericht)
    , m_wettId(wettId)
    , m_sheet(std::make_unique<ACCompetitorSheet>(db, reglement, Competition()))
    , m_scorer(new JudgementScorer(db, reglement, m_sheet.get(), this))
    , m_markBackground(QStringLiteral("white"))
{
    connect(m_scorer, &JudgementScorer::wertung, this, &JudgingSession::wertung);
    connect(m_scorer, &JudgementScorer::fullWertung, this, &JudgingSession::fullWertung);
    connect(m_scorer, &JudgementScorer::stopClock, this, [this] {
        if (m_clock)
            m_clock->stop();
    });
    connect(m_scorer, &JudgementScorer::storeFailed, this, [this](const QString &reason) {
        m_storeFailure = reason.isNull() ? QStringLiteral("") : reason;
        emit storeFailed(m_storeFailure);
    });
    connect(m_scorer, &JudgementScorer::stored, this, [this] {
        if (m_storeFailure.isNull())
            return;
        m_storeFailure = QString();
        emit storeRecovered();
    });
}

JudgingSession::~JudgingSession() = default;

void JudgingSession::setClock(RoutineClock *clock)
{
    m_clock = clock;
}

const ACJudgementData &JudgingSession::judgement() const
{
    return m_scorer->judgement();
}

void JudgingSession::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(row);
}

bool JudgingSession::load(int sheetId, int startnummer, int wertungsId)
{
    qCDebug(zelmoJudging, "WertungEdit::setCompetitorData %d %d %d", sheetId, startnummer, wertungsId);
    if (isEdited()) {
        qCDebug(zelmoJudging, "WertungEdit::setCompetitorData --> is Edited!");
        return false;
    }
    if (wertungsId > 0 && m_db) {
        ACJudgementData stored;
        if (m_db->getJudgementById(stored, wertungsId))
            sheetId = stored.WbID;
    }
    m_sheet->readFromDB(sheetId);
    emit sheetLoaded(startnummer);
    // A new sheet starts on the A row with white mark columns, whatever row the last one ended on.
    m_currentRow = 0;
    emit currentRowChanged(0);
    setMarkBackground(QColor(QStringLiteral("white")));

    ACJudgementData &j = m_scorer->judgement();
    if (wertungsId > 0 && m_db && m_db->getJudgementById(j, wertungsId)) {
        m_scorer->setState(ACJudgementData::StateClosed);
    } else {
        j.clear();
        j.WbID = sheetId;
        j.Startnummer = startnummer;
        j.Gericht = m_gericht;
        j.WettID = m_wettId;
        j.Obmann = m_obmann;
        m_scorer->setState(ACJudgementData::StateNew);
    }
    if (m_clock)
        m_clock->resetClock();
    m_scorer->recalculateAndStore(true, m_currentRow);
    return true;
}

bool JudgingSession::takeOver(const ACJudgementData &judgement)
{
    const ACJudgementData &own = m_scorer->judgement();
    if (isEdited() || own.State == ACJudgementData::StateClosed || own.Startnummer != judgement.Startnummer) {
        emit fullWertung(own.toWertung());
        return false;
    }
    // Error code and statement text travel with the record too.
    m_scorer->setJudgement(judgement);
    if (judgement.State >= ACJudgementData::StateNew && judgement.State <= ACJudgementData::StateAbsent)
        m_scorer->setState(judgement.State);
    m_scorer->recalculateAndStore(true, m_currentRow);
    return true;
}

void JudgingSession::reloadTexts()
{
    m_sheet->setCompetitor(m_sheet->competitor);
}

void JudgingSession::setKampfgericht(Kampfgericht gericht)
{
    m_gericht = gericht;
    if (state() == ACJudgementData::StateNew)
        m_scorer->judgement().Gericht = gericht;
}

void JudgingSession::setWettID(int wettId)
{
    m_wettId = wettId;
    Competition competition;
    if (m_db && m_db->getWettkampf(competition, wettId))
        ACCompetitorSheet::setCurrentCompetition(competition);
    if (state() == ACJudgementData::StateNew)
        m_scorer->judgement().WettID = wettId;
}

void JudgingSession::setKampfrichter(const QString &ansager, const QString &schreiber, const QString &obmann)
{
    m_obmann = obmann;
    if (state() != ACJudgementData::StateNew)
        return;
    ACJudgementData &j = m_scorer->judgement();
    if (!ansager.isEmpty())
        j.Ansager = ansager;
    if (!schreiber.isEmpty())
        j.Schreiber = schreiber;
    if (!obmann.isEmpty())
        j.Obmann = obmann;
}

void JudgingSession::stepUebung(bool plus)
{
    if (!judgement().hasWb())
        return;
    const int c = m_currentRow;
    const ACFigureIdList &list = m_sheet->competitor.figures;
    int target = -1;
    if (plus) {
        for (int p = qMax(c, 0); p <= 29 && target < 0; ++p) {
            if (list.at(p).isValid())
                target = p + 1;
        }
    } else {
        for (int p = c - 2; p >= 0 && target < 0; --p) {
            if (list.at(p).isValid())
                target = p + 1;
        }
        if (target < 0) {
            if (c <= 0)
                return;
            target = JudgementScorer::ARow;
        }
    }
    if (target < 0) {
        if (c >= JudgementScorer::ERow) {
            // Past the faults after the last exercise: the judge is asked to close the judgement.
            m_scorer->setState(ACJudgementData::StateWaiting);
            routineStopped();
            return;
        }
        target = JudgementScorer::ERow;
    }
    setCurrentRow(target);
    emit currentUebung(m_currentRow);
}

void JudgingSession::stepX(bool plus)
{
    m_scorer->stepX(m_currentRow, plus);
}

void JudgingSession::stepWelle(bool plus)
{
    m_scorer->stepWelle(m_currentRow, plus);
}

void JudgingSession::stepStrich(bool plus)
{
    m_scorer->stepStrich(m_currentRow, plus);
}

void JudgingSession::stepKreis(bool plus)
{
    m_scorer->stepKreis(m_currentRow, plus);
}

void JudgingSession::stepProzent(bool plus)
{
    m_scorer->stepProzent(m_currentRow, plus);
}

void JudgingSession::stepTaktisch(bool plus)
{
    m_scorer->stepTaktisch(m_currentRow, plus);
}

void JudgingSession::abschliessen()
{
    m_scorer->abschliessen(m_currentRow);
}

void JudgingSession::freigeben()
{
    m_scorer->freigeben(m_currentRow);
}

void JudgingSession::statusRequest()
{
    qCDebug(zelmoJudging, "statusRequest");
    emit fullWertung(judgement().toWertung());
}

void JudgingSession::setMarkBackground(const QColor &colour)
{
    m_markBackground = colour;
    emit markBackgroundChanged(colour);
}

void JudgingSession::minute(int min)
{
    if (min >= 5)
        setMarkBackground(QColor(kLateColour));
    if (min >= 1 && min <= 6) {
        m_scorer->judgement().times.setMark(min, static_cast<uint8_t>(m_currentRow));
        qCDebug(zelmoJudging).noquote() << QString::asprintf("Min=%d  ", min) + QStringLiteral("Übung (Lfd) =")
                + QString::number(m_currentRow);
    }
}

void JudgingSession::achtung()
{
    setMarkBackground(QColor(QStringLiteral("yellow")));
}

void JudgingSession::routineStopped()
{
    ACJudgementData &j = m_scorer->judgement();
    if (m_clock)
        j.times.total = m_clock->lastSeconds();
    qCDebug(zelmoJudging).noquote() << QStringLiteral("total =") + QString::fromLatin1(formatZeit(j.times.total));
}

bool JudgingSession::deleteJudgement()
{
    ACJudgementData &j = m_scorer->judgement();
    if (j.ID > 0 && m_db) {
        // A competition's judgement loses its competition first, as only then the file lets it go; both steps
        // or neither, so a refused delete leaves it in its competition.
        TuvoSavepoint savepoint(*m_db, "delete_judgement");
        const int wettId = j.WettID;
        bool ok = savepoint.isOpen();
        if (ok && wettId != 0) {
            const int id = j.ID;
            j.WettID = 0;
            ok = m_db->updateJudgement(j);
            j.ID = id;
        }
        ok = ok && m_db->deleteWertung(j.ID) && savepoint.commit();
        if (!ok) {
            // The reason of the failing step, before the rollback's statements run.
            m_failureText = m_db->errorText();
            savepoint.rollback();
            j.WettID = wettId;
            return false;
        }
    }
    m_scorer->setState(ACJudgementData::StateBrokenOff);
    if (m_gericht != 0)
        load(j.WbID, j.Startnummer, 0);
    else
        emit ended();
    return true;
}

bool JudgingSession::isPrintable() const
{
    const ACJudgementData &j = judgement();
    return j.isNotRunning() && j.State != ACJudgementData::StateNew;
}

int JudgingSession::printJudgement(QPainter *painter)
{
    m_sheet->judgements.clear();
    m_sheet->judgements.append(judgement());
    int page = 0;
    m_sheet->printPages(painter, &page);
    return page;
}

bool JudgingSession::retryStore()
{
    if (!storePending())
        return true;
    m_scorer->store();
    return !storePending();
}
