#include "judging/ZelmoClock.h"

#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "judging/JudgingLog.h"
#include "judging/LabelButton.h"
#include "judging/SoundSeam.h"
#include "judging/ZelmoClockConfig.h"
#include "widgets/IconTable.h"

#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

namespace {

/** Interval of the tick: the separator blinks and a new second shows at most half a second late. */
const int kTickMs = 500;

} // namespace

ZelmoClock::ZelmoClock(QWidget *parent, bool withButtons, int form)
    : QWidget(parent), m_withButtons(withButtons), m_compact(withButtons && form == CompactForm)
{
    auto *grid = new QGridLayout(this);
    m_useSoundFile = TuvoProps::instance()->getInt(TuvoProps::ClockUseWav) != 0;

    m_display = new LabelButton(this);
    m_display->setObjectName(QStringLiteral("clockDisplay"));
    m_display->setFlat(!m_compact);
    grid->addWidget(m_display, 0, 1, Qt::AlignHCenter);

    if (m_compact) {
        connect(m_display, &QPushButton::pressed, this, &ZelmoClock::startStop);
        connect(m_display, &LabelButton::doubleClicked, this, &ZelmoClock::config);
    } else if (m_withButtons) {
        grid->setContentsMargins(5, 5, 5, 5);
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
        direction.addPixmap(getIcon(36).pixmap(pictureSize), QIcon::Normal, QIcon::Off);
        direction.addPixmap(getIcon(35).pixmap(pictureSize), QIcon::Normal, QIcon::On);
        m_directionButton->setIcon(direction);
        m_directionButton->setIconSize(pictureSize);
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

        m_soundChoice = true;
        m_soundOn = TuvoProps::instance()->getBool(TuvoProps::ClockSoundOn);
        languageChanged();
    } else {
        grid->setContentsMargins(0, 0, 0, 0);
    }

    setMaxTime(5);
    reset();
    QTimer::singleShot(100, this, qOverload<>(&ZelmoClock::setCountDown));
}

ZelmoClock::~ZelmoClock() = default;

QString ZelmoClock::displayText() const
{
    return m_display->text();
}

void ZelmoClock::languageChanged()
{
    if (!m_startStopButton)
        return;
    m_startStopButton->setVisible(m_lastSeconds < static_cast<int>(m_maximum));
    if (isRunning()) {
        m_resetButton->hide();
        m_startStopButton->setText(tr("Stop"));
    } else if (m_lastSeconds != 0) {
        m_resetButton->show();
        m_startStopButton->setText(tr("Weiter"));
    } else {
        m_startStopButton->setText(tr("Start"));
        m_resetButton->hide();
    }
}

void ZelmoClock::start(int sec)
{
    stopTimer();
    m_startMs = TimeSource::monotonicMs();
    if (sec > 0)
        m_startMs -= qint64(sec) * 1000;
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
    tick();
    emit started(sec);
    languageChanged();
}

void ZelmoClock::start()
{
    start(0);
}

void ZelmoClock::goOn()
{
    start(m_lastSeconds);
}

void ZelmoClock::stop()
{
    stopTimer();
    emit stopped();
}

void ZelmoClock::startStop()
{
    if (!isRunning()) {
        start(m_lastSeconds);
    } else {
        stopTimer();
        emit stopped();
    }
    languageChanged();
}

void ZelmoClock::resetClock()
{
    if (!isRunning())
        reset();
}

void ZelmoClock::reset()
{
    m_startMs = TimeSource::monotonicMs();
    m_lastSeconds = 0;
    tick();
    stopTimer();
    if (m_withButtons)
        emit reseted();
}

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
    m_countDown = down;
    qCDebug(zelmoJudging, "ZelmoClock::setCountDown %p", static_cast<void *>(m_directionButton));
    if (m_directionButton)
        m_directionButton->setChecked(down);
    tick();
    if (m_resetButton)
        m_resetButton->setText(resetText());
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
    if (time <= 59)
        time *= 60;
    m_maximum = time;
    qCDebug(zelmoJudging, "maxTime=%d", m_maximum);
    emit maxTime(m_maximum);
    if (m_countDown && m_resetButton)
        m_resetButton->setText(resetText());
}

QString ZelmoClock::resetText() const
{
    return m_countDown ? QString::asprintf("%d:00", m_maximum / 60) : QStringLiteral("0:00");
}

void ZelmoClock::timerEvent(QTimerEvent *)
{
    tick();
}

void ZelmoClock::stopTimer()
{
    if (isRunning()) {
        killTimer(m_timerId);
        // The first tick takes a second that began since the last one, the second leaves ':' standing.
        tick();
        tick();
        m_timerId = -1;
    }
    languageChanged();
}

void ZelmoClock::tick()
{
    // A second counts from its 900th millisecond.
    const int s = isRunning() ? static_cast<int>((TimeSource::monotonicMs() - m_startMs + 100) / 1000) : m_lastSeconds;
    const int elapsedMinute = (s / 60) % 60;
    const int t = m_countDown ? static_cast<int>(m_maximum) - s : s;
    const int shownMinutes = (t / 60) % 60;
    int shownSeconds = t % 60;
    if (shownSeconds < 0)
        shownSeconds = 0;

    const char separator = (s != 0 && s != m_lastSeconds) ? ' ' : ':';
    m_display->setText(QString::asprintf("%d%c%02d", shownMinutes, separator, shownSeconds));
    if (s == m_lastSeconds)
        return;

    const bool fullMinute = t % 60 == 0 && elapsedMinute != 0;
    // With the minute sound off the end of the routine still sounds.
    if (m_withButtons && fullMinute && (m_soundOn || static_cast<uint>(s) == m_maximum))
        playMinuteSound(shownMinutes);

    // Compared unsigned, as the stored maximum is.
    if (static_cast<uint>(s) > m_maximum) {
        m_lastSeconds = s;
        stop();
    } else if (fullMinute) {
        emit minute(elapsedMinute);
    } else if (s == static_cast<int>(m_maximum) - 15) {
        emit Achtung();
    }
    m_lastSeconds = s;
}

void ZelmoClock::playMinuteSound(int shownMinutes)
{
    if (m_soundChoice && m_useSoundFile) {
        const QString path = QDir::currentPath() + QString::asprintf("/%s/%d.wav", "WAVE", shownMinutes);
        qCDebug(zelmoJudging) << "Soundfile=" << path;
        SoundSeam::play(path);
    } else {
        qCDebug(zelmoJudging, "QApplication::beep()");
        SoundSeam::beep();
    }
}
