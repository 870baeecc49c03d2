#ifndef LOGOINPUT_H
#define LOGOINPUT_H

#include <QByteArray>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QLabel;
class QMimeData;

/**
 * The input of a club's logo: a small preview of the picture, which takes a
 * new one by drag and drop (image data, an image file, a text naming one, or
 * raw image bytes), from the file dialog (a click on the preview) or from the
 * clipboard, and gives it out by copying or dragging it away as PNG. Pictures
 * larger than the maximum size are scaled down as they come in; every change
 * is announced once by logoChanged.
 */
class LogoInput : public QWidget
{
    Q_OBJECT

public:
    /** With buttons, a folder button (file dialog) and a delete button follow the preview. */
    LogoInput(QWidget *parent, const QSize &previewSize, bool withButtons);
    ~LogoInput() override;

    /** The largest picture kept unscaled; a negative side means no limit. The current picture stays. */
    void setMaxSize(const QSize &size);
    /** Takes the picture (a null one removes the logo), scaled to the maximum; always announces it. */
    void setPixmap(const QPixmap &picture);
    /** Decodes the bytes (any format); bytes that give no picture remove the logo. */
    void setData(const QByteArray &bytes);
    /** The picture in that format; empty without a logo. */
    QByteArray logoData(const char *format = "PNG") const;

    const QPixmap &currentPixmap() const { return pixmap; }
    QSize maximumLogoSize() const { return maxSize; }

    /**
     * The picture that the bytes or the file hold; a null one when they hold
     * none, or one larger than 4096 pixels a side (refused before decoding).
     */
    static QPixmap pictureFromData(const QByteArray &bytes);
    static QPixmap pictureFromFile(const QString &path);

signals:
    void logoChanged(QPixmap pixmap);

public slots:
    void removeLogo();
    /** The file dialog: a picture chosen replaces the logo; a cancel or a file without picture keeps it. */
    void loadLogo();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void drawPreview();
    bool overPreview(const QPoint &pos) const;
    /** The picture a drop carries, in the order image, file URL, text naming a file, image bytes. */
    QPixmap pictureFromDrop(const QMimeData *data) const;

    QSize previewSize;
    QSize maxSize;
    QPixmap pixmap;
    QLabel *preview;
    QPoint dragStart;
};

#endif
