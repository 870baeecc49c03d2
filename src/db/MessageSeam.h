#ifndef MESSAGESEAM_H
#define MESSAGESEAM_H

#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

/** A button of a box that brings its own buttons instead of standard ones. */
struct MessageButton
{
    QString text;
    QMessageBox::ButtonRole role = QMessageBox::ActionRole;
    /** Shown beside the text; null for none. */
    QIcon icon;
};

/** What a message box would show: everything a responder needs to answer it. */
struct MessageRequest
{
    /** An about box shows the window's icon; the box about Qt has Qt's own title and text. */
    enum Kind { Plain, About, AboutQt };
    Kind kind = Plain;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    /** Shown behind the box's "Details" button; empty for none. */
    QString details;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    /** Qt::RichText where the text holds record values escaped for HTML. */
    Qt::TextFormat format = Qt::AutoText;
    /** The box's own buttons, shown in place of the standard ones (see MessageSeam::choose). */
    QList<MessageButton> ownButtons;
    /** Index of the own button that Enter clicks; -1 leaves the choice to the box. */
    int defaultOwnButton = -1;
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
    /** Answers a box with buttons of its own: the index of the button, -1 for none. */
    using ChoiceResponder = std::function<int(const MessageRequest &)>;

    /** Shows the box (or asks the responder) and returns the button chosen. */
    static QMessageBox::StandardButton show(
        const MessageRequest &request, QWidget *parent = nullptr, bool fixedSize = false);
    /**
     * Shows a box with the request's own buttons (or asks the choice responder)
     * and returns the index of the button clicked; -1 when the box was closed
     * otherwise, or when nobody can be asked.
     */
    static int choose(const MessageRequest &request, QWidget *parent = nullptr);
    /**
     * While set, no box is shown: each is logged and answered with its default
     * button (a box with own buttons with -1), as without a desktop. Set when
     * the program is being ended from outside. An installed responder still answers.
     */
    static void setUnattended(bool unattended);
    static bool isUnattended();
    /** Installs a responder; an empty function restores the real boxes. */
    static void setResponder(Responder responder);
    static bool hasResponder();
    /** The installed responder (empty when the real boxes are shown). */
    static Responder responder();
    /** The same for the boxes with own buttons. */
    static void setChoiceResponder(ChoiceResponder responder);
    static ChoiceResponder choiceResponder();
};

#endif
