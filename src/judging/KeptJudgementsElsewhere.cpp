// The kept files a data file finds under other names: beside it, in the
// program's folders of the user, and where the records of its identity say.
#include "judging/KeptJudgementFiles.h"

#include "competition/WertungListeDB.h"
#include "db/DurableFile.h"
#include "judging/JudgingLog.h"
#include "judging/KeptJudgementPlaces.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>

using namespace KeptPlaces;

namespace {

/**
 * The names in the folder that takes accepts, sorted. Only the folder's names
 * are read, nothing is looked at or opened: a folder of thousands of files
 * costs little. A folder that cannot be read has none.
 */
QStringList namesIn(const QString &folder, const std::function<bool(const QString &)> &takes)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (takes(name))
            names << name;
    }
    ::closedir(dir);
    names.sort();
    return names;
}

/** The names of records in the folder, of any data file. */
QStringList recordNamesIn(const QString &folder)
{
    static const QRegularExpression record(
        QStringLiteral("^[^.].*%1$").arg(QRegularExpression::escape(QLatin1String(kRecordSuffix))));
    return namesIn(folder, [](const QString &name) { return record.match(name).hasMatch(); });
}

/** The folders of the kept files in the user's data and state folders, there or not. */
QStringList programFolders()
{
    QStringList folders;
    for (const QString &folder : userFolders()) {
        if (!folder.isEmpty())
            folders << QDir::cleanPath(folder + QLatin1String(kOtherFolder));
    }
    folders.removeDuplicates();
    return folders;
}

/**
 * The names in the folder that a keep gives its files, of any data file:
 * "<name>.pending-judgements", its further files "-2" and on, and the
 * temporaries ".<kept file>.tmp-<letters>".
 */
QStringList keptNamesIn(const QString &folder)
{
    static const QRegularExpression kept(
        QStringLiteral("^.+%1(%2)?$")
            .arg(QRegularExpression::escape(QLatin1String(kSuffix)), QLatin1String(kFurtherNumber)));
    static const QRegularExpression temporary(QStringLiteral("^\\..+%1(%2)?%3$")
                                                  .arg(QRegularExpression::escape(QLatin1String(kSuffix)),
                                                      QLatin1String(kFurtherNumber), DurableFile::temporaryEnding()));
    return namesIn(
        folder, [](const QString &name) { return kept.match(name).hasMatch() || temporary.match(name).hasMatch(); });
}

