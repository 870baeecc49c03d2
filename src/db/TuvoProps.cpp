#include "db/TuvoProps.h"

#include "db/DbLog.h"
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
    // Another object may stand at the address of a destroyed one.
    m_separatorKept = false;
    m_db = db;
    checkTable();
}

TuvoDB *TuvoProps::db() const
{
    return m_db.data();
}

void TuvoProps::checkTable()
{
    if (!m_db)
        return;
    if (!m_db->tableExists(QLatin1String(tableName)))
        m_db->exec(
            QStringLiteral("CREATE TABLE %1 ( key VARCHAR(64), value VARCHAR(1024));").arg(QLatin1String(tableName)));
}

QString TuvoProps::getString(const char *key, const char *defaultValue, bool *found)
{
    if (found)
        *found = false;
    const QString fallback = fromUtf8OrLatin1(defaultValue);
    if (!m_db || !key)
        return fallback;
    QueryResult result;
    if (!m_db->select(
            QStringLiteral("SELECT value FROM %1 WHERE %2;").arg(QLatin1String(tableName), keyCondition(key)), result)
        || result.rows.isEmpty())
        return fallback;
    if (found)
        *found = true;
    return result.value(0, 0);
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

bool TuvoProps::writeInTransaction(const QString &statement, bool log)
{
    const QByteArray name = "props_" + QByteArray::number(m_transaction++);
    if (log)
        qCDebug(zelmoSql) << name << statement;
    // A savepoint nests in a caller's open transaction (an import) instead of
    // failing at BEGIN and then rolling back the caller's rows.
    m_separatorKept = false;
    TuvoSavepoint savepoint(*m_db, name.constData());
    return savepoint.isOpen() && m_db->exec(statement) && savepoint.commit();
}

bool TuvoProps::storeValue(const char *key, const char *value)
{
    bool found = false;
    getString(key, nullptr, &found);
    QString statement;
    if (!value) {
        if (!found)
            return true;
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
    return writeInTransaction(statement, true);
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
    getImage(key, &found);
    const QString statement = found ? QStringLiteral("UPDATE %1 SET value = %2 WHERE %3;")
                                          .arg(QLatin1String(tableName), sqlQuote(text), keyCondition(key))
                                    : QStringLiteral("INSERT INTO %1 (key, value) VALUES (%2, %3);")
                                          .arg(QLatin1String(tableName), sqlQuote(key), sqlQuote(text));
    return writeInTransaction(statement, false);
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
    TuvoDB *db = m_db.data();
    // A value read inside a transaction may yet be rolled back.
    const bool keep = db && db->isOpen() && !db->inTransaction();
    const quint64 stamp = keep ? db->changeStamp() : 0;
    if (keep && m_separatorKept && m_separatorDb == db && m_separatorStamp == stamp)
        return m_separator;
    const QByteArray text = getString(DezimalSeparation).toLatin1();
    const char separator = text.isEmpty() ? '\0' : text.at(0);
    m_separatorKept = keep;
    m_separator = separator;
    m_separatorDb = db;
    m_separatorStamp = stamp;
    return separator;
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
