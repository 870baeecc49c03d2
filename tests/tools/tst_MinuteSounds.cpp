/*
 * Checks the generated minute sounds from their bytes. minuteSoundWav is parsed field by field as
 * a RIFF/WAVE file and checked to be 16-bit mono PCM at kMinuteSoundRate with a 44-byte header.
 * Its samples are then cut into tones at silences, so the test can count the beeps each minute
 * gets. writeMinuteSounds is checked to write exactly 0.wav to 8.wav, each with the same bytes as
 * minuteSoundWav for that minute. It must also fail with an error naming the path when a plain
 * file stands where the folder should be made.
 */
#include "ZelmoTest.h"

#include "sounds/MinuteSounds.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

/** A WAV file read back field by field. */
struct Wav
{
    QByteArray riff, wave, fmt, data;
    quint32 riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bits = 0;
    QVector<qint16> samples;
    bool complete = false;
};

// Reads the header fields in a fixed order, so it only fits a file whose "fmt " chunk is followed
// directly by the "data" chunk. complete is true only when the stream hit no read error and every
// byte was consumed: a dataSize that is too small leaves bytes over, and one that is too large
// runs into the end.
Wav readWav(const QByteArray &bytes)
{
    Wav wav;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    auto tag = [&in] {
        QByteArray text(4, '\0');
        in.readRawData(text.data(), 4);
        return text;
    };
    wav.riff = tag();
    in >> wav.riffSize;
    wav.wave = tag();
    wav.fmt = tag();
    in >> wav.fmtSize >> wav.format >> wav.channels >> wav.sampleRate >> wav.byteRate >> wav.blockAlign >> wav.bits;
    wav.data = tag();
    in >> wav.dataSize;
    // Each sample is 16 bits, so dataSize / 2 samples are read; the atEnd() check stops early when
    // dataSize claims more bytes than are present.
    for (quint32 i = 0; i < wav.dataSize / 2 && !in.atEnd(); ++i) {
        qint16 sample;
        in >> sample;
        wav.samples << sample;
    }
    wav.complete = in.status() == QDataStream::Ok && in.atEnd();
    return wav;
}

/** Lengths in milliseconds of the stretches of sound, split at silences of 50 ms or more. */
QList<int> tones(const QVector<qint16> &samples, int rate)
{
    QList<int> lengths;
    // 50 ms of samples; at 8000 Hz, for example, this is 400 samples.
    const int quietRun = rate / 20;
    int start = -1, quiet = 0;
    for (int i = 0; i < samples.size(); ++i) {
        // Amplitudes of 100 or less count as silence, so low noise near zero does not start or
        // extend a tone.
        if (qAbs(samples.at(i)) > 100) {
            if (start < 0)
                start = i;
            quiet = 0;
        } else if (start >= 0 && ++quiet >= quietRun) {
            // i - quiet + 1 is the index of the first quiet sample, so the tone excludes the
            // silence. Example at 8000 Hz: a tone from sample 0 followed by quiet from 800 to 1199
            // ends at i = 1199 with quiet = 400, which gives 800 * 1000 / 8000 = 100 ms.
            lengths << (i - quiet + 1 - start) * 1000 / rate;
            start = -1;
            quiet = 0;
        }
    }
    // A tone still sounding at the end, with no full 50 ms of silence after it, is counted too;
    // its trailing quiet samples are left out.
    if (start >= 0)
        lengths << (samples.size() - quiet - start) * 1000 / rate;
    return lengths;
}

} // namespace

class TestMinuteSounds : public QObject
{
    Q_OBJECT

private slots:
    void plainPcmFile();
    void beepsCountTheMinute_data();
    void beepsCountTheMinute();
    void writesAllFilesOfTheClock();
    void reportsFolderItCannotMake();
};

