#include "PowerCut.h"

#include "ForwardingLayer.h"
#include "RecordingFiles.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QVector>

#include "db/FileSeam.h"

#include <sqlite3.h>

#include <cstring>
#include <unistd.h>

namespace {

/** What a torn write keeps or loses as a whole: a disk's sector. */
constexpr int sectorBytes = 512;
/** Images with a random part of what is not synced, per cut. */
constexpr int partImagesPerCut = 2;
/** Failures told in full; the rest are counted. */
constexpr int failuresTold = 8;

/** A write (data at offset) or, with truncateTo at 0 or above, a truncation. */
struct Op
{
    qint64 offset = 0;
    QByteArray data;
    qint64 truncateTo = -1;
};

QByteArray applied(QByteArray content, const QVector<Op> &ops)
{
    for (const Op &op : ops) {
        if (op.truncateTo >= 0) {
            if (content.size() > op.truncateTo)
                content.truncate(int(op.truncateTo));
            else
                content.append(QByteArray(int(op.truncateTo - content.size()), '\0'));
            continue;
        }
        const qint64 end = op.offset + op.data.size();
        if (content.size() < end)
            content.append(QByteArray(int(end - content.size()), '\0'));
        std::memcpy(content.data() + op.offset, op.data.constData(), size_t(op.data.size()));
    }
    return content;
}

/** One file's bytes: what a sync put on disk, and what was written since. */
struct Inode
{
    QByteArray synced;
    QVector<Op> unsynced;

    QByteArray live() const { return applied(synced, unsynced); }
};
using InodePtr = std::shared_ptr<Inode>;

/**
 * A change of the folder not synced yet: a file made (inode) or removed (null)
 * under the name; a rename also removes the name it came from, in the same step.
 */
struct FolderChange
{
    QString name;
    InodePtr inode;
    QString renamedFrom;
};

/** One file of an image: its bytes once the ops are applied to the base. */
struct ImageFile
{
    QString name;
    QByteArray base;
    QVector<Op> ops;
};

struct Image
{
    QString moment;
    QVector<ImageFile> files;
    /** The last commit that had returned before the cut. */
    int state = 0;
    /** The oldest commit the image must hold: state, or the last one told (commitsOwedWhenTold). */
    int owed = 0;
    /** How many of the files told as written were told before the cut. */
    int told = 0;
};

/** A file the program told as written: every later image holds it so. */
struct Told
{
    QString name;
    QByteArray bytes;
};

/** A file SQLite opened through the layer; the real layer's file follows it in the same allocation. */
struct CutFile : ForwardingLayer::File
{
    /** Its entry in handles(), 0 when it is not one of the folder's. */
    int handle;
};

struct Handle
{
    QString name;
    /** The real layer syncs the folder at the first sync of a journal it made. */
    bool syncFolderAtSync = false;
};

QHash<int, Handle> &handles()
{
    static QHash<int, Handle> open;
    return open;
}

PowerCut::Model *&active()
{
    static PowerCut::Model *model = nullptr;
    return model;
}

/** The folder of a path as the layer compares it: with its links resolved once it exists. */
QString folderKey(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

QString opName(const char *what, const QString &name, qint64 offset = -1, qint64 bytes = -1)
{
    QString text = QStringLiteral("%1 of %2").arg(QLatin1String(what), name);
    if (offset >= 0)
        text += QStringLiteral(" at %1, %2 bytes").arg(offset).arg(bytes);
    return text;
}

/** The rows of a statement, each column with its type, or empty with the error in error. */
QByteArray rowsOf(sqlite3 *db, const QByteArray &sql, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return QByteArray();
    }
    QByteArray rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const int type = sqlite3_column_type(statement, c);
            rows += QByteArray::number(type) + ':';
            if (type == SQLITE_BLOB) {
                const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, c));
                rows += QByteArray(blob, sqlite3_column_bytes(statement, c)).toHex();
            } else if (type != SQLITE_NULL) {
                rows += QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                    sqlite3_column_bytes(statement, c));
            }
            rows += '\x1f';
        }
        rows += '\x1e';
    }
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return rows;
}

