#ifndef TUVOACTION_H
#define TUVOACTION_H

#include <QAction>
#include <QKeySequence>

class QMenu;

/**
 * The action of a numbered menu entry. It keeps the number of its text (the
 * id in the window's text catalogue) in its data, so the window can give it
 * its text again after a change of language, and it places itself in its
 * menu in ascending order of that number: a menu filled from several places
 * still shows its entries in catalogue order. Actions and separators without
 * a number are passed over when placing.
 *
 * The menu is the action's parent and the widget it is added to.
 */
class TuvoAction : public QAction
{
    Q_OBJECT

public:
    TuvoAction(QMenu *menu, const QString &text, int id);
    /** Connects triggered(bool) to member of receiver when both are given; sets a non-empty shortcut. */
    TuvoAction(QWidget *menu, const QString &text, QObject *receiver, const char *member, const QKeySequence &shortcut,
        int id);
    TuvoAction(QWidget *menu, const QIcon &icon, const QString &text, QObject *receiver, const char *member,
        const QKeySequence &shortcut, int id);

private:
    void setup(QWidget *menu, QObject *receiver, const char *member, const QKeySequence &shortcut, int id);
};

/**
 * Places the sub-menu in the menu by the same rule as TuvoAction and returns
 * the action that stands for it, its data set to id.
 */
QAction *insertMenuSorted(QMenu *menu, QMenu *subMenu, int id);

#endif
