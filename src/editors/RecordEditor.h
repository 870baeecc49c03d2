#ifndef RECORDEDITOR_H
#define RECORDEDITOR_H

#include "editors/RecordSession.h"

class TuvoLockWatch;
class QBoxLayout;
class QWidget;
class TuvoDialog;

/**
 * What the person, club and sheet editors share on the window side: finding
 * the open editor of a record, the button row, and the asker through which
 * their sessions put questions (see RecordSession).
 */
namespace RecordEditor {

/**
 * The open editor of that class (meta-object name) for the record, shown,
 * raised and activated; null for ID 0, for a copy, or when none is open.
 */
TuvoDialog *raiseOpen(const char *className, int id, bool copy);

/** The row under the form: "Neu" calling next (the editor's editNext()), a stretch, then Help, Save and Close. */
void addButtonRow(TuvoDialog *editor, QBoxLayout *layout, std::function<void()> next);

/**
 * The asker of the editor's session: a rich-text box of the message seam,
 * titled with the editor's window title as it is when the question comes.
 * A busy cursor is taken away while the box waits for the user.
 */
SessionAsker askerFor(QWidget *editor);

/**
 * Whether an editor built while waiting on the data file may be shown: not
 * when another program's lock kept anything of it from being read (the
 * record, or a list it offers). Then the user is told why in a box titled
 * with the editor's title, and the editor is deleted; false.
 */
bool mayShow(TuvoDialog *editor, const TuvoLockWatch &building);

} // namespace RecordEditor

#endif
