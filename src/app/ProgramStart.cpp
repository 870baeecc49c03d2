#include "app/ProgramStart.h"

#include "app/AppLog.h"
#include "app/DebugLog.h"
#include "app/SingleInstance.h"
#include "app/TrainerWindow.h"
#include "db/MessageSeam.h"
#include "net/HttpUpdateChecker.h"
#include "net/NetMessageSeam.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    // Only what is safe in a signal handler: the notifier does the rest.
    const char byte = 1;
    if (::write(signalPipe[0], &byte, sizeof byte) < 0)
        return;
}

/**
 * TERM, INT and HUP close the windows through the normal close protocol
 * instead of killing the process. Caught from the start on; a signal that
 * comes while the window is being built is handled once the event loop runs.
 */
void catchTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

void closeWindowsOnSignals(TrainerWindow *window)
{
    if (signalPipe[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, &ApplicationWindow::signal_handler);
}

} // namespace

void routeNetworkBoxes()
{
    NetMessageSeam::setResponder([](const NetMessage &message) {
        MessageRequest request;
        request.icon = message.icon;
        request.title = message.title;
        request.text = message.text;
        request.details = message.details;
        request.buttons = message.buttons;
        request.defaultButton = message.defaultButton;
        return MessageSeam::show(request, QApplication::activeWindow());
    });
}

bool inputMethodInstalled(const char *name)
{
    const QString pattern = QStringLiteral("*%1*").arg(QLatin1String(name));
    const QStringList folders = QCoreApplication::libraryPaths();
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
    if (inputMethodInstalled("vkim"))
        qputenv("QT_IM_MODULE", "vkim");

    QApplication app(argc, argv);
    SingleInstance guard(QStringLiteral("ZelmoTraining"));
    if (!guard.mayRun())
        return 1;

    catchTerminationSignals();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    openDebugLog();
    routeNetworkBoxes();

    // Lives until the process ends: the data file is released with the process.
    static TrainerWindow *window = nullptr;
    window = new TrainerWindow;
    window->show();
    closeWindowsOnSignals(window);
    QObject::connect(
        &guard, &SingleInstance::gotRequest, window, &TrainerWindow::processImportRequest, Qt::QueuedConnection);
    if (hooks.windowShown)
        hooks.windowShown(window);

    if (QApplication::exec() != 0)
        qCDebug(zelmoApp, "terminated by a signal\n");
    HttpUpdateChecker::checkInstallUpdate();
    return 0;
}
