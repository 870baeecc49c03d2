#include "judging/KeptJudgements.h"

#include "competition/WertungColumns.h"
#include "judging/JudgingLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** The format of the kept file. Format 1 named no data file: such a file is not stored into any. */
const int kFormat = 2;

// What the judging screen can produce, and so what a kept entry may hold.
const qint64 kMaxId = std::numeric_limits<int>::max();
const int kMaxJury = 3;
/** Fault counts of every row at their most, at 0.20, 0.50, 1.00 and 2.00 points. */
const qint64 kMaxExecution = qint64(ACJudgementData::RowCount) * 255 * (20 + 50 + 100 + 200);
/** Every exercise devalued whole: an exercise of at most 100 points with the most tactical points of a row. */
const qint64 kMaxDifficulty = 30 * (10000 + 65535);
/** 9999-12-31 23:59:59 UTC: a time stamp is a date. */
const qint64 kLastSecond = 253402300799;
/** A routine clock that ran a whole day. */
const qint64 kMaxRoutineSeconds = 24 * 3600;
/** The names of the jury are VARCHAR(32) in the file; older records took no more. */
const int kMaxNameLength = 64;
const int kMaxSheetLength = 256;
const int kMaxStarterLength = 1024;
const int kMaxAthletes = 8;
const int kMaxPathLength = 4096;
const int kPercentSteps[] = { 0, 10, 50, 100 };

const char *const kSuffix = ".pending-judgements";
/** The folder of the kept files in the user's data and state folders. */
const char *const kOtherFolder = "/ViLo_Zelmo/pending-judgements/";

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

std::function<bool(const QString &)> &removerSeam()
{
    static std::function<bool(const QString &)> remover;
    return remover;
}

bool isToken(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return text.size() == 36 && pattern.match(text).hasMatch();
}

/**
 * A whole number within [low, high], checked before it is converted: a JSON
 * number may be any double, and one out of range would not fit the integer.
 */
bool wholeNumber(const QJsonValue &value, qint64 low, qint64 high, qint64 *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // NaN fails the first comparison.
    if (!(number >= double(low) && number <= double(high)) || std::floor(number) != number)
        return false;
    *out = qint64(number);
    return true;
}

/** Reads one whole number field into target; false, with the field named in why, when it is out of range. */
template<typename T>
bool take(const QJsonObject &object, const char *field, qint64 low, qint64 high, T &target, QString *why)
{
    qint64 number = 0;
    if (!wholeNumber(object.value(QLatin1String(field)), low, high, &number)) {
        *why = QStringLiteral("%1 out of range").arg(QLatin1String(field));
        return false;
    }
    target = static_cast<T>(number);
    return true;
}

bool takeText(const QJsonValue &value, int longest, QString &target)
{
    if (!value.isString() || value.toString().size() > longest)
        return false;
    target = value.toString();
    return true;
}

QJsonObject toJson(const ACJudgementData &j)
{
    QJsonObject object;
    object[QStringLiteral("ID")] = j.ID;
    object[QStringLiteral("WbID")] = j.WbID;
    object[QStringLiteral("WettID")] = j.WettID;
    object[QStringLiteral("Startnummer")] = j.Startnummer;
    object[QStringLiteral("Gericht")] = j.Gericht;
    object[QStringLiteral("State")] = j.State;
    object[QStringLiteral("AbzugSchw")] = j.AbzugSchw;
    object[QStringLiteral("AbzugAusf")] = j.AbzugAusf;
    object[QStringLiteral("timeStamp")]
        = j.timeStamp.isValid() ? QJsonValue(double(j.timeStamp.toSecsSinceEpoch())) : QJsonValue();
    object[QStringLiteral("Ansager")] = j.Ansager;
    object[QStringLiteral("Schreiber")] = j.Schreiber;
    object[QStringLiteral("Obmann")] = j.Obmann;
    QJsonArray marks;
    for (const MarkRecord &row : j.marks)
        marks.append(QJsonArray { row.X, row.W, row.S, row.O, row.P, row.taktCount, row.taktPoints });
    object[QStringLiteral("marks")] = marks;
    const ACJudgementTimes &t = j.times;
    object[QStringLiteral("times")] = QJsonArray { t.total, t.u1, t.u2, t.u3, t.u4, t.u5, t.u6 };
    return object;
}

