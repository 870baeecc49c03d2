/*
 * Window for one person's record that hands loading, comparing, checking, saving and following
 * database changes to m_session, and redraws through showRecord after each change. openEditor
 * reuses an editor already open for the record or builds one under a lock watch. openForImport
 * builds a modal editor filled from an import record. Database change signals may be deferred
 * through followLater while the session's own write is not open.
 */
#include "editors/SportlerEdit.h"

#include "db/AddressDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "editors/RecordEditor.h"

SportlerEdit::SportlerEdit(AddressDB *database, void *data, int id, bool copy, int defaultClub)
    : TuvoDialog(nullptr, database, data), m_session(database, id, copy, defaultClub)
{
    setObjectName(QStringLiteral("SportlerEdit"));
    setWindowTitle(QStringLiteral("%1 Person").arg(QStringLiteral("ViLo2008-Qt")));
    // The asker and show hook let the session ask through this window and redraw it when it
    // changes the record.
    m_session.setAsker(RecordEditor::askerFor(this));
    m_session.setShowHook([this] { showRecord(); });
    buildForm();
    showRecord();
}

SportlerEdit::~SportlerEdit() = default;

SportlerEdit *SportlerEdit::openEditor(AddressDB *database, void *data, int id, bool copy, int defaultClub)
{
    // An editor already open for this id and copy flag is raised and returned instead of a second
    // one.
    if (TuvoDialog *open = RecordEditor::raiseOpen(staticMetaObject.className(), id, copy))
        return static_cast<SportlerEdit *>(open);
    if (defaultClub <= 0)
        defaultClub = getDefaultClub();
    // The watch spans construction, so mayShow can see whether loading met a lock. A null return
    // means no editor is shown.
    const TuvoLockWatch building(database);
    auto *editor = new SportlerEdit(database, data, id, copy, defaultClub);
    if (!RecordEditor::mayShow(editor, building))
        return nullptr;
    editor->bringToFront();
    return editor;
}

SportlerEdit *SportlerEdit::openForImport(AddressDB *database, Athlete *record)
{
    auto *editor = new SportlerEdit(database, nullptr, 0, false, getDefaultClub());
    // Modal before it shows: the import runs it with exec(), which cannot make
    // a window modal that is already on screen.
    editor->setWindowModality(Qt::ApplicationModal);
    editor->bringToFront();
    editor->setImportRecord(record);
    // With a record, save() runs right away only when checkInput() returns false; the editor is
    // returned either way.
    if (record && !editor->checkInput())
        editor->save();
    return editor;
}

void SportlerEdit::setImportRecord(Athlete *record)
{
    m_session.setImportRecord(record);
    if (!record)
        return;
    // Only the edited copy takes the record.
    m_session.edit() = *record;
    showRecord();
}

int SportlerEdit::getID()
{
    return m_session.edited().ID;
}

bool SportlerEdit::isEdited()
{
    return m_session.isEdited();
}

bool SportlerEdit::checkInput()
{
    return m_session.checkInput();
}

bool SportlerEdit::save()
{
    return RecordEditor::saveAnnouncingNew(m_session, [this](int added) { emit recordAdded(added); });
}

void SportlerEdit::slotSportlerChanged(int ID)
{
    // Outside the session's own write, followLater may defer the call and retry it later.
    if (!m_session.ownWriteOpen()
        && RecordEditor::followLater(this, m_session.database(), [this, ID] { slotSportlerChanged(ID); }))
        return;
    // A person that cannot be read again keeps what the editor shows.
    m_session.followChange(ID, tr("Sportlerdaten NEU aus der Datenbank übernommen !"), false);
}

void SportlerEdit::slotSportlerRemoved(int ID)
{
    if (!m_session.ownWriteOpen()
        && RecordEditor::followLater(this, m_session.database(), [this, ID] { slotSportlerRemoved(ID); }))
        return;
    RecordEditor::actOnRemoval(this, m_session.followRemoval(ID));
}

void SportlerEdit::editNext()
{
    // Stops when askForSave() declines, so moving on never drops unsaved edits.
    if (!askForSave())
        return;
    m_session.startNext();
    showRecord();
}

void SportlerEdit::undoAll()
{
    m_session.undo();
    showRecord();
}
