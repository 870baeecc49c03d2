/*
 * Set-up dialog of a ZelmoClock: a sound toggle, an mm:ss time edit with Set and Set + Start, and
 * a beep/.wav group for clocks that offer a sound choice. A sound change is first stored through
 * storeSetting and applied to the clock's routine only if the store succeeds. showSettingsInForce
 * then redraws the controls from what the clock actually uses, so a refused store puts them back
 * to the old value. Each time the dialog is shown, the edit is loaded from the clock's position,
 * converted to remaining time while counting down; startClock converts it back.
 */
#include "judging/ZelmoClockConfig.h"

#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "judging/JudgingLog.h"
#include "judging/RoutineClock.h"
#include "judging/ZelmoClock.h"
#include "widgets/IconTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Turns a count of seconds into a time of day from midnight; for example, 299 gives 00:04:59.
QTime timeOfSeconds(int seconds)
{
    return QTime(0, 0).addSecs(seconds);
}

} // namespace

ZelmoClockConfig::ZelmoClockConfig(ZelmoClock *clock) : QDialog(clock), m_clock(clock)
{
    setWindowTitle(QStringLiteral("Zelmo Qt - ClockSetup"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;

    m_sound = new QToolButton(this);
    m_sound->setObjectName(QStringLiteral("clockSound"));
    m_sound->setCheckable(true);
    m_sound->setIcon(getIcon(56));
    // Large enough for a finger on a touch screen.
    const QSize strut = QApplication::globalStrut() * 2;
    // The icon is twice globalStrut, but at least 48 × 48 px.
    m_sound->setIconSize(QSize(std::max(strut.width(), 48), std::max(strut.height(), 48)));
    m_sound->setChecked(m_clock->isSoundOn());
    connect(m_sound, &QToolButton::toggled, this, &ZelmoClockConfig::soundToggled);
    row->addWidget(m_sound);
    row->addSpacing(30);
    row->addStretch();

    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("clockTime"));
    m_time->setDisplayFormat(QStringLiteral("mm:ss"));
    // The starting range is 0:00 to 5:00; showEvent narrows the upper end to the clock's maximum.
    m_time->setTimeRange(QTime(0, 0), QTime(0, 5));
    row->addWidget(m_time);

    auto *buttons = new QVBoxLayout;
    auto *set = new QPushButton(tr("Set"), this);
    set->setObjectName(QStringLiteral("clockSet"));
    connect(set, &QPushButton::clicked, this, &ZelmoClockConfig::setClock);
    buttons->addWidget(set);
    auto *setAndStart = new QPushButton(tr("Set + Start"), this);
    setAndStart->setObjectName(QStringLiteral("clockSetStart"));
    connect(setAndStart, &QPushButton::clicked, this, &ZelmoClockConfig::startClock);
    buttons->addWidget(setAndStart);
    row->addLayout(buttons);
    layout->addLayout(row);

    // Without a sound choice, m_minuteSound and m_mode stay null, which showSettingsInForce checks
    // before using them.
    if (m_clock->hasSoundChoice()) {
        m_minuteSound = new QGroupBox(tr("Minutenton"), this);
        m_minuteSound->setObjectName(QStringLiteral("clockMinuteSound"));
        auto *choice = new QHBoxLayout(m_minuteSound);
        auto *beep = new QRadioButton(tr("Beep"), m_minuteSound);
        beep->setObjectName(QStringLiteral("clockBeep"));
        auto *wav = new QRadioButton(QStringLiteral(".wav"), m_minuteSound);
        wav->setObjectName(QStringLiteral("clockWav"));
        choice->addWidget(beep);
        choice->addWidget(wav);
        m_mode = new QButtonGroup(this);
        m_mode->addButton(beep, 0);
        m_mode->addButton(wav, 1);
        (m_clock->usesSoundFile() ? wav : beep)->setChecked(true);
        // Button id 0 is beep and id 1 is .wav, and setMode stores that id as ClockUseWav.
        connect(m_mode, &QButtonGroup::idClicked, this, &ZelmoClockConfig::setMode);
        layout->addWidget(m_minuteSound);
    }
    showSettingsInForce();
}

void ZelmoClockConfig::showEvent(QShowEvent *event)
{
    const int maximum = static_cast<int>(m_clock->maximum());
    m_time->setMaximumTime(timeOfSeconds(maximum));
    // The edit shows the time as the clock does; past the maximum a count-down shows 0:00.
    const int shown = m_clock->isCountingDown() ? maximum - m_clock->lastSeconds() : m_clock->lastSeconds();
    m_time->setTime(timeOfSeconds(std::clamp(shown, 0, maximum)));
    qCDebug(zelmoJudging) << "ZelmoClockConfig::showEvent" << maximum << shown << m_time->minimumTime()
                          << m_time->time() << m_time->maximumTime();
    m_time->setFocus();
    m_time->setCurrentSection(QDateTimeEdit::MinuteSection);
    QDialog::showEvent(event);
}

void ZelmoClockConfig::soundToggled(bool on)
{
    // The setting is stored as 1 or 0, and the routine changes only if storeSetting reports
    // success.
    if (storeSetting(TuvoProps::ClockSoundOn.name, on ? 1 : 0))
        m_clock->routine()->setSoundOn(on);
    showSettingsInForce();
}

void ZelmoClockConfig::setMode(int id)
{
    if (storeSetting(TuvoProps::ClockUseWav.name, id))
        m_clock->routine()->setUseSoundFile(id != 0);
    showSettingsInForce();
}

// Returns true without a data file, so the choice applies to this clock alone. If the store
// refuses the value, the user sees the database's refusal text in a warning, and false is
// returned.
bool ZelmoClockConfig::storeSetting(const char *key, int value)
{
    TuvoProps *settings = TuvoProps::instance();
    TuvoDB *db = settings->db();
    // Without a data file there is nowhere to keep the choice: it holds for this clock alone.
    if (!db)
        return true;
    const bool stored = settings->setInt(key, value);
    if (!stored) {
        MessageSeam::inform(this, MessageBox::Warning, windowTitle(),
            tr("Die Einstellung wurde nicht gespeichert:\n") + db->refusalText(), Qt::PlainText);
    }
    return stored;
}

void ZelmoClockConfig::showSettingsInForce()
{
    const bool on = m_clock->isSoundOn();
    {
        // Blocking m_sound's signals keeps setChecked from calling soundToggled and storing the
        // value again; the blocker ends with its scope.
        const QSignalBlocker quiet(m_sound);
        m_sound->setChecked(on);
    }
    if (m_minuteSound) {
        // The minute sound choice can only be used while the sound is on.
        m_minuteSound->setEnabled(on);
        m_mode->button(m_clock->usesSoundFile() ? 1 : 0)->setChecked(true);
    }
}

void ZelmoClockConfig::startClock()
{
    // Seconds since 0:00, with % 3600 keeping the value within one hour. While counting down,
    // remaining time becomes elapsed time: with a maximum of 300 s and 03:00 in the edit, 180
    // gives start(120).
    int t = QTime(0, 0).secsTo(m_time->time()) % 3600;
    qCDebug(zelmoJudging, "time= %d", t);
    if (m_clock->isCountingDown())
        t = static_cast<int>(m_clock->maximum()) - t;
    qCDebug(zelmoJudging, "time= %d", t);
    m_clock->start(t);
    close();
}

// Starts the clock at the chosen time and stops it at once, so the clock stands there and stop()
// emits stopped.
void ZelmoClockConfig::setClock()
{
    startClock();
    m_clock->stop();
}
