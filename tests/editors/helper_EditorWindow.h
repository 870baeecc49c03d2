#ifndef HELPER_EDITORWINDOW_H
#define HELPER_EDITORWINDOW_H

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>

/** The child widget of that type and object name; a warning names a missing one. */
template<typename T> T *field(QWidget *editor, const char *name)
{
    T *widget = editor->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

/** Owns an editor window that may close and delete itself while the test runs. */
template<typename Editor> struct EditorGuard
{
    explicit EditorGuard(Editor *e) : editor(e) { }
    ~EditorGuard() { delete editor.data(); }
    Editor *operator->() const { return editor.data(); }
    QPointer<Editor> editor;
};

/** Where Return took the focus in an editor, one Return after the other. */
struct ReturnWalk
{
    /** Class and object name of each widget the focus reached. */
    QStringList steps;
    /** The focus came back to where it started: the walk went around the whole editor. */
    bool cameBack = false;

    QString text() const { return steps.join(QStringLiteral(" > ")); }
};

/**
 * Presses Return in the active editor, from the widget with the focus on,
 * until the focus comes back where it started; it stops early when the focus
 * stays, the editor is hidden or pressed() tells that something was pressed.
 */
inline ReturnWalk walkWithReturn(QWidget *editor, const std::function<bool()> &pressed)
{
    ReturnWalk walk;
    QApplication::setActiveWindow(editor);
    QWidget *first = QApplication::focusWidget();
    for (int i = 0; i < 100 && !walk.cameBack; ++i) {
        QWidget *at = QApplication::focusWidget();
        QTest::keyClick(at ? at : editor, Qt::Key_Return);
        QWidget *now = QApplication::focusWidget();
        walk.steps << (now ? now->metaObject()->className() + QStringLiteral(" ") + now->objectName() : QString());
        if (now == at || !editor->isVisible() || pressed())
            break;
        walk.cameBack = now == first;
    }
    return walk;
}

/** Lets deferred deletions run, so a closed editor is gone. */
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

#endif
