#include "editors/RecordSession.h"

#include <QCoreApplication>

QMessageBox::StandardButton RecordSessionBase::ask(QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) const
{
    return m_asker ? m_asker(icon, text, buttons, defaultButton) : defaultButton;
}

void RecordSessionBase::showFaults(const QString &faults) const
{
    ask(QMessageBox::Critical, faults, QMessageBox::Ok, QMessageBox::Ok);
}

bool RecordSessionBase::askToJoin(const QString &question) const
{
    return ask(QMessageBox::Critical, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void RecordSessionBase::tellWarning(const QString &text) const
{
    ask(QMessageBox::Warning, text.toHtmlEscaped(), QMessageBox::Ok, QMessageBox::Ok);
}

void RecordSessionBase::tellReloaded(const QString &text) const
{
    ask(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void RecordSessionBase::showDatabaseError(const QString &errorText) const
{
    // The database's text may quote record values: shown as text, never as markup.
    ask(QMessageBox::Critical, errorText.toHtmlEscaped(), QMessageBox::Ok, QMessageBox::Ok);
}

bool RecordSessionBase::keepRemovedRecord() const
{
    const QString text = QCoreApplication::translate("RecordEditor",
        "Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier angezeigten/eingegebenen Werten "
        "passieren? ");
    return ask(QMessageBox::Warning, text, QMessageBox::Discard | QMessageBox::Save, QMessageBox::Discard)
        == QMessageBox::Save;
}
