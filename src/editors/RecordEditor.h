#ifndef RECORDEDITOR_H
#define RECORDEDITOR_H

#include "editors/RecordSession.h"

#include <functional>

class QBoxLayout;
class QObject;
class QWidget;
class TuvoDB;
class TuvoDialog;
class TuvoLockWatch;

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
 */
SessionAsker askerFor(QWidget *editor);

/**
 * Whether an editor's follow of a change made elsewhere, which may ask the
 * user, has to wait because a write of this program holds the file (another
 * editor's save, say): the user's answer must not keep the file from other
 * programs, nor may a save it starts become part of that write. The follow
 * then runs after the write is committed, in a later turn of the event loop;
 * a write rolled back drops it, since the write announces again what it took
 * back. True when it waits.
 */
bool followLater(QObject *editor, TuvoDB *file, std::function<void()> follow);

/**
 * Saves the edited record through the session (a person's or a club's); a
 * save that stored a new record hands its ID to added. False when the save
 * failed or was refused.
 */
template<typename Session> bool saveAnnouncingNew(Session &session, const std::function<void(int)> &added)
{
    int id = 0;
    if (!session.save(&id))
        return false;
    if (id > 0)
        added(id);
    return true;
}

/**
 * Does what the session decided after the database removed the editor's
 * record: saves the values as a new record, closes the editor, or nothing.
 */
void actOnRemoval(TuvoDialog *editor, RecordSessionBase::Removal removal);

/**
 * Whether an editor built while waiting on the data file may be shown: not
 * when another program's lock kept anything of it from being read (the
 * record, or a list it offers). Then the user is told why in a box titled
 * with the editor's title, and the editor is deleted; false.
 */
bool mayShow(TuvoDialog *editor, const TuvoLockWatch &building);

} // namespace RecordEditor

#endif
