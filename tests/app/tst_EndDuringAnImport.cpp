#include "ZelmoTest.h"

#include "../exchange/helper_EntryLists.h"
#include "../exchange/helper_ImportRun.h"
#include "../exchange/helper_OtherProgramWriting.h"
#include "competition/WertungListeDB.h"
#include "exchange/formats/XmlImport.h"
#include "helper_ProgramSession.h"
#include "rulebook/ReglementDB.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

/** The ordinary wait for another program's lock in the program: long, so that a wait after the end is plain. */
const int kUsualWait = 30000;
/**
 * How long the program may take from the signal to its exit: about a second,
 * with room for the sanitizers on a busy machine (measured: 0.05 to 0.8 s;
 * 2.6 s once with the machine six times over-booked).
 */
const int kEndMs = 3000;
const int kStartMs = 60000;
/**
 * How long an import of a list of about 10 MB may take to reach the phase it
 * is held in: the reader's passes over a workbook of 7,000 sheets come after
 * all of it is read, some 15 s under the sanitizers.
 */
const int kHeldMs = 240000;
/**
 * The entry list: that many riders of kClubs clubs, each with a sheet of
 * their own; its run takes several seconds, so that a run that went on after
 * the signal would end far later than kEndMs.
 */
const int kRiders = 720;
const int kClubs = 36;
/** The signal comes that long at most after the import began, well inside the run. */
const int kLatestSignalMs = 800;

/** What else uses the data file in a round. */
enum class Other { Nobody, Writing, TakesItAtTheEnd };

/**
 * Entries of the lists the end meets in every phase: about 10 MB in each
 * format, as large as a federation's list of a season gets.
 */
int largeListEntries(EntryLists::Format format)
{
    switch (format) {
    case EntryLists::Xml:
    case EntryLists::Xqz:
        return 9600;
    case EntryLists::Vasku:
        return 11000;
    case EntryLists::Xlsx:
        return 7000;
    case EntryLists::Xls:
        return 2400;
    }
    return 0;
}

/**
 * The steps an import may still take once the end is seen: the first look of
 * each phase it unwinds through. A phase that went on would take the rest of
 * its steps: thousands for these lists.
 */
const int kStepsAfterTheEnd = 8;

/**
 * What the way out frees after the import's stop that the import did not
 * build: what the program's own end frees (its application object, fonts,
 * the log), some 11,000 to 16,000 blocks and about a megabyte. Counted under
 * the address sanitizer.
 */
const long long kOwnEndBlocks = 30000;
/**
 * The bytes the way out may free besides: the file's bytes and a part
 * inflated from it, a few large blocks freed at once as a workbook's reader
 * unwinds (up to some 20 MB), which cost nothing to speak of.
 */
const long long kLargeBlocksBytes = 32 * 1024 * 1024;
/**
 * Of what the import built up to its stop (the heap it held then above what
 * it held at its first step), the way out may free no more than this share.
 * The lists read from a list of about 10 MB are a hundred thousand blocks and
 * more; freeing them block by block holds the sanitizers' end up, so they are
 * left to the process's end, and a row that built them fails once they are
 * freed, however early in the import it stops.
 */
const long long kBuiltShareFreed = 4;

/** The edition of the demo rule book beside the program, as the example entry list there names it. */
QString demoEdition()
{
    QFile example(QStringLiteral(ZELMO_PROGRAM_FOLDER "/Beispielmeldung.xml"));
    if (!example.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("<Reglement>([0-9.]+)</Reglement>"))
                                              .match(QString::fromUtf8(example.readAll()));
    return match.captured(1);
}

QByteArray largeEntryList(const QString &edition)
{
    // Club names that differ in their letters: clubs are told apart by them, not by digits.
    const QStringList trees { "Ahorn", "Birke", "Eiche", "Esche", "Linde", "Ulme" };
    const QStringList places { "tal", "berg", "feld", "au", "bach", "hain" };
    QList<Entry> entries;
    for (int i = 0; i < kRiders; ++i) {
        const int club = i % kClubs;
        Entry entry;
        entry.club = QStringLiteral("RV ") + trees.at(club / places.size()) + places.at(club % places.size());
        entry.federation = QStringLiteral("BAY");
        entry.sheetName = QStringLiteral("Kür %1").arg(i);
        EntryPerson rider;
        rider.first = QStringLiteral("Rita%1").arg(i);
        rider.last = QStringLiteral("Rad");
        rider.licence = QStringLiteral("10012345678");
        // A year of their own within the club: persons of other years are never taken for one another.
        rider.year = 1970 + i / kClubs;
        entry.athletes << rider;
        entry.exercises = QStringList { "1001a", "1002a" };
        entries << entry;
    }
    return entryListXml(entries, edition);
}