/** Everything the file holds, schema and rows, as one text to compare; empty with error set when it cannot be read. */
QByteArray contentOf(sqlite3 *db, QString *error)
{
    QByteArray content = rowsOf(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name;", error);
    QStringList tables;
    sqlite3_stmt *statement = nullptr;
    if (error->isEmpty()
        && sqlite3_prepare_v2(
               db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;", -1, &statement, nullptr)
            == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    for (const QString &table : qAsConst(tables)) {
        if (!error->isEmpty())
            break;
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        content += table.toUtf8() + '\x1d' + rowsOf(db, "SELECT * FROM \"" + quoted.toUtf8() + "\";", error);
    }
    return error->isEmpty() ? content : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/** A file's bytes; null when nothing is at the path. */
QByteArray bytesAt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // An empty file is there all the same.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

} // namespace

QString PowerCut::Outcome::summary() const
{
    QString text
        = QStringLiteral("%1 cuts, %2 images: %3 damaged, %4 lost a commit, %5 half, %6 lost a file told as written, "
                         "%7 refused")
              .arg(cuts)
              .arg(images)
              .arg(damaged)
              .arg(lost)
              .arg(half)
              .arg(untold)
              .arg(refused);
    for (const QString &failure : failures)
        text += QStringLiteral("\n  ") + failure;
    return text;
}

/** The layer's record of the folder and the images it laid out. */
class PowerCut::Model
{
public:
    Model(const QString &dataFile, quint32 seed) : m_random(seed)
    {
        const QFileInfo info(dataFile);
        m_folder = folderKey(info.absolutePath());
        m_dataName = info.fileName();
    }

    /** The name of a path of the folder, empty for one elsewhere. */
    QString nameIn(const QString &path) const
    {
        if (path.isEmpty())
            return QString();
        const QFileInfo info(path);
        if (folderKey(info.absolutePath()) != m_folder)
            return QString();
        return info.fileName();
    }
    QString nameIn(const char *path) const { return path ? nameIn(QString::fromUtf8(path)) : QString(); }

    bool isFolder(const QString &folder) const { return folderKey(folder) == m_folder; }

    void watch(const QString &path)
    {
        const QString name = QFileInfo(path).fileName();
        m_watched[name] = bytesAt(QDir(m_folder).filePath(name));
        m_watchedNames.insert(name);
    }

    void start()
    {
        // Read with files of its own, which is safe only while no connection holds a lock on them: closing
        // them would drop the locks of the whole process.
        m_folder = folderKey(m_folder);
        m_live.clear();
        m_pending.clear();
        m_told.clear();
        const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            if (m_watched.contains(name)) {
                m_watched[name] = bytesAt(QDir(m_folder).filePath(name));
                continue;
            }
            auto inode = std::make_shared<Inode>();
            inode->synced = bytesAt(QDir(m_folder).filePath(name));
            m_live[name] = inode;
        }
        m_synced = m_live;
        m_states = { liveData() };
        m_owed = 0;
        m_dataAtStart = m_live.contains(m_dataName);
        m_recording = true;
    }

    bool recording() const { return m_recording; }

    void opened(const QString &name, bool made)
    {
        if (!made || m_live.contains(name))
            return;
        auto inode = std::make_shared<Inode>();
        m_live[name] = inode;
        m_pending.append({ name, inode, QString() });
    }

    void write(const QString &name, const void *data, int bytes, qint64 offset)
    {
        cut(opName("write", name, offset, bytes));
        Op op;
        op.offset = offset;
        op.data = QByteArray(static_cast<const char *>(data), bytes);
        inode(name)->unsynced.append(op);
    }

    void truncate(const QString &name, qint64 size)
    {
        cut(QStringLiteral("truncation of %1 to %2 bytes").arg(name).arg(size));
        Op op;
        op.truncateTo = size;
        inode(name)->unsynced.append(op);
    }

    void beforeSync(const QString &name) { cut(opName("sync", name)); }

    void synced(const QString &name, bool folderToo)
    {
        const InodePtr file = inode(name);
        file->synced = file->live();
        file->unsynced.clear();
        if (folderToo)
            syncFolder();
    }

    void beforeRemoval(const QString &name) { cut(opName("removal", name)); }

    /** A file the program made itself: a change of the folder until its sync. */
    void made(const QString &name)
    {
        seenThroughTheSeam(name);
        auto inode = std::make_shared<Inode>();
        m_live[name] = inode;
        m_pending.append({ name, inode, QString() });
    }

    void beforeRename(const QString &from, const QString &to)
    {
        cut(QStringLiteral("rename of %1 to %2")
                .arg(from.isEmpty() ? QStringLiteral("a file elsewhere") : from,
                    to.isEmpty() ? QStringLiteral("a place elsewhere") : to));
    }

    /** The new name takes the file, the old one goes: one change of the folder until its sync. */
    void renamed(const QString &from, const QString &to)
    {
        seenThroughTheSeam(from);
        seenThroughTheSeam(to);
        if (to.isEmpty()) {
            removed(from, false);
            return;
        }
        InodePtr file = from.isEmpty() ? nullptr : m_live.value(from);
        if (!file) {
            // From elsewhere, or from before start(): its bytes as they lie now, none of them synced.
            file = std::make_shared<Inode>();
            Op whole;
            whole.data = bytesAt(QDir(m_folder).filePath(to));
            file->unsynced.append(whole);
        }
        m_live.remove(from);
        m_live[to] = file;
        m_pending.append({ to, file, from });
    }

    void beforeLink(const QString &from, const QString &to)
    {
        cut(QStringLiteral("link of %1 as %2").arg(from.isEmpty() ? QStringLiteral("a file elsewhere") : from, to));
    }

    /** A second name for the file, its bytes the same under both: a change of the folder until its sync. */
    void linked(const QString &from, const QString &to)
    {
        seenThroughTheSeam(from);
        seenThroughTheSeam(to);
        InodePtr file = from.isEmpty() ? nullptr : inode(from);
        if (!file) {
            // From elsewhere: its bytes as they lie now, none of them synced.
            file = std::make_shared<Inode>();
            Op whole;
            whole.data = bytesAt(QDir(m_folder).filePath(to));
            file->unsynced.append(whole);
        }
        m_live[to] = file;
        m_pending.append({ to, file, QString() });
    }

    void beforeFolderSync() { cut(QStringLiteral("sync of the folder")); }

    void folderSynced() { syncFolder(); }

    /** From now on a commit is owed once the data file is told as written. */
    void commitsOwedWhenTold()
    {
        m_owedWhenTold = true;
        m_owed = qMax(0, int(m_states.size()) - 1);
    }

    /** What the program told as written: every later image holds it as it lies now (the data file at all). */
    void told(const QString &name)
    {
        seenThroughTheSeam(name);
        if (name == m_dataName)
            m_owed = qMax(0, int(m_states.size()) - 1);
        // As it lies on the real disk: a file written past the layer shows as one the images do not hold.
        m_told.append({ name, bytesAt(QDir(m_folder).filePath(name)) });
        cut(QStringLiteral("what follows the success of ") + name);
    }

    void removed(const QString &name, bool syncDir)
    {
        seenThroughTheSeam(name);
        m_live.remove(name);
        m_pending.append({ name, nullptr, QString() });
        if (syncDir)
            syncFolder();
        // With the rollback journal the journal's removal ends the transaction: the file holds its commit now.
        if (name == m_dataName + QStringLiteral("-journal"))
            m_states.append(liveData());
    }

    PowerCut::Outcome finish(const PowerCut::Check &check, const PowerCut::FolderCheck &folderCheck)
    {
        cut(QStringLiteral("the end of the run"));
        m_recording = false;
        m_states.append(liveData());
        PowerCut::Outcome outcome;
        outcome.cuts = m_cuts;
        outcome.images = m_images.size();
        QTemporaryDir images;
        for (const Image &image : qAsConst(m_images))
            judge(image, images, check, folderCheck, outcome);
        m_images.clear();
        return outcome;
    }

private:
    InodePtr inode(const QString &name)
    {
        InodePtr &file = m_live[name];
        // A file of the folder from before start() that the layer did not see made: on disk as it was read.
        if (!file) {
            file = std::make_shared<Inode>();
            file->synced = bytesAt(QDir(m_folder).filePath(name));
            m_synced[name] = file;
        }
        return file;
    }

    QByteArray liveData() const
    {
        const InodePtr file = m_live.value(m_dataName);
        return file ? file->live() : QByteArray();
    }

    static void apply(const FolderChange &change, QMap<QString, InodePtr> &names)
    {
        if (!change.renamedFrom.isEmpty())
            names.remove(change.renamedFrom);
        if (change.inode)
            names[change.name] = change.inode;
        else
            names.remove(change.name);
    }

    void syncFolder()
    {
        for (const FolderChange &change : qAsConst(m_pending))
            apply(change, m_synced);
        m_pending.clear();
    }

    /** A watched file the program writes through its file calls: the layer sees them now, instead of assuming. */
    void seenThroughTheSeam(const QString &name)
    {
        if (!m_watched.contains(name))
            return;
        const QByteArray bytes = m_watched.take(name);
        if (bytes.isNull() || m_live.contains(name))
            return;
        auto inode = std::make_shared<Inode>();
        inode->synced = bytes;
        m_live[name] = inode;
        m_synced[name] = inode;
    }

    /** A watched file changed since the last look: the disk before the change is a moment of its own. */
    void noticeWatched()
    {
        for (auto it = m_watched.begin(); it != m_watched.end(); ++it) {
            const QByteArray now = bytesAt(QDir(m_folder).filePath(it.key()));
            if (now.isNull() == it.value().isNull() && now == it.value())
                continue;
            cut(QStringLiteral("the change of ") + it.key(), false);
            it.value() = now;
            // The program syncs the folder after it changed the file.
            syncFolder();
        }
    }

    void cut(const QString &moment, bool lookAtWatched = true)
    {
        if (lookAtWatched)
            noticeWatched();
        ++m_cuts;
        const QString at = QStringLiteral("cut %1 before %2").arg(m_cuts).arg(moment);
        addImage(at + QStringLiteral(", none of the unsynced on disk"), Part::None);
        addImage(at + QStringLiteral(", all of it on disk"), Part::All);
        for (int n = 0; n < partImagesPerCut; ++n)
            addImage(at + QStringLiteral(", a random part on disk"), Part::Random);
    }

    enum class Part { None, All, Random };

    void addImage(const QString &moment, Part part)
    {
        Image image;
        image.moment = moment;
        image.state = m_states.size() - 1;
        image.owed = m_owedWhenTold ? m_owed : image.state;
        image.told = m_told.size();
        QMap<QString, InodePtr> names = m_synced;
        const int changes = part == Part::None ? 0
            : part == Part::All                ? m_pending.size()
                                               : int(m_random.bounded(m_pending.size() + 1));
        for (int i = 0; i < changes; ++i)
            apply(m_pending.at(i), names);
        // Which of the writes reach the disk, and one of them in part only.
        QVector<QPair<int, int>> tearable;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            ImageFile file;
            file.name = it.key();
            file.base = it.value()->synced;
            for (const Op &op : it.value()->unsynced) {
                if (part == Part::None || (part == Part::Random && m_random.bounded(2) == 0))
                    continue;
                if (part == Part::Random && op.truncateTo < 0 && op.data.size() >= 2 * sectorBytes)
                    tearable.append({ image.files.size(), file.ops.size() });
                file.ops.append(op);
            }
            image.files.append(file);
        }
        if (!tearable.isEmpty())
            tear(image, tearable.at(int(m_random.bounded(tearable.size()))));
        for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) {
            if (!it.value().isNull())
                image.files.append({ it.key(), it.value(), {} });
        }
        // An image the same as one before with the same commits to hold is opened once.
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(QByteArray::number(image.state) + ':' + QByteArray::number(image.owed) + ':'
            + QByteArray::number(image.told));
        for (const ImageFile &file : qAsConst(image.files)) {
            hash.addData(file.name.toUtf8() + '\0');
            hash.addData(applied(file.base, file.ops));
        }
        const QByteArray key = hash.result();
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        m_images.append(image);
    }

    /** Only some sectors of the write reach the disk: at least one, never all. */
    void tear(Image &image, const QPair<int, int> &which)
    {
        QVector<Op> &ops = image.files[which.first].ops;
        const Op whole = ops.at(which.second);
        const int sectors = (whole.data.size() + sectorBytes - 1) / sectorBytes;
        QVector<bool> kept(sectors);
        int keptCount = 0;
        for (int s = 0; s < sectors; ++s) {
            kept[s] = m_random.bounded(2) == 1;
            keptCount += kept[s] ? 1 : 0;
        }
        if (keptCount == 0 || keptCount == sectors) {
            const int flip = int(m_random.bounded(sectors));
            kept[flip] = !kept[flip];
        }
        QVector<Op> parts;
        for (int s = 0; s < sectors; ++s) {
            if (!kept[s])
                continue;
            Op part;
            part.offset = whole.offset + qint64(s) * sectorBytes;
            part.data = whole.data.mid(s * sectorBytes, sectorBytes);
            parts.append(part);
        }
        ops.remove(which.second);
        for (int i = 0; i < parts.size(); ++i)
            ops.insert(which.second + i, parts.at(i));
    }

    /** What the file held at the end of the transaction; empty when it cannot be read. */
    QByteArray stateContent(int state, const QTemporaryDir &dir)
    {
        if (m_stateContents.contains(state))
            return m_stateContents.value(state);
        const QString path = dir.filePath(QStringLiteral("state.db"));
        QFile::remove(path);
        QByteArray content;
        sqlite3 *db = nullptr;
        QString error;
        if (writeFile(path, m_states.at(state))
            && sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK)
            content = contentOf(db, &error);
        sqlite3_close(db);
        m_stateContents.insert(state, content);
        return content;
    }

    void fail(PowerCut::Outcome &outcome, int &count, const QString &why, const Image &image)
    {
        ++count;
        if (outcome.failures.size() < failuresTold)
            outcome.failures << why + QStringLiteral(": ") + image.moment;
    }

    void judge(const Image &image, const QTemporaryDir &dir, const PowerCut::Check &check,
        const PowerCut::FolderCheck &folderCheck, PowerCut::Outcome &outcome)
    {
        QDir folder(dir.path());
        const QString imageFolder = QStringLiteral("image");
        folder.mkpath(imageFolder);
        QDir place(folder.filePath(imageFolder));
        for (const QString &old : place.entryList(QDir::Files | QDir::Hidden))
            place.remove(old);
        bool hasData = false;
        QStringList watchedPresent;
        QMap<QString, QByteArray> present;
        for (const ImageFile &file : image.files) {
            const QByteArray bytes = applied(file.base, file.ops);
            writeFile(place.filePath(file.name), bytes);
            present.insert(file.name, bytes);
            hasData = hasData || file.name == m_dataName;
            if (m_watchedNames.contains(file.name))
                watchedPresent << QDir(m_folder).filePath(file.name);
        }
        bool dataTold = false;
        for (int i = 0; i < image.told; ++i) {
            const Told &told = m_told.at(i);
            // The data file's bytes are the commits' to judge.
            if (told.name == m_dataName)
                dataTold = true;
            else if (!present.contains(told.name))
                fail(outcome, outcome.untold, told.name + QStringLiteral(" told as written, not there"), image);
            else if (present.value(told.name) != told.bytes)
                fail(outcome, outcome.untold,
                    told.name
                        + QStringLiteral(" told as written, holds %1 other bytes").arg(present.value(told.name).size()),
                    image);
        }
        if (folderCheck) {
            const QString refused = folderCheck(place.path());
            if (!refused.isEmpty())
                fail(outcome, outcome.refused, refused, image);
            return;
        }
        if (!hasData) {
            // A data file made during the run may be missing until a commit returned or it was told as made.
            if (m_dataAtStart || dataTold || image.state > 0)
                fail(outcome, outcome.damaged, QStringLiteral("no data file"), image);
            return;
        }
        sqlite3 *db = nullptr;
        const QByteArray path = place.filePath(m_dataName).toUtf8();
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
            fail(outcome, outcome.damaged, QStringLiteral("does not open"), image);
            sqlite3_close(db);
            return;
        }
        QString error;
        const QByteArray integrity = rowsOf(db, "PRAGMA integrity_check;", &error);
        if (!error.isEmpty() || integrity != QByteArray("3:ok\x1f\x1e")) {
            QStringList found { error };
            if (error.isEmpty()) {
                found.clear();
                for (const QByteArray &row : integrity.split('\x1e')) {
                    if (!row.isEmpty())
                        found << QString::fromUtf8(row.mid(row.indexOf(':') + 1)).remove(QChar(0x1f)).simplified();
                }
            }
            fail(outcome, outcome.damaged,
                QStringLiteral("damaged (%1)").arg(found.join(QStringLiteral("; ")).left(160)), image);
            sqlite3_close(db);
            return;
        }
        const QByteArray content = contentOf(db, &error);
        const int last = image.state;
        // A data file made during the run held nothing at start. Any commit from the one owed on may be there.
        bool held = false;
        if (!content.isEmpty() || !m_dataAtStart) {
            for (int state = image.owed; state <= last + 1 && state < m_states.size() && !held; ++state)
                held = content == stateContent(state, dir);
        }
        if (!held) {
            bool earlier = false;
            for (int state = 0; state < image.owed && !earlier; ++state)
                earlier = content == stateContent(state, dir);
            if (earlier)
                fail(outcome, outcome.lost, QStringLiteral("lost the commit that had returned"), image);
            else
                fail(outcome, outcome.half, QStringLiteral("holds no commit") + error, image);
        }
        const QString refused = check ? check(db, watchedPresent) : QString();
        if (!refused.isEmpty())
            fail(outcome, outcome.refused, refused, image);
        sqlite3_close(db);
    }

    QString m_folder;
    QString m_dataName;
    QRandomGenerator m_random;
    bool m_recording = false;
    /** The files as the program sees them, and as they lie on disk for sure. */
    QMap<QString, InodePtr> m_live;
    QMap<QString, InodePtr> m_synced;
    /** The folder's changes since its last sync, in their order. */
    QVector<FolderChange> m_pending;
    /** The watched files as last seen: null while missing; a file written through the seam is not watched any more. */
    QMap<QString, QByteArray> m_watched;
    QSet<QString> m_watchedNames;
    /** The files told as written, in their order. */
    QVector<Told> m_told;
    bool m_dataAtStart = true;
    /** The data file's bytes at start() and at the end of each transaction since. */
    QVector<QByteArray> m_states;
    /** Commits are owed once told (commitsOwedWhenTold): the last one told then. */
    bool m_owedWhenTold = false;
    int m_owed = 0;
    QHash<int, QByteArray> m_stateContents;
    QVector<Image> m_images;
    QSet<QByteArray> m_seen;
    int m_cuts = 0;
};

