#include "ZelmoTest.h"

#include "exchange/XmlExporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// This edition has no XML writer: the exporter must say so rather than
// leave the user believing a file was written.
class tst_XmlExporter : public QObject
{
    Q_OBJECT

private slots:
    void tellsThatNoFileWasWritten_data()
    {
        QTest::addColumn<bool>("compress");
        QTest::newRow("plain") << false;
        QTest::newRow("compressed") << true;
    }

    void tellsThatNoFileWasWritten()
    {
        QFETCH(bool, compress);
        QTemporaryDir folder;
        const QString path = folder.filePath(compress ? QStringLiteral("a&b.xqz") : QStringLiteral("a&b.xml"));
        RecordingResponder boxes;
        auto exporter = std::make_unique<XmlExporter>(path, 1, 0, compress);
        QVERIFY(!exporter->exportStarter(nullptr));
        QCOMPARE(boxes.count(), 0);

        exporter.reset();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, QMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("XmlExporter"));
        QCOMPARE(boxes.last().format, Qt::RichText);
        QVERIFY(boxes.last().text.contains(path.toHtmlEscaped()));
        QVERIFY(boxes.last().text.contains(QStringLiteral("Die Datei kann nicht angelegt werden: ")));
        QVERIFY(!QFile::exists(path));
    }

    void withoutFileNameSaysNothing()
    {
        RecordingResponder boxes;
        {
            XmlExporter exporter(QString(), 1, 0, false);
            QVERIFY(!exporter.exportStarter(nullptr));
        }
        QCOMPARE(boxes.count(), 0);
    }
};

ZELMO_TEST_MAIN(tst_XmlExporter)
#include "tst_XmlExporter.moc"
