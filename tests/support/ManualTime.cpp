/*
 * Installs a hand-driven clock into TimeSource for its lifetime and restores the one it replaced
 * on destruction. advance() moves the monotonic count and the calendar together, stopping at each
 * due timer so that it fires at its own time. runAsTheRealClock() lets the count follow an elapsed
 * timer, then folds the time that passed back through advance().
 */
#include "ManualTime.h"

ManualTime::ManualTime(qint64 startMs, const QDateTime &start)
    : m_ms(startMs), m_dateTime(start), m_previous(TimeSource::clock())
{
    TimeSource::setClock({ [this] { return monotonicMs(); }, [this] { return m_dateTime; } });
}

ManualTime::~ManualTime()
{
    TimeSource::setClock(m_previous);
}

void ManualTime::advance(qint64 ms)
{
    // Timers due on the way fire at their own time, each seeing the clock where it stood then.
    const qint64 target = m_ms + ms;
    for (qint64 due = TimeSource::nextDueMs(); due >= 0 && due <= target; due = TimeSource::nextDueMs()) {
        // A timer already overdue fires at once without moving the clock back.
        if (due > m_ms) {
            m_dateTime = m_dateTime.addMSecs(due - m_ms);
            m_ms = due;
        }
        TimeSource::fireDue();
    }
    m_dateTime = m_dateTime.addMSecs(target - m_ms);
    m_ms = target;
}

void ManualTime::setDateTime(const QDateTime &dateTime)
{
    m_dateTime = dateTime;
}

void ManualTime::runAsTheRealClock(bool running)
{
    // Starting a running clock, or stopping one that stands, does nothing.
    if (running == m_real.isValid())
        return;
    if (running) {
        m_real.start();
        return;
    }
    const qint64 passed = m_real.elapsed();
    m_real.invalidate();
    advance(passed);
}
