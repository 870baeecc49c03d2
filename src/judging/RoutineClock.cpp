/*
 * Runs the routine clock off a half-second timer: tick() turns the time since the start into whole
 * seconds, counts them up or down from the maximum and emits the text on every tick. When a new
 * second arrives, it sounds and signals full minutes, warns fifteen seconds before the maximum and
 * stops once the maximum is passed. A stopped clock keeps its last second in m_lastSeconds, so
 * goOn resumes from there and reset sets it back to zero.
 */
#include "judging/RoutineClock.h"

#include "db/TimeSource.h"
#include "judging/JudgingLog.h"
#include "judging/SoundSeam.h"

#include <QDebug>
#include <QDir>

namespace {

/** Interval of the tick: the separator blinks and a new second shows at most half a second late. */
const int kTickMs = 500;

} // namespace

RoutineClock::RoutineClock(bool audible, QObject *parent)
    : QObject(parent), m_audible(audible), m_timer(new TimeSourceTimer(this))
{
    m_timer->setInterval(kTickMs);
    connect(m_timer, &TimeSourceTimer::timeout, this, &RoutineClock::tick);
    tick();
}

RoutineClock::~RoutineClock() = default;

bool RoutineClock::isRunning() const
{
    return m_running;
}

QString RoutineClock::resetText() const
{
    return m_countDown ? QString::asprintf("%d:00", m_maximum / 60) : QStringLiteral("0:00");
}

void RoutineClock::start(int sec)
{
    stopTimer();
    m_startMs = TimeSource::monotonicMs();
    // Moving the start back by sec seconds resumes the count: counting up, start(75) shows 1:15 at
    // once.
    if (sec > 0)
        m_startMs -= qint64(sec) * 1000;
    m_running = true;
    m_timer->start();
    tick();
    emit started(sec);
    emit stateChanged();
}

void RoutineClock::goOn()
{
    start(m_lastSeconds);
}

void RoutineClock::stop()
{
    stopTimer();
    emit stopped();
}

void RoutineClock::startStop()
{
    if (!isRunning()) {
        start(m_lastSeconds);
    } else {
        stopTimer();
        emit stopped();
    }
    emit stateChanged();
}

void RoutineClock::resetClock()
{
    if (!isRunning())
        reset();
}

void RoutineClock::reset()
{
    m_startMs = TimeSource::monotonicMs();
    m_lastSeconds = 0;
    tick();
    stopTimer();
    if (m_audible)
        emit reseted();
}

void RoutineClock::setCountDown(bool down)
{
    m_countDown = down;
    tick();
    emit stateChanged();
}

void RoutineClock::setMaxTime(uint time)
{
    // Values up to 59 are minutes: 5 becomes 300 seconds, but 90 stays 90 seconds.
    if (time <= 59)
        time *= 60;
    m_maximum = time;
    qCDebug(zelmoJudging, "maxTime=%d", m_maximum);
    emit maxTime(m_maximum);
}

void RoutineClock::stopTimer()
{
    if (isRunning()) {
        m_timer->stop();
        // The first tick takes a second that began since the last one, the second leaves ':' standing.
        tick();
        tick();
        // Cleared only after the two ticks, which still count from the running start.
        m_running = false;
    }
    emit stateChanged();
}

void RoutineClock::tick()
{
    // A second counts from its 900th millisecond.
    const int s = isRunning() ? static_cast<int>((TimeSource::monotonicMs() - m_startMs + 100) / 1000) : m_lastSeconds;
    const int elapsedMinute = (s / 60) % 60;
    // Counting down from 300 after 75 seconds, t is 225 and shows 3:45; past the maximum t is
    // negative, and the seconds are held at 0.
    const int t = m_countDown ? static_cast<int>(m_maximum) - s : s;
    const int shownMinutes = (t / 60) % 60;
    int shownSeconds = t % 60;
    if (shownSeconds < 0)
        shownSeconds = 0;

    // Only the tick that brings a new second blanks the separator, so it blinks once a second.
    const char separator = (s != 0 && s != m_lastSeconds) ? ' ' : ':';
    m_displayText = QString::asprintf("%d%c%02d", shownMinutes, separator, shownSeconds);
    emit displayChanged(m_displayText);
    if (s == m_lastSeconds)
        return;

    const bool fullMinute = t % 60 == 0 && elapsedMinute != 0;
    // With the minute sound off the end of the routine still sounds.
    if (m_audible && fullMinute && (m_soundOn || static_cast<uint>(s) == m_maximum))
        playMinuteSound(shownMinutes);

    // Compared unsigned, as the stored maximum is.
    if (static_cast<uint>(s) > m_maximum) {
        // Set before stop(), so the ticks that stopTimer makes find no new second and return
        // early.
        m_lastSeconds = s;
        stop();
    } else if (fullMinute) {
        emit minute(elapsedMinute);
    } else if (s == static_cast<int>(m_maximum) - 15) {
        emit Achtung();
    }
    m_lastSeconds = s;
}

void RoutineClock::playMinuteSound(int shownMinutes)
{
    if (m_soundChoice && m_useSoundFile) {
        // At 3:00 this plays WAVE/3.wav under the current folder.
        const QString path = QDir::currentPath() + QString::asprintf("/%s/%d.wav", "WAVE", shownMinutes);
        qCDebug(zelmoJudging) << "Soundfile=" << path;
        SoundSeam::play(path);
    } else {
        qCDebug(zelmoJudging, "QApplication::beep()");
        SoundSeam::beep();
    }
}
