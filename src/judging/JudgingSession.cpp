#include "judging/JudgingSession.h"

#include "competition/WertungListeDB.h"
#include "db/Competition.h"
#include "db/Punkte.h"
#include "db/TimeSource.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingLog.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/KeptJudgementStore.h"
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
    , m_retry(new TimeSourceTimer(this))
    , m_markBackground(QStringLiteral("white"))
{
    m_retry->setObjectName(QStringLiteral("judgementStoreRetry"));
    m_retry->setInterval(storeRetryMs);
    connect(m_retry, &TimeSourceTimer::timeout, this, &JudgingSession::retryPendingStore);
    connect(m_scorer, &JudgementScorer::wertung, this, &JudgingSession::wertung);
    connect(m_scorer, &JudgementScorer::fullWertung, this, &JudgingSession::fullWertung);
    connect(m_scorer, &JudgementScorer::stopClock, this, [this] {
        if (m_clock)
            m_clock->stop();
    });
    connect(m_scorer, &JudgementScorer::storeFailed, this, [this](const QString &reason) {
        m_storeFailure = reason.isNull() ? QStringLiteral("") : reason;
        // The file is held: keys go on without waiting, and the store is tried again until the file is free,
        // as it is while a write of someone else's is open on the connection. Another failure (a read-only
        // file) is tried again with the next key only.
        m_scorer->setStoreWaits(false);
        if (m_db && (m_db->failedOnLock() || m_db->inTransaction())) {
            if (!m_retry->isActive())
                m_retry->start();
        } else {
            m_retry->stop();
        }
        emit storeFailed(m_storeFailure);
    });
    connect(m_scorer, &JudgementScorer::stored, this, [this] {
        m_inFile = m_scorer->judgement();
        if (m_storeFailure.isNull())
            return;
        forgetStoreFailure();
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
    m_failureText.clear();
    if (isEdited()) {
        qCDebug(zelmoJudging, "WertungEdit::setCompetitorData --> is Edited!");
        return false;
    }
    // Inputs that are not in the file yet belong to the judgement shown: another must not take their place.
    if (storePending() && !retryStore()) {
        m_failureText = tr("Wertung konnte nicht gespeichert werden: ") + m_storeFailure;
        return false;
    }
    if (!m_db)
        return refuseLoad(TuvoLockWatch(nullptr), tr("Der Wertungsbogen ist nicht in der Datendatei."));
    // Judged anew now, the judgement would lose the kept inputs, or a later end would keep over them.
    if (wertungsId > 0 && KeptJudgementStore::holdsBack(m_db, wertungsId)) {
        m_failureText = tr("Die Wertung wartet noch darauf, mit den beim letzten Beenden des Programms nicht "
                           "gespeicherten Eingaben vervollständigt zu werden. Sie kann erst wieder bewertet werden, "
                           "wenn diese gespeichert sind.");
        return false;
    }
    // Everything is read before anything shows, within a click's wait: a read that fails leaves the screen as it was.
    const TuvoLockWatch watch(m_db);
    ACJudgementData stored;
    if (wertungsId > 0) {
        if (!m_db->getJudgementById(stored, wertungsId))
            return refuseLoad(watch, tr("Die Wertung ist nicht in der Datendatei."));
        sheetId = stored.WbID;
    }
    auto sheet = std::make_unique<ACCompetitorSheet>(m_db, m_reglement, Competition());
    // The count catches a lock that a layer read as an empty answer.
    if (!sheet->readFromDB(sheetId) || watch.metLock())
        return refuseLoad(watch, tr("Der Wertungsbogen ist nicht in der Datendatei."));
    // A sheet whose exercises the rule book did not give would be judged as one without any.
    if (!sheet->readRuleBook())
        return refuseLoad(watch, sheet->ruleBookRefusal());
    m_scorer->setSheet(sheet.get());
    m_sheet = std::move(sheet);
    m_hasSheet = true;
    showJudgement(startnummer, wertungsId > 0 ? &stored : nullptr);
    return true;
}

void JudgingSession::showJudgement(int startnummer, const ACJudgementData *stored)
{
    emit sheetLoaded(startnummer);
    // A new sheet starts on the A row with white mark columns, whatever row the last one ended on.
    m_currentRow = 0;
    emit currentRowChanged(0);
    setMarkBackground(QColor(QStringLiteral("white")));

    ACJudgementData &j = m_scorer->judgement();
    if (stored) {
        j = *stored;
        m_inFile = *stored;
        m_scorer->setState(ACJudgementData::StateClosed);
    } else {
        m_inFile = ACJudgementData();
        j.clear();
        j.WbID = m_sheet->competitor.ID;
        j.Startnummer = startnummer;
        j.Gericht = m_gericht;
        j.WettID = m_wettId;
        j.Obmann = m_obmann;
        m_scorer->setState(ACJudgementData::StateNew);
    }
    if (m_clock)
        m_clock->resetClock();
    m_scorer->recalculateAndStore(true, m_currentRow);
}

bool JudgingSession::refuseLoad(const TuvoLockWatch &watch, const QString &otherwise)
{
    m_failureText = watch.metLock() ? watch.refusalText() : otherwise;
    qCDebug(zelmoJudging).noquote() << QStringLiteral("load refused: ") + m_failureText;
    return false;
}

bool JudgingSession::takeOver(const ACJudgementData &judgement)
{
    const ACJudgementData &own = m_scorer->judgement();
    if (!m_hasSheet || isEdited() || own.State == ACJudgementData::StateClosed
        || own.Startnummer != judgement.Startnummer) {
        emit fullWertung(own.toWertung());
        return false;
    }
    // Error code and statement text travel with the record too.
    m_scorer->setJudgement(judgement);
    // Taken for what the file holds of it: a later run never stores over it unless the file still holds that.
    m_inFile = judgement;
    if (judgement.State >= ACJudgementData::StateNew && judgement.State <= ACJudgementData::StateAbsent)
        m_scorer->setState(judgement.State);
    m_scorer->recalculateAndStore(true, m_currentRow);
    return true;
}

void JudgingSession::reloadTexts()
{
    // The names stay as the load read them: a language change reads nothing of the data file.
    m_sheet->forgetRuleBookTexts();
}

void JudgingSession::setKampfgericht(Kampfgericht gericht)
{
    m_gericht = gericht;
    if (state() == ACJudgementData::StateNew)
        m_scorer->judgement().Gericht = gericht;
}

bool JudgingSession::setWettID(int wettId)
{
    m_failureText.clear();
    if (m_db) {
        const TuvoLockWatch watch(m_db);
        Competition competition;
        if (m_db->getWettkampf(competition, wettId)) {
            ACCompetitorSheet::setCurrentCompetition(competition);
        } else if (watch.metLock()) {
            // Not read is not missing: the competition in force stays, for the sheets and new judgements alike.
            m_failureText = watch.refusalText();
            return false;
        }
    }
    m_wettId = wettId;
    if (state() == ACJudgementData::StateNew)
        m_scorer->judgement().WettID = wettId;
    return true;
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
    m_failureText.clear();
    ACJudgementData &j = m_scorer->judgement();
    if (j.ID > 0 && m_db) {
        // The judge clicked and waits for the answer: another program's lock is told, not waited out.
        // A competition's judgement loses its competition first, as only then the file lets it go; both steps
        // or neither, so a refused delete leaves it in its competition.
        TuvoSavepoint savepoint(*m_db, "delete_judgement", TuvoSavepoint::AsWriter);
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
            m_failureText = m_db->refusalText();
            savepoint.rollback();
            j.WettID = wettId;
            return false;
        }
    }
    // Inputs that never reached the file go with their judgement: no later retry may bring it back.
    if (storePending()) {
        forgetStoreFailure();
        emit storeRecovered();
    }
    m_scorer->setState(ACJudgementData::StateBrokenOff);
    // The sheet shown takes the next judgement; it was read whole at the load, so nothing is read again.
    if (m_gericht != 0)
        showJudgement(j.Startnummer, nullptr);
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
    m_failureText.clear();
    // The load read the line-up, athletes missing from the file included: a lock met on the way is told all the same.
    const TuvoLockWatch watch(m_db);
    m_sheet->judgements.clear();
    m_sheet->judgements.append(judgement());
    int page = 0;
    m_sheet->printPages(painter, &page);
    if (watch.metLock()) {
        m_failureText = watch.refusalText();
        return -1;
    }
    return page;
}

bool JudgingSession::retryStore()
{
    if (!storePending())
        return true;
    // The judge waits for this answer (the window's close, another sheet): a short write of another program
    // passes within a click's wait, though the keys before it did not wait.
    m_scorer->setStoreWaits(true);
    m_scorer->store();
    return !storePending();
}

bool JudgingSession::storeAtTheEnd()
{
    if (!storePending())
        return true;
    // The last chance of this run: the usual wait, as for any work the user waits for; when the desktop ends
    // the program, a click's wait (TuvoWait), and what does not get in is kept for the next start.
    const TuvoWork work(m_db);
    m_scorer->setStoreWaits(true);
    m_scorer->store();
    return !storePending();
}

bool JudgingSession::keepUnstored()
{
    if (!storePending())
        return true;
    if (!m_db)
        return false;
    KeptJudgement kept;
    kept.judgement = judgement();
    // What the file held after the last store of this judgement: the next start stores over that only.
    // Unknown, it stores over nothing.
    if (kept.judgement.ID > 0 && m_inFile.ID == kept.judgement.ID)
        kept.inFile = m_inFile;
    kept.starter = starterText();
    kept.sheet = m_sheet->competitor.name;
    kept.athletes = m_sheet->competitor.team.athletes;
    // Why the file did not take it, as the judge was told: the next start names it with the judgement it stored.
    kept.reason = m_storeFailure;
    // The file's identity was read when it was opened: the file may be held now.
    const bool keptForTheNextStart = KeptJudgements::keep(m_db->fileName(), m_db->fileIdentity(), kept);
    // Kept once (or, kept nowhere, written to standard error once): a later close of this run keeps nothing
    // more, and no retry stores beside the kept inputs.
    dropUnstored();
    return keptForTheNextStart;
}

QString JudgingSession::starterText() const
{
    // The line-up read at the load: nothing is asked of the file.
    QStringList names = m_sheet->team.getAthleteNames(0);
    names.removeAll(QString());
    return names.isEmpty() ? m_sheet->team.getText(0) : names.join(QStringLiteral(" / "));
}

void JudgingSession::dropUnstored()
{
    forgetStoreFailure();
    m_scorer->forgetRefusedStores();
}

void JudgingSession::retryPendingStore()
{
    if (!storePending()) {
        m_retry->stop();
        return;
    }
    // Someone else's write is open on the connection: the retry waits until it ended.
    if (m_db && m_db->inTransaction())
        return;
    // Without waiting; the scorer logs the first refusal of the run only.
    const TuvoAside aside;
    m_scorer->store();
}

void JudgingSession::forgetStoreFailure()
{
    m_storeFailure = QString();
    m_retry->stop();
    m_scorer->setStoreWaits(true);
}
