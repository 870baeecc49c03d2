#ifndef HELPER_EDITORWINDOW_H
#define HELPER_EDITORWINDOW_H

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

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

/** Lets deferred deletions run, so a closed editor is gone. */
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

#endif