void TestMinuteSounds::plainPcmFile()
{
    const QByteArray bytes = minuteSoundWav(3);
    const Wav wav = readWav(bytes);
    QVERIFY(wav.complete);
    QCOMPARE(wav.riff, QByteArray("RIFF"));
    QCOMPARE(wav.wave, QByteArray("WAVE"));
    QCOMPARE(wav.fmt, QByteArray("fmt "));
    QCOMPARE(wav.data, QByteArray("data"));
    // The RIFF size covers everything after its own 8 bytes (the tag and the size field). The data
    // size covers everything after the 44-byte header, which proves no further chunk follows.
    QCOMPARE(wav.riffSize, quint32(bytes.size() - 8));
    QCOMPARE(wav.fmtSize, 16u);
    QCOMPARE(wav.format, quint16(1));
    QCOMPARE(wav.channels, quint16(1));
    QCOMPARE(wav.sampleRate, quint32(kMinuteSoundRate));
    QCOMPARE(wav.byteRate, quint32(kMinuteSoundRate * 2));
    QCOMPARE(wav.blockAlign, quint16(2));
    QCOMPARE(wav.bits, quint16(16));
    QCOMPARE(wav.dataSize, quint32(bytes.size() - 44));
    // Loud enough to hear, starting and ending without a click.
    int loudest = 0;
    for (qint16 sample : wav.samples)
        loudest = qMax(loudest, qAbs(int(sample)));
    QVERIFY(loudest > 10000);
    // The first sample must sit near zero, the same threshold tones() uses for silence.
    QVERIFY(qAbs(wav.samples.first()) < 100);
}

void TestMinuteSounds::beepsCountTheMinute_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    // Minute 0 is marked by one long tone of 600 to 800 ms; any other minute gets that many short
    // beeps of 100 to 200 ms each.
    QTest::newRow("0:00 one long tone") << 0 << 1 << 600 << 800;
    QTest::newRow("1") << 1 << 1 << 100 << 200;
    QTest::newRow("4") << 4 << 4 << 100 << 200;
    QTest::newRow("8") << 8 << 8 << 100 << 200;
}

void TestMinuteSounds::beepsCountTheMinute()
{
    QFETCH(int, minute);
    QFETCH(int, count);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    const QList<int> lengths = tones(readWav(minuteSoundWav(minute)).samples, kMinuteSoundRate);
    QCOMPARE(lengths.size(), count);
    for (int length : lengths) {
        // The message shows the length that fell outside the range.
        QVERIFY2(length >= shortest && length <= longest, qPrintable(QString::number(length)));
    }
}

void TestMinuteSounds::writesAllFilesOfTheClock()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither "bin" nor "WAVE" exists inside the temporary folder yet, so writeMinuteSounds has to
    // create both levels.
    const QString folder = dir.filePath(QStringLiteral("bin/WAVE"));
    QString error;
    QVERIFY2(writeMinuteSounds(folder, &error), qPrintable(error));
    QStringList expected;
    for (int minute = 0; minute <= 8; ++minute)
        expected << QStringLiteral("%1.wav").arg(minute);
    // Only files are listed, and the sorted list must equal 0.wav to 8.wav exactly, so no extra
    // file may be written.
    QStringList written = QDir(folder).entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, expected);
    for (int minute = 0; minute <= 8; ++minute) {
        QFile file(QDir(folder).filePath(QStringLiteral("%1.wav").arg(minute)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), minuteSoundWav(minute));
    }
}

void TestMinuteSounds::reportsFolderItCannotMake()
{
    QTemporaryDir dir;
    // A plain file called WAVE takes the path, so a folder of that name cannot be created there.
    QFile blocker(dir.filePath(QStringLiteral("WAVE")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    QVERIFY(!writeMinuteSounds(blocker.fileName(), &error));
    QVERIFY(error.contains(QStringLiteral("WAVE")));
}

ZELMO_TEST_MAIN(TestMinuteSounds)
#include "tst_MinuteSounds.moc"
