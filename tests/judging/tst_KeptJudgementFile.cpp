#include "ZelmoTest.h"

#include "LockedFile.h"
#include "RecordingFiles.h"
#include "judging/JudgementScorer.h"
#include "judging/KeptJudgementFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <unistd.h>

namespace {

const QString kIdentity = QStringLiteral("3b1f2a4c-5d6e-4f70-8a9b-0c1d2e3f4a5b");

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/** Standard error goes nowhere while it lives: a judgement kept nowhere is printed there whole. */
class QuietStderr
{
public:
    QuietStderr()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(sink, STDERR_FILENO);
        ::close(sink);
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    Q_DISABLE_COPY(QuietStderr)

private:
    int m_saved = -1;
};

/** A judgement the judging keys give: an X on the first exercise, its deduction as the screen reckons it. */
KeptJudgement keyed(int id = 0)
{
    KeptJudgement kept;
    ACJudgementData &j = kept.judgement;
    j.ID = id;
    j.WbID = 3;
    j.State = ACJudgementData::StateRunning;
    j.Gericht = 1;
    j.Obmann = QStringLiteral("Olga Obfrau");
    j.marks[1].X = 1;
    j.marks[2].P = 10;
    j.marks[3].taktCount = 2;
    j.marks[3].taktPoints = 50;
    j.times = ACJudgementTimes();
    j.times.total = 95;
    j.times.u1 = 4;
    j.AbzugAusf = JudgementScorer::faultSummary(j).execution;
    j.AbzugSchw = 12;
    if (id > 0) {
        kept.inFile = j;
        kept.inFile.marks[1].X = 0;
        kept.inFile.AbzugAusf = 0;
    }
    kept.starter = QStringLiteral("Anna Zeller");
    kept.sheet = QStringLiteral("Kür 2026");
    kept.athletes = { 1 };
    return kept;
}

/** Random text of up to longest characters: letters, umlauts, quotes, control characters, and beyond the BMP. */
QString randomText(QRandomGenerator &random, int longest)
{
    static const QString pieces = QStringLiteral("aZ ßÄö\"\\/\n\t\x01{}[]:,€");
    const int length = random.bounded(longest + 1);
    QString text;
    while (text.size() < length) {
        const int kind = random.bounded(10);
        if (kind == 0) {
            const char32_t beyond = char32_t(0x1F600 + random.bounded(64));
            text += QString::fromUcs4(&beyond, 1);
        } else if (kind == 1) {
            text += QChar(ushort(0x4E00 + random.bounded(0x5000)));
        } else {
            text += pieces.at(random.bounded(pieces.size()));
        }
    }
    return text;
}

int anyInt(QRandomGenerator &random)
{
    return int(random.generate());
}

/**
 * A judgement the judging session can hold: marks the keys give with the
 * deductions the screen reckons, or, for a stored one, values the data file
 * held (inFile) that the keys would not give; texts as long as a file holds.
 */
KeptJudgement randomJudgement(QRandomGenerator &random, int id)
{
    KeptJudgement kept;
    ACJudgementData &j = kept.judgement;
    j.ID = id;
    j.WbID = 1 + random.bounded(std::numeric_limits<int>::max() - 1);
    j.WettID = random.bounded(3) == 0 ? 0 : random.bounded(std::numeric_limits<int>::max());
    j.Startnummer = anyInt(random);
    j.Gericht = random.bounded(4);
    j.State = random.bounded(ACJudgementData::StateAbsent + 1);
    if (random.bounded(2) == 1)
        j.timeStamp = QDateTime::fromSecsSinceEpoch(qint64(random.generate64() % quint64(253402300799)));
    j.Ansager = randomText(random, 40);
    j.Schreiber = randomText(random, random.bounded(8) == 0 ? 3000 : 80);
    j.Obmann = randomText(random, 100);
    int tactical = 0;
    bool devalued = false;
    for (int r = 0; r < ACJudgementData::RowCount; ++r) {
        MarkRecord &m = j.marks[size_t(r)];
        if (random.bounded(3) == 0) {
            m.X = uint8_t(random.bounded(256));
            m.W = uint8_t(random.bounded(256));
            m.S = uint8_t(random.bounded(256));
            m.O = uint8_t(random.bounded(256));
        }
        if (r < 1 || r > 30)
            continue;
        static const uint8_t steps[] = { 0, 10, 50, 100 };
        m.P = steps[random.bounded(4)];
        devalued = devalued || m.P != 0;
        if (tactical < 9 && random.bounded(4) == 0) {
            m.taktCount = uint8_t(1 + random.bounded(255));
            m.taktPoints = uint16_t(random.bounded(65536));
            ++tactical;
        }
    }
    j.times.total = random.bounded(std::numeric_limits<int>::max());
    uint8_t *const minutes[] = { &j.times.u1, &j.times.u2, &j.times.u3, &j.times.u4, &j.times.u5, &j.times.u6 };
    for (uint8_t *minute : minutes)
        *minute = uint8_t(random.bounded(ACJudgementData::RowCount));
    if (id > 0 && random.bounded(2) == 0) {
        // Loaded from the file: what it held, some of it beyond the keys, stays as it was.
        ACJudgementData &held = kept.inFile;
        held = j;
        held.Gericht = anyInt(random);
        held.State = anyInt(random);
        held.WbID = anyInt(random);
        held.Startnummer = anyInt(random);
        held.AbzugAusf = anyInt(random);
        held.AbzugSchw = anyInt(random);
        held.times.total = anyInt(random);
        held.times.u3 = uint8_t(random.bounded(256));
        held.marks[0].P = uint8_t(random.bounded(256));
        held.marks[31].taktPoints = uint16_t(random.bounded(65536));
        held.marks[5].P = 33;
        held.timeStamp = QDateTime::fromSecsSinceEpoch(-qint64(random.generate64() % (quint64(1) << 40)));
        j.Gericht = held.Gericht;
        j.WbID = qMax(1, held.WbID);
        j.times.u3 = held.times.u3;
        j.times.total = held.times.total;
        j.marks[0].P = held.marks[0].P;
        j.marks[31].taktPoints = held.marks[31].taktPoints;
        j.marks[5].P = 33;
        j.timeStamp = held.timeStamp;
        devalued = true;
    }
    j.AbzugAusf = JudgementScorer::faultSummary(j).execution;
    j.AbzugSchw = devalued ? anyInt(random) : 0;
    kept.starter = randomText(random, 200);
    kept.sheet = randomText(random, random.bounded(4) == 0 ? 400 : 40);
    const int athletes = random.bounded(7);
    for (int a = 0; a < athletes; ++a)
        kept.athletes << anyInt(random);
    return kept;
}

bool sameEntry(const KeptJudgement &a, const KeptJudgement &b)
{
    return a.judgement == b.judgement && a.inFile == b.inFile && a.starter == b.starter && a.sheet == b.sheet
        && a.athletes == b.athletes;
}

/** Each of kept comes back once among read, equal in every field; the first that does not, named. */
QString missingOf(const QList<KeptJudgement> &kept, QList<KeptJudgement> read)
{
    if (kept.size() != read.size())
        return QStringLiteral("%1 kept, %2 read").arg(kept.size()).arg(read.size());
    for (int i = 0; i < kept.size(); ++i) {
        const auto found = std::find_if(
            read.begin(), read.end(), [&](const KeptJudgement &entry) { return sameEntry(entry, kept.at(i)); });
        if (found == read.end())
            return QStringLiteral("judgement %1 (ID %2) not read back as kept").arg(i).arg(kept.at(i).judgement.ID);
        read.erase(found);
    }
    return QString();
}

/** The kept file's document with the first entry's judgement changed by change. */
QByteArray withJudgement(const QByteArray &bytes, const std::function<void(QJsonObject &)> &change,
    const QString &part = QStringLiteral("judgement"))
{
    QJsonObject root = QJsonDocument::fromJson(bytes).object();
    QJsonArray entries = root.value(QStringLiteral("judgements")).toArray();
    QJsonObject entry = entries.at(0).toObject();
    QJsonObject judgement = entry.value(part).toObject();
    change(judgement);
    entry[part] = judgement;
    entries[0] = entry;
    root[QStringLiteral("judgements")] = entries;
    return QJsonDocument(root).toJson();
}

void setMark(QJsonObject &judgement, int row, int value, int part)
{
    QJsonArray marks = judgement.value(QStringLiteral("marks")).toArray();
    QJsonArray fields = marks.at(row).toArray();
    fields[part] = value;
    marks[row] = fields;
    judgement[QStringLiteral("marks")] = marks;
}

/**
 * A kept file as the last release wrote it (format 2, the texts within its
 * limits): a judgement stored in part with the file's record of it, and a
 * file moved aside.
 */
const char *const kReleaseFile = R"({
    "dataFile": "/home/trainer/.local/share/ViLo_Zelmo/databases/ZelmoTraining.ldb",
    "format": 2,
    "identity": "3b1f2a4c-5d6e-4f70-8a9b-0c1d2e3f4a5b",
    "judgements": [
        {
            "athletes": [ 1 ],
            "inFile": {
                "AbzugAusf": 20, "AbzugSchw": 0, "Ansager": "", "Gericht": 1, "ID": 7, "Obmann": "Olga",
                "Schreiber": "", "Startnummer": 4, "State": 1, "WbID": 3, "WettID": 0, "timeStamp": 1767225600,
                "marks": [ [0,0,0,0,0,0,0], [1,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0] ],
                "times": [ 0, 0, 0, 0, 0, 0, 0 ] },
            "judgement": {
                "AbzugAusf": 170, "AbzugSchw": 12, "Ansager": "", "Gericht": 1, "ID": 7, "Obmann": "Olga",
                "Schreiber": "", "Startnummer": 4, "State": 1, "WbID": 3, "WettID": 0, "timeStamp": 1767225600,
                "marks": [ [0,1,0,0,0,0,0], [1,0,0,0,10,0,0], [0,0,1,0,0,0,0], [0,0,0,0,0,2,50], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0], [0,0,0,0,0,0,0],
                    [0,0,0,0,0,0,0], [0,0,0,0,0,0,0] ],
                "times": [ 95, 4, 9, 0, 0, 0, 0 ] },
            "replaces": [ "aaaaaaaa-2222-4333-8444-555555555555" ],
            "sheet": "Kür 2026",
            "starter": "Anna Zeller",
            "token": "11111111-2222-4333-8444-555555555555"
        }
    ],
    "setAside": [ { "from": "/data/ZelmoTraining.ldb.pending-judgements",
                    "to": "/data/ZelmoTraining.ldb.pending-judgements.set-aside-1" } ]
}
)";

