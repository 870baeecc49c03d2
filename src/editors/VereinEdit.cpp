/*
 * Builds the club editor around a ClubSession. The two views edit the session's edited club in
 * place through a pointer, and showRecord refreshes them whenever the record changes. Saving,
 * merging and giving the nation to the club's persons are all passed to the session. Database
 * change and removal signals are either followed at once or handed to RecordEditor::followLater.
 */
#include "editors/VereinEdit.h"

#include "db/AddressDB.h"
#include "db/TuvoWait.h"
#include "editors/AnsprechpartnerView.h"
#include "editors/RecordEditor.h"
#include "editors/VereinView.h"
#include "widgets/TuvoTouchArea.h"

#include <QVBoxLayout>

VereinEdit::VereinEdit(AddressDB *database, void *data, int id, bool copy)
    : TuvoDialog(nullptr, database, data), m_session(database, id, copy)
{
    setObjectName(QStringLiteral("VereinEdit"));
    setWindowTitle(QStringLiteral("%1 Verein").arg(QStringLiteral("ViLo2008-Qt")));
    m_session.setAsker(RecordEditor::askerFor(this));
    // With the hook, the session can refresh the views itself after it replaces the edited club.
    m_session.setShowHook([this] { showRecord(); });
    buildForm();
    showRecord();
}

VereinEdit::~VereinEdit() = default;

void VereinEdit::buildForm()
{
    auto *area = new TuvoTouchArea(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("form"));
    auto *column = new QVBoxLayout(content);
    // The views hold a pointer into m_session.edit(), so openForImport assigns into that record
    // rather than replacing it.
    m_clubView = new VereinView(content, m_session.database(), &m_session.edit(), VereinView::Editing);
    column->addWidget(m_clubView);
    m_contactView = new AnsprechpartnerView(content, &m_session.edit(), false);
    column->addWidget(m_contactView);
    column->addStretch(10);
    RecordEditor::addButtonRow(this, column, [this] { editNext(); });
    area->setTouchWidget(content);
}

void VereinEdit::showRecord()
{
    m_clubView->updateAll();
    m_contactView->updateAll();
}

VereinEdit *VereinEdit::openEditor(AddressDB *database, void *data, int id, bool copy)
{
    if (TuvoDialog *open = RecordEditor::raiseOpen(staticMetaObject.className(), id, copy))
        return static_cast<VereinEdit *>(open);
    // The watch spans the construction, where the club is read, so mayShow can tell whether a lock
    // kept it from being read.
    const TuvoLockWatch building(database);
    auto *editor = new VereinEdit(database, data, id, copy);
    if (!RecordEditor::mayShow(editor, building))
        return nullptr;
    editor->bringToFront();
    return editor;
}

VereinEdit *VereinEdit::openForImport(AddressDB *database, Club *record)
{
    auto *editor = new VereinEdit(database, nullptr, 0, false);
    // Modal before it shows: the import runs it with exec(), which cannot make
    // a window modal that is already on screen.
    editor->setWindowModality(Qt::ApplicationModal);
    editor->bringToFront();
    editor->m_session.setImportRecord(record);
    // A null record leaves the empty club shown, though it is still handed to the session as
    // import record.
    if (record) {
        editor->m_session.edit() = *record;
        editor->showRecord();
    }
    return editor;
}

int VereinEdit::getID()
{
    return m_session.edited().ID;
}

bool VereinEdit::isEdited()
{
    return m_session.isEdited();
}

bool VereinEdit::save()
{
    return RecordEditor::saveAnnouncingNew(m_session, [this](int added) { emit recordAdded(added); });
}

void VereinEdit::applyNationToAthletes()
{
    m_session.applyNationToAthletes();
}

bool VereinEdit::mergeInto(const Club *existing)
{
    return m_session.mergeInto(existing);
}

void VereinEdit::slotVereinChanged(int ID)
{
    // When the session's own write is not open, followLater may take the change for later, calling
    // this slot again with the same ID; only when it declines is the change followed now.
    if (!m_session.ownWriteOpen()
        && RecordEditor::followLater(this, m_session.database(), [this, ID] { slotVereinChanged(ID); }))
        return;
    // A club that cannot be read again keeps what the editor shows.
    m_session.followClubChange(ID);
}

void VereinEdit::slotVereinRemoved(int ID)
{
    if (!m_session.ownWriteOpen()
        && RecordEditor::followLater(this, m_session.database(), [this, ID] { slotVereinRemoved(ID); }))
        return;
    RecordEditor::actOnRemoval(this, m_session.followRemoval(ID));
}

void VereinEdit::editNext()
{
    // A declined save question keeps the current club in the editor.
    if (!askForSave())
        return;
    m_session.startNext();
    showRecord();
}

void VereinEdit::undoAll()
{
    m_session.undo();
    showRecord();
}
