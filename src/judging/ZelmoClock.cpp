/*
 * Wraps a RoutineClock in a widget. The routine keeps the count and all its rules, while this
 * widget shows the routine's display text, forwards its signals and passes most slots straight
 * through to m_routine. The constructor builds one of three forms: a compact clock, where the
 * display button starts and stops and a double click opens the set-up; a full clock with set-up,
 * start/stop, direction and reset buttons; or a display only. After each state change of the
 * routine, languageChanged relabels the full form's buttons. Sound settings are read from
 * TuvoProps at construction and again each time the store reports settingsRead.
 */
#include "judging/ZelmoClock.h"

#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "judging/JudgingLog.h"
#include "judging/LabelButton.h"
#include "judging/RoutineClock.h"
#include "judging/ZelmoClockConfig.h"
#include "widgets/IconTable.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

// A compact clock needs both buttons and CompactForm; any other form with buttons becomes the full
// clock. m_routine is created in the initializer list, so it exists before the display is
// connected to it.
ZelmoClock::ZelmoClock(QWidget *parent, bool withButtons, int form)
    : QWidget(parent)
    , m_withButtons(withButtons)
    , m_compact(withButtons && form == CompactForm)
    , m_routine(new RoutineClock(withButtons, this))
{
    auto *grid = new QGridLayout(this);

    m_display = new LabelButton(this);
    m_display->setObjectName(QStringLiteral("clockDisplay"));
    m_display->setFlat(!m_compact);
    grid->addWidget(m_display, 0, 1, Qt::AlignHCenter);
    // The display shows whatever text the routine produces, and every stateChanged reruns
    // languageChanged to relabel the buttons.
    connect(m_routine, &RoutineClock::displayChanged, m_display, &QPushButton::setText);
    connect(m_routine, &RoutineClock::stateChanged, this, &ZelmoClock::languageChanged);
    connect(m_routine, &RoutineClock::started, this, &ZelmoClock::started);
    connect(m_routine, &RoutineClock::stopped, this, &ZelmoClock::stopped);
    connect(m_routine, &RoutineClock::reseted, this, &ZelmoClock::reseted);
    connect(m_routine, &RoutineClock::minute, this, &ZelmoClock::minute);
    connect(m_routine, &RoutineClock::maxTime, this, &ZelmoClock::maxTime);
    connect(m_routine, &RoutineClock::Achtung, this, &ZelmoClock::Achtung);

    if (m_compact) {
        connect(m_display, &QPushButton::pressed, this, &ZelmoClock::startStop);
        connect(m_display, &LabelButton::doubleClicked, this, &ZelmoClock::config);
    } else if (m_withButtons) {
        grid->setContentsMargins(5, 5, 5, 5);
        // The width of " 0:00 " caps both the set-up button and the reset button.
        const int buttonWidth = fontMetrics().horizontalAdvance(QStringLiteral(" 0:00 "));

        auto *setup = new QPushButton(this);
        setup->setObjectName(QStringLiteral("clockSetup"));
        setup->setIcon(getIcon(57));
        setup->setFocusPolicy(Qt::NoFocus);
        setup->setMaximumWidth(buttonWidth);
        grid->addWidget(setup, 0, 2);
        connect(setup, &QPushButton::clicked, this, &ZelmoClock::config);

        auto *row = new QHBoxLayout;
        m_startStopButton = new QPushButton(this);
        m_startStopButton->setObjectName(QStringLiteral("clockStartStop"));
        m_startStopButton->setFocusPolicy(Qt::NoFocus);
        connect(m_startStopButton, &QPushButton::pressed, this, &ZelmoClock::startStop);
        row->addWidget(m_startStopButton);
        row->addStretch(10);

        m_directionButton = new QToolButton(this);
        m_directionButton->setObjectName(QStringLiteral("clockDirection"));
        m_directionButton->setCheckable(true);
        m_directionButton->setFocusPolicy(Qt::NoFocus);
        m_directionButton->setToolTip(tr("Umschalten Uhr hoch-/herunter zählen"));
        // Square pictures as high as the buttons beside it: up while counting up, down while counting down.
        const int side = m_startStopButton->sizeHint().height();
        const QSize pictureSize(side, side);
        QIcon direction;
        // The Off picture shows while the button is unchecked (counting up), and the On picture
        // while it is checked (counting down).
        direction.addPixmap(getIcon(36).pixmap(pictureSize), QIcon::Normal, QIcon::Off);
        direction.addPixmap(getIcon(35).pixmap(pictureSize), QIcon::Normal, QIcon::On);
        m_directionButton->setIcon(direction);
        m_directionButton->setIconSize(pictureSize);
        // A toggle sets the routine's direction and is re-emitted as countDown. setCountDown then
        // checks the button to the state it already has, which emits no further toggled, so the
        // loop ends there.
        connect(m_directionButton, &QToolButton::toggled, this, qOverload<bool>(&ZelmoClock::setCountDown));
        connect(m_directionButton, &QToolButton::toggled, this, &ZelmoClock::countDown);
        row->addWidget(m_directionButton);
        grid->addLayout(row, 1, 1);

        m_resetButton = new QPushButton(QStringLiteral("0:00"), this);
        m_resetButton->setObjectName(QStringLiteral("clockReset"));
        m_resetButton->setFocusPolicy(Qt::NoFocus);
        m_resetButton->setMaximumWidth(buttonWidth);
        grid->addWidget(m_resetButton, 1, 2);
        connect(m_resetButton, &QPushButton::clicked, this, &ZelmoClock::resetClock);

        m_routine->setSoundChoice(true);
        // Labels the buttons once before the routine's first stateChanged.
        languageChanged();
    } else {
        grid->setContentsMargins(0, 0, 0, 0);
    }

    followSettings();
    // A data file that another program held at the start is read later: the clock follows then.
    connect(TuvoProps::instance(), &TuvoProps::settingsRead, this, &ZelmoClock::followSettings);

    // 5 is below 60, so by setMaxTime's rule it means five minutes; reset then puts the clock at
    // 0, standing.
    setMaxTime(5);
    reset();
    // Counting down is switched on 100 ms later through TimeSource, not directly in the
    // constructor.
    TimeSource::singleShot(100, this, [this] { setCountDown(); });
}