/** A keep's entry of its own: the judgement the keys give, named as the keep names it. */
KeptJudgement named(KeptJudgement entry)
{
    entry.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return entry;
}

/** The tokens of the entries, in their order. */
QStringList tokensOf(const QList<KeptJudgement> &entries)
{
    QStringList tokens;
    for (const KeptJudgement &entry : entries)
        tokens << entry.token;
    return tokens;
}

/**
 * What the next start takes of the data file's kept files: every file at its
 * places read by the one reader of the keep and the start (which moves aside
 * what cannot be read), this data file's entries each once. unreadable gets
 * the paths of the files that could not be read.
 */
QList<KeptJudgement> readAtTheNextStart(const QString &dataFile, QStringList *unreadable)
{
    QList<KeptJudgement> entries;
    for (const KeptPlaceFile &met : KeptJudgements::readPlaces(dataFile, kIdentity)) {
        if (met.owner == KeptPlaceFile::Owner::This)
            entries += met.file.entries;
        else
            *unreadable << met.path;
    }
    return KeptJudgements::merged(entries);
}

} // namespace

/** The kept file alone: what the keep writes, the reader takes back, and nothing else of the folder is touched. */
class TestKeptJudgementFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyJudgementTheSessionCanHoldComesBackEqual();
    void keepSpillsOverIntoFilesTheStartReads_data();
    void keepSpillsOverIntoFilesTheStartReads();
    void judgementNoFileCanHoldIsToldNotWritten();
    void laterRecordOfTheSameJudgementKeepsBothEntries();
    void readerRefusesWhatNeitherKeysNorFileGive_data();
    void readerRefusesWhatNeitherKeysNorFileGive();
    void fileOfTheLastReleaseIsRead();
    void keptFileBelongsToItsDataFile_data();
    void keptFileBelongsToItsDataFile();
    void onlyTheProgramsOwnTemporariesAreTaken_data();
    void onlyTheProgramsOwnTemporariesAreTaken();
    void elsewhereOnlyTheNamesOfKeptFilesAreRead_data();
    void elsewhereOnlyTheNamesOfKeptFilesAreRead();
    void crowdedFolderIsReadUpToItsBound();
    void keepSyncsItsTemporaryBeforeTheRenameAndTheFolderAfter_data();
    void keepSyncsItsTemporaryBeforeTheRenameAndTheFolderAfter();
    void folderThatDoesNotSyncRefusesTheKeep_data();
    void folderThatDoesNotSyncRefusesTheKeep();
    void killBetweenTheSpillOverWritesLosesNoEntry_data();
    void killBetweenTheSpillOverWritesLosesNoEntry();

