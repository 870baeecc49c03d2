#include "editors/ClubSession.h"

#include "db/AddressDB.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VereinEdit", text);
}

} // namespace

ClubSession::ClubSession(AddressDB *database, int id, bool copy) : m_db(database)
{
    if (id > 0 && m_db)
        m_db->getVerein(m_edited, id, true);
    m_stored = m_edited;
    if (copy) {
        m_edited.ID = 0;
        m_edited.setName(QStringLiteral("Kopie: ") + m_edited.Name);
    }
}

bool ClubSession::isEdited() const
{
    return m_edited != m_stored || m_edited.contact != m_stored.contact;
}

bool ClubSession::readRecord(Club &record, int ID)
{
    return m_db && m_db->getVerein(record, ID, true);
}

int ClubSession::insertRecord(Club &record)
{
    return m_db ? m_db->insertVerein(record) : 0;
}

bool ClubSession::updateRecord(Club &record)
{
    return m_db && m_db->updateVerein(record);
}

QString ClubSession::errorText() const
{
    return m_db ? m_db->errorText() : QString();
}

bool ClubSession::save(int *addedID)
{
    if (addedID)
        *addedID = 0;
    QString faults = QStringLiteral("<html>");
    bool faulty = false;
    if (m_edited.Name.simplified().size() < 2) {
        faults += tr("Der Verein MUSS einen Namen haben!") + QStringLiteral("<br>");
        faulty = true;
    }
    if (m_edited.Nation.simplified().size() < 2) {
        faults += tr("Der Verein MUSS eine Nationalität  haben!") + QStringLiteral("<br>");
        faulty = true;
    }
    if (faulty) {
        showFaults(faults);
        return false;
    }
    if (!m_db)
        return false;

    if (!m_edited.isSame(m_stored)) {
        TuvoDBList<Club> clubs;
        m_db->getVereine(clubs);
        const Club *found = clubs.findSame(m_edited, true);
        if (!found)
            found = clubs.findSimilar(m_edited, true);
        if (found) {
            const Club existing = *found;
            return mergeInto(&existing);
        }
    }

    // The change signal of the write may replace the stored copy: the nation question needs the one before.
    const Club before = m_stored;
    const bool adding = m_edited.ID == 0;
    if (!write(m_edited))
        return false;
    if (before.ID != 0 && before.Nation != m_edited.Nation) {
        const QString question = tr("<html>Sie haben die Nationalität geändert.<br><br>Soll auch bei allen Sportlern "
                                    "dieses Vereins die Nationalität geändert werden?");
        if (ask(MessageBox::Question, question, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes)
            applyNationToAthletes();
    }
    markSaved();
    if (adding && addedID)
        *addedID = m_edited.ID;
    return true;
}

void ClubSession::applyNationToAthletes()
{
    if (!m_db || m_edited.ID <= 0)
        return;
    Athlete filter;
    filter.Verein = m_edited.ID;
    TuvoDBList<Athlete> persons;
    if (!m_db->getPersons(persons, &filter))
        return;
    for (Athlete &person : persons) {
        person.setNation(m_edited.Nation);
        m_db->updateAthlete(person);
    }
}

bool ClubSession::mergeInto(const Club *existing)
{
    if (!existing || !m_db)
        return false;
    const int oldId = m_edited.ID;
    if (oldId != 0) {
        const QString name = existing->Name.toHtmlEscaped();
        const QString question
            = tr("<html>Es werden jetzt die beiden Vereine zusammengeführt und:<ul><li>die Sporler dem bestehenden "
                 "Verein '%1' zugwiesen</li>    <li>der aktuelle Verein gelöscht</li>    <li>die Daten des Vereins "
                 "'%1' übernommen</li></ul>")
                  .arg(name);
        if (ask(MessageBox::Question, question, MessageBox::Ok | MessageBox::Cancel, MessageBox::Ok) != MessageBox::Ok)
            return false;
        Athlete filter;
        filter.Verein = oldId;
        TuvoDBList<Athlete> persons;
        m_db->getPersons(persons, &filter);
        for (Athlete &person : persons) {
            person.Verein = existing->ID;
            m_db->updateAthlete(person);
        }
    }
    m_edited.ID = existing->ID;
    followClubChange(existing->ID);
    // Typed values equal to the existing club bring no reload: the session
    // still has the club as stored, so closing has nothing to write.
    m_stored = m_edited;
    if (oldId > 0 && !m_db->removeVerein(oldId)) {
        // Scoring sheets still name the old club: it stays, without persons, and the user learns why.
        tellWarning(m_db->errorText());
    }
    passToImport();
    return true;
}

bool ClubSession::followClubChange(int ID)
{
    return followChange(ID, tr("Vereinsdaten NEU aus der Datenbank übernommen !"), true);
}

void ClubSession::startNext()
{
    // The next club is the user's own: the import goes on with the one it handed over.
    setImportRecord(nullptr);
    m_edited.clear();
    m_stored = m_edited;
}
