#include "editors/PersonSession.h"

#include "db/AddressDB.h"
#include "db/TuvoWait.h"
#include "editors/EditorsLog.h"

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

QString tr(const char *text)
{
    return QCoreApplication::translate("SportlerEdit", text);
}

} // namespace

PersonSession::PersonSession(AddressDB *database, int id, bool copy, int defaultClub) : m_db(database)
{
    if (id > 0 && m_db && !m_db->getPerson(m_edited, id)) {
        // A person that another program's lock kept from being read is no empty new person.
        m_loadRefused = m_db->failedOnLock();
        m_edited.clear();
    }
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
}

bool PersonSession::readRecord(Athlete &record, int ID)
{
    return m_db && m_db->getPerson(record, ID);
}

int PersonSession::insertRecord(Athlete &record)
{
    return m_db ? m_db->insertAthlete(record) : 0;
}

bool PersonSession::updateRecord(Athlete &record)
{
    return m_db && m_db->updateAthlete(record);
}

QString PersonSession::refusalText() const
{
    return m_db ? m_db->refusalText() : QString();
}

bool PersonSession::checkInput()
{
    m_duplicateId = -1;
    m_searchRefused = false;
    m_faults.clear();
    const bool valid = m_edited.isValid();
    if (valid && m_edited.Attributes != 0) {
        // Still the person that was loaded: nothing to search for.
        if (m_edited.isSame(m_stored))
            return true;
        TuvoDBList<Athlete> persons;
        if (m_db) {
            // The search is the save's work; its questions below hold nothing of the file.
            const TuvoWork reading(m_db);
            // Persons that could not be read are no proof that there is no such person.
            if (!m_db->getPersons(persons)) {
                m_searchRefused = true;
                return false;
            }
        }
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

bool PersonSession::save(int *addedID)
{
    if (addedID)
        *addedID = 0;
    if (!checkInput()) {
        if (m_searchRefused) {
            showDatabaseError(refusalText());
            return false;
        }
        if (m_duplicateId < 0) {
            showFaults(m_faults);
            return false;
        }
        if (!askToJoin(tr("Sind die Sportler identisch und können zusammengeführt werden ?")))
            return false;
    }
    if (!m_db)
        return false;
    // The join and the write count together or not at all; a refusal leaves
    // both copies as the user had them, the typed values too.
    const Athlete edited = m_edited;
    const Athlete stored = m_stored;
    const bool adding = m_edited.ID <= 0;
    const bool joining = m_duplicateId >= 0;
    QString joinWarning;
    QString refusal;
    const bool written = writeWhole(
        *m_db, "person_save", [&] { return (!joining || joinDuplicate(joinWarning)) && write(m_edited); }, refusal);
    if (!written) {
        qCDebug(zelmoEditors).noquote() << "person not saved:" << m_db->errorText();
        m_edited = edited;
        m_stored = stored;
        showDatabaseError(refusal);
        return false;
    }
    if (joining)
        show();
    if (!joinWarning.isEmpty())
        tellWarning(joinWarning);
    markSaved();
    if (adding && addedID)
        *addedID = m_edited.ID;
    return true;
}

bool PersonSession::joinDuplicate(QString &warning)
{
    m_joining = true;
    int survivor = m_duplicateId;
    if (m_edited.ID > 0) {
        survivor = m_db->joinSportler(m_duplicateId, m_edited.ID);
        const QString refusal = m_db->refusalText();
        const int other = survivor == m_edited.ID ? m_duplicateId : m_edited.ID;
        // The database keeps a person that a team still holds; the user learns why.
        Athlete left;
        if (m_db->joined() && m_db->getPerson(left, other))
            warning = refusal;
    }
    Athlete joined;
    // The survivor that cannot be read is no record to go on with.
    const bool read = m_db->getPerson(joined, survivor);
    if (read) {
        m_edited = joined;
        m_edited.ID = survivor;
        m_stored = m_edited;
    }
    m_joining = false;
    return read;
}

void PersonSession::startNext()
{
    // The next person is the user's own: the import goes on with the one it handed over.
    setImportRecord(nullptr);
    m_edited.clear();
    m_stored.clear();
}
