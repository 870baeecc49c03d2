#include "app/TrainingPanelSession.h"

#include "app/AppLog.h"
#include "competition/ACCompetitorData.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungListeDB.h"
#include "db/Punkte.h"
#include "db/TuvoProps.h"
#include "judging/SoundSeam.h"
#include "sheets/ACCompetitorSheet.h"

#include <QPointer>

TrainingPanelSession::TrainingPanelSession(WertungListeDB *db, ReglementDB *reglement, QObject *parent)
    : QObject(parent), m_DB(db), m_Reglement(reglement)
{
    m_Keymap = TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap);
}

TrainingPanelSession::~TrainingPanelSession() = default;

bool TrainingPanelSession::chooseSheet(int sheetId)
{
    ACCompetitorData competitor;
    if (m_DB && m_DB->getACCompetitorById(competitor, sheetId)) {
        m_SheetId = sheetId;
        m_DeclaredPoints = QString::fromLatin1(formatPunkte(competitor.given));
        return true;
    }
    m_SheetId = 0;
    m_DeclaredPoints.clear();
    return false;
}

bool TrainingPanelSession::sheetLoads() const
{
    ACCompetitorData competitor;
    return m_SheetId != 0 && m_DB && m_DB->getACCompetitorById(competitor, m_SheetId);
}

bool TrainingPanelSession::editorOpensACopy() const
{
    if (m_SheetId == 0 || !m_DB)
        return false;
    ACJudgementList judgements;
    // Judgements of any competition count: editing the sheet under them would change what they judged.
    m_DB->getJudgements(judgements, JudgementFilter(0, m_SheetId, -1));
    return !judgements.isEmpty();
}

std::unique_ptr<ACCompetitorSheet> TrainingPanelSession::sheetWithJudgements(const QList<int> &judgementIds) const
{
    ACCompetitorData competitor;
    if (m_SheetId == 0 || !m_DB || !m_DB->getACCompetitorById(competitor, m_SheetId))
        return nullptr;
    auto sheet = std::make_unique<ACCompetitorSheet>(m_DB, competitor, m_Reglement, Competition());
    for (int id : judgementIds) {
        ACJudgementData judgement;
        if (m_DB->getJudgementById(judgement, id))
            sheet->judgements.append(judgement);
    }
    return sheet;
}

void TrainingPanelSession::setKeymap(int type)
{
    qCDebug(zelmoApp, "keymap=%d", type);
    m_Keymap = type;
    TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, m_Keymap);
}

QString TrainingPanelSession::musicFile(const QString &team)
{
    return TuvoProps::instance()->getString(TuvoProps::musicKey(team).constData());
}

void TrainingPanelSession::setMusicFile(const QString &team, const QString &file)
{
    TuvoProps::instance()->setString(TuvoProps::musicKey(team).constData(), file);
}

bool TrainingPanelSession::teamChosen(const QString &team)
{
    m_MusicOn = !musicFile(team).isEmpty();
    return m_MusicOn;
}

bool TrainingPanelSession::switchMusic(
    const QString &team, bool on, const std::function<QString(const QString &stored)> &choose)
{
    m_MusicOn = on;
    if (!on)
        return false;
    const QString file = choose ? choose(musicFile(team)) : QString();
    if (file.isEmpty())
        m_MusicOn = false;
    // Cancelling forgets the stored file too.
    setMusicFile(team, file);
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
    QPointer<TrainingPanelSession> session(this);
    SoundSeam::playMusic(file, [session, file](const QString &reason) {
        if (session)
            emit session->musicFailed(file, reason);
    });
}

void TrainingPanelSession::routineEnded()
{
    if (!m_MusicStarted)
        return;
    m_MusicStarted = false;
    SoundSeam::stopMusic();
}

const TrainingPanelSession::ExportChoice *TrainingPanelSession::exportChoices()
{
    static const ExportChoice choices[] = { { "XML-Wertungsexport", 2 }, { "XQZ-Wertungsexport", 3 },
        { "CSV-Wertungsexport", 7 }, { "PDF Wertungsexport", 6 }, { nullptr, 0 } };
    return choices;
}

int TrainingPanelSession::defaultExportCode()
{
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
        return NoExport;
    }
}
