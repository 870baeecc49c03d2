#ifndef RECORDINGSOUND_H
#define RECORDINGSOUND_H

#include "judging/SoundSeam.h"

#include <QList>
#include <QStringList>

/**
 * Records every sound the code under test makes while it lives, instead of
 * playing it. On destruction the responder installed before it is back.
 * Only tests that link the judging library include it.
 */
class RecordingSound
{
public:
    RecordingSound() : m_previous(SoundSeam::responder())
    {
        SoundSeam::setResponder([this](const SoundRequest &request) { requests.append(request); });
    }
    ~RecordingSound() { SoundSeam::setResponder(m_previous); }
    Q_DISABLE_COPY(RecordingSound)

    /** What was asked, in order: the file names, "beep" for a beep. */
    QStringList summary() const
    {
        QStringList lines;
        for (const SoundRequest &request : requests)
            lines << (request.isBeep() ? QStringLiteral("beep") : request.file);
        return lines;
    }

    QList<SoundRequest> requests;

private:
    SoundSeam::Responder m_previous;
};

#endif