namespace {

PowerCut::Model *recordingFor(const CutFile *file)
{
    PowerCut::Model *model = active();
    return file->handle != 0 && model && model->recording() ? model : nullptr;
}

QString nameOf(const CutFile *file)
{
    return handles().value(file->handle).name;
}

CutFile *cutFile(sqlite3_file *file)
{
    return reinterpret_cast<CutFile *>(file);
}

int cutClose(sqlite3_file *file)
{
    CutFile *cut = cutFile(file);
    const int rc = cut->real->pMethods ? cut->real->pMethods->xClose(cut->real) : SQLITE_OK;
    handles().remove(cut->handle);
    return rc;
}

int cutWrite(sqlite3_file *file, const void *data, int bytes, sqlite3_int64 offset)
{
    CutFile *cut = cutFile(file);
    if (PowerCut::Model *model = recordingFor(cut))
        model->write(nameOf(cut), data, bytes, offset);
    return cut->real->pMethods->xWrite(cut->real, data, bytes, offset);
}

int cutTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    CutFile *cut = cutFile(file);
    if (PowerCut::Model *model = recordingFor(cut))
        model->truncate(nameOf(cut), size);
    return cut->real->pMethods->xTruncate(cut->real, size);
}

int cutSync(sqlite3_file *file, int flags)
{
    CutFile *cut = cutFile(file);
    PowerCut::Model *model = recordingFor(cut);
    if (model)
        model->beforeSync(nameOf(cut));
    const int rc = cut->real->pMethods->xSync(cut->real, flags);
    if (cut->handle != 0) {
        Handle &handle = handles()[cut->handle];
        if (model && rc == SQLITE_OK)
            model->synced(handle.name, handle.syncFolderAtSync);
        if (rc == SQLITE_OK)
            handle.syncFolderAtSync = false;
    }
    return rc;
}

