/*
 * Keeps what the training panel has decided and reads or stores it on request. The choices are the
 * chosen sheet with its declared points, the judging key map, the music per athlete or team, and
 * the export kinds. The sheet and its judgements come from WertungListeDB, watched by
 * TuvoLockWatch, so a read refused by another program's lock can be told apart from a sheet that
 * is gone. The key map and the music files are kept in TuvoProps. Music plays from routineStarted
 * to routineEnded, and a playback failure comes back as the musicFailed signal.
 */
#include "app/TrainingPanelSession.h"

#include "app/AppLog.h"
#include "competition/ACCompetitorData.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungListeDB.h"
#include "db/Punkte.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "judging/SoundSeam.h"
#include "sheets/ACCompetitorSheet.h"

#include <QPointer>

namespace {

/** Sets the flag when it is given. */
void tell(bool *flag, bool value)
{
    // Callers that do not care about the outcome pass null.
    if (flag)
        *flag = value;
}

} // namespace

TrainingPanelSession::TrainingPanelSession(WertungListeDB *db, ReglementDB *reglement, QObject *parent)
    : QObject(parent), m_DB(db), m_Reglement(reglement)
{ }

TrainingPanelSession::~TrainingPanelSession() = default;

bool TrainingPanelSession::chooseSheet(int sheetId)
{
    ACCompetitorData competitor;
    // The watch must exist before the read so that metLock reports a lock met during it.
    const TuvoLockWatch watch(m_DB);
    if (m_DB && m_DB->getACCompetitorById(competitor, sheetId)) {
        m_SheetId = sheetId;
        m_Declared = competitor.given;
        return true;
    }
    // When the file is locked, the previous choice and its points stay; only a sheet the file
    // cannot give without a lock clears the choice.
    if (watch.metLock()) {
        qCDebug(zelmoApp).noquote() << "sheet" << sheetId << "not read:" << m_DB->errorText();
        return false;
    }
    m_SheetId = 0;
    m_Declared = 0;
    return false;
}

void TrainingPanelSession::takeSheet(int sheetId, int declared)
{
    m_SheetId = sheetId;
    // With no sheet (id 0) the declared points are forced to 0, whatever was passed.
    m_Declared = sheetId != 0 ? declared : 0;
}

QString TrainingPanelSession::declaredPoints() const
{
    // With no sheet the text is empty rather than formatted zero points.
    return m_SheetId != 0 ? QString::fromLatin1(formatPunkte(Punkte_t(m_Declared))) : QString();
}

bool TrainingPanelSession::sheetLoads(bool *refused) const
{
    tell(refused, false);
    if (m_SheetId == 0 || !m_DB)
        return false;
    ACCompetitorData competitor;
    const TuvoLockWatch watch(m_DB);
    const bool loads = m_DB->getACCompetitorById(competitor, m_SheetId);
    // Refused is set only when the read met a lock; a missing sheet returns false with refused
    // false.
    tell(refused, watch.metLock());
    return loads;
}

bool TrainingPanelSession::editorOpensACopy(bool *refused) const
{
    tell(refused, false);
    if (m_SheetId == 0 || !m_DB)
        return false;
    ACJudgementList judgements;
    // Judgements of any competition count: editing the sheet under them would change what they judged.
    if (!m_DB->getJudgements(judgements, JudgementFilter(0, m_SheetId, -1)) && m_DB->failedOnLock()) {
        tell(refused, true);
        return true;
    }
    // On a successful read, any judgement of the sheet, even one, makes the editor open a copy.
    return !judgements.isEmpty();
}

std::unique_ptr<ACCompetitorSheet> TrainingPanelSession::sheetWithJudgements(
    const QList<int> &judgementIds, QString *refusal) const
{
    if (refusal)
        refusal->clear();
    if (m_SheetId == 0 || !m_DB)
        return nullptr;
    // Held-back judgements are checked before any file access, so such a refusal costs no read.
    const QString heldBack = heldBackRefusal(judgementIds);
    if (!heldBack.isEmpty()) {
        if (refusal)
            *refusal = heldBack;
        return nullptr;
    }
    const TuvoLockWatch watch(m_DB);
    ACCompetitorData competitor;
    std::unique_ptr<ACCompetitorSheet> sheet;
    if (m_DB->getACCompetitorById(competitor, m_SheetId)) {
        sheet = std::make_unique<ACCompetitorSheet>(m_DB, competitor, m_Reglement, Competition());
        for (int id : judgementIds) {
            ACJudgementData judgement;
            // An id the file does not give is skipped without a refusal, so the sheet may hold
            // fewer judgements than were asked for.
            if (m_DB->getJudgementById(judgement, id))
                sheet->judgements.append(judgement);
        }
    }
    QString refused;
    // Printed or exported without its exercises, the sheet would show none and count nothing.
    if (sheet && !watch.metLock() && !sheet->readRuleBook())
        refused = sheet->ruleBookRefusal();
    // The line-up of the age classes comes from the data file.
    if (watch.metLock()) {
        qCDebug(zelmoApp).noquote() << "sheet" << m_SheetId << "not read whole:" << m_DB->errorText();
        // A lock refusal replaces any rule-book refusal, because the sheet read under the lock
        // cannot be trusted to be whole.
        refused = watch.refusalText();
    }
    if (refused.isEmpty())
        return sheet;
    if (refusal)
        *refusal = refused;
    return nullptr;
}

