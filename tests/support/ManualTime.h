#ifndef MANUALTIME_H
#define MANUALTIME_H

#include "db/TimeSource.h"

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

    qint64 monotonicMs() const { return m_ms; }
    QDateTime dateTime() const { return m_dateTime; }

private:
    qint64 m_ms;
    QDateTime m_dateTime;
    TimeSource::Clock m_previous;
};

#endif
