#ifndef MINUTESOUNDS_H
#define MINUTESOUNDS_H

#include <QByteArray>
#include <QString>

/** Sample rate of the clock's sound files: plain 16-bit mono PCM. */
constexpr int kMinuteSoundRate = 22050;
/** Highest minute with a sound file: an 8-minute routine counted up. */
constexpr int kMinuteSoundLast = 8;

/**
 * The WAV file the routine clock plays when its display reaches the full
 * minute n: n short beeps for minutes 1 to 8, one long tone for 0:00, the
 * end of a routine counted down.
 */
QByteArray minuteSoundWav(int minute);

/** Writes "0.wav" to "8.wav" into the folder, creating it; false with a reason on failure. */
bool writeMinuteSounds(const QString &folder, QString *error);

#endif
