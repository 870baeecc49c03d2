#include "judging/SoundSeam.h"

#include <QApplication>
#include <QSound>

namespace {

SoundSeam::Responder &responderSlot()
{
    static SoundSeam::Responder responder;
    return responder;
}

void request(const SoundRequest &sound)
{
    if (responderSlot()) {
        responderSlot()(sound);
        return;
    }
    if (sound.isBeep())
        QApplication::beep();
    else
        QSound::play(sound.file);
}

} // namespace

void SoundSeam::play(const QString &file)
{
    // An empty name would turn into a beep: there is simply nothing to play.
    if (file.isEmpty())
        return;
    request({ file });
}

void SoundSeam::beep()
{
    request({});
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