/** One mark row as the judging keys leave it; why names what is wrong. */
bool markRowFromJson(const QJsonValue &value, int r, MarkRecord &m, QString *why)
{
    const QJsonArray row = value.toArray();
    *why = QStringLiteral("mark row %1 out of range").arg(r);
    qint64 v[7] = {};
    if (!value.isArray() || row.size() != 7)
        return false;
    for (int k = 0; k < 7; ++k) {
        if (!wholeNumber(row.at(k), 0, k == 6 ? 65535 : 255, &v[k]))
            return false;
    }
    // Devaluation and tactical marks belong to the exercises; the tactical points come with a level.
    const bool exercise = r >= 1 && r <= 30;
    if (std::find(std::begin(kPercentSteps), std::end(kPercentSteps), v[4]) == std::end(kPercentSteps)
        || (!exercise && (v[4] != 0 || v[5] != 0 || v[6] != 0)) || (v[5] == 0 && v[6] != 0))
        return false;
    m.X = uint8_t(v[0]);
    m.W = uint8_t(v[1]);
    m.S = uint8_t(v[2]);
    m.O = uint8_t(v[3]);
    m.P = uint8_t(v[4]);
    m.taktCount = uint8_t(v[5]);
    m.taktPoints = uint16_t(v[6]);
    return true;
}

bool judgementFromJson(const QJsonValue &value, ACJudgementData &j, QString *why)
{
    if (!value.isObject()) {
        *why = QStringLiteral("no judgement");
        return false;
    }
    const QJsonObject object = value.toObject();
    if (!take(object, "ID", 0, kMaxId, j.ID, why) || !take(object, "WbID", 1, kMaxId, j.WbID, why)
        || !take(object, "WettID", 0, kMaxId, j.WettID, why)
        || !take(object, "Startnummer", 0, kMaxId, j.Startnummer, why)
        || !take(object, "Gericht", 0, kMaxJury, j.Gericht, why)
        || !take(object, "State", ACJudgementData::StateNew, ACJudgementData::StateAbsent, j.State, why)
        || !take(object, "AbzugSchw", 0, kMaxDifficulty, j.AbzugSchw, why)
        || !take(object, "AbzugAusf", 0, kMaxExecution, j.AbzugAusf, why))
        return false;
    const QJsonValue stamp = object.value(QStringLiteral("timeStamp"));
    qint64 seconds = 0;
    if (!stamp.isNull() && !wholeNumber(stamp, 0, kLastSecond, &seconds)) {
        *why = QStringLiteral("timeStamp out of range");
        return false;
    }
    j.timeStamp = stamp.isNull() ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
    if (!takeText(object.value(QStringLiteral("Ansager")), kMaxNameLength, j.Ansager)
        || !takeText(object.value(QStringLiteral("Schreiber")), kMaxNameLength, j.Schreiber)
        || !takeText(object.value(QStringLiteral("Obmann")), kMaxNameLength, j.Obmann)) {
        *why = QStringLiteral("jury names not texts of at most %1 characters").arg(kMaxNameLength);
        return false;
    }
    const QJsonArray marks = object.value(QStringLiteral("marks")).toArray();
    if (marks.size() != ACJudgementData::RowCount) {
        *why = QStringLiteral("not %1 mark rows").arg(ACJudgementData::RowCount);
        return false;
    }
    int tacticalRows = 0;
    for (int r = 0; r < ACJudgementData::RowCount; ++r) {
        MarkRecord &m = j.marks[size_t(r)];
        if (!markRowFromJson(marks.at(r), r, m, why))
            return false;
        if (m.taktCount != 0)
            ++tacticalRows;
    }
    // The file has room for nine rows of tactical marks, and the keys give no more.
    if (tacticalRows > WertungTaktSlots) {
        *why = QStringLiteral("more tactical rows than the file holds");
        return false;
    }
    const QJsonArray times = object.value(QStringLiteral("times")).toArray();
    ACJudgementTimes &t = j.times;
    qint64 v[7] = {};
    bool timesOk = times.size() == 7 && wholeNumber(times.at(0), 0, kMaxRoutineSeconds, &v[0]);
    // The minute marks are rows of the judgement.
    for (int k = 1; timesOk && k < 7; ++k)
        timesOk = wholeNumber(times.at(k), 0, ACJudgementData::RowCount - 1, &v[k]);
    if (!timesOk) {
        *why = QStringLiteral("times out of range");
        return false;
    }
    t.total = int32_t(v[0]);
    uint8_t *const minutes[] = { &t.u1, &t.u2, &t.u3, &t.u4, &t.u5, &t.u6 };
    for (int k = 0; k < 6; ++k)
        *minutes[k] = uint8_t(v[k + 1]);
    return true;
}

