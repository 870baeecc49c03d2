// The run's rows inside the write's hold: a row named by a record is that record's only while it still is,
// and a record whose row is gone stands in again from the list.

#include "exchange/merge/AddressImportEngine.h"

#include "db/AddressDB.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/merge/ImportWrites.h"

#include <QDebug>

namespace {

/** Each column of the row by its ID, as stored: what a digest of the row compares. */
const char *rowSql(const char *table)
{
    return qstrcmp(table, "vereine") == 0 ? "SELECT * FROM vereine WHERE ID = ?;"
                                          : "SELECT * FROM sportler WHERE ID = ?;";
}

/** The digest of the row; 0 when there is none. False when the file refused the read. */
bool rowDigest(TuvoDB *db, const char *table, int id, quint64 &digest)
{
    digest = 0;
    return db->select(rowSql(table), { id }, [&digest](const QueryRow &row) { digest = row.valuesHash() | 1u; });
}

} // namespace

void AddressImportEngine::idTaken(int index, int id, int count, const std::function<int &(int)> &idAt,
    QVector<Outcome> &outcomes, QSet<int> *standsInAnew)
{
    const auto takenFrom = [&](int other) {
        if (other == index || idAt(other) != id)
            return;
        outcomes[other] = Outcome::None;
        if (standsInAnew) {
            // Its stage is over: the rows that name it follow it once it stands in, at the next write naming it.
            qCInfo(zelmoExchange, "row %d of record %d given to another record: it stands in anew", id, other);
            standsInAnew->insert(other);
            return;
        }
        qCInfo(
            zelmoExchange, "row %d of record %d is gone, its ID given again: the record is decided again", id, other);
        idAt(other) = 0;
        if (m_writes)
            m_writes->decideLater(other);
    };
    // Nobody removed a row since the run read the file: the insert was given an ID no record holds.
    if (fileAsLeft())
        return;
    if (!m_writes) {
        for (int other = 0; other < count; ++other)
            takenFrom(other);
        return;
    }
    // Looking through every record at each insert made a large list cost the square of its size. Within one short
    // write the records are looked up by the IDs they held when it first stored a row of the stage: a record given
    // an ID since then holds a row the file keeps until the write ends (nobody else writes meanwhile, and the run
    // removes no row), which no insert of the write can be given.
    HeldIds &held = m_heldIds[&outcomes];
    if (held.take != m_writes->takes()) {
        held.take = m_writes->takes();
        held.records.clear();
        held.records.reserve(count);
        for (int other = 0; other < count; ++other) {
            if (idAt(other) > 0)
                held.records.insert(idAt(other), other);
        }
    }
    for (auto it = held.records.constFind(id); it != held.records.cend() && it.key() == id; ++it)
        takenFrom(it.value());
}

bool AddressImportEngine::noteWritten(TuvoDB *db, const char *table, int id, int index, QHash<int, quint64> &written)
{
    quint64 digest = 0;
    if (!rowDigest(db, table, id, digest))
        return false;
    // A row gone already (an editor's, another program removed it at once) is looked at as a matched one.
    if (digest == 0)
        written.remove(index);
    else
        written.insert(index, digest);
    return true;
}

int AddressImportEngine::holdsWritten(
    TuvoDB *db, const char *table, int id, int index, const QHash<int, quint64> &written)
{
    const auto wrote = written.constFind(index);
    if (wrote == written.cend())
        return 1;
    quint64 digest = 0;
    if (!rowDigest(db, table, id, digest))
        return -1;
    return digest == *wrote ? 1 : 0;
}

bool AddressImportEngine::changeRow(int id, const std::function<bool()> &change)
{
    return m_writes ? m_writes->changeRow(id, change) : change();
}

bool AddressImportEngine::inserted(int id)
{
    return !m_writes || m_writes->inserted(id);
}

QString AddressImportEngine::keyOf(const Athlete &person)
{
    return person.Vorname + QLatin1Char('\n') + person.Nachname + QLatin1Char('\n') + QString::number(person.Verein)
        + QLatin1Char('\n') + QString::number(person.birthDate.year());
}

int AddressImportEngine::clubNow(int id) const
{
    const int index = m_clubRecord.value(id, -1);
    return index < 0 ? id : clubs.at(index).ID;
}

int AddressImportEngine::personNow(int id) const
{
    const int index = m_personRecord.value(id, -1);
    return index < 0 ? id : athletes.at(index).ID;
}

int AddressImportEngine::removedRecord(const QHash<int, int> &records, int id, const std::function<int(int)> &holds)
{
    const int index = records.value(id, -1);
    if (index < 0)
        return -1;
    const int held = holds(index);
    if (held < 0)
        return -2;
    return held ? -1 : index;
}

bool AddressImportEngine::clubHolds(const Club &now, int index) const
{
    const Club &listed = clubs.at(index);
    const auto found = m_clubMatched.constFind(now.ID);
    const Club *matched = found == m_clubMatched.cend() ? nullptr : &*found;
    return keeps(now, listed, matched, [](const Club &club) { return club.Verband; })
        && keeps(now, listed, matched, [](const Club &club) { return club.Nation; })
        && keeps(now, listed, matched, [](const Club &club) { return club.contact.Str; })
        && keeps(now, listed, matched, [](const Club &club) { return club.contact.PLZ; })
        && keeps(now, listed, matched, [](const Club &club) { return club.contact.Ort; });
}

