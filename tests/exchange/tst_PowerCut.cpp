#include "DataFile.h"
#include "PowerCut.h"
#include "ZelmoTest.h"

#include "helper_ImportRun.h"
#include "helper_ImportUser.h"

#include "db/TuvoProps.h"
#include "exchange/formats/XmlImport.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDebug>
#include <QTemporaryDir>

/**
 * A power cut at every write and sync of an import's short writes: the data
 * file opens whole and, once the run told its summary, holds every short
 * write that was committed, none in part; before that, a short write that
 * told nobody anything may be lost, never half. The row with
 * synchronous=OFF forced on the connection shows what the cut catches.
 */
class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void importSurvivesACutAtEveryWrite_data();
    void importSurvivesACutAtEveryWrite();
    void questionsAtEveryWriteLeaveTheFileWhole_data();
    void questionsAtEveryWriteLeaveTheFileWhole();
};

void TestPowerCut::cleanup()
{
    TuvoProps::instance()->setDB(nullptr);
}

void TestPowerCut::importSurvivesACutAtEveryWrite_data()
{
    QTest::addColumn<QByteArray>("pragma");
    QTest::addColumn<bool>("durable");
    QTest::newRow("as the program writes") << QByteArray() << true;
    QTest::newRow("synchronous=OFF") << QByteArray("PRAGMA synchronous=OFF") << false;
}

void TestPowerCut::importSurvivesACutAtEveryWrite()
{
    QFETCH(QByteArray, pragma);
    QFETCH(bool, durable);
    QTemporaryDir dataDir;
    QTemporaryDir inputs;
    QVERIFY(dataDir.isValid() && inputs.isValid());
    const QString path = dataDir.filePath(QStringLiteral("data.tdb"));
    const QString book = inputs.filePath(QStringLiteral("book.ldb"));
    const QString entries = inputs.filePath(QStringLiteral("entries.xml"));
    QVERIFY(writeRuleBook(book, QDate(2022, 1, 1)));
    QVERIFY(writeBytes(entries,
        entryListXml(
            { singlesEntry(QStringLiteral("RV Alpha"), QStringLiteral("Kür Anna"), entryPerson("Anna", "Adler")),
                singlesEntry(QStringLiteral("RV Alpha"), QStringLiteral("Kür Berta"), entryPerson("Berta", "Bach")),
                singlesEntry(QStringLiteral("RV Beta"), QStringLiteral("Kür Carla"), entryPerson("Carla", "Christ")) },
            QStringLiteral("01.01.2022"))));

    PowerCut cut(path, 8);
    DataFile file(path);
    QVERIFY(file.opened);
    TuvoProps::instance()->setDB(&file.db);
    ReglementDB reglement;
    QVERIFY(reglement.open(book, true));
    if (!pragma.isEmpty())
        QVERIFY(file.db.exec(pragma.constData()));

    cut.start();
    cut.commitsOwedWhenTold();
    RecordingResponder boxes;
    {
        XmlImport reader(entries);
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, &reglement));
        QCOMPARE(engine.importedSheetIds.size(), 3);
        // The summary is told: everything the run committed is owed from here on.
        cut.told(path);
    }
    QCOMPARE(file.countRows("vereine"), 2);
    QCOMPARE(file.countRows("starter"), 3);
    const PowerCut::Outcome outcome = cut.finish();

    qInfo().noquote() << outcome.summary();
    QVERIFY2(outcome.cuts > 20, qPrintable(outcome.summary()));
    if (durable) {
        QVERIFY2(outcome.failed() == 0, qPrintable(outcome.summary()));
    } else {
        QVERIFY2(outcome.lost > 0, qPrintable(outcome.summary()));
    }
}

void TestPowerCut::questionsAtEveryWriteLeaveTheFileWhole_data()
{
    // Whether the images are judged by what the run told (its summary) or owe every commit as it returned.
    QTest::addColumn<bool>("owedWhenTold");
    QTest::newRow("commits owed once the summary is told") << true;
    QTest::newRow("every commit owed as it returns") << false;
}

void TestPowerCut::questionsAtEveryWriteLeaveTheFileWhole()
{
    // Every stored person comes with a new licence: each record asks, so every short write is the one before a box.
    QFETCH(bool, owedWhenTold);
    QTemporaryDir dataDir;
    QVERIFY(dataDir.isValid());
    const QString path = dataDir.filePath(QStringLiteral("data.tdb"));
    PowerCut cut(path, 11);
    DataFile file(path);
    QVERIFY(file.opened);
    TuvoProps::instance()->setDB(&file.db);
    const int alpha = file.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BW"), QStringLiteral("GER"));
    QVERIFY(alpha > 0);
    ScriptedReader reader;
    Club club = fileClub(-1, QStringLiteral("RV Alpha"), QStringLiteral("GER"));
    club.Verband = QStringLiteral("BW");
    reader.fileClubs << club;
    const QStringList names { "Anna Ast", "Berta Bach", "Carla Christ" };
    for (int i = 0; i < names.size(); ++i) {
        const QStringList name = names.at(i).split(QLatin1Char(' '));
        Athlete stored = fileAthlete(0, alpha, name.first(), name.last());
        stored.Lizense = QStringLiteral("1001111111%1").arg(i);
        QVERIFY(file.db.insertAthlete(stored) > 0);
        Athlete listed = fileAthlete(-1, -1, name.first(), name.last());
        listed.Lizense = QStringLiteral("1001234567%1").arg(i);
        reader.fileAthletes << listed;
    }

    cut.start();
    if (owedWhenTold)
        cut.commitsOwedWhenTold();
    {
        SayingYes user;
        RecordingEngine engine;
        QVERIFY2(engine.importAddresses(&reader, &file.db), qPrintable(engine.errorText));
        QCOMPARE(user.asked(QStringLiteral("<b>UCI-ID:</b>")).size(), names.size());
        cut.told(path);
    }
    QCOMPARE(file.column(QStringLiteral("SELECT COUNT(*) FROM sportler WHERE Lizense LIKE '100123456__';")),
        QStringList { QString::number(names.size()) });
    const PowerCut::Outcome outcome = cut.finish();

    qInfo().noquote() << outcome.summary();
    QVERIFY2(outcome.cuts > 20, qPrintable(outcome.summary()));
    // Whole at every cut: never damaged, never half a short write.
    QVERIFY2(outcome.damaged == 0 && outcome.half == 0, qPrintable(outcome.summary()));
    if (owedWhenTold) {
        QVERIFY2(outcome.failed() == 0, qPrintable(outcome.summary()));
    } else {
        // The commits before the boxes did not wait for the journal's removal: a cut just after one may take it back.
        QVERIFY2(outcome.lost > 0, qPrintable(outcome.summary()));
    }
}

ZELMO_TEST_MAIN(TestPowerCut)
#include "tst_PowerCut.moc"
