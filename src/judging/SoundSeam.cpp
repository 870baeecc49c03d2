#include "judging/SoundSeam.h"

#include "db/ProgramModule.h"
#include "judging/JudgingLog.h"
#include "judging/SoundPlayer.h"

#include <QApplication>
#include <QFileInfo>

namespace {

SoundSeam::Responder &responderSlot()
{
    static SoundSeam::Responder responder;
    return responder;
}

/** The real sounds, from the sound module loaded at the first of them; null when it is missing. */
SoundPlayer *player(QString *error = nullptr)
{
    return ProgramModule::load<SoundPlayer>("sound", error);
}

void playMusic(const QString &file, std::function<void(const QString &)> failed)
{
    // Every reason is logged before it is told.
    const std::function<void(const QString &)> fail = [failed = std::move(failed)](const QString &reason) {
        qCDebug(zelmoJudging) << "music cannot be played:" << reason;
        if (failed)
            failed(reason);
    };
    if (!QFileInfo(file).isFile()) {
        fail(QCoreApplication::translate("SoundSeam", "Die Datei gibt es nicht."));
        return;
    }
    QString missing;
    if (SoundPlayer *sounds = player(&missing))
        sounds->playMusic(file, fail);
    else
        fail(missing);
}

void request(const SoundRequest &sound)
{
    if (responderSlot()) {
        responderSlot()(sound);
        return;
    }
    switch (sound.kind) {
    case SoundRequest::Music:
        playMusic(sound.file, sound.failed);
        break;
    case SoundRequest::StopMusic:
        // No music plays before the module is loaded: stopping never loads it. A module loaded but refused
        // (another interface) plays none either.
        if (ProgramModule::isLoaded("sound")) {
            if (SoundPlayer *sounds = player())
                sounds->stopMusic();
        }
        break;
    case SoundRequest::Sound:
        if (sound.isBeep()) {
            QApplication::beep();
        } else {
            QString missing;
            if (SoundPlayer *sounds = player(&missing))
                sounds->playSound(sound.file);
            else
                qCDebug(zelmoJudging).noquote() << "no sound:" << missing;
        }
        break;
    }
}

} // namespace

void SoundSeam::play(const QString &file)
{
    // An empty name would turn into a beep: there is simply nothing to play.
    if (file.isEmpty())
        return;
    request({ SoundRequest::Sound, file, nullptr });
}

void SoundSeam::beep()
{
    request({});
}

void SoundSeam::playMusic(const QString &file, std::function<void(const QString &)> failed)
{
    if (file.isEmpty())
        return;
    request({ SoundRequest::Music, file, std::move(failed) });
}

void SoundSeam::stopMusic()
{
    request({ SoundRequest::StopMusic, QString(), nullptr });
}

void SoundSeam::setResponder(Responder responder)
{
    responderSlot() = std::move(responder);
}

bool SoundSeam::hasResponder()
{
    return static_cast<bool>(responderSlot());
}

SoundSeam::Responder SoundSeam::responder()
{
    return responderSlot();
}
