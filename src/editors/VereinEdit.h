#ifndef VEREINEDIT_H
#define VEREINEDIT_H

#include "db/Club.h"
#include "editors/ClubSession.h"
#include "widgets/TuvoDialog.h"

class AddressDB;
class AnsprechpartnerView;
class VereinView;

/**
 * The editor of one club of the address database: name, nation, federation,
 * number, logo and contact person. Its session (ClubSession) keeps the stored
 * and the edited copy, checks name and nation before saving, searches the
 * file for the same or a similar club and merges the edited club into the one
 * found (its persons move there), and offers to give a changed nation to
 * every person of the club; the editor shows the club and follows the
 * database's change and removal signals of its club. A
 * non-modal window that deletes itself when closed; the import runs it
 * modally and learns the saved club through its import record.
 */
class VereinEdit : public TuvoDialog
{
    Q_OBJECT

public:
    /** Loads the club of id (above 0) with its logo. A copy gets the prefix "Kopie: " and is saved as a new club. */
    VereinEdit(AddressDB *database, void *data, int id, bool copy);
    ~VereinEdit() override;

    /**
     * Raises the open editor of the club (not for ID 0 or a copy), else
     * builds and shows one. Building waits for another program's lock no
     * longer than a click: when the lock kept the club from being read, the
     * user is told and no editor opens (null).
     */
    static VereinEdit *openEditor(AddressDB *database, void *data, int id, bool copy);
    /**
     * A new editor, modal for the caller's exec(), showing the imported club
     * (may be null). Every successful save of that club, a merge too, copies
     * it with its ID back into record; after "Neu" the editor no longer
     * touches record.
     */
    static VereinEdit *openForImport(AddressDB *database, Club *record);

    int getID() override;
    bool isEdited() override;

    /**
     * Merges the edited club into the existing one: a stored club asks first,
     * then gives its persons to the existing club and is removed (a refusal
     * of the database is shown); the editor goes on with the existing club.
     */
    bool mergeInto(const Club *existing);
    /** Gives the edited club's nation to every person of the club. */
    void applyNationToAthletes();

    const Club &editedRecord() const { return m_session.edited(); }
    const Club &storedRecord() const { return m_session.stored(); }

public slots:
    void slotVereinRemoved(int ID) override;
    void slotVereinChanged(int ID) override;
    /** Asks about unsaved changes, then shows an empty new club in the same window. */
    void editNext();
    void undoAll() override;
    bool save() override;

signals:
    /** A save stored a new club under that ID. */
    void recordAdded(int ID);

private:
    void buildForm();
    void showRecord();

    ClubSession m_session;
    VereinView *m_clubView = nullptr;
    AnsprechpartnerView *m_contactView = nullptr;
};

#endif
