#ifndef TIMESOURCE_H
#define TIMESOURCE_H

#include <QDate>
#include <QDateTime>

#include <functional>

/**
 * The one place where the program reads the time: a monotonic millisecond
 * count for measuring how long something took, and the current date and time
 * of the calendar. By default these are the system's clocks. Tests install a
 * clock of their own (ManualTime in the test support) and move it on by hand,
 * so no test waits for real time and none depends on the day it runs.
 */
class TimeSource
{
public:
    /** A replacement clock: both functions must be set. */
    struct Clock
    {
        /** Milliseconds since an arbitrary start; never goes backwards. */
        std::function<qint64()> monotonicMs;
        /** The local date and time. */
        std::function<QDateTime()> currentDateTime;
    };

    /** Milliseconds since an arbitrary start, for measuring durations. */
    static qint64 monotonicMs();
    /** The current local date and time. */
    static QDateTime currentDateTime();
    /** The current local date. */
    static QDate currentDate();

    /** Installs a clock; a Clock with empty functions restores the system's. */
    static void setClock(Clock clock);
    static bool hasClock();
    /** The installed clock (empty functions while the system's clocks are used). */
    static Clock clock();
};

#endif
