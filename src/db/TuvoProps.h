#ifndef TUVOPROPS_H
#define TUVOPROPS_H

#include <QImage>
#include <QObject>
#include <QString>

class TuvoDB;

/**
 * The process-wide key/value store of user settings, kept in the table
 * TuvoProps of the open data file so the settings travel with the file.
 * Without a database every getter answers its default and every setter false.
 */
class TuvoProps : public QObject
{
public:
    static TuvoProps *instance();

    /** Attaches the data file (not owned) and creates the table when missing. */
    void setDB(TuvoDB *db);
    TuvoDB *db() const { return m_db; }
    void checkTable();

    QString getString(const char *key, const char *defaultValue = nullptr, bool *found = nullptr);
    int getInt(const char *key, int defaultValue = 0, bool *found = nullptr);
    bool getBool(const char *key, bool defaultValue = false, bool *found = nullptr);
    QImage getImage(const char *key, bool *found = nullptr);

    bool storeValue(const char *key, const char *value);
    bool setValue(const char *key, const char *value);
    bool setInt(const char *key, int value);
    bool setBool(const char *key, bool value) { return setInt(key, value ? 1 : 0); }
    bool setString(const char *key, const QString &value);
    bool setImage(const char *key, const QImage &image);

    /** Number of writes so far; every write runs in its own named transaction. */
    int transactionCount() const { return m_transaction; }

private:
    TuvoProps() = default;
    bool writeInTransaction(const QString &statement, bool log);

    TuvoDB *m_db = nullptr;
    int m_transaction = 0;
};

// Named settings on the single instance.
bool getNameFormat();
void setNameFormat(int format);
/** The surname-first flag kept by the last getNameFormat or setNameFormat. */
bool isSurnameFirst();
bool isStartgemeinschaftAllowed(int athletes);
void setStartgemeinschaftAllowed(int athletes, bool allowed);
int getDefaultClub();
void setDefaultClub(int clubId);
char getDezimalTrenner();
void setDezimalTrenner(char separator);
bool getHeaderLayout();
void setHeaderLayout(int layout);
int getHeaderContent();
void setHeaderContent(int content);
bool getBannerLayout();
void setBannerLayout(int layout);
int getHeaderMaxHeight();
void setHeaderMaxHeight(int height);
QImage getHeaderLogo(int n);
void setHeaderLogo(int n, const QImage &image);

#endif
