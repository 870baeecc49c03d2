#include "db/TuvoProps.h"

#include "db/DbLog.h"
#include "db/TuvoBusyLimit.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QBuffer>
#include <QDebug>

namespace {

const char tableName[] = "TuvoProps";
bool surnameFirst = false;

QString keyCondition(const char *key)
{
    return QStringLiteral("key = %1").arg(sqlQuote(key));
}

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

void TuvoProps::setDB(TuvoDB *db)
{
    QObject::disconnect(m_reopened);
    m_values.clear();
    m_loaded = false;
    m_db = db;
    if (db) {
        // The same object may open another file (or the same one anew): its settings are read then.
        m_reopened = QObject::connect(db, &TuvoDB::newDB, this, [this] {
            m_values.clear();
            m_loaded = false;
            load();
        });
    }
    checkTable();
    load();
}

TuvoDB *TuvoProps::db() const
{
    return m_db.data();
}

void TuvoProps::checkTable()
{
    if (!m_db)
        return;
    // Tables that cannot be read (another program holds the file) are not missing.
    bool read = false;
    const QStringList tables = m_db->getTables(&read);
    if (read && !tables.contains(QLatin1String(tableName)))
        m_db->exec(
            QStringLiteral("CREATE TABLE %1 ( key VARCHAR(64), value VARCHAR(1024));").arg(QLatin1String(tableName)));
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
    // Read inside a transaction, the table may yet be rolled back.
    m_loaded = !m_db->inTransaction();
    return true;
}

void TuvoProps::ensureLoaded()
{
    if (m_loaded || !m_db || !m_db->isOpen())
        return;
    // A getter never waits on another program's lock, and it leaves the
    // reason of the file's last failure as it was for whoever reports it.
    const QString reason = m_db->errorText();
    const int code = m_db->sqliteCode();
    {
        const TuvoBusyLimit noWait(m_db.data(), 0);
        load();
    }
    m_db->setErrorText(reason, code);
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

bool TuvoProps::storedInFile(const char *key, bool &found)
{
    found = false;
    if (!m_db || !key)
        return true;
    QueryResult result;
    if (!m_db->select(
            QStringLiteral("SELECT value FROM %1 WHERE %2;").arg(QLatin1String(tableName), keyCondition(key)), result))
        return false;
    found = !result.rows.isEmpty();
    return true;
}

bool TuvoProps::writeInTransaction(const QString &statement, bool log, const char *key, const QString *value)
{
    const QByteArray name = "props_" + QByteArray::number(m_transaction++);
    if (log)
        qCDebug(zelmoSql) << name << statement;
    const bool insideCaller = m_db->inTransaction();
    // A savepoint nests in a caller's open transaction (an import) instead of
    // failing at BEGIN and then rolling back the caller's rows.
    TuvoSavepoint savepoint(*m_db, name.constData());
    if (!(savepoint.isOpen() && m_db->exec(statement) && savepoint.commit()))
        return false;
    if (value)
        m_values.insert(QString::fromUtf8(key), *value);
    else
        m_values.remove(QString::fromUtf8(key));
    // The caller's transaction may still be rolled back: the file is read again then.
    if (insideCaller)
        m_loaded = false;
    return true;
}

bool TuvoProps::storeValue(const char *key, const char *value)
{
    // Asked of the file: a second row of the key would hide the value written
    // now. A file that another program holds takes no write (it would only
    // wait once more), and a delete that could not look did not happen.
    bool found = false;
    const bool looked = storedInFile(key, found);
    if (!looked && m_db->failedOnLock())
        return false;
    QString statement;
    if (!value) {
        if (!looked)
            return false;
        if (!found) {
            if (key)
                m_values.remove(QString::fromUtf8(key));
            return true;
        }
        statement = QStringLiteral("DELETE FROM %1 WHERE %2;").arg(QLatin1String(tableName), keyCondition(key));
    } else if (found) {
        statement = QStringLiteral("UPDATE %1 SET value = %2 WHERE %3;")
                        .arg(QLatin1String(tableName), sqlQuote(value), keyCondition(key));
    } else {
        statement = QStringLiteral("INSERT INTO %1 (key, value) VALUES (%2, %3);")
                        .arg(QLatin1String(tableName), sqlQuote(key), sqlQuote(value));
    }
    // Called directly (not through a setter) before a file is attached: nothing to write to.
    if (!m_db || !key)
        return false;
    // Memory keeps the value as a read of the row gives it.
    const QString stored = fromUtf8OrLatin1(value);
    return writeInTransaction(statement, true, key, value ? &stored : nullptr);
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
    bool found = false;
    if (!storedInFile(key, found) && m_db->failedOnLock())
        return false;
    const QString statement = found ? QStringLiteral("UPDATE %1 SET value = %2 WHERE %3;")
                                          .arg(QLatin1String(tableName), sqlQuote(text), keyCondition(key))
                                    : QStringLiteral("INSERT INTO %1 (key, value) VALUES (%2, %3);")
                                          .arg(QLatin1String(tableName), sqlQuote(key), sqlQuote(text));
    return writeInTransaction(statement, false, key, &text);
}

bool getNameFormat()
{
    surnameFirst = TuvoProps::instance()->getInt(TuvoProps::NameFormat) == 1;
    return surnameFirst;
}

void setNameFormat(int format)
{
    TuvoProps::instance()->setInt(TuvoProps::NameFormat, format);
    surnameFirst = format == 1;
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

void setStartgemeinschaftAllowed(int diszi, bool allowed)
{
    const QByteArray key = TuvoProps::StartgemeinschaftPrefix + QByteArray::number(diszi);
    TuvoProps::instance()->setInt(key.constData(), allowed ? 1 : 0);
}

int getDefaultClub()
{
    return TuvoProps::instance()->getInt(TuvoProps::DefaultClub);
}

void setDefaultClub(int clubId)
{
    TuvoProps::instance()->setInt(TuvoProps::DefaultClub, clubId);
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

void setDezimalTrenner(char separator)
{
    if (!TuvoProps::instance()->db())
        return;
    const char text[2] = { separator, 0 };
    TuvoProps::instance()->setValue(TuvoProps::DezimalSeparation.name, text);
}

bool getHeaderLayout()
{
    return TuvoProps::instance()->getInt(TuvoProps::HeaderLayout) == 1;
}

void setHeaderLayout(int layout)
{
    TuvoProps::instance()->setInt(TuvoProps::HeaderLayout, layout);
}

int getHeaderContent()
{
    return TuvoProps::instance()->getInt(TuvoProps::HeaderContent);
}

void setHeaderContent(int content)
{
    TuvoProps::instance()->setInt(TuvoProps::HeaderContent, content);
}

bool getBannerLayout()
{
    return TuvoProps::instance()->getInt(TuvoProps::BannerLayout) != 0;
}

void setBannerLayout(int layout)
{
    TuvoProps::instance()->setInt(TuvoProps::BannerLayout, layout);
}

int getHeaderMaxHeight()
{
    return TuvoProps::instance()->getInt(TuvoProps::HeaderMaxHeight);
}

void setHeaderMaxHeight(int height)
{
    TuvoProps::instance()->setInt(TuvoProps::HeaderMaxHeight, height);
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
    setHeaderLogo(n, logo);
    return logo;
}

void setHeaderLogo(int n, const QImage &image)
{
    const QByteArray key = TuvoProps::HeaderLogoPrefix + QByteArray::number(n);
    TuvoProps::instance()->setImage(key.constData(), image);
}
