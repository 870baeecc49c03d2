#ifndef LOGOIMAGE_H
#define LOGOIMAGE_H

#include <QByteArray>
#include <QSize>

class QImage;
class QPixmap;

/**
 * A size-limited logo kept as PNG bytes. Every picture given to it is scaled
 * down to fit the maximum size (when one is set) and re-encoded as PNG, so a
 * stored logo never exceeds the limit whatever format it came in.
 */
class LogoImage
{
public:
    /** A negative width or height disables the limit. */
    explicit LogoImage(const QSize &maxSize = QSize(-1, -1));

    /** Scales the picture to fit the maximum size and keeps it as PNG; a null picture empties the logo. */
    bool setPixmap(const QPixmap &pixmap);
    bool setImage(const QImage &image);
    /**
     * Decodes any image format; bytes that are no picture, or a picture more
     * than 4096 pixels wide or high (refused before decoding), empty the logo
     * and give false.
     */
    bool setData(const QByteArray &bytes);
    /** Stores the limit and re-applies it to the current logo. */
    bool setMaxSize(const QSize &size);
    void clear() { png.clear(); }

    const QByteArray &data() const { return png; }
    QSize maximumSize() const { return maxSize; }
    bool isNull() const { return png.isEmpty(); }
    QImage image() const;
    QPixmap pixmap() const;

    QSize maxSize;
    QByteArray png;
};

#endif
