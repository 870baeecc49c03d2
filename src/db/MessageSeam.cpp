#include "db/MessageSeam.h"

#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoWait.h"

namespace {

MessageSeam::Responder &responderSlot()
{
    static MessageSeam::Responder responder;
    return responder;
}

MessageSeam::ChoiceResponder &choiceSlot()
{
    static MessageSeam::ChoiceResponder responder;
    return responder;
}

MessageSeam::Presenter &presenterSlot()
{
    static MessageSeam::Presenter presenter;
    return presenter;
}

bool &unattendedSlot()
{
    static bool unattended = false;
    return unattended;
}

} // namespace

MessageBox::StandardButton MessageSeam::show(const MessageRequest &request, QObject *parent)
{
    // The question answered itself before it was asked.
    if (request.dismissal && request.dismissal->isDismissed())
        return MessageBox::NoButton;
    // Nothing of a file may be held while the user reads the box.
    TuvoDB::nothingHeldWhileAsking("message box");
    // A box in the middle of some work waits for the user, not for the file.
    const CursorLift lift;
    if (responderSlot())
        return responderSlot()(request);
    // Without boxes (a tool, a service, a program being ended) there is nobody to ask.
    if (unattendedSlot() || !presenterSlot().show) {
        qCDebug(zelmoDb) << request.text;
        return request.defaultButton;
    }
    return presenterSlot().show(request, parent);
}

int MessageSeam::choose(const MessageRequest &request, QObject *parent)
{
    if (request.dismissal && request.dismissal->isDismissed())
        return -1;
    TuvoDB::nothingHeldWhileAsking("message box");
    const CursorLift lift;
    if (choiceSlot())
        return choiceSlot()(request);
    if (unattendedSlot() || !presenterSlot().choose) {
        qCDebug(zelmoDb) << request.text;
        return -1;
    }
    return presenterSlot().choose(request, parent);
}

MessageBox::StandardButton MessageSeam::ask(QObject *parent, const QString &title, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton, MessageBox::Icon icon,
    Qt::TextFormat format)
{
    MessageRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.format = format;
    return show(request, parent);
}

void MessageSeam::inform(
    QObject *parent, MessageBox::Icon icon, const QString &title, const QString &text, Qt::TextFormat format)
{
    MessageRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.format = format;
    show(request, parent);
}

void MessageSeam::setUnattended(bool unattended)
{
    unattendedSlot() = unattended;
}

bool MessageSeam::isUnattended()
{
    return unattendedSlot();
}

void MessageSeam::setPresenter(Presenter presenter)
{
    presenterSlot() = std::move(presenter);
}

MessageSeam::Presenter MessageSeam::presenter()
{
    return presenterSlot();
}

void MessageSeam::setResponder(Responder responder)
{
    responderSlot() = std::move(responder);
}

MessageSeam::Responder MessageSeam::responder()
{
    return responderSlot();
}

void MessageSeam::setChoiceResponder(ChoiceResponder responder)
{
    choiceSlot() = std::move(responder);
}

MessageSeam::ChoiceResponder MessageSeam::choiceResponder()
{
    return choiceSlot();
}