/** Waits until the program tells the text on standard error; all it told so far goes to told. */
bool waitForTold(QProcess &process, const QByteArray &text, QByteArray &told, int waitMs = kStartMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(50);
        told += process.readAllStandardError();
        if (told.contains(text))
            return true;
    }
    told += process.readAllStandardError();
    return told.contains(text);
}

/**
 * Another program that takes the file as soon as it can once made (it waits
 * for the program's write with SQLite's own busy handler) and holds it
 * exclusively for holdMs, on a thread of its own.
 */
class TakesTheFile
{
public:
    TakesTheFile(const QString &path, int holdMs)
        : m_thread([this, path = path.toUtf8(), holdMs] {
            sqlite3 *other = nullptr;
            if (sqlite3_open(path.constData(), &other) == SQLITE_OK) {
                sqlite3_busy_timeout(other, 10000);
                if (sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    m_taken = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
                }
            }
            sqlite3_close(other);
        })
    { }
    ~TakesTheFile() { join(); }
    Q_DISABLE_COPY(TakesTheFile)

    /** Waits until the file is given back; whether it was taken. */
    bool join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_taken;
    }

private:
    std::atomic<bool> m_taken { false };
    std::thread m_thread;
};

QString integrityOf(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result = QStringLiteral("(unopened)");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

int countOf(WertungListeDB &db, const QString &query)
{
    QueryResult rows;
    return db.select(query, rows) ? rows.value(0, 0).toInt() : -1;
}

} // namespace

Q_DECLARE_METATYPE(Other)
Q_DECLARE_METATYPE(EntryLists::Format)

/**
 * The desktop ends the program (SIGTERM) at a random moment of a large
 * import that the user started from the main window: the program ends within
 * about a second, the data file is whole, and the same list imported again
 * completes it, each record once.
 */
class TestEndDuringAnImport : public QObject
{
    Q_OBJECT

private slots:
    void endStopsALargeImportAtOnce_data();
    void endStopsALargeImportAtOnce();
    void endStopsEveryPhaseOfALargeList_data();
    void endStopsEveryPhaseOfALargeList();

private:
    /** The large list of the format, written once for all rounds. */
    QString largeList(EntryLists::Format format);

    QTemporaryDir m_lists;
};

void TestEndDuringAnImport::endStopsALargeImportAtOnce_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<Other>("other");
    QTest::newRow("alone, 1") << 661u << Other::Nobody;
    QTest::newRow("alone, 2") << 662u << Other::Nobody;
    QTest::newRow("another program writing, 1") << 663u << Other::Writing;
    QTest::newRow("another program writing, 2") << 664u << Other::Writing;
    QTest::newRow("another program takes the file at the signal, 1") << 665u << Other::TakesItAtTheEnd;
    QTest::newRow("another program takes the file at the signal, 2") << 666u << Other::TakesItAtTheEnd;
}

