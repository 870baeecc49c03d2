#ifndef ROUTINECLOCK_H
#define ROUTINECLOCK_H

#include <QObject>
#include <QString>

class TimeSourceTimer;

/**
 * The count of the routine clock, without a widget: a stop-watch in whole
 * seconds that counts up from 0:00 or down from the maximum routine time.
 * Every full minute of the shown time emits minute() and, when the clock is
 * audible and the sound is on, makes the minute sound; 15 seconds before the
 * maximum it emits Achtung(), and one second after the maximum it stops by
 * itself. The time is measured on the program's monotonic clock and the
 * 500 ms tick runs on a timer of the time seam (TimeSource), so a change of the
 * time of day cannot disturb a running routine and tests move it by hand.
 *
 * An audible clock (one with buttons on screen) makes the minute sounds and
 * announces a reset; a silent one only counts.
 */
class RoutineClock : public QObject
{
    Q_OBJECT

public:
    explicit RoutineClock(bool audible, QObject *parent = nullptr);
    ~RoutineClock() override;
    Q_DISABLE_COPY(RoutineClock)

    /** Elapsed seconds of the last tick; where a standing clock stands. The routine's time when it stopped. */
    int lastSeconds() const { return m_lastSeconds; }
    /** Maximum routine time in seconds. */
    uint maximum() const { return m_maximum; }
    bool isRunning() const;
    bool isCountingDown() const { return m_countDown; }
    bool isAudible() const { return m_audible; }
    bool isSoundOn() const { return m_soundOn; }
    void setSoundOn(bool on) { m_soundOn = on; }
    bool usesSoundFile() const { return m_useSoundFile; }
    void setUseSoundFile(bool use) { m_useSoundFile = use; }
    /** Whether the sound file may replace the beep at all (the full clock's choice). */
    bool hasSoundChoice() const { return m_soundChoice; }
    void setSoundChoice(bool choice) { m_soundChoice = choice; }
    /** The text to show, such as "4:59" or, on the tick of a new second, "4 59". */
    QString displayText() const { return m_displayText; }
    /** The time a reset goes back to, as shown: "5:00" counting down from 5 minutes, else "0:00". */
    QString resetText() const;

signals:
    void started(int sec);
    void stopped();
    /** Only an audible clock announces a reset. */
    void reseted();
    void minute(int minute);
    void maxTime(uint time);
    void Achtung();
    void displayChanged(const QString &text);
    /** Started, stopped, reset or a new direction: the controls follow. */
    void stateChanged();

public slots:
    /** Runs the clock from sec elapsed seconds. */
    void start(int sec = 0);
    /** Stops the clock and emits stopped(), also when it was standing. */
    void stop();
    void startStop();
    /** reset(), but only while the clock stands. */
    void resetClock();
    /** Back to 0 elapsed seconds, standing. */
    void reset();
    void goOn();
    void setCountDown(bool down);
    /** Values up to 59 are minutes, larger ones seconds. */
    void setMaxTime(uint time);
    /** Works out the elapsed seconds, shows them and raises the minute, warning and stop events. */
    void tick();

private:
    /** Ends a running timer, leaving the display at the last second with ':'. */
    void stopTimer();
    /** The minute sound of the shown minute: a sound file or the beep. */
    void playMinuteSound(int shownMinutes);

    bool m_audible;
    bool m_soundOn = false;
    bool m_useSoundFile = false;
    bool m_soundChoice = false;
    bool m_countDown = false;
    bool m_running = false;
    /** Monotonic milliseconds at which elapsed second 0 lies. */
    qint64 m_startMs = 0;
    int m_lastSeconds = 0;
    uint m_maximum = 300;
    QString m_displayText;
    TimeSourceTimer *m_timer;
};

#endif
