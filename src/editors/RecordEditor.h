#ifndef RECORDEDITOR_H
#define RECORDEDITOR_H

#include "db/MessageSeam.h"
#include <QString>

class QBoxLayout;
class QWidget;
class TuvoDialog;

/**
 * What the person and club editors share of their protocol: finding the open
 * editor of a record, the button row, and the boxes of saving, joining and
 * the database's change and removal signals. Every box is titled with the
 * editor's window title and goes through the message seam.
 */
namespace RecordEditor {

/**
 * The open editor of that class (meta-object name) for the record, shown,
 * raised and activated; null for ID 0, for a copy, or when none is open.
 */
TuvoDialog *raiseOpen(const char *className, int id, bool copy);

/** The row under the form: "Neu" for the editor's editNext() slot, a stretch, then Help, Save and Close. */
void addButtonRow(TuvoDialog *editor, QBoxLayout *layout);

/** A rich-text box titled with the editor's window title; the button the user chose. */
MessageBox::StandardButton ask(QWidget *editor, MessageBox::Icon icon, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton);

/** The faults of the last check (HTML lines) in a critical box with Ok. */
void showFaults(QWidget *editor, const QString &faults);
/** The question whether the record found is the same one and may be joined with it; true for Yes. */
bool askToJoin(QWidget *editor, const QString &question);
/** A database refusal in plain words, as a warning with Ok. */
void tellWarning(QWidget *editor, const QString &text);
/** The record was read again from the database after a change there; a warning with Ok. */
void tellReloaded(QWidget *editor, const QString &text);
/** A failed write: the database's error text in a critical box with Ok. */
void showDatabaseError(QWidget *editor, const QString &errorText);
/**
 * The record shown was removed from the database: true when the user wants
 * the values saved as a new record, false (the default) to discard them.
 */
bool keepRemovedRecord(QWidget *editor);

} // namespace RecordEditor

#endif
