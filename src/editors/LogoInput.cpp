/*
 * Edits a logo picture shown in a fixed-size preview label. A picture arrives through the file
 * dialog, a click on the preview, the clipboard menu or a drop, and every path ends in setPixmap.
 * setPixmap shrinks the picture to maxSize when needed, redraws the preview and emits logoChanged.
 * Each decode goes through readPicture, which refuses a picture whose declared size exceeds the
 * limit before decoding it. logoData turns the held picture back into bytes, and a drag from the
 * preview carries them as PNG.
 */
#include "editors/LogoInput.h"

#include "db/BaseText.h"
#include "editors/EditorsLog.h"
#include "widgets/ChooserSeam.h"
#include "widgets/IconTable.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

// Pictures come from files and drops of others: a few bytes may declare a
// picture whose decoding would take gigabytes. No logo needs more than this.
constexpr int MaxDecodedSide = 4096;

QPixmap readPicture(QImageReader &reader)
{
    // The reader takes the size from the picture's header without decoding the pixels, so an
    // oversized picture is refused before any large allocation.
    const QSize size = reader.size();
    if (size.width() > MaxDecodedSide || size.height() > MaxDecodedSide) {
        qCWarning(zelmoEditors, "LogoInput: picture of %d x %d pixels refused", size.width(), size.height());
        return QPixmap();
    }
    return QPixmap::fromImage(reader.read());
}

/** The existing regular file that a path names after trimming; empty for none. */
QString existingFile(const QString &path)
{
    // Spaces around a dropped or pasted path are removed first; a directory or a missing path
    // gives an empty result.
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QFileInfo info(trimmed);
    return info.exists() && info.isFile() ? info.absoluteFilePath() : QString();
}

QImage imageOf(const QVariant &data)
{
    if (data.canConvert<QImage>())
        return data.value<QImage>();
    return QImage();
}

} // namespace

LogoInput::LogoInput(QWidget *parent, const QSize &previewSize, bool withButtons)
    : QWidget(parent), previewSize(previewSize), maxSize(-1, -1), preview(new QLabel(this)), dragStart(0, 0)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    preview->setObjectName(QStringLiteral("preview"));
    QPalette palette = preview->palette();
    const QColor light(QStringLiteral("#FEFEFE"));
    for (QPalette::ColorRole role : { QPalette::Button, QPalette::Window, QPalette::Base })
        palette.setBrush(role, QBrush(light, Qt::SolidPattern));
    preview->setPalette(palette);
    preview->setAutoFillBackground(true);
    preview->setFocusPolicy(Qt::NoFocus);
    preview->setFrameShape(QFrame::Panel);
    preview->setLineWidth(1);
    preview->setAlignment(Qt::AlignCenter);
    preview->setToolTip(tr("Bild per Drag&Drop oder über das Contextmenü einfügen"));
    layout->addWidget(preview);
    // The preview keeps this size; a picture is scaled into it only for display.
    preview->setFixedSize(previewSize);
    drawPreview();

    if (withButtons) {
        layout->addStretch(10);
        auto *folder = new QPushButton(this);
        folder->setObjectName(QStringLiteral("loadLogo"));
        folder->setIcon(getIcon(55));
        folder->setToolTip(tr("Öffnet Dialog zur Dateiauswahl"));
        connect(folder, &QPushButton::clicked, this, &LogoInput::loadLogo);
        layout->addWidget(folder);
        auto *remove = new QPushButton(this);
        remove->setObjectName(QStringLiteral("removeLogo"));
        remove->setIcon(getIcon(5));
        remove->setToolTip(tr("Löscht as Logo"));
        connect(remove, &QPushButton::clicked, this, &LogoInput::removeLogo);
        layout->addWidget(remove);
    }
    setAcceptDrops(true);
}

LogoInput::~LogoInput() = default;

void LogoInput::setMaxSize(const QSize &size)
{
    maxSize = size;
    drawPreview();
}

