#include "judging/KeptJudgementFormat.h"

#include "competition/WertungColumns.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

/** The format of the kept file (see KeptJudgementFormat.h). Format 1 named no data file: not stored into any. */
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
    if (!entry.reason.isEmpty())
        object[QStringLiteral("reason")] = entry.reason.left(KeptJudgements::maxReasonLength);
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
    // Only what a box can show: anything else tells nothing, and the judgement is stored all the same.
    const QJsonValue reason = entry.value(QStringLiteral("reason"));
    if (reason.isString() && reason.toString().size() <= KeptJudgements::maxReasonLength)
        kept.reason = reason.toString();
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
QByteArray documentOf(const QString &dataFile, const QString &identity, const QList<QJsonObject> &entries,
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

} // namespace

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

QByteArray KeptJudgements::document(const QString &dataFile, const QString &identity,
    const QList<KeptJudgement> &entries, const QList<KeptAside> &setAside)
{
    QList<QJsonObject> objects;
    for (const KeptJudgement &entry : entries)
        objects << entryToJson(entry);
    return documentOf(dataFile, identity, objects, setAside);
}

QList<QByteArray> KeptJudgements::spread(const QString &dataFile, const QString &identity,
    const QList<KeptJudgement> &entries, const QList<KeptAside> &setAside)
{
    const qint64 header = documentOf(dataFile, identity, {}, {}).size();
    QList<Chunk> chunks { Chunk() };
    qint64 size = header;
    const auto room = [&](int count, qint64 cost) {
        if (count >= maxEntries || size + cost > maxFileBytes) {
            chunks << Chunk();
            size = header;
        }
        size += cost;
    };
    for (const KeptAside &moved : setAside) {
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
        const QByteArray bytes = documentOf(dataFile, identity, chunk.entries, chunk.aside);
        if (bytes.size() <= maxFileBytes) {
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
