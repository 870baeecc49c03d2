/*
 * Builds the routine clock's minute sounds as WAV data in memory and writes them out. appendTone
 * and appendSilence fill one shared vector of 16-bit samples, minuteSoundWav wraps that vector in
 * a RIFF header, and writeMinuteSounds stores one file per minute from 0 to kMinuteSoundLast.
 */
#include "sounds/MinuteSounds.h"

#include <QDataStream>
#include <QDir>
#include <QSaveFile>
#include <QVector>

#include <cmath>

namespace {

const int kToneHz = 1000;
const int kBeepMs = 150;
const int kGapMs = 150;
const int kLongToneMs = 700;
/** Fade at both ends of a tone, so it starts and ends without a click. */
const int kFadeMs = 8;
const double kAmplitude = 0.5 * 32767;

int samplesOf(int ms)
{
    // Integer division truncates: 150 ms gives 22050 * 150 / 1000 = 3307 samples, and the 8 ms
    // fade gives 176.
    return kMinuteSoundRate * ms / 1000;
}

void appendTone(QVector<qint16> &samples, int ms)
{
    const int count = samplesOf(ms);
    const int fade = samplesOf(kFadeMs);
    for (int i = 0; i < count; ++i) {
        double gain = 1.0;
        // The gain ramps linearly up over the first fade samples and down over the last ones.
        if (i < fade)
            gain = double(i) / fade;
        else if (count - 1 - i < fade)
            gain = double(count - 1 - i) / fade;
        const double phase = 2 * M_PI * kToneHz * i / kMinuteSoundRate;
        samples.append(static_cast<qint16>(std::lround(kAmplitude * gain * std::sin(phase))));
    }
}

void appendSilence(QVector<qint16> &samples, int ms)
{
    samples.insert(samples.size(), samplesOf(ms), 0);
}

} // namespace

QByteArray minuteSoundWav(int minute)
{
    QVector<qint16> samples;
    // Zero or negative minutes give the single long tone.
    if (minute <= 0) {
        appendTone(samples, kLongToneMs);
    } else {
        for (int i = 0; i < minute; ++i) {
            appendTone(samples, kBeepMs);
            appendSilence(samples, kGapMs);
        }
    }

    const quint32 dataBytes = quint32(samples.size()) * 2;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the sample data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVE", 4);
    out.writeRawData("fmt ", 4);
    // The fmt chunk is 16 bytes: PCM (1), one channel, the rate, the byte rate (rate * 2), a block
    // align of 2 and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kMinuteSoundRate) << quint32(kMinuteSoundRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qint16 sample : samples)
        out << sample;
    return wav;
}

bool writeMinuteSounds(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    for (int minute = 0; minute <= kMinuteSoundLast; ++minute) {
        QSaveFile file(QDir(folder).filePath(QStringLiteral("%1.wav").arg(minute)));
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
        // intact.
        if (!file.open(QIODevice::WriteOnly) || file.write(minuteSoundWav(minute)) < 0 || !file.commit()) {
            *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    return true;
}
