#include "app/ProgramStart.h"

#include "app/AppLog.h"
#include "app/DebugLog.h"
#include "app/EndOnSignal.h"
#include "app/SingleInstance.h"
#include "app/TrainerWindow.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "judging/KeptJudgementFiles.h"
#include "net/HttpUpdateChecker.h"
#include "net/NetDialogSeam.h"
#include "net/NetMessageSeam.h"
#include "widgets/DialogSeam.h"
#include "widgets/LateIconStyle.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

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
        if (terminationSignalSocket() < 0)
            return;
        m_notifier = new QSocketNotifier(terminationSignalSocket(), QSocketNotifier::Read, this);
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
        if (m_endPending && !passTerminationSignalOn())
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
    TimeSource::readLocalZoneOnce();
    // The touch screens' on-screen keyboard comes as the input method "vkim";
    // naming a plug-in that is missing would switch off the desktop's input
    // methods and dead keys.
    if (inputMethodInstalled("vkim", runningProgramFolder(argc > 0 ? argv[0] : nullptr)))
        qputenv("QT_IM_MODULE", "vkim");

    QApplication app(argc, argv);
    // The menu bar's extension button, shown only when the window is narrower
    // than its menus, gets its icon when it is first drawn: its pictures were
    // the first read at a start, and loaded all of Qt's picture readers.
    QApplication::setStyle(new LateIconStyle(QApplication::style()));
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