/** Whether anything lies at the path a kept file names; a path that cannot be looked at counts as there. */
bool somethingAt(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

/** What the path that a kept file of this data file's identity names holds now. */
enum class Named {
    /** No file of this identity: the data file was renamed or moved from there. */
    NoneOfIt,
    /** This very data file, under that name too. */
    ThisFile,
    /** Another file of this identity: a copy, whose kept file it is. */
    Copy,
    /** Cannot be told now (another program's lock, a fault of the disk). */
    CannotTell
};

Named namedHolds(const QString &named, const QString &dataFile, const QString &identity)
{
    if (samePath(named, dataFile))
        return Named::ThisFile;
    if (named.isEmpty() || !QDir::isAbsolutePath(named))
        return Named::NoneOfIt;
    const QByteArray name = QFile::encodeName(named);
    struct stat there
    {
    };
    if (::stat(name.constData(), &there) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Named::NoneOfIt : Named::CannotTell;
    // Only a regular file is opened: a FIFO there would hold the start.
    if (!S_ISREG(there.st_mode))
        return Named::NoneOfIt;
    struct stat ours
    {
    };
    if (::stat(QFile::encodeName(dataFile).constData(), &ours) == 0 && ours.st_dev == there.st_dev
        && ours.st_ino == there.st_ino)
        return Named::ThisFile;
    QString held;
    switch (WertungListeDB::identityAt(named, &held)) {
    case TuvoDB::AsideRead::Read:
        return held == identity ? Named::Copy : Named::NoneOfIt;
    case TuvoDB::AsideRead::NoTable:
        return Named::NoneOfIt;
    case TuvoDB::AsideRead::Failed:
        break;
    }
    return Named::CannotTell;
}

/**
 * Whose a kept file found under another name is; false for one that another
 * file holds (a copy of this data file, or the other data file it names).
 */
bool ownerOfFound(const KeptFile &file, const QString &path, const QString &dataFile, const QString &identity,
    KeptPlaceFile::Owner *owner)
{
    using Owner = KeptPlaceFile::Owner;
    if (file.state != KeptFile::State::Readable) {
        *owner = Owner::Unreadable;
        return true;
    }
    if (!KeptJudgements::belongsTo(file, dataFile, identity)) {
        if (somethingAt(file.dataFile)) {
            qCDebug(zelmoJudging).noquote() << "kept judgements of the data file" << file.dataFile << "left:" << path;
            return false;
        }
        *owner = Owner::Other;
        return true;
    }
    *owner = Owner::This;
    // Without an identity it named this data file's path.
    if (file.identity.isEmpty())
        return true;
    switch (namedHolds(file.dataFile, dataFile, identity)) {
    case Named::Copy:
        qCInfo(zelmoJudging).noquote() << "kept judgements of a copy of the data file at" << file.dataFile
                                       << "left to it:" << path;
        return false;
    case Named::CannotTell:
        *owner = Owner::Unsure;
        return true;
    case Named::NoneOfIt:
    case Named::ThisFile:
        break;
    }
    return true;
}
} // namespace

KeptFilesFound KeptJudgements::findElsewhere(const QString &dataFile, const QString &identity)
{
    KeptFilesFound found;
    QSet<QString> taken;
    for (const QString &place : placesFor(dataFile))
        taken.insert(QDir::cleanPath(QFileInfo(place).absoluteFilePath()));
    // Each kept file read once, whose it is decided as for any found under another name.
    const auto consider = [&](const QString &path) {
        if (taken.contains(path))
            return;
        taken.insert(path);
        const KeptFile file = readFile(path);
        if (file.state == KeptFile::State::Missing)
            return;
        KeptPlaceFile met { path, -1, 1, file, KeptPlaceFile::Owner::This, {} };
        if (!ownerOfFound(file, path, dataFile, identity, &met.owner))
            return;
        if (met.owner == KeptPlaceFile::Owner::Unreadable)
            qCWarning(zelmoJudging).noquote() << "kept judgements found that cannot be read:" << path << file.reason;
        else if (met.owner == KeptPlaceFile::Owner::This)
            qCInfo(zelmoJudging).noquote() << "kept judgements of the data file found under another name:" << path;
        else
            qCWarning(zelmoJudging).noquote() << "kept judgements found that cannot be placed:" << path;
        found.files << met;
    };
    QStringList folders { QDir::cleanPath(QFileInfo(pathFor(dataFile)).absolutePath()) };
    folders += programFolders();
    folders.removeDuplicates();
    for (const QString &folder : qAsConst(folders)) {
        int read = 0;
        for (const QString &name : keptNamesIn(folder)) {
            const QString path = folder + QLatin1Char('/') + name;
            if (taken.contains(path))
                continue;
            if (read == maxFoundFiles) {
                found.crowded << folder;
                break;
            }
            ++read;
            consider(path);
        }
    }
    // Moved to another folder: the records its keeps left name where its kept files lie.
    for (const QString &folder : programFolders()) {
        const QStringList names = recordNamesIn(folder);
        for (int i = 0; i < names.size() && i < maxFoundFiles; ++i) {
            KeptRecord record;
            if (identity.isEmpty() || !readRecord(folder + QLatin1Char('/') + names.at(i), &record)
                || record.identity != identity)
                continue;
            found.records << record;
            // A folder read above holds nothing more under the place's names.
            if (folders.contains(folderOf(record.keptFile)))
                continue;
            const PlaceFiles present = filesOf(record.keptFile);
            consider(record.keptFile);
            for (const QString &path : present.further)
                consider(path);
            for (const QString &path : present.temporaries)
                consider(path);
        }
    }
    return found;
}
