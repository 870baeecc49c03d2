/*
 * Places numbered actions and sub-menus in a menu in ascending order of their number, which each
 * entry keeps in its data. The action constructors and insertMenuSorted both insert before the
 * first entry numbered at or above the new one, and append when there is none.
 */
#include "widgets/TuvoAction.h"

#include "widgets/WidgetsLog.h"

#include <QDebug>
#include <QMenu>

namespace {

/** The first numbered action of the widget whose number is id or above; null when there is none. */
QAction *firstAtOrAbove(const QWidget *menu, int id)
{
    // Entries without data, such as separators, are skipped. Example: entries numbered 10 and 30
    // and a new 20 give 30, so 20 lands between them; a new entry with an equal number goes before
    // the existing one.
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        const QVariant number = action->data();
        if (number.isValid() && number.toInt() >= id)
            return action;
    }
    return nullptr;
}

} // namespace

TuvoAction::TuvoAction(QMenu *menu, const QString &text, int id) : QAction(text, menu)
{
    setup(menu, nullptr, nullptr, QKeySequence(), id);
}

TuvoAction::TuvoAction(
    QWidget *menu, const QString &text, QObject *receiver, const char *member, const QKeySequence &shortcut, int id)
    : QAction(text, menu)
{
    setup(menu, receiver, member, shortcut, id);
}

TuvoAction::TuvoAction(QWidget *menu, const QIcon &icon, const QString &text, QObject *receiver, const char *member,
    const QKeySequence &shortcut, int id)
    : QAction(icon, text, menu)
{
    setup(menu, receiver, member, shortcut, id);
}

void TuvoAction::setup(QWidget *menu, QObject *receiver, const char *member, const QKeySequence &shortcut, int id)
{
    setData(id);
    if (receiver && member) {
        // The string-based connect checks member only at run time; when it fails, only a warning
        // is logged and the action is still added to the menu.
        if (!connect(this, SIGNAL(triggered(bool)), receiver, member))
            qCWarning(zelmoWidgets) << "TuvoAction: no slot" << member << "for" << text();
    }
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
    if (!menu)
        return;
    if (QAction *before = firstAtOrAbove(menu, id))
        menu->insertAction(before, this);
    else
        menu->addAction(this);
}

QAction *insertMenuSorted(QMenu *menu, QMenu *subMenu, int id)
{
    QAction *before = firstAtOrAbove(menu, id);
    QAction *action = before ? menu->insertMenu(before, subMenu) : menu->addMenu(subMenu);
    action->setData(id);
    return action;
}
