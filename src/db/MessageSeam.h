#ifndef MESSAGESEAM_H
#define MESSAGESEAM_H

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

/** What a message box would show: everything a responder needs to answer it. */
struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    /** Shown behind the box's "Details" button; empty for none. */
    QString details;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    /** Qt::RichText where the text holds record values escaped for HTML. */
    Qt::TextFormat format = Qt::AutoText;
};

/**
 * The one place where code below the windows raises a modal message box.
 * By default it shows a real QMessageBox; a program without a desktop gets the
 * text in the debug log and the default button as answer. Tests install a
 * responder that records the request and answers it, so no test can block on
 * a modal box.
 */
class MessageSeam
{
public:
    using Responder = std::function<QMessageBox::StandardButton(const MessageRequest &)>;

    /** Shows the box (or asks the responder) and returns the button chosen. */
    static QMessageBox::StandardButton show(
        const MessageRequest &request, QWidget *parent = nullptr, bool fixedSize = false);
    /** Installs a responder; an empty function restores the real boxes. */
    static void setResponder(Responder responder);
    static bool hasResponder();
    /** The installed responder (empty when the real boxes are shown). */
    static Responder responder();
};

#endif
