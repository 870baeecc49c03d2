#ifndef MESSAGESEAM_H
#define MESSAGESEAM_H

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

/**
 * Closes a box from outside while it waits for the user: for a question that
 * may answer itself meanwhile (what it asks about comes about after all). The
 * box then ends with no button chosen: MessageSeam::show answers NoButton,
 * MessageSeam::choose -1. Made by the code that asks, for that one box.
 */
class MessageDismissal : public QObject
{
    Q_OBJECT

public:
    explicit MessageDismissal(QObject *parent = nullptr) : QObject(parent) { }

    /** Closes the box shown for the request; a box not shown yet is not shown at all. */
    void dismiss()
    {
        m_dismissed = true;
        emit dismissed();
    }
    bool isDismissed() const { return m_dismissed; }

signals:
    void dismissed();

private:
    bool m_dismissed = false;
};

/**
 * The kinds of a message box, its standard buttons and the roles of its own
 * buttons. The values are those of QMessageBox, so the box that shows them in
 * the widget library takes them over one to one, but the data libraries that
 * ask questions need not link the widgets.
 */
struct MessageBox
{
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };

    enum StandardButton {
        NoButton = 0x00000000,
        Ok = 0x00000400,
        Save = 0x00000800,
        SaveAll = 0x00001000,
        Open = 0x00002000,
        Yes = 0x00004000,
        YesToAll = 0x00008000,
        No = 0x00010000,
        NoToAll = 0x00020000,
        Abort = 0x00040000,
        Retry = 0x00080000,
        Ignore = 0x00100000,
        Close = 0x00200000,
        Cancel = 0x00400000,
        Discard = 0x00800000,
        Help = 0x01000000,
        Apply = 0x02000000,
        Reset = 0x04000000,
        RestoreDefaults = 0x08000000,
        // What a box answers when it is closed by Escape without a Cancel button.
        Escape = 0x00000200,
    };
    Q_DECLARE_FLAGS(StandardButtons, StandardButton)

    enum ButtonRole {
        InvalidRole = -1,
        AcceptRole,
        RejectRole,
        DestructiveRole,
        ActionRole,
        HelpRole,
        YesRole,
        NoRole,
        ResetRole,
        ApplyRole,
    };
};
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageBox::StandardButtons)

/** A button of a box that brings its own buttons instead of standard ones. */
struct MessageButton
{
    QString text;
    MessageBox::ButtonRole role = MessageBox::ActionRole;
    /** Shown beside the text; null for none. */
    QIcon icon;
    /** The size the icon is shown at; invalid for the style's own. */
    QSize iconSize = QSize();
    /**
     * Qt's standard button this one stands for, shown in its place and with
     * the style's icon of it, in this text; NoButton for a button of its own.
     */
    MessageBox::StandardButton standard = MessageBox::NoButton;
};

/** What a message box would show: everything a responder needs to answer it. */
struct MessageRequest
{
    /** An about box shows the window's icon; the box about Qt has Qt's own title and text. */
    enum Kind { Plain, About, AboutQt };
    Kind kind = Plain;
    MessageBox::Icon icon = MessageBox::NoIcon;
    QString title;
    QString text;
    /** Shown behind the box's "Details" button; empty for none. */
    QString details;
    MessageBox::StandardButtons buttons = MessageBox::Ok;
    MessageBox::StandardButton defaultButton = MessageBox::Ok;
    /** Qt::RichText where the text holds record values escaped for HTML. */
    Qt::TextFormat format = Qt::AutoText;
    /** The box's own buttons, shown in place of the standard ones (see MessageSeam::choose). */
    QList<MessageButton> ownButtons;
    /** Index of the own button that Enter clicks; -1 leaves the choice to the box. */
    int defaultOwnButton = -1;
    /** A box of fixed size (the program's plain notices). */
    bool fixedSize = false;
    /** Without a parent, the box stands over the active window (notices of code that knows no window). */
    bool overActiveWindow = false;
    /** Closes the box from outside (may be null); see MessageDismissal. Not owned. */
    MessageDismissal *dismissal = nullptr;
};

