#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

#include <QString>

#include <functional>

class TrainerWindow;

/** What a caller of the start function may add to a run (a benchmark quits once the window is up). */
struct StartHooks
{
    /** Called once the main window has been built and shown, before the event loop runs. */
    std::function<void(TrainerWindow *)> windowShown;
};

/**
 * The whole run of the program: input method, application object,
 * single-instance guard, program folder as working directory, debug log, main
 * window, event loop, then the hand-over to a downloaded installer. Returns
 * the exit code: 1 when this copy is refused (another one runs) or a judgement
 * could be kept nowhere at the end (KeptJudgements::lostThisRun), else 0.
 */
int runProgram(int &argc, char **argv, const StartHooks &hooks = StartHooks());

/**
 * Hands the boxes and dialogs of the network library to the program's message
 * and dialog seams, so tests and logs see them alike.
 */
void routeNetworkBoxes();

/**
 * Whether an input-method plug-in of that name is installed where Qt looks
 * for plug-ins: its plug-in folders, and the program's folder, which Qt adds
 * once the application object exists (the choice must be made before).
 */
bool inputMethodInstalled(const char *name, const QString &programFolder = QString());

/** The folder of the running program file, known before the application object exists. */
QString runningProgramFolder(const char *argv0);

#endif
