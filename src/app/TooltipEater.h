#ifndef TOOLTIPEATER_H
#define TOOLTIPEATER_H

#include <QObject>

/**
 * Swallows every tool tip of the program while tool tips are switched off.
 * Installed as event filter on the application object, so it sees the events
 * of every object; it only compares the event type and a flag. The choice is
 * kept in the data file under "TOOLTIP".
 */
class TooltipEater : public QObject
{
    Q_OBJECT

public:
    TooltipEater() = default;
    bool isEnabled() const { return m_enabled; }

    /** Takes a tool-tip event while tool tips are off. */
    bool eventFilter(QObject *object, QEvent *event) override;

public slots:
    /**
     * Shows or suppresses tool tips from now on and stores the choice; false,
     * with tool tips as they were, when the data file refused the store.
     */
    bool setTooltip(bool enable);
    /** Shows or suppresses tool tips as the stored choice says; stores nothing. */
    void follow(bool enable) { m_enabled = enable; }

private:
    bool m_enabled = false;
};

#endif
