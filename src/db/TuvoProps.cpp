#include "db/TuvoProps.h"

#include "db/DbLog.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QBuffer>
#include <QDebug>

namespace {

const char tableName[] = "TuvoProps";
bool surnameFirst = false;

/** How often settings that a held file kept from the attach are tried again. */
const int retryIntervalMs = 250;

} // namespace

QByteArray TuvoProps::musicKey(const QString &teamText)
{
    return MusicPrefix + teamText.toUtf8();
}

TuvoProps *TuvoProps::instance()
{
    static TuvoProps *const props = new TuvoProps;
    return props;
}

TuvoProps::TuvoProps() : m_retry(new TimeSourceTimer(this))
{
    m_retry->setInterval(retryIntervalMs);
    connect(m_retry, &TimeSourceTimer::timeout, this, &TuvoProps::retryPending);
}

void TuvoProps::setDB(TuvoDB *db)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_db = db;
    // The same object may open another file (or the same one anew): its settings are read then.
    if (db)
        m_connections << connect(db, &TuvoDB::newDB, this, &TuvoProps::readAttached);
    if (db) {
        m_connections << connect(db, &TuvoDB::transactionEnded, this, &TuvoProps::transactionEnded);
        m_connections << connect(db, &TuvoDB::savepointReleased, this, &TuvoProps::savepointReleased);
        m_connections << connect(db, &TuvoDB::savepointRolledBack, this, &TuvoProps::savepointRolledBack);
    }
    readAttached();
}

void TuvoProps::readAttached()
{
    m_values.clear();
    m_pending.clear();
    m_loaded = false;
    m_tableUnknown = false;
    m_tableMadeAtDepth = -1;
    m_retry->stop();
    if (!m_db || !m_db->isOpen())
        return;
    // The attach happens while the window is built, also inside the start's
    // work: another program that holds the file must not freeze the start,
    // its settings come when it is free.
    {
        const TuvoClickWait click;
        checkTable();
        if (!m_tableUnknown)
            load();
    }
    if (readPending())
        m_retry->start();
}

TuvoDB *TuvoProps::db() const
{
    return m_db.data();
}

bool TuvoProps::readPending() const
{
    return m_db && m_db->isOpen() && (m_tableUnknown || !m_loaded);
}

void TuvoProps::checkTable()
{
    if (!m_db)
        return;
    // Tables that cannot be read (another program holds the file) are not missing.
    bool read = false;
    const QStringList tables = m_db->getTables(&read);
    if (!read) {
        m_tableUnknown = m_db->failedOnLock();
        return;
    }
    m_tableUnknown = false;
    if (tables.contains(QLatin1String(tableName)))
        return;
    const bool insideCaller = m_db->inTransaction();
    const int callerDepth = m_db->savepointDepth();
    if (!m_db->exec(
            QStringLiteral("CREATE TABLE %1 ( key VARCHAR(64), value VARCHAR(1024));").arg(QLatin1String(tableName)))) {
        m_tableUnknown = m_db->failedOnLock();
        return;
    }
    // Made inside a caller's transaction, the table goes again if that is rolled back.
    if (insideCaller && m_tableMadeAtDepth < 0)
        m_tableMadeAtDepth = callerDepth;
}

bool TuvoProps::load()
{
    if (!m_db || !m_db->isOpen()) {
        m_values.clear();
        return false;
    }
    QueryResult result;
    if (!m_db->select(QStringLiteral("SELECT key, value FROM %1;").arg(QLatin1String(tableName)), result)) {
        if (m_db->failedOnLock())
            return false;
        // No table (a protected file without settings), or a file that may not be read: every default.
        result.rows.clear();
    }
    QHash<QString, QString> values;
    // A key stored twice answers with its first row, as a query of the key would.
    for (const QStringList &row : qAsConst(result.rows)) {
        if (row.size() == 2 && !values.contains(row.at(0)))
            values.insert(row.at(0), row.at(1));
    }
    m_values = values;
    // Read inside a transaction, the table may yet be rolled back by
    // statements that are not the store's; the store's own writes in it are
    // still to be undone then, so their values before stay known.
    m_loaded = !m_db->inTransaction();
    if (m_loaded)
        m_pending.clear();
    // The names follow the file's format, also when it is read later than the window was built.
    const QString format = values.value(QLatin1String(NameFormat.name));
    surnameFirst = !format.isEmpty() && stringToInt(format) == 1;
    return true;
}

