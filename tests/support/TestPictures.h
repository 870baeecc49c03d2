#ifndef TESTPICTURES_H
#define TESTPICTURES_H

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

/** A plain picture of that size in one colour, as PNG file bytes. */
inline QByteArray pngOfSize(int width, int height, const QColor &color = Qt::darkRed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/**
 * A PNG file that declares a picture of the given size but holds almost no
 * picture data: a few bytes that would make a decoder allocate the whole
 * picture. Built by hand, since a real picture of such a size cannot be.
 */
inline QByteArray pngDeclaringSize(quint32 width, quint32 height)
{
    auto crc32 = [](const QByteArray &bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    auto chunk = [&crc32](const QByteArray &type, const QByteArray &data) {
        QByteArray length(4, '\0');
        qToBigEndian(quint32(data.size()), length.data());
        QByteArray crc(4, '\0');
        qToBigEndian(crc32(type + data), crc.data());
        return length + type + data + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
        + chunk("IDAT", qCompress(QByteArray(4, '\0'), 9).mid(4)) + chunk("IEND", QByteArray());
}

#endif
