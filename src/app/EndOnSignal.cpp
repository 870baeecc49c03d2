#include "app/EndOnSignal.h"

#include "app/AppLog.h"
#include "db/MessageSeam.h"
#include "db/TuvoWait.h"
#include "widgets/TuvoDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    // Only what is safe in a signal handler: the notifier does the rest. A
    // wait for another program's lock is not the event loop's: it ends now.
    TuvoWait::endWorkFromOutside();
    // The code the signal interrupted may be about to read errno.
    const int interruptedErrno = errno;
    const char byte = 1;
    if (::write(signalPipe[0], &byte, sizeof byte) < 0) {
        // Nothing more is safe here; the wait has ended all the same.
    }
    errno = interruptedErrno;
}

} // namespace

void catchTerminationSignals()
{
    if (signalPipe[0] >= 0)
        return;
    // Both ends non-blocking: a burst of signals while no event loop reads
    // fills the socket, and the handler must never wait for room (a byte that
    // does not fit is not needed: one waits already); the reader drains
    // whatever is there and never waits for more.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

int terminationSignalSocket()
{
    return signalPipe[1];
}

bool passTerminationSignalOn()
{
    const char byte = 1;
    return signalPipe[0] >= 0 && ::write(signalPipe[0], &byte, sizeof byte) == sizeof byte;
}

bool takeTerminationSignals(int fd)
{
    if (fd < 0)
        return false;
    bool taken = false;
    char bytes[64];
    for (;;) {
        const ssize_t read = ::read(fd, bytes, sizeof bytes);
        if (read > 0) {
            taken = true;
            continue;
        }
        if (read < 0 && errno == EINTR)
            continue;
        // Empty (EAGAIN), or no socket at all.
        return taken;
    }
}

namespace {

/** Closes every dialog that shows itself once the program is ending: nobody is there to answer it. */
class LateDialogCloser : public QObject
{
public:
    explicit LateDialogCloser(QObject *parent) : QObject(parent) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && TuvoDialog::isEnding()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow())
                QMetaObject::invokeMethod(dialog, "close", Qt::QueuedConnection);
        }
        return false;
    }
};

/**
 * Closes the open dialogs, innermost first, then every window once. Not Qt's
 * closeAllWindows(): it starts over after each window that closes, and a
 * window blocked by a modal dialog counts as closed without ever being asked.
 * While that dialog is itself in the middle of closing (its close event waits
 * on a question), it never goes away and Qt's loop turns forever. The dialog
 * closes when its question returns; the main window's close protocol does the
 * rest.
 */
void closeEveryWindow()
{
    for (int open = 0; open < 50; ++open) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->close() || QApplication::activeModalWidget() == modal)
            break;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> open;
    for (QWidget *window : windows) {
        if (window->isVisible() && window->windowType() != Qt::Desktop)
            open << window;
    }
    for (const QPointer<QWidget> &window : qAsConst(open)) {
        if (window && window->isVisible())
            window->close();
    }
}

} // namespace

void endOnTerminationSignal(bool withWindows)
{
    static bool ending = false;
    MessageSeam::setUnattended(true);
    if (!ending) {
        ending = true;
        qCInfo(zelmoApp) << "ending on a termination signal";
        qApp->installEventFilter(new LateDialogCloser(qApp));
    }
    if (withWindows) {
        closeEveryWindow();
        return;
    }
    // The main window is not there yet: only the dialogs of its start close now.
    for (int open = 0; open < 50; ++open) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
}
