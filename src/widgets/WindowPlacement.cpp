#include "widgets/WindowPlacement.h"

#include "db/TimeSource.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

/**
 * Watches the window until its first exposure (or its show, minimised, or the
 * bound after a show that brought no exposure), then hands the call to the
 * event loop and goes.
 */
class PlacementWatch : public QObject
{
public:
    PlacementWatch(QWidget *window, QObject *context, std::function<void()> call)
        : QObject(context), m_window(window), m_call(std::move(call))
    {
        // The platform's window exists from the first show on: until then the widget tells when it comes.
        window->installEventFilter(this);
        watchPlatformWindow();
        if (window->isVisible())
            shown();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            watchPlatformWindow();
            shown();
        } else if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed())
            placed();
        return false;
    }

private:
    void watchPlatformWindow()
    {
        QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
        if (!handle || handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        m_handle->installEventFilter(this);
        if (m_handle->isExposed())
            placed();
    }

    /** Shown: a minimised window is placed as it is, any other within the bound if no exposure comes. */
    void shown()
    {
        if (m_done || !m_window)
            return;
        if (m_window->isMinimized()) {
            placed();
            return;
        }
        if (m_bounded)
            return;
        m_bounded = true;
        TimeSource::singleShot(placementBoundMs, this, [this] {
            // Hidden again meanwhile: its next show starts the bound anew.
            m_bounded = false;
            if (m_window && m_window->isVisible())
                placed();
        });
    }

    void placed()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_window)
            m_window->removeEventFilter(this);
        if (m_handle)
            m_handle->removeEventFilter(this);
        // Queued: what is called may show a modal box, which must not run inside the exposure's delivery.
        QTimer::singleShot(0, this, [this] {
            const std::function<void()> call = std::move(m_call);
            const QPointer<QWidget> window = m_window;
            deleteLater();
            if (window)
                call();
        });
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    std::function<void()> m_call;
    bool m_done = false;
    /** The bound after a show runs. */
    bool m_bounded = false;
};

} // namespace

void whenWindowPlaced(QWidget *window, QObject *context, std::function<void()> call)
{
    if (window && context)
        new PlacementWatch(window->window(), context, std::move(call));
}
