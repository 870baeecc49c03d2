/*
 * Tests the logo input: a preview label, with load and remove buttons when they are asked for. It
 * takes a picture from setPixmap, raw bytes, a file dialog, a drop or the clipboard, scales it
 * down to fit the maximum size and announces it through logoChanged. The helpers in the anonymous
 * namespace act like the desktop: dropOnto sends the enter, move and drop events of a real drag,
 * and useContextMenu picks a popup entry while the menu runs. Before each test, init builds a
 * fresh input with a 300x300 maximum and clears the clipboard, so no test depends on another's
 * logo or clipboard. File dialogs are answered by a RecordingChooser, whose fileRequests record
 * each request.
 */
#include "ZelmoTest.h"

#include "TestPictures.h"
#include "editors/LogoInput.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// Builds a single solid colour, so the centre pixel that logoColour reads tells which source a
// logo came from.
QImage picture(int width, int height, const QColor &colour = Qt::darkRed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/** The colour in the middle of the input's logo. */
QColor logoColour(const LogoInput &input)
{
    // One pixel is enough because every test picture is a single solid colour, which scaling
    // leaves unchanged in the middle.
    const QImage image = input.currentPixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QPoint previewCentre(LogoInput &input)
{
    // The point is in the input's own coordinates, because the preview is its child and the events
    // below are sent to the input.
    return input.findChild<QLabel *>(QStringLiteral("preview"))->geometry().center();
}

// Keeps acceptance of the enter and of the drop apart, so a test can tell data refused on sight
// from data refused only when dropped.
struct DropResult
{
    bool entered = false;
    bool dropped = false;
};

/** Drags the data over the preview and drops it, as the desktop would: enter, move, drop. */
DropResult dropOnto(LogoInput &input, const QMimeData &data)
{
    DropResult result;
    const QPoint at = previewCentre(input);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // A real drag sends moves and a drop only after the enter was accepted, so a refused enter
    // returns early and dropped stays false.
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&input, &enter);
    result.entered = enter.isAccepted();
    if (!result.entered)
        return result;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&input, &move);
    // The drop event takes a QPointF position, unlike the enter and move events, which take the
    // QPoint.
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&input, &drop);
    // Acceptance of the drop tells whether the input took the data as its new logo; damaged or
    // oversized bytes are expected to leave it false.
    result.dropped = drop.isAccepted();
    return result;
}

/** One entry of a popup menu as the user sees it. */
struct MenuEntry
{
    QString text;
    bool enabled;
};

/**
 * Opens the input's context menu at the point and chooses the entry with that
 * text (an empty text closes the menu). Returns the entries offered.
 */
QList<MenuEntry> useContextMenu(LogoInput &input, const QPoint &at, const QString &choice)
{
    QList<MenuEntry> offered;
    // Polls for the popup while the menu's own loop runs; stopped when the menu is gone.
    QTimer poll;
    // With a zero interval, the timer fires on every pass of whichever event loop is running,
    // including the loop the popup menu runs while sendEvent is still inside it.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopping before choosing makes the handler act at most once per menu, even though
        // closing the menu runs the loop again.
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // Every entry is recorded with its enabled state before any choice, so a caller
            // passing an empty choice still learns what was offered.
            offered << MenuEntry { action->text(), action->isEnabled() };
            if (action->text() == choice)
                chosen = action;
        }
        if (chosen) {
            // Making the entry active and pressing Return triggers it as a keyboard user would,
            // and the menu closes.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    // The timer must already run when the event is sent, since a menu with its own loop keeps
    // sendEvent from returning until it closes. If no menu opens, no popup is ever found and
    // offered comes back empty.
    poll.start();
    // The global position is mapped from the local point, so the event looks like a right click at
    // that spot.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, input.mapToGlobal(at));
    QApplication::sendEvent(&input, &event);
    return offered;
}

} // namespace

class TestLogoInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyPreviewText_data();
    void emptyPreviewText();
    void picturesComeInScaled_data();
    void picturesComeInScaled();
    void newMaximumKeepsThePicture();
    void removeAnnouncesNoLogo();
    void dropTakesTheFirstPicture_data();
    void dropTakesTheFirstPicture();
    void dragEnter_data();
    void dragEnter();
    void damagedOrHugeBytesKeepTheLogo_data();
    void damagedOrHugeBytesKeepTheLogo();
    void fileDialog_data();
    void fileDialog();
    void clickOpensTheDialog_data();
    void clickOpensTheDialog();
    void pressAndMoveDragsTheLogoOut();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void copyAndPaste();
    void logoDataIsPng();

private:
    // Kept behind a pointer so init can build a new input for each test and cleanup can destroy it
    // before the next one.
    std::unique_ptr<LogoInput> m_input;
    // One folder for the whole test object: files written by different tests share it, and a later
    // write with the same name replaces the earlier file.
    QTemporaryDir m_dir;

    // Returns the path of the written file, or an empty string if the file cannot be opened or not
    // all bytes are written; tests check for the empty string where the file must exist.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
};

void TestLogoInput::init()
{
    QVERIFY(m_dir.isValid());
    // With true, the input has the loadLogo and removeLogo buttons the tests click;
    // emptyPreviewText passes false and finds no button.
    m_input = std::make_unique<LogoInput>(nullptr, QSize(75, 75), true);
    // Every scaling expectation below is measured against 300x300, and the empty preview shows
    // this size in its text.
    m_input->setMaxSize(QSize(300, 300));
    m_input->resize(200, 80);
    // Clearing the clipboard stops an image left by one test from enabling Paste in the next.
    QApplication::clipboard()->clear();
}

void TestLogoInput::cleanup()
{
    m_input.reset();
}

void TestLogoInput::emptyPreviewText_data()
{
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QString>("text");
    // The empty preview names the maximum only when both sides are limited; a -1 on either side
    // leaves just LOGO.
    QTest::newRow("club logo size") << QSize(300, 300) << QStringLiteral("LOGO\n300x300");
    QTest::newRow("no maximum") << QSize(-1, -1) << QStringLiteral("LOGO");
    QTest::newRow("one side unlimited") << QSize(300, -1) << QStringLiteral("LOGO");
}

void TestLogoInput::emptyPreviewText()
{
    QFETCH(QSize, maximum);
    QFETCH(QString, text);
    LogoInput input(nullptr, QSize(75, 75), false);
    input.setMaxSize(maximum);
    auto *preview = input.findChild<QLabel *>(QStringLiteral("preview"));
    QCOMPARE(preview->text(), text);
    // The preview takes the size passed to the constructor, not the maximum.
    QCOMPARE(preview->size(), QSize(75, 75));
    QVERIFY(!input.findChild<QPushButton *>());

    // A picture replaces the text, and removing it brings the text back.
    input.setPixmap(QPixmap::fromImage(picture(50, 50)));
    QCOMPARE(preview->text(), QString());
    QVERIFY(!preview->pixmap(Qt::ReturnByValue).isNull());
    input.removeLogo();
    QCOMPARE(preview->text(), text);
}

void TestLogoInput::picturesComeInScaled_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("kept");
    // Each way a picture can arrive runs twice. 600x300 exceeds the 300x300 maximum and is halved
    // to 300x150, keeping the aspect ratio. 200x100 fits and is kept unchanged.
    const QStringList paths { "setPixmap", "setData", "file dialog", "folder button", "dropped image", "dropped file",
        "dropped text", "dropped bytes", "paste" };
    for (const QString &path : paths) {
        QTest::newRow(qPrintable(path + " 600x300")) << path << QSize(600, 300) << QSize(300, 150);
        QTest::newRow(qPrintable(path + " 200x100")) << path << QSize(200, 100) << QSize(200, 100);
    }
}

