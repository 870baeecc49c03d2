#include "db/TimeSource.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <algorithm>

namespace {

TimeSource::Clock &clockSlot()
{
    static TimeSource::Clock clock;
    return clock;
}

/** The timers waiting for a test clock, in the order they were started. */
QList<TimeSourceTimer *> &waitingTimers()
{
    static QList<TimeSourceTimer *> timers;
    return timers;
}

TimeSourceTimer *nextDue()
{
    TimeSourceTimer *next = nullptr;
    for (TimeSourceTimer *timer : waitingTimers()) {
        // On equal times the one started first fires first.
        if (!next || timer->dueMs() < next->dueMs())
            next = timer;
    }
    return next;
}

} // namespace

namespace {

/** The system's monotonic clock, started on first use: only differences between two readings mean anything. */
const QElapsedTimer &systemClock()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer;
}

} // namespace

qint64 TimeSource::monotonicMs()
{
    if (clockSlot().monotonicMs)
        return clockSlot().monotonicMs();
    return systemClock().elapsed();
}

qint64 TimeSource::monotonicUs()
{
    if (clockSlot().monotonicMs)
        return clockSlot().monotonicMs() * 1000;
    return systemClock().nsecsElapsed() / 1000;
}

QDateTime TimeSource::currentDateTime()
{
    if (clockSlot().currentDateTime)
        return clockSlot().currentDateTime();
    return QDateTime::currentDateTime();
}

void TimeSource::readLocalZoneOnce()
{
    // The value the C library falls back to, named: it is compared with the
    // last one at each conversion and the file is read again only on a change.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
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

void TimeSource::singleShot(int ms, QObject *context, std::function<void()> fn)
{
    auto *timer = new TimeSourceTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &TimeSourceTimer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

qint64 TimeSource::nextDueMs()
{
    const TimeSourceTimer *next = nextDue();
    return next ? next->m_dueMs : -1;
}

void TimeSource::fireDue()
{
    // A fired timer may start others, or stop or delete waiting ones: look again after each.
    for (;;) {
        TimeSourceTimer *next = nextDue();
        if (!next || next->m_dueMs > monotonicMs())
            return;
        next->fire();
    }
}

TimeSourceTimer::TimeSourceTimer(QObject *parent) : QObject(parent)
{ }

TimeSourceTimer::~TimeSourceTimer()
{
    waitingTimers().removeAll(this);
}

void TimeSourceTimer::setInterval(int ms)
{
    m_interval = std::max(ms, 0);
}

void TimeSourceTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
}

bool TimeSourceTimer::isActive() const
{
    if (m_dueMs >= 0)
        return true;
    return m_systemTimer && m_systemTimer->isActive();
}

void TimeSourceTimer::start(int ms)
{
    setInterval(ms);
    start();
}

void TimeSourceTimer::start()
{
    stop();
    if (TimeSource::hasClock()) {
        m_dueMs = TimeSource::monotonicMs() + m_interval;
        waitingTimers().append(this);
        return;
    }
    if (!m_systemTimer) {
        m_systemTimer = new QTimer(this);
        m_systemTimer->setTimerType(Qt::PreciseTimer);
        connect(m_systemTimer, &QTimer::timeout, this, &TimeSourceTimer::timeout);
    }
    m_systemTimer->setSingleShot(m_singleShot);
    m_systemTimer->start(m_interval);
}

void TimeSourceTimer::stop()
{
    if (m_systemTimer)
        m_systemTimer->stop();
    m_dueMs = -1;
    waitingTimers().removeAll(this);
}

void TimeSourceTimer::fire()
{
    if (m_singleShot) {
        stop();
    } else {
        // A repeating timer keeps its beat: a clock moved on by five intervals fires it five times.
        m_dueMs += std::max(m_interval, 1);
        waitingTimers().removeAll(this);
        waitingTimers().append(this);
    }
    emit timeout();
}
