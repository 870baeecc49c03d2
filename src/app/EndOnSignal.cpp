#include "app/EndOnSignal.h"

#include "app/AppLog.h"
#include "db/MessageSeam.h"
#include "widgets/TuvoDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace {

/** Closes every dialog that shows itself once the program is ending: nobody is there to answer it. */
class LateDialogCloser : public QObject
{
public:
    explicit LateDialogCloser(QObject *parent) : QObject(parent) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && TuvoDialog::isEnding()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow())
                QMetaObject::invokeMethod(dialog, "close", Qt::QueuedConnection);
        }
        return false;
    }
};

/**
 * Closes the open dialogs, innermost first, then every window once. Not Qt's
 * closeAllWindows(): it starts over after each window that closes, and a
 * window blocked by a modal dialog counts as closed without ever being asked.
 * While that dialog is itself in the middle of closing (its close event waits
 * on a question), it never goes away and Qt's loop turns forever. The dialog
 * closes when its question returns; the main window's close protocol does the
 * rest.
 */
void closeEveryWindow()
{
    for (int open = 0; open < 50; ++open) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->close() || QApplication::activeModalWidget() == modal)
            break;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> open;
    for (QWidget *window : windows) {
        if (window->isVisible() && window->windowType() != Qt::Desktop)
            open << window;
    }
    for (const QPointer<QWidget> &window : qAsConst(open)) {
        if (window && window->isVisible())
            window->close();
    }
}

} // namespace

void endOnTerminationSignal(bool withWindows)
{
    static bool ending = false;
    MessageSeam::setUnattended(true);
    if (!ending) {
        ending = true;
        qCInfo(zelmoApp) << "ending on a termination signal";
        qApp->installEventFilter(new LateDialogCloser(qApp));
    }
    if (withWindows) {
        closeEveryWindow();
        return;
    }
    // The main window is not there yet: only the dialogs of its start close now.
    for (int open = 0; open < 50; ++open) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
}
