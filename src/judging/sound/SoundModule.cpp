// The sound module: the routine clock's signals and the routine music through
// Qt Multimedia, loaded at the first sound (see SoundPlayer.h).

#include "db/ModuleEntry.h"
#include "judging/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QSound>
#include <QUrl>

namespace {

/** The one media player of the routine music, and whom to tell when its piece fails. */
class MultimediaPlayer : public SoundPlayer
{
public:
    void playSound(const QString &file) override { QSound::play(file); }

    void playMusic(const QString &file, std::function<void(const QString &)> failed) override
    {
        m_failed = std::move(failed);
        QMediaPlayer *player = mediaPlayer();
        if (!player->isAvailable()) {
            fail(QCoreApplication::translate("SoundSeam", "Es ist kein Medienspieler installiert."));
            return;
        }
        player->setMedia(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        player->play();
    }

    void stopMusic() override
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

} // namespace

extern "C" Q_DECL_EXPORT const ModuleEntry *zelmoModuleEntry()
{
    // Never freed: the module stays loaded until the process ends.
    static const ModuleEntry entry = ModuleEntry::of<SoundPlayer>(new MultimediaPlayer);
    return &entry;
}
