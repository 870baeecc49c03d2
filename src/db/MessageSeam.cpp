#include "db/MessageSeam.h"

#include "db/DbLog.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPushButton>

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

bool &unattendedSlot()
{
    static bool unattended = false;
    return unattended;
}

bool hasDesktop()
{
    // A program being ended by the desktop has nobody left to answer.
    return !unattendedSlot() && qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

QMessageBox::StandardButton MessageSeam::show(const MessageRequest &request, QWidget *parent, bool fixedSize)
{
    if (responderSlot())
        return responderSlot()(request);

    // Without a widget application (a tool, a service) there is nobody to ask.
    if (!hasDesktop()) {
        qCDebug(zelmoDb) << request.text;
        return request.defaultButton;
    }
    if (request.kind == MessageRequest::About) {
        QMessageBox::about(parent, request.title, request.text);
        return QMessageBox::Ok;
    }
    if (request.kind == MessageRequest::AboutQt) {
        QMessageBox::aboutQt(parent, request.title);
        return QMessageBox::Ok;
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

void MessageSeam::setUnattended(bool unattended)
{
    unattendedSlot() = unattended;
}

bool MessageSeam::isUnattended()
{
    return unattendedSlot();
}

int MessageSeam::choose(const MessageRequest &request, QWidget *parent)
{
    if (choiceSlot())
        return choiceSlot()(request);
    if (!hasDesktop()) {
        qCDebug(zelmoDb) << request.text;
        return -1;
    }

    QMessageBox box(request.icon, request.title, request.text, QMessageBox::NoButton, parent);
    box.setTextFormat(request.format);
    QList<QAbstractButton *> buttons;
    for (const MessageButton &own : request.ownButtons) {
        QPushButton *button = box.addButton(own.text, own.role);
        if (!own.icon.isNull())
            button->setIcon(own.icon);
        buttons.append(button);
    }
    if (request.defaultOwnButton >= 0 && request.defaultOwnButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(request.defaultOwnButton)));
    box.exec();
    return buttons.indexOf(box.clickedButton());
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

void MessageSeam::setChoiceResponder(ChoiceResponder responder)
{
    choiceSlot() = std::move(responder);
}

MessageSeam::ChoiceResponder MessageSeam::choiceResponder()
{
    return choiceSlot();
}
