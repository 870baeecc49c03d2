#include "DataFile.h"
#include "ManualTime.h"
#include "SyncCount.h"
#include "ZelmoTest.h"

#include "helper_ImportRuleBook.h"
#include "helper_ImportRun.h"
#include "helper_ImportUser.h"

#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/merge/ImportWrites.h"

#include <QDebug>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <utility>

namespace {

using Instant = ImportWrites::Instant;

/**
 * Another program on a connection of its own (SQLite's "unix" layer, past any
 * of the test's), that waits for this program's lock as such programs do.
 */
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK)
            sqlite3_busy_timeout(m_db, 5000);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    Q_DISABLE_COPY(OtherProgram)

    bool write(const QString &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        error = QString::fromUtf8(message ? message : "no connection") + QStringLiteral(": ") + sql;
        sqlite3_free(message);
        return false;
    }

    /** The first column of the first row, as a number; -1 when the query failed. */
    qint64 number(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    QString error;

private:
    sqlite3 *m_db = nullptr;
};

/**
 * Counts the instants of a stage of a run: the records decided with writes
 * queued, and the short writes begun. The run's short writes go by the
 * program's clock, which stands still in these tests unless a test moves it:
 * so the writes of several records wait for one short write.
 */
struct StageInstants
{
    void count(Instant at, const QString &stage)
    {
        if (stage != name)
            return;
        if (at == Instant::Decided)
            ++decided;
        if (at == Instant::BeforeTake && ++takes == 1)
            decidedAtFirstTake = decided;
    }

    QString name;
    int decided = 0;
    int takes = 0;
    /** The records decided with writes queued before the stage's first short write. */
    int decidedAtFirstTake = -1;
};

/** The number of the report's new records of a kind; -1 when it names none. */
int reportedCount(const QString &report, const QString &pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

/**
 * Two stored clubs of BW without a number, RV Alpha and RV Beta; the list
 * brings them with the numbers 1 and 2, which fill the rows without a
 * question. False when they could not be stored.
 */
bool clubsToNumber(DataFile &data, ScriptedReader &reader)
{
    int number = 0;
    for (const char *name : { "RV Alpha", "RV Beta" }) {
        if (data.addClub(QLatin1String(name), QStringLiteral("BW"), QStringLiteral("GER")) <= 0)
            return false;
        Club club = fileClub(-1 - number, QLatin1String(name), QStringLiteral("GER"));
        club.Verband = QStringLiteral("BW");
        club.Nummer = QString::number(++number);
        reader.fileClubs << club;
    }
    return true;
}

} // namespace

/**
 * The user's answers of an import run beside another program that writes the
 * data file: an answer is written whatever the other program renamed while
 * the question stood, and each record is asked once, in its turn, however the
 * run's short writes fall.
 */