ZelmoClock::~ZelmoClock() = default;

int ZelmoClock::lastSeconds() const
{
    return m_routine->lastSeconds();
}

uint ZelmoClock::maximum() const
{
    return m_routine->maximum();
}

bool ZelmoClock::isRunning() const
{
    return m_routine->isRunning();
}

bool ZelmoClock::isCountingDown() const
{
    return m_routine->isCountingDown();
}

bool ZelmoClock::isSoundOn() const
{
    return m_routine->isSoundOn();
}

bool ZelmoClock::usesSoundFile() const
{
    return m_routine->usesSoundFile();
}

bool ZelmoClock::hasSoundChoice() const
{
    return m_routine->hasSoundChoice();
}

QString ZelmoClock::displayText() const
{
    return m_display->text();
}

// In the compact and display-only forms the start/stop button is null, so nothing happens.
// Otherwise start/stop is hidden once lastSeconds has reached the maximum (with 300 s, at 300). A
// running clock shows Stop without reset, a clock stopped after counting shows Weiter with reset,
// and a clock at 0 shows Start without reset.
void ZelmoClock::languageChanged()
{
    if (!m_startStopButton)
        return;
    m_startStopButton->setVisible(lastSeconds() < static_cast<int>(maximum()));
    if (isRunning()) {
        m_resetButton->hide();
        m_startStopButton->setText(tr("Stop"));
    } else if (lastSeconds() != 0) {
        m_resetButton->show();
        m_startStopButton->setText(tr("Weiter"));
    } else {
        m_startStopButton->setText(tr("Start"));
        m_resetButton->hide();
    }
}

void ZelmoClock::start(int sec)
{
    m_routine->start(sec);
}

void ZelmoClock::start()
{
    m_routine->start(0);
}

void ZelmoClock::goOn()
{
    m_routine->goOn();
}

void ZelmoClock::stop()
{
    m_routine->stop();
}

void ZelmoClock::startStop()
{
    m_routine->startStop();
}

void ZelmoClock::resetClock()
{
    m_routine->resetClock();
}

void ZelmoClock::reset()
{
    m_routine->reset();
}

// A non-zero ClockUseWav selects the sound file. An open set-up dialog redisplays the values
// afterwards, so it never shows stale choices.
void ZelmoClock::followSettings()
{
    TuvoProps *settings = TuvoProps::instance();
    m_routine->setUseSoundFile(settings->getInt(TuvoProps::ClockUseWav) != 0);
    // Only the full clock offers the minute sound.
    if (m_withButtons && !m_compact)
        m_routine->setSoundOn(settings->getBool(TuvoProps::ClockSoundOn));
    if (m_config)
        m_config->showSettingsInForce();
}

// The dialog is made once, with this clock as parent, and reused; raise and activateWindow bring
// an already open dialog to the front.
void ZelmoClock::config()
{
    if (!m_config)
        m_config = new ZelmoClockConfig(this);
    m_config->show();
    m_config->raise();
    m_config->activateWindow();
}

void ZelmoClock::setCountDown(bool down)
{
    m_routine->setCountDown(down);
    qCDebug(zelmoJudging, "ZelmoClock::setCountDown %p", static_cast<void *>(m_directionButton));
    if (m_directionButton)
        m_directionButton->setChecked(down);
    // The reset text comes from the routine and depends on the direction, so it is refreshed after
    // each switch.
    if (m_resetButton)
        m_resetButton->setText(m_routine->resetText());
}

void ZelmoClock::setCountDown()
{
    setCountDown(true);
}

void ZelmoClock::hideToggle(bool hide)
{
    if (m_directionButton)
        m_directionButton->setVisible(!hide);
}

void ZelmoClock::hideToggle()
{
    hideToggle(true);
}

void ZelmoClock::setMaxTime(uint time)
{
    m_routine->setMaxTime(time);
    // Only a counting-down clock needs a new reset text here, because only then does that text
    // depend on the maximum.
    if (isCountingDown() && m_resetButton)
        m_resetButton->setText(m_routine->resetText());
}

// Every timer event delivered to this widget ticks the routine, whatever its timer id.
void ZelmoClock::timerEvent(QTimerEvent *)
{
    m_routine->tick();
}
