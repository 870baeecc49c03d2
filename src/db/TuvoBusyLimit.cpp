/*
 * Narrows a TuvoDB connection's lock wait to one deadline for a scope, counting nested scopes on
 * the connection; each destructor restores the outer deadline, or zero once a lock was met inside.
 */
#include "db/TuvoBusyLimit.h"

#include "db/TuvoDB.h"

TuvoBusyLimit::TuvoBusyLimit(TuvoDB *db, int milliseconds) : m_db(db)
{
    if (!m_db)
        return;
    m_previous = m_db->m_waitDeadline;
    m_locksBefore = m_db->lockFailures();
    const QDeadlineTimer mine(qMax(0, milliseconds));
    // The first scope sets its deadline outright; a nested one only moves it earlier.
    if (m_db->m_limitScopes == 0 || mine < m_previous)
        m_db->m_waitDeadline = mine;
    ++m_db->m_limitScopes;
}

TuvoBusyLimit::~TuvoBusyLimit()
{
    if (!m_db)
        return;
    --m_db->m_limitScopes;
    if (m_db->m_limitScopes <= 0) {
        m_db->m_limitScopes = 0;
        m_db->m_waitDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    } else if (m_db->lockFailures() != m_locksBefore) {
        // A lock met inside ends the outer limits' waits too.
        m_db->m_waitDeadline = QDeadlineTimer(0);
    } else {
        m_db->m_waitDeadline = m_previous;
    }
}
