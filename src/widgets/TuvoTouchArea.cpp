#include "widgets/TuvoTouchArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

/** Room around the content for a frame and the scroll bars, in pixels. */
const int kScrollRoom = 30;

void acceptTouch(QWidget *widget)
{
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    widget->setAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents);
}

} // namespace

TuvoTouchArea::TuvoTouchArea(QWidget *parent) : QScrollArea(parent)
{
    if (parent) {
        // A parent that already has a layout keeps it; this one then stays without effect.
        auto *layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(this);
    }
    acceptTouch(this);
    setFrameShadow(QFrame::Plain);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
