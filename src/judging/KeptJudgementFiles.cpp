#include "judging/KeptJudgementFiles.h"

#include "db/DurableFile.h"
#include "db/FileSeam.h"
#include "judging/JudgingLog.h"
#include "judging/KeptJudgementPlaces.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace KeptPlaces;

namespace {

const int kRecordFormat = 1;

bool s_lostThisRun = false;

QSet<QString> &completedThisRun()
{
    static QSet<QString> tokens;
    return tokens;
}

std::function<QString(const QString &)> &folderBesideSeam()
{
    static std::function<QString(const QString &)> folder;
    return folder;
}

/**
 * Writes the whole kept file at path, or nothing, through a temporary of the
 * program's own name beside it (".<name>.tmp-<letters>", made new, synced,
 * renamed, then the folder synced); true once all of it is on disk. replace:
 * over the file there, else only where nothing is. A failed write removes
 * only its own temporary; a temporary whose rename failed stays, whole and
 * synced, and the next start reads it where it lies (placesFor lists it).
 */
bool writeThrough(const QString &path, const QByteArray &bytes, bool replace)
{
    DurableFile file(path, replace ? DurableFile::Replace : DurableFile::NoReplace);
    file.setKeepUnrenamed(true);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    qCWarning(zelmoJudging).noquote() << "kept judgements not written to" << path << file.errorString();
    return false;
}

/** Removes a file of the keep and syncs its folder; false only when the file is still there. */
bool removeFile(const QString &path)
{
    const int error = FileSeam::remove(path);
    if (error != 0) {
        qCWarning(zelmoJudging).noquote() << "kept judgements not removed:" << path << qt_error_string(error);
        return false;
    }
    // Gone now: a folder that does not sync may bring it back after a power cut, whose entries are stored already.
    DurableFile::syncFolder(folderOf(path));
    return true;
}

/**
 * Reads the file at path whole when it is a regular file of at most maxBytes,
 * opened so that nothing put at its path can block the program (a FIFO, a
 * device) and no link is followed: Readable with its bytes, Missing, or
 * Refused with the reason.
 */
KeptFile::State readBounded(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *reason)
{
    const QByteArray name = QFile::encodeName(path);
    const auto refuse = [reason](const QString &why) {
        *reason = why;
        return KeptFile::State::Refused;
    };
    struct stat before
    {
    };
    if (::lstat(name.constData(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return KeptFile::State::Missing;
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Nothing but a regular file: a FIFO would block the start, a device or a link to one never end.
    if (!S_ISREG(before.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if (before.st_size > maxBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened
    {
    };
    // What was opened is what was looked at, not something put in its place meanwhile.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev
        || opened.st_ino != before.st_ino) {
        ::close(fd);
        return refuse(QStringLiteral("changed while opened"));
    }
    bytes->clear();
    char chunk[65536];
    // One byte more than allowed tells a file that grew since.
    while (bytes->size() <= maxBytes) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return refuse(QString::fromLocal8Bit(std::strerror(error)));
        }
        if (got == 0)
            break;
        bytes->append(chunk, int(got));
    }
    ::close(fd);
    if (bytes->size() > maxBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    return KeptFile::State::Readable;
}

QString otherPlace(const QString &folder, const QString &dataFile)
{
    if (folder.isEmpty())
        return QString();
    // Named for its data file: its name, and its whole path in short, as two data files may share a name.
    const QFileInfo info(dataFile);
    const QByteArray hash
        = QCryptographicHash::hash(QFile::encodeName(info.absoluteFilePath()), QCryptographicHash::Sha256).toHex();
    return folder + QLatin1String(kOtherFolder) + info.fileName() + QLatin1Char('-')
        + QString::fromLatin1(hash.left(16)) + QLatin1String(kSuffix);
}

/** The user's state folder (XDG_STATE_HOME), which Qt 5 does not name. */
QString stateFolder()
{
    if (QStandardPaths::isTestModeEnabled())
        return QDir::homePath() + QStringLiteral("/.qttest/state");
    const QString given = qEnvironmentVariable("XDG_STATE_HOME");
    return QDir::isAbsolutePath(given) ? given : QDir::homePath() + QStringLiteral("/.local/state");
}

/** The places a keep tries, in that order: beside the data file, the user's data folder, the state folder. */
QStringList basePlaces(const QString &dataFile)
{
    QStringList places { KeptJudgements::pathFor(dataFile) };
    for (const QString &folder : userFolders()) {
        const QString place = otherPlace(folder, dataFile);
        if (!place.isEmpty() && !places.contains(place))
            places << place;
    }
    return places;
}

/** File n of a place: 1 the place itself, then the further files "<place>-2" and on. */
QString numbered(const QString &place, int n)
{
    return n <= 1 ? place : place + QLatin1Char('-') + QString::number(n);
}

/** Where the record of a kept file's place lies in one of the user's folders: named for the data file and the place. */
QString recordPath(const QString &folder, const QString &dataFile, const QString &place)
{
    if (folder.isEmpty())
        return QString();
    const QByteArray hash
        = QCryptographicHash::hash(QFile::encodeName(QFileInfo(place).absoluteFilePath()), QCryptographicHash::Sha256)
              .toHex();
    return folder + QLatin1String(kOtherFolder) + QFileInfo(dataFile).fileName() + QLatin1Char('-')
        + QString::fromLatin1(hash.left(16)) + QLatin1String(kRecordSuffix);
}

/**
 * Leaves in the first of the user's folders that takes it the record of the
 * kept files at the place beside the data file, naming every entry kept there
 * now (tokens), so that the data file finds them after a move to another
 * folder. A data file without identity is found by its path only: it gets none.
 */
void leaveRecord(const QString &dataFile, const QString &identity, const QString &place, const QStringList &tokens)
{
    if (identity.isEmpty())
        return;
    const QByteArray bytes = KeptJudgements::recordDocument(dataFile, identity, place, tokens);
    if (tokens.isEmpty() || bytes.size() > KeptJudgements::maxRecordBytes) {
        qCWarning(zelmoJudging).noquote()
            << "no record of the kept files at" << place << "(" << tokens.size() << "entries)";
        return;
    }
    for (const QString &folder : userFolders()) {
        const QString path = recordPath(folder, dataFile, place);
        QString reason;
        if (path.isEmpty() || !DurableFile::makeFolders(folderOf(path), &reason))
            continue;
        if (writeThrough(path, bytes, true))
            return;
    }
    qCWarning(zelmoJudging).noquote() << "no record of the kept files at" << place
                                      << "written: found only while the data file stays in its folder";
}

QSet<QString> tokensOf(const QList<KeptJudgement> &entries)
{
    QSet<QString> tokens;
    for (const KeptJudgement &entry : entries)
        tokens.insert(entry.token);
    return tokens;
}

/** What a keep met at the places: the files that lie there, and what the reading moved aside. */
struct Gathered
{
    QStringList places;
    QList<KeptPlaceFile> files;
    QList<KeptAside> moved;
};

/** Whether a keep takes the file's entries into its write (and the file then): this data file's, read whole. */
bool merges(const KeptPlaceFile &met)
{
    return met.owner == KeptPlaceFile::Owner::This && met.file.refusedEntries.isEmpty();
}

/** The entries to keep, each once and none completed this run, and the new one that replaces its older ones. */
struct Composed
{
    QList<KeptJudgement> older;
    KeptJudgement entry;
};

Composed compose(const Gathered &gathered, const KeptJudgement &kept)
{
    QList<KeptJudgement> all;
    for (const KeptPlaceFile &met : gathered.files) {
        if (met.owner == KeptPlaceFile::Owner::This)
            all += met.file.entries;
    }
    Composed composed;
    for (const KeptJudgement &entry : KeptJudgements::merged(all)) {
        if (!completedThisRun().contains(entry.token))
            composed.older << entry;
    }
    KeptJudgement &entry = composed.entry;
    entry = kept;
    // A failed insert leaves an ID below 0: the judgement is not in the file, as with 0.
    entry.judgement.ID = qMax(entry.judgement.ID, 0);
    entry.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.replaces.clear();
    // One entry per judgement: the newest inputs, over what the file held before any of them.
    const QList<KeptJudgement> before = composed.older;
    for (int i = 0; entry.judgement.ID > 0 && i < composed.older.size(); ++i) {
        if (composed.older.at(i).judgement.ID != entry.judgement.ID)
            continue;
        const KeptJudgement older = composed.older.takeAt(i--);
        entry.inFile = older.inFile;
        entry.replaces << older.replaces << older.token;
    }
    // The file's record changed between the ends (another program) so that the inputs hold values of the later
    // record only: both entries stay, each over the record it was judged on, and the start decides each.
    KeptJudgement alone = entry;
    alone.inFile = kept.inFile;
    alone.replaces.clear();
    if (!KeptJudgements::fits(entry) && KeptJudgements::fits(alone)) {
        composed.older = before;
        entry = alone;
    }
    return composed;
}

/**
 * Writes the entries at place i of the gathered places: into its last file
 * when that is this data file's and read whole, the rest into further files
 * after it. The further files are written first, so that at every moment each
 * entry lies in a file that a start reads. The files it took entries from
 * elsewhere go afterwards. False when the place refused a file.
 */
bool writeAtPlace(const QString &dataFile, const QString &identity, const Gathered &gathered, int i,
    const Composed &composed, QString *wrote, QStringList *tokensThere)
{
    int last = 0;
    for (const KeptPlaceFile &met : gathered.files) {
        if (met.place == i && met.number >= 1)
            last = qMax(last, met.number);
    }
    const auto at = [&](int number) -> const KeptPlaceFile * {
        for (const KeptPlaceFile &met : gathered.files) {
            if (met.place == i && met.number == number)
                return &met;
        }
        return nullptr;
    };
    // Another data file's file, or one that could not be moved aside, is never written over: the keep goes after it.
    const bool rewrite = last > 0 && merges(*at(last));
    const int first = rewrite ? last : last + 1;
    // What stays as it is: the files of this place before the one written, those holding refused entries, and those
    // that are not this data file's.
    QSet<QString> staying;
    QList<KeptAside> aside = gathered.moved;
    QStringList mergedAway;
    for (const KeptPlaceFile &met : gathered.files) {
        const bool written = met.place == i && met.number == first;
        const bool stays = !merges(met) || (met.place == i && met.number >= 1 && !written);
        if (stays) {
            if (met.owner == KeptPlaceFile::Owner::This) {
                staying += tokensOf(met.file.entries);
                for (const KeptJudgement &entry : met.file.entries) {
                    if (met.place == i)
                        *tokensThere << entry.token;
                }
            }
            continue;
        }
        aside += met.file.setAside;
        if (!written)
            mergedAway << met.path;
    }
    QList<KeptJudgement> entries;
    for (const KeptJudgement &entry : composed.older) {
        if (!staying.contains(entry.token))
            entries << entry;
    }
    entries << composed.entry;
    const QList<QByteArray> files = KeptJudgements::spread(dataFile, identity, entries, aside);
    if (files.isEmpty())
        return false;
    const QString place = gathered.places.at(i);
    // A folder made for it is on disk in its parent before the file in it is told as kept.
    QString reason;
    if (i > 0 && !DurableFile::makeFolders(folderOf(place), &reason)) {
        qCWarning(zelmoJudging).noquote() << "kept judgements: no folder for" << place << reason;
        return false;
    }
    for (int n = files.size() - 1; n >= 0; --n) {
        if (!writeThrough(numbered(place, first + n), files.at(n), n == 0 && rewrite))
            return false;
    }
    // What the files taken in held is in the files written now, and on disk.
    for (const QString &path : qAsConst(mergedAway)) {
        if (!removeFile(path))
            qCWarning(zelmoJudging).noquote() << "kept judgements written anew, the older file stays:" << path;
    }
    *wrote = numbered(place, first);
    for (const KeptJudgement &entry : qAsConst(entries))
        *tokensThere << entry.token;
    tokensThere->removeDuplicates();
    return true;
}

/** Nowhere to keep it: the judgement goes where the one who ended the program can still see it. */
void tellLost(const QString &dataFile, const QString &identity, const QStringList &places, const Composed &composed,
    const QString &why)
{
    s_lostThisRun = true;
    const QByteArray intro = QStringLiteral(
        "Eine Wertung konnte weder in der Datendatei %1 noch in einer Datei für den nächsten Start gespeichert "
        "werden (versucht: %2%4). Hier ist sie mit allen Eingaben, wie sie sonst in %3 stünde:\n")
                                 .arg(dataFile, places.join(QStringLiteral(", ")), KeptJudgements::pathFor(dataFile),
                                     why.isEmpty() ? QString() : QStringLiteral("; ") + why)
                                 .toUtf8();
    const QByteArray bytes = KeptJudgements::document(dataFile, identity, { composed.entry }, {});
    std::fwrite(intro.constData(), 1, size_t(intro.size()), stderr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString KeptPlaces::folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QStringList KeptPlaces::userFolders()
{
    return { QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), stateFolder() };
}

KeptPlaces::PlaceFiles KeptPlaces::filesOf(const QString &place)
{
    PlaceFiles files;
    const QFileInfo info(place);
    const QString name = info.fileName();
    // Only the names this program gives: a number with no leading zero, or the temporary's mark and letters.
    static const QRegularExpression further(QStringLiteral("^%1$").arg(QLatin1String(kFurtherNumber)));
    static const QRegularExpression temporary(
        QStringLiteral("^(%1)?%2$").arg(QLatin1String(kFurtherNumber), DurableFile::temporaryEnding()));
    const QDir folder = info.absoluteDir();
    const QStringList names
        = folder.entryList({ name + QStringLiteral("-*"), QLatin1Char('.') + name + QLatin1Char('*') },
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : names) {
        if (entry.startsWith(name)) {
            const QRegularExpressionMatch match = further.match(entry.mid(name.size()));
            if (match.hasMatch())
                files.further.insert(match.captured(1).toInt(), folder.filePath(entry));
        } else if (temporary.match(entry.mid(name.size() + 1)).hasMatch()) {
            files.temporaries << folder.filePath(entry);
        }
    }
    return files;
}

bool KeptPlaces::samePath(const QString &recorded, const QString &dataFile)
{
    if (recorded.isEmpty() || dataFile.isEmpty())
        return false;
    const QFileInfo a(recorded);
    const QFileInfo b(dataFile);
    if (QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath()))
        return true;
    // The same file under another name (a link on the way): told by where both lead.
    const QString canonical = a.canonicalFilePath();
    return !canonical.isEmpty() && canonical == b.canonicalFilePath();
}

QString KeptJudgements::pathFor(const QString &dataFile)
{
    const QFileInfo info(dataFile);
    const QString folder = folderBesideSeam() ? folderBesideSeam()(dataFile) : info.absolutePath();
    return folder + QLatin1Char('/') + info.fileName() + QLatin1String(kSuffix);
}

QStringList KeptJudgements::placesFor(const QString &dataFile)
{
    const QStringList bases = basePlaces(dataFile);
    QStringList places = bases;
    for (const QString &place : bases) {
        const PlaceFiles present = filesOf(place);
        for (const QString &path : present.further)
            places << path;
        places << present.temporaries;
    }
    places.removeDuplicates();
    return places;
}

bool KeptJudgements::belongsTo(const KeptFile &file, const QString &dataFile, const QString &identity)
{
    if (file.state != KeptFile::State::Readable)
        return false;
    // The identity decides; a kept file of a data file that had none yet names the file by its path.
    if (!file.identity.isEmpty())
        return file.identity == identity;
    return samePath(file.dataFile, dataFile);
}

QList<KeptPlaceFile> KeptJudgements::readPlaces(const QString &dataFile, const QString &identity)
{
    QList<KeptPlaceFile> files;
    const QStringList places = basePlaces(dataFile);
    for (int i = 0; i < places.size(); ++i) {
        const QString &place = places.at(i);
        const PlaceFiles present = filesOf(place);
        QList<KeptPlaceFile> candidates { KeptPlaceFile { place, i, 1, KeptFile(), KeptPlaceFile::Owner::This, {} } };
        for (auto it = present.further.cbegin(); it != present.further.cend(); ++it)
            candidates << KeptPlaceFile { it.value(), i, it.key(), KeptFile(), KeptPlaceFile::Owner::This, {} };
        for (const QString &temporary : present.temporaries)
            candidates << KeptPlaceFile { temporary, i, 0, KeptFile(), KeptPlaceFile::Owner::This, {} };
        for (KeptPlaceFile &met : candidates) {
            met.file = readFile(met.path);
            if (met.file.state == KeptFile::State::Missing)
                continue;
            if (met.file.state != KeptFile::State::Readable) {
                // What this run cannot read is never written over, and never deleted: out of the way, unchanged.
                met.owner = KeptPlaceFile::Owner::Unreadable;
                qCWarning(zelmoJudging).noquote() << "kept judgements cannot be read:" << met.path << met.file.reason;
                met.movedTo = moveAside(met.path);
            } else if (!belongsTo(met.file, dataFile, identity)) {
                // Kept for another file that was at this path: left where that file's start finds it.
                met.owner = KeptPlaceFile::Owner::Other;
                qCWarning(zelmoJudging).noquote() << "kept judgements of another data file:" << met.path;
            }
            files << met;
        }
    }
    return files;
}

KeptFile KeptJudgements::readFile(const QString &path)
{
    KeptFile file;
    QByteArray bytes;
    file.state = readBounded(path, maxFileBytes, &bytes, &file.reason);
    return file.state == KeptFile::State::Readable ? parse(bytes) : file;
}

bool KeptJudgements::readRecord(const QString &path, KeptRecord *record)
{
    QByteArray bytes;
    QString reason;
    const KeptFile::State state = readBounded(path, maxRecordBytes, &bytes, &reason);
    if (state != KeptFile::State::Readable) {
        if (state == KeptFile::State::Refused)
            qCWarning(zelmoJudging).noquote() << "record of kept judgements cannot be read:" << path << reason;
        return false;
    }
    // Input from outside: each field checked, a later format left for the release that wrote it.
    static const QRegularExpression token(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonValue format = root.value(QStringLiteral("format"));
    const QString identity = root.value(QStringLiteral("identity")).toString();
    const QString dataFile = root.value(QStringLiteral("dataFile")).toString();
    const QString keptFile = root.value(QStringLiteral("keptFile")).toString();
    const QJsonArray tokens = root.value(QStringLiteral("tokens")).toArray();
    bool whole = format.isDouble() && format.toDouble() == kRecordFormat && token.match(identity).hasMatch()
        && QDir::isAbsolutePath(dataFile) && dataFile.size() <= 4096 && QDir::isAbsolutePath(keptFile)
        && keptFile.size() <= 4096 && keptFile.endsWith(QLatin1String(kSuffix)) && !tokens.isEmpty();
    QStringList names;
    for (int i = 0; whole && i < tokens.size(); ++i) {
        names << tokens.at(i).toString();
        whole = token.match(names.last()).hasMatch();
    }
    if (!whole) {
        qCWarning(zelmoJudging).noquote() << "not a record of kept judgements of this release, left:" << path;
        return false;
    }
    *record = KeptRecord { path, identity, QDir::cleanPath(dataFile), QDir::cleanPath(keptFile), names };
    return true;
}

QByteArray KeptJudgements::recordDocument(
    const QString &dataFile, const QString &identity, const QString &keptFile, const QStringList &tokens)
{
    const QJsonObject root { { QStringLiteral("format"), kRecordFormat }, { QStringLiteral("identity"), identity },
        { QStringLiteral("dataFile"), QFileInfo(dataFile).absoluteFilePath() },
        { QStringLiteral("keptFile"), QFileInfo(keptFile).absoluteFilePath() },
        { QStringLiteral("tokens"), QJsonArray::fromStringList(tokens) } };
    return QJsonDocument(root).toJson();
}

QList<KeptJudgement> KeptJudgements::read(const QString &dataFile, bool *ok)
{
    bool readable = true;
    QList<KeptJudgement> entries;
    for (const QString &place : placesFor(dataFile)) {
        const KeptFile file = readFile(place);
        readable = readable && file.state != KeptFile::State::Refused && file.refusedEntries.isEmpty();
        entries += file.entries;
    }
    if (ok)
        *ok = readable;
    return merged(entries);
}

bool KeptJudgements::keep(const QString &dataFile, const QString &identity, const KeptJudgement &kept)
{
    Gathered gathered;
    gathered.places = basePlaces(dataFile);
    for (const KeptPlaceFile &met : readPlaces(dataFile, identity)) {
        if (met.movedTo.isEmpty())
            gathered.files << met;
        else
            gathered.moved << KeptAside { met.path, met.movedTo };
    }
    const Composed composed = compose(gathered, kept);
    // Never written as the next start would refuse it: told at the end instead.
    QString why;
    if (!fits(composed.entry, &why) || spread(dataFile, identity, { composed.entry }, {}).isEmpty()) {
        if (why.isEmpty())
            why = QStringLiteral("larger than a kept file may be");
        qCWarning(zelmoJudging).noquote() << "judgement not kept:" << why;
        tellLost(dataFile, identity, gathered.places, composed, why);
        return false;
    }
    for (int i = 0; i < gathered.places.size(); ++i) {
        QString wrote;
        QStringList tokens;
        if (!writeAtPlace(dataFile, identity, gathered, i, composed, &wrote, &tokens))
            continue;
        // Beside the data file: where its next start looks, unless it was moved to another folder meanwhile. The
        // program's own folders, which every start reads, then name the place. Those of a keep there need none.
        if (i == 0)
            leaveRecord(dataFile, identity, gathered.places.at(0), tokens);
        if (i > 0)
            qCWarning(zelmoJudging).noquote() << "kept judgements not beside the data file but in" << wrote;
        return true;
    }
    tellLost(dataFile, identity, gathered.places, composed, QString());
    return false;
}

QString KeptJudgements::moveAside(const QString &path)
{
    for (int n = 1; n <= 1000; ++n) {
        const QString target = path + QStringLiteral(".set-aside-%1").arg(n);
        // Never over anything: a name that is taken is skipped.
        const int error = FileSeam::rename(path, target, false);
        if (error == 0) {
            // It lies there now; a folder that does not sync may put it back after a power cut, where it is read again.
            DurableFile::syncFolder(folderOf(target));
            return target;
        }
        if (error == EEXIST)
            continue;
        qCWarning(zelmoJudging).noquote() << "kept judgements cannot be moved aside:" << path << qt_error_string(error);
        return QString();
    }
    return QString();
}

void KeptJudgements::removeStrayTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only temporaries of this very file: its name, the mark, the letters; nothing by its name alone.
    static const QRegularExpression ending(QStringLiteral("^%1$").arg(DurableFile::temporaryEnding()));
    const QString prefix = QLatin1Char('.') + name;
    const QDir folder = info.absoluteDir();
    const QStringList names
        = folder.entryList({ prefix + QLatin1String(DurableFile::temporaryMark) + QLatin1Char('*') },
            QDir::Files | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return;
    const KeptFile kept = readFile(path);
    if (kept.state != KeptFile::State::Readable)
        return;
    const QSet<QString> tokens = tokensOf(kept.entries);
    for (const QString &entry : names) {
        if (!ending.match(entry.mid(prefix.size())).hasMatch())
            continue;
        const QString stray = folder.filePath(entry);
        const KeptFile temporary = readFile(stray);
        // Provably redundant: the same data file's, every entry and every notice in the file at path.
        bool redundant = temporary.state == KeptFile::State::Readable && temporary.refusedEntries.isEmpty()
            && temporary.identity == kept.identity && samePath(temporary.dataFile, kept.dataFile);
        for (const KeptJudgement &e : temporary.entries)
            redundant = redundant && tokens.contains(e.token);
        for (const KeptAside &moved : temporary.setAside) {
            redundant = redundant && std::any_of(kept.setAside.cbegin(), kept.setAside.cend(), [&](const KeptAside &a) {
                return a.from == moved.from && a.to == moved.to;
            });
        }
        if (redundant && removeFile(stray)) {
            qCInfo(zelmoJudging).noquote() << "temporary of a keep removed, its entries are in" << path << ":" << stray;
        }
    }
}

void KeptJudgements::noteCompleted(const QStringList &tokens)
{
    for (const QString &token : tokens)
        completedThisRun().insert(token);
}

bool KeptJudgements::lostThisRun()
{
    return s_lostThisRun;
}

void KeptJudgements::setFolderBeside(const std::function<QString(const QString &)> &folder)
{
    folderBesideSeam() = folder;
}

bool KeptJudgements::remove(const QString &path)
{
    return removeFile(path);
}

void KeptJudgements::forgetRun()
{
    completedThisRun().clear();
    s_lostThisRun = false;
}
