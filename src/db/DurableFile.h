#ifndef DURABLEFILE_H
#define DURABLEFILE_H

#include <QByteArray>
#include <QFileDevice>
#include <QString>

/**
 * A file written whole or not at all, and on disk before it is told as
 * written, so that a power cut just after the success leaves it there: written
 * into a temporary beside the target (".<name>.tmp-" and eight letters, made
 * new), synced and closed, renamed to the target, and the folder synced after
 * the rename. A failure removes the temporary, which is this write's own, and
 * nothing else; the target is then as it was, unless only the folder's sync
 * failed (the file lies there, but is not told as written).
 *
 * All file calls go through FileSeam. The static functions are the program's
 * other durable roads: a folder synced, and folders made for a path.
 */
class DurableFile
{
public:
    enum Mode {
        /** Over a file at the target, if any. */
        Replace,
        /** Only where nothing is: a target already there fails the commit with EEXIST. */
        NoReplace,
    };

    /**
     * A write to target. A link there is followed, as the file is written
     * where it points; the temporary lies in that file's folder.
     */
    explicit DurableFile(const QString &target, Mode mode = Replace);
    /** Cancels a write that was not committed. */
    ~DurableFile();
    Q_DISABLE_COPY(DurableFile)

    /**
     * Makes the temporary. Its permissions are those of the file it replaces,
     * else 0666 less the umask. False for a target that is a folder or a file
     * that may not be written.
     */
    bool open();
    /** Appends to the temporary; after a failure every further call fails. */
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    /** Sets the temporary's permissions, which the target then takes. */
    bool setPermissions(QFileDevice::Permissions permissions);
    /**
     * Where a failed rename would remove it, the temporary, whole and synced,
     * stays, with its folder synced: for bytes that must not be lost even when
     * they cannot take the target's place. Off by default.
     */
    void setKeepUnrenamed(bool keep) { m_keepUnrenamed = keep; }
    /** Syncs and closes the temporary, renames it to the target and syncs the folder; true once all is on disk. */
    bool commit();
    /** Closes and removes the temporary. */
    void cancel();

    /** The file written: the target, or where its link points. */
    QString fileName() const { return m_target; }
    /** The temporary's path once made (it stays the path after a commit or a removal). */
    QString temporaryName() const { return m_temporary; }
    /** The errno of the first failure; 0 while none. */
    int error() const { return m_error; }
    /** The system's text for error(). */
    QString errorString() const;

    /** What stands between ".<target's name>" and the letters in a temporary's name. */
    static constexpr const char *temporaryMark = ".tmp-";
    /** How many letters (A-Z, a-z, 0-9) end a temporary's name. */
    static constexpr int temporaryLetters = 8;
    /** A regular expression of the end of a temporary's name after ".<target's name>": the mark and the letters. */
    static QString temporaryEnding();

    /** Writes bytes as a whole file at target (see above); on failure reason, when given, gets the system's text. */
    static bool writeFile(
        const QString &target, const QByteArray &bytes, Mode mode = Replace, QString *reason = nullptr);
    /**
     * Syncs the folder: the files made, renamed or removed in it are on disk.
     * A file system that offers no sync of a folder (EINVAL) counts as synced:
     * it orders its names by its own rules.
     */
    static bool syncFolder(const QString &folder, QString *reason = nullptr);
    /**
     * Makes folder and the folders above it that are missing, each synced into
     * its parent right after it was made, up to the first that existed; the
     * last one made is synced too. True when the folder is there.
     */
    static bool makeFolders(const QString &folder, QString *reason = nullptr);

private:
    bool fail(int error, const char *step);

    QString m_target;
    QString m_temporary;
    Mode m_mode;
    int m_fd = -1;
    int m_error = 0;
    /** The temporary lies there, this write's own. */
    bool m_made = false;
    bool m_keepUnrenamed = false;
};

#endif
