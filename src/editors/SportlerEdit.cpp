#include "editors/SportlerEdit.h"

#include "db/AddressDB.h"
#include "db/TuvoProps.h"
#include "editors/RecordEditor.h"

#include <QCoreApplication>

namespace {

// The fault lines of the person check, in the order the user reads them.
struct FaultLine
{
    quint16 flag;
    const char *text;
};

const FaultLine faultLines[] = {
    { CHECK_NAME, QT_TRANSLATE_NOOP("SportlerEdit", "Der Sportler MUSS einen Namen und Vornamen haben!") },
    { CHECK_CLUB, QT_TRANSLATE_NOOP("SportlerEdit", "Der Sportler MUSS einem Verein zugeordnet sein!") },
    { CHECK_BIRTHDATE, QT_TRANSLATE_NOOP("SportlerEdit", "Der Sportler hat keinen gültigen Jahrgang!") },
    { CHECK_GENDER, QT_TRANSLATE_NOOP("SportlerEdit", "Der Sportler hat kein gültiges Geschlecht!") },
    { CHECK_NATION, QT_TRANSLATE_NOOP("SportlerEdit", "Der Sportler hat keine gültige Nation!") },
    { CHECK_LICENCE, QT_TRANSLATE_NOOP("SportlerEdit", "Der Sportler hat keine gültige UCI-ID!") },
    { CHECK_EMAIL, QT_TRANSLATE_NOOP("SportlerEdit", "Verantwortliche benötigen eine gültige email!") },
};

} // namespace

SportlerEdit::SportlerEdit(AddressDB *database, void *data, int id, bool copy, int defaultClub)
    : TuvoDialog(nullptr, database, data), m_db(database)
{
    setObjectName(QStringLiteral("SportlerEdit"));
    setWindowTitle(QStringLiteral("%1 Person").arg(QStringLiteral("ViLo2008-Qt")));
    if (id > 0 && m_db)
        m_db->getPerson(m_edited, id);
    m_stored = m_edited;
    if (copy) {
        m_edited.setVorname(QStringLiteral("Kopie: ") + m_edited.Vorname);
        m_edited.setNachname(QStringLiteral("Kopie: ") + m_edited.Nachname);
        m_stored = m_edited;
        m_edited.ID = 0;
    }
    // After the stored copy: a new person in the default club still counts as unsaved.
    if (m_edited.Verein == 0 && defaultClub > 0)
        m_edited.Verein = defaultClub;
    buildForm();
    showRecord();
}

SportlerEdit::~SportlerEdit() = default;

SportlerEdit *SportlerEdit::openEditor(AddressDB *database, void *data, int id, bool copy, int defaultClub)
{
    if (TuvoDialog *open = RecordEditor::raiseOpen(staticMetaObject.className(), id, copy))
        return static_cast<SportlerEdit *>(open);
    if (defaultClub <= 0)
        defaultClub = getDefaultClub();
    auto *editor = new SportlerEdit(database, data, id, copy, defaultClub);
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
    if (record && !editor->checkInput())
        editor->save();
    return editor;
}

void SportlerEdit::setImportRecord(Athlete *record)
{
    m_import = record;
    if (!record)
        return;
    m_edited = *record;
    showRecord();
}

int SportlerEdit::getID()
{
    return m_edited.ID;
}

bool SportlerEdit::isEdited()
{
    return m_stored != m_edited;
}

bool SportlerEdit::checkInput()
{
    m_duplicateId = -1;
    m_faults.clear();
    const bool valid = m_edited.isValid();
    if (valid && m_edited.Attributes != 0) {
        // Still the person that was loaded: nothing to search for.
        if (m_edited.isSame(m_stored))
            return true;
        TuvoDBList<Athlete> persons;
        if (m_db)
            m_db->getPersons(persons);
        if (const Athlete *same = persons.findSame(m_edited, true)) {
            m_duplicateId = same->ID;
            return false;
        }
        if (const Athlete *similar = persons.findSimilar(m_edited, true)) {
            m_duplicateId = similar->ID;
            return false;
        }
        return true;
    }
    for (const FaultLine &line : faultLines) {
        if (m_edited.checkFlags & line.flag)
            m_faults += tr(line.text) + QStringLiteral("<br>");
    }
    if (m_edited.Attributes == 0)
        m_faults += tr("Die Person MUSS eine Funktion (Sportler/Kommissär/Verantwortlicher) haben!")
            + QStringLiteral("<br>");
    return false;
}

bool SportlerEdit::save()
{
    if (!checkInput()) {
        if (m_duplicateId < 0) {
            RecordEditor::showFaults(this, m_faults);
            return false;
        }
        if (!RecordEditor::askToJoin(this, tr("Sind die Sportler identisch und können zusammengeführt werden ?")))
            return false;
        joinDuplicate();
    }
    if (!m_db)
        return false;
    bool written;
    const bool adding = m_edited.ID <= 0;
    if (!adding) {
        written = m_db->updateAthlete(m_edited);
    } else {
        // A failed insert leaves -1 in the record; the editor keeps its new person.
        written = m_db->insertAthlete(m_edited) > 0;
        if (!written)
            m_edited.ID = 0;
    }
    if (!written) {
        RecordEditor::showDatabaseError(this, m_db->errorText());
        return false;
    }
    m_stored = m_edited;
    if (m_import)
        *m_import = m_edited;
    if (adding)
        emit recordAdded(m_edited.ID);
    return true;
}

void SportlerEdit::joinDuplicate()
{
    m_joining = true;
    int survivor = m_duplicateId;
    if (m_edited.ID > 0) {
        survivor = m_db->joinSportler(m_duplicateId, m_edited.ID);
        const QString refusal = m_db->errorText();
        const int other = survivor == m_edited.ID ? m_duplicateId : m_edited.ID;
        // The database keeps a person that a team still holds; the user learns why.
        Athlete left;
        if (m_db->joined() && m_db->getPerson(left, other))
            RecordEditor::tellWarning(this, refusal);
    }
    Athlete joined;
    m_db->getPerson(joined, survivor);
    m_edited = joined;
    m_edited.ID = survivor;
    m_stored = m_edited;
    showRecord();
    m_joining = false;
}

void SportlerEdit::slotSportlerChanged(int ID)
{
    if (ID <= 0 || ID != m_edited.ID || !m_db)
        return;
    Athlete read;
    if (!m_db->getPerson(read, ID))
        return;
    if (read == m_edited)
        return;
    RecordEditor::tellReloaded(this, tr("Sportlerdaten NEU aus der Datenbank übernommen !"));
    m_edited = read;
    showRecord();
}

void SportlerEdit::slotSportlerRemoved(int ID)
{
    if (ID <= 0 || ID != m_edited.ID || m_joining)
        return;
    if (RecordEditor::keepRemovedRecord(this)) {
        m_edited.ID = 0;
        save();
        return;
    }
    m_stored = m_edited;
    close();
}

void SportlerEdit::editNext()
{
    if (!askForSave())
        return;
    // The next person is the user's own: the import goes on with the one it handed over.
    m_import = nullptr;
    m_edited.clear();
    m_stored.clear();
    showRecord();
}

void SportlerEdit::undoAll()
{
    m_edited = m_stored;
    showRecord();
}
