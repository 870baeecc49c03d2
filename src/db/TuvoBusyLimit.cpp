#include "db/TuvoBusyLimit.h"

#include "db/TuvoDB.h"

TuvoBusyLimit::TuvoBusyLimit(TuvoDB *db, int milliseconds) : m_db(db)
{
    if (!m_db)
        return;
    m_previous = m_db->connectionBusyTimeout();
    if (milliseconds < m_previous)
        m_db->setConnectionBusyTimeout(milliseconds);
}

TuvoBusyLimit::~TuvoBusyLimit()
{
    if (m_db && m_db->connectionBusyTimeout() != m_previous)
        m_db->setConnectionBusyTimeout(m_previous);
}
