/*
 * Keeps an import's progress state in file-scope statics: the watcher, the monitor and the user's
 * stop. Each step passes through goOn, which tells the watcher, then the monitor, then refuses
 * once the user stopped the run or the program is ending from outside. Records and passes reach
 * the monitor only through nextRecord and nextPass. A user's stop holds until stopByUser(false).
 */
#include "exchange/formats/ImportProgress.h"

#include "db/TuvoWait.h"
#include "exchange/formats/ExchangeLog.h"

#include <QDebug>

namespace {

void nobodyWatches(ImportProgress::Phase)
{ }

// A function-local static that starts as the no-op, so the call in goOn always has a target;
// setWatcher puts the no-op back for an empty function.
std::function<void(ImportProgress::Phase)> &watcher()
{
    static std::function<void(ImportProgress::Phase)> instance = nobodyWatches;
    return instance;
}

/** Whether the stop of the current end has been logged: once per end, not at every step that unwinds. */
bool stopLogged = false;

ImportProgress::Monitor *monitor = nullptr;
/** The user's stop, and whether it has been logged. */
bool userStop = false;
bool userStopLogged = false;

} // namespace

bool ImportProgress::goOn(Phase phase)
{
    watcher()(phase);
    // Records steps are left out: the monitor hears records with their counts through nextRecord.
    if (monitor && phase != Records)
        monitor->reading(phase);
    if (userStop) {
        if (!userStopLogged) {
            userStopLogged = true;
            qCInfo(zelmoExchange) << "import stopped while" << name(phase) << "- the user stopped it";
        }
        return false;
    }
    if (!TuvoWait::endingFromOutside()) {
        // A step that may go on clears the flag, so a later end is logged again.
        stopLogged = false;
        return true;
    }
    if (!stopLogged) {
        stopLogged = true;
        qCInfo(zelmoExchange) << "import stopped while" << name(phase) << "- the program is ending";
    }
    return false;
}

void ImportProgress::setWatcher(std::function<void(Phase)> call)
{
    if (call)
        watcher() = std::move(call);
    else
        watcher() = nobodyWatches;
}

const char *ImportProgress::name(Phase phase)
{
    switch (phase) {
    case Reading:
        return "reading";
    case Unpacking:
        return "unpacking";
    case Checking:
        return "checking";
    case Parsing:
        return "parsing";
    case Entries:
        return "entries";
    case Records:
        return "records";
    }
    return "";
}

ImportProgress::Monitor::~Monitor() = default;

void ImportProgress::setMonitor(Monitor *shown)
{
    monitor = shown;
}

void ImportProgress::nextRecord(const QString &stage, int done, int total)
{
    if (monitor)
        monitor->record(stage, done, total);
}

void ImportProgress::nextPass()
{
    if (monitor)
        monitor->passBegins();
}

void ImportProgress::stopByUser(bool stop)
{
    userStop = stop;
    // Each call, stop or take-back, lets the next refused step log the user's stop once more.
    userStopLogged = false;
}

bool ImportProgress::stoppedByUser()
{
    return userStop;
}
