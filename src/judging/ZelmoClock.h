#ifndef ZELMOCLOCK_H
#define ZELMOCLOCK_H

#include <QWidget>

class LabelButton;
class RoutineClock;
class QPushButton;
class QToolButton;
class ZelmoClockConfig;

/**
 * The routine clock on screen: the view of a RoutineClock, which counts. It
 * shows the time and, with buttons, the controls to start, stop, reset and
 * turn the count; every count rule (minutes, warning, stop past the maximum,
 * minute sounds) is the RoutineClock's, whose signals the clock passes on.
 *
 * Forms: with buttons, form 1 is the compact clock (the display itself starts
 * and stops, a right or double click opens the set-up); any other form with
 * buttons is the full clock with start/stop, reset, direction and set-up
 * buttons. Without buttons the clock only shows the time and is driven through
 * its slots. A new clock stands at 0 and switches to counting down 100 ms
 * after construction (on the time seam).
 */
class ZelmoClock : public QWidget
{
    Q_OBJECT

public:
    /** Form value of the compact clock. */
    static const int CompactForm = 1;

    ZelmoClock(QWidget *parent, bool withButtons, int form);
    ~ZelmoClock() override;

    /** The count this clock shows. */
    RoutineClock *routine() const { return m_routine; }
    /** Elapsed seconds of the last tick; where a standing clock stands. The routine's time when it stopped. */
    int lastSeconds() const;
    /** Maximum routine time in seconds. */
    uint maximum() const;
    bool isRunning() const;
    bool isCountingDown() const;
    bool isSoundOn() const;
    bool usesSoundFile() const;
    /** The set-up dialog offers beep or sound file (full form only). */
    bool hasSoundChoice() const;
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
    /** A timer event runs the count's tick. */
    void timerEvent(QTimerEvent *event) override;

private:
    /** Takes the sound settings of the data file's store, and shows them in an open set-up. */
    void followSettings();

    bool m_withButtons;
    bool m_compact;
    RoutineClock *m_routine;
    LabelButton *m_display = nullptr;
    QPushButton *m_startStopButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QToolButton *m_directionButton = nullptr;
    ZelmoClockConfig *m_config = nullptr;
};

#endif
