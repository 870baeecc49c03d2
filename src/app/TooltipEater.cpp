#include "app/TooltipEater.h"

#include "db/TuvoProps.h"

#include <QEvent>

void TooltipEater::setTooltip(bool enable)
{
    m_enabled = enable;
    TuvoProps::instance()->setInt(TuvoProps::Tooltip, enable ? 1 : 0);
}

bool TooltipEater::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_enabled) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(object, event);
}