void TuvoProps::ensureLoaded()
{
    if (m_loaded || !m_db || !m_db->isOpen())
        return;
    // A getter never waits on another program's lock, a lock it meets is not
    // its caller's, and it leaves the reason of the file's last failure as it
    // was for whoever reports it.
    const TuvoDB::KeptFailure kept(*m_db);
    const TuvoAside aside;
    load();
}

void TuvoProps::retryPending()
{
    // Inside a transaction of this program's (the event loop runs during a
    // question) the table might be made or read only to be rolled back: the
    // retry waits until none is open.
    if (readPending() && m_db->inTransaction())
        return;
    if (readPending()) {
        const TuvoDB::KeptFailure kept(*m_db);
        const TuvoAside aside;
        const TuvoDB::QuietLocks quiet(m_db.data());
        if (m_tableUnknown)
            checkTable();
        if (!m_loaded && !m_tableUnknown)
            load();
        if (readPending())
            return;
    }
    // Done, here or by a getter that read meanwhile: whoever keeps a copy follows now.
    m_retry->stop();
    if (m_db)
        emit settingsRead();
}

void TuvoProps::remember(const QString &key, const QString *value)
{
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
}

void TuvoProps::transactionEnded(bool committed)
{
    if (committed) {
        m_pending.clear();
        m_tableMadeAtDepth = -1;
    } else {
        undoPendingFrom(0);
    }
}

void TuvoProps::savepointReleased(int depth)
{
    // What the released savepoint held now belongs to the one around it.
    for (PendingWrite &write : m_pending) {
        if (write.depth >= depth)
            write.depth = depth - 1;
    }
    if (m_tableMadeAtDepth >= depth)
        m_tableMadeAtDepth = depth - 1;
}

void TuvoProps::savepointRolledBack(int depth)
{
    undoPendingFrom(depth);
}

void TuvoProps::undoPendingFrom(int depth)
{
    // A table made in what was rolled back is gone again: it is looked for anew.
    if (m_tableMadeAtDepth >= depth) {
        m_tableMadeAtDepth = -1;
        m_tableUnknown = true;
        if (m_db && m_db->isOpen() && !m_retry->isActive())
            m_retry->start();
    }
    for (int i = m_pending.size() - 1; i >= 0; --i) {
        const PendingWrite &write = m_pending.at(i);
        if (write.depth < depth)
            continue;
        remember(write.key, write.existed ? &write.previous : nullptr);
        m_pending.removeAt(i);
    }
}

QString TuvoProps::getString(const char *key, const char *defaultValue, bool *found)
{
    if (found)
        *found = false;
    const QString fallback = fromUtf8OrLatin1(defaultValue);
    if (!m_db || !key)
        return fallback;
    ensureLoaded();
    const auto value = m_values.constFind(QString::fromUtf8(key));
    if (value == m_values.constEnd())
        return fallback;
    if (found)
        *found = true;
    return value.value();
}

int TuvoProps::getInt(const char *key, int defaultValue, bool *found)
{
    bool present = false;
    const QString text = getString(key, nullptr, &present);
    if (found)
        *found = present;
    if (present && !text.isEmpty())
        return stringToInt(text);
    return defaultValue;
}

bool TuvoProps::getBool(const char *key, bool defaultValue, bool *found)
{
    return getInt(key, defaultValue ? 1 : 0, found) == 1;
}

bool TuvoProps::rowsOfKey(const char *key, QString &rowIds)
{
    rowIds.clear();
    QueryResult result;
    if (!m_db->select(QStringLiteral("SELECT rowid, key FROM %1;").arg(QLatin1String(tableName)), result))
        return false;
    // Compared as memory compares: a key that an older program stored in
    // Latin-1 is the same key, and its row takes the write.
    const QString wanted = QString::fromUtf8(key);
    QStringList ids;
    for (const QStringList &row : qAsConst(result.rows)) {
        if (row.size() == 2 && row.at(1) == wanted)
            ids.append(QString::number(row.at(0).toLongLong()));
    }
    rowIds = ids.join(QLatin1String(", "));
    return true;
}

