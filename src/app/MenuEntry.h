#ifndef MENUENTRY_H
#define MENUENTRY_H

#include "widgets/TuvoAction.h"

#include <QIcon>
#include <QKeySequence>
#include <QString>

/**
 * A numbered menu entry (TuvoAction) whose click calls slot on receiver.
 * The connection is made from the slot's address, so a slot that is missing
 * or takes other arguments fails the build instead of a run.
 */
template<typename Receiver, typename Slot>
TuvoAction *menuEntry(QWidget *menu, const QIcon &icon, const QString &text, Receiver *receiver, Slot slot,
    const QKeySequence &shortcut, int id)
{
    auto *action = new TuvoAction(menu, icon, text, nullptr, nullptr, shortcut, id);
    QObject::connect(action, &QAction::triggered, receiver, slot);
    return action;
}

#endif
