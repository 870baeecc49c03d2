#ifndef RECORDINGSOUND_H
#define RECORDINGSOUND_H

#include "judging/SoundSeam.h"

#include <QList>
#include <QStringList>

/**
 * Records every sound the code under test makes while it lives, instead of
 * making it. On destruction the responder installed before it is back.
 */
class RecordingSound
{
public:
    RecordingSound();
    ~RecordingSound();
    Q_DISABLE_COPY(RecordingSound)

    /** What was asked, in order: the file names (sounds and music), "beep", "stop music". */
    QStringList summary() const;

    QList<SoundRequest> requests;

private:
    SoundSeam::Responder m_previous;
};

/**
 * Installed for the whole test run of tests that link the judging library:
 * a sound no RecordingSound takes is dropped (with a debug line), never made.
 */
void installSilentSoundGuard();

#endif
