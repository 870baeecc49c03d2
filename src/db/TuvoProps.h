#ifndef TUVOPROPS_H
#define TUVOPROPS_H

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class TimeSourceTimer;
class TuvoDB;

/**
 * The process-wide key/value store of user settings, kept in the table
 * TuvoProps of the open data file so the settings travel with the file.
 * Without a database every getter answers its default and every setter false.
 *
 * The settings in force are those of the file: a setter that the file refuses
 * (another program holds it) changes nothing, and a write inside a caller's
 * transaction counts once the transaction is committed (SQLite's hooks tell
 * the store how it ended). Keys are the same in memory and in the file however
 * an older program encoded them.
 */
class TuvoProps : public QObject
{
    Q_OBJECT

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
     *
     * Attaching waits for another program's lock no longer than a click may
     * (TuvoDB::clickWaitMs), also inside the start's work; what it could not
     * read (or the table it could not make) is done a few times a second
     * without waiting until the file is free, and settingsRead() tells
     * whoever keeps a copy.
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

    /** Number of writes so far: statements that wrote a setting to the file, each in a savepoint of its own. */
    int transactionCount() const { return m_transaction; }
    /** True while settings of the attached file wait to be read (another program held it). */
    bool readPending() const;

signals:
    /** Settings that a held file kept from the attach were read now: copies of them follow. */
    void settingsRead();

private:
    TuvoProps();
    /** A write inside a caller's transaction, to be undone if the transaction is rolled back. */
    struct PendingWrite
    {
        /** The caller's savepoint depth when it was written. */
        int depth;
        QString key;
        bool existed;
        QString previous;
    };

    /**
     * Reads what the attach could not, without waiting and never inside a
     * transaction of this program's; stops once done.
     */
    void retryPending();
    /** Follows the end of the caller's transaction or savepoint. */
    void transactionEnded(bool committed);
    void savepointReleased(int depth);
    void savepointRolledBack(int depth);
    /** Undoes the pending writes at or above the depth, newest first. */
    void undoPendingFrom(int depth);
    /** Memory takes the key's value (null: no row). */
    void remember(const QString &key, const QString *value);
    /**
     * Reads the whole table into memory. False when another program's lock
     * stopped the read: what was known stays, to be read again later.
     */
    bool load();
    /** Reads the table again, without waiting on a lock, when memory is not sure of it. */
    void ensureLoaded();
    /**
     * The rows of the key in the file (a write asks the file, not memory),
     * their keys read as memory reads them; false when they cannot be read.
     */
    bool rowsOfKey(const char *key, QString &rowIds);
    /** The write of the value (null: delete) to the key's rows, or a new row; empty when nothing is to be done. */
    QString writeStatement(const char *key, const QString &rowIds, const QString *value) const;
    /**
     * Stores the value (null: deletes the key): looks up the key's rows and
     * writes them in one savepoint; on success memory takes the key's new
     * value. False when the file refused or no row took the write.
     */
    bool write(const char *key, const QString *value, bool log);
    /** Reads the settings of the file attached or opened anew, within a click's wait. */
    void readAttached();

    QPointer<TuvoDB> m_db;
    QList<QMetaObject::Connection> m_connections;
    int m_transaction = 0;
    /** The first row's value of every key of the attached file. */
    QHash<QString, QString> m_values;
    /**
     * Memory holds the file's table. Not so before the first read, after a
     * read that a lock stopped, and after a write inside a caller's
     * transaction, which may yet be rolled back.
     */
    bool m_loaded = false;
    /** The table may be missing: its check met another program's lock. */
    bool m_tableUnknown = false;
    /** The savepoint depth at which the table was made inside a caller's transaction; -1 none. */
    int m_tableMadeAtDepth = -1;
    TimeSourceTimer *m_retry = nullptr;
    QVector<PendingWrite> m_pending;
};

// Named settings on the single instance.
bool getNameFormat();
/** False when the file refused it: then the format in force stays. */
bool setNameFormat(int format);
/** The surname-first flag kept by the last getNameFormat or setNameFormat. */
bool isSurnameFirst();
/**
 * Whether a joint start of several clubs may start in the discipline (callers
 * pass the discipline number): STARTGEMEINSCHAFT_ and the number, by default
 * allowed for every number above 1.
 */
bool isStartgemeinschaftAllowed(int diszi);
bool setStartgemeinschaftAllowed(int diszi, bool allowed);
int getDefaultClub();
bool setDefaultClub(int clubId);
char getDezimalTrenner();
bool setDezimalTrenner(char separator);
bool getHeaderLayout();
bool setHeaderLayout(int layout);
int getHeaderContent();
bool setHeaderContent(int content);
bool getBannerLayout();
bool setBannerLayout(int layout);
int getHeaderMaxHeight();
bool setHeaderMaxHeight(int height);
/**
 * The stored logo, or the default one from the working folder, stored then
 * without waiting on the file (a held file takes it at a later call).
 */
QImage getHeaderLogo(int n);
bool setHeaderLogo(int n, const QImage &image);

#endif