QString TuvoProps::writeStatement(const char *key, const QString &rowIds, const QString *value) const
{
    const QString table = QLatin1String(tableName);
    if (!value)
        return rowIds.isEmpty() ? QString() : QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2);").arg(table, rowIds);
    if (!rowIds.isEmpty())
        return QStringLiteral("UPDATE %1 SET value = %2 WHERE rowid IN (%3);").arg(table, sqlQuote(*value), rowIds);
    return QStringLiteral("INSERT INTO %1 (key, value) VALUES (%2, %3);").arg(table, sqlQuote(key), sqlQuote(*value));
}

bool TuvoProps::write(const char *key, const QString *value, bool log)
{
    // A table that a held file kept from being made at the attach is made now.
    if (m_tableUnknown)
        checkTable();
    if (m_tableUnknown)
        return false;
    const bool insideCaller = m_db->inTransaction();
    const int callerDepth = m_db->savepointDepth();
    // The look-up and the write in one transaction taken as a writer: a row
    // that another program writes anew in between would take the write
    // elsewhere, and a write after a read in one transaction would be refused
    // at once while another program writes. A savepoint nests in a caller's
    // open transaction instead of failing at BEGIN.
    TuvoSavepoint savepoint(*m_db, "props_write", TuvoSavepoint::AsWriter);
    if (!savepoint.isOpen())
        return false;
    // Asked of the file: a second row of the key would hide the value written now.
    QString rowIds;
    if (!rowsOfKey(key, rowIds))
        return false;
    const QString statement = writeStatement(key, rowIds, value);
    if (!statement.isEmpty()) {
        const QByteArray name = "props_" + QByteArray::number(m_transaction++);
        if (log)
            qCDebug(zelmoSql) << name << statement;
        QueryResult changed;
        if (!m_db->exec(statement) || !m_db->select("SELECT changes();", changed))
            return false;
        // A write that changed no row did not store the value.
        if (stringToInt(changed.value(0, 0)) < 1) {
            m_db->setErrorText(QStringLiteral("%1: no row written").arg(QString::fromUtf8(key)));
            return false;
        }
    }
    if (!savepoint.commit())
        return false;
    const QString memoryKey = QString::fromUtf8(key);
    // The caller's transaction may still be rolled back: then the value before comes back.
    if (insideCaller) {
        const auto before = m_values.constFind(memoryKey);
        const bool existed = before != m_values.constEnd();
        m_pending.append({ callerDepth, memoryKey, existed, existed ? before.value() : QString() });
    }
    remember(memoryKey, value);
    return true;
}

bool TuvoProps::storeValue(const char *key, const char *value)
{
    if (!m_db || !key) {
        // Called directly before a file is attached: a delete needs nothing, a write has nowhere to go.
        return !value;
    }
    // Memory keeps the value as a read of the row gives it.
    const QString stored = fromUtf8OrLatin1(value);
    return write(key, value ? &stored : nullptr, true);
}

bool TuvoProps::setValue(const char *key, const char *value)
{
    if (!m_db || !key)
        return false;
    return storeValue(key, value);
}

bool TuvoProps::setInt(const char *key, int value)
{
    if (!m_db || !key)
        return false;
    return storeValue(key, QByteArray::number(value).constData());
}

bool TuvoProps::setString(const char *key, const QString &value)
{
    if (!m_db || !key)
        return false;
    QByteArray bytes = value.toUtf8();
    // Cut on a character boundary: never leave half a UTF-8 sequence behind.
    bytes.truncate(utf8PrefixLength(bytes, 1023));
    return storeValue(key, bytes.constData());
}

QImage TuvoProps::getImage(const char *key, bool *found)
{
    bool present = false;
    const QString text = getString(key, nullptr, &present);
    if (found)
        *found = present;
    if (!present)
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(text.toLatin1()));
}

bool TuvoProps::setImage(const char *key, const QImage &image)
{
    if (!m_db || !key)
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString text = QString::fromLatin1(png.toBase64());
    return write(key, &text, false);
}

