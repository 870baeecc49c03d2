// The run's rows inside the write's hold: a row named by a record is that record's only while it still is,
// and a record whose row is gone stands in again from the list.

#include "exchange/merge/AddressImportEngine.h"

#include "db/AddressDB.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/merge/ImportWrites.h"

#include <QDebug>

void AddressImportEngine::idTaken(
    int index, int id, int count, const std::function<int &(int)> &idAt, QVector<Outcome> &outcomes)
{
    const auto takenFrom = [&](int other) {
        if (other == index || idAt(other) != id)
            return;
        qCInfo(
            zelmoExchange, "row %d of record %d is gone, its ID given again: the record is decided again", id, other);
        idAt(other) = 0;
        outcomes[other] = Outcome::None;
        if (m_writes)
            m_writes->decideLater(other);
    };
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
    // The list's athlete names its club by the ID the clubs' stage gave it; its row, by the club's row now.
    Athlete listed = athletes.at(index);
    if (now.Verein == clubNow(listed.Verein))
        listed.Verein = now.Verein;
    const auto found = m_personMatched.constFind(now.ID);
    const Athlete *matched = found == m_personMatched.cend() ? nullptr : &*found;
    return keeps(now, listed, matched, [](const Athlete &person) { return person.birthDate; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.Lizense; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.gender; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.Verein; });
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

int AddressImportEngine::clubThere(AddressDB *db, int id)
{
    const int index = id > 0 ? removedRecord(m_clubRecord, id,
                          [&](int listed) {
                              Club now;
                              if (!db->getVerein(now, clubs.at(listed).ID, false))
                                  return foundNothing(db) ? 0 : -1;
                              return clubHolds(now, listed) ? 1 : 0;
                          })
                             : -1;
    if (index < 0)
        return index == -2 ? -1 : clubNow(id);
    const int gone = clubs.at(index).ID;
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
    const int index = id > 0 ? removedRecord(m_personRecord, id,
                          [&](int listed) {
                              Athlete now;
                              if (!db->getPerson(now, athletes.at(listed).ID))
                                  return foundNothing(db) ? 0 : -1;
                              return personHolds(now, listed) ? 1 : 0;
                          })
                             : -1;
    if (index < 0)
        return index == -2 ? -1 : personNow(id);
    const int gone = athletes.at(index).ID;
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
