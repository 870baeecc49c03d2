#include "judging/KeptJudgements.h"

#include "competition/WertungColumns.h"
#include "judging/JudgementScorer.h"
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
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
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

/** The format of the kept file (see KeptJudgements.h). Format 1 named no data file: not stored into any. */
const int kFormat = 2;

const qint64 kIntLow = std::numeric_limits<int>::min();
const qint64 kIntHigh = std::numeric_limits<int>::max();
/** 9999-12-31 23:59:59 UTC: a time stamp is a date. */
const qint64 kLastSecond = 253402300799;
/** A line-up holds at most the starter table's six athletes; eight leave room. */
const int kMaxAthletes = 8;
/** A path as the system takes one; a longer one cannot be there. */
const int kMaxPathLength = 4096;
const int kPercentSteps[] = { 0, 10, 50, 100 };

/**
 * One whole-number field of a kept judgement: what the judging keys give
 * (low to high), and what the column and the value can carry at all (what
 * the file may hold, inFile). The writer and the reader both walk this table.
 */
struct NumberField
{
    const char *name;
    int ACJudgementData::*member;
    qint64 low;
    qint64 high;
    qint64 anyLow;
    qint64 anyHigh;
};

const NumberField kNumberFields[] = {
    { "ID", &ACJudgementData::ID, 0, kIntHigh, 0, kIntHigh },
    { "WbID", &ACJudgementData::WbID, 1, kIntHigh, kIntLow, kIntHigh },
    { "WettID", &ACJudgementData::WettID, 0, kIntHigh, kIntLow, kIntHigh },
    // The start number is the sheet's, as the data file holds it.
    { "Startnummer", &ACJudgementData::Startnummer, kIntLow, kIntHigh, kIntLow, kIntHigh },
    { "Gericht", &ACJudgementData::Gericht, 0, 3, kIntLow, kIntHigh },
    { "State", &ACJudgementData::State, ACJudgementData::StateNew, ACJudgementData::StateAbsent, kIntLow, kIntHigh },
    // The exercises' values come from the sheet, which the kept file does not hold: checked against the marks below.
    { "AbzugSchw", &ACJudgementData::AbzugSchw, kIntLow, kIntHigh, kIntLow, kIntHigh },
    { "AbzugAusf", &ACJudgementData::AbzugAusf, kIntLow, kIntHigh, kIntLow, kIntHigh },
};

/** The texts of a judgement: as long as the data file holds them, within the file's bytes. */
const struct
{
    const char *name;
    QString ACJudgementData::*member;
} kTextFields[] = {
    { "Ansager", &ACJudgementData::Ansager },
    { "Schreiber", &ACJudgementData::Schreiber },
    { "Obmann", &ACJudgementData::Obmann },
};

/** The seven values of a mark row: the counts X, W, S, O, the devaluation, the tactical level and points. */
const qint64 kMarkHigh[7] = { 255, 255, 255, 255, 255, 255, 65535 };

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

/** A text of any length: the file's bytes bound it. */
bool takeText(const QJsonValue &value, QString &target)
{
    if (!value.isString())
        return false;
    target = value.toString();
    return true;
}

/** A path: no longer than the system takes one. */
bool takePath(const QJsonValue &value, QString &target)
{
    return value.isString() && value.toString().size() <= kMaxPathLength && takeText(value, target);
}

/** Seconds of a time stamp: as far as a JSON number is exact and a QDateTime counts milliseconds. */
const qint64 kTimeLimit = 9000000000000000;