bool AddressImportEngine::personHolds(const Athlete &now, int index) const
{
    // The list's athlete names its club by the ID the clubs' stage gave it: the person rides for the row that
    // stands for that club now. A person left in a club row that is another's now (another program's stranger
    // under its ID, a row another of the run's records was given) is no longer the list's athlete.
    const Athlete &listed = athletes.at(index);
    const int club = m_clubRecord.value(listed.Verein, -1);
    if (now.Verein != clubNow(listed.Verein) || (club >= 0 && m_clubGiven.contains(club)))
        return false;
    const auto found = m_personMatched.constFind(now.ID);
    const Athlete *matched = found == m_personMatched.cend() ? nullptr : &*found;
    return keeps(now, listed, matched, [](const Athlete &person) { return person.birthDate; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.Lizense; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.gender; });
}

int AddressImportEngine::standsIn(QVector<Outcome> &outcomes, int removed, int index, int stored, bool added)
{
    qCInfo(zelmoExchange, "row %d is gone or another's: the run's record %d stands in %d", removed, index, stored);
    // The list record counts as new when stored anew, as the same when another program's was found.
    const Outcome outcome = stored <= 0 ? Outcome::None : added ? Outcome::Added : Outcome::Identical;
    whenKept([&outcomes, index, outcome] {
        if (index < outcomes.size())
            outcomes[index] = outcome;
    });
    return stored;
}

bool AddressImportEngine::fileAsLeft() const
{
    return m_writes && m_writes->fileAsLeft();
}

bool AddressImportEngine::fileUntouched()
{
    return m_writes && m_writes->untouched();
}

bool AddressImportEngine::writesQueued() const
{
    return m_writes && m_writes->hasQueued();
}

int AddressImportEngine::clubThere(AddressDB *db, int id)
{
    if (fileAsLeft())
        return clubNow(id);
    const int index = id > 0 ? removedRecord(m_clubRecord, id,
                          [&](int listed) {
                              if (m_clubGiven.contains(listed))
                                  return 0;
                              Club now;
                              if (!db->getVerein(now, clubs.at(listed).ID, false))
                                  return foundNothing(db) ? 0 : -1;
                              const int exact = holdsWritten(db, "vereine", clubs.at(listed).ID, listed, m_clubWritten);
                              return exact <= 0 ? exact : clubHolds(now, listed) ? 1 : 0;
                          })
                             : -1;
    if (index < 0)
        return index == -2 ? -1 : clubNow(id);
    const int gone = clubs.at(index).ID;
    m_clubGiven.remove(index);
    // Another program removed the club (with what named it), or stored another under its ID: the list's club, as
    // for a club never stored.
    Club club = clubs.at(index);
    club.ID = 0;
    TuvoDBList<Club> now;
    if (!db->getVereine(now))
        return -1;
    const Club *same = now.findSame(club, false);
    const int stored = same ? same->ID : db->insertVerein(club);
    if (stored < 1)
        return -1;
    if (same) {
        m_clubWritten.remove(index);
    } else {
        idTaken(
            index, stored, clubs.size(), [this](int at) -> int & { return clubs[at].ID; }, m_clubOutcome, &m_clubGiven);
        if (!noteWritten(db, "vereine", stored, index, m_clubWritten))
            return -1;
    }
    if (same && stored == gone) {
        // The row is the list's club after all, with what another program changed: that is what the run knows now.
        m_clubMatched.insert(stored, *same);
        return stored;
    }
    if (same)
        m_clubMatched.insert(stored, *same);
    else
        m_clubMatched.remove(stored);
    clubs[index].ID = stored;
    return standsIn(m_clubOutcome, gone, index, stored, !same);
}

int AddressImportEngine::personThere(AddressDB *db, int id)
{
    if (fileAsLeft())
        return personNow(id);
    const int index = id > 0
        ? removedRecord(m_personRecord, id,
            [&](int listed) {
                if (m_personGiven.contains(listed))
                    return 0;
                Athlete now;
                if (!db->getPerson(now, athletes.at(listed).ID))
                    return foundNothing(db) ? 0 : -1;
                const int exact = holdsWritten(db, "sportler", athletes.at(listed).ID, listed, m_personWritten);
                return exact <= 0 ? exact : personHolds(now, listed) ? 1 : 0;
            })
        : -1;
    if (index < 0)
        return index == -2 ? -1 : personNow(id);
    const int gone = athletes.at(index).ID;
    m_personGiven.remove(index);
    // Another program removed the person, or stored another under its ID: the list's athlete, in its club as it
    // is now.
    Athlete athlete = athletes.at(index);
    athlete.ID = 0;
    athlete.Verein = clubThere(db, athlete.Verein);
    if (athlete.Verein < 0)
        return -1;
    Athlete filter;
    filter.Verein = athlete.Verein;
    TuvoDBList<Athlete> now;
    if (!db->getPersons(now, &filter))
        return -1;
    const Athlete *same = now.findSame(athlete, false);
    const int stored = same ? same->ID : db->insertAthlete(athlete) > 0 ? athlete.ID : -1;
    if (stored < 1)
        return -1;
    if (same) {
        m_personWritten.remove(index);
    } else {
        idTaken(
            index, stored, athletes.size(), [this](int at) -> int & { return athletes[at].ID; }, m_personOutcome,
            &m_personGiven);
        if (!noteWritten(db, "sportler", stored, index, m_personWritten))
            return -1;
    }
    if (same && stored == gone) {
        m_personMatched.insert(stored, *same);
        return stored;
    }
    if (same)
        m_personMatched.insert(stored, *same);
    else
        m_personMatched.remove(stored);
    athletes[index].ID = stored;
    return standsIn(m_personOutcome, gone, index, stored, !same);
}
