/*
 * Gives a window a frameless scroll area that fills it, takes touch input and resizes the window
 * to its content. setTouchWidget installs the content, turns on gestures on the viewport and calls
 * fitToContent, which resizes the parent to sizeHint clipped to the primary screen's available
 * area. Both event and viewportEvent pass each event to zoomAndGestures first, which turns Control
 * with the wheel into a font zoom (refitting afterwards) and consumes gestures. keyPressEvent lets
 * arrow keys go on to the window when no scroll bar is visible in their direction.
 */
#include "widgets/TuvoTouchArea.h"

#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

/** Room around the content for a frame and the scroll bars, in pixels. */
const int kScrollRoom = 30;

// Used on the area itself and, once setTouchWidget runs, on its viewport.
void acceptTouch(QWidget *widget)
{
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    widget->setAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents);
}

} // namespace

TuvoTouchArea::TuvoTouchArea(QWidget *parent) : QScrollArea(parent)
{
    if (parent && !parent->layout()) {
        // A parent that already has a layout (a main window has its own) keeps it.
        auto *layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(this);
    }
    acceptTouch(this);
    setFrameShadow(QFrame::Plain);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The content is resized with the area, so scroll bars appear only when the area is smaller
    // than the content needs.
    setWidgetResizable(true);
}

void TuvoTouchArea::setTouchWidget(QWidget *content)
{
    if (content) {
        content->show();
        setWidget(content);
    }
    if (QWidget *port = viewport()) {
        acceptTouch(port);
        for (Qt::GestureType gesture : { Qt::PanGesture, Qt::PinchGesture, Qt::SwipeGesture, Qt::TapAndHoldGesture })
            port->grabGesture(gesture, Qt::ReceivePartialGestures);
    }
    fitToContent();
}

void TuvoTouchArea::fitToContent()
{
    updateGeometry();
    adjustSize();
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Example: a content hint of 800x600 gives 830x630; on an available area of 1280x600 the
    // parent becomes 830x600.
    QSize size = sizeHint();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    parent->resize(size);
}

QSize TuvoTouchArea::sizeHint() const
{
    if (const QWidget *content = widget())
        return content->sizeHint() + QSize(kScrollRoom, kScrollRoom);
    return QScrollArea::sizeHint();
}

bool TuvoTouchArea::zoomAndGestures(QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // One notch is 120 eighths of a degree; less than a notch changes nothing.
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        const int current = font().pointSize();
        const int most = 2 * QApplication::font().pointSize();
        // Integer division truncates: 240 gives two points more, -120 one less, and 60 nothing;
        // the size never passes most.
        const int size = std::min(current + delta / 120, most);
        if (size != current && size > 0) {
            QFont zoomed = font();
            zoomed.setPointSize(size);
            setFont(zoomed);
            fitToContent();
        }
        // Accepted even when the size stayed, so a Control wheel turn never scrolls the area.
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        event->accept();
        return true;
    }
    return false;
}

bool TuvoTouchArea::event(QEvent *event)
{
    // Short-circuit: an event handled by zoomAndGestures never reaches the scroll area.
    return zoomAndGestures(event) || QScrollArea::event(event);
}

bool TuvoTouchArea::viewportEvent(QEvent *event)
{
    return zoomAndGestures(event) || QScrollArea::viewportEvent(event);
}

void TuvoTouchArea::keyPressEvent(QKeyEvent *event)
{
    const QScrollBar *bar = nullptr;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        bar = verticalScrollBar();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        bar = horizontalScrollBar();
        break;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    // Nothing to scroll that way: the window gets the key.
    if (!bar || !bar->isVisible()) {
        event->ignore();
        return;
    }
    // A visible bar scrolls as the scroll area does by default.
    QScrollArea::keyPressEvent(event);
}
