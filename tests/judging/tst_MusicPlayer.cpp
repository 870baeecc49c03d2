#include "ZelmoTest.h"

#include "judging/SoundSeam.h"

#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

/** Writes a few seconds of a test tone through GStreamer's encoder chain. */
bool makeTone(const QString &path, const QString &encoder)
{
    QStringList arguments { QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=200"),
        QStringLiteral("!"), QStringLiteral("audioconvert") };
    for (const QString &element : encoder.split(QLatin1Char(' ')))
        arguments << QStringLiteral("!") << element;
    arguments << QStringLiteral("!") << QStringLiteral("filesink") << QStringLiteral("location=") + path;
    QProcess process;
    process.start(QStringLiteral("gst-launch-1.0"), arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0 && QFile(path).size() > 0;
}

QMediaPlayer *musicPlayer()
{
    return QCoreApplication::instance()->findChild<QMediaPlayer *>(QStringLiteral("musicPlayer"));
}

} // namespace

/**
 * The routine music through the real media player, into GStreamer's fake
 * audio sink: nothing is heard, but the files are decoded as on a desktop.
 */
class TestMusicPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void tonesPlayAndStop_data();
    void tonesPlayAndStop();
    void unplayableFileIsToldOnce_data();
    void unplayableFileIsToldOnce();

private:
    QTemporaryDir m_dir;
    SoundSeam::Responder m_guard;
};

void TestMusicPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty(),
        "gst-launch-1.0 (gstreamer1.0-tools) makes the test tones");
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    m_guard = SoundSeam::responder();
    SoundSeam::setResponder({});
}

void TestMusicPlayer::cleanupTestCase()
{
    SoundSeam::setResponder(m_guard);
}

void TestMusicPlayer::cleanup()
{
    SoundSeam::stopMusic();
}

void TestMusicPlayer::tonesPlayAndStop_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoder");
    QTest::newRow("MP3") << QStringLiteral("kuer.mp3") << QStringLiteral("lamemp3enc");
    QTest::newRow("OGG") << QStringLiteral("kuer.ogg") << QStringLiteral("vorbisenc oggmux");
}

void TestMusicPlayer::tonesPlayAndStop()
{
    QFETCH(QString, file);
    QFETCH(QString, encoder);
    const QString path = m_dir.filePath(file);
    QVERIFY(makeTone(path, encoder));

    QStringList failures;
    SoundSeam::playMusic(path, [&failures](const QString &reason) { failures << reason; });
    QMediaPlayer *player = musicPlayer();
    QVERIFY(player);
    // The fake sink does not keep time: a short tone may be played to its end
    // before the test looks again, so the state is taken as the music starts.
    const QMediaPlayer::State started = player->state();
    QTRY_VERIFY2(player->position() > 0 || !failures.isEmpty(), qPrintable(failures.join(QLatin1Char('|'))));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('|'))));
    QCOMPARE(started, QMediaPlayer::PlayingState);

    SoundSeam::stopMusic();
    QCOMPARE(player->state(), QMediaPlayer::StoppedState);
    QVERIFY(failures.isEmpty());
}

void TestMusicPlayer::unplayableFileIsToldOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text named .mp3") << QStringLiteral("liste.mp3") << QByteArray("Startliste\n1;Anna\n");
    QTest::newRow("missing file") << QStringLiteral("fehlt.ogg") << QByteArray();
}

void TestMusicPlayer::unplayableFileIsToldOnce()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(file);
    if (!content.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    }

    int failures = 0;
    SoundSeam::playMusic(path, [&failures](const QString &) { ++failures; });
    QTRY_COMPARE(failures, 1);
    // Whatever else the player reports about the same file is not told again.
    QCoreApplication::processEvents();
    QCOMPARE(failures, 1);
}

ZELMO_TEST_MAIN(TestMusicPlayer)

#include "tst_MusicPlayer.moc"
