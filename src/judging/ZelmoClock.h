#ifndef ZELMOCLOCK_H
#define ZELMOCLOCK_H

#include <QWidget>

class LabelButton;
class QPushButton;
class QToolButton;
class ZelmoClockConfig;

/**
 * The routine clock of the judging screen: a stop-watch in whole seconds that
 * counts up from 0:00 or down from the maximum routine time. Every full minute
 * of the shown time emits minute() and, when switched on, makes the minute
 * sound; 15 seconds before the maximum it emits Achtung(), and one second
 * after the maximum it stops by itself. The time is measured on the program's
 * monotonic clock (TimeSource), so a change of the time of day cannot disturb
 * a running routine.
 *
 * Forms: with buttons, form 1 is the compact clock (the display itself starts
 * and stops, a right or double click opens the set-up); any other form with
 * buttons is the full clock with start/stop, reset, direction and set-up
 * buttons. Without buttons the clock only shows the time and is driven through
 * its slots. A new clock stands at 0 and switches to counting down 100 ms
 * after construction.
 */
class ZelmoClock : public QWidget
{
    Q_OBJECT

public:
    /** Form value of the compact clock. */
    static const int CompactForm = 1;

    ZelmoClock(QWidget *parent, bool withButtons, int form);
    ~ZelmoClock() override;

    /** Elapsed seconds of the last tick; where a standing clock stands. The routine's time when it stopped. */
    int lastSeconds() const { return m_lastSeconds; }
    /** Maximum routine time in seconds. */
    uint maximum() const { return m_maximum; }
    bool isRunning() const { return m_timerId != -1; }
    bool isCountingDown() const { return m_countDown; }
    bool isSoundOn() const { return m_soundOn; }
    bool usesSoundFile() const { return m_useSoundFile; }
    /** The set-up dialog offers beep or sound file (full form only). */
    bool hasSoundChoice() const { return m_soundChoice; }
    /** The text the display shows, such as "4:59" or, on the tick of a new second, "4 59". */
    QString displayText() const;

signals:
    void started(int sec);
    void stopped();
    void reseted();
    void minute(int minute);
    void countDown(bool);
    void maxTime(uint time);
    void Achtung();

public slots:
    void languageChanged();
    /** Runs the clock from sec elapsed seconds. */
    void start(int sec);
    void start();
    /** Stops the clock and emits stopped(), also when it was standing. */
    void stop();
    void startStop();
    /** reset(), but only while the clock stands. */
    void resetClock();
    /** Shows the set-up dialog, made on first use. */
    void config();
    void setCountDown(bool down);
    void setCountDown();
    /** Hides (true) or shows the direction button. */
    void hideToggle(bool hide);
    void hideToggle();
    /** Values up to 59 are minutes, larger ones seconds. */
    void setMaxTime(uint time);
    /** Runs on from where the clock stands. */
    void goOn();
    /** Back to 0 elapsed seconds, standing. */
    void reset();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class ZelmoClockConfig;

    /** Works out the elapsed seconds, shows them and raises the minute, warning and stop events. */
    void tick();
    /** Ends a running timer, leaving the display at the last second with ':'. */
    void stopTimer();
    /** The minute sound of the shown minute: a sound file or the beep. */
    void playMinuteSound(int shownMinutes);
    QString resetText() const;

    bool m_soundOn = false;
    bool m_useSoundFile = false;
    bool m_withButtons;
    bool m_compact;
    /** Monotonic milliseconds at which elapsed second 0 lies. */
    qint64 m_startMs = 0;
    LabelButton *m_display = nullptr;
    int m_timerId = -1;
    int m_lastSeconds = 0;
    bool m_countDown = false;
    bool m_soundChoice = false;
    QPushButton *m_startStopButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QToolButton *m_directionButton = nullptr;
    ZelmoClockConfig *m_config = nullptr;
    uint m_maximum = 300;
};

#endif
