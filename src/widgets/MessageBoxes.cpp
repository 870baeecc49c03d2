/*
 * Supplies the message seam's presenter. installMessageBoxes hands it showBox, for standard and
 * about boxes, and chooseInBox, for boxes built from the request's own buttons. When the running
 * application is no QApplication, both only log the text: showBox then returns the request's
 * default button and chooseInBox returns -1. Both pick the owner window the same way, and both let
 * a dismissal signal close the open box.
 */
#include "widgets/MessageBoxes.h"

#include "db/MessageSeam.h"
#include "widgets/WidgetsLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

bool hasDesktop()
{
    // In a program without widgets the instance is a QCoreApplication or QGuiApplication, so the
    // cast yields null there.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QWidget *ownerOf(const MessageRequest &request, QObject *parent)
{
    if (auto *widget = qobject_cast<QWidget *>(parent)) {
        // A box over a window not shown yet (a question at the start) would
        // stand at that window's corner: without an owner it stands in the
        // middle of the screen.
        return widget->window()->isVisible() ? widget : nullptr;
    }
    // With no widget parent, the active window owns the box only when the request asks for it.
    // QApplication::activeWindow may itself be null, which leaves the box unowned.
    return request.overActiveWindow ? QApplication::activeWindow() : nullptr;
}

/** A box that the request's dismissal closes ends with no button chosen. */
void closeOnDismissal(const MessageRequest &request, QMessageBox &box)
{
    if (request.dismissal)
        QObject::connect(request.dismissal, &MessageDismissal::dismissed, &box, [&box] { box.done(0); });
}

MessageBox::StandardButton showBox(const MessageRequest &request, QObject *parent)
{
    if (!hasDesktop()) {
        qCDebug(zelmoWidgets) << request.text;
        return request.defaultButton;
    }
    QWidget *owner = ownerOf(request, parent);
    if (request.kind == MessageRequest::About) {
        // As QMessageBox::about builds it, with the request's text format.
        QMessageBox box(QMessageBox::NoIcon, request.title, request.text, QMessageBox::Ok, owner);
        box.setTextFormat(request.format);
        const QIcon icon = box.windowIcon();
        box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
        box.exec();
        return MessageBox::Ok;
    }
    if (request.kind == MessageRequest::AboutQt) {
        QMessageBox::aboutQt(owner, request.title);
        return MessageBox::Ok;
    }

    QMessageBox box(static_cast<QMessageBox::Icon>(request.icon), request.title, request.text,
        QMessageBox::StandardButtons(int(request.buttons)), owner);
    box.setTextFormat(request.format);
    box.setDefaultButton(static_cast<QMessageBox::StandardButton>(request.defaultButton));
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    if (request.fixedSize)
        box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    closeOnDismissal(request, box);
    box.exec();
    return static_cast<MessageBox::StandardButton>(box.standardButton(box.clickedButton()));
}

int chooseInBox(const MessageRequest &request, QObject *parent)
{
    if (!hasDesktop()) {
        qCDebug(zelmoWidgets) << request.text;
        return -1;
    }
    QMessageBox box(static_cast<QMessageBox::Icon>(request.icon), request.title, request.text, QMessageBox::NoButton,
        ownerOf(request, parent));
    box.setTextFormat(request.format);
    QList<QAbstractButton *> buttons;
    for (const MessageButton &own : request.ownButtons) {
        QPushButton *button = own.standard == MessageBox::NoButton
            ? box.addButton(own.text, static_cast<QMessageBox::ButtonRole>(own.role))
            : box.addButton(static_cast<QMessageBox::StandardButton>(own.standard));
        // Standard buttons take the request's text too, replacing their own label.
        button->setText(own.text);
        if (!own.icon.isNull())
            button->setIcon(own.icon);
        if (own.iconSize.isValid())
            button->setIconSize(own.iconSize);
        buttons.append(button);
    }
    // An index out of range leaves the default button to the box. Every entry of buttons came from
    // addButton as a QPushButton, so the cast succeeds.
    if (request.defaultOwnButton >= 0 && request.defaultOwnButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(request.defaultOwnButton)));
    closeOnDismissal(request, box);
    box.exec();
    // A null clicked button, or one not added here, gives -1, the same answer as without a
    // desktop.
    return buttons.indexOf(box.clickedButton());
}

} // namespace

void installMessageBoxes()
{
    MessageSeam::setPresenter({ showBox, chooseInBox });
}
