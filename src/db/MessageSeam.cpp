/*
 * Routes every modal box of the program through three function-local slots: a test responder, a
 * choice responder for boxes with own buttons, and a presenter installed at start. show and choose
 * check the dismissal first, then their responder, then the unattended flag and the presenter, and
 * otherwise log the text and answer with the default button or -1. The German variants turn the
 * standard buttons into own buttons with fixed German texts and send them through choose. They map
 * the chosen index back to a standard button through the order of the same table. The slots are
 * plain statics with no lock.
 */
#include "db/MessageSeam.h"

#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoWait.h"

namespace {

// Function-local statics are built on first call, so each slot exists whenever a box is raised,
// however early that is.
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

// One row of the German table: the standard button, its UTF-8 text (an ampersand marks the
// mnemonic) and its role.
struct GermanButton
{
    MessageBox::StandardButton button;
    const char *text;
    MessageBox::ButtonRole role;
};

/**
 * Qt's standard buttons in its own order, with the texts of Qt's German
 * translation and the roles its box gives them: the box lays the buttons out
 * by role, Escape clicks the one that rejects.
 */
const GermanButton germanButtons[] = {
    { MessageBox::Ok, "OK", MessageBox::AcceptRole },
    { MessageBox::Save, "Speichern", MessageBox::AcceptRole },
    { MessageBox::SaveAll, "Alles speichern", MessageBox::AcceptRole },
    { MessageBox::Open, "Öffnen", MessageBox::AcceptRole },
    { MessageBox::Yes, "&Ja", MessageBox::YesRole },
    { MessageBox::YesToAll, "Ja, &alle", MessageBox::YesRole },
    { MessageBox::No, "&Nein", MessageBox::NoRole },
    { MessageBox::NoToAll, "N&ein, keine", MessageBox::NoRole },
    { MessageBox::Abort, "Abbrechen", MessageBox::RejectRole },
    { MessageBox::Retry, "Wiederholen", MessageBox::AcceptRole },
    { MessageBox::Ignore, "Ignorieren", MessageBox::AcceptRole },
    { MessageBox::Close, "Schließen", MessageBox::RejectRole },
    { MessageBox::Cancel, "Abbrechen", MessageBox::RejectRole },
    { MessageBox::Discard, "Verwerfen", MessageBox::DestructiveRole },
    { MessageBox::Help, "Hilfe", MessageBox::HelpRole },
    { MessageBox::Apply, "Anwenden", MessageBox::ApplyRole },
    { MessageBox::Reset, "Zurücksetzen", MessageBox::ResetRole },
    { MessageBox::RestoreDefaults, "Voreinstellungen", MessageBox::ResetRole },
};

/** The entries of the request's standard buttons, in the order of the table. */
QList<const GermanButton *> germanButtonsOf(MessageBox::StandardButtons buttons)
{
    // Walking the table rather than the flag bits fixes the order: Yes|No|Cancel gives Yes, No,
    // Cancel at indices 0 to 2, which showInGerman relies on to map an index back to its button.
    QList<const GermanButton *> shown;
    for (const GermanButton &german : germanButtons) {
        if (buttons.testFlag(german.button))
            shown.append(&german);
    }
    return shown;
}

MessageRequest requestOf(MessageBox::Icon icon, const QString &title, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton, Qt::TextFormat format)
{
    MessageRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.format = format;
    return request;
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
    // An installed responder wins over both the unattended flag and the presenter, so tests are
    // answered even while unattended.
    if (responderSlot())
        return responderSlot()(request);
    // Without boxes (a tool, a service, a program being ended) there is nobody to ask.
    if (unattendedSlot() || !presenterSlot().show) {
        // Logged, not shown: an ask with its default No answers No here, so the default is what
        // every caller gets when nobody can see the box.
        qCDebug(zelmoDb) << request.text;
        return request.defaultButton;
    }
    return presenterSlot().show(request, parent);
}

// Same order of checks as show, with -1 standing for no button both when dismissed and when nobody
// can be asked; the standard-button responder is never consulted here.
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
    return show(requestOf(icon, title, text, buttons, defaultButton, format), parent);
}

void MessageSeam::inform(
    QObject *parent, MessageBox::Icon icon, const QString &title, const QString &text, Qt::TextFormat format)
{
    // Ok is the only button and the default, so an unattended box resolves to Ok, and the answer
    // is dropped either way.
    show(requestOf(icon, title, text, MessageBox::Ok, MessageBox::Ok, format), parent);
}

MessageRequest MessageSeam::withGermanButtons(MessageRequest request)
{
    // Own buttons already in the request are replaced, not merged; the default index stays -1 when
    // the default button is not among the buttons, leaving Enter to the box.
    request.ownButtons.clear();
    request.defaultOwnButton = -1;
    for (const GermanButton *german : germanButtonsOf(request.buttons)) {
        if (german->button == request.defaultButton)
            request.defaultOwnButton = request.ownButtons.size();
        // Each own button keeps the standard button it stands for, so the box can place it and
        // give it the style's icon while showing the German text.
        request.ownButtons.append({ QString::fromUtf8(german->text), german->role, QIcon(), QSize(), german->button });
    }
    return request;
}

MessageBox::StandardButton MessageSeam::showInGerman(const MessageRequest &request, QObject *parent)
{
    // Built from the same table as withGermanButtons, so index i names the same button in both:
    // Yes|No with the second button clicked gives index 1, which maps to No.
    const QList<const GermanButton *> shown = germanButtonsOf(request.buttons);
    const int chosen = choose(withGermanButtons(request), parent);
    // Unlike ask, an unattended German box answers NoButton rather than its default button,
    // because choose gives -1 there; so does a dismissed one or any index outside the list.
    return chosen >= 0 && chosen < shown.size() ? shown.at(chosen)->button : MessageBox::NoButton;
}

MessageBox::StandardButton MessageSeam::askInGerman(QObject *parent, const QString &title, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton, MessageBox::Icon icon,
    Qt::TextFormat format)
{
    return showInGerman(requestOf(icon, title, text, buttons, defaultButton, format), parent);
}

void MessageSeam::informInGerman(
    QObject *parent, MessageBox::Icon icon, const QString &title, const QString &text, Qt::TextFormat format)
{
    showInGerman(requestOf(icon, title, text, MessageBox::Ok, MessageBox::Ok, format), parent);
}

void MessageSeam::setUnattended(bool unattended)
{
    // Only consulted when no responder of the box's kind is installed.
    unattendedSlot() = unattended;
}

bool MessageSeam::isUnattended()
{
    return unattendedSlot();
}

void MessageSeam::setPresenter(Presenter presenter)
{
    // presenter() returns a copy, so a caller can keep the current presenter and put it back later
    // with setPresenter.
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
