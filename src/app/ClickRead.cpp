#include "app/ClickRead.h"

#include "app/AppLog.h"
#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "db/TuvoSavepoint.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

/**
 * The file whose last click read was refused: the refusals that follow (the
 * lists asked for again a few times a second) belong to the same run, which
 * the log shows once.
 */
QPointer<TuvoDB> refusingFile;

} // namespace

ClickRead::ClickRead(TuvoDB *db, Wait wait) : m_db(db)
{
    if (wait == Aside)
        m_aside.emplace();
    if (!db || !db->isOpen())
        return;
    const bool inRun = refusingFile == db;
    std::optional<TuvoDB::QuietLocks> quiet;
    if (inRun)
        quiet.emplace(db);
    m_read = std::make_unique<TuvoSavepoint>(*db, "click_read");
    if (!m_read->isOpen()) {
        m_read.reset();
        return;
    }
    // Any read takes the file as a reader for the rest of the transaction; the schema is the smallest.
    QueryResult result;
    if (db->select("SELECT count(*) FROM sqlite_master;", result) || !db->failedOnLock()) {
        if (inRun)
            refusingFile = nullptr;
        return;
    }
    m_taken = false;
    m_refusal = db->refusalText();
    if (!inRun)
        qCDebug(zelmoApp).noquote() << "click refused:" << db->errorText();
    refusingFile = db;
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
