#ifndef HELPER_PROGRAMWINDOW_H
#define HELPER_PROGRAMWINDOW_H

#include "app/ProgramStart.h"
#include "app/TrainerWindow.h"
#include "net/HttpUpdateChecker.h"

#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <csignal>

/** The window as main keeps it; its update checker, which outlives it in the program, goes with it here. */
class ProgramWindow : public TrainerWindow
{
public:
    ~ProgramWindow() override { delete updateChecker(); }
};

/** Where the window keeps its data file. */
inline QString dataFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/ViLo_Zelmo/databases/ZelmoTraining.ldb");
}

/**
 * The desktop ends the program (a logout, a shutdown): a SIGTERM, caught as
 * main catches it, whose byte reaches the window as it does in main.
 */
inline void terminate(TrainerWindow &window)
{
    catchTerminationSignals();
    QCOMPARE(::raise(SIGTERM), 0);
    window.signal_handler(terminationSignalSocket());
}

#endif
