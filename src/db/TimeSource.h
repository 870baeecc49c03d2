#ifndef TIMESOURCE_H
#define TIMESOURCE_H

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <functional>

class QTimer;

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
    /** The same count in microseconds, for what takes less than a millisecond (a test clock's milliseconds). */
    static qint64 monotonicUs();
    /** The current local date and time. */
    static QDateTime currentDateTime();
    /** The current local date. */
    static QDate currentDate();

    /**
     * Has the local time zone read once for the run, to be called first
     * thing in main, before anything makes a local time. Without TZ the C
     * library looks at /etc/localtime again for every local time it makes (a
     * stat each, thousands when a sheet's judgements or a list are read); TZ
     * naming that same file has it read the file once, with the same rules.
     * A TZ the user set stays as it is.
     */
    static void readLocalZoneOnce();

    /** Installs a clock; a Clock with empty functions restores the system's. */
    static void setClock(Clock clock);
    static bool hasClock();
    /** The installed clock (empty functions while the system's clocks are used). */
    static Clock clock();

    /**
     * Calls fn once, ms milliseconds from now, unless context is gone by then.
     * A wait that only lets the event loop run first (0 ms, no time meant)
     * stays a QTimer::singleShot.
     */
    static void singleShot(int ms, QObject *context, std::function<void()> fn);

    /**
     * For a test clock: the monotonic time at which the next timer started
     * under it is due; -1 when none is waiting.
     */
    static qint64 nextDueMs();
    /** For a test clock: fires every timer due at the clock's present time, earliest first. */
    static void fireDue();
};

/**
 * A timer on the program's clock, used like a QTimer. With the system's clock
 * it runs on a QTimer. Started while a test clock is installed, it waits for
 * that clock instead: it fires when the test moves the clock past its due
 * time, so a test sees a minute pass without waiting a minute.
 */
class TimeSourceTimer : public QObject
{
    Q_OBJECT

public:
    explicit TimeSourceTimer(QObject *parent = nullptr);
    ~TimeSourceTimer() override;

    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const;
    /** Under a test clock: the monotonic time it is due at; -1 otherwise. */
    qint64 dueMs() const { return m_dueMs; }

    /** Starts, or starts again, with the set interval. */
    void start();
    void start(int ms);
    void stop();

signals:
    void timeout();

private:
    friend class TimeSource;
    void fire();

    int m_interval = 0;
    bool m_singleShot = false;
    /** Under the system's clock; made on first start there. */
    QTimer *m_systemTimer = nullptr;
    /** Under a test clock: when it is due, -1 while it waits for nothing. */
    qint64 m_dueMs = -1;
};

#endif