private:
    QString dataFile() const { return m_folder->filePath(QStringLiteral("Daten.ldb")); }
    /** The user's data folder of the test home, where the keep's second place lies. */
    static QString userDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
    /** The recorded calls with the folder as "D", the user's data folder as "S", the kept files' names as "kept". */
    QStringList plain(const QStringList &lines) const;

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestKeptJudgementFile::init()
{
    KeptJudgements::forgetRun();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Only the place beside the data file: the user's folders of the test home hold nothing of other rows.
    for (const QString &place : KeptJudgements::placesFor(dataFile()).mid(1))
        QVERIFY(!QFile::exists(place));
}

void TestKeptJudgementFile::cleanup()
{
    KeptJudgements::setFolderBeside(nullptr);
    KeptJudgements::forgetRun();
    // What a row kept in the user's folders of the test home.
    const QStringList places = KeptJudgements::placesFor(dataFile());
    for (const QString &place : places.mid(1, 2))
        QDir(QFileInfo(place).absolutePath()).removeRecursively();
    m_folder.reset();
}

QStringList TestKeptJudgementFile::plain(const QStringList &lines) const
{
    const QStringList places = KeptJudgements::placesFor(dataFile());
    QStringList result;
    for (QString line : lines) {
        line.replace(QFileInfo(places.at(1)).fileName(), QStringLiteral("kept"));
        line.replace(QFileInfo(places.at(0)).fileName(), QStringLiteral("kept"));
        line.replace(m_folder->path(), QStringLiteral("D"));
        line.replace(userDataFolder(), QStringLiteral("S"));
        line.replace(
            QRegularExpression(QStringLiteral("[^/. ][^/ ]*\\.pending-judgements-where")), QStringLiteral("record"));
        line.replace(QRegularExpression(QStringLiteral("\\.tmp-[A-Za-z0-9]{8}")), QStringLiteral(".tmp-*"));
        result << line;
    }
    return result;
}

void TestKeptJudgementFile::everyJudgementTheSessionCanHoldComesBackEqual()
{
    // Seeded, so that a failure comes again; a new seed is a new sample.
    const quint32 seed = 20261216;
    QRandomGenerator random(seed);
    QList<KeptJudgement> kept;
    for (int n = 0; n < 130; ++n) {
        // Every third one never stored; the rest with IDs of their own.
        kept << randomJudgement(random, n % 3 == 0 ? 0 : n + 1);
        // The keep names it anew; a name of its own lets it pass the same check here.
        kept.last().token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString why;
        QVERIFY2(KeptJudgements::fits(kept.last(), &why), qPrintable(why));
        QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, kept.last()));
    }
    const QString missing = missingOf(kept, KeptJudgements::read(dataFile()));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(missing)));
    // Each file as its reader takes it: nothing refused, this data file's.
    for (const QString &place : KeptJudgements::placesFor(dataFile())) {
        const KeptFile file = KeptJudgements::readFile(place);
        if (file.state == KeptFile::State::Missing)
            continue;
        QCOMPARE(file.state, KeptFile::State::Readable);
        QCOMPARE(file.refusedEntries, QStringList());
        QVERIFY(KeptJudgements::belongsTo(file, dataFile(), kIdentity));
    }
}

void TestKeptJudgementFile::keepSpillsOverIntoFilesTheStartReads_data()
{
    QTest::addColumn<int>("keeps");
    QTest::addColumn<int>("textLength");
    // Entries in the files in order: beside the data file, then its further files.
    QTest::addColumn<QList<int>>("inFiles");
    QTest::newRow("101 keeps") << 101 << 10 << QList<int> { 100, 1 };
    QTest::newRow("150 keeps") << 150 << 10 << QList<int> { 100, 50 };
    // Jury names of 600 000 characters of three bytes each: two fit the bytes of a file.
    QTest::newRow("the bytes of a file") << 5 << 600000 << QList<int> { 2, 2, 1 };
}

void TestKeptJudgementFile::keepSpillsOverIntoFilesTheStartReads()
{
    QFETCH(int, keeps);
    QFETCH(int, textLength);
    QFETCH(QList<int>, inFiles);
    QList<KeptJudgement> kept;
    for (int n = 0; n < keeps; ++n) {
        KeptJudgement entry = keyed(n % 2 == 0 ? 0 : n);
        entry.judgement.Schreiber = QString(textLength, QChar(0x20AC)) + QString::number(n);
        kept << entry;
        QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, entry));
    }
    QVERIFY(!KeptJudgements::lostThisRun());
    bool ok = false;
    QCOMPARE(missingOf(kept, KeptJudgements::read(dataFile(), &ok)), QString());
    QVERIFY(ok);
    const QString path = KeptJudgements::pathFor(dataFile());
    QStringList expected { path };
    for (int n = 2; n <= inFiles.size(); ++n)
        expected << path + QStringLiteral("-%1").arg(n);
    QCOMPARE(KeptJudgements::placesFor(dataFile()).mid(3), expected.mid(1));
    for (int n = 0; n < inFiles.size(); ++n) {
        const KeptFile file = KeptJudgements::readFile(expected.at(n));
        QCOMPARE(file.state, KeptFile::State::Readable);
        QCOMPARE(file.entries.size(), inFiles.at(n));
        QVERIFY(QFileInfo(expected.at(n)).size() <= KeptJudgements::maxFileBytes);
    }
    // Nothing of this data file's was moved aside, and no temporary stays.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
        QStringList(expected).replaceInStrings(m_folder->path() + QLatin1Char('/'), QString()));
}

