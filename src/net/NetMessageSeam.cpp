/*
 * Raises the network classes' message boxes. An installed responder answers first. Without a
 * widget application, the text is logged and the default button is returned. Otherwise a real
 * QMessageBox runs modally and reports the clicked button.
 */
#include "net/NetMessageSeam.h"

#include "net/NetLog.h"

#include <QApplication>
#include <QDebug>

namespace {

NetMessageSeam::Responder &responderSlot()
{
    static NetMessageSeam::Responder responder;
    return responder;
}

} // namespace

QMessageBox::StandardButton NetMessageSeam::show(const NetMessage &message)
{
    if (responderSlot())
        return responderSlot()(message);

    // A bare QCoreApplication cannot show widgets, and qobject_cast to QApplication tells the two
    // cases apart.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCDebug(zelmoNet).noquote() << message.title << message.text;
        return message.defaultButton;
    }

    QMessageBox box(message.icon, message.title, message.text, message.buttons);
    box.setTextFormat(message.format);
    box.setDefaultButton(message.defaultButton);
    if (!message.details.isEmpty())
        box.setDetailedText(message.details);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void NetMessageSeam::setResponder(Responder responder)
{
    responderSlot() = std::move(responder);
}

NetMessageSeam::Responder NetMessageSeam::responder()
{
    return responderSlot();
}