/** The calls the layer watches; the others go to the real file as they are. */
const sqlite3_io_methods &cutMethods()
{
    static const sqlite3_io_methods methods = [] {
        sqlite3_io_methods made = ForwardingLayer::methods();
        made.xClose = cutClose;
        made.xWrite = cutWrite;
        made.xTruncate = cutTruncate;
        made.xSync = cutSync;
        return made;
    }();
    return methods;
}

int cutOpen(sqlite3_vfs *, const char *path, sqlite3_file *file, int flags, int *outFlags)
{
    CutFile *cut = cutFile(file);
    cut->handle = 0;
    PowerCut::Model *model = active();
    const QString name = model ? model->nameIn(path) : QString();
    const bool made = !name.isEmpty() && (flags & SQLITE_OPEN_CREATE) && ::access(path, F_OK) != 0;
    const int rc = ForwardingLayer::open(file, int(sizeof(CutFile)), &cutMethods(), path, flags, outFlags);
    if (rc != SQLITE_OK || !cut->real->pMethods || name.isEmpty())
        return rc;
    static int lastHandle = 0;
    cut->handle = ++lastHandle;
    Handle handle;
    handle.name = name;
    handle.syncFolderAtSync = (flags & SQLITE_OPEN_CREATE)
        && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
    handles().insert(cut->handle, handle);
    if (model->recording())
        model->opened(name, made);
    return rc;
}

