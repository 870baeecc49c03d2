#ifndef HELPER_EDITORFIXTURE_H
#define HELPER_EDITORFIXTURE_H

#include "rulebookgen/RuleBookGenerator.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

/**
 * The generated rule book plus 30 singles exercises 1030a..1059a worth 1.00
 * ("Einzel 1030" ...), so a whole programme of distinct exercises fits, and
 * the pairs exercise 2301a on one bicycle, which opens a second block.
 */
inline RuleBookOptions editorBookOptions()
{
    RuleBookOptions options;
    options.extraSql << QStringLiteral("INSERT INTO uebungen VALUES ('2301a', 'Einrad 2301', 1.00);");
    options.addNumberedExercises(1030, 1059, QStringLiteral("Einzel"));
    return options;
}

/** Exercise numbers count groups from the first, letter a. */
inline QStringList groups(int first, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1a").arg(first + i);
    return list;
}

/** Opens the table in a window of its own, so editors and menus can take the focus. */
inline bool showTable(QWidget &table, const QSize &size = QSize(520, 420))
{
    table.resize(size);
    table.show();
    table.activateWindow();
    return QTest::qWaitForWindowExposed(&table);
}

/** A user's double click: the view edits only when the press before it hit the same cell. */
inline void doubleClickCell(QTableWidget &table, int row, int column)
{
    const QPoint at = table.visualItemRect(table.item(row, column)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

/**
 * Answers the next popup menu: once it shows, the entry whose action data is
 * entry is chosen with the keyboard (0 closes the menu without a choice).
 * Returns the texts the menu offered, in order.
 */
class MenuAnswer : public QObject
{
public:
    MenuAnswer(QMenu *menu, int entry) : m_menu(menu), m_entry(entry)
    {
        QTimer::singleShot(0, this, [this] { answer(); });
    }

    QStringList offered;
    bool shown = false;

private:
    void answer()
    {
        if (!m_menu->isVisible() && ++m_tries < 100) {
            QTimer::singleShot(0, this, [this] { answer(); });
            return;
        }
        shown = m_menu->isVisible();
        QAction *chosen = nullptr;
        for (QAction *action : m_menu->actions()) {
            offered << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator() && action->data().toInt() == m_entry)
                chosen = action;
        }
        if (chosen) {
            m_menu->setActiveAction(chosen);
            QTest::keyClick(m_menu, Qt::Key_Return);
        } else {
            m_menu->close();
        }
    }

    QMenu *m_menu;
    int m_entry;
    int m_tries = 0;
};

/** Result of a synthesised drag: whether the enter and the drop were accepted. */
struct DropResult
{
    bool entered = false;
    bool dropped = false;
};

/**
 * Drags the data over the viewport and drops it at the point, as the desktop
 * would: enter, move, drop. The data stays the caller's.
 */
inline DropResult dropOnto(QAbstractItemView &view, const QPoint &at, const QMimeData &data)
{
    DropResult result;
    QWidget *target = view.viewport();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    if (!result.entered)
        return result;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    result.dropped = drop.isAccepted();
    return result;
}

#endif
