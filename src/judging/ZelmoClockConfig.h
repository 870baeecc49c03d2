#ifndef ZELMOCLOCKCONFIG_H
#define ZELMOCLOCKCONFIG_H

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QTimeEdit;
class QToolButton;
class ZelmoClock;

/**
 * The routine clock's set-up dialog: sets the clock to a time ("Set") or
 * starts it there ("Set + Start"), switches the minute sound on or off and,
 * in the full clock, chooses the beep or the sound files. The choices are kept
 * in the data file's properties ClockSoundOn and ClockUseWav; a choice the
 * file refuses (another program holds it, and a click waits no longer than
 * TuvoDB::clickWaitMs) is told and not taken, and the buttons show the choice
 * in force. The time is entered as the clock shows it: the remaining time
 * while it counts down.
 */
class ZelmoClockConfig : public QDialog
{
    Q_OBJECT

public:
    /** The clock is the dialog's parent. */
    explicit ZelmoClockConfig(ZelmoClock *clock);

public slots:
    void soundToggled(bool on);
    void setClock();
    void startClock();
    /** 0 the beep, 1 the sound files. */
    void setMode(int id);
    /** The buttons show the clock's sound settings as they are in force. */
    void showSettingsInForce();

protected:
    void showEvent(QShowEvent *event) override;

private:
    /** Stores the setting in the data file; false, told to the user, when the file refused it. */
    bool storeSetting(const char *key, int value);

    ZelmoClock *m_clock;
    QTimeEdit *m_time;
    QToolButton *m_sound;
    /** Null when the clock offers no choice of sound. */
    QGroupBox *m_minuteSound = nullptr;
    QButtonGroup *m_mode = nullptr;
};

#endif
