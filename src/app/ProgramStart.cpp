#include "app/ProgramStart.h"

#include "app/AppLog.h"
#include "app/DebugLog.h"
#include "app/EndOnSignal.h"
#include "app/SingleInstance.h"
#include "app/TrainerWindow.h"
#include "db/MessageSeam.h"
#include "db/TuvoWait.h"
#include "judging/KeptJudgementFiles.h"
#include "net/HttpUpdateChecker.h"
#include "net/NetDialogSeam.h"
#include "net/NetMessageSeam.h"
#include "widgets/DialogSeam.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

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

/**
 * Hands the signals to the main window once it exists. While the window is
 * being built (the first start's language dialog or an import may run
 * modally) a signal closes those dialogs and the window right after it is
 * shown. Before that, while the single-instance guard waits or asks, a signal
 * closes what is open (the guard's question) and the start ends there.
 */
class SignalRelay : public QObject
{
public:
    explicit SignalRelay(QObject *parent) : QObject(parent)
    {
        if (signalPipe[1] < 0)
            return;
        m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SignalRelay::arrived);
    }

    /** A signal came before the window was begun: the start is to end. */
    bool terminated() const { return m_terminated; }

    /** From now on a signal closes the dialogs of the start and the window once windowShown() tells of it. */
    void buildingWindow() { m_building = true; }

    void windowShown(ApplicationWindow *window)
    {
        m_building = false;
        m_window = window;
        // The signal taken during the build is handed on as if it came now: the window
        // closes from the event loop, after what reached the loop before it (a quit
        // before the loop runs would be lost).
        const char byte = 1;
        if (m_endPending && ::write(signalPipe[0], &byte, sizeof byte) < 0)
            QTimer::singleShot(0, window, [] { endOnTerminationSignal(true); });
    }

private:
    void arrived(int fd)
    {
        if (m_window) {
            m_window->signal_handler(fd);
            return;
        }
        if (m_building) {
            // A dialog of the start (the first start's language, an import) would hold
            // the start forever: it closes now, the window once it is there.
            if (takeTerminationSignals(fd)) {
                m_endPending = true;
                endOnTerminationSignal(false);
            }
            return;
        }
        if (takeTerminationSignals(fd)) {
            m_terminated = true;
            QApplication::closeAllWindows();
        }
    }

    QSocketNotifier *m_notifier = nullptr;
    ApplicationWindow *m_window = nullptr;
    bool m_building = false;
    bool m_endPending = false;
    bool m_terminated = false;
};

} // namespace

void routeNetworkBoxes()
{
    NetMessageSeam::setResponder([](const NetMessage &message) {
        MessageRequest request;
        request.icon = static_cast<MessageBox::Icon>(message.icon);
        request.title = message.title;
        request.text = message.text;
        request.details = message.details;
        request.buttons = MessageBox::StandardButtons(int(message.buttons));
        request.defaultButton = static_cast<MessageBox::StandardButton>(message.defaultButton);
        request.format = message.format;
        request.overActiveWindow = true;
        return static_cast<QMessageBox::StandardButton>(MessageSeam::show(request));
    });
    NetDialogSeam::setRunner([](QDialog &dialog) { return DialogSeam::exec(dialog); });
}

QString runningProgramFolder(const char *argv0)
{
    // Linux names the program file here; Qt's own application folder comes from the same place.
    const QFileInfo running(QStringLiteral("/proc/self/exe"));
    if (running.exists())
        return QFileInfo(running.canonicalFilePath()).absolutePath();
    return argv0 ? QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath() : QString();
}

bool inputMethodInstalled(const char *name, const QString &programFolder)
{
    const QString pattern = QStringLiteral("*%1*").arg(QLatin1String(name));
    QStringList folders = QCoreApplication::libraryPaths();
    if (!programFolder.isEmpty() && !folders.contains(programFolder))
        folders.append(programFolder);
    for (const QString &folder : folders) {
        const QDir plugins(folder + QStringLiteral("/platforminputcontexts"));
        if (!plugins.entryList({ pattern }, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

int runProgram(int &argc, char **argv, const StartHooks &hooks)
{
    // The touch screens' on-screen keyboard comes as the input method "vkim";
    // naming a plug-in that is missing would switch off the desktop's input
    // methods and dead keys.
    if (inputMethodInstalled("vkim", runningProgramFolder(argc > 0 ? argv[0] : nullptr)))
        qputenv("QT_IM_MODULE", "vkim");

    QApplication app(argc, argv);
    installMessageBoxes();
    catchTerminationSignals();
    SignalRelay *relay = new SignalRelay(&app);
    SingleInstance guard(QStringLiteral("ZelmoTraining"));
    if (!guard.mayRun())
        return 1;
    if (relay->terminated())
        return 0;

    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    openDebugLog();
    routeNetworkBoxes();

    // Lives until the process ends: the data file is released with the process.
    static TrainerWindow *window = nullptr;
    relay->buildingWindow();
    window = new TrainerWindow;
    if (window->endedAtStart()) {
        delete window;
        window = nullptr;
        return 0;
    }
    window->show();
    relay->windowShown(window);
    QObject::connect(
        &guard, &SingleInstance::gotRequest, window, &TrainerWindow::processImportRequest, Qt::QueuedConnection);
    if (hooks.windowShown)
        hooks.windowShown(window);

    if (QApplication::exec() != 0)
        qCDebug(zelmoApp, "terminated by a signal\n");
    HttpUpdateChecker::checkInstallUpdate();
    // A judgement that could be kept nowhere went to standard error: the end was no success.
    return KeptJudgements::lostThisRun() ? 1 : 0;
}