bool entryFromJson(const QJsonValue &value, KeptJudgement &kept, QString *why)
{
    const QJsonObject entry = value.toObject();
    kept.token = entry.value(QStringLiteral("token")).toString();
    if (!value.isObject() || !isToken(kept.token)) {
        *why = QStringLiteral("no token");
        return false;
    }
    const QJsonValue replaces = entry.value(QStringLiteral("replaces"));
    if (!replaces.isArray() || replaces.toArray().size() > KeptJudgements::maxEntries) {
        *why = QStringLiteral("replaces not a short list");
        return false;
    }
    for (const QJsonValue &token : replaces.toArray()) {
        if (!isToken(token.toString())) {
            *why = QStringLiteral("replaces not a list of tokens");
            return false;
        }
        kept.replaces << token.toString();
    }
    if (!judgementFromJson(entry.value(QStringLiteral("judgement")), kept.judgement, why))
        return false;
    const QJsonValue inFile = entry.value(QStringLiteral("inFile"));
    if (!inFile.isNull()) {
        if (!judgementFromJson(inFile, kept.inFile, why))
            return false;
        // What the file held of this very judgement, nothing else.
        if (kept.inFile.ID <= 0 || kept.inFile.ID != kept.judgement.ID) {
            *why = QStringLiteral("inFile of another judgement");
            return false;
        }
    }
    if (!takeText(entry.value(QStringLiteral("starter")), kMaxStarterLength, kept.starter)
        || !takeText(entry.value(QStringLiteral("sheet")), kMaxSheetLength, kept.sheet)) {
        *why = QStringLiteral("starter or sheet not a short text");
        return false;
    }
    const QJsonArray athletes = entry.value(QStringLiteral("athletes")).toArray();
    if (!entry.value(QStringLiteral("athletes")).isArray() || athletes.size() > kMaxAthletes) {
        *why = QStringLiteral("athletes not a short list");
        return false;
    }
    for (const QJsonValue &athlete : athletes) {
        qint64 id = 0;
        if (!wholeNumber(athlete, 1, kMaxId, &id)) {
            *why = QStringLiteral("athlete ID out of range");
            return false;
        }
        kept.athletes << int(id);
    }
    return true;
}

/** A refused entry as far as the user can know it: its place in the file and the sheet it names. */
QString describeRefused(const QJsonValue &value, int index)
{
    QString text = QCoreApplication::translate("KeptJudgementStore", "Eintrag %1").arg(index + 1);
    const QString sheet = value.toObject().value(QStringLiteral("sheet")).toString();
    if (!sheet.isEmpty())
        text += QCoreApplication::translate("KeptJudgementStore", ", Wertungsbogen „%1“").arg(sheet.left(40));
    return text;
}

