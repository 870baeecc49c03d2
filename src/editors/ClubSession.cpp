#include "editors/ClubSession.h"

#include "db/AddressDB.h"
#include "db/TuvoSavepoint.h"

#include <QCoreApplication>
#include <QSignalBlocker>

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
        // The club is written, but its persons kept their nation: the stored
        // copy keeps the old one too, so saving again offers the hand-on again.
        if (ask(MessageBox::Question, question, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes
            && !applyNationToAthletes())
            return false;
    }
    markSaved();
    if (adding && addedID)
        *addedID = m_edited.ID;
    return true;
}

bool ClubSession::applyNationToAthletes()
{
    if (!m_db)
        return false;
    const QString nation = m_edited.Nation;
    if (rewriteClubPersons(m_edited.ID, [&nation](Athlete &person) { person.setNation(nation); }))
        return true;
    showDatabaseError(errorText());
    return false;
}

bool ClubSession::rewriteClubPersons(int clubId, const std::function<void(Athlete &)> &change)
{
    // Without a club the filter would select every person of the file.
    if (clubId <= 0)
        return true;
    Athlete filter;
    filter.Verein = clubId;
    TuvoDBList<Athlete> persons;
    if (!m_db->getPersons(persons, &filter))
        return false;
    if (persons.isEmpty())
        return true;
    {
        // A listener told of each write would read, and keep, persons that a
        // rollback takes back: the changes are announced once they are committed.
        const QSignalBlocker quiet(m_db);
        TuvoSavepoint savepoint(*m_db, "club_persons");
        bool written = savepoint.isOpen();
        for (auto person = persons.begin(); written && person != persons.end(); ++person) {
            change(*person);
            written = m_db->updateAthlete(*person);
        }
        if (!written || !savepoint.commit())
            return false;
    }
    for (const Athlete &person : qAsConst(persons))
        emit m_db->signalSportlerChanged(person.ID);
    return true;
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
        // The persons move together or not at all: a club split between the
        // two would look merged and be neither.
        const int target = existing->ID;
        if (!rewriteClubPersons(oldId, [target](Athlete &person) { person.Verein = target; })) {
            showDatabaseError(errorText());
            return false;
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