void TestEndDuringAnImport::endStopsALargeImportAtOnce()
{
    QFETCH(quint32, seed);
    QFETCH(Other, other);
    const QString edition = demoEdition();
    QVERIFY(!edition.isEmpty());
    ProgramSession session;
    QVERIFY(session.ok);
    QVERIFY(QDir().mkpath(session.dataFolder()));
    const QString path = session.dataFile();
    {
        // The data file exists, with the table the other program writes into.
        WertungListeDB made;
        QVERIFY(made.open(path));
        QVERIFY(made.exec(QStringLiteral("CREATE TABLE otherProgram (a INTEGER);")));
    }
    const QString list = session.home() + QStringLiteral("/Meldung.xml");
    QVERIFY(writeBytes(list, largeEntryList(edition)));

    std::unique_ptr<OtherProgramWriting> writing;
    if (other == Other::Writing)
        writing = std::make_unique<OtherProgramWriting>(path, 2000, 20);
    auto program = session.run(
        QStringLiteral(ZELMO_START_PROBE), { QStringLiteral("import"), list, QString::number(kUsualWait) });
    QVERIFY(program->waitForStarted());
    QByteArray told;
    QVERIFY2(waitForTold(*program, "import started", told), told.constData());

    // The desktop's log-out, at a moment of the run that the seed picks.
    QThread::msleep(QRandomGenerator(seed).bounded(kLatestSignalMs));
    std::unique_ptr<TakesTheFile> taker;
    QElapsedTimer end;
    end.start();
    program->terminate();
    if (other == Other::TakesItAtTheEnd)
        taker = std::make_unique<TakesTheFile>(path, 3000);
    const bool ended = program->waitForFinished(kStartMs);
    const qint64 took = end.elapsed();
    told += program->readAllStandardError();
    QVERIFY2(ended, told.right(3000).constData());
    if (writing)
        writing->stop();
    if (taker)
        QVERIFY(taker->join());
    QVERIFY2(took < kEndMs, qPrintable(QStringLiteral("%1 ms: %2").arg(took).arg(QString::fromUtf8(told.right(3000)))));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    // The end came during the run: it never reached its summary.
    QVERIFY2(!told.contains("box: <html><br><b>"), told.right(3000).constData());

    QCOMPARE(integrityOf(path), QStringLiteral("ok"));
    WertungListeDB db;
    QVERIFY(db.open(path));
    const int sheetsBefore = countOf(db, QStringLiteral("SELECT COUNT(*) FROM starter;"));
    qInfo("ended %lld ms after the signal; %d athletes and %d sheets of %d stored", took,
        countOf(db, QStringLiteral("SELECT COUNT(*) FROM sportler;")), sheetsBefore, kRiders);
    QVERIFY2(sheetsBefore >= 0 && sheetsBefore < kRiders, qPrintable(QString::number(sheetsBefore)));

    // The same list imported again completes the file exactly.
    ReglementDB book;
    QVERIFY(book.open(QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE/Reglement.ldb"), true));
    RecordingResponder boxes;
    XmlImport reader(list);
    MeldeImportEngine engine;
    QVERIFY2(engine.importEntries(&reader, &db, &book), qPrintable(engine.errorText));
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen").arg(kRiders - sheetsBefore)),
        qPrintable(boxes.last().text));
    QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM vereine;")), kClubs);
    QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM sportler;")), kRiders);
    QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(DISTINCT Vorname) FROM sportler;")), kRiders);
    QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM starter;")), kRiders);
    QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(DISTINCT WbName) FROM starter;")), kRiders);
}

QString TestEndDuringAnImport::largeList(EntryLists::Format format)
{
    const QString path
        = m_lists.filePath(QStringLiteral("Meldung%1%2").arg(int(format)).arg(EntryLists::suffix(format)));
    if (QFileInfo::exists(path))
        return path;
    const int year = QDate::fromString(demoEdition(), QStringLiteral("dd.MM.yyyy")).year();
    if (year <= 0 || !EntryLists::write(format, largeListEntries(format), year, path))
        return QString();
    qInfo("%s: %lld bytes", qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size());
    return path;
}

void TestEndDuringAnImport::endStopsEveryPhaseOfALargeList_data()
{
    QTest::addColumn<EntryLists::Format>("format");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("step");
    // A step well inside the phase: Qt's XML parser takes 8 KiB at a time (the
    // look through the list, over a thousand pieces, which takes its entries
    // on the way, one step each), the uncompressing one per 64 KiB. The XLSX
    // workbook's texts are one part of some 14 MB, after its workbook and
    // relationship parts (some 30 pieces to inflate, 170 to parse). The rows
    // that stop late in the reading, and those of the run, have built the
    // lists of the list's thousands of entries.
    QTest::newRow("own list, looking through it") << EntryLists::Xml << "checking" << 600;
    QTest::newRow("own list, its first entries") << EntryLists::Xml << "entries" << 3000;
    QTest::newRow("own list, its last entries") << EntryLists::Xml << "entries" << 9000;
    QTest::newRow("own list, storing clubs") << EntryLists::Xml << "records" << 10;
    QTest::newRow("own list, storing athletes") << EntryLists::Xml << "records" << 60;
    QTest::newRow("compressed list, uncompressing") << EntryLists::Xqz << "unpacking" << 60;
    QTest::newRow("compressed list, its last entries") << EntryLists::Xqz << "entries" << 9000;
    QTest::newRow("federation's list, looking through it") << EntryLists::Vasku << "checking" << 400;
    QTest::newRow("federation's list, its first entries") << EntryLists::Vasku << "entries" << 3000;
    QTest::newRow("federation's list, its last entries") << EntryLists::Vasku << "entries" << 10500;
    QTest::newRow("XLSX workbook, reading its zip") << EntryLists::Xlsx << "reading" << 5000;
    QTest::newRow("XLSX workbook, inflating its texts") << EntryLists::Xlsx << "unpacking" << 60;
    QTest::newRow("XLSX workbook, parsing its texts") << EntryLists::Xlsx << "parsing" << 600;
    QTest::newRow("XLSX workbook, the reader's passes") << EntryLists::Xlsx << "entries" << 3000;
    QTest::newRow("XLS workbook, reading its stream") << EntryLists::Xls << "reading" << 40;
    QTest::newRow("XLS workbook, parsing its records") << EntryLists::Xls << "parsing" << 100000;
    QTest::newRow("XLS workbook, the reader's passes") << EntryLists::Xls << "entries" << 3000;
}

/**
 * The desktop ends the program (SIGTERM) while an import of a list of about
 * 10 MB is held in one of its phases: the program ends within about a second,
 * the import takes no more than the first step of each phase it unwinds
 * through, the way out does not free what the import built (the process's end
 * gives it back at once), and the data file is whole, with nothing of a list
 * that was not read to its end.
 */
void TestEndDuringAnImport::endStopsEveryPhaseOfALargeList()
{
    QFETCH(EntryLists::Format, format);
    QFETCH(QString, phase);
    QFETCH(int, step);
    const QString list = largeList(format);
    QVERIFY(!list.isEmpty());
    ProgramSession session;
    QVERIFY(session.ok);
    auto program = session.run(QStringLiteral(ZELMO_START_PROBE),
        { QStringLiteral("import-held"), list, QString::number(kUsualWait), phase, QString::number(step) });
    QVERIFY(program->waitForStarted());
    QByteArray told;
    QVERIFY2(waitForTold(*program, "held in " + phase.toUtf8(), told, kHeldMs), told.right(3000).constData());

    QElapsedTimer end;
    end.start();
    program->terminate();
    const bool ended = program->waitForFinished(kStartMs);
    const qint64 took = end.elapsed();
    told += program->readAllStandardError();
    QVERIFY2(ended, told.right(3000).constData());
    const QRegularExpressionMatch after
        = QRegularExpression(QStringLiteral("steps after the end: (\\d+) \\(([^)]*)\\)"))
              .match(QString::fromUtf8(told));
    QVERIFY2(after.hasMatch(), told.right(3000).constData());
    qInfo("ended %lld ms after the signal, %s steps after it (%s)", took, qPrintable(after.captured(1)),
        qPrintable(after.captured(2)));
    QVERIFY2(after.captured(1).toInt() <= kStepsAfterTheEnd, qPrintable(after.captured(0)));
    const QRegularExpressionMatch freed = QRegularExpression(
        QStringLiteral("freed after the stop: (-?\\d+) of (\\d+) bytes in use, (-?\\d+) blocks, (\\d+) ms; built "
                       "(-?\\d+) bytes, (-?\\d+) blocks"))
                                              .match(QString::fromUtf8(told));
    QVERIFY2(freed.hasMatch(), told.right(3000).constData());
    qInfo("the way out freed %s of %s bytes in use at the import's stop, %s blocks, in %s ms; the import had built %s "
          "bytes, %s blocks",
        qPrintable(freed.captured(1)), qPrintable(freed.captured(2)), qPrintable(freed.captured(3)),
        qPrintable(freed.captured(4)), qPrintable(freed.captured(5)), qPrintable(freed.captured(6)));
    const long long freedBytes = freed.captured(1).toLongLong();
    const long long freedBlocks = freed.captured(3).toLongLong();
    const long long builtBytes = qMax(0LL, freed.captured(5).toLongLong());
    const long long builtBlocks = qMax(0LL, freed.captured(6).toLongLong());
    QVERIFY2(freedBytes <= kLargeBlocksBytes + builtBytes / kBuiltShareFreed, qPrintable(freed.captured(0)));
    // -1: no count where no sanitizer tells each block.
    QVERIFY2(freedBlocks <= kOwnEndBlocks + builtBlocks / kBuiltShareFreed, qPrintable(freed.captured(0)));
    QVERIFY2(took < kEndMs, qPrintable(QStringLiteral("%1 ms: %2").arg(took).arg(QString::fromUtf8(told.right(3000)))));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    QCOMPARE(integrityOf(session.dataFile()), QStringLiteral("ok"));
    if (phase != QLatin1String("records")) {
        WertungListeDB db;
        QVERIFY(db.open(session.dataFile()));
        QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM sportler;")), 0);
        QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM starter;")), 0);
    }
}

ZELMO_TEST_MAIN(TestEndDuringAnImport)
#include "tst_EndDuringAnImport.moc"
