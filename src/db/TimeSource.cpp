#include "db/TimeSource.h"

#include <QElapsedTimer>

namespace {

TimeSource::Clock &clockSlot()
{
    static TimeSource::Clock clock;
    return clock;
}

} // namespace

qint64 TimeSource::monotonicMs()
{
    if (clockSlot().monotonicMs)
        return clockSlot().monotonicMs();
    // Started on first use: only differences between two readings mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

QDateTime TimeSource::currentDateTime()
{
    if (clockSlot().currentDateTime)
        return clockSlot().currentDateTime();
    return QDateTime::currentDateTime();
}

QDate TimeSource::currentDate()
{
    return currentDateTime().date();
}

void TimeSource::setClock(Clock clock)
{
    // Half a clock would mix the test's time with the system's.
    if (!clock.monotonicMs || !clock.currentDateTime)
        clock = Clock();
    clockSlot() = std::move(clock);
}

bool TimeSource::hasClock()
{
    return static_cast<bool>(clockSlot().monotonicMs);
}

TimeSource::Clock TimeSource::clock()
{
    return clockSlot();
}
