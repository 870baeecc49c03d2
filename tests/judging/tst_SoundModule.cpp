#include "ChildRun.h"
#include "ZelmoTest.h"

#include "MappedLibraries.h"
#include "db/ProgramModule.h"
#include "helper_ClockRun.h"
#include "judging/RoutineClock.h"
#include "judging/SoundSeam.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString soundModule = QStringLiteral("libzelmo_sound.so");
const QString multimedia = QStringLiteral("libQt5Multimedia.so");
/** Set in the environment of a child run, which alone runs the row named. */
const char *const kChildVariable = "ZELMO_SOUND_MODULE_CHILD";

/** A module built beside the program, as the build copies it beside this test. */
QByteArray builtModule(const char *name)
{
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(ProgramModule::fileName(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    void refusedModuleIsToldOnceAtTheFirstSound_data();
    void refusedModuleIsToldOnceAtTheFirstSound();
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
    // The first sound without its module tells it once (see refusedModuleIsToldOnceAtTheFirstSound), after it.
    RecordingResponder boxes;
    QStringList reasons;
    SoundSeam::playMusic(piece, [&reasons](const QString &reason) { reasons << reason; });
    SoundSeam::play(piece);
    QCoreApplication::sendPostedEvents();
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
    RecordingResponder boxes;
    QStringList reasons;
    SoundSeam::playMusic(piece, [&reasons](const QString &reason) { reasons << reason; });
    SoundSeam::play(piece);
    SoundSeam::stopMusic();
    QCoreApplication::sendPostedEvents();
    ProgramModule::setSearchFolders({});
    QCOMPARE(reasons,
        QStringList { QStringLiteral("Das Programmteil %1 lässt sich nicht laden: es ist beschädigt.").arg(path) });
    QVERIFY(!isMapped(soundModule));
    QVERIFY(!isMapped(multimedia));
}

void TestSoundModule::refusedModuleIsToldOnceAtTheFirstSound_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray sound = builtModule("sound");
    const QByteArray workbook = builtModule("workbook");
    QVERIFY(sound.size() > 100000 && workbook.size() > 100000);
    const QString refused = QStringLiteral("Das Programmteil %1 lässt sich nicht laden: %2");
    QTest::newRow("missing") << false << QByteArray()
                             << QStringLiteral("Das Programmteil libzelmo_sound.so fehlt neben dem Programm.");
    QTest::newRow("cut short") << true << sound.left(sound.size() / 2)
                               << refused.arg(QStringLiteral("%1"), QStringLiteral("es ist beschädigt."));
    QTest::newRow("another module") << true << workbook
                                    << refused.arg(QStringLiteral("%1"),
                                           QStringLiteral("es gehört nicht zu dieser Programmversion."));
}

void TestSoundModule::refusedModuleIsToldOnceAtTheFirstSound()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        // In a run of its own: the silence is told once a process.
        const QByteArray function
            = QByteArrayLiteral("refusedModuleIsToldOnceAtTheFirstSound:") + QTest::currentDataTag();
        const ChildRun child(kChildVariable, function.constData());
        QVERIFY(child.started);
        QVERIFY2(child.finished, qPrintable(child.output));
        QVERIFY2(
            child.exitStatus == QProcess::NormalExit && child.exitCode == 0, qPrintable(child.withoutDebugLines()));
        QVERIFY2(
            child.output.contains(QStringLiteral("PASS   : TestSoundModule::refusedModuleIsToldOnceAtTheFirstSound(%1)")
                                      .arg(QLatin1String(QTest::currentDataTag()))),
            qPrintable(child.output));
        return;
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(soundModule);
    if (present) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        reason = reason.arg(path);
    }
    ProgramModule::setSearchFolders({ folder.path() });

    // A routine counted up with the minute's tone from a sound file: five tones, the first at its first minute.
    ClockRun<RoutineClock> routine(true);
    routine.clock->setSoundChoice(true);
    routine.clock->setSoundOn(true);
    routine.clock->setUseSoundFile(true);
    routine.clock->setCountDown(false);
    QSignalSpy minutes(routine.clock.get(), &RoutineClock::minute);
    QSignalSpy stopped(routine.clock.get(), &RoutineClock::stopped);
    // Answered here, and the responders before it back at the end.
    RecordingResponder answers;
    QList<MessageRequest> boxes;
    MessageSeam::setResponder([&boxes, &routine](const MessageRequest &request) {
        boxes.append(request);
        // The clock runs on while the box waits.
        routine.run(1000);
        return MessageBox::Ok;
    });
    routine.start();
    routine.run(59 * 1000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes.size(), 0);
    routine.run(2 * 1000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QVERIFY2(boxes.last().text.startsWith(reason + QLatin1Char('\n')), qPrintable(boxes.last().text));

    // Judging goes on, each minute counted once, and no later tone tells it again.
    routine.run(250 * 1000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(firstInts(minutes), QList<int>({ 1, 2, 3, 4, 5 }));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(boxes.size(), 1);
    SoundSeam::play(QDir(folder.path()).filePath(QStringLiteral("0.wav")));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!isMapped(soundModule));
    QVERIFY(!isMapped(multimedia));
    ProgramModule::setSearchFolders({});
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
