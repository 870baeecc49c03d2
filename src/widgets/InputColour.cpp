/*
 * Sets a fresh default palette on the parent widget at every call, so an Acceptable state also
 * clears earlier red text. A parent that is not a widget is ignored.
 */
#include "widgets/InputColour.h"

#include <QPalette>
#include <QWidget>

void colourInputByState(QObject *validatorParent, QValidator::State state)
{
    QWidget *widget = qobject_cast<QWidget *>(validatorParent);
    if (!widget)
        return;
    QPalette palette;
    if (state != QValidator::Acceptable)
        palette.setBrush(widget->foregroundRole(), QBrush(Qt::red));
    widget->setPalette(palette);
}
