#ifndef TUVOPROPS_H
#define TUVOPROPS_H

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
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
    /** A setting with a number value: its key and what a file without it answers. */
    struct IntKey
    {
        const char *name;
        int defaultValue;
    };
    /** A setting with a text value: its key and what a file without it answers. */
    struct TextKey
    {
        const char *name;
        const char *defaultValue;
    };

    // Every setting the program keeps in the table, with its default. Look and names:
    static constexpr TextKey Style { "STYLE", "" };
    static constexpr IntKey Tooltip { "TOOLTIP", 1 };
    /** 1 shows surnames first; read through getNameFormat. */
    static constexpr IntKey NameFormat { "NAMEFORMAT", 0 };
    /** Read through getDezimalTrenner. */
    static constexpr TextKey DezimalSeparation { "DEZIMALSEPARATION", "," };
    /** The language pack's code; the user's settings keep it under the same name. */
    static constexpr TextKey Language { "LANGUAGE", "DE" };
    /** The language of texts the pack does not translate. */
    static constexpr TextKey FbsLanguage { "FBS_LANGUAGE", "de" };
    // Judging: the key map (0 Zelmo, 1 Gorlax, 2 symbols) and the clock's minute signal.
    static constexpr IntKey WertungKeyMap { "WertungKeyMap", 0 };
    static constexpr IntKey ClockSoundOn { "ClockSoundOn", 0 };
    static constexpr IntKey ClockUseWav { "ClockUseWav", 0 };
    // Records and import: the club of a new person, the folder of the last imported file.
    static constexpr IntKey DefaultClub { "DEFAULT_CLUB", 0 };
    static constexpr TextKey MeldeImportPath { "MELDE_IMPORT_PATH", "" };
    // The header of printed forms.
    static constexpr IntKey HeaderLayout { "HEADER_LAYOUT", 0 };
    static constexpr IntKey HeaderContent { "HEADER_CONTENT", 7 };
    static constexpr IntKey BannerLayout { "BANNER_LAYOUT", 1 };
    static constexpr IntKey HeaderMaxHeight { "HEADER_MAX_HEIGHT", 64 };
    // Keys made of a prefix and a name or a number.
    /** + the text the team selector shows: that athlete's or team's music file, default empty. */
    static constexpr const char *MusicPrefix = "music_";
    /** + a discipline number; see isStartgemeinschaftAllowed. */
    static constexpr const char *StartgemeinschaftPrefix = "STARTGEMEINSCHAFT_";
    /** + a logo number; see getHeaderLogo. */
    static constexpr const char *HeaderLogoPrefix = "HEADER_LOGO_";

    /** The key of the music file chosen for an athlete or team, by the text the team selector shows. */
    static QByteArray musicKey(const QString &teamText);

    static TuvoProps *instance();

    /**
     * Attaches the data file (not owned), creates the table when missing and
     * reads every setting into memory. The getters answer from there, so
     * formatting points or painting a table never waits on the file (another
     * program may hold it); the setters write to the file and then to memory.
     * The settings are read again when the same object opens a file again.
     * A file destroyed while attached detaches itself: the store then answers
     * defaults again.
     */
    void setDB(TuvoDB *db);
    TuvoDB *db() const;
    void checkTable();

    QString getString(const char *key, const char *defaultValue = nullptr, bool *found = nullptr);
    int getInt(const char *key, int defaultValue = 0, bool *found = nullptr);
    bool getBool(const char *key, bool defaultValue = false, bool *found = nullptr);
    QImage getImage(const char *key, bool *found = nullptr);
    int getInt(const IntKey &key, bool *found = nullptr) { return getInt(key.name, key.defaultValue, found); }
    bool getBool(const IntKey &key, bool *found = nullptr) { return getBool(key.name, key.defaultValue == 1, found); }
    QString getString(const TextKey &key, bool *found = nullptr)
    {
        return getString(key.name, key.defaultValue, found);
    }

    bool storeValue(const char *key, const char *value);
    bool setValue(const char *key, const char *value);
    bool setInt(const char *key, int value);
    bool setBool(const char *key, bool value) { return setInt(key, value ? 1 : 0); }
    bool setString(const char *key, const QString &value);
    bool setImage(const char *key, const QImage &image);
    bool setInt(const IntKey &key, int value) { return setInt(key.name, value); }
    bool setBool(const IntKey &key, bool value) { return setBool(key.name, value); }
    bool setString(const TextKey &key, const QString &value) { return setString(key.name, value); }

    /** The first character of DEZIMALSEPARATION as Latin-1 (NUL for an empty text, ',' without one). */
    char dezimalTrenner();

    /** Number of writes so far; every write runs in its own named transaction. */
    int transactionCount() const { return m_transaction; }

private:
    TuvoProps() = default;
    /**
     * Reads the whole table into memory. False when another program's lock
     * stopped the read: what was known stays, to be read again later.
     */
    bool load();
    /** Reads the table again, without waiting on a lock, when memory is not sure of it. */
    void ensureLoaded();
    /** Whether the file holds a row of the key (a write asks the file, not memory); false when it cannot be read. */
    bool storedInFile(const char *key, bool &found);
    /** Runs the write in its own savepoint; on success memory takes the key's new value (null: no row). */
    bool writeInTransaction(const QString &statement, bool log, const char *key, const QString *value);

    QPointer<TuvoDB> m_db;
    QMetaObject::Connection m_reopened;
    int m_transaction = 0;
    /** The first row's value of every key of the attached file. */
    QHash<QString, QString> m_values;
    /**
     * Memory holds the file's table. Not so before the first read, after a
     * read that a lock stopped, and after a write inside a caller's
     * transaction, which may yet be rolled back.
     */
    bool m_loaded = false;
};

// Named settings on the single instance.
bool getNameFormat();
void setNameFormat(int format);
/** The surname-first flag kept by the last getNameFormat or setNameFormat. */
bool isSurnameFirst();
/**
 * Whether a joint start of several clubs may start in the discipline (callers
 * pass the discipline number): STARTGEMEINSCHAFT_ and the number, by default
 * allowed for every number above 1.
 */
bool isStartgemeinschaftAllowed(int diszi);
void setStartgemeinschaftAllowed(int diszi, bool allowed);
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