QJsonObject toJson(const ACJudgementData &j)
{
    QJsonObject object;
    for (const NumberField &field : kNumberFields)
        object[QLatin1String(field.name)] = j.*field.member;
    object[QStringLiteral("timeStamp")]
        = j.timeStamp.isValid() ? QJsonValue(double(j.timeStamp.toSecsSinceEpoch())) : QJsonValue();
    for (const auto &field : kTextFields)
        object[QLatin1String(field.name)] = j.*field.member;
    QJsonArray marks;
    for (const MarkRecord &row : j.marks)
        marks.append(QJsonArray { row.X, row.W, row.S, row.O, row.P, row.taktCount, row.taktPoints });
    object[QStringLiteral("marks")] = marks;
    const ACJudgementTimes &t = j.times;
    object[QStringLiteral("times")] = QJsonArray { t.total, t.u1, t.u2, t.u3, t.u4, t.u5, t.u6 };
    return object;
}

/** One mark row as its values can hold it; whether the keys give it is fits' question. */
bool markRowFromJson(const QJsonValue &value, int r, MarkRecord &m, QString *why)
{
    const QJsonArray row = value.toArray();
    *why = QStringLiteral("mark row %1 out of range").arg(r);
    qint64 v[7] = {};
    if (!value.isArray() || row.size() != 7)
        return false;
    for (int k = 0; k < 7; ++k) {
        if (!wholeNumber(row.at(k), 0, kMarkHigh[k], &v[k]))
            return false;
    }
    m.X = uint8_t(v[0]);
    m.W = uint8_t(v[1]);
    m.S = uint8_t(v[2]);
    m.O = uint8_t(v[3]);
    m.P = uint8_t(v[4]);
    m.taktCount = uint8_t(v[5]);
    m.taktPoints = uint16_t(v[6]);
    return true;
}

