#include "editors/ClubSession.h"

#include "db/AddressDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoWait.h"
#include "editors/EditorsLog.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include <optional>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VereinEdit", text);
}

} // namespace

ClubSession::ClubSession(AddressDB *database, int id, bool copy) : m_db(database)
{
    // A club that another program's lock kept from being read is no empty new club.
    if (id > 0 && m_db && !m_db->getVerein(m_edited, id, true))
        m_loadRefused = m_db->failedOnLock();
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

QString ClubSession::refusalText() const
{
    return m_db ? m_db->refusalText() : QString();
}

bool ClubSession::writeClub()
{
    const Club edited = m_edited;
    const Club stored = m_stored;
    QString refusal;
    if (writeWhole(
            *m_db, "club_save", [this] { return write(m_edited); }, refusal))
        return true;
    qCDebug(zelmoEditors).noquote() << "club not saved:" << m_db->errorText();
    // A new club refused keeps no ID of a row that is not there, nor what
    // the write read back.
    m_edited = edited;
    m_stored = stored;
    show();
    showDatabaseError(refusal);
    return false;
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
        bool read;
        {
            // The search is the save's work; its questions below hold nothing of the file.
            const TuvoWork reading(m_db);
            read = m_db->getVereine(clubs);
        }
        // Clubs that could not be read are no proof that there is no such club.
        if (!read) {
            showDatabaseError(refusalText());
            return false;
        }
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
    if (!writeClub())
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
    QList<int> changed;
    QString refusal;
    bool written;
    {
        const TuvoWork saving(m_db);
        written = rewriteClubPersons(
            m_edited.ID, [&nation](Athlete &person) { person.setNation(nation); }, changed);
        if (!written)
            refusal = refusalText();
    }
    if (!written) {
        showDatabaseError(refusal);
        return false;
    }
    // Announced once the work is over: an editor of such a person may tell the user of the change.
    announcePersons(changed);
    return true;
}

void ClubSession::announcePersons(const QList<int> &persons)
{
    for (int id : persons)
        emit m_db->signalSportlerChanged(id);
}

bool ClubSession::rewriteClubPersons(int clubId, const std::function<void(Athlete &)> &change, QList<int> &written)
{
    written.clear();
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
        // rollback takes back: the caller announces them once they count.
        const QSignalBlocker quiet(m_db);
        TuvoSavepoint savepoint(*m_db, "club_persons");
        bool stored = savepoint.isOpen();
        for (auto person = persons.begin(); stored && person != persons.end(); ++person) {
            change(*person);
            stored = m_db->updateAthlete(*person);
        }
        if (!stored || !savepoint.commit())
            return false;
    }
    for (const Athlete &person : qAsConst(persons))
        written.append(person.ID);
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
    }
    const Club edited = m_edited;
    const Club stored = m_stored;
    std::optional<Club> joined;
    QString removalRefused;
    QString refusal;
    const bool merged = writeMerge(oldId, existing->ID, joined, removalRefused, refusal);
    if (!merged) {
        qCDebug(zelmoEditors).noquote() << "clubs not merged:" << m_db->errorText();
        m_edited = edited;
        m_stored = stored;
        show();
        showDatabaseError(refusal);
        return false;
    }
    // Told once the write is over: the file is not held while the user reads it.
    // Typed values equal to the existing club bring no reload.
    if (joined && !(*joined == m_edited)) {
        tellReloaded(tr("Vereinsdaten NEU aus der Datenbank übernommen !"));
        m_edited = *joined;
        show();
    }
    // The session has the club as stored, so closing has nothing to write.
    m_stored = m_edited;
    if (!removalRefused.isEmpty())
        tellWarning(removalRefused);
    passToImport();
    return true;
}

bool ClubSession::writeMerge(
    int oldId, int target, std::optional<Club> &joined, QString &removalRefused, QString &refusal)
{
    // From here on the session edits the existing club: the removal of the old one is its own.
    const auto takeExisting = [&] {
        m_edited.ID = target;
        const TuvoLockWatch reading(m_db);
        Club read;
        if (readRecord(read, target))
            joined = read;
        // An existing club that could not be read is not taken over.
        return !reading.metLock();
    };
    if (oldId == 0) {
        // A new club has no persons to move and no row to remove: the existing club is only read.
        const TuvoWork reading(m_db);
        if (takeExisting())
            return true;
        refusal = refusalText();
        return false;
    }
    // Moving the persons and removing the club are one write: a lock between
    // the two would leave a club without persons that still looks like one.
    return writeWhole(
        *m_db, "club_merge",
        [&] {
            // The persons move together or not at all: a club split between the
            // two would look merged and be neither.
            QList<int> moved;
            if (!rewriteClubPersons(
                    oldId, [target](Athlete &person) { person.Verein = target; }, moved))
                return false;
            // Announced within the write, which announces them again should it be rolled back.
            announcePersons(moved);
            if (!takeExisting())
                return false;
            if (oldId > 0 && !m_db->removeVerein(oldId)) {
                // Scoring sheets still name the old club: it stays, without persons,
                // and the user learns why. A lock is no such reason: nothing moves then.
                if (m_db->failedOnLock())
                    return false;
                removalRefused = m_db->refusalText();
            }
            return true;
        },
        refusal);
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
