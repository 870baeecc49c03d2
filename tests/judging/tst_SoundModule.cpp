#include "ZelmoTest.h"

#include "MappedLibraries.h"
#include "db/ProgramModule.h"
#include "judging/SoundSeam.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString soundModule = QStringLiteral("libzelmo_sound.so");
const QString multimedia = QStringLiteral("libQt5Multimedia.so");

} // namespace

/**
 * The sounds come from the sound module, loaded at the first sound: before
 * it neither the module nor Qt Multimedia is in the process (this test links
 * neither), and a missing or broken module is told in German as the reason a
 * piece cannot be played. The functions run in this order: the module is loaded
 * once in a process.
 */
class TestSoundModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void missingModuleIsTheReasonTold();
    void brokenModuleIsTheReasonTold();
    void stoppingAndMissingFilesLoadNothing();
    void firstPieceLoadsTheModule();

private:
    /** A file that is no music, named as one. */
    QString junkPiece();

    QTemporaryDir m_dir;
    QTemporaryDir m_empty;
    SoundSeam::Responder m_guard;
};

void TestSoundModule::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_empty.isValid());
    // The player decodes into GStreamer's fake sink: nothing is heard.
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    m_guard = SoundSeam::responder();
    SoundSeam::setResponder({});
    QVERIFY(!isMapped(soundModule));
    QVERIFY(!isMapped(multimedia));
}

void TestSoundModule::cleanupTestCase()
{
    SoundSeam::stopMusic();
    SoundSeam::setResponder(m_guard);
    ProgramModule::setSearchFolders({});
}

QString TestSoundModule::junkPiece()
{
    const QString path = m_dir.filePath(QStringLiteral("kuer.mp3"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("Startliste\n1;Anna\n") <= 0)
        return QString();
    return path;
}

void TestSoundModule::missingModuleIsTheReasonTold()
{
    const QString piece = junkPiece();
    QVERIFY(!piece.isEmpty());
    ProgramModule::setSearchFolders({ m_empty.path() });
    QStringList reasons;
    SoundSeam::playMusic(piece, [&reasons](const QString &reason) { reasons << reason; });
    SoundSeam::play(piece);
    ProgramModule::setSearchFolders({});
    QCOMPARE(reasons, QStringList { QStringLiteral("Das Programmteil libzelmo_sound.so fehlt neben dem Programm.") });
    QVERIFY(!isMapped(soundModule));
    QVERIFY(!isMapped(multimedia));
}

void TestSoundModule::brokenModuleIsTheReasonTold()
{
    const QString piece = junkPiece();
    QVERIFY(!piece.isEmpty());
    // Cut short as a broken copy leaves it: the loader would map it and die at its first page past the end.
    QFile built(QDir(QCoreApplication::applicationDirPath()).filePath(soundModule));
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray half = built.read(built.size() / 2);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(soundModule);
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(half) == half.size());
    cut.close();

    ProgramModule::setSearchFolders({ folder.path() });
    QStringList reasons;
    SoundSeam::playMusic(piece, [&reasons](const QString &reason) { reasons << reason; });
    SoundSeam::play(piece);
    SoundSeam::stopMusic();
    ProgramModule::setSearchFolders({});
    QCOMPARE(reasons,
        QStringList { QStringLiteral("Das Programmteil %1 lässt sich nicht laden: es ist beschädigt.").arg(path) });
    QVERIFY(!isMapped(soundModule));
    QVERIFY(!isMapped(multimedia));
}

void TestSoundModule::stoppingAndMissingFilesLoadNothing()
{
    SoundSeam::stopMusic();
    QStringList reasons;
    SoundSeam::playMusic(
        m_dir.filePath(QStringLiteral("fehlt.ogg")), [&reasons](const QString &reason) { reasons << reason; });
    QCOMPARE(reasons, QStringList { QStringLiteral("Die Datei gibt es nicht.") });
    QVERIFY(!ProgramModule::isLoaded("sound"));
    QVERIFY(!isMapped(soundModule));
    QVERIFY(!isMapped(multimedia));
}

void TestSoundModule::firstPieceLoadsTheModule()
{
    const QString piece = junkPiece();
    QVERIFY(!piece.isEmpty());
    QVERIFY(!isMapped(soundModule));
    QStringList reasons;
    SoundSeam::playMusic(piece, [&reasons](const QString &reason) { reasons << reason; });
    QVERIFY(ProgramModule::isLoaded("sound"));
    QVERIFY(isMapped(soundModule));
    QVERIFY(isMapped(multimedia));
    // The module's player is the real one: it finds the file unplayable and tells it once.
    QTRY_COMPARE(reasons.size(), 1);
    QVERIFY(!reasons.first().contains(QStringLiteral("Programmteil")));
}

ZELMO_TEST_MAIN(TestSoundModule)

#include "tst_SoundModule.moc"