void TestKeptJudgementFile::judgementNoFileCanHoldIsToldNotWritten()
{
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, keyed(0)));
    const QByteArray before = bytesOf(KeptJudgements::pathFor(dataFile()));
    KeptJudgement huge = keyed(0);
    // Four megabytes of three-byte letters: more than any kept file may hold.
    huge.judgement.Obmann = QString(1500000, QChar(0x20AC));
    bool kept = true;
    {
        const QuietStderr quiet;
        kept = KeptJudgements::keep(dataFile(), kIdentity, huge);
    }
    QVERIFY(!kept);
    QVERIFY(KeptJudgements::lostThisRun());
    // What was kept before stays as it was.
    QCOMPARE(bytesOf(KeptJudgements::pathFor(dataFile())), before);
    QCOMPARE(KeptJudgements::placesFor(dataFile()).size(), 3);
}

void TestKeptJudgementFile::laterRecordOfTheSameJudgementKeepsBothEntries()
{
    // The first end: judged on the record of jury 1.
    const KeptJudgement first = keyed(7);
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, first));
    // Between the ends another program gave the record a jury 9, and the next run judged on that record.
    KeptJudgement later = keyed(7);
    later.judgement.Gericht = 9;
    later.inFile.Gericht = 9;
    later.judgement.marks[1].X = 2;
    later.judgement.AbzugAusf = JudgementScorer::faultSummary(later.judgement).execution;
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, later));
    QVERIFY(!KeptJudgements::lostThisRun());
    // Over the earlier record the later inputs could not be kept: each stays over the record it was judged on.
    const QList<KeptJudgement> read = KeptJudgements::read(dataFile());
    QCOMPARE(missingOf({ first, later }, read), QString());
    for (const KeptJudgement &entry : read)
        QVERIFY(entry.replaces.isEmpty());
}

void TestKeptJudgementFile::readerRefusesWhatNeitherKeysNorFileGive_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("taken");
    // As the keep wrote it.
    QTest::newRow("as kept") << "judgement"
                             << "" << true;
    QTest::newRow("an inFile of another judgement") << "inFile"
                                                    << "ID 8" << false;
    QTest::newRow("an inFile without an ID") << "inFile"
                                             << "ID 0" << false;
    QTest::newRow("a tenth tactical row") << "judgement"
                                          << "tactical rows 10" << false;
    QTest::newRow("nine tactical rows") << "judgement"
                                        << "tactical rows 9" << true;
    QTest::newRow("a devaluation on the A row") << "judgement"
                                                << "P row 0" << false;
    QTest::newRow("a devaluation on the E row") << "judgement"
                                                << "P row 31" << false;
    QTest::newRow("a devaluation of 33 percent") << "judgement"
                                                 << "P row 4" << false;
    QTest::newRow("tactical points without a level") << "judgement"
                                                     << "points row 4" << false;
    QTest::newRow("a minute mark past the last row") << "judgement"
                                                     << "minute 32" << false;
    QTest::newRow("a minute mark on the last row") << "judgement"
                                                   << "minute 31" << true;
    QTest::newRow("a jury 4") << "judgement"
                              << "Gericht 4" << false;
    // The deductions against the marks: the file was edited or damaged.
    QTest::newRow("an execution deduction the marks do not give") << "judgement"
                                                                  << "AbzugAusf 1500" << false;
    QTest::newRow("an X more than the deduction") << "judgement"
                                                  << "X row 7" << false;
    QTest::newRow("a difficulty deduction without a devaluation") << "judgement"
                                                                  << "no devaluation" << false;
    // What the file held of the judgement (loaded, then judged on) may lie beyond the keys.
    QTest::newRow("a devaluation on the A row the file held") << "both"
                                                              << "P row 0" << true;
    QTest::newRow("a minute mark the file held") << "both"
                                                 << "minute 200" << true;
    QTest::newRow("a jury 9 the file held") << "both"
                                            << "Gericht 9" << true;
    QTest::newRow("texts as long as the file holds them") << "judgement"
                                                          << "long texts" << true;
}

void TestKeptJudgementFile::readerRefusesWhatNeitherKeysNorFileGive()
{
    QFETCH(QString, part);
    QFETCH(QString, change);
    QFETCH(bool, taken);
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, keyed(7)));
    const QString path = KeptJudgements::pathFor(dataFile());
    QByteArray bytes = bytesOf(path);
    const QStringList words = change.split(QLatin1Char(' '));
    const auto apply = [&](QJsonObject &j) {
        if (change.startsWith(QLatin1String("ID ")) || change.startsWith(QLatin1String("Gericht "))
            || change.startsWith(QLatin1String("AbzugAusf "))) {
            j[words.at(0)] = words.at(1).toInt();
        } else if (change.startsWith(QLatin1String("tactical rows "))) {
            // Row 3 carries tactical marks already.
            for (int r = 10; r < 10 + words.at(2).toInt() - 1; ++r) {
                setMark(j, r, 1, 5);
                setMark(j, r, 40, 6);
            }
        } else if (change.startsWith(QLatin1String("P row "))) {
            setMark(j, words.at(2).toInt(), words.at(2) == QLatin1String("4") ? 33 : 50, 4);
        } else if (change.startsWith(QLatin1String("points row "))) {
            setMark(j, words.at(2).toInt(), 40, 6);
        } else if (change.startsWith(QLatin1String("X row "))) {
            setMark(j, words.at(2).toInt(), 1, 0);
        } else if (change.startsWith(QLatin1String("minute "))) {
            QJsonArray times = j.value(QStringLiteral("times")).toArray();
            times[2] = words.at(1).toInt();
            j[QStringLiteral("times")] = times;
        } else if (change == QLatin1String("no devaluation")) {
            setMark(j, 2, 0, 4);
        } else if (change == QLatin1String("long texts")) {
            j[QStringLiteral("Obmann")] = QString(100, QLatin1Char('o'));
            j[QStringLiteral("Schreiber")] = QString(5000, QChar(0x00DF));
        }
    };
    if (!change.isEmpty()) {
        bytes = withJudgement(bytes, apply, part == QLatin1String("both") ? QStringLiteral("judgement") : part);
        if (part == QLatin1String("both"))
            bytes = withJudgement(bytes, apply, QStringLiteral("inFile"));
    }
    if (change == QLatin1String("long texts")) {
        QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QJsonArray entries = root.value(QStringLiteral("judgements")).toArray();
        QJsonObject entry = entries.at(0).toObject();
        entry[QStringLiteral("sheet")] = QString(300, QLatin1Char('s'));
        entries[0] = entry;
        root[QStringLiteral("judgements")] = entries;
        bytes = QJsonDocument(root).toJson();
    }
    const KeptFile file = KeptJudgements::parse(bytes);
    QCOMPARE(file.state, KeptFile::State::Readable);
    QCOMPARE(file.entries.size(), taken ? 1 : 0);
    QCOMPARE(file.refusedEntries.size(), taken ? 0 : 1);
    if (taken) {
        // Whatever the reader takes, the keep writes again as it is.
        QVERIFY(KeptJudgements::fits(file.entries.first()));
        KeptJudgements::forgetRun();
        QVERIFY(QFile::remove(path));
        QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, file.entries.first()));
        const QList<KeptJudgement> again = KeptJudgements::read(dataFile());
        QCOMPARE(again.size(), 1);
        QVERIFY(sameEntry(again.first(), file.entries.first()));
    }
}

