#include "editors/RecordEditor.h"

#include "db/MessageSeam.h"
#include "widgets/ApplicationText.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoDialog.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

MessageBox::StandardButton RecordEditor::ask(QWidget *editor, MessageBox::Icon icon, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton)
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
    RecordEditor::ask(editor, MessageBox::Critical, faults, MessageBox::Ok, MessageBox::Ok);
}

bool RecordEditor::askToJoin(QWidget *editor, const QString &question)
{
    return RecordEditor::ask(editor, MessageBox::Critical, question, MessageBox::Yes | MessageBox::No, MessageBox::No)
        == MessageBox::Yes;
}

void RecordEditor::tellWarning(QWidget *editor, const QString &text)
{
    RecordEditor::ask(editor, MessageBox::Warning, text.toHtmlEscaped(), MessageBox::Ok, MessageBox::Ok);
}

void RecordEditor::tellReloaded(QWidget *editor, const QString &text)
{
    RecordEditor::ask(editor, MessageBox::Warning, text, MessageBox::Ok, MessageBox::Ok);
}

void RecordEditor::showDatabaseError(QWidget *editor, const QString &errorText)
{
    // The database's text may quote record values: shown as text, never as markup.
    RecordEditor::ask(editor, MessageBox::Critical, errorText.toHtmlEscaped(), MessageBox::Ok, MessageBox::Ok);
}

bool RecordEditor::keepRemovedRecord(QWidget *editor)
{
    const QString text = QCoreApplication::translate("RecordEditor",
        "Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier angezeigten/eingegebenen Werten "
        "passieren? ");
    return RecordEditor::ask(
               editor, MessageBox::Warning, text, MessageBox::Discard | MessageBox::Save, MessageBox::Discard)
        == MessageBox::Save;
}
