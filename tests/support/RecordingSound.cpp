/*
 * Swaps SoundSeam's responder for one that appends each request to requests, and the destructor
 * restores the captured responder. summary and the silent guard share describe to turn a request
 * into one line.
 */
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

namespace {

QString describe(const SoundRequest &request)
{
    if (request.kind == SoundRequest::StopMusic)
        return QStringLiteral("stop music");
    // A stop-music request reads "stop music", a beep reads "beep", and any other request reads as
    // its file name.
    return request.isBeep() ? QStringLiteral("beep") : request.file;
}

} // namespace

QStringList RecordingSound::summary() const
{
    QStringList lines;
    for (const SoundRequest &request : requests)
        lines << describe(request);
    return lines;
}

void installSilentSoundGuard()
{
    SoundSeam::setResponder([](const SoundRequest &request) { qDebug() << "sound dropped:" << describe(request); });
}