QByteArray document(const QString &dataFile, const QString &identity, const QList<KeptJudgement> &entries,
    const QList<KeptAside> &setAside)
{
    QJsonArray judgements;
    for (const KeptJudgement &entry : entries) {
        QJsonObject object;
        object[QStringLiteral("token")] = entry.token;
        object[QStringLiteral("replaces")] = QJsonArray::fromStringList(entry.replaces);
        object[QStringLiteral("judgement")] = toJson(entry.judgement);
        object[QStringLiteral("inFile")] = entry.inFile.ID > 0 ? QJsonValue(toJson(entry.inFile)) : QJsonValue();
        object[QStringLiteral("starter")] = entry.starter;
        object[QStringLiteral("sheet")] = entry.sheet;
        QJsonArray athletes;
        for (int id : entry.athletes)
            athletes.append(id);
        object[QStringLiteral("athletes")] = athletes;
        judgements.append(object);
    }
    QJsonArray aside;
    for (const KeptAside &moved : setAside)
        aside.append(QJsonObject { { QStringLiteral("from"), moved.from }, { QStringLiteral("to"), moved.to } });
    const QJsonObject root { { QStringLiteral("format"), kFormat }, { QStringLiteral("identity"), identity },
        { QStringLiteral("dataFile"), QFileInfo(dataFile).absoluteFilePath() },
        { QStringLiteral("judgements"), judgements }, { QStringLiteral("setAside"), aside } };
    return QJsonDocument(root).toJson();
}

/** After a rename or a new file: the folder's entry reaches the disk too, not only the file's bytes. */
void syncFolder(const QString &path)
{
    const int fd
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

/** Writes the whole kept file at path, or nothing; other places get their folder first. */
bool writeWhole(const QString &path, const QByteArray &bytes, bool makeFolder)
{
    if (makeFolder && !QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(zelmoJudging).noquote() << "kept judgements: no folder for" << path;
        return false;
    }
    // Written whole or not at all: a program ended halfway leaves the former file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(zelmoJudging).noquote() << "kept judgements not written to" << path << file.errorString();
        return false;
    }
    syncFolder(path);
    return true;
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

} // namespace

QString KeptJudgements::pathFor(const QString &dataFile)
{
    const QFileInfo info(dataFile);
    const QString folder = folderBesideSeam() ? folderBesideSeam()(dataFile) : info.absolutePath();
    return folder + QLatin1Char('/') + info.fileName() + QLatin1String(kSuffix);
}

QStringList KeptJudgements::placesFor(const QString &dataFile)
{
    QStringList places { pathFor(dataFile) };
    for (const QString &folder :
        { QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), stateFolder() }) {
        const QString place = otherPlace(folder, dataFile);
        if (!place.isEmpty() && !places.contains(place))
            places << place;
    }
    return places;
}

