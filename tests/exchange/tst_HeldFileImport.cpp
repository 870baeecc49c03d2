#include "BusyCores.h"
#include "CursorAtBoxes.h"
#include "DataFile.h"
#include "LockWaits.h"
#include "LockedFile.h"
#include "LogCapture.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "WriterHolds.h"
#include "ZelmoTest.h"

#include "../app/helper_HelpPage.h"
#include "helper_ImportRun.h"
#include "helper_OtherProgramWriting.h"

#include "db/TuvoProps.h"
#include "editors/VereinSelector.h"
#include "exchange/MeldeImportDialog.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/merge/ImportWrites.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace {

Entry single(const QString &sheetName, const EntryPerson &athlete, const QString &club = QStringLiteral("RV Alpha"))
{
    return singlesEntry(club, sheetName, athlete);
}

/** Four adults of one club on a 4er sheet, riders A to D of the club by default. */
Entry fourOf(const QString &sheetName, const QString &club, const QStringList &letters = { "A", "B", "C", "D" })
{
    Entry entry;
    entry.club = club;
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    for (const QString &letter : letters)
        entry.athletes << entryPerson(QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
    entry.exercises = QStringList { "4001a" };
    return entry;
}

QStringList texts(const RecordingResponder &boxes)
{
    QStringList all;
    for (const MessageRequest &request : boxes.requests)
        all << request.title + QStringLiteral(": ") + request.text;
    return all;
}

/** Saves the editor's record and closes the editor, as the user does. */
void saveAndClose(QWidget *editor)
{
    editor->findChild<QPushButton *>(QStringLiteral("save"))->click();
    editor->findChild<QPushButton *>(QStringLiteral("close"))->click();
}

ModalDriver::Step choose(const QString &file)
{
    return [file](QWidget *chooser) {
        chooser->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(file);
        QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
    };
}

/** What another program's short write met: SQLite's answer and how long it waited. */
struct OtherWrite
{
    int rc = SQLITE_ERROR;
    qint64 ms = 0;
    /** Whether this program held the file open in a transaction at that moment. */
    bool heldByImport = false;
};

/**
 * Another program (a sync tool, a second copy) that writes one row into the
 * data file on its own connection, waiting a quarter of a second at most for
 * this program's lock, as such programs do.
 */
OtherWrite otherProgramWrites(const QString &path, TuvoDB &db)
{
    OtherWrite write;
    write.heldByImport = db.inTransaction();
    QElapsedTimer timer;
    timer.start();
    sqlite3 *other = nullptr;
    write.rc = sqlite3_open(path.toUtf8().constData(), &other);
    if (write.rc == SQLITE_OK) {
        sqlite3_busy_timeout(other, 250);
        write.rc = sqlite3_exec(
            other, "PRAGMA synchronous = OFF; INSERT INTO otherProgram VALUES (1);", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);
    write.ms = timer.elapsed();
    return write;
}

/** At every box of the code under test, another program writes the data file; the box is answered as before. */
class OtherProgramAtBoxes
{
public:
    OtherProgramAtBoxes(const QString &path, TuvoDB &db) : m_previous(MessageSeam::responder())
    {
        MessageSeam::setResponder([this, path, &db](const MessageRequest &request) {
            writes << otherProgramWrites(path, db);
            return m_previous(request);
        });
    }
    ~OtherProgramAtBoxes() { MessageSeam::setResponder(m_previous); }
    Q_DISABLE_COPY(OtherProgramAtBoxes)

    QList<OtherWrite> writes;

private:
    MessageSeam::Responder m_previous;
};

/**
 * Another program that takes the data file as a writer that shuts out
 * readers too (BEGIN EXCLUSIVE) when told, and keeps it until this program
 * has waited for it that long since, as SQLite's busy handler counts its
 * waits, or until it is destroyed: a hold as long as a busy writer's
 * transactions one after another, however slow the machine.
 */
class HeldUntilWaited
{
public:
    HeldUntilWaited(const QString &path, const LockWaits &waits, qint64 waitedMs)
        : m_path(path), m_waits(waits), m_waitedMs(waitedMs)
    { }
    ~HeldUntilWaited()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    Q_DISABLE_COPY(HeldUntilWaited)

    /** Takes the file now, once. */
    void take()
    {
        if (m_lock)
            return;
        m_lock = std::make_unique<ExclusiveLock>(m_path);
        if (!m_lock->held)
            return;
        const qint64 before = m_waits.waitedMs();
        m_thread = std::thread([this, before] {
            while (!m_stop && m_waits.waitedMs() - before < m_waitedMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            m_lock->release();
        });
    }
    bool taken() const { return m_thread.joinable(); }

private:
    QString m_path;
    const LockWaits &m_waits;
    qint64 m_waitedMs;
    std::unique_ptr<ExclusiveLock> m_lock;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

/** When another program takes the data file for a moment during a run. */
enum class Moment {
    /** Before the run's first short write. */
    AtTheStart,
    /** Once the clubs' short write is committed, before the athletes'. */
    AfterTheClubs,
    /** While a short write is open: the program reads, so the commit waits. */
    DuringAWrite,
};

/** The kinds of question and editor an import run may wait on. */
enum class Asks {
    SimilarClub,
    ClubChanges,
    SimilarAthlete,
    AthleteChanges,
    LicenceWarning,
    SimilarTeam,
    TeamNamed,
    SheetUnderOtherName,
    RuleBookOfAnotherYear,
    Editors,
};

/** How a run is stopped in its middle. */
enum class Stop {
    /** The file refuses the record's write (a trigger stands for any refusal of SQLite's). */
    RefusedWrite,
    /** Another program takes the file once the short write that holds the record is committed. */
    TakenAfterTheWrite,
    /** Another program begins to read while the record's short write is open: its commit is refused. */
    ReadDuringTheWrite,
    /** The disk is full once the record is written: the file may not grow by a page. */
    FullDisk,
};

/** The number that the report of a run gives for the new records of a kind ("Vereine", "Sportler" ...). */
int reportedNew(const QString &report, const QString &kind)
{
    const QRegularExpression pattern(QStringLiteral("<b>(\\d+) neue</b> %1 übernommen").arg(kind));
    const QRegularExpressionMatch match = pattern.match(report);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

/** Every row of every table of the file, table by table, in the order of their row IDs. */
QStringList everyRow(DataFile &data)
{
    QStringList rows;
    const QStringList tables = data.column(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name;"));
    for (const QString &table : tables) {
        QueryResult result;
        if (!data.db.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid;").arg(table), result)) {
            rows << table + QStringLiteral(": unreadable");
            continue;
        }
        for (const QStringList &row : qAsConst(result.rows))
            rows << table + QStringLiteral(": ") + row.join(QLatin1Char('|'));
    }
    return rows;
}

/**
 * How long the run kept another program's write out, in milliseconds: from
 * the write's beginning through the run's holds it met and the free moments
 * between them too short for a waiter's look (shorter than SQLite's longest
 * sleep), up to the first free moment a waiter sees. Less what the run's plan
 * cannot bound: the plan counts the machine's stalls and the disk's syncs of
 * each hold on its clock, so only the last hold may overrun it, by a stall of
 * the run in it (WriterHolds::Hold::stalledUs) or by its syncs (from its
 * first sync to its end). Neither the other program's stall nor its sleeps'
 * steps count.
 */
qint64 keptOutMs(const QVector<WriterHolds::Hold> &holds, const OtherProgramWriting::Write &write)
{
    const qint64 seenUs = 100 * 1000;
    qint64 from = write.beganUs;
    qint64 to = write.beganUs;
    const WriterHolds::Hold *last = nullptr;
    for (const WriterHolds::Hold &hold : holds) {
        if (hold.endedUs <= write.beganUs || hold.beganUs >= write.endedUs)
            continue;
        if (last && hold.beganUs - last->endedUs >= seenUs)
            break;
        to = std::min(hold.endedUs, write.endedUs);
        last = &hold;
    }
    if (!last)
        return 0;
    const qint64 syncs = last->firstSyncUs > 0 ? std::max<qint64>(0, to - std::max(last->firstSyncUs, from)) : 0;
    return (to - from - last->stalledUs - syncs) / 1000;
}

} // namespace

Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(Asks)
Q_DECLARE_METATYPE(Stop)
Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Entry)

/**
 * The import as the program runs it while another program shares the data
 * file: the settings store on the file's connection, the other program on a
 * connection of its own. Nothing of the file is held while the run waits for
 * the user; the run stops at the first read or write the file refuses, keeps
 * what it stored before and tells what, and the same file imported again
 * takes over the rest, nothing twice.
 */
class tst_HeldFileImport : public QObject
{
    Q_OBJECT

private:
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    QTemporaryDir m_dir;
    std::unique_ptr<ReglementDB> m_book;

    QString filePath(const QString &name) const
    {
        return m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_') + name);
    }

    /** The data file and entry list of a run whose questions are of that kind; interactive runs go through editors. */
    bool prepare(Asks asks, DataFile &data, QList<Entry> &entries, QString &reglement, bool &interactive)
    {
        reglement = QStringLiteral("01.01.2022");
        interactive = false;
        const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER"));
        Athlete anna = fileAthlete(0, alpha, QStringLiteral("Anna"), QStringLiteral("Ast"));
        switch (asks) {
        case Asks::SimilarClub:
            entries << single(
                QStringLiteral("Bogen A"), entryPerson("Berta", "Bach"), QStringLiteral("RV Alpha 1898 e.V."));
            break;
        case Asks::ClubChanges:
            if (!data.db.exec("UPDATE vereine SET Verband = 'BW';"))
                return false;
            entries << single(QStringLiteral("Bogen A"), entryPerson("Anna", "Ast"));
            break;
        case Asks::SimilarAthlete:
            if (data.db.insertAthlete(anna) <= 0)
                return false;
            entries << single(QStringLiteral("Bogen A"), entryPerson("Anna Maria", "Ast"));
            break;
        case Asks::AthleteChanges:
            anna.Lizense = QStringLiteral("10011111111");
            if (data.db.insertAthlete(anna) <= 0)
                return false;
            entries << single(QStringLiteral("Bogen A"), entryPerson("Anna", "Ast"));
            break;
        case Asks::LicenceWarning: {
            // Only a run with questions warns in a box; the athlete and its sheet then go through their editors.
            interactive = true;
            EntryPerson old = entryPerson("Berta", "Bach");
            old.licence = QStringLiteral("GER12345678");
            entries << single(QStringLiteral("Bogen B"), old);
            break;
        }
        case Asks::SimilarTeam: {
            const int vier = data.addClub(QStringLiteral("RV Vier"), QStringLiteral("BAY"), QStringLiteral("GER"));
            ACTeamData team;
            team.diszi = 4;
            for (const char *letter : { "A", "B", "C", "D" }) {
                Athlete rider = fileAthlete(0, vier, QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
                team.addAthlete(data.db.insertAthlete(rider));
            }
            team.setName(QStringLiteral("Die Vier"));
            if (data.db.insertTeam(team) <= 0)
                return false;
            Entry four = fourOf(QStringLiteral("Vierer"), QStringLiteral("RV Vier"), { "A", "B", "C", "X" });
            four.teamName = QStringLiteral("Vierer");
            four.teamMail = QStringLiteral("vier@example.org");
            entries << four;
            break;
        }
        case Asks::TeamNamed:
            entries << fourOf(QString(), QStringLiteral("RV Vier 1898"));
            break;
        case Asks::SheetUnderOtherName: {
            const int stored = data.db.insertAthlete(anna);
            ACCompetitorData sheet = data.makeSheet(alpha, { stored }, 1, 2, 7, 0, QStringLiteral("Alt"));
            sheet.setFigure(0, QStringLiteral("1001a"));
            sheet.setFigure(1, QStringLiteral("1002a"));
            if (data.db.insertACCompetitor(sheet) <= 0)
                return false;
            entries << single(QStringLiteral("Neu"), entryPerson("Anna", "Ast"));
            break;
        }
        case Asks::RuleBookOfAnotherYear:
            reglement = QStringLiteral("01.01.2020");
            entries << single(QStringLiteral("Bogen A"), entryPerson("Anna", "Ast"));
            break;
        case Asks::Editors:
            interactive = true;
            entries << single(QStringLiteral("Bogen B"), entryPerson("Berta", "Bach"), QStringLiteral("RV Beta"));
            break;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_book = std::make_unique<ReglementDB>();
        const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
        QVERIFY(writeRuleBook(bookFile, QDate(2022, 1, 1)));
        QVERIFY(m_book->open(bookFile, true));
    }

    void cleanup()
    {
        TuvoProps::instance()->setDB(nullptr);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void heldFileStopsTheRunAtItsFirstWrite_data()
    {
        QTest::addColumn<Held>("held");
        QTest::addColumn<QString>("refused");

        // Held for itself, the file refuses the run's first read; a writer lets the run read and decide, and
        // refuses its first short write; a reader that stays lets the run read and write, but no write is
        // committed while it reads.
        QTest::newRow("held by another program") << Held::Exclusive << "Die Daten konnten nicht gelesen werden:";
        QTest::newRow("another program writes") << Held::Writer << "Die Daten konnten nicht gespeichert werden:";
        QTest::newRow("another program reads") << Held::Reader << "Die Daten konnten nicht gespeichert werden:";
    }

    void heldFileStopsTheRunAtItsFirstWrite()
    {
        QFETCH(Held, held);
        QFETCH(QString, refused);
        announceSqlFailures();
        // The user started the import and waits for it: the usual wait is meant to happen, short here.
        const int usualWait = 300;
        const UsualWait wait(usualWait);
        DataFile data(filePath(QStringLiteral(".tdb")));
        QVERIFY(data.opened);
        QCOMPARE(data.db.connectionBusyTimeout(), usualWait);
        TuvoProps::instance()->setDB(&data.db);
        MeldeImportDialog::setImportPath(QStringLiteral("/Meldungen/alt"));
        QVERIFY(data.addClub(QStringLiteral("RSV Beta"), QStringLiteral("BAY"), QStringLiteral("GER")) > 0);
        const QString file = filePath(QStringLiteral(".xml"));
        QVERIFY(writeBytes(file,
            entryListXml({ single(QStringLiteral("Bogen 0"), entryPerson("Anna", "Ast0")),
                             single(QStringLiteral("Bogen 1"), entryPerson("Anna", "Ast1")) },
                QStringLiteral("01.01.2022"))));

        // A chooser of clubs that follows what the file announces, as an open editor's does.
        VereinSelector clubs(nullptr, &data.db, false);
        QCOMPARE(clubs.entries().size(), 1);

        auto other = otherProgramHolding(held, data.path());
        QVERIFY(other->held);
        const QByteArray before = bytesOf(data.path());

        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(false);
        bool imported = true;
        qint64 took;
        {
            CursorAtBoxes cursor;
            took = millisecondsOf([&] { imported = dialog.importFile(&data.db, m_book.get()); });
            QVERIFY(!cursor.busy.contains(true));
        }
        QVERIFY(!imported);
        QCOMPARE(driver.pending(), 0);
        // The usual wait is waited once, at the short write the file refuses, never once per record.
        QVERIFY2(took >= usualWait / 2 && took < 10 * usualWait, qPrintable(QStringLiteral("%1 ms").arg(took)));

        // One box tells why, in German, that the run stopped, that nothing was taken over and how to go on.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        const QString reason = boxes.last().text;
        QVERIFY2(reason.startsWith(QStringLiteral("<html>") + refused + QStringLiteral("<br><b>") + TuvoDB::inUseText()
                     + QStringLiteral("</b>")),
            qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("Der Import wurde angehalten.")), qPrintable(reason));
        QCOMPARE(reportedNew(reason, QStringLiteral("Vereine")), 0);
        QVERIFY2(
            reason.contains(QStringLiteral("Importieren Sie dieselbe Datei noch einmal, um den Rest zu übernehmen")),
            qPrintable(reason));
        QVERIFY2(!reason.contains(QStringLiteral("locked")), qPrintable(reason));
        QVERIFY(dialog.importedSheetIds.isEmpty());
        QCOMPARE(bytesOf(data.path()), before);
        // The folder of the file chosen could not be stored either: the one in force stays.
        QCOMPARE(MeldeImportDialog::getImportPath(), QStringLiteral("/Meldungen/alt"));

        QVERIFY(other->release());
        QCOMPARE(data.column(QStringLiteral("SELECT Name FROM vereine;")), QStringList { "RSV Beta" });
        QCOMPARE(data.countRows("sportler"), 0);
        QCOMPARE(data.countRows("starter"), 0);
        QCOMPARE(clubs.entries().size(), 1);

        // The same file once the other program is gone: everything is taken over.
        boxes.clear();
        driver.then(choose(file));
        QVERIFY(dialog.importFile(&data.db, m_book.get()));
        QCOMPARE(data.countRows("vereine"), 2);
        QCOMPARE(data.countRows("sportler"), 2);
        QCOMPARE(data.countRows("starter"), 2);
        QCOMPARE(MeldeImportDialog::getImportPath(), QFileInfo(file).absolutePath());
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>2 neue</b> Wertungsbögen übernommen")),
            qPrintable(boxes.last().text));
    }

    void anotherProgramsShortHoldIsWaitedFor_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<Held>("held");
        QTest::newRow("a writer at the start") << Moment::AtTheStart << Held::Writer;
        QTest::newRow("held by another program at the start") << Moment::AtTheStart << Held::Exclusive;
        QTest::newRow("a writer after the clubs") << Moment::AfterTheClubs << Held::Writer;
        QTest::newRow("a reader during a write") << Moment::DuringAWrite << Held::Reader;
    }

    void anotherProgramsShortHoldIsWaitedFor()
    {
        QFETCH(Moment, moment);
        QFETCH(Held, held);
        announceSqlFailures();
        // The user started the import and waits for it: the run waits for another program's short hold of the
        // file with the usual wait, which is kept just long enough here; a click's wait is not.
        const int usualWait = 1500;
        const int holdMs = 800;
        const UsualWait wait(usualWait);
        // The run's waits for the other program, as SQLite's busy handler counts them.
        LockWaits waits;
        DataFile data(filePath(QStringLiteral(".tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QVERIFY(data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER")) > 0);
        QList<Entry> entries;
        for (int i = 0; i < 3; ++i)
            entries << single(QStringLiteral("Bogen %1").arg(i), entryPerson("Anna", QStringLiteral("Ast%1").arg(i)),
                i == 0 ? QStringLiteral("RV Alpha") : QStringLiteral("RV Beta"));
        const QString file = filePath(QStringLiteral(".xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));

        std::unique_ptr<BriefLock> other;
        const auto take = [&] {
            if (other)
                return;
            other = std::make_unique<BriefLock>(data.path(), holdMs, held);
            QVERIFY(other->taken());
        };
        QObject watcher;
        connect(&data.db, &TuvoDB::transactionEnded, &watcher, [&](bool committed) {
            if (committed && moment == Moment::AfterTheClubs && data.countRows("vereine") == 2)
                take();
        });
        connect(&data.db, &AddressDB::signalSportlerChanged, &watcher, [&] {
            if (moment == Moment::DuringAWrite)
                take();
        });

        RecordingResponder boxes;
        XmlImport reader(file);
        MeldeImportEngine engine;
        if (moment == Moment::AtTheStart)
            take();
        waits.clear();
        const bool imported = engine.importEntries(&reader, &data.db, m_book.get());
        QVERIFY2(imported, qPrintable(engine.errorText));
        QVERIFY(other);
        // It waited for the other program, once, and was not refused: what it asked its sleeps to take in all
        // stayed within the usual wait (a busy machine stretches the sleeps, not what they ask).
        qint64 askedUs = 0;
        for (const LockWaits::Wait &waited : waits.waits())
            askedUs += waited.askedUs;
        QVERIFY2(waits.waitedMs() >= holdMs / 4 && askedUs < usualWait * 1000, qPrintable(waits.log()));
        QCOMPARE(data.countRows("vereine"), 2);
        QCOMPARE(data.countRows("sportler"), 3);
        QCOMPARE(data.countRows("starter"), 3);
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>3 neue</b> Wertungsbögen übernommen")),
            qPrintable(boxes.last().text));
    }

    void sheetsCheckWaitsForTheFileAsTheRunDoes()
    {
        // A sheet's check reads its athletes from the data file. Another program that keeps the file longer than a
        // click there (a busy writer's short transactions one after another) is waited for as at every other read of
        // the run: the run goes on. The sheet is asked about (its athlete's sheet is stored under another name), and
        // the other program takes the file while the question stands; the check comes first once it is answered.
        announceSqlFailures();
        LockWaits waits;
        DataFile data(filePath(QStringLiteral(".tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const QString first = filePath(QStringLiteral("-first.xml"));
        const QString again = filePath(QStringLiteral("-again.xml"));
        QVERIFY(writeBytes(
            first, entryListXml({ single(QStringLiteral("Bogen 0"), entryPerson("Anna", "Ast")) }, "01.01.2022")));
        QVERIFY(writeBytes(
            again, entryListXml({ single(QStringLiteral("Bogen 1"), entryPerson("Anna", "Ast")) }, "01.01.2022")));
        {
            RecordingResponder boxes;
            XmlImport reader(first);
            MeldeImportEngine engine;
            QVERIFY2(engine.importEntries(&reader, &data.db, m_book.get()), qPrintable(engine.errorText));
        }

        HeldUntilWaited other(data.path(), waits, TuvoDB::clickWaitMs + 200);
        const ImportWrites::Hook previous
            = ImportWrites::setHook([&](ImportWrites::Instant instant, const QString &stage) {
                  if (instant == ImportWrites::Instant::Asking && stage == QStringLiteral("Wertungsbögen"))
                      other.take();
              });
        const auto restore = qScopeGuard([&] { ImportWrites::setHook(previous); });
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });
        XmlImport reader(again);
        MeldeImportEngine engine;
        const bool imported = engine.importEntries(&reader, &data.db, m_book.get());
        QVERIFY2(other.taken(), qPrintable(texts(boxes).join(QLatin1Char('\n'))));
        QVERIFY2(imported, qPrintable(engine.errorText));
        // It waited past a click's wait for the other program, and took the sheet over.
        qint64 longest = 0;
        for (const LockWaits::Wait &waited : waits.waits())
            longest = qMax(longest, waited.ms());
        QVERIFY2(longest > TuvoDB::clickWaitMs, qPrintable(waits.log()));
        QCOMPARE(data.countRows("starter"), 2);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>1 neue</b> Wertungsbögen übernommen")),
            qPrintable(boxes.last().text));
    }

    void anotherProgramWritingAllAlongIsNeverShutOut_data()
    {
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<int>("syncMs");
        QTest::addColumn<int>("sheets");
        // A list long enough that the run decides and writes again and again.
        QTest::newRow("a program waiting a second, a disk that syncs at once") << 1000 << 0 << 400;
        QTest::newRow("a second copy's click, a disk that syncs at once") << TuvoDB::clickWaitMs << 0 << 400;
        // A commit syncs the journal twice, the data file and the folder: 160 ms, more than a stretch, so that
        // each short write is a stretch of its own and only the free moments after them let the other program in.
        // A click that comes as such a write begins has a click's wait less the commit for the free moment: too
        // little for a look on a busy machine, which no plan of the run's can help.
        QTest::newRow("a program waiting a second, a commit that takes a stretch") << 1000 << 40 << 8;
    }

    void anotherProgramWritingAllAlongIsNeverShutOut()
    {
        QFETCH(int, busyMs);
        QFETCH(int, syncMs);
        QFETCH(int, sheets);
        announceSqlFailures();
        // Nothing here waits for the other program for long: a wait of the run's would show.
        const UsualWait wait(30000);
        WriterHolds disk(filePath(QStringLiteral("along.tdb")), 0);
        DataFile data(filePath(QStringLiteral("along.tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QVERIFY(data.db.exec("CREATE TABLE otherProgram (a INTEGER);"));
        QList<Entry> entries;
        const QStringList clubs { "RV Alpha", "RV Beta", "RV Gamma", "RV Delta" };
        for (int i = 0; i < sheets; ++i)
            entries << single(QStringLiteral("Bogen %1").arg(i), entryPerson("Anna", QStringLiteral("Ast%1").arg(i)),
                clubs.at(i % clubs.size()));
        const QString file = filePath(QStringLiteral("along.xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));

        RecordingResponder boxes;
        XmlImport reader(file);
        MeldeImportEngine engine;
        bool imported = false;
        disk.setSyncMs(syncMs);
        // The run's short writes go by the program's clock: here it runs as the other program's does.
        m_time.runAsTheRealClock(true);
        const auto standing = qScopeGuard([this] { m_time.runAsTheRealClock(false); });
        const int before = disk.holds().size();
        // Another program writes all along, and waits up to busyMs for this one each time; whenever the run
        // writes a record, it begins a write at once, so that it meets every short write however fast the run is.
        OtherProgramWriting other(data.path(), busyMs, 50);
        QObject nudger;
        const auto nudge = [&other] { other.nudge(); };
        connect(&data.db, &AddressDB::signalVereinChanged, &nudger, nudge);
        connect(&data.db, &AddressDB::signalSportlerChanged, &nudger, nudge);
        connect(&data.db, &MeldeListeDB::signalStarterChanged, &nudger, nudge);
        {
            // On a machine with more to do than it has cores.
            const BusyCores busy(1);
            imported = engine.importEntries(&reader, &data.db, m_book.get());
            other.stop();
        }
        const QVector<WriterHolds::Hold> holds = disk.holds().mid(before);
        QVERIFY2(imported, qPrintable(engine.errorText));
        QCOMPARE(data.countRows("starter"), entries.size());
        const QString told
            = QStringLiteral("the run's holds (ms(commit)[stalled]): %1; other program's writes (answer:ms): %2")
                  .arg(WriterHolds::log(holds), other.log());
        qDebug().noquote() << told;

        // The other program came while the run held the file (a fast run holds it once a stage, and the other
        // program may still be busy with the write that met the last hold).
        int met = 0;
        for (const OtherProgramWriting::Write &write : other.writes())
            met += std::any_of(holds.cbegin(), holds.cend(),
                       [&](const WriterHolds::Hold &hold) { return hold.covers(write.beganUs); })
                ? 1
                : 0;
        QVERIFY2(met >= 1, qPrintable(told));
        // Each of its writes was kept out by the run less than a click's wait, so that a second copy's click that
        // meets a hold is never shut out. A click may still be refused where the other program could not look in
        // time (a stall of its own); nothing of a program that waits longer is ever refused.
        int stored = 0;
        for (const OtherProgramWriting::Write &write : other.writes()) {
            const qint64 keptOut = keptOutMs(holds, write);
            QVERIFY2(keptOut < TuvoDB::clickWaitMs,
                qPrintable(QStringLiteral("a write was kept out %1 ms; %2").arg(keptOut).arg(told)));
            QVERIFY2(
                write.rc == SQLITE_OK || (write.rc == SQLITE_BUSY && busyMs <= TuvoDB::clickWaitMs), qPrintable(told));
            stored += write.rc == SQLITE_OK ? 1 : 0;
        }
        QCOMPARE(data.countRows("otherProgram"), stored);
    }

    void readerWaitedForAtACommitIsNoMeasureOfTheDisk()
    {
        announceSqlFailures();
        const UsualWait wait(30000);
        WriterHolds disk(filePath(QStringLiteral("reader.tdb")), 0);
        DataFile data(filePath(QStringLiteral("reader.tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QList<Entry> entries;
        for (int i = 0; i < 5; ++i)
            entries << single(QStringLiteral("Bogen %1").arg(i), entryPerson("Anna", QStringLiteral("Ast%1").arg(i)),
                i == 0 ? QStringLiteral("RV Alpha") : QStringLiteral("RV Beta"));
        const QString file = filePath(QStringLiteral("reader.xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));

        // Another program reads the file for a while from the clubs' write on: its commit waits for it to end.
        const int readMs = 600;
        std::unique_ptr<BriefLock> otherReads;
        QObject watcher;
        connect(&data.db, &AddressDB::signalVereinChanged, &watcher, [&] {
            if (!otherReads)
                otherReads = std::make_unique<BriefLock>(data.path(), readMs, Held::Reader);
        });
        RecordingResponder boxes;
        XmlImport reader(file);
        MeldeImportEngine engine;
        const int before = disk.holds().size();
        LogCapture log;
        QVERIFY2(engine.importEntries(&reader, &data.db, m_book.get()), qPrintable(engine.errorText));
        QVERIFY(otherReads && otherReads->taken());
        QCOMPARE(data.countRows("starter"), entries.size());
        const QVector<WriterHolds::Hold> holds = disk.holds().mid(before);
        const QString told = WriterHolds::log(holds) + QStringLiteral("; ") + log.lines.join(QStringLiteral("; "));
        // The clubs' write waited for the reader, the athletes' and the sheets' came after it.
        QVERIFY2(holds.size() >= 3 && holds.first().ms() >= readMs / 2, qPrintable(told));
        // After a stretch that long the run leaves the file free before its next write, once. A commit that waited
        // is not taken for one that a slow disk would make as long: the writes after it, a moment apart, are one
        // stretch again, and the run does not give way before each of them.
        QVERIFY2(log.count(QStringLiteral("import gives way")) <= 1, qPrintable(told));
    }

    void listImportedAgainHoldsNothing()
    {
        announceSqlFailures();
        const UsualWait wait(30000);
        WriterHolds disk(filePath(QStringLiteral("again.tdb")), 0);
        DataFile data(filePath(QStringLiteral("again.tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QList<Entry> entries;
        for (int i = 0; i < 150; ++i)
            entries << single(QStringLiteral("Bogen %1").arg(i), entryPerson("Anna", QStringLiteral("Ast%1").arg(i)));
        const QString file = filePath(QStringLiteral("again.xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));
        RecordingResponder boxes;
        {
            XmlImport reader(file);
            MeldeImportEngine engine;
            QVERIFY2(engine.importEntries(&reader, &data.db, m_book.get()), qPrintable(engine.errorText));
        }
        QVERIFY(!disk.holds().isEmpty());

        // The same list again: every record is stored already, so the run only reads. It never takes the file as
        // a writer, and never waits for the file to be free: nobody else waited.
        const int before = disk.holds().size();
        XmlImport reader(file);
        MeldeImportEngine engine;
        LogCapture log;
        QVERIFY2(engine.importEntries(&reader, &data.db, m_book.get()), qPrintable(engine.errorText));
        QCOMPARE(data.countRows("starter"), entries.size());
        const QVector<WriterHolds::Hold> holds = disk.holds().mid(before);
        QVERIFY2(holds.isEmpty(), qPrintable(WriterHolds::log(holds)));
        QCOMPARE(log.count(QStringLiteral("import gives way")), 0);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>150 identische</b> Wertungsbögen")),
            qPrintable(boxes.last().text));
    }

    void anotherProgramWritesWhileTheRunAsks_data()
    {
        QTest::addColumn<Asks>("asks");
        QTest::addColumn<QString>("asked");
        QTest::newRow("a club like a stored one") << Asks::SimilarClub << "Handelt es sich um den gleichen Verein ?";
        QTest::newRow("changes of a stored club") << Asks::ClubChanges << "Änderungen</b> für den Verein";
        QTest::newRow("an athlete like a stored one")
            << Asks::SimilarAthlete << "Handelt es sich um den gleichen Sportler ?";
        QTest::newRow("changes of a stored athlete") << Asks::AthleteChanges << "Änderungen</b> für <b>";
        QTest::newRow("a licence that is no UCI-ID") << Asks::LicenceWarning << "11-stellige UCI-ID";
        QTest::newRow("a team like a stored one") << Asks::SimilarTeam << "Handelt es sich um den gleichen Team ?";
        QTest::newRow("a team's sheet named by the run") << Asks::TeamNamed << "wurde automatisch angepaßt";
        QTest::newRow("a sheet stored under another name")
            << Asks::SheetUnderOtherName << "exisitiert bereits unter folgenden Namen";
        QTest::newRow("a rule book of another year, the sheet editor")
            << Asks::RuleBookOfAnotherYear << "Wollen Sie die Wertungsbogen importieren?";
        QTest::newRow("the club, person and sheet editors") << Asks::Editors << "Wollen Sie die Meldung importieren?";
    }

    void anotherProgramWritesWhileTheRunAsks()
    {
        QFETCH(Asks, asks);
        QFETCH(QString, asked);
        // A wait of the other program's for this program would show: the usual wait is long.
        const UsualWait wait(30000);
        DataFile data(filePath(QStringLiteral(".tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QVERIFY(data.db.exec("CREATE TABLE otherProgram (a INTEGER);"));
        QList<Entry> entries;
        QString reglement;
        bool interactive = false;
        QVERIFY(prepare(asks, data, entries, reglement, interactive));
        const QString file = filePath(QStringLiteral(".xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, reglement)));

        // Every question is answered Yes (a message box with Ok only takes its default).
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes, MessageBox::Yes, MessageBox::Yes, MessageBox::Yes, MessageBox::Yes });
        OtherProgramAtBoxes atBoxes(data.path(), data.db);
        QList<OtherWrite> atEditors;
        ModalDriver driver;
        driver.then(choose(file));
        // Every editor of the run: the other program writes while it is open, then the user saves.
        const ModalDriver::Step editor = [&](QWidget *dialog) {
            atEditors << otherProgramWrites(data.path(), data.db);
            // The user mends the licence the warning named: the person editor stores none that is no UCI-ID.
            auto *licence = dialog->findChild<QLineEdit *>(QStringLiteral("lizense"));
            if (asks == Asks::LicenceWarning && licence) {
                licence->clear();
                QTest::keyClicks(licence, QStringLiteral("10012345678"));
                QTest::keyClick(licence, Qt::Key_Return);
            }
            saveAndClose(dialog);
        };
        const int editors = asks == Asks::Editors ? 3
            : asks == Asks::LicenceWarning        ? 2
            : asks == Asks::RuleBookOfAnotherYear ? 1
                                                  : 0;
        for (int i = 0; i < editors; ++i)
            driver.then(editor);
        MeldeImportDialog dialog(interactive);
        QVERIFY2(dialog.importFile(&data.db, m_book.get()), qPrintable(texts(boxes).join(QStringLiteral("\n"))));
        QCOMPARE(driver.pending(), 0);
        QVERIFY2(texts(boxes).join(QStringLiteral("\n")).contains(asked), qPrintable(texts(boxes).join("\n")));

        // The other program's write went through at once at every box and every editor: nothing of the file
        // was held meanwhile.
        const QList<OtherWrite> writes = atBoxes.writes + atEditors;
        QCOMPARE(writes.size(), boxes.count() + editors);
        for (const OtherWrite &write : writes) {
            QCOMPARE(write.rc, SQLITE_OK);
            QVERIFY(!write.heldByImport);
            QVERIFY2(write.ms < 200, qPrintable(QStringLiteral("%1 ms").arg(write.ms)));
        }
        QCOMPARE(data.countRows("otherProgram"), writes.size());
        QVERIFY2(boxes.last().text.contains(QStringLiteral("Wertungsbögen übernommen")), qPrintable(boxes.last().text));
        QCOMPARE(data.countRows("starter"), asks == Asks::SheetUnderOtherName ? 2 : 1);
    }

    void stoppedRunImportedAgainIsOneImport_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("record");
        QTest::addColumn<Stop>("stop");
        QTest::addColumn<QString>("reason");

        const QString inUse = TuvoDB::inUseText();
        const QString refusedWrite = QStringLiteral("Die Datendatei hat das Schreiben verweigert.");
        QTest::newRow("after the clubs, another program takes the file")
            << "vereine"
            << "RV Delta" << Stop::TakenAfterTheWrite << inUse;
        QTest::newRow("in the middle of the athletes, a refused write")
            << "sportler"
            << "Ast06" << Stop::RefusedWrite << refusedWrite;
        QTest::newRow("in the middle of the athletes, another program reads")
            << "sportler"
            << "Ast06" << Stop::ReadDuringTheWrite << inUse;
        QTest::newRow("at the team, a refused write") << "Teams"
                                                      << "Die Vier" << Stop::RefusedWrite << refusedWrite;
        QTest::newRow("among the sheets, a refused write") << "starter"
                                                           << "Bogen 06" << Stop::RefusedWrite << refusedWrite;
        QTest::newRow("among the sheets, another program reads") << "starter"
                                                                 << "Bogen 06" << Stop::ReadDuringTheWrite << inUse;
        QTest::newRow("among the sheets, a full disk") << "starter"
                                                       << "Bogen 02" << Stop::FullDisk << TuvoDB::diskFullText();
    }

    void stoppedRunImportedAgainIsOneImport()
    {
        QFETCH(QString, table);
        QFETCH(QString, record);
        QFETCH(Stop, stop);
        QFETCH(QString, reason);
        announceSqlFailures();
        // The stops are meant to come: the usual wait is short.
        const UsualWait wait(300);

        // The data file before the import: a club of the list and two of its athletes are stored already.
        const QString start = filePath(QStringLiteral("-start.tdb"));
        {
            DataFile data(start);
            QVERIFY(data.opened);
            const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER"));
            for (const QString &name : { QStringLiteral("Ast00"), QStringLiteral("Ast01") }) {
                Athlete stored = fileAthlete(0, alpha, QStringLiteral("Anna"), name);
                QVERIFY(data.db.insertAthlete(stored) > 0);
            }
        }
        // Sheets with long names, so that a few fill a page of the file.
        QList<Entry> entries;
        const QStringList clubs { "RV Alpha", "RV Beta", "RV Gamma" };
        for (int i = 0; i < 12; ++i) {
            entries << single(QStringLiteral("Bogen %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(400, 'x'),
                entryPerson(QStringLiteral("Anna"), QStringLiteral("Ast%1").arg(i, 2, 10, QLatin1Char('0'))),
                clubs.at(i % clubs.size()));
        }
        Entry four = fourOf(QStringLiteral("Vierer"), QStringLiteral("RV Delta"));
        four.teamName = QStringLiteral("Die Vier");
        four.teamMail = QStringLiteral("vier@example.org");
        entries << four;
        const QString file = filePath(QStringLiteral(".xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));

        // One undisturbed import.
        const QString once = filePath(QStringLiteral("-once.tdb"));
        QVERIFY(QFile::copy(start, once));
        DataFile undisturbed(once);
        QVERIFY(undisturbed.opened);
        TuvoProps::instance()->setDB(&undisturbed.db);
        {
            RecordingResponder boxes;
            ModalDriver driver;
            driver.then(choose(file));
            MeldeImportDialog dialog(false);
            QVERIFY2(dialog.importFile(&undisturbed.db, m_book.get()), qPrintable(texts(boxes).join("\n")));
        }
        const QStringList tables { "vereine", "sportler", "Teams", "starter" };
        const QStringList kinds { "Vereine", "Sportler", "Teams", "Wertungsbögen" };
        QMap<QString, int> before;
        QMap<QString, int> all;
        DataFile started(start);
        for (const QString &name : tables) {
            before[name] = started.countRows(name.toLatin1().constData());
            all[name] = undisturbed.countRows(name.toLatin1().constData());
        }
        started.db.close();

        // The same import, stopped at the record.
        const QString stopped = filePath(QStringLiteral("-stopped.tdb"));
        QVERIFY(QFile::copy(start, stopped));
        DataFile data(stopped);
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const QMap<QString, QString> nameColumn { { "vereine", "Name" }, { "sportler", "Nachname" },
            { "Teams", "Name" }, { "starter", "WbName" } };
        const QString column = nameColumn.value(table);
        std::unique_ptr<OtherProgramLock> other;
        bool stopping = false;
        bool afterTheWrite = false;
        QObject stopper;
        const auto reached = [&](const char *changed, int id) {
            if (stopping || QLatin1String(changed) != table)
                return;
            const QString name
                = data.column(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;").arg(column, table).arg(id)).value(0);
            if (!name.startsWith(record))
                return;
            stopping = true;
            if (stop == Stop::ReadDuringTheWrite) {
                other = otherProgramHolding(Held::Reader, data.path());
                QVERIFY(other->held);
            } else if (stop == Stop::TakenAfterTheWrite) {
                afterTheWrite = true;
            } else if (stop == Stop::FullDisk) {
                QueryResult pages;
                QVERIFY(data.db.select("PRAGMA page_count;", pages));
                QVERIFY(data.db.exec(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages.value(0, 0))));
            }
        };
        connect(&data.db, &AddressDB::signalVereinChanged, &stopper, [&](int id) { reached("vereine", id); });
        connect(&data.db, &AddressDB::signalSportlerChanged, &stopper, [&](int id) { reached("sportler", id); });
        connect(&data.db, &MeldeListeDB::signalTeamChanged, &stopper, [&](int id) { reached("Teams", id); });
        connect(&data.db, &MeldeListeDB::signalStarterChanged, &stopper, [&](int id) { reached("starter", id); });
        connect(&data.db, &TuvoDB::transactionEnded, &stopper, [&](bool committed) {
            if (committed && std::exchange(afterTheWrite, false)) {
                other = otherProgramHolding(Held::Exclusive, data.path());
                QVERIFY(other->held);
            }
        });
        if (stop == Stop::RefusedWrite) {
            stopping = true;
            QVERIFY(data.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2 LIKE '%3%' "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                     .arg(table, column, record)));
        }

        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(false);
        QVERIFY(!dialog.importFile(&data.db, m_book.get()));
        QVERIFY(stopping);
        QVERIFY(!data.db.inTransaction());
        // The other program is done; what the file holds can be read again.
        other.reset();

        // One box: why, in German; what was taken over, which is what the file holds; how to go on.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        const QString told = boxes.last().text;
        QVERIFY2(told.contains(QStringLiteral("<b>") + reason + QStringLiteral("</b>")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Der Import wurde angehalten.")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Importieren Sie dieselbe Datei noch einmal")), qPrintable(told));
        for (const char *word : { "locked", "full", "refused", "():" })
            QVERIFY2(!told.contains(QLatin1String(word)), qPrintable(told));
        for (int i = 0; i < tables.size(); ++i) {
            const int added = data.countRows(tables.at(i).toLatin1().constData()) - before.value(tables.at(i));
            QVERIFY2(reportedNew(told, kinds.at(i)) == added,
                qPrintable(QStringLiteral("%1: %2 added, %3").arg(tables.at(i)).arg(added).arg(told)));
        }
        // The run stopped: not all of the list is taken over.
        int taken = 0;
        int listed = 0;
        for (const QString &name : tables) {
            taken += data.countRows(name.toLatin1().constData());
            listed += all.value(name);
        }
        QVERIFY(taken < listed);
        QCOMPARE(dialog.importedSheetIds.size(), data.countRows("starter") - before.value("starter"));

        // The file takes writes again: the same file imported again gives what one undisturbed import gives.
        if (stop == Stop::RefusedWrite)
            QVERIFY(data.db.exec("DROP TRIGGER refuse;"));
        if (stop == Stop::FullDisk)
            QVERIFY(data.db.exec("PRAGMA max_page_count = 1073741823;"));
        boxes.clear();
        driver.then(choose(file));
        QVERIFY2(dialog.importFile(&data.db, m_book.get()), qPrintable(texts(boxes).join("\n")));
        QCOMPARE(everyRow(data), everyRow(undisturbed));
    }

    void heldRuleBookStopsTheRunBeforeTheSheets_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<int>("athletes");
        // The rule book is first read to check the sheet, or to name a team's sheet after its category.
        QTest::newRow("a named single") << single(QStringLiteral("Bogen 0"), entryPerson("Anna", "Ast0")) << 1;
        QTest::newRow("a team's sheet without name") << fourOf(QString(), QStringLiteral("RV Vier 1898")) << 4;
    }

    void heldRuleBookStopsTheRunBeforeTheSheets()
    {
        QFETCH(Entry, entry);
        QFETCH(int, athletes);
        announceSqlFailures();
        // The rule book is read while the data file is held as a writer: a wait for it as long as the usual one
        // would show, and would shut out the other program.
        const int usualWait = 4000;
        const UsualWait wait(usualWait);
        DataFile data(filePath(QStringLiteral("book.tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QVERIFY(data.db.exec("CREATE TABLE otherProgram (a INTEGER);"));
        const QString file = filePath(QStringLiteral("book.xml"));
        QVERIFY(writeBytes(file, entryListXml({ entry }, QStringLiteral("01.01.2022"))));
        ExclusiveLock lock(m_book->fileName());
        QVERIFY(lock.held);

        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(false);
        bool imported = true;
        qint64 took = 0;
        {
            // Another program writes into the data file all along, waiting up to a second each time.
            OtherProgramWriting other(data.path(), 1000, 50);
            took = millisecondsOf([&] { imported = dialog.importFile(&data.db, m_book.get()); });
            other.stop();
            QVERIFY2(other.refused() == 0, qPrintable(other.log()));
            QVERIFY(!other.writes().isEmpty());
        }
        QVERIFY(!imported);
        QVERIFY2(took < usualWait / 2, qPrintable(QStringLiteral("%1 ms").arg(took)));
        // No sheet is checked against exercises the rule book did not give: none goes to the editor as faulty.
        QCOMPARE(driver.pending(), 0);
        QCOMPARE(boxes.count(), 1);
        const QString told = boxes.last().text;
        QVERIFY2(told.startsWith(QStringLiteral("<html>Die Daten konnten nicht gelesen werden:<br><b>")
                     + m_book->inUseSentence() + QStringLiteral("</b>")),
            qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("<b>%1 neue</b> Sportler übernommen").arg(athletes)), qPrintable(told));
        QCOMPARE(data.countRows("sportler"), athletes);
        QCOMPARE(data.countRows("starter"), 0);

        // Once the rule book is free, the same file takes over the sheet.
        QVERIFY(lock.release());
        boxes.clear();
        driver.then(choose(file));
        QVERIFY(dialog.importFile(&data.db, m_book.get()));
        QCOMPARE(data.countRows("sportler"), athletes);
        QCOMPARE(data.countRows("starter"), 1);
    }

    void unreadableFileIsToldWithoutWaitingForTheDataFile()
    {
        announceSqlFailures();
        // Nothing here may wait for the data file: the usual wait is long, so that a wait would show.
        const UsualWait wait(30000);
        DataFile data(filePath(QStringLiteral("unreadable.tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const QString file = filePath(QStringLiteral("kaputt.xml"));
        QVERIFY(writeBytes(file, "<Meldung><Startpositionen>"));
        ExclusiveLock lock(data.path());
        QVERIFY(lock.held);
        const QByteArray before = bytesOf(data.path());

        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(false);
        bool imported = true;
        const qint64 took = millisecondsOf([&] { imported = dialog.importFile(&data.db, m_book.get()); });
        QVERIFY(!imported);
        // Only the chooser's Ok stores the folder, as a click: the file's own fault is told, not the held data file.
        QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QVERIFY2(boxes.last().text.startsWith(QStringLiteral("<html>XML-Syntax-Error")), qPrintable(boxes.last().text));
        for (const QString &text : texts(boxes))
            QVERIFY2(!text.contains(TuvoDB::inUseText()), qPrintable(text));
        QCOMPARE(bytesOf(data.path()), before);
    }

    void helpPageTellsWhatAStoppedImportDoes()
    {
        const QString passage = helpPassage(
            QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE/TrainingHelp.html"), QStringLiteral("Ein <b>Import</b>"));
        QVERIFY2(passage.contains(QStringLiteral("wartet er einige Sekunden")), qPrintable(passage));
        QVERIFY2(passage.contains(QStringLiteral("hält er die Datei nicht fest")), qPrintable(passage));
        QVERIFY2(passage.contains(QStringLiteral("Mauszeiger")), qPrintable(passage));
        QVERIFY2(passage.contains(QStringLiteral("angehalten")), qPrintable(passage));
        QVERIFY2(passage.contains(QStringLiteral("dieselbe Datei noch einmal")), qPrintable(passage));
        QVERIFY2(passage.contains(QStringLiteral("nichts doppelt")), qPrintable(passage));
        QVERIFY2(passage.contains(QStringLiteral("immer wieder kurz frei")), qPrintable(passage));
        QVERIFY2(passage.contains(QStringLiteral("nur, was Sie dort gespeichert haben")), qPrintable(passage));
        // The program's end stops a run between two records.
        QVERIFY2(passage.contains(QStringLiteral("beim nächsten Datensatz an")), qPrintable(passage));
        QVERIFY2(!passage.contains(QStringLiteral("ganz oder gar nicht")), qPrintable(passage));
    }
};

ZELMO_TEST_MAIN(tst_HeldFileImport)
#include "tst_HeldFileImport.moc"