void TestKeptJudgementFile::fileOfTheLastReleaseIsRead()
{
    const KeptFile file = KeptJudgements::parse(QByteArray(kReleaseFile));
    QCOMPARE(file.state, KeptFile::State::Readable);
    QCOMPARE(file.refusedEntries, QStringList());
    QCOMPARE(file.entries.size(), 1);
    QCOMPARE(file.identity, kIdentity);
    const KeptJudgement &entry = file.entries.first();
    QCOMPARE(entry.judgement.ID, 7);
    QCOMPARE(entry.judgement.AbzugAusf, 170);
    QCOMPARE(entry.inFile.AbzugAusf, 20);
    QCOMPARE(entry.judgement.times.u2, uint8_t(9));
    QCOMPARE(entry.replaces, QStringList { "aaaaaaaa-2222-4333-8444-555555555555" });
    QCOMPARE(entry.sheet, QStringLiteral("Kür 2026"));
    QCOMPARE(file.setAside.size(), 1);
    // Kept on by a keep of this release, beside a data file of that identity.
    const QString kept = KeptJudgements::pathFor(dataFile());
    QVERIFY(writeBytes(kept, kReleaseFile));
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, keyed(0)));
    QCOMPARE(KeptJudgements::read(dataFile()).size(), 2);
    QCOMPARE(KeptJudgements::readFile(kept).setAside.size(), 1);
}

void TestKeptJudgementFile::keptFileBelongsToItsDataFile_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("fileIdentity");
    QTest::addColumn<bool>("belongs");
    const QString other = QStringLiteral("0f0e0d0c-0b0a-4998-8776-655443322110");
    QTest::newRow("its identity") << kIdentity << "this" << kIdentity << true;
    // A copy of the data file carries the identity too: the sheet and inFile checks decide then.
    QTest::newRow("its identity, another path") << kIdentity << "other" << kIdentity << true;
    QTest::newRow("another identity, this path") << other << "this" << kIdentity << false;
    // Kept while the data file had no identity yet (an older file opened read-only), now it has one.
    QTest::newRow("no identity, this path") << ""
                                            << "this" << kIdentity << true;
    QTest::newRow("no identity, this path through a link") << ""
                                                           << "link" << kIdentity << true;
    QTest::newRow("no identity, this path not cleaned") << ""
                                                        << "dots" << kIdentity << true;
    QTest::newRow("no identity, still none") << ""
                                             << "this"
                                             << "" << true;
    QTest::newRow("no identity, another path") << ""
                                               << "other" << kIdentity << false;
    QTest::newRow("no identity, no path") << ""
                                          << "" << kIdentity << false;
    QTest::newRow("an identity, the data file has none") << kIdentity << "this"
                                                         << "" << false;
}

void TestKeptJudgementFile::keptFileBelongsToItsDataFile()
{
    QFETCH(QString, identity);
    QFETCH(QString, named);
    QFETCH(QString, fileIdentity);
    QFETCH(bool, belongs);
    QVERIFY(writeBytes(dataFile(), "SQLite format 3"));
    const QString link = m_folder->filePath(QStringLiteral("Verweis.ldb"));
    QVERIFY(QFile::link(dataFile(), link));
    QString path;
    if (named == QLatin1String("this"))
        path = dataFile();
    else if (named == QLatin1String("link"))
        path = link;
    else if (named == QLatin1String("dots"))
        path = m_folder->path() + QStringLiteral("/sub/../Daten.ldb");
    else if (named == QLatin1String("other"))
        path = m_folder->filePath(QStringLiteral("Andere.ldb"));
    QVERIFY(KeptJudgements::keep(dataFile(), identity, keyed(0)));
    QJsonObject root = QJsonDocument::fromJson(bytesOf(KeptJudgements::pathFor(dataFile()))).object();
    root[QStringLiteral("dataFile")] = path;
    const KeptFile file = KeptJudgements::parse(QJsonDocument(root).toJson());
    QCOMPARE(file.state, KeptFile::State::Readable);
    QCOMPARE(KeptJudgements::belongsTo(file, dataFile(), fileIdentity), belongs);
}

void TestKeptJudgementFile::onlyTheProgramsOwnTemporariesAreTaken_data()
{
    // What lies beside the kept file before a keep: a name and its bytes ("kept" a copy of the kept file, "new"
    // a kept file with an entry of its own, "foreign" one of another data file).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bytes");
    // What the keep left there: "untouched", "gone" (its entries in the kept file), "aside" (moved, named).
    QTest::addColumn<QString>("afterKeep");
    // What removing the stray temporaries at the start leaves: "untouched" or "gone".
    QTest::addColumn<QString>("afterStart");
    QTest::newRow("the user's .backup") << ".pending-judgements.backup"
                                        << "kept"
                                        << "untouched"
                                        << "untouched";
    QTest::newRow("the user's .orig12") << ".pending-judgements.orig12"
                                        << "kept"
                                        << "untouched"
                                        << "untouched";
    QTest::newRow("a temporary of the last release") << ".pending-judgements.Ab3xZ9"
                                                     << "new"
                                                     << "untouched"
                                                     << "untouched";
    QTest::newRow("not a further file") << ".pending-judgements-2x"
                                        << "new"
                                        << "untouched"
                                        << "untouched";
    QTest::newRow("own temporary, torn") << "tmp"
                                         << "torn"
                                         << "aside"
                                         << "untouched";
    QTest::newRow("own temporary, all in the kept file") << "tmp"
                                                         << "kept"
                                                         << "gone"
                                                         << "gone";
    // A keep killed before its rename: its entry is in no other file.
    QTest::newRow("own temporary with a new entry") << "tmp"
                                                    << "new"
                                                    << "gone"
                                                    << "untouched";
    QTest::newRow("own temporary of another data file") << "tmp"
                                                        << "foreign"
                                                        << "untouched"
                                                        << "untouched";
    QTest::newRow("own name, wrong letters") << ".pending-judgements.tmp-abc"
                                             << "kept"
                                             << "untouched"
                                             << "untouched";
}

