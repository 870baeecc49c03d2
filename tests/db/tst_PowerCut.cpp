#include "PowerCut.h"
#include "ZelmoTest.h"

#include "db/TuvoDB.h"
#include "db/TuvoProps.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QTemporaryDir>

/**
 * A power cut at every write and sync of a settings write: the data file opens
 * whole and holds every setting whose write returned. Each row also runs
 * with a weaker pragma forced on the connection, to show the cut sees what
 * such a file loses.
 */
class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void settingsWritesSurviveACutAtEveryWrite_data();
    void settingsWritesSurviveACutAtEveryWrite();
};

void TestPowerCut::cleanup()
{
    TuvoProps::instance()->setDB(nullptr);
}

void TestPowerCut::settingsWritesSurviveACutAtEveryWrite_data()
{
    QTest::addColumn<QByteArray>("pragma");
    QTest::addColumn<bool>("durable");
    QTest::newRow("as the program writes") << QByteArray() << true;
    // The journal's removal, which commits, is not synced: the last setting may be rolled back.
    QTest::newRow("synchronous=FULL") << QByteArray("PRAGMA synchronous=FULL") << false;
    QTest::newRow("synchronous=OFF") << QByteArray("PRAGMA synchronous=OFF") << false;
}

void TestPowerCut::settingsWritesSurviveACutAtEveryWrite()
{
    QFETCH(QByteArray, pragma);
    QFETCH(bool, durable);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("props.ldb"));
    PowerCut cut(path, 66);
    TuvoDB db;
    QVERIFY(db.open(path));
    TuvoProps *props = TuvoProps::instance();
    props->setDB(&db);
    QVERIFY(props->setInt(TuvoProps::HeaderContent, 3));
    if (!pragma.isEmpty())
        QVERIFY(db.exec(pragma.constData()));

    cut.start();
    // Small values in the row, a text over several pages, an image, a removal.
    QVERIFY(props->setInt(TuvoProps::HeaderContent, 5));
    QVERIFY(props->setString(TuvoProps::Style, QStringLiteral("Fusion")));
    QVERIFY(props->setString(TuvoProps::MeldeImportPath, QStringLiteral("/home/trainer/").repeated(700)));
    QImage logo(48, 48, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30));
    QVERIFY(props->setImage("HEADER_LOGO_1", logo));
    QVERIFY(props->setInt(TuvoProps::DefaultClub, 12));
    QVERIFY(props->setValue(TuvoProps::Style.name, nullptr));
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
