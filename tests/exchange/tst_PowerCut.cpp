#include "DataFile.h"
#include "PowerCut.h"
#include "ZelmoTest.h"

#include "helper_ImportRun.h"

#include "db/TuvoProps.h"
#include "exchange/formats/XmlImport.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDebug>
#include <QTemporaryDir>

/**
 * A power cut at every write and sync of an import's short writes: the data
 * file opens whole and holds every short write that was committed, none in
 * part. The row with synchronous=OFF forced on the connection shows what the
 * cut catches.
 */
class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void importSurvivesACutAtEveryWrite_data();
    void importSurvivesACutAtEveryWrite();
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
    RecordingResponder boxes;
    {
        XmlImport reader(entries);
        RecordingEngine engine;
        QVERIFY(engine.importEntries(&reader, &file.db, &reglement));
        QCOMPARE(engine.importedSheetIds.size(), 3);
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

ZELMO_TEST_MAIN(TestPowerCut)
#include "tst_PowerCut.moc"