void TestKeptJudgementFile::onlyTheProgramsOwnTemporariesAreTaken()
{
    QFETCH(QString, name);
    QFETCH(QString, bytes);
    QFETCH(QString, afterKeep);
    QFETCH(QString, afterStart);
    const QString kept = KeptJudgements::pathFor(dataFile());
    const QString fileName = QFileInfo(kept).fileName();
    const QString lying = name == QLatin1String("tmp")
        ? m_folder->filePath(QLatin1Char('.') + fileName + QStringLiteral(".tmp-Ab3xZ9q7"))
        : dataFile() + name;
    // Two kept files: what the kept file holds, and what a keep of one more judgement (killed before its rename) had
    // written.
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, keyed(0)));
    const QByteArray first = bytesOf(kept);
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, keyed(0)));
    const QByteArray second = bytesOf(kept);
    QByteArray content = bytes == QLatin1String("new") ? second : first;
    if (bytes == QLatin1String("torn"))
        content = second.left(second.size() / 2);
    if (bytes == QLatin1String("foreign"))
        content.replace(kIdentity.toLatin1(), "0f0e0d0c-0b0a-4998-8776-655443322110");
    QVERIFY(writeBytes(kept, first));
    QVERIFY(writeBytes(lying, content));
    const int entriesBefore = bytes == QLatin1String("new") && name == QLatin1String("tmp") ? 2 : 1;
    // The start reads the program's own temporaries, and nothing else beside the kept file.
    QCOMPARE(KeptJudgements::read(dataFile()).size(), entriesBefore);

    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, keyed(0)));
    const KeptFile after = KeptJudgements::readFile(kept);
    if (afterKeep == QLatin1String("untouched")) {
        QCOMPARE(bytesOf(lying), content);
    } else if (afterKeep == QLatin1String("gone")) {
        QVERIFY(!QFileInfo::exists(lying));
    } else {
        QVERIFY(!QFileInfo::exists(lying));
        QCOMPARE(bytesOf(lying + QStringLiteral(".set-aside-1")), content);
        QCOMPARE(after.setAside.size(), 1);
        QCOMPARE(after.setAside.first().to, lying + QStringLiteral(".set-aside-1"));
    }
    // Every entry of the kept files and the temporary is kept, each once.
    QCOMPARE(after.entries.size(), entriesBefore + 1);
    QCOMPARE(KeptJudgements::read(dataFile()).size(), entriesBefore + 1);

    // At the start: what lay there before the keep, beside the kept file as it was.
    QVERIFY(writeBytes(kept, first));
    QVERIFY(writeBytes(lying, content));
    KeptJudgements::removeStrayTemporaries(kept);
    if (afterStart == QLatin1String("untouched"))
        QCOMPARE(bytesOf(lying), content);
    else
        QVERIFY(!QFileInfo::exists(lying));
    QCOMPARE(bytesOf(kept), first);
}

void TestKeptJudgementFile::elsewhereOnlyTheNamesOfKeptFilesAreRead_data()
{
    // A name beside the data file "Daten.ldb", holding a kept file of this data file's identity kept for the data
    // file "Alt.ldb" that is gone (the data file renamed since).
    QTest::addColumn<QString>("name");
    // Found as this data file's, or not read at all.
    QTest::addColumn<bool>("found");
    QTest::newRow("a kept file") << "Alt.ldb.pending-judgements" << true;
    QTest::newRow("a further file") << "Alt.ldb.pending-judgements-2" << true;
    QTest::newRow("a further file 100") << "Alt.ldb.pending-judgements-100" << true;
    QTest::newRow("a temporary") << ".Alt.ldb.pending-judgements.tmp-Ab3xZ9q7" << true;
    QTest::newRow("a further file's temporary") << ".Alt.ldb.pending-judgements-3.tmp-Ab3xZ9q7" << true;
    QTest::newRow("a hidden data file's kept file") << ".Alt.ldb.pending-judgements" << true;
    // The data file's own places are read as such, not as found elsewhere.
    QTest::newRow("its own place") << "Daten.ldb.pending-judgements" << false;
    QTest::newRow("its own further file") << "Daten.ldb.pending-judgements-2" << false;
    QTest::newRow("moved aside") << "Alt.ldb.pending-judgements.set-aside-1" << false;
    QTest::newRow("the user's copy") << "Alt.ldb.pending-judgements.backup" << false;
    QTest::newRow("a further file with a leading zero") << "Alt.ldb.pending-judgements-02" << false;
    QTest::newRow("a further file 1") << "Alt.ldb.pending-judgements-1" << false;
    QTest::newRow("a temporary of other letters") << ".Alt.ldb.pending-judgements.tmp-abc" << false;
    QTest::newRow("a temporary without its dot") << "Alt.ldb.pending-judgements.tmp-Ab3xZ9q7" << false;
    QTest::newRow("only the suffix") << ".pending-judgements" << false;
}

void TestKeptJudgementFile::elsewhereOnlyTheNamesOfKeptFilesAreRead()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    const QString old = m_folder->filePath(QStringLiteral("Alt.ldb"));
    QVERIFY(KeptJudgements::keep(old, kIdentity, keyed(0)));
    const QString path = m_folder->filePath(name);
    if (path != KeptJudgements::pathFor(old))
        QVERIFY(QFile::rename(KeptJudgements::pathFor(old), path));
    const QByteArray bytes = bytesOf(path);

    const KeptFilesFound elsewhere = KeptJudgements::findElsewhere(dataFile(), kIdentity);
    QCOMPARE(elsewhere.crowded, QStringList());
    QCOMPARE(elsewhere.files.size(), found ? 1 : 0);
    if (found) {
        const KeptPlaceFile &file = elsewhere.files.first();
        QCOMPARE(file.path, path);
        QCOMPARE(file.place, -1);
        QCOMPARE(file.owner, KeptPlaceFile::Owner::This);
        QCOMPARE(file.file.entries.size(), 1);
        QCOMPARE(file.file.dataFile, old);
    }
    // Read, never changed.
    QCOMPARE(bytesOf(path), bytes);
    QCOMPARE(
        QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { name });
}

