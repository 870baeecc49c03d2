#include "RecordingSound.h"

#include <QDebug>

RecordingSound::RecordingSound() : m_previous(SoundSeam::responder())
{
    SoundSeam::setResponder([this](const SoundRequest &request) { requests.append(request); });
}

RecordingSound::~RecordingSound()
{
    SoundSeam::setResponder(m_previous);
}

QStringList RecordingSound::summary() const
{
    QStringList lines;
    for (const SoundRequest &request : requests)
        lines << (request.isBeep() ? QStringLiteral("beep") : request.file);
    return lines;
}

void installSilentSoundGuard()
{
    SoundSeam::setResponder([](const SoundRequest &request) {
        qDebug() << "sound dropped:" << (request.isBeep() ? QStringLiteral("beep") : request.file);
    });
}
