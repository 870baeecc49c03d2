/*
 * Gives the clock button a bold font twelve points larger, or half again as many pixels, and turns
 * a context-menu request into doubleClicked.
 */
#include "judging/LabelButton.h"

#include <QContextMenuEvent>

LabelButton::LabelButton(QWidget *parent) : QPushButton(parent)
{
    QFont large = font();
    if (large.pointSize() > 0)
        large.setPointSize(large.pointSize() + 12);
    else
        large.setPixelSize(static_cast<int>(large.pixelSize() * 1.5));
    large.setWeight(QFont::Bold);
    setFont(large);
    setFocusPolicy(Qt::NoFocus);
}

void LabelButton::contextMenuEvent(QContextMenuEvent *event)
{
    emit doubleClicked();
    event->accept();
}