KeptFile KeptJudgements::parse(const QByteArray &bytes)
{
    KeptFile file;
    file.state = KeptFile::State::Refused;
    if (bytes.size() > maxFileBytes) {
        file.reason = QStringLiteral("larger than %1 bytes").arg(maxFileBytes);
        return file;
    }
    QJsonParseError error {};
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    if (!parsed.isObject()) {
        file.reason = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        return file;
    }
    const QJsonObject root = parsed.object();
    qint64 format = 0;
    if (!wholeNumber(root.value(QStringLiteral("format")), 0, kMaxId, &format) || format != kFormat) {
        file.reason = QStringLiteral("not format %1").arg(kFormat);
        return file;
    }
    const QJsonValue identity = root.value(QStringLiteral("identity"));
    const QJsonValue judgements = root.value(QStringLiteral("judgements"));
    const QJsonValue setAside = root.value(QStringLiteral("setAside"));
    if (!identity.isString() || (!identity.toString().isEmpty() && !isToken(identity.toString()))
        || !takeText(root.value(QStringLiteral("dataFile")), kMaxPathLength, file.dataFile) || !judgements.isArray()
        || judgements.toArray().size() > maxEntries || !setAside.isArray() || setAside.toArray().size() > maxEntries) {
        file.reason = QStringLiteral("not the fields of a kept file");
        return file;
    }
    file.identity = identity.toString();
    for (const QJsonValue &moved : setAside.toArray()) {
        KeptAside aside;
        if (!takeText(moved.toObject().value(QStringLiteral("from")), kMaxPathLength, aside.from)
            || !takeText(moved.toObject().value(QStringLiteral("to")), kMaxPathLength, aside.to)) {
            file.reason = QStringLiteral("setAside not a list of paths");
            return file;
        }
        file.setAside << aside;
    }
    const QJsonArray entries = judgements.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        KeptJudgement kept;
        QString why;
        if (entryFromJson(entries.at(i), kept, &why)) {
            file.entries << kept;
        } else {
            qCWarning(zelmoJudging).noquote() << "kept judgement" << i + 1 << "refused:" << why;
            file.refusedEntries << describeRefused(entries.at(i), i);
        }
    }
    file.state = KeptFile::State::Readable;
    return file;
}

