#ifndef MANUALTIME_H
#define MANUALTIME_H

#include "db/TimeSource.h"

#include <QElapsedTimer>

/**
 * A clock that moves only when the test says so. While it lives, TimeSource
 * answers from it: the monotonic count starts at 1000 ms and the calendar at
 * 2024-03-15 10:00:00 local time unless other starts are given; advance()
 * moves both by the same amount, setDateTime() sets the calendar alone. On
 * destruction the clock that was installed before it is back.
 */
class ManualTime
{
public:
    explicit ManualTime(qint64 startMs = 1000, const QDateTime &start = QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    ~ManualTime();
    Q_DISABLE_COPY(ManualTime)

    /**
     * Moves the monotonic count and the calendar on by ms milliseconds; the
     * program's timers (TimeSourceTimer) due on the way fire, earliest first.
     */
    void advance(qint64 ms);
    /** Sets the calendar; the monotonic count stays. */
    void setDateTime(const QDateTime &dateTime);
    /**
     * While running, the monotonic count moves as the real clock does, the
     * calendar standing: for a run whose timing another program meets, which
     * waits on the real clock. Stopped, the clock stands again, both moved on
     * by the time that passed (timers due on the way fire).
     */
    void runAsTheRealClock(bool running);

    qint64 monotonicMs() const { return m_real.isValid() ? m_ms + m_real.elapsed() : m_ms; }
    QDateTime dateTime() const { return m_dateTime; }

private:
    qint64 m_ms;
    QDateTime m_dateTime;
    /** Since the clock runs as the real one; invalid while it stands. */
    QElapsedTimer m_real;
    TimeSource::Clock m_previous;
};

#endif