void TestKeptJudgementFile::crowdedFolderIsReadUpToItsBound()
{
    // More kept files' names than a start reads in a folder, each a kept file that cannot be read.
    const int names = KeptJudgements::maxFoundFiles + 1;
    for (int n = 0; n < names; ++n)
        QVERIFY(writeBytes(
            m_folder->filePath(QStringLiteral("D%1.ldb.pending-judgements").arg(n, 4, 10, QLatin1Char('0'))), "x"));
    const KeptFilesFound elsewhere = KeptJudgements::findElsewhere(dataFile(), kIdentity);
    QCOMPARE(elsewhere.files.size(), KeptJudgements::maxFoundFiles);
    QCOMPARE(elsewhere.crowded, QStringList { m_folder->path() });
    for (const KeptPlaceFile &file : elsewhere.files)
        QCOMPARE(file.owner, KeptPlaceFile::Owner::Unreadable);
}

void TestKeptJudgementFile::keepSyncsItsTemporaryBeforeTheRenameAndTheFolderAfter_data()
{
    // What lies at the places before the keep: nothing, a kept file, a full kept file (maxEntries), or a file in
    // the way of the place beside the data file, which then takes nothing (its folder is a file).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("calls");
    const QStringList writeNew { "create D/.kept.tmp-*", "write D/.kept.tmp-*", "sync D/.kept.tmp-*",
        "close D/.kept.tmp-*", "rename (no replace) D/.kept.tmp-* -> D/kept", "syncFolder D" };
    // Then the record of the place in the program's folder of the user's data folder, written as a kept file is:
    // once the kept files are on disk.
    const QString records = QStringLiteral("S/ViLo_Zelmo/pending-judgements");
    const QStringList record { "create " + records + "/.record.tmp-*", "write " + records + "/.record.tmp-*",
        "sync " + records + "/.record.tmp-*", "close " + records + "/.record.tmp-*",
        "rename " + records + "/.record.tmp-* -> " + records + "/record", "syncFolder " + records };
    QTest::newRow("a new kept file") << "nothing" << writeNew + record;
    QTest::newRow("the kept file rewritten")
        << "kept"
        << QStringList { "create D/.kept.tmp-*", "write D/.kept.tmp-*", "sync D/.kept.tmp-*", "close D/.kept.tmp-*",
               "rename D/.kept.tmp-* -> D/kept", "syncFolder D" }
            + record;
    // The new further file before the last file is rewritten.
    QTest::newRow("a further file, then the full one rewritten")
        << "full"
        << QStringList { "create D/.kept-2.tmp-*", "write D/.kept-2.tmp-*", "sync D/.kept-2.tmp-*",
               "close D/.kept-2.tmp-*", "rename (no replace) D/.kept-2.tmp-* -> D/kept-2", "syncFolder D",
               "create D/.kept.tmp-*", "write D/.kept.tmp-*", "sync D/.kept.tmp-*", "close D/.kept.tmp-*",
               "rename D/.kept.tmp-* -> D/kept", "syncFolder D" }
            + record;
    // Each folder made for the user's data folder place is on disk in its parent before the file in it.
    const QString place = QStringLiteral("S/ViLo_Zelmo/pending-judgements");
    QTest::newRow("the user's data folder made fresh")
        << "blocked"
        << QStringList { "create D/blocker/beside/.kept.tmp-* failed", "makeFolder S/ViLo_Zelmo", "syncFolder S",
               "makeFolder " + place, "syncFolder S/ViLo_Zelmo", "syncFolder " + place,
               "create " + place + "/.kept.tmp-*", "write " + place + "/.kept.tmp-*", "sync " + place + "/.kept.tmp-*",
               "close " + place + "/.kept.tmp-*", "rename (no replace) " + place + "/.kept.tmp-* -> " + place + "/kept",
               "syncFolder " + place };
}

void TestKeptJudgementFile::keepSyncsItsTemporaryBeforeTheRenameAndTheFolderAfter()
{
    QFETCH(QString, before);
    QFETCH(QStringList, calls);
    const QString path = KeptJudgements::pathFor(dataFile());
    QList<KeptJudgement> kept;
    if (before == QLatin1String("kept"))
        kept << named(keyed(0));
    for (int n = 0; before == QLatin1String("full") && n < KeptJudgements::maxEntries; ++n)
        kept << named(keyed(0));
    if (!kept.isEmpty())
        QVERIFY(writeBytes(path, KeptJudgements::document(dataFile(), kIdentity, kept, {})));
    // The program's folder of the user's data folder is there (a folder made for the record is on disk in its
    // parent as one made for a kept file, see the last row).
    if (before != QLatin1String("blocked"))
        QVERIFY(QDir().mkpath(userDataFolder() + QStringLiteral("/ViLo_Zelmo/pending-judgements")));
    if (before == QLatin1String("blocked")) {
        const QString blocker = m_folder->filePath(QStringLiteral("blocker"));
        QVERIFY(writeBytes(blocker, "not a folder"));
        KeptJudgements::setFolderBeside([blocker](const QString &) { return blocker + QStringLiteral("/beside"); });
        // The user's data folder is there, the program's folder in it is not.
        QVERIFY(QDir().mkpath(userDataFolder()));
        QVERIFY(QDir(userDataFolder() + QStringLiteral("/ViLo_Zelmo")).removeRecursively());
    }
    RecordingFiles files;

    const KeptJudgement entry = keyed(0);
    QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, entry));
    QCOMPARE(plain(files.lines()), calls);
    // What the calls wrote is what the start reads: every entry, the new one too.
    bool ok = false;
    QCOMPARE(missingOf(kept << entry, KeptJudgements::read(dataFile(), &ok)), QString());
    QVERIFY(ok);
}

void TestKeptJudgementFile::folderThatDoesNotSyncRefusesTheKeep_data()
{
    // Which of the folders' syncs fail: the first (the folder beside the data file), or every one.
    QTest::addColumn<int>("nth");
    QTest::newRow("the folder beside the data file") << 1;
    QTest::newRow("every folder") << 0;
}