void LogoInput::setPixmap(const QPixmap &picture)
{
    pixmap = picture;
    // The picture is scaled only when a limit is set and the picture exceeds it, keeping its
    // aspect: 800 x 400 with a limit of 200 x 200 becomes 200 x 100.
    if (!pixmap.isNull() && maxSize.width() >= 0 && maxSize.height() >= 0
        && (pixmap.width() > maxSize.width() || pixmap.height() > maxSize.height()))
        pixmap = picture.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    drawPreview();
    // Emitted on every call, also for an empty picture, so listeners see a removal too.
    emit logoChanged(pixmap);
}

void LogoInput::setData(const QByteArray &bytes)
{
    setPixmap(pictureFromData(bytes));
}

QByteArray LogoInput::logoData(const char *format) const
{
    QByteArray bytes;
    // No picture gives empty bytes; without a format the picture is saved as PNG.
    if (pixmap.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, format ? format : "PNG");
    return bytes;
}

QPixmap LogoInput::pictureFromData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QPixmap();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readPicture(reader);
}

QPixmap LogoInput::pictureFromFile(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    // A file path goes through the same size check as bytes.
    QImageReader reader(path);
    return readPicture(reader);
}

void LogoInput::removeLogo()
{
    setPixmap(QPixmap());
}

void LogoInput::loadLogo()
{
    const QString file
        = ChooserSeam::openFileName(this, tr("Open File"), QDir::currentPath(), tr("Images (*.png *.xpm *.jpg *.gif)"));
    if (file.isEmpty())
        return;
    // A file that holds no picture must not cost the user the logo they had.
    const QPixmap picture = pictureFromFile(file);
    if (picture.isNull()) {
        qCDebug(zelmoEditors) << "LogoInput: no picture in" << file;
        return;
    }
    setPixmap(picture);
}

void LogoInput::drawPreview()
{
    if (pixmap.isNull()) {
        preview->setPixmap(QPixmap());
        QString text = QStringLiteral("LOGO");
        // Without a picture the preview shows a placeholder, with the limit under it when one is
        // set, for example "LOGO" and "200x200".
        if (maxSize.width() >= 0 && maxSize.height() >= 0)
            text += QString::asprintf("\n%dx%d", maxSize.width(), maxSize.height());
        preview->setText(text);
        return;
    }
    preview->setText(QString());
    // Only the shown copy is scaled, quickly; the held picture keeps its size.
    preview->setPixmap(pixmap.scaled(previewSize, Qt::KeepAspectRatio, Qt::FastTransformation));
}

bool LogoInput::overPreview(const QPoint &pos) const
{
    return preview->geometry().contains(pos);
}

void LogoInput::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on the preview arms a drag; any other press resets dragStart to (0, 0),
    // which isNull() reads as unarmed.
    if (event->button() == Qt::LeftButton && overPreview(event->pos()))
        dragStart = event->pos();
    else
        dragStart = QPoint(0, 0);
    QWidget::mousePressEvent(event);
}

void LogoInput::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || dragStart.isNull()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A move shorter than the platform's drag distance still counts as a click and is passed on.
    if ((event->pos() - dragStart).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The drag carries the logo as PNG bytes; QDrag takes ownership of the mime data, and exec()
    // returns only when the drag ends.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), logoData("PNG"));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    // Disarmed after the drag, so a later release is not taken for a click.
    dragStart = QPoint(0, 0);
    event->accept();
}

