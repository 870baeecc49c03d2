/*
 * Implements the questions of RecordSessionBase, each a call of ask with its own icon, buttons and
 * default. Without an asker every question returns its default, so askToJoin gives false and
 * keepRemovedRecord discards.
 */
#include "editors/RecordSession.h"

#include <QCoreApplication>

MessageBox::StandardButton RecordSessionBase::ask(MessageBox::Icon icon, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton) const
{
    return m_asker ? m_asker(icon, text, buttons, defaultButton) : defaultButton;
}

void RecordSessionBase::showFaults(const QString &faults) const
{
    ask(MessageBox::Critical, faults, MessageBox::Ok, MessageBox::Ok);
}

bool RecordSessionBase::askToJoin(const QString &question) const
{
    return ask(MessageBox::Critical, question, MessageBox::Yes | MessageBox::No, MessageBox::No) == MessageBox::Yes;
}

void RecordSessionBase::tellWarning(const QString &text) const
{
    // Escaped, since the asker shows rich text and a warning is plain database wording.
    ask(MessageBox::Warning, text.toHtmlEscaped(), MessageBox::Ok, MessageBox::Ok);
}

void RecordSessionBase::tellReloaded(const QString &text) const
{
    // Unlike tellWarning, the text goes in unescaped and is read as rich text.
    ask(MessageBox::Warning, text, MessageBox::Ok, MessageBox::Ok);
}

void RecordSessionBase::showDatabaseError(const QString &errorText) const
{
    // The database's text may quote record values: shown as text, never as markup.
    ask(MessageBox::Critical, errorText.toHtmlEscaped(), MessageBox::Ok, MessageBox::Ok);
}

bool RecordSessionBase::keepRemovedRecord() const
{
    const QString text = QCoreApplication::translate("RecordEditor",
        "Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier angezeigten/eingegebenen Werten "
        "passieren? ");
    // Only Save keeps the values; any other answer, the default Discard too, drops them.
    return ask(MessageBox::Warning, text, MessageBox::Discard | MessageBox::Save, MessageBox::Discard)
        == MessageBox::Save;
}