void TestKeptJudgementFile::folderThatDoesNotSyncRefusesTheKeep()
{
    QFETCH(int, nth);
    const QStringList places = KeptJudgements::placesFor(dataFile());
    const KeptJudgement entry = keyed(0);
    bool kept = false;
    {
        RecordingFiles files;
        files.failCall(QStringLiteral("syncFolder"), nth, EIO);
        const QuietStderr quiet;
        kept = KeptJudgements::keep(dataFile(), kIdentity, entry);
        QVERIFY2(files.linesOf(QStringLiteral("syncFolder")).value(0).endsWith(QLatin1String(" failed")),
            qPrintable(files.lines().join('\n')));
    }
    if (nth == 0) {
        // Nowhere on disk for sure: told as lost (on standard error), whatever files lie there now.
        QVERIFY(!kept);
        QVERIFY(KeptJudgements::lostThisRun());
        return;
    }
    // The file beside the data file may not survive a power cut: the keep went on to the user's data folder.
    QVERIFY(kept);
    QVERIFY(!KeptJudgements::lostThisRun());
    const KeptFile there = KeptJudgements::readFile(places.at(1));
    QCOMPARE(there.state, KeptFile::State::Readable);
    QCOMPARE(missingOf({ entry }, there.entries), QString());
}

void TestKeptJudgementFile::killBetweenTheSpillOverWritesLosesNoEntry_data()
{
    // The last file near its limit: of entries (maxEntries), or of bytes, with a torn temporary of a killed keep
    // beside it, whose notice of its move aside comes first in the file and pushes the last entry into a new one.
    QTest::addColumn<bool>("bytes");
    // Entries of the new further file, of the file rewritten.
    QTest::addColumn<int>("inFurther");
    QTest::addColumn<int>("inRewritten");
    QTest::newRow("a hundred entries") << false << 1 << KeptJudgements::maxEntries;
    QTest::newRow("four megabytes, a notice ahead") << true << 2 << 1;
}

void TestKeptJudgementFile::killBetweenTheSpillOverWritesLosesNoEntry()
{
    QFETCH(bool, bytes);
    QFETCH(int, inFurther);
    QFETCH(int, inRewritten);
    const QString path = KeptJudgements::pathFor(dataFile());
    const QString further = path + QStringLiteral("-2");
    const QString torn = m_folder->filePath(QLatin1Char('.') + QFileInfo(path).fileName() + ".tmp-Ab3xZ9q7");
    QList<KeptJudgement> before;
    if (bytes) {
        // Two entries whose file has fewer bytes left than the notice of a file moved aside takes.
        KeptJudgement big = named(keyed(0));
        big.judgement.Schreiber = QString(600000, QChar(0x20AC));
        KeptJudgement filler = named(keyed(0));
        const qint64 without = KeptJudgements::document(dataFile(), kIdentity, { big, filler }, {}).size();
        filler.judgement.Schreiber = QString(int(KeptJudgements::maxFileBytes - 40 - without), QLatin1Char('x'));
        before = { big, filler };
    } else {
        for (int n = 0; n < KeptJudgements::maxEntries; ++n)
            before << named(keyed(0));
    }
    const QByteArray full = KeptJudgements::document(dataFile(), kIdentity, before, {});
    QVERIFY(full.size() <= KeptJudgements::maxFileBytes);
    if (bytes)
        QCOMPARE(full.size(), KeptJudgements::maxFileBytes - 40);
    const auto lay = [&] {
        for (const QString &name : QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_folder->filePath(name));
        KeptJudgements::forgetRun();
        return writeBytes(path, full) && (!bytes || writeBytes(torn, "{ \"format\": 2, \"judg"));
    };

    // A whole keep: the further file is new, the full one rewritten, both after the move aside.
    QVERIFY(lay());
    const KeptJudgement entry = named(keyed(0));
    int calls = 0;
    // The calls that write the kept files; the rest write the record of their place in the user's folder.
    int keptCalls = 0;
    {
        RecordingFiles files;
        QVERIFY(KeptJudgements::keep(dataFile(), kIdentity, entry));
        calls = files.lines().size();
        while (keptCalls < calls && !files.lines().at(keptCalls).contains(userDataFolder()))
            ++keptCalls;
        QVERIFY2(keptCalls < calls, qPrintable(files.lines().join('\n')));
        QVERIFY2(files.lines().first().startsWith(bytes ? "rename (no replace) " + torn : "create " + m_folder->path()),
            qPrintable(files.lines().join('\n')));
    }
    QCOMPARE(KeptJudgements::readFile(further).entries.size(), inFurther);
    QCOMPARE(KeptJudgements::readFile(path).entries.size(), inRewritten);
    // The last entry of the full file went on into the new one.
    if (bytes)
        QCOMPARE(KeptJudgements::readFile(further).entries.first().token, before.last().token);

    // Killed before each of its calls in turn: the next start reads every entry kept before, each once.
    for (int stop = 1; stop <= calls; ++stop) {
        QVERIFY(lay());
        bool kept = true;
        {
            RecordingFiles files;
            files.stopAt(stop);
            kept = KeptJudgements::keep(dataFile(), kIdentity, entry);
        }
        // Killed while it wrote the record, the keep is done: the kept files are whole on disk, found beside the data
        // file (only a move to another folder would need the record).
        QVERIFY2(
            kept == (stop > keptCalls), qPrintable(QStringLiteral("killed at call %1 of %2").arg(stop).arg(calls)));
        QStringList unreadable;
        const QList<KeptJudgement> read = readAtTheNextStart(dataFile(), &unreadable);
        // Every entry kept before, by its token; the new one (named anew by the keep) may be there too, once, where
        // the keep got far enough: it was not told as kept.
        QList<KeptJudgement> others;
        for (const KeptJudgement &e : read) {
            if (!tokensOf(before).contains(e.token))
                others << e;
        }
        const QString at = QStringLiteral("killed at call %1 of %2: ").arg(stop).arg(calls);
        QVERIFY2(read.size() - others.size() == before.size(),
            qPrintable(
                at + QStringLiteral("%1 of %2 entries read").arg(read.size() - others.size()).arg(before.size())));
        QVERIFY2(others.isEmpty() || missingOf({ entry }, others).isEmpty(),
            qPrintable(at + QStringLiteral("%1 other entries read").arg(others.size())));
        // Only a keep's temporaries may be torn; a kept file never is.
        for (const QString &file : unreadable)
            QVERIFY2(QFileInfo(file).fileName().contains(QLatin1String(".tmp-")), qPrintable(file));
    }
}

ZELMO_TEST_MAIN(TestKeptJudgementFile)
#include "tst_KeptJudgementFile.moc"
