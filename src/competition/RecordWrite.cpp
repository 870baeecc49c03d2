/*
 * Keeps a write of several steps in one writer savepoint and, while it is open, records in four
 * sets the IDs that the database's change and removal signals announce: clubs, persons, and on a
 * MeldeListeDB also sheets and teams. Nothing is recorded when the savepoint did not open. Commit
 * and rollback both disconnect. Every rollback re-emits each recorded ID as changed, including one
 * from a refused commit or from the destructor.
 */
#include "competition/RecordWrite.h"

#include "competition/MeldeListeDB.h"
#include "db/AddressDB.h"

#include <QVector>

#include <algorithm>
#include <utility>

namespace {

// Sorted so that the announcements come in ascending ID order, whatever order the set iterates in.
QVector<int> inOrder(const QSet<int> &ids)
{
    QVector<int> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

RecordWrite::RecordWrite(AddressDB &db, const char *name) : m_db(db), m_savepoint(db, name, TuvoSavepoint::AsWriter)
{
    if (!m_savepoint.isOpen())
        return;
    // Each slot inserts into a member set by reference, so it stays valid while connected; db is
    // the context object.
    const auto note = [](QSet<int> &ids) { return [&ids](int id) { ids.insert(id); }; };
    m_connections << QObject::connect(&db, &AddressDB::signalVereinChanged, &db, note(m_clubs));
    m_connections << QObject::connect(&db, &AddressDB::signalVereinRemoved, &db, note(m_clubs));
    m_connections << QObject::connect(&db, &AddressDB::signalSportlerChanged, &db, note(m_persons));
    m_connections << QObject::connect(&db, &AddressDB::signalSportlerRemoved, &db, note(m_persons));
    if (auto *entries = qobject_cast<MeldeListeDB *>(&db)) {
        m_connections << QObject::connect(entries, &MeldeListeDB::signalStarterChanged, entries, note(m_sheets));
        m_connections << QObject::connect(entries, &MeldeListeDB::signalStarterRemoved, entries, note(m_sheets));
        m_connections << QObject::connect(entries, &MeldeListeDB::signalTeamChanged, entries, note(m_teams));
        m_connections << QObject::connect(entries, &MeldeListeDB::signalTeamRemoved, entries, note(m_teams));
    }
}

RecordWrite::~RecordWrite()
{
    // rollback() already disconnects, so the following stopListening() finds an empty list.
    if (m_savepoint.isOpen())
        rollback();
    stopListening();
}

void RecordWrite::stopListening()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

bool RecordWrite::commit()
{
    if (m_savepoint.commit()) {
        stopListening();
        return true;
    }
    // The savepoint rolled itself back.
    stopListening();
    // Announced only after disconnecting, so these emissions are not recorded into the sets being
    // drained.
    announceAgain();
    return false;
}

void RecordWrite::rollback()
{
    m_savepoint.rollback();
    stopListening();
    announceAgain();
}

void RecordWrite::announceAgain()
{
    // The reason of the rollback stays the file's error, whatever the listeners read now.
    const TuvoDB::KeptFailure kept(m_db);
    // std::exchange empties each set before its IDs are emitted, so a later rollback announces
    // nothing twice.
    for (int id : inOrder(std::exchange(m_clubs, {})))
        emit m_db.signalVereinChanged(id);
    for (int id : inOrder(std::exchange(m_persons, {})))
        emit m_db.signalSportlerChanged(id);
    if (auto *entries = qobject_cast<MeldeListeDB *>(&m_db)) {
        for (int id : inOrder(std::exchange(m_teams, {})))
            emit entries->signalTeamChanged(id);
        for (int id : inOrder(std::exchange(m_sheets, {})))
            emit entries->signalStarterChanged(id);
    }
}