QString TrainingPanelSession::heldBackRefusal(const QList<int> &judgementIds) const
{
    // The first held-back id is enough; an empty list gives an empty text.
    for (int id : judgementIds) {
        if (m_HeldBack.contains(id))
            return tr("Eine ausgewählte Wertung wartet noch darauf, mit den beim letzten Beenden des Programms nicht "
                      "gespeicherten Eingaben vervollständigt zu werden. Sie kann erst gedruckt oder exportiert "
                      "werden, wenn diese gespeichert sind.");
    }
    return QString();
}

int TrainingPanelSession::keymap() const
{
    return TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap);
}

bool TrainingPanelSession::setKeymap(int type)
{
    qCDebug(zelmoApp, "keymap=%d", type);
    return TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, type);
}

QString TrainingPanelSession::musicFile(const QString &team)
{
    return TuvoProps::instance()->getString(TuvoProps::musicKey(team).constData());
}

bool TrainingPanelSession::setMusicFile(const QString &team, const QString &file)
{
    return TuvoProps::instance()->setString(TuvoProps::musicKey(team).constData(), file);
}

bool TrainingPanelSession::teamChosen(const QString &team)
{
    m_MusicOn = !musicFile(team).isEmpty();
    return m_MusicOn;
}

bool TrainingPanelSession::switchMusic(
    const QString &team, bool on, const std::function<QString(const QString &stored)> &choose, bool *refused)
{
    tell(refused, false);
    if (!on) {
        m_MusicOn = false;
        return false;
    }
    // The chooser is offered the stored file. An empty result, as when the user cancels, is stored
    // as well.
    const QString file = choose ? choose(musicFile(team)) : QString();
    // Cancelling forgets the stored file too. Waited for no longer than a
    // click: the chooser has had the user's time already.
    const bool stored = setMusicFile(team, file);
    // The storing failure counts as a refusal only when TuvoProps has a database. Then the music
    // keeps its previous state.
    if (!stored && TuvoProps::instance()->db()) {
        tell(refused, true);
        return m_MusicOn;
    }
    m_MusicOn = !file.isEmpty();
    return m_MusicOn;
}

void TrainingPanelSession::routineStarted(const QString &team)
{
    if (!m_MusicOn)
        return;
    const QString file = musicFile(team);
    if (file.isEmpty())
        return;
    qCDebug(zelmoApp) << "play music" << file;
    m_MusicStarted = true;
    // The QPointer lets a failure reported after this session is destroyed be dropped instead of
    // emitted.
    QPointer<TrainingPanelSession> session(this);
    SoundSeam::playMusic(file, [session, file](const QString &reason) {
        if (session)
            emit session->musicFailed(file, reason);
    });
}

void TrainingPanelSession::routineEnded()
{
    // Stopping only after a start keeps routines without music from stopping sound started
    // elsewhere.
    if (!m_MusicStarted)
        return;
    m_MusicStarted = false;
    SoundSeam::stopMusic();
}

const TrainingPanelSession::ExportChoice *TrainingPanelSession::exportChoices()
{
    // The list ends at the entry with a null name; each code maps to its kind in exportKind.
    static const ExportChoice choices[] = { { "XML-Wertungsexport", 2 }, { "XQZ-Wertungsexport", 3 },
        { "CSV-Wertungsexport", 7 }, { "PDF Wertungsexport", 6 }, { nullptr, 0 } };
    return choices;
}

int TrainingPanelSession::defaultExportCode()
{
    // Code 7 maps to CsvExport in exportKind.
    return 7;
}

TrainingPanelSession::ExportKind TrainingPanelSession::exportKind(int code)
{
    switch (code) {
    case 2:
        return XmlExport;
    case 3:
        return XqzExport;
    case 7:
        return CsvExport;
    case 6:
        return PdfExport;
    default:
        // Any unlisted code, 0 included, means no export.
        return NoExport;
    }
}
