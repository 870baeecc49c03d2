#include "judging/SoundSeam.h"

#include "judging/JudgingLog.h"

#include <QApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QSound>
#include <QUrl>

namespace {

SoundSeam::Responder &responderSlot()
{
    static SoundSeam::Responder responder;
    return responder;
}

/** The one media player of the routine music, and whom to tell when its piece fails. */
class MusicPlayer
{
public:
    static MusicPlayer &instance()
    {
        static MusicPlayer player;
        return player;
    }

    void play(const QString &file, std::function<void(const QString &)> failed)
    {
        m_failed = std::move(failed);
        if (!QFileInfo(file).isFile()) {
            fail(QCoreApplication::translate("SoundSeam", "Die Datei gibt es nicht."));
            return;
        }
        QMediaPlayer *player = mediaPlayer();
        if (!player->isAvailable()) {
            fail(QCoreApplication::translate("SoundSeam", "Es ist kein Medienspieler installiert."));
            return;
        }
        player->setMedia(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        player->play();
    }

    void stop()
    {
        m_failed = nullptr;
        if (m_player)
            m_player->stop();
    }

private:
    QMediaPlayer *mediaPlayer()
    {
        if (m_player)
            return m_player;
        // Lives as long as the application; the music ends with it.
        m_player = new QMediaPlayer(QCoreApplication::instance());
        m_player->setObjectName(QStringLiteral("musicPlayer"));
        QObject::connect(m_player.data(), qOverload<QMediaPlayer::Error>(&QMediaPlayer::error), m_player.data(),
            [this](QMediaPlayer::Error) { fail(m_player->errorString()); });
        QObject::connect(m_player.data(), &QMediaPlayer::mediaStatusChanged, m_player.data(),
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::InvalidMedia)
                    fail(m_player->errorString());
            });
        return m_player;
    }

    /** Tells the one who asked for the piece, once; the player may report a failure twice. */
    void fail(const QString &reason)
    {
        qCDebug(zelmoJudging) << "music cannot be played:" << reason;
        const std::function<void(const QString &)> failed = std::move(m_failed);
        m_failed = nullptr;
        if (m_player)
            m_player->stop();
        if (failed)
            failed(reason);
    }

    QPointer<QMediaPlayer> m_player;
    std::function<void(const QString &)> m_failed;
};

void request(const SoundRequest &sound)
{
    if (responderSlot()) {
        responderSlot()(sound);
        return;
    }
    switch (sound.kind) {
    case SoundRequest::Music:
        MusicPlayer::instance().play(sound.file, sound.failed);
        break;
    case SoundRequest::StopMusic:
        MusicPlayer::instance().stop();
        break;
    case SoundRequest::Sound:
        if (sound.isBeep())
            QApplication::beep();
        else
            QSound::play(sound.file);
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
