#ifndef HELPER_PROGRAMWINDOW_H
#define HELPER_PROGRAMWINDOW_H

#include "app/EndOnSignal.h"
#include "app/TrainerWindow.h"
#include "competition/WertungListeDB.h"
#include "net/HttpUpdateChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

/** No data file where the window keeps it, and its folder made: the next window starts on a new file there. */
inline bool freshDataFilePlace()
{
    QFile::remove(dataFilePath());
    return QDir().mkpath(QFileInfo(dataFilePath()).absolutePath());
}

/** The rows of a table of the data file, counted as another program would. */
inline int storedRows(const char *table)
{
    WertungListeDB reader;
    QueryResult rows;
    if (!reader.open(dataFilePath())
        || !reader.select(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QLatin1String(table)), rows))
        return -1;
    return rows.value(0, 0).toInt();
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
