#include "app/ClickRead.h"

#include "app/AppLog.h"
#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "db/TuvoSavepoint.h"

#include <QWidget>

ClickRead::ClickRead(TuvoDB *db, Wait wait) : m_db(db)
{
    if (wait == Aside)
        m_aside.emplace();
    if (!db || !db->isOpen())
        return;
    m_read = std::make_unique<TuvoSavepoint>(*db, "click_read");
    if (!m_read->isOpen()) {
        m_read.reset();
        return;
    }
    // Any read takes the file as a reader for the rest of the transaction; the schema is the smallest.
    QueryResult result;
    if (db->select("SELECT count(*) FROM sqlite_master;", result) || !db->failedOnLock())
        return;
    m_taken = false;
    m_refusal = db->refusalText();
    qCDebug(zelmoApp).noquote() << "click refused:" << db->errorText();
    // Nothing stays open while the refusal is told.
    m_read.reset();
}

ClickRead::~ClickRead()
{
    if (m_read)
        m_read->commit();
}

void tellRefusal(QWidget *parent, const QString &refusal)
{
    MessageSeam::inform(
        parent, MessageBox::Warning, parent ? parent->window()->windowTitle() : QString(), refusal, Qt::PlainText);
}

void tellSettingRefused(QWidget *parent)
{
    if (const TuvoDB *db = TuvoProps::instance()->db())
        tellRefusal(parent, db->refusalText());
}
