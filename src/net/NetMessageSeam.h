#ifndef NETMESSAGESEAM_H
#define NETMESSAGESEAM_H

#include <QMessageBox>
#include <QString>

#include <functional>

/** What a message box of the network classes would show. */
struct NetMessage
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    /** Shown behind the box's "Details" button; empty for none. */
    QString details;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    /** Qt::RichText where the text holds names or reasons escaped for HTML. */
    Qt::TextFormat format = Qt::AutoText;
};

/**
 * The one place where the network classes raise a modal message box. The
 * network library links no data library, so it cannot reach the program's
 * general message seam; the program hands its boxes on to that seam by
 * installing a responder here at start-up, and so do the tests, whose
 * recording responders then see these boxes too. Without a responder a real
 * QMessageBox is shown, or, without a desktop, the text is logged and the
 * default button is the answer.
 */
class NetMessageSeam
{
public:
    using Responder = std::function<QMessageBox::StandardButton(const NetMessage &)>;

    /** Shows the box (or asks the responder) and returns the button chosen. */
    static QMessageBox::StandardButton show(const NetMessage &message);
    /** Installs a responder; an empty function restores the real boxes. */
    static void setResponder(Responder responder);
    /** The installed responder (empty when the real boxes are shown). */
    static Responder responder();
};

#endif