/** A judgement as its fields can hold it (the file's columns); whether the keys give it is fits' question. */
bool judgementFromJson(const QJsonValue &value, ACJudgementData &j, QString *why)
{
    if (!value.isObject()) {
        *why = QStringLiteral("no judgement");
        return false;
    }
    const QJsonObject object = value.toObject();
    for (const NumberField &field : kNumberFields) {
        qint64 number = 0;
        if (!wholeNumber(object.value(QLatin1String(field.name)), field.anyLow, field.anyHigh, &number)) {
            *why = QStringLiteral("%1 out of range").arg(QLatin1String(field.name));
            return false;
        }
        j.*field.member = int(number);
    }
    const QJsonValue stamp = object.value(QStringLiteral("timeStamp"));
    qint64 seconds = 0;
    if (!stamp.isNull() && !wholeNumber(stamp, -kTimeLimit, kTimeLimit, &seconds)) {
        *why = QStringLiteral("timeStamp out of range");
        return false;
    }
    j.timeStamp = stamp.isNull() ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
    for (const auto &field : kTextFields) {
        if (!takeText(object.value(QLatin1String(field.name)), j.*field.member)) {
            *why = QStringLiteral("%1 not a text").arg(QLatin1String(field.name));
            return false;
        }
    }
    const QJsonArray marks = object.value(QStringLiteral("marks")).toArray();
    if (marks.size() != ACJudgementData::RowCount) {
        *why = QStringLiteral("not %1 mark rows").arg(ACJudgementData::RowCount);
        return false;
    }
    for (int r = 0; r < ACJudgementData::RowCount; ++r) {
        if (!markRowFromJson(marks.at(r), r, j.marks[size_t(r)], why))
            return false;
    }
    const QJsonArray times = object.value(QStringLiteral("times")).toArray();
    ACJudgementTimes &t = j.times;
    qint64 v[7] = {};
    bool timesOk = times.size() == 7 && wholeNumber(times.at(0), kIntLow, kIntHigh, &v[0]);
    for (int k = 1; timesOk && k < 7; ++k)
        timesOk = wholeNumber(times.at(k), 0, 255, &v[k]);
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

/**
 * Whether the judgement is one the judging keys give, where it is not what
 * the file held of it (inFile, may be null): the screen stores only what it
 * reckoned, and holds of the file only what it loaded.
 */
bool judgementFits(const ACJudgementData &j, const ACJudgementData *inFile, QString *why)
{
    for (const NumberField &field : kNumberFields) {
        const qint64 number = j.*field.member;
        if ((number < field.low || number > field.high) && !(inFile && inFile->*field.member == number)) {
            *why = QStringLiteral("%1 out of range").arg(QLatin1String(field.name));
            return false;
        }
    }
    const bool stampKept = inFile && inFile->timeStamp == j.timeStamp;
    if (j.timeStamp.isValid() && !stampKept
        && (j.timeStamp.toSecsSinceEpoch() < 0 || j.timeStamp.toSecsSinceEpoch() > kLastSecond)) {
        *why = QStringLiteral("timeStamp out of range");
        return false;
    }
    int tacticalRows = 0;
    bool devalued = false;
    for (int r = 0; r < ACJudgementData::RowCount; ++r) {
        const MarkRecord &m = j.marks[size_t(r)];
        const MarkRecord *held = inFile ? &inFile->marks[size_t(r)] : nullptr;
        const bool exercise = r >= 1 && r <= 30;
        const bool stepOk
            = std::find(std::begin(kPercentSteps), std::end(kPercentSteps), m.P) != std::end(kPercentSteps);
        // Devaluation and tactical marks belong to the exercises; the tactical points come with a level.
        const bool keyed = stepOk && (exercise || (m.P == 0 && m.taktCount == 0 && m.taktPoints == 0))
            && (m.taktCount != 0 || m.taktPoints == 0);
        if (!keyed && !(held && held->P == m.P && held->taktCount == m.taktCount && held->taktPoints == m.taktPoints)) {
            *why = QStringLiteral("mark row %1 out of range").arg(r);
            return false;
        }
        tacticalRows += m.taktCount != 0 ? 1 : 0;
        devalued = devalued || (exercise && m.P != 0);
    }
    // The file has room for nine rows of tactical marks, and the keys give no more.
    if (tacticalRows > WertungTaktSlots) {
        *why = QStringLiteral("more tactical rows than the file holds");
        return false;
    }
    // The minute marks are rows of the judgement.
    const ACJudgementTimes &t = j.times;
    const uint8_t minutes[] = { t.u1, t.u2, t.u3, t.u4, t.u5, t.u6 };
    const uint8_t heldMinutes[] = { inFile ? inFile->times.u1 : uint8_t(0), inFile ? inFile->times.u2 : uint8_t(0),
        inFile ? inFile->times.u3 : uint8_t(0), inFile ? inFile->times.u4 : uint8_t(0),
        inFile ? inFile->times.u5 : uint8_t(0), inFile ? inFile->times.u6 : uint8_t(0) };
    for (int k = 0; k < 6; ++k) {
        if (minutes[k] >= ACJudgementData::RowCount && !(inFile && heldMinutes[k] == minutes[k])) {
            *why = QStringLiteral("times out of range");
            return false;
        }
    }
    if (t.total < 0 && !(inFile && inFile->times.total == t.total)) {
        *why = QStringLiteral("times out of range");
        return false;
    }
    // The screen reckons both deductions after every key: a deduction its marks do not give was edited or damaged,
    // and which of the two the judge entered cannot be known.
    if (j.AbzugAusf != JudgementScorer::faultSummary(j).execution) {
        *why = QStringLiteral("AbzugAusf not the deduction of the marks");
        return false;
    }
    if (!devalued && j.AbzugSchw != 0) {
        *why = QStringLiteral("AbzugSchw without a devalued exercise");
        return false;
    }
    return true;
}

QJsonObject entryToJson(const KeptJudgement &entry)
{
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
    return object;
}

bool entryFromJson(const QJsonValue &value, KeptJudgement &kept, QString *why)
{
    const QJsonObject entry = value.toObject();
    kept.token = entry.value(QStringLiteral("token")).toString();
    if (!value.isObject()) {
        *why = QStringLiteral("no entry");
        return false;
    }
    const QJsonValue replaces = entry.value(QStringLiteral("replaces"));
    if (!replaces.isArray()) {
        *why = QStringLiteral("replaces not a list");
        return false;
    }
    for (const QJsonValue &token : replaces.toArray())
        kept.replaces << token.toString();
    if (!judgementFromJson(entry.value(QStringLiteral("judgement")), kept.judgement, why))
        return false;
    const QJsonValue inFile = entry.value(QStringLiteral("inFile"));
    if (!inFile.isNull()) {
        if (!judgementFromJson(inFile, kept.inFile, why))
            return false;
        // What the file held of a stored judgement; the keep writes null for none.
        if (kept.inFile.ID <= 0) {
            *why = QStringLiteral("inFile of another judgement");
            return false;
        }
    }
    if (!takeText(entry.value(QStringLiteral("starter")), kept.starter)
        || !takeText(entry.value(QStringLiteral("sheet")), kept.sheet)) {
        *why = QStringLiteral("starter or sheet not a text");
        return false;
    }
    const QJsonValue athletes = entry.value(QStringLiteral("athletes"));
    if (!athletes.isArray() || athletes.toArray().size() > kMaxAthletes) {
        *why = QStringLiteral("athletes not a short list");
        return false;
    }
    for (const QJsonValue &athlete : athletes.toArray()) {
        qint64 id = 0;
        if (!wholeNumber(athlete, kIntLow, kIntHigh, &id)) {
            *why = QStringLiteral("athlete ID out of range");
            return false;
        }
        kept.athletes << int(id);
    }
    return KeptJudgements::fits(kept, why);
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

QJsonObject asideToJson(const KeptAside &moved)
{
    return QJsonObject { { QStringLiteral("from"), moved.from }, { QStringLiteral("to"), moved.to } };
}

/** The kept file's bytes: the entries and the notices of files moved aside, already in their JSON form. */
QByteArray document(const QString &dataFile, const QString &identity, const QList<QJsonObject> &entries,
    const QList<KeptAside> &setAside)
{
    QJsonArray judgements;
    for (const QJsonObject &entry : entries)
        judgements.append(entry);
    QJsonArray aside;
    for (const KeptAside &moved : setAside)
        aside.append(asideToJson(moved));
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

/** Renames without replacing anything; 0, or the errno of the failure (EEXIST: something is there). */
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // A file system without the no-replace rename: looked at first, with the small race that leaves.
    struct stat taken
    {
    };
    if (::lstat(to.constData(), &taken) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

const char *const kTemporaryMark = ".tmp-";
const int kTemporaryLetters = 8;

QString randomLetters(int count)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return text;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

/**
 * Writes the whole kept file at path, or nothing, through a temporary of the
 * program's own name beside it (created new, synced, renamed; then the folder
 * synced). replace: over the file there, else only where nothing is.
 */
bool writeThrough(const QString &path, const QByteArray &bytes, bool replace)
{
    const QFileInfo info(path);
    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(kTemporaryMark)
            + randomLetters(kTemporaryLetters);
        fd = ::open(
            QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        qCWarning(zelmoJudging).noquote() << "kept judgements not written to" << path << std::strerror(errno);
        return false;
    }
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    const QByteArray from = QFile::encodeName(temporary);
    if (!written) {
        // Torn, and this keep's own since it made it: what it was to hold goes to the next place.
        qCWarning(zelmoJudging).noquote() << "kept judgements not written to" << path << std::strerror(errno);
        ::unlink(from.constData());
        return false;
    }
    const QByteArray to = QFile::encodeName(path);
    const int error
        = replace ? (::rename(from.constData(), to.constData()) == 0 ? 0 : errno) : renameNoReplace(from, to);
    if (error != 0) {
        // Whole and synced: the next start reads it where it is (placesFor lists it).
        qCWarning(zelmoJudging).noquote() << "kept judgements written, not renamed to" << path << std::strerror(error);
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

/** The places a keep tries, in that order: beside the data file, the user's data folder, the state folder. */
QStringList basePlaces(const QString &dataFile)
{
    QStringList places { KeptJudgements::pathFor(dataFile) };
    for (const QString &folder :
        { QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), stateFolder() }) {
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

/** What lies at a place besides the place itself: its further files by number, and the temporaries of a keep. */
struct PlaceFiles
{
    QMap<int, QString> further;
    QStringList temporaries;
};

PlaceFiles filesOf(const QString &place)
{
    PlaceFiles files;
    const QFileInfo info(place);
    const QString name = info.fileName();
    // Only the names this program gives: a number with no leading zero, or the temporary's mark and letters.
    static const QRegularExpression further(QStringLiteral("^-([2-9]|[1-9][0-9]{1,5})$"));
    static const QRegularExpression temporary(
        QStringLiteral("^(-([2-9]|[1-9][0-9]{1,5}))?\\.tmp-[A-Za-z0-9]{%1}$").arg(kTemporaryLetters));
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

bool samePath(const QString &recorded, const QString &dataFile)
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

QSet<QString> tokensOf(const QList<KeptJudgement> &entries)
{
    QSet<QString> tokens;
    for (const KeptJudgement &entry : entries)
        tokens.insert(entry.token);
    return tokens;
}

/** A kept file a keep met: where, and whether its entries may go into the new write (and the file then). */
struct MetFile
{
    QString path;
    /** The place it lies at (index of basePlaces). */
    int place = 0;
    /** 1 the place itself, 2 and on its further files, 0 a temporary. */
    int number = 0;
    KeptFile file;
    /** This data file's, read whole: its entries may move into the new write. */
    bool merge = false;
};

/** What the keep found at the places, after moving aside what it could not take. */
struct Gathered
{
    QStringList places;
    QList<MetFile> files;
    QList<KeptAside> moved;
};

Gathered gatherPlaces(const QString &dataFile, const QString &identity)
{
    Gathered gathered;
    gathered.places = basePlaces(dataFile);
    for (int i = 0; i < gathered.places.size(); ++i) {
        const QString &place = gathered.places.at(i);
        const PlaceFiles present = filesOf(place);
        QList<MetFile> candidates { MetFile { place, i, 1, KeptFile(), false } };
        for (auto it = present.further.cbegin(); it != present.further.cend(); ++it)
            candidates << MetFile { it.value(), i, it.key(), KeptFile(), false };
        for (const QString &temporary : present.temporaries)
            candidates << MetFile { temporary, i, 0, KeptFile(), false };
        for (MetFile &met : candidates) {
            met.file = KeptJudgements::readFile(met.path);
            if (met.file.state == KeptFile::State::Missing)
                continue;
            const bool own = met.file.state == KeptFile::State::Readable
                && KeptJudgements::belongsTo(met.file, dataFile, identity);
            if (own) {
                // Entries it refused stay where they are, and so does the file: the start tells them.
                met.merge = met.file.refusedEntries.isEmpty();
                gathered.files << met;
                continue;
            }
            // Another data file's, or what this run cannot read: never written over.
            const QString to = KeptJudgements::moveAside(met.path);
            if (!to.isEmpty()) {
                gathered.moved << KeptAside { met.path, to };
                continue;
            }
            met.file = KeptFile();
            gathered.files << met;
        }
    }
    return gathered;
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
    for (const MetFile &met : gathered.files)
        all += met.file.entries;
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

/** The bytes of one kept file of a keep: its entries and notices. */
struct Chunk
{
    QList<QJsonObject> entries;
    QList<KeptAside> aside;
};

/** Bytes an object adds inside a kept file: its own, its lines indented two levels deeper, and a comma. */
qint64 costInside(const QJsonObject &object)
{
    const QByteArray alone = QJsonDocument(object).toJson();
    return alone.size() + 8 * alone.count('\n') + 2;
}

/**
 * The entries and notices spread over as many files as their limits ask:
 * at most maxEntries of each and maxFileBytes per file. Empty when one
 * entry alone does not fit a file.
 */
QList<QByteArray> spread(const QString &dataFile, const QString &identity, const QList<KeptJudgement> &entries,
    const QList<KeptAside> &aside)
{
    const qint64 header = document(dataFile, identity, {}, {}).size();
    QList<Chunk> chunks { Chunk() };
    qint64 size = header;
    const auto room = [&](int count, qint64 cost) {
        if (count >= KeptJudgements::maxEntries || size + cost > KeptJudgements::maxFileBytes) {
            chunks << Chunk();
            size = header;
        }
        size += cost;
    };
    for (const KeptAside &moved : aside) {
        room(chunks.last().aside.size(), costInside(asideToJson(moved)));
        chunks.last().aside << moved;
    }
    for (const KeptJudgement &entry : entries) {
        const QJsonObject object = entryToJson(entry);
        room(chunks.last().entries.size(), costInside(object));
        chunks.last().entries << object;
    }
    QList<QByteArray> files;
    for (int i = 0; i < chunks.size(); ++i) {
        const Chunk &chunk = chunks.at(i);
        const QByteArray bytes = document(dataFile, identity, chunk.entries, chunk.aside);
        if (bytes.size() <= KeptJudgements::maxFileBytes) {
            files << bytes;
            continue;
        }
        // Reckoned short: halved until each half fits.
        const int items = chunk.entries.size() + chunk.aside.size();
        if (items <= 1)
            return {};
        Chunk second;
        Chunk &first = chunks[i];
        while (first.entries.size() + first.aside.size() > items / 2) {
            if (!first.entries.isEmpty())
                second.entries.prepend(first.entries.takeLast());
            else
                second.aside.prepend(first.aside.takeLast());
        }
        chunks.insert(i + 1, second);
        --i;
    }
    return files;
}

/**
 * Writes the entries at place i of the gathered places: into its last file
 * when that is this data file's and read whole, the rest into further files
 * after it. The further files are written first, so that at every moment each
 * entry lies in a file that a start reads. The files it took entries from
 * elsewhere go afterwards. False when the place refused a file.
 */
bool writeAtPlace(const QString &dataFile, const QString &identity, const Gathered &gathered, int i,
    const Composed &composed, QString *wrote)
{
    int last = 0;
    for (const MetFile &met : gathered.files) {
        if (met.place == i && met.number >= 1)
            last = qMax(last, met.number);
    }
    const auto at = [&](int number) -> const MetFile * {
        for (const MetFile &met : gathered.files) {
            if (met.place == i && met.number == number)
                return &met;
        }
        return nullptr;
    };
    const bool rewrite = last > 0 && at(last)->merge;
    const int first = rewrite ? last : last + 1;
    // What stays as it is: the files of this place before the one written, and those holding refused entries.
    QSet<QString> staying;
    QList<KeptAside> aside = gathered.moved;
    QStringList mergedAway;
    for (const MetFile &met : gathered.files) {
        const bool written = met.place == i && met.number == first;
        const bool stays = !met.merge || (met.place == i && met.number >= 1 && !written);
        if (stays) {
            staying += tokensOf(met.file.entries);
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
    const QList<QByteArray> files = spread(dataFile, identity, entries, aside);
    if (files.isEmpty())
        return false;
    const QString place = gathered.places.at(i);
    if (i > 0 && !QDir().mkpath(QFileInfo(place).absolutePath())) {
        qCWarning(zelmoJudging).noquote() << "kept judgements: no folder for" << place;
        return false;
    }
    for (int n = files.size() - 1; n >= 0; --n) {
        if (!writeThrough(numbered(place, first + n), files.at(n), n == 0 && rewrite))
            return false;
    }
    // What the files taken in held is in the files written now, and on disk.
    for (const QString &path : qAsConst(mergedAway)) {
        if (QFile::remove(path))
            syncFolder(path);
        else
            qCWarning(zelmoJudging).noquote() << "kept judgements written anew, the older file stays:" << path;
    }
    *wrote = numbered(place, first);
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
    const QByteArray bytes = document(dataFile, identity, { entryToJson(composed.entry) }, {});
    std::fwrite(intro.constData(), 1, size_t(intro.size()), stderr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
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

bool KeptJudgements::fits(const KeptJudgement &entry, QString *why)
{
    QString reason;
    QString &told = why ? *why : reason;
    if (!isToken(entry.token)) {
        told = QStringLiteral("no token");
        return false;
    }
    for (const QString &token : entry.replaces) {
        if (!isToken(token)) {
            told = QStringLiteral("replaces not a list of tokens");
            return false;
        }
    }
    // What the file held of this very judgement, nothing else.
    const bool held = entry.inFile.ID > 0;
    if (held && entry.inFile.ID != entry.judgement.ID) {
        told = QStringLiteral("inFile of another judgement");
        return false;
    }
    if (entry.athletes.size() > kMaxAthletes) {
        told = QStringLiteral("athletes not a short list");
        return false;
    }
    return judgementFits(entry.judgement, held ? &entry.inFile : nullptr, &told);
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
    if (!wholeNumber(root.value(QStringLiteral("format")), 0, kIntHigh, &format) || format != kFormat) {
        file.reason = QStringLiteral("not format %1").arg(kFormat);
        return file;
    }
    const QJsonValue identity = root.value(QStringLiteral("identity"));
    const QJsonValue judgements = root.value(QStringLiteral("judgements"));
    const QJsonValue setAside = root.value(QStringLiteral("setAside"));
    if (!identity.isString() || (!identity.toString().isEmpty() && !isToken(identity.toString()))
        || !takePath(root.value(QStringLiteral("dataFile")), file.dataFile) || !judgements.isArray()
        || judgements.toArray().size() > maxEntries || !setAside.isArray() || setAside.toArray().size() > maxEntries) {
        file.reason = QStringLiteral("not the fields of a kept file");
        return file;
    }
    file.identity = identity.toString();
    for (const QJsonValue &moved : setAside.toArray()) {
        KeptAside aside;
        if (!takePath(moved.toObject().value(QStringLiteral("from")), aside.from)
            || !takePath(moved.toObject().value(QStringLiteral("to")), aside.to)) {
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
    const Gathered gathered = gatherPlaces(dataFile, identity);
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
        if (!writeAtPlace(dataFile, identity, gathered, i, composed, &wrote))
            continue;
        if (i > 0)
            qCWarning(zelmoJudging).noquote() << "kept judgements not beside the data file but in" << wrote;
        return true;
    }
    tellLost(dataFile, identity, gathered.places, composed, QString());
    return false;
}

QString KeptJudgements::moveAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 1000; ++n) {
        const QString target = path + QStringLiteral(".set-aside-%1").arg(n);
        // Never over anything: a name that is taken is skipped.
        const int error = renameNoReplace(from, QFile::encodeName(target));
        if (error == 0) {
            syncFolder(path);
            return target;
        }
        if (error == EEXIST)
            continue;
        qCWarning(zelmoJudging).noquote() << "kept judgements cannot be moved aside:" << path << std::strerror(error);
        return QString();
    }
    return QString();
}

void KeptJudgements::removeStrayTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only temporaries of this very file: its name, the mark, the letters; nothing by its name alone.
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z0-9]{%1}$").arg(kTemporaryLetters));
    const QString prefix = QLatin1Char('.') + name + QLatin1String(kTemporaryMark);
    const QDir folder = info.absoluteDir();
    const QStringList names
        = folder.entryList({ prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return;
    const KeptFile kept = readFile(path);
    if (kept.state != KeptFile::State::Readable)
        return;
    const QSet<QString> tokens = tokensOf(kept.entries);
    for (const QString &entry : names) {
        if (!letters.match(entry.mid(prefix.size())).hasMatch())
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
        if (redundant && QFile::remove(stray)) {
            syncFolder(stray);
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
