#ifndef RECORDWRITE_H
#define RECORDWRITE_H

#include "db/TuvoSavepoint.h"

#include <QList>
#include <QMetaObject>
#include <QSet>

class AddressDB;

/**
 * One write of several steps that the user started, kept whole: a savepoint
 * that takes the data file as a writer at once, so that it waits for another
 * program's write before it begins instead of being refused halfway. What the
 * layers announced during it (clubs, persons, and on an entry-list file
 * sheets and teams) is announced again when it is rolled back, so that lists
 * and open editors that followed the announcements read what the file holds.
 */
class RecordWrite
{
public:
    /** Opens the savepoint; check isOpen(). The name is a plain SQL identifier. */
    RecordWrite(AddressDB &db, const char *name);
    /** Rolls back what was not committed. */
    ~RecordWrite();
    Q_DISABLE_COPY(RecordWrite)

    /** False when the file could not be taken (another program holds it): nothing was written. */
    bool isOpen() const { return m_savepoint.isOpen(); }
    /** Commits; false, with everything rolled back and announced again, when the file refused it. */
    bool commit();
    /** Rolls back now and announces again what was announced. */
    void rollback();

private:
    void stopListening();
    /** After a rollback: every record announced during the write is announced as changed. */
    void announceAgain();

    AddressDB &m_db;
    TuvoSavepoint m_savepoint;
    QList<QMetaObject::Connection> m_connections;
    QSet<int> m_clubs;
    QSet<int> m_persons;
    QSet<int> m_sheets;
    QSet<int> m_teams;
};

#endif