KeptFile KeptJudgements::readFile(const QString &path)
{
    KeptFile file;
    const QByteArray name = QFile::encodeName(path);
    const auto refuse = [&file](const QString &reason) {
        file.state = KeptFile::State::Refused;
        file.reason = reason;
        return file;
    };
    struct stat before
    {
    };
    if (::lstat(name.constData(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return file;
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Nothing but a regular file: a FIFO would block the start, a device or a link to one never end.
    if (!S_ISREG(before.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if (before.st_size > maxFileBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(maxFileBytes));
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
    QByteArray bytes;
    char chunk[65536];
    // One byte more than allowed tells a file that grew since.
    while (bytes.size() <= maxFileBytes) {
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
        bytes.append(chunk, int(got));
    }
    ::close(fd);
    return parse(bytes);
}

QList<KeptJudgement> KeptJudgements::merged(const QList<KeptJudgement> &entries)
{
    QSet<QString> replaced;
    for (const KeptJudgement &entry : entries) {
        for (const QString &token : entry.replaces)
            replaced.insert(token);
    }
    QSet<QString> seen;
    QList<KeptJudgement> result;
    for (const KeptJudgement &entry : entries) {
        if (replaced.contains(entry.token) || seen.contains(entry.token))
            continue;
        seen.insert(entry.token);
        result << entry;
    }
    return result;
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
    const QStringList places = placesFor(dataFile);
    QList<KeptJudgement> entries;
    QList<KeptAside> setAside;
    // Places whose file is all in the new one, and places that may be written (nothing there it could not read).
    QStringList included;
    QList<bool> writable;
    for (const QString &place : places) {
        removeStrayTemporaries(place);
        const KeptFile file = readFile(place);
        const bool own = file.state == KeptFile::State::Readable && file.identity == identity;
        if (own) {
            entries += file.entries;
            setAside += file.setAside;
        }
        bool free = true;
        if (own && file.refusedEntries.isEmpty()) {
            included << place;
        } else if (file.state != KeptFile::State::Missing) {
            // Another data file's, or what this run cannot read: never written over.
            const QString to = moveAside(place);
            free = !to.isEmpty();
            if (free)
                setAside << KeptAside { place, to };
        }
        writable << free;
    }
    QList<KeptJudgement> all;
    for (const KeptJudgement &entry : merged(entries)) {
        if (!completedThisRun().contains(entry.token))
            all << entry;
    }
    KeptJudgement entry = kept;
    // A failed insert leaves an ID below 0: the judgement is not in the file, as with 0.
    entry.judgement.ID = qMax(entry.judgement.ID, 0);
    entry.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.replaces.clear();
    // One entry per judgement: the newest inputs, over what the file held before any of them.
    for (int i = 0; entry.judgement.ID > 0 && i < all.size(); ++i) {
        if (all.at(i).judgement.ID != entry.judgement.ID)
            continue;
        const KeptJudgement older = all.takeAt(i--);
        entry.inFile = older.inFile;
        entry.replaces << older.replaces << older.token;
    }
    if (all.size() >= maxEntries) {
        // Never more than a start reads: the older entries stay where they are, moved aside.
        for (int i = 0; i < places.size(); ++i) {
            if (!included.contains(places.at(i)))
                continue;
            const QString to = moveAside(places.at(i));
            writable[i] = !to.isEmpty();
            if (writable[i])
                setAside << KeptAside { places.at(i), to };
        }
        included.clear();
        all.clear();
        entry.replaces.clear();
    }
    all << entry;
    while (setAside.size() > maxEntries)
        setAside.removeFirst();
    const QByteArray bytes = document(dataFile, identity, all, setAside);
    for (int i = 0; i < places.size(); ++i) {
        if (!writable.at(i) || !writeWhole(places.at(i), bytes, i > 0))
            continue;
        // What the other places held is in this file now.
        for (const QString &other : qAsConst(included)) {
            if (other != places.at(i) && !QFile::remove(other))
                qCWarning(zelmoJudging).noquote() << "kept judgements written anew, the older file stays:" << other;
        }
        if (i > 0)
            qCWarning(zelmoJudging).noquote() << "kept judgements not beside the data file but in" << places.at(i);
        return true;
    }
    // Nowhere to keep it: the judgement goes where the one who ended the program can still see it.
    s_lostThisRun = true;
    const QByteArray intro = QStringLiteral(
        "Eine Wertung konnte weder in der Datendatei %1 noch in einer Datei für den nächsten Start gespeichert "
        "werden (versucht: %2). Hier ist sie mit allen Eingaben, wie sie sonst in %3 stünde:\n")
                                 .arg(dataFile, places.join(QStringLiteral(", ")), pathFor(dataFile))
                                 .toUtf8();
    std::fwrite(intro.constData(), 1, size_t(intro.size()), stderr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return false;
}

QString KeptJudgements::moveAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 1000; ++n) {
        const QString target = path + QStringLiteral(".set-aside-%1").arg(n);
        const QByteArray to = QFile::encodeName(target);
        // Never over anything: a name that is taken is skipped.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            syncFolder(path);
            return target;
        }
        const int error = errno;
        if (error == EEXIST)
            continue;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without the no-replace rename: looked at first, with the small race that leaves.
            struct stat taken
            {
            };
            if (::lstat(to.constData(), &taken) == 0)
                continue;
            if (::rename(from.constData(), to.constData()) == 0) {
                syncFolder(path);
                return target;
            }
        }
        qCWarning(zelmoJudging).noquote() << "kept judgements cannot be moved aside:" << path << std::strerror(errno);
        return QString();
    }
    return QString();
}

void KeptJudgements::removeStrayTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    // The temporary file of a QSaveFile: the name and six letters or digits.
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QString prefix = info.fileName();
    const QStringList names = folder.entryList(
        { prefix + QStringLiteral(".??????") }, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!suffix.match(name.mid(prefix.size())).hasMatch())
            continue;
        const QString stray = folder.filePath(name);
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(stray).constData(), &status) == 0 && S_ISREG(status.st_mode)) {
            if (QFile::remove(stray))
                qCInfo(zelmoJudging).noquote() << "stray temporary kept file removed:" << stray;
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

void KeptJudgements::setRemover(const std::function<bool(const QString &)> &remover)
{
    removerSeam() = remover;
}

bool KeptJudgements::remove(const QString &path)
{
    const bool removed = removerSeam() ? removerSeam()(path) : QFile::remove(path);
    if (removed)
        syncFolder(path);
    return removed;
}

void KeptJudgements::forgetRun()
{
    completedThisRun().clear();
    s_lostThisRun = false;
}
