#include "editors/RecordEditor.h"

#include "db/MessageSeam.h"
#include "widgets/ApplicationText.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoDialog.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

QMessageBox::StandardButton RecordEditor::ask(QWidget *editor, QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    MessageRequest request;
    request.icon = icon;
    request.title = editor ? editor->windowTitle() : QString();
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.format = Qt::RichText;
    return MessageSeam::show(request, editor);
}

TuvoDialog *RecordEditor::raiseOpen(const char *className, int id, bool copy)
{
    if (id == 0 || copy)
        return nullptr;
    TuvoDialog *open = TuvoDialog::findDialog(className, id);
    if (open)
        open->bringToFront();
    return open;
}

void RecordEditor::addButtonRow(TuvoDialog *editor, QBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *next = new QPushButton(getIcon(20), applicationText(1), editor);
    next->setObjectName(QStringLiteral("editNext"));
    QObject::connect(next, SIGNAL(clicked()), editor, SLOT(editNext()));
    row->addWidget(next, 0, Qt::AlignBottom);
    row->addStretch(1);
    editor->createButtons(editor, row, TuvoDialog::HelpButton | TuvoDialog::SaveButton);
    layout->addLayout(row);
}

void RecordEditor::showFaults(QWidget *editor, const QString &faults)
{
    RecordEditor::ask(editor, QMessageBox::Critical, faults, QMessageBox::Ok, QMessageBox::Ok);
}

bool RecordEditor::askToJoin(QWidget *editor, const QString &question)
{
    return RecordEditor::ask(
               editor, QMessageBox::Critical, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void RecordEditor::tellWarning(QWidget *editor, const QString &text)
{
    RecordEditor::ask(editor, QMessageBox::Warning, text.toHtmlEscaped(), QMessageBox::Ok, QMessageBox::Ok);
}

void RecordEditor::tellReloaded(QWidget *editor, const QString &text)
{
    RecordEditor::ask(editor, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void RecordEditor::showDatabaseError(QWidget *editor, const QString &errorText)
{
    // The database's text may quote record values: shown as text, never as markup.
    RecordEditor::ask(editor, QMessageBox::Critical, errorText.toHtmlEscaped(), QMessageBox::Ok, QMessageBox::Ok);
}

bool RecordEditor::keepRemovedRecord(QWidget *editor)
{
    const QString text = QCoreApplication::translate("RecordEditor",
        "Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier angezeigten/eingegebenen Werten "
        "passieren? ");
    return RecordEditor::ask(
               editor, QMessageBox::Warning, text, QMessageBox::Discard | QMessageBox::Save, QMessageBox::Discard)
        == QMessageBox::Save;
}