void TestLogoInput::picturesComeInScaled()
{
    QFETCH(QString, path);
    QFETCH(QSize, given);
    QFETCH(QSize, kept);
    // The same dark green picture, as PNG bytes and as a file on disk, serves every path, so the
    // colour check at the end holds whichever path ran.
    const QByteArray png = pngOfSize(given.width(), given.height(), Qt::darkGreen);
    const QString file = writeFile(QStringLiteral("logo.png"), png);
    QVERIFY(!file.isEmpty());
    // The spy exists before any path runs, so exactly one emission is expected however the picture
    // arrives.
    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);

    RecordingChooser chooser;
    // The drop paths only fill this data here; the drop happens after the chain. The other paths
    // leave it without formats, so nothing is dropped for them.
    QMimeData data;
    if (path == "setPixmap") {
        m_input->setPixmap(QPixmap::fromImage(picture(given.width(), given.height(), Qt::darkGreen)));
    } else if (path == "setData") {
        m_input->setData(png);
    } else if (path == "file dialog") {
        chooser.answerFile(file);
        m_input->loadLogo();
    } else if (path == "folder button") {
        chooser.answerFile(file);
        m_input->findChild<QPushButton *>(QStringLiteral("loadLogo"))->click();
    } else if (path == "dropped image") {
        data.setImageData(picture(given.width(), given.height(), Qt::darkGreen));
    } else if (path == "dropped file") {
        data.setUrls({ QUrl::fromLocalFile(file) });
    } else if (path == "dropped text") {
        // The trailing CRLF must not stop the input from finding the file that the text names.
        data.setText(QUrl::fromLocalFile(file).toString() + QStringLiteral("\r\n"));
    } else if (path == "dropped bytes") {
        data.setData(QStringLiteral("image/png"), png);
    } else if (path == "paste") {
        QApplication::clipboard()->setImage(picture(given.width(), given.height(), Qt::darkGreen));
        // Paste is reached through the context menu entry, as a user reaches it.
        useContextMenu(*m_input, previewCentre(*m_input), QStringLiteral("&Paste"));
    }
    if (!data.formats().isEmpty()) {
        const DropResult result = dropOnto(*m_input, data);
        QVERIFY(result.entered);
        QVERIFY(result.dropped);
    }

    QCOMPARE(changed.count(), 1);
    // The first argument of the first emission carries the new pixmap, already scaled to the
    // maximum.
    const QPixmap announced = changed.first().first().value<QPixmap>();
    QCOMPARE(announced.size(), kept);
    QCOMPARE(m_input->currentPixmap().size(), kept);
    QCOMPARE(logoColour(*m_input), QColor(Qt::darkGreen));
}

void TestLogoInput::newMaximumKeepsThePicture()
{
    // 250x250 fits the 300x300 maximum, so it is kept as given.
    m_input->setPixmap(QPixmap::fromImage(picture(250, 250)));
    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);
    // Lowering the maximum afterwards neither rescales the held picture nor emits logoChanged.
    m_input->setMaxSize(QSize(100, 100));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_input->currentPixmap().size(), QSize(250, 250));

    // The next picture is measured against the new maximum.
    m_input->setPixmap(QPixmap::fromImage(picture(200, 50)));
    QCOMPARE(changed.count(), 1);
    // 200x50 against a 100x100 maximum: the width limits, with a factor of 100/200 = 0.5, giving
    // 100x25.
    QCOMPARE(m_input->currentPixmap().size(), QSize(100, 25));
}

void TestLogoInput::removeAnnouncesNoLogo()
{
    m_input->setPixmap(QPixmap::fromImage(picture(40, 40)));
    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);
    // Clicking removeLogo announces a null pixmap, empties logoData and brings back the empty text
    // that names the maximum.
    m_input->findChild<QPushButton *>(QStringLiteral("removeLogo"))->click();
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.first().first().value<QPixmap>().isNull());
    QVERIFY(m_input->currentPixmap().isNull());
    QVERIFY(m_input->logoData().isEmpty());
    QCOMPARE(m_input->findChild<QLabel *>(QStringLiteral("preview"))->text(), QStringLiteral("LOGO\n300x300"));
}

