#include "db/LogoImage.h"

#include "db/DbLog.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace {

// Logos come from files of others: a few bytes may declare a picture whose
// decoding would take gigabytes. None that is kept needs more than this.
constexpr int MaxDecodedSide = 4096;

} // namespace

LogoImage::LogoImage(const QSize &maxSize) : maxSize(maxSize)
{ }

bool LogoImage::setPixmap(const QPixmap &pixmap)
{
    return setImage(pixmap.toImage());
}

bool LogoImage::setImage(const QImage &image)
{
    if (image.isNull()) {
        png.clear();
        return false;
    }
    // Only shrink: a small logo keeps its size and is just re-encoded.
    QImage scaled = image;
    if (maxSize.width() >= 0 && maxSize.height() >= 0
        && (image.width() > maxSize.width() || image.height() > maxSize.height()))
        scaled = image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG")) {
        png.clear();
        return false;
    }
    png = bytes;
    return true;
}

bool LogoImage::setData(const QByteArray &bytes)
{
    // The format is detected from the data, so stored logos of any format can be read.
    QImage image;
    if (!bytes.isEmpty()) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.width() > MaxDecodedSide || size.height() > MaxDecodedSide) {
            qCWarning(zelmoDb, "LogoImage: picture of %d x %d pixels refused", size.width(), size.height());
            png.clear();
            return false;
        }
        image = reader.read();
    }
    return setImage(image);
}

bool LogoImage::setMaxSize(const QSize &size)
{
    maxSize = size;
    // Decoding the current bytes again applies the new limit to the stored picture.
    const QByteArray current = png;
    return setData(current);
}

QImage LogoImage::image() const
{
    QImage image;
    if (!png.isEmpty())
        image.loadFromData(png, "PNG");
    return image;
}

QPixmap LogoImage::pixmap() const
{
    return QPixmap::fromImage(image());
}
