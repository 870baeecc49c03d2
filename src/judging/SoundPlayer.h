#ifndef SOUNDPLAYER_H
#define SOUNDPLAYER_H

#include <QString>

#include <functional>

/**
 * The real sounds, as the sound module ("sound", built beside the program)
 * makes them through Qt Multimedia: the module is loaded at the first sound,
 * so a start that makes none never loads Qt Multimedia and the audio
 * libraries behind it. SoundSeam is its one caller.
 */
class SoundPlayer
{
public:
    /** What the sound module answers as its interface (db/ModuleEntry.h); counts up with every change here. */
    static constexpr const char *moduleInterface = "SoundPlayer";
    static constexpr int moduleVersion = 1;

    virtual ~SoundPlayer() = default;

    /** Plays a sound file without waiting for it to end; one that cannot be played stays silent. */
    virtual void playSound(const QString &file) = 0;
    /**
     * Plays the routine music (an existing file) in place of any playing;
     * failed hears once why it cannot be played (unknown format, no player).
     */
    virtual void playMusic(const QString &file, std::function<void(const QString &)> failed) = 0;
    /** Stops the routine music; nothing when none plays. */
    virtual void stopMusic() = 0;
};

#endif