/**
 * The one place where the program raises a modal message box. Tests install a
 * responder that records the request and answers it, so no test can block on
 * a modal box. The boxes themselves are the widget library's: the program
 * installs them as the presenter at start. Without a presenter (a tool, a
 * service, a program being ended from outside) the text goes to the debug log
 * and the default button is the answer.
 */
class MessageSeam
{
public:
    using Responder = std::function<MessageBox::StandardButton(const MessageRequest &)>;
    /** Answers a box with buttons of its own: the index of the button, -1 for none. */
    using ChoiceResponder = std::function<int(const MessageRequest &)>;

    /** What shows the real boxes: a box with standard buttons and one with own buttons. */
    struct Presenter
    {
        std::function<MessageBox::StandardButton(const MessageRequest &, QObject *parent)> show;
        std::function<int(const MessageRequest &, QObject *parent)> choose;
    };

    /** Shows the box (or asks the responder) and returns the button chosen. */
    static MessageBox::StandardButton show(const MessageRequest &request, QObject *parent = nullptr);
    /**
     * Shows a box with the request's own buttons (or asks the choice responder)
     * and returns the index of the button clicked; -1 when the box was closed
     * otherwise, or when nobody can be asked.
     */
    static int choose(const MessageRequest &request, QObject *parent = nullptr);

    /** Asks a question and returns the button chosen. */
    static MessageBox::StandardButton ask(QObject *parent, const QString &title, const QString &text,
        MessageBox::StandardButtons buttons = MessageBox::Yes | MessageBox::No,
        MessageBox::StandardButton defaultButton = MessageBox::No, MessageBox::Icon icon = MessageBox::Question,
        Qt::TextFormat format = Qt::AutoText);
    /** Tells something and waits for Ok. */
    static void inform(QObject *parent, MessageBox::Icon icon, const QString &title, const QString &text,
        Qt::TextFormat format = Qt::AutoText);

    /**
     * Shows a box of standard buttons whose texts are Qt's German ones, brought
     * as the box's own buttons (see choose), and returns the standard button
     * clicked; NoButton when the box was closed otherwise or nobody can be
     * asked. For the boxes of the start: they come before a language, and with
     * it Qt's translation of its buttons, is installed, and Qt's English "Yes"
     * or "Abort" would stand in a German box.
     */
    static MessageBox::StandardButton showInGerman(const MessageRequest &request, QObject *parent = nullptr);
    /** ask for the boxes of the start (see showInGerman). */
    static MessageBox::StandardButton askInGerman(QObject *parent, const QString &title, const QString &text,
        MessageBox::StandardButtons buttons = MessageBox::Yes | MessageBox::No,
        MessageBox::StandardButton defaultButton = MessageBox::No, MessageBox::Icon icon = MessageBox::Question,
        Qt::TextFormat format = Qt::AutoText);
    /** inform for the boxes of the start (see showInGerman). */
    static void informInGerman(QObject *parent, MessageBox::Icon icon, const QString &title, const QString &text,
        Qt::TextFormat format = Qt::AutoText);
    /** The request's standard buttons as its own, with Qt's German texts and roles; its default button theirs. */
    static MessageRequest withGermanButtons(MessageRequest request);

    /**
     * While set, no box is shown: each is logged and answered with its default
     * button (a box with own buttons with -1), as without a desktop. Set when
     * the program is being ended from outside. An installed responder still answers.
     */
    static void setUnattended(bool unattended);
    static bool isUnattended();
    /** Installs the real boxes; an empty presenter leaves only the log. */
    static void setPresenter(Presenter presenter);
    static Presenter presenter();
    /** Installs a responder; an empty function restores the real boxes. */
    static void setResponder(Responder responder);
    /** The installed responder (empty when the real boxes are shown). */
    static Responder responder();
    /** The same for the boxes with own buttons. */
    static void setChoiceResponder(ChoiceResponder responder);
    static ChoiceResponder choiceResponder();
};

#endif
