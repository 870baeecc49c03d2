#include "app/EndOnSignal.h"

#include "app/AppLog.h"
#include "db/MessageSeam.h"
#include "widgets/TuvoDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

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

} // namespace

void endOnTerminationSignal(bool withWindows)
{
    static bool ending = false;
    if (!ending) {
        ending = true;
        qCInfo(zelmoApp) << "ending on a termination signal";
        MessageSeam::setUnattended(true);
        qApp->installEventFilter(new LateDialogCloser(qApp));
    }
    if (withWindows) {
        QApplication::closeAllWindows();
        return;
    }
    // The main window is not there yet: only the dialogs of its start close now.
    for (int open = 0; open < 50; ++open) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
}
