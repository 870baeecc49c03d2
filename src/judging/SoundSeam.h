#ifndef SOUNDSEAM_H
#define SOUNDSEAM_H

#include <QString>

#include <functional>

/** One sound the program wants to make: a sound file, the system beep, or the routine music. */
struct SoundRequest
{
    enum Kind { Sound, Music, StopMusic };

    Kind kind = Sound;
    /** The file to play; for a sound, empty means the beep. */
    QString file;
    /** Music only: called once, with the player's reason, when the file cannot be played. */
    std::function<void(const QString &)> failed;

    bool isBeep() const { return kind == Sound && file.isEmpty(); }
};

/**
 * The one place where the program makes a sound: the routine clock's minute
 * signals and the routine music. By default a sound file is played through Qt
 * Multimedia (a missing or unplayable signal stays silent), a beep is the
 * desktop's, and the music goes through Qt Multimedia's media player, which
 * plays what the desktop's media framework decodes (MP3, OGG, WAV, ...); both
 * through the sound module, loaded at the first sound (SoundPlayer).
 * Tests install a responder that records the requests, so no test makes a
 * noise and every sound can be checked.
 */
class SoundSeam
{
public:
    using Responder = std::function<void(const SoundRequest &)>;

    /**
     * Plays the sound file without waiting for it to end. Without the sound
     * module (missing or refused) the first sound of a process tells why in a
     * box (MessageSeam), the later ones stay silent.
     */
    static void play(const QString &file);
    /** The system beep. */
    static void beep();
    /**
     * Plays the routine music in place of any playing; failed hears once
     * why a file cannot be played (missing, unknown format, no player).
     */
    static void playMusic(const QString &file, std::function<void(const QString &)> failed);
    /** Stops the routine music; nothing when none plays. */
    static void stopMusic();

    /** Installs a responder; an empty function restores the real sounds. */
    static void setResponder(Responder responder);
    static bool hasResponder();
    /** The installed responder (empty while real sounds are made). */
    static Responder responder();
};

#endif