void LogoInput::mouseReleaseEvent(QMouseEvent *event)
{
    // A press on the preview that is released without a drag counts as a click and opens the file
    // dialog.
    if (dragStart.isNull()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragStart = QPoint(0, 0);
    loadLogo();
    event->accept();
}

void LogoInput::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu opens only over the preview.
    if (!overPreview(event->pos()))
        return;
    QClipboard *clipboard = QApplication::clipboard();
    const QMimeData *offered = clipboard->mimeData(QClipboard::Clipboard);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("logoMenu"));
    QAction *copy = menu.addAction(getIcon(1), baseText(69));
    copy->setData(1);
    copy->setEnabled(!pixmap.isNull());
    QAction *paste = menu.addAction(getIcon(2), baseText(71));
    paste->setData(2);
    // Paste is offered only while the clipboard holds an image; Remove is offered only while there
    // is a logo.
    paste->setEnabled(offered && offered->hasImage());
    QAction *remove = nullptr;
    if (!pixmap.isNull()) {
        remove = menu.addAction(getIcon(5), baseText(67));
        remove->setData(3);
    }
    QAction *chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    if (chosen == copy) {
        clipboard->setPixmap(pixmap, QClipboard::Clipboard);
    } else if (chosen == paste) {
        // The clipboard is read again after the menu closes; if it no longer holds an image, the
        // result is an empty picture, which clears the logo.
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        setPixmap(QPixmap::fromImage(data ? imageOf(data->imageData()) : QImage()));
    } else if (chosen == remove) {
        removeLogo();
    }
}

void LogoInput::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    bool welcome = false;
    // The tests run in order: the first URL naming an existing file, then the text read as a file
    // URL, then image data, then any format whose name contains "image". The first one that holds
    // admits the drag.
    if (data->hasUrls() && !existingFile(data->urls().first().toLocalFile()).isEmpty())
        welcome = true;
    else if (data->hasText() && !existingFile(QUrl(data->text()).toLocalFile()).isEmpty())
        welcome = true;
    else if (data->hasImage())
        welcome = true;
    else if (data->formats().join(QLatin1Char(';')).contains(QLatin1String("image"), Qt::CaseInsensitive))
        welcome = true;
    if (welcome)
        event->acceptProposedAction();
    else
        event->ignore();
}

void LogoInput::dragMoveEvent(QDragMoveEvent *event)
{
    // While it moves, the drag is accepted only over the preview, so a drop elsewhere on the
    // widget is refused.
    if (overPreview(event->pos()))
        event->acceptProposedAction();
    else
        event->ignore();
}

QPixmap LogoInput::pictureFromDrop(const QMimeData *data) const
{
    // The sources are tried in turn, and each empty result falls through to the next: image data,
    // the first URL's file, the text as a file URL, then the raw bytes of each format naming
    // "image".
    if (data->hasImage()) {
        const QImage image = imageOf(data->imageData());
        qCDebug(zelmoEditors) << "image rect:" << image.rect();
        const QPixmap picture = QPixmap::fromImage(image);
        if (!picture.isNull())
            return picture;
    }
    if (data->hasUrls()) {
        const QString path = data->urls().first().toLocalFile().trimmed();
        if (!path.isEmpty()) {
            const QPixmap picture = pictureFromFile(QFileInfo(path).absoluteFilePath());
            if (!picture.isNull())
                return picture;
        }
    }
    if (data->hasText()) {
        // Unlike a URL path, the text's path is not trimmed; only the pair "\r\n" is removed from
        // it.
        const QString path = QUrl(data->text()).toLocalFile().remove(QStringLiteral("\r\n"));
        if (!path.isEmpty()) {
            const QPixmap picture = pictureFromFile(QFileInfo(path).absoluteFilePath());
            if (!picture.isNull())
                return picture;
        }
    }
    for (const QString &format : data->formats()) {
        if (!format.contains(QLatin1String("image"), Qt::CaseInsensitive))
            continue;
        // Raw bytes also go through readPicture, so the size limit holds here as well.
        const QPixmap picture = pictureFromData(data->data(format));
        if (!picture.isNull())
            return picture;
    }
    return QPixmap();
}

void LogoInput::dropEvent(QDropEvent *event)
{
    const QPixmap picture = pictureFromDrop(event->mimeData());
    // A drop that yields no picture is refused and keeps the current logo.
    if (picture.isNull()) {
        event->ignore();
        return;
    }
    setPixmap(picture);
    event->acceptProposedAction();
}