bool getNameFormat()
{
    surnameFirst = TuvoProps::instance()->getInt(TuvoProps::NameFormat) == 1;
    return surnameFirst;
}

bool setNameFormat(int format)
{
    // Without a data file the format holds for the session; one that the file refused is not in force.
    if (!TuvoProps::instance()->setInt(TuvoProps::NameFormat, format) && TuvoProps::instance()->db())
        return false;
    surnameFirst = format == 1;
    return true;
}

bool isSurnameFirst()
{
    return surnameFirst;
}

bool isStartgemeinschaftAllowed(int diszi)
{
    const QByteArray key = TuvoProps::StartgemeinschaftPrefix + QByteArray::number(diszi);
    return TuvoProps::instance()->getInt(key.constData(), diszi > 1 ? 1 : 0) > 0;
}

bool setStartgemeinschaftAllowed(int diszi, bool allowed)
{
    const QByteArray key = TuvoProps::StartgemeinschaftPrefix + QByteArray::number(diszi);
    return TuvoProps::instance()->setInt(key.constData(), allowed ? 1 : 0);
}

int getDefaultClub()
{
    return TuvoProps::instance()->getInt(TuvoProps::DefaultClub);
}

bool setDefaultClub(int clubId)
{
    return TuvoProps::instance()->setInt(TuvoProps::DefaultClub, clubId);
}

char TuvoProps::dezimalTrenner()
{
    const QByteArray text = getString(DezimalSeparation).toLatin1();
    return text.isEmpty() ? '\0' : text.at(0);
}

char getDezimalTrenner()
{
    return TuvoProps::instance()->dezimalTrenner();
}

bool setDezimalTrenner(char separator)
{
    if (!TuvoProps::instance()->db())
        return false;
    const char text[2] = { separator, 0 };
    return TuvoProps::instance()->setValue(TuvoProps::DezimalSeparation.name, text);
}

bool getHeaderLayout()
{
    return TuvoProps::instance()->getInt(TuvoProps::HeaderLayout) == 1;
}

bool setHeaderLayout(int layout)
{
    return TuvoProps::instance()->setInt(TuvoProps::HeaderLayout, layout);
}

int getHeaderContent()
{
    return TuvoProps::instance()->getInt(TuvoProps::HeaderContent);
}

bool setHeaderContent(int content)
{
    return TuvoProps::instance()->setInt(TuvoProps::HeaderContent, content);
}

bool getBannerLayout()
{
    return TuvoProps::instance()->getInt(TuvoProps::BannerLayout) != 0;
}

bool setBannerLayout(int layout)
{
    return TuvoProps::instance()->setInt(TuvoProps::BannerLayout, layout);
}

int getHeaderMaxHeight()
{
    return TuvoProps::instance()->getInt(TuvoProps::HeaderMaxHeight);
}

bool setHeaderMaxHeight(int height)
{
    return TuvoProps::instance()->setInt(TuvoProps::HeaderMaxHeight, height);
}

QImage getHeaderLogo(int n)
{
    const QByteArray key = TuvoProps::HeaderLogoPrefix + QByteArray::number(n);
    bool found = false;
    const QImage stored = TuvoProps::instance()->getImage(key.constData(), &found);
    if (found)
        return stored;
    qCDebug(zelmoDb, "logo %s not present", key.constData());
    QImage logo;
    if (n == 0)
        logo.load(QStringLiteral("logo_left.png"));
    else if (n == 1)
        logo.load(QStringLiteral("logo_right.png"));
    // A getter never waits on the file: a held file takes the default at a later call.
    if (TuvoDB *db = TuvoProps::instance()->db()) {
        const TuvoDB::KeptFailure kept(*db);
        const TuvoAside aside;
        // Tried again at every print while the file is held: no refusal of it belongs in the log.
        const TuvoDB::QuietLocks quiet(db);
        setHeaderLogo(n, logo);
    }
    return logo;
}

bool setHeaderLogo(int n, const QImage &image)
{
    const QByteArray key = TuvoProps::HeaderLogoPrefix + QByteArray::number(n);
    return TuvoProps::instance()->setImage(key.constData(), image);
}
