#include "db/MessageSeam.h"

#include "db/DbLog.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>

namespace {

MessageSeam::Responder &responderSlot()
{
    static MessageSeam::Responder responder;
    return responder;
}

} // namespace

QMessageBox::StandardButton MessageSeam::show(const MessageRequest &request, QWidget *parent, bool fixedSize)
{
    if (responderSlot())
        return responderSlot()(request);

    // Without a widget application (a tool, a service) there is nobody to ask.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCDebug(zelmoDb) << request.text;
        return request.defaultButton;
    }

    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    box.setTextFormat(request.format);
    box.setDefaultButton(request.defaultButton);
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    if (fixedSize)
        box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
    const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
    return chosen;
}

void MessageSeam::setResponder(Responder responder)
{
    responderSlot() = std::move(responder);
}

bool MessageSeam::hasResponder()
{
    return static_cast<bool>(responderSlot());
}

MessageSeam::Responder MessageSeam::responder()
{
    return responderSlot();
}