class tst_ImportAnswers : public QObject
{
    Q_OBJECT

private:
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    QTemporaryDir m_dir;
    ImportRuleBook m_rules;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_rules.open());
    }

    void cleanup() { TuvoProps::instance()->setDB(nullptr); }

    void answerIsWrittenWhateverAnotherProgramChanged_data()
    {
        // The stage whose question stands when the other program writes; its statement (%1 the row's ID); what
        // the row holds afterwards; the questions of the stage, and the words of the last.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("holds");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("lastAsks");
        QTest::newRow("club renamed") << "Vereine"
                                      << "UPDATE vereine SET Name = 'RV Omega' WHERE ID = %1;"
                                      << "Name = 'RV Omega' AND Verband = 'BAY'" << 1 << "BW --> BAY";
        QTest::newRow("club's number changed") << "Vereine"
                                               << "UPDATE vereine SET Nummer = '4711' WHERE ID = %1;"
                                               << "Nummer = '4711' AND Verband = 'BAY'" << 1 << "BW --> BAY";
        // A name still like the list's is the list's to offer: the new difference is asked about.
        QTest::newRow("club renamed alike")
            << "Vereine"
            << "UPDATE vereine SET Name = 'RV Alpha 1860' WHERE ID = %1;"
            << "Name = 'RV Alpha' AND Verband = 'BAY'" << 2 << "RV Alpha 1860 --> RV Alpha";
        QTest::newRow("person renamed") << "Sportler"
                                        << "UPDATE sportler SET Vorname = 'Zita', Nachname = 'Zeh' WHERE ID = %1;"
                                        << "Vorname = 'Zita' AND Nachname = 'Zeh' AND Lizense = '10012345678'" << 1
                                        << "10011111111 --> 10012345678";
        QTest::newRow("person's e-mail changed")
            << "Sportler"
            << "UPDATE sportler SET Email = 'anna@example.org' WHERE ID = %1;"
            << "Email = 'anna@example.org' AND Lizense = '10012345678'" << 1 << "10011111111 --> 10012345678";
    }

    void answerIsWrittenWhateverAnotherProgramChanged()
    {
        QFETCH(QString, stage);
        QFETCH(QString, change);
        QFETCH(QString, holds);
        QFETCH(int, questions);
        QFETCH(QString, lastAsks);
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        // The stored club and person; the list brings another federation and another licence for them.
        const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BW"), QStringLiteral("GER"));
        Athlete stored = fileAthlete(0, alpha, QStringLiteral("Anna"), QStringLiteral("Ast"));
        stored.Lizense = QStringLiteral("10011111111");
        const int anna = data.db.insertAthlete(stored);
        QVERIFY(alpha > 0 && anna > 0);
        ScriptedReader reader;
        Club club = fileClub(-1, QStringLiteral("RV Alpha"), QStringLiteral("GER"));
        club.Verband = QStringLiteral("BAY");
        reader.fileClubs << club;
        reader.fileAthletes << fileAthlete(-1, -1, QStringLiteral("Anna"), QStringLiteral("Ast"));
        const bool ofClub = stage == QLatin1String("Vereine");
        const QString table = ofClub ? QStringLiteral("vereine") : QStringLiteral("sportler");
        const int id = ofClub ? alpha : anna;

        // While the stage's first question stands, the other program changes the row it is about.
        OtherProgram other(data.path());
        bool changed = false;
        bool changedOk = true;
        const InstantHook hook([&](Instant at, const QString &now) {
            if (changed || at != Instant::Asking || now != stage)
                return;
            changed = true;
            changedOk = other.write(change.arg(id));
        });
        SayingYes user;
        RecordingEngine engine;
        QVERIFY2(engine.importAddresses(&reader, &data.db), qPrintable(engine.errorText));
        QVERIFY2(changed, "no question came");
        QVERIFY2(changedOk, qPrintable(other.error));

        // The answer is in the row the record stands for, beside the other program's change; no row was added.
        const QString row
            = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2 AND %3;").arg(table).arg(id).arg(holds);
        QVERIFY2(data.column(row).value(0) == QLatin1String("1"),
            qPrintable(row + QStringLiteral(" | ")
                + data.column(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;")
                                  .arg(ofClub ? QStringLiteral("Name || ', ' || Verband || ', ' || Nummer")
                                              : QStringLiteral("Vorname || ' ' || Nachname || ', ' || Lizense"),
                                      table)
                                  .arg(id))
                      .join(QLatin1Char(' '))));
        QCOMPARE(data.countRows("vereine"), 1);
        QCOMPARE(data.countRows("sportler"), 1);
        // The question was not dropped: asked once, or once more with what is new.
        const QStringList asked
            = user.asked(ofClub ? QStringLiteral("für den Verein") : QStringLiteral("<b>UCI-ID:</b>"));
        QCOMPARE(asked.size(), questions);
        QVERIFY2(asked.last().contains(lastAsks), qPrintable(asked.last()));
    }

    void questionCostsOneCommitAtMost_data()
    {
        // The records that ask nothing before each that asks (a stored person whose licence the list changes); how
        // long the user thinks before each answer.
        QTest::addColumn<int>("quietBefore");
        QTest::addColumn<int>("thinkingMs");
        QTest::newRow("every record asks") << 0 << 0;
        QTest::newRow("one record in three asks") << 2 << 0;
        QTest::newRow("one in three, answered like a person") << 2 << 1500;
    }

    void questionCostsOneCommitAtMost()
    {
        // Before each box what was decided is written in one commit; the answered record's writes go with the next
        // one. The commits tell nobody anything: they do not wait for the journal's removal to reach the disk, and
        // the run syncs the folder once before it tells its summary.
        QFETCH(int, quietBefore);
        QFETCH(int, thinkingMs);
        SyncCount syncs;
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BW"), QStringLiteral("GER"));
        QVERIFY(alpha > 0);
        ScriptedReader reader;
        Club club = fileClub(-1, QStringLiteral("RV Alpha"), QStringLiteral("GER"));
        club.Verband = QStringLiteral("BW");
        reader.fileClubs << club;
        const QStringList askers { "Anna Ast", "Berta Bach", "Carla Christ", "Dora Dach" };
        const QStringList quiet { "Emil Eck", "Fritz Fink", "Gustav Gold", "Hugo Horn", "Ida Igel", "Jakob Jung",
            "Karl Kron", "Ludwig Lutz" };
        for (int a = 0; a < askers.size(); ++a) {
            for (int q = 0; q < quietBefore; ++q) {
                const QStringList name = quiet.at(a * quietBefore + q).split(QLatin1Char(' '));
                Athlete newcomer = fileAthlete(-1, -1, name.first(), name.last());
                newcomer.Lizense = QStringLiteral("1009999999%1").arg(a * quietBefore + q);
                reader.fileAthletes << newcomer;
            }
            const QStringList name = askers.at(a).split(QLatin1Char(' '));
            Athlete stored = fileAthlete(0, alpha, name.first(), name.last());
            stored.Lizense = QStringLiteral("1001111111%1").arg(a);
            QVERIFY(data.db.insertAthlete(stored) > 0);
            Athlete listed = fileAthlete(-1, -1, name.first(), name.last());
            listed.Lizense = QStringLiteral("1001234567%1").arg(a);
            reader.fileAthletes << listed;
        }

        syncs.clear();
        SayingYes user;
        // The file is free while the user thinks: the time the box stood is no reason to write the answer alone.
        user.atQuestion = [this, thinkingMs](const MessageRequest &) { m_time.advance(thinkingMs); };
        RecordingEngine engine;
        QVERIFY2(engine.importAddresses(&reader, &data.db), qPrintable(engine.errorText));
        const int questions = user.asked(QStringLiteral("<b>UCI-ID:</b>")).size();
        QCOMPARE(questions, askers.size());
        QCOMPARE(data.countRows("sportler"), askers.size() * (1 + quietBefore));
        QCOMPARE(data.column(QStringLiteral("SELECT COUNT(*) FROM sportler WHERE Lizense LIKE '1001234567_';")),
            QStringList { QString::number(askers.size()) });
        qInfo().noquote() << questions << "questions:" << syncs.log();
        // A commit syncs the data file once: one before each box, and one at the stage's end for the last answer.
        QVERIFY2(syncs.fileSyncs() <= questions + 1, qPrintable(syncs.log()));
        // Each commit syncs its journal twice, the folder once as the journal is made, and the file; the folder once
        // more before the summary.
        QVERIFY2(syncs.all() <= 4 * syncs.fileSyncs() + 1, qPrintable(syncs.log()));
    }

    void sheetNamedTwiceIsAskedOnce_data()
    {
        QTest::addColumn<bool>("writtenFirst");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the sheet before still waits to be written") << false << true;
        QTest::newRow("the sheet before is written first") << true << true;
        QTest::newRow("answered no, the sheet before still waits to be written") << false << false;
        QTest::newRow("answered no, the sheet before is written first") << true << false;
    }

    void sheetNamedTwiceIsAskedOnce()
    {
        // A new sheet, a sheet "Neu" twice with the athlete and exercises of the stored sheet "Alt", another new
        // sheet: the first "Neu" is asked about in its turn, before the records after it are decided, and the second
        // meets its answer, wherever the run's short writes fall, and whatever it was.
        QFETCH(bool, writtenFirst);
        QFETCH(bool, taken);
        const QString file = m_dir.filePath(QStringLiteral("twice.xml"));
        const QString club = QStringLiteral("RV Alpha");
        const Entry neu = singlesEntry(club, QStringLiteral("Neu"), entryPerson("Anna", "Ast"));
        const QList<Entry> list { singlesEntry(club, QStringLiteral("Bogen N"), entryPerson("Nina", "Neu")), neu, neu,
            singlesEntry(club, QStringLiteral("Bogen Z"), entryPerson("Zora", "Zwei")) };
        QVERIFY(writeBytes(file, entryListXml(list, QStringLiteral("01.01.2022"))));
        // Whether the new sheet still waits when the first "Neu" is decided goes by the program's clock: it stands
        // still unless the test moves it past the run's free moment.
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER"));
        Athlete stored = fileAthlete(0, alpha, QStringLiteral("Anna"), QStringLiteral("Ast"));
        const int anna = data.db.insertAthlete(stored);
        ACCompetitorData alt = data.makeSheet(alpha, { anna }, 1, 2, 7, 0, QStringLiteral("Alt"));
        alt.setFigure(0, QStringLiteral("1001a"));
        alt.setFigure(1, QStringLiteral("1002a"));
        QVERIFY(data.db.insertACCompetitor(alt) > 0);

        StageInstants sheets { QStringLiteral("Wertungsbögen") };
        const InstantHook hook([&](Instant at, const QString &stage) {
            sheets.count(at, stage);
            // Free longer than the run waits before a short write: the new sheet is written before "Neu" comes.
            if (writtenFirst && at == Instant::Decided && stage == sheets.name && sheets.decided == 1)
                m_time.advance(ImportWrites::giveWayMs + 20);
        });
        SayingYes user;
        if (!taken)
            user.noTo = QStringLiteral("exisitiert bereits");
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        // Still waiting: the first "Neu" was decided (its question due) before the stage's first short write.
        QCOMPARE(sheets.decidedAtFirstTake, writtenFirst ? 1 : 2);

        const QStringList asked = user.asked(QStringLiteral("exisitiert bereits"));
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("<b>Neu</b>")), qPrintable(asked.first()));
        // Stored in the list's order: the asked sheet before the one after it.
        QCOMPARE(data.column(QStringLiteral("SELECT WbName FROM starter ORDER BY ID;")),
            taken ? (QStringList { "Alt", "Bogen N", "Neu", "Bogen Z" })
                  : (QStringList { "Alt", "Bogen N", "Bogen Z" }));
        const QString report = user.requests.last().text;
        QCOMPARE(reportedCount(report, QStringLiteral("<b>(\\d+) neue</b> Wertungsbögen")), taken ? 3 : 2);
        QCOMPARE(reportedCount(report, QStringLiteral("<b>(\\d+) identische</b> Wertungsbögen")), taken ? 1 : 2);
    }

    void askingSheetIsCheckedTwice()
    {
        // A sheet that asks (it is stored already under another name) is checked against the rule book once up to
        // its box and once on the answer; the sheets that ask nothing once.
        const QString file = m_dir.filePath(QStringLiteral("checked.xml"));
        const QString club = QStringLiteral("RV Alpha");
        const QList<Entry> list { singlesEntry(club, QStringLiteral("Bogen N"), entryPerson("Nina", "Neu")),
            singlesEntry(club, QStringLiteral("Neu"), entryPerson("Anna", "Ast")),
            singlesEntry(club, QStringLiteral("Bogen Z"), entryPerson("Zora", "Zwei")) };
        QVERIFY(writeBytes(file, entryListXml(list, QStringLiteral("01.01.2022"))));
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER"));
        Athlete stored = fileAthlete(0, alpha, QStringLiteral("Anna"), QStringLiteral("Ast"));
        const int anna = data.db.insertAthlete(stored);
        ACCompetitorData alt = data.makeSheet(alpha, { anna }, 1, 2, 7, 0, QStringLiteral("Alt"));
        alt.setFigure(0, QStringLiteral("1001a"));
        alt.setFigure(1, QStringLiteral("1002a"));
        QVERIFY(data.db.insertACCompetitor(alt) > 0);

        int checks = 0;
        const InstantHook hook([&checks](Instant at, const QString &) { checks += at == Instant::Checked ? 1 : 0; });
        SayingYes user;
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        QCOMPARE(user.asked(QStringLiteral("exisitiert bereits")).size(), 1);
        QCOMPARE(data.column(QStringLiteral("SELECT WbName FROM starter ORDER BY ID;")),
            (QStringList { "Alt", "Bogen N", "Neu", "Bogen Z" }));
        QCOMPARE(checks, list.size() + 1);
    }

    void secondQuestionComesOnceTheFirstAnswersWritesAre()
    {
        // Two stored clubs whose empty numbers the list fills, without a question. Both writes wait when another
        // program changes the federations the list brings: each club is decided again and needs the user now. The
        // two are asked in one go, in list order; the second question comes once the first answer is written.
        const QString rowOfAlpha = QStringLiteral("SELECT COUNT(*) FROM vereine WHERE Name = 'RV Alpha' AND "
                                                  "Verband = 'BW' AND Nummer = '1';");
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        ScriptedReader reader;
        QVERIFY(clubsToNumber(data, reader));

        OtherProgram other(data.path());
        StageInstants clubs { QStringLiteral("Vereine") };
        bool changedOk = true;
        const InstantHook hook([&](Instant at, const QString &stage) {
            clubs.count(at, stage);
            if (at == Instant::BeforeTake && stage == clubs.name && clubs.takes == 1 && clubs.decided == 2)
                changedOk = other.write(QStringLiteral("UPDATE vereine SET Verband = 'BAD';"));
        });
        SayingYes user;
        QStringList alphaAtQuestion;
        user.atQuestion = [&](const MessageRequest &request) {
            alphaAtQuestion << QString::number(other.number(rowOfAlpha)) + QLatin1Char(' ') + request.text;
        };
        RecordingEngine engine;
        QVERIFY2(engine.importAddresses(&reader, &data.db), qPrintable(engine.errorText));
        QVERIFY2(changedOk, qPrintable(other.error));
        // Both writes waited for the first short write of the stage: the program's clock stood still.
        QCOMPARE(clubs.decidedAtFirstTake, 2);

        QCOMPARE(alphaAtQuestion.size(), 2);
        QVERIFY2(alphaAtQuestion.at(0).startsWith(QStringLiteral("0 ")) && alphaAtQuestion.at(0).contains("RV Alpha"),
            qPrintable(alphaAtQuestion.at(0)));
        QVERIFY2(alphaAtQuestion.at(1).startsWith(QStringLiteral("1 ")) && alphaAtQuestion.at(1).contains("RV Beta"),
            qPrintable(alphaAtQuestion.at(1)));
        QCOMPARE(
            data.column(QStringLiteral("SELECT Name || ' ' || Verband || ' ' || Nummer FROM vereine ORDER BY ID;")),
            (QStringList { "RV Alpha BW 1", "RV Beta BW 2" }));
    }

    void recordsAfterAnAskedOneWaitForItsAnswer_data()
    {
        // The club whose federation the other program changes, so that it alone needs the user when the waiting
        // writes are decided again; whether each club's number is in the file when its question stands.
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("atQuestion");
        QTest::newRow("the first asks: the second waits too") << "RV Alpha"
                                                              << "0 0";
        QTest::newRow("the second asks: the first is written") << "RV Beta"
                                                               << "1 0";
    }

    void recordsAfterAnAskedOneWaitForItsAnswer()
    {
        // Two stored clubs whose empty numbers the list fills, without a question; both writes wait when another
        // program changes one club's federation. Decided again, that club needs the user: the club before it is
        // written, the one after it waits for the answer, as it would had the question come in its turn.
        QFETCH(QString, changed);
        QFETCH(QString, atQuestion);
        const QString numbered = QStringLiteral("SELECT COUNT(*) FROM vereine WHERE Name = '%1' AND Nummer = '%2';");
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        ScriptedReader reader;
        QVERIFY(clubsToNumber(data, reader));

        OtherProgram other(data.path());
        StageInstants clubs { QStringLiteral("Vereine") };
        bool changedOk = true;
        const InstantHook hook([&](Instant at, const QString &stage) {
            clubs.count(at, stage);
            if (at == Instant::BeforeTake && stage == clubs.name && clubs.takes == 1 && clubs.decided == 2)
                changedOk
                    = other.write(QStringLiteral("UPDATE vereine SET Verband = 'BAD' WHERE Name = '%1';").arg(changed));
        });
        SayingYes user;
        QStringList written;
        user.atQuestion = [&](const MessageRequest &request) {
            if (request.text.contains(changed))
                written << QStringLiteral("%1 %2")
                               .arg(other.number(numbered.arg(QStringLiteral("RV Alpha"), QStringLiteral("1"))))
                               .arg(other.number(numbered.arg(QStringLiteral("RV Beta"), QStringLiteral("2"))));
        };
        RecordingEngine engine;
        QVERIFY2(engine.importAddresses(&reader, &data.db), qPrintable(engine.errorText));
        QVERIFY2(changedOk, qPrintable(other.error));
        // Both writes waited for the first short write of the stage: the program's clock stood still.
        QCOMPARE(clubs.decidedAtFirstTake, 2);

        QCOMPARE(written, QStringList { atQuestion });
        QCOMPARE(user.asked(QStringLiteral("für den Verein")).size(), 1);
        QCOMPARE(
            data.column(QStringLiteral("SELECT Name || ' ' || Verband || ' ' || Nummer FROM vereine ORDER BY ID;")),
            (QStringList { "RV Alpha BW 1", "RV Beta BW 2" }));
    }
};

ZELMO_TEST_MAIN(tst_ImportAnswers)
#include "tst_ImportAnswers.moc"
