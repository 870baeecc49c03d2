/*
 * Suppresses tool-tip events while the flag is off, and stores the flag unless an open data file
 * refuses the store.
 */
#include "app/TooltipEater.h"

#include "db/TuvoProps.h"

#include <QEvent>

bool TooltipEater::setTooltip(bool enable)
{
    // Without a data file the choice holds for the session.
    if (!TuvoProps::instance()->setInt(TuvoProps::Tooltip, enable ? 1 : 0) && TuvoProps::instance()->db())
        return false;
    m_enabled = enable;
    return true;
}

bool TooltipEater::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_enabled) {
        event->accept();
        // Returning true ends the event's delivery, so no tip appears.
        return true;
    }
    return QObject::eventFilter(object, event);
}
