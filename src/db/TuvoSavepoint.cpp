#include "db/TuvoSavepoint.h"

#include "db/DbLog.h"
#include "db/TuvoDB.h"

#include <QDebug>

TuvoSavepoint::TuvoSavepoint(TuvoDB &db, const char *name, Mode mode) : m_db(db), m_name(name)
{
    m_outermost = !m_db.inTransaction();
    const bool begins = m_outermost && mode != Deferred;
    if (begins) {
        m_open = m_db.exec(mode == Alone ? "BEGIN EXCLUSIVE;" : "BEGIN IMMEDIATE;");
        m_began = m_open;
    }
    // A file that SQLite will not take as a writer at once for another reason
    // than a lock (a damaged one) still gets the savepoint, as it always did.
    if (!m_open && !(m_began || (begins && m_db.failedOnLock())))
        m_open = m_db.exec(QByteArray("SAVEPOINT " + m_name + ";").constData());
    if (m_open)
        m_depth = ++m_db.m_savepointDepth;
}

TuvoSavepoint::~TuvoSavepoint()
{
    if (m_open)
        rollback();
}

void TuvoSavepoint::ended()
{
    m_open = false;
    m_db.m_savepointDepth = qMax(0, m_depth - 1);
}

bool TuvoSavepoint::commit()
{
    if (!m_open)
        return false;
    if (m_db.exec(m_began ? QByteArray("COMMIT;").constData() : QByteArray("RELEASE " + m_name + ";").constData())) {
        ended();
        // The outermost one's end is the transaction's, which the file announces itself.
        if (!m_outermost)
            emit m_db.savepointReleased(m_depth);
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
    // The failure that caused the rollback stays the file's error.
    const TuvoDB::KeptFailure kept(m_db);
    bool ok = true;
    bool rolledBackTo = false;
    if (!m_db.inTransaction()) {
        // SQLite itself rolled the whole transaction back (a full disk does so).
    } else if (m_outermost) {
        // The savepoint is the whole transaction: end it without a commit, so
        // the file is not touched at all (a RELEASE would write its header).
        ok = m_db.execRollback("ROLLBACK;");
    } else {
        rolledBackTo = m_db.execRollback(QByteArray("ROLLBACK TO " + m_name + ";").constData());
        ok = rolledBackTo && m_db.execRollback(QByteArray("RELEASE " + m_name + ";").constData());
    }
    ended();
    if (rolledBackTo)
        emit m_db.savepointRolledBack(m_depth);
    if (!ok)
        qCWarning(zelmoDb) << "savepoint" << m_name.constData() << "could not be rolled back:" << m_db.errorText();
    // The Descriptor may have been part of what was rolled back. The read is
    // work on the side: after a store that another program's lock refused, a
    // second wait would freeze the window once more, and a read that the lock
    // stops keeps what the connection knew.
    {
        const TuvoAside aside;
        m_db.readDescriptor();
    }
    return ok;
}
