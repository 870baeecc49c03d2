#ifndef SPORTLEREDIT_H
#define SPORTLEREDIT_H

#include "db/Athlete.h"
#include "editors/PersonSession.h"
#include "widgets/TuvoDialog.h"

#include <QDate>
#include <QString>

class AddressDB;
class EmailEdit;
class LanguageSelector;
class NationSelector;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class VereinSelector;

/**
 * The editor of one person of the address database: athlete, commissaire,
 * responsible person, or any combination. Its session (PersonSession) keeps
 * the stored and the edited copy of the record (edited while they differ),
 * checks the person before saving, searches the file for the same or a
 * similar person and offers to join the two; the editor shows the person and
 * follows the database's change and removal signals of its person. A non-modal window that deletes itself when closed;
 * the import runs it modally and learns the saved ID through its import record.
 */
class SportlerEdit : public TuvoDialog
{
    Q_OBJECT

public:
    /**
     * Loads the person of id (above 0). With copy the names get the prefix
     * "Kopie: " and saving makes a new record. A person without club takes
     * defaultClub. The window has no parent.
     */
    SportlerEdit(AddressDB *database, void *data, int id, bool copy, int defaultClub);
    ~SportlerEdit() override;

    /**
     * Raises the open editor of the person (not for ID 0 or a copy), else
     * builds one; a default club of 0 or less becomes the stored default club.
     * Building waits for another program's lock no longer than a click: when
     * the lock kept the person or the clubs from being read, the user is told
     * and no editor opens (null).
     */
    static SportlerEdit *openEditor(AddressDB *database, void *data, int id, bool copy, int defaultClub);
    /**
     * A new editor, modal for the caller's exec(), showing the imported person
     * (may be null). When the person fails the check it is saved at once, so
     * the user sees the faults or the duplicate question; the caller then runs
     * the editor with exec(). Every successful save of that person copies it,
     * ID included, back into record; after "Neu" the editor no longer
     * touches record.
     */
    static SportlerEdit *openForImport(AddressDB *database, Athlete *record);

    /** Copies every field of the record into the edited copy and shows it; remembers the pointer (also null). */
    void setImportRecord(Athlete *record);

    int getID() override;
    bool isEdited() override;

    /**
     * Checks the edited person. A valid person with a function is searched
     * among all persons (unless it is still the same as the stored one): a
     * same or a confirmed similar person sets the duplicate ID and fails the
     * check. Otherwise the faults become the fault text, one line per fault.
     */
    bool checkInput();

    /** The faults of the last check, each followed by "<br>". */
    const QString &faultText() const { return m_session.faultText(); }
    /** The person found by the last check as the same or a similar one; -1 for none. */
    int duplicateID() const { return m_session.duplicateID(); }
    const Athlete &editedRecord() const { return m_session.edited(); }
    const Athlete &storedRecord() const { return m_session.stored(); }

public slots:
    void slotSportlerRemoved(int ID) override;
    void slotSportlerChanged(int ID) override;
    void slotNachnameInput(QString input);
    void slotVornameInput(QString input);
    void slotLizenseInput();
    void slotPLZInput(QString input);
    void slotOrtInput(QString input);
    void slotStrInput(QString input);
    void slotTelInput(QString input);
    void slotEmailInput(QString input);
    void slotVereinInput(int ID);
    void slotGeschlechtInput(int m_w);
    void slotGebDateInput(QDate Datum);
    void slotNationInput(QString);
    void swapNames();
    void slotLanguageInput(QString input);
    void slotEmergencyPOCInput(QString input);
    void slotEmergencyPhoneInput(QString input);
    void attributeChanged();
    /** Asks about unsaved changes, then shows an empty new person in the same window. */
    void editNext();
    void undoAll() override;
    bool save() override;

signals:
    /** A save stored a new person under that ID. */
    void recordAdded(int ID);

private:
    void buildForm();
    void buildNameRows(QGridLayout *grid);
    void buildPersonRows(QGridLayout *grid);
    void buildFunctionRow(QGridLayout *grid);
    void buildAddressRows(QGridLayout *grid);
    QLineEdit *addLineEdit(
        QGridLayout *grid, int row, const QString &label, const char *name, void (SportlerEdit::*slot)(QString));
    void showRecord();

    PersonSession m_session;

    QLineEdit *m_vorname = nullptr;
    QLineEdit *m_nachname = nullptr;
    QPushButton *m_swap = nullptr;
    QDateEdit *m_birthDate = nullptr;
    QButtonGroup *m_gender = nullptr;
    VereinSelector *m_verein = nullptr;
    NationSelector *m_nation = nullptr;
    LanguageSelector *m_language = nullptr;
    QLineEdit *m_lizense = nullptr;
    QCheckBox *m_athlete = nullptr;
    QCheckBox *m_commissaire = nullptr;
    QCheckBox *m_responsible = nullptr;
    QLineEdit *m_poc = nullptr;
    QLineEdit *m_emergencyPhone = nullptr;
    QLineEdit *m_str = nullptr;
    QLineEdit *m_plz = nullptr;
    QLineEdit *m_ort = nullptr;
    QLineEdit *m_tel = nullptr;
    EmailEdit *m_email = nullptr;
};

#endif
