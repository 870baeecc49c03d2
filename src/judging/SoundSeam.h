#ifndef SOUNDSEAM_H
#define SOUNDSEAM_H

#include <QString>

#include <functional>

/** One sound the program wants to make: a sound file, or the system beep when the file is empty. */
struct SoundRequest
{
    QString file;

    bool isBeep() const { return file.isEmpty(); }
};

/**
 * The one place where the program makes a sound: the routine clock's minute
 * signals and the routine music. By default a file is played through Qt
 * Multimedia (a missing or unplayable file stays silent) and a beep is the
 * desktop's. Tests install a responder that records the requests, so no test
 * makes a noise and every sound can be checked.
 */
class SoundSeam
{
public:
    using Responder = std::function<void(const SoundRequest &)>;

    /** Plays the sound file without waiting for it to end. */
    static void play(const QString &file);
    /** The system beep. */
    static void beep();

    /** Installs a responder; an empty function restores the real sounds. */
    static void setResponder(Responder responder);
    static bool hasResponder();
    /** The installed responder (empty while real sounds are made). */
    static Responder responder();
};

#endif