int cutDelete(sqlite3_vfs *, const char *path, int syncDir)
{
    PowerCut::Model *model = active();
    const QString name = model && model->recording() ? model->nameIn(path) : QString();
    if (!name.isEmpty())
        model->beforeRemoval(name);
    const int rc = ForwardingLayer::real()->xDelete(ForwardingLayer::real(), path, syncDir);
    if (!name.isEmpty() && rc == SQLITE_OK)
        model->removed(name, syncDir != 0);
    return rc;
}

/** A file the program made through its file calls, in the folder: its name and where the next write goes. */
struct SeamFile
{
    QString name;
    qint64 end = 0;
};

QHash<int, SeamFile> &seamFiles()
{
    static QHash<int, SeamFile> open;
    return open;
}

/** The file calls installed before the layer's: every call goes on to them. */
FileSeam::Calls &underneath()
{
    static FileSeam::Calls calls;
    return calls;
}

PowerCut::Model *recording()
{
    PowerCut::Model *model = active();
    return model && model->recording() ? model : nullptr;
}

FileSeam::Calls seamCalls()
{
    FileSeam::Calls calls;
    // A file made before start() is followed too: its writes after it count.
    calls.create = [](const QString &path, int mode, int *fd) {
        PowerCut::Model *model = active();
        const QString name = model ? model->nameIn(path) : QString();
        const int error = underneath().create(path, mode, fd);
        if (error == 0 && !name.isEmpty()) {
            seamFiles().insert(*fd, { name, 0 });
            if (model->recording())
                model->made(name);
        }
        return error;
    };
    calls.write = [](int fd, const char *data, qint64 size) {
        PowerCut::Model *model = recording();
        const auto file = seamFiles().find(fd);
        if (file != seamFiles().end()) {
            if (model)
                model->write(file->name, data, int(size), file->end);
            file->end += size;
        }
        return underneath().write(fd, data, size);
    };
    calls.sync = [](int fd) {
        PowerCut::Model *model = recording();
        const QString name = seamFiles().value(fd).name;
        if (model && !name.isEmpty())
            model->beforeSync(name);
        const int error = underneath().sync(fd);
        if (error == 0 && model && !name.isEmpty())
            model->synced(name, false);
        return error;
    };
    calls.close = [](int fd) {
        seamFiles().remove(fd);
        return underneath().close(fd);
    };
    calls.rename = [](const QString &from, const QString &to, bool replace) {
        PowerCut::Model *model = recording();
        const QString fromName = model ? model->nameIn(from) : QString();
        const QString toName = model ? model->nameIn(to) : QString();
        const bool seen = !fromName.isEmpty() || !toName.isEmpty();
        if (seen)
            model->beforeRename(fromName, toName);
        const int error = underneath().rename(from, to, replace);
        if (error == 0 && seen)
            model->renamed(fromName, toName);
        return error;
    };
    calls.syncFolder = [](const QString &folder) {
        PowerCut::Model *model = recording();
        const bool seen = model && model->isFolder(folder);
        if (seen)
            model->beforeFolderSync();
        const int error = underneath().syncFolder(folder);
        if (error == 0 && seen)
            model->folderSynced();
        return error;
    };
    // Folders are not in the model: what lies in the data file's folder is.
    calls.makeFolder = [](const QString &folder, int mode) { return underneath().makeFolder(folder, mode); };
    calls.link = [](const QString &from, const QString &to) {
        PowerCut::Model *model = recording();
        const QString fromName = model ? model->nameIn(from) : QString();
        const QString toName = model ? model->nameIn(to) : QString();
        // A second name elsewhere changes nothing of the folder.
        if (!toName.isEmpty())
            model->beforeLink(fromName, toName);
        const int error = underneath().link(from, to);
        if (error == 0 && !toName.isEmpty())
            model->linked(fromName, toName);
        return error;
    };
    calls.remove = [](const QString &path) {
        PowerCut::Model *model = recording();
        const QString name = model ? model->nameIn(path) : QString();
        if (!name.isEmpty())
            model->beforeRemoval(name);
        const int error = underneath().remove(path);
        if (error == 0 && !name.isEmpty())
            model->removed(name, false);
        return error;
    };
    return calls;
}