void TestLogoInput::dropTakesTheFirstPicture_data()
{
    // Each kind of data holds a picture of its own colour; the first kind present wins.
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("url");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<QColor>("taken");
    // The rows drop one kind at a time from the front, so together they fix the whole order:
    // image, then file URL, then text naming a file, then raw PNG bytes.
    QTest::newRow("image before all") << true << true << true << true << QColor(Qt::red);
    QTest::newRow("file URL before text") << false << true << true << true << QColor(Qt::green);
    QTest::newRow("text before bytes") << false << false << true << true << QColor(Qt::blue);
    QTest::newRow("bytes alone") << false << false << false << true << QColor(Qt::yellow);
}

void TestLogoInput::dropTakesTheFirstPicture()
{
    QFETCH(bool, image);
    QFETCH(bool, url);
    QFETCH(bool, text);
    QFETCH(bool, bytes);
    QFETCH(QColor, taken);
    QMimeData data;
    if (image)
        data.setImageData(picture(20, 20, Qt::red));
    if (url)
        data.setUrls({ QUrl::fromLocalFile(writeFile(QStringLiteral("green.png"), pngOfSize(20, 20, Qt::green))) });
    if (text)
        data.setText(
            QUrl::fromLocalFile(writeFile(QStringLiteral("blue.png"), pngOfSize(20, 20, Qt::blue))).toString());
    if (bytes)
        data.setData(QStringLiteral("image/png"), pngOfSize(20, 20, Qt::yellow));
    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);
    const DropResult result = dropOnto(*m_input, data);
    QVERIFY(result.dropped);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(logoColour(*m_input), taken);
}

void TestLogoInput::dragEnter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("welcome");
    // A URL or text is welcome only when it names an existing file, not a missing one or a folder.
    // Bytes under an image MIME type are welcome whatever their case or content. Plain text or
    // HTML alone is refused.
    QTest::newRow("file URL of a picture") << "url" << true;
    QTest::newRow("URL of a missing file") << "missing url" << false;
    QTest::newRow("URL of a folder") << "folder url" << false;
    QTest::newRow("text naming a file") << "file text" << true;
    QTest::newRow("plain text") << "plain text" << false;
    QTest::newRow("plain text with image bytes") << "text and bytes" << true;
    QTest::newRow("any image format, even damaged") << "damaged bytes" << true;
    QTest::newRow("HTML only") << "html" << false;
}

