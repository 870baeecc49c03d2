#include "db/TuvoSavepoint.h"

#include "db/DbLog.h"
#include "db/TuvoBusyLimit.h"
#include "db/TuvoDB.h"

#include <QDebug>

TuvoSavepoint::TuvoSavepoint(TuvoDB &db, const char *name) : m_db(db), m_name(name)
{
    m_outermost = !m_db.inTransaction();
    m_open = m_db.exec(QByteArray("SAVEPOINT " + m_name + ";").constData());
}

TuvoSavepoint::~TuvoSavepoint()
{
    if (m_open)
        rollback();
}

bool TuvoSavepoint::commit()
{
    if (!m_open)
        return false;
    if (m_db.exec(QByteArray("RELEASE " + m_name + ";").constData())) {
        m_open = false;
        return true;
    }
    // The outermost RELEASE is the commit; when it fails the transaction is
    // still open and must not stay so, or every later write of the run is lost.
    qCWarning(zelmoDb) << "savepoint" << m_name.constData() << "could not be released:" << m_db.errorText();
    rollback();
    return false;
}

bool TuvoSavepoint::rollback()
{
    if (!m_open)
        return true;
    m_open = false;
    const QString reason = m_db.errorText();
    const int reasonCode = m_db.sqliteCode();
    bool ok = true;
    if (!m_db.inTransaction()) {
        // SQLite itself rolled the whole transaction back (a full disk does so).
    } else if (m_outermost) {
        // The savepoint is the whole transaction: end it without a commit, so
        // the file is not touched at all (a RELEASE would write its header).
        ok = m_db.exec("ROLLBACK;");
    } else {
        ok = m_db.exec(QByteArray("ROLLBACK TO " + m_name + ";").constData())
            && m_db.exec(QByteArray("RELEASE " + m_name + ";").constData());
    }
    if (!ok)
        qCWarning(zelmoDb) << "savepoint" << m_name.constData() << "could not be rolled back:" << m_db.errorText();
    // The Descriptor may have been part of what was rolled back. The read does
    // not wait: after a store that another program's lock refused, a second
    // wait would freeze the window once more, and a read that the lock stops
    // keeps what the connection knew.
    {
        const TuvoBusyLimit noWait(&m_db, 0);
        m_db.readDescriptor();
    }
    m_db.setErrorText(reason, reasonCode);
    return ok;
}
