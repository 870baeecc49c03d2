/*
 * Implements the window-side helpers that the record editors share. askerFor turns an editor into
 * the asker its session puts questions through. raiseOpen and mayShow decide whether an editor is
 * shown at all. addButtonRow builds the row under the form, actOnRemoval carries out the session's
 * Removal decision, and followLater holds back a follow until this program's own write has
 * committed.
 */
#include "editors/RecordEditor.h"

#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "db/TuvoWait.h"
#include "editors/EditorsLog.h"
#include "widgets/ApplicationText.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoDialog.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <memory>

SessionAsker RecordEditor::askerFor(QWidget *editor)
{
    // A guarded pointer, so a question that comes after the editor is gone gets a null parent and
    // an empty title instead of a dangling window.
    QPointer<QWidget> window(editor);
    return [window](MessageBox::Icon icon, const QString &text, MessageBox::StandardButtons buttons,
               MessageBox::StandardButton defaultButton) {
        return MessageSeam::ask(window.data(), window ? window->windowTitle() : QString(), text, buttons, defaultButton,
            icon, Qt::RichText);
    };
}

TuvoDialog *RecordEditor::raiseOpen(const char *className, int id, bool copy)
{
    // ID 0 or a copy is a record not yet stored, which never has an open editor to raise.
    if (id == 0 || copy)
        return nullptr;
    TuvoDialog *open = TuvoDialog::findDialog(className, id);
    if (open)
        open->bringToFront();
    return open;
}

void RecordEditor::addButtonRow(TuvoDialog *editor, QBoxLayout *layout, std::function<void()> next)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(getIcon(20), applicationText(1), editor);
    button->setObjectName(QStringLiteral("editNext"));
    // The editor is the connection's context, so the click stops calling next once the editor is
    // deleted.
    QObject::connect(button, &QPushButton::clicked, editor, std::move(next));
    row->addWidget(button, 0, Qt::AlignBottom);
    row->addStretch(1);
    editor->createButtons(editor, row, TuvoDialog::HelpButton | TuvoDialog::SaveButton);
    layout->addLayout(row);
}

bool RecordEditor::mayShow(TuvoDialog *editor, const TuvoLockWatch &building)
{
    if (!building.metLock())
        return true;
    // An editor of what could not be read would show an empty or a partial
    // record as if it were the stored one.
    const QString title = editor->windowTitle();
    // The title was taken above because the editor is deleted before the box is shown.
    qCDebug(zelmoEditors) << editor->metaObject()->className() << "not opened: the data file is held";
    delete editor;
    MessageSeam::inform(nullptr, MessageBox::Warning, title, building.refusalText(), Qt::PlainText);
    return false;
}

void RecordEditor::actOnRemoval(TuvoDialog *editor, RecordSessionBase::Removal removal)
{
    switch (removal) {
    case RecordSessionBase::SaveAnew:
        editor->save();
        break;
    case RecordSessionBase::Close:
        editor->close();
        break;
    case RecordSessionBase::Ignored:
        break;
    }
}

bool RecordEditor::followLater(QObject *editor, TuvoDB *file, std::function<void()> follow)
{
    if (!file || !file->inTransaction())
        return false;
    // Shared so the lambda can hold its own connection and cut it at the first transactionEnded,
    // whether that write committed or rolled back.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(file, &TuvoDB::transactionEnded, editor, [waiting, editor, follow](bool committed) {
        QObject::disconnect(*waiting);
        // After the turn that committed: the writer is done with what it wrote when the user is asked.
        if (committed)
            QMetaObject::invokeMethod(editor, follow, Qt::QueuedConnection);
    });
    return true;
}
