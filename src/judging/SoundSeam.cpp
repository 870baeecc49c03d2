#include "judging/SoundSeam.h"

#include "db/MessageSeam.h"
#include "db/ProgramModule.h"
#include "judging/JudgingLog.h"
#include "judging/SoundPlayer.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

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

/**
 * Tells once a process why the sounds stay silent (the sound module missing
 * or refused): at the first sound judging wants, not again at every minute
 * of the clock. Judging goes on without its sounds.
 */
void tellSilence(const QString &reason)
{
    qCDebug(zelmoJudging).noquote() << "no sound:" << reason;
    static bool told = false;
    if (told)
        return;
    told = true;
    if (!QCoreApplication::instance())
        return;
    // Shown once the caller is done: the clock asks for its sound inside a tick, and its timer runs on while the
    // box waits; a tick within a tick would count its minute twice.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [reason] {
            QWidget *window = QApplication::activeWindow();
            MessageSeam::inform(window, MessageBox::Warning,
                window ? window->windowTitle() : QCoreApplication::applicationName(),
                reason + QLatin1Char('\n')
                    + QCoreApplication::translate("SoundSeam", "Die Uhr bleibt stumm; die Wertung geht weiter."));
        },
        Qt::QueuedConnection);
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
                tellSilence(missing);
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