void TestLogoInput::dragEnter()
{
    QFETCH(QString, kind);
    QFETCH(bool, welcome);
    const QString file = writeFile(QStringLiteral("logo.png"), pngOfSize(10, 10));
    QMimeData data;
    if (kind == "url")
        data.setUrls({ QUrl::fromLocalFile(file) });
    else if (kind == "missing url")
        data.setUrls({ QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none.png"))) });
    else if (kind == "folder url")
        data.setUrls({ QUrl::fromLocalFile(m_dir.path()) });
    else if (kind == "file text")
        data.setText(QUrl::fromLocalFile(file).toString());
    else if (kind == "plain text")
        data.setText(QStringLiteral("Musterstadt"));
    else if (kind == "text and bytes") {
        data.setText(QStringLiteral("Musterstadt"));
        data.setData(QStringLiteral("image/png"), pngOfSize(10, 10));
    } else if (kind == "damaged bytes")
        data.setData(QStringLiteral("IMAGE/x-whatever"), QByteArray("not a picture"));
    else if (kind == "html")
        data.setHtml(QStringLiteral("<b>Logo</b>"));
    // Only the enter event is sent, so a welcome here for damaged bytes says nothing about whether
    // a drop would take them.
    QDragEnterEvent enter(previewCentre(*m_input), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_input.get(), &enter);
    QCOMPARE(enter.isAccepted(), welcome);
}

void TestLogoInput::damagedOrHugeBytesKeepTheLogo_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("bytes");
    // The first 60 bytes of a real PNG make a damaged picture; the huge one carries a PNG header
    // with a stated size of 100000x100000 pixels.
    const QByteArray damaged = pngOfSize(40, 40).left(60);
    const QByteArray huge = pngDeclaringSize(100000, 100000);
    QTest::newRow("damaged dropped bytes") << "drop bytes" << damaged;
    QTest::newRow("huge dropped bytes") << "drop bytes" << huge;
    QTest::newRow("damaged dropped file") << "drop file" << damaged;
    QTest::newRow("huge dropped file") << "drop file" << huge;
    QTest::newRow("huge file from the dialog") << "dialog" << huge;
}

void TestLogoInput::damagedOrHugeBytesKeepTheLogo()
{
    QFETCH(QString, way);
    QFETCH(QByteArray, bytes);
    m_input->setPixmap(QPixmap::fromImage(picture(30, 30, Qt::cyan)));
    // The damaged bytes are at most 60 long, so a longer array is the huge one, whose refusal logs
    // this warning. The damaged picture fails without a message.
    if (bytes.size() > 60)
        QTest::ignoreMessage(QtWarningMsg, "LogoInput: picture of 100000 x 100000 pixels refused");
    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);
    const QString file = writeFile(QStringLiteral("bad.png"), bytes);
    if (way == "dialog") {
        RecordingChooser chooser;
        chooser.answerFile(file);
        m_input->loadLogo();
        // The dialog was asked once; the picture is refused only after the file has been chosen.
        QCOMPARE(chooser.fileRequests.size(), 1);
    } else {
        QMimeData data;
        if (way == "drop bytes")
            data.setData(QStringLiteral("image/png"), bytes);
        else
            data.setUrls({ QUrl::fromLocalFile(file) });
        const DropResult result = dropOnto(*m_input, data);
        QVERIFY(result.entered);
        // The image type or file URL gets the enter accepted, but the drop is refused once the
        // bytes fail to load or are too large.
        QVERIFY(!result.dropped);
    }
    // Unlike setData with bytes that are no picture, which removes the logo, a failed drop or
    // dialog load leaves the 30x30 cyan logo in place and emits nothing.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_input->currentPixmap().size(), QSize(30, 30));
    QCOMPARE(logoColour(*m_input), QColor(Qt::cyan));
}

void TestLogoInput::fileDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("picture chosen") << "picture" << true;
    QTest::newRow("cancelled") << "cancel" << false;
    // A .png name holding plain text: the dialog returns it, but no picture loads, so the cyan
    // logo stays.
    QTest::newRow("file without picture") << "text file" << false;
}

void TestLogoInput::fileDialog()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    m_input->setPixmap(QPixmap::fromImage(picture(30, 30, Qt::cyan)));
    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);
    RecordingChooser chooser;
    if (answer == "picture")
        chooser.answerFile(writeFile(QStringLiteral("new.png"), pngOfSize(40, 20, Qt::magenta)));
    else if (answer == "text file")
        chooser.answerFile(writeFile(QStringLiteral("notes.png"), QByteArray("Hallo")));
    else
        chooser.cancelFile();
    m_input->loadLogo();
    QCOMPARE(chooser.fileRequests.size(), 1);
    const FileChooserRequest &request = chooser.fileRequests.first();
    // Caption, the single image filter and ExistingFile mode are checked on every row, including
    // the cancelled one.
    QCOMPARE(request.caption, QStringLiteral("Open File"));
    QCOMPARE(request.nameFilters, QStringList { QStringLiteral("Images (*.png *.xpm *.jpg *.gif)") });
    QCOMPARE(request.fileMode, QFileDialog::ExistingFile);
    QCOMPARE(changed.count(), replaced ? 1 : 0);
    QCOMPARE(logoColour(*m_input), replaced ? QColor(Qt::magenta) : QColor(Qt::cyan));
}