sqlite3_vfs *cutVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs layer = ForwardingLayer::over("powercut", int(sizeof(CutFile)));
        layer.xOpen = cutOpen;
        layer.xDelete = cutDelete;
        return layer;
    }();
    return &vfs;
}

} // namespace

PowerCut::PowerCut(const QString &dataFile, quint32 seed) : d(std::make_unique<Model>(dataFile, seed))
{
    static_assert(sizeof(CutFile) % sizeof(void *) == 0, "the real file follows at its alignment");
    Q_ASSERT(!active());
    active() = d.get();
    sqlite3_vfs_register(cutVfs(), 1);
    underneath() = FileSeam::calls();
    FileSeam::setCalls(seamCalls());
}

PowerCut::~PowerCut()
{
    FileSeam::setCalls(underneath());
    seamFiles().clear();
    active() = nullptr;
    sqlite3_vfs_register(ForwardingLayer::real(), 1);
}

void PowerCut::told(const QString &path)
{
    const QString name = d->nameIn(QFileInfo(path).absoluteFilePath());
    if (name.isEmpty() || !d->recording()) {
        qWarning("PowerCut::told: %s is not a file of the folder under a started cut", qPrintable(path));
        return;
    }
    d->told(name);
}

void PowerCut::commitsOwedWhenTold()
{
    d->commitsOwedWhenTold();
}

void PowerCut::watch(const QString &path)
{
    d->watch(path);
}

void PowerCut::start()
{
    d->start();
}

PowerCut::Outcome PowerCut::finish(const Check &check)
{
    return d->finish(check, FolderCheck());
}

PowerCut::Outcome PowerCut::finishByFolder(const FolderCheck &check)
{
    return d->finish(Check(), check);
}

CutWrite writeUnderAPowerCut(
    const QString &dataFile, const QString &path, const std::function<bool()> &write, const QString &leftOut)
{
    PowerCut cut(dataFile, 70);
    RecordingFiles files;
    if (!leftOut.isEmpty())
        files.skipCall(leftOut, 1);
    CutWrite run;
    cut.start();
    run.written = write();
    if (run.written)
        cut.told(path);
    run.outcome = cut.finish();
    qInfo().noquote() << run.outcome.summary();
    return run;
}
