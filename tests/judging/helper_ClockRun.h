#ifndef HELPER_CLOCKRUN_H
#define HELPER_CLOCKRUN_H

#include "ManualTime.h"

#include <QList>
#include <QSignalSpy>
#include <QVariant>
#include <QtGlobal>
#include <QtTest>

#include <memory>
#include <utility>

/**
 * A clock (the routine's count or the window's clock around it) on a
 * hand-moved time: its 500 ms timer fires as the time is moved on.
 */
template<typename Clock> struct ClockRun
{
    template<typename... Args>
    explicit ClockRun(Args &&...arguments) : clock(std::make_unique<Clock>(std::forward<Args>(arguments)...))
    { }

    /** Elapsed seconds since the last start, as the clock counts them. */
    int elapsed() const { return static_cast<int>((time.monotonicMs() - startedAt + 100) / 1000); }

    void start(int sec = 0)
    {
        startedAt = time.monotonicMs() - qint64(sec) * 1000;
        clock->start(sec);
    }

    /** Runs the ticks of the next ms milliseconds, one timer period at a time. */
    void run(int ms)
    {
        for (int step = 0; step < ms / 500; ++step)
            time.advance(500);
    }

    /** Counts up (after a count down was set) past five minutes, then resets the clock. */
    void countUpPastFiveMinutesAndReset()
    {
        clock->setCountDown(true);
        clock->setCountDown(false);
        start();
        run(310 * 1000);
        clock->reset();
    }

    ManualTime time;
    qint64 startedAt = 0;
    std::unique_ptr<Clock> clock;
};

/** The first argument of each signal the spy caught, as numbers. */
inline QList<int> firstInts(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.at(0).toInt();
    return values;
}

/** The greatest time given to a clock (below 60 minutes, from 60 on seconds) and the seconds it stands for. */
inline void addMaximumRows()
{
    QTest::addColumn<uint>("given");
    QTest::addColumn<uint>("seconds");
    QTest::newRow("8 minutes") << 8u << 480u;
    QTest::newRow("480 seconds") << 480u << 480u;
    QTest::newRow("59 minutes") << 59u << 3540u;
    QTest::newRow("60 seconds") << 60u << 60u;
}

#endif