void TestLogoInput::clickOpensTheDialog_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("on the preview") << "preview" << 1;
    QTest::newRow("beside the preview") << "beside" << 0;
    QTest::newRow("top-left pixel counts as no press") << "origin" << 0;
}

void TestLogoInput::clickOpensTheDialog()
{
    QFETCH(QString, where);
    QFETCH(int, dialogs);
    m_input->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_input.get()));
    // Beside means two pixels in from the input's bottom-right corner, where the test expects no
    // preview; origin is the input's own top-left pixel.
    QPoint at = previewCentre(*m_input);
    if (where == "beside")
        at = QPoint(m_input->width() - 2, m_input->height() - 2);
    else if (where == "origin")
        at = QPoint(0, 0);
    RecordingChooser chooser;
    // A cancel answer is prepared only when one dialog is expected; the number of recorded
    // requests is what the row checks.
    if (dialogs)
        chooser.cancelFile();
    QTest::mouseClick(m_input.get(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(chooser.fileRequests.size(), dialogs);
}

void TestLogoInput::pressAndMoveDragsTheLogoOut()
{
    m_input->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_input.get()));
    m_input->setPixmap(QPixmap::fromImage(picture(30, 30, Qt::cyan)));
    // Moves are measured against the platform's start-drag distance, so the test holds whatever
    // value the style sets.
    const int distance = QApplication::startDragDistance();
    RecordingChooser chooser;

    // From the top-left pixel nothing follows: no drag, and no dialog on release.
    QTest::mousePress(m_input.get(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    // During a press, a move reports the held left button in its buttons and no button of its own,
    // which this event copies.
    QMouseEvent fromOrigin(
        QEvent::MouseMove, QPointF(distance + 5, distance + 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_input.get(), &fromOrigin);
    // A started drag shows up as a QDrag child of the input, so finding none means no drag began.
    QVERIFY(!m_input->findChild<QDrag *>());
    QTest::mouseRelease(m_input.get(), Qt::LeftButton, Qt::NoModifier, QPoint(distance + 5, distance + 5));
    QCOMPARE(chooser.fileRequests.size(), 0);

    // From the preview, a short move is still a click in the making; a long one drags the PNG out.
    const QPoint start = previewCentre(*m_input);
    QTest::mousePress(m_input.get(), Qt::LeftButton, Qt::NoModifier, start);
    // A one-pixel move stays under the start distance, so no drag begins yet.
    QMouseEvent shortMove(
        QEvent::MouseMove, QPointF(start + QPoint(1, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_input.get(), &shortMove);
    QVERIFY(!m_input->findChild<QDrag *>());
    // The move covers at least the start distance, so the drag begins.
    QMouseEvent longMove(
        QEvent::MouseMove, QPointF(start + QPoint(distance, 1)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_input.get(), &longMove);
    auto *drag = m_input->findChild<QDrag *>();
    QVERIFY(drag);
    // The drag carries only PNG bytes of the current logo, at its 30x30 size.
    QCOMPARE(drag->mimeData()->formats(), QStringList { QStringLiteral("image/png") });
    QImage carried;
    QVERIFY(carried.loadFromData(drag->mimeData()->data(QStringLiteral("image/png")), "PNG"));
    QCOMPARE(carried.size(), QSize(30, 30));
    // Releasing after a drag is not taken as a click, so no dialog opens.
    QTest::mouseRelease(m_input.get(), Qt::LeftButton, Qt::NoModifier, start + QPoint(distance, 1));
    QCOMPARE(chooser.fileRequests.size(), 0);
    // The logo stays where it was.
    QCOMPARE(m_input->currentPixmap().size(), QSize(30, 30));
}

void TestLogoInput::contextMenuEntries_data()
{
    QTest::addColumn<bool>("logo");
    QTest::addColumn<bool>("clipboardImage");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("enabled");
    // Delete appears only while there is a logo. Copy is enabled only with a logo, and Paste only
    // when the clipboard holds an image.
    const QStringList copyPaste { QStringLiteral("&Copy"), QStringLiteral("&Paste") };
    const QStringList all { QStringLiteral("&Copy"), QStringLiteral("&Paste"), QStringLiteral("Delete") };
    QTest::newRow("no logo, no image") << false << false << copyPaste << QList<bool> { false, false };
    QTest::newRow("no logo, image to paste") << false << true << copyPaste << QList<bool> { false, true };
    QTest::newRow("logo, text on the clipboard") << true << false << all << QList<bool> { true, false, true };
    QTest::newRow("logo and image") << true << true << all << QList<bool> { true, true, true };
}

void TestLogoInput::contextMenuEntries()
{
    QFETCH(bool, logo);
    QFETCH(bool, clipboardImage);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, enabled);
    m_input->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_input.get()));
    if (logo)
        m_input->setPixmap(QPixmap::fromImage(picture(30, 30)));
    if (clipboardImage)
        QApplication::clipboard()->setImage(picture(10, 10));
    else
        QApplication::clipboard()->setText(QStringLiteral("kein Bild"));
    // An empty choice closes the menu once its entries are read, so nothing is triggered.
    const QList<MenuEntry> offered = useContextMenu(*m_input, previewCentre(*m_input), QString());
    QStringList shownTexts;
    QList<bool> shownEnabled;
    for (const MenuEntry &entry : offered) {
        shownTexts << entry.text;
        shownEnabled << entry.enabled;
    }
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shownEnabled, enabled);

    // Beside the preview no menu opens.
    const QList<MenuEntry> beside
        = useContextMenu(*m_input, QPoint(m_input->width() - 2, m_input->height() - 2), QString());
    QVERIFY(beside.isEmpty());
}

void TestLogoInput::copyAndPaste()
{
    m_input->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_input.get()));
    m_input->setPixmap(QPixmap::fromImage(picture(60, 30, Qt::darkBlue)));
    // Copy puts the logo on the system clipboard as an image of the same size and colour.
    useContextMenu(*m_input, previewCentre(*m_input), QStringLiteral("&Copy"));
    const QImage copied = QApplication::clipboard()->image(QClipboard::Clipboard);
    QCOMPARE(copied.size(), QSize(60, 30));
    QCOMPARE(copied.pixelColor(30, 15), QColor(Qt::darkBlue));

    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);
    // Delete and then Paste of the copied image each emit once; the 60x30 image fits the maximum,
    // so it comes back unscaled.
    useContextMenu(*m_input, previewCentre(*m_input), QStringLiteral("Delete"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_input->currentPixmap().isNull());
    useContextMenu(*m_input, previewCentre(*m_input), QStringLiteral("&Paste"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_input->currentPixmap().size(), QSize(60, 30));
    QCOMPARE(logoColour(*m_input), QColor(Qt::darkBlue));

    // Leaving the menu without a choice changes nothing.
    useContextMenu(*m_input, previewCentre(*m_input), QString());
    QCOMPARE(changed.count(), 2);
}

void TestLogoInput::logoDataIsPng()
{
    // logoData is empty while there is no logo.
    QVERIFY(m_input->logoData().isEmpty());
    m_input->setPixmap(QPixmap::fromImage(picture(12, 8)));
    const QByteArray png = m_input->logoData();
    // The default format is PNG, recognised by its signature; asking for JPG gives bytes that
    // start with the JPEG start-of-image marker.
    QVERIFY(png.startsWith("\x89PNG"));
    QImage back;
    QVERIFY(back.loadFromData(png, "PNG"));
    QCOMPARE(back.size(), QSize(12, 8));
    QVERIFY(m_input->logoData("JPG").startsWith("\xff\xd8"));
    // Bytes that are no picture remove the logo.
    QSignalSpy changed(m_input.get(), &LogoInput::logoChanged);
    // The removal is announced once, like Delete from the menu.
    m_input->setData(QByteArray("kein Bild"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_input->currentPixmap().isNull());
}

ZELMO_TEST_MAIN(TestLogoInput)
#include "tst_LogoInput.moc"
