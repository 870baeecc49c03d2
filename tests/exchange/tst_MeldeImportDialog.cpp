#include "ZelmoTest.h"

#include "DataFile.h"
#include "exchange/MeldeImportDialog.h"

#include <QFile>
#include <QTemporaryDir>

// This edition has no entry-list import: every run must tell the user so
// and leave the data file as it was.
class tst_MeldeImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void runTellsThatNothingIsImported()
    {
        DataFile data;
        QVERIFY(data.opened);
        const int athletes = data.countRows("sportler");
        RecordingResponder boxes;
        MeldeImportDialog dialog(false);

        QVERIFY(!dialog.importFile(&data.db, nullptr));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        QVERIFY(boxes.last().text.contains(QStringLiteral("Import von Meldelisten")));
        QCOMPARE(data.countRows("sportler"), athletes);
    }

    void requestRunsOncePerExistingFile()
    {
        DataFile data;
        QVERIFY(data.opened);
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("Meldung 1.xml"));
        const QString second = folder.filePath(QStringLiteral("Meldung<2>.xqz"));
        for (const QString &path : { first, second }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        RecordingResponder boxes;
        MeldeImportDialog dialog(false);

        dialog.importRequest({ first, folder.filePath(QStringLiteral("fehlt.xml")), second }, &data.db, nullptr);
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.requests.at(0).text.contains(first));
        QVERIFY(boxes.requests.at(1).text.contains(second.toHtmlEscaped()));

        boxes.clear();
        dialog.importRequest({}, &data.db, nullptr);
        QCOMPARE(boxes.count(), 0);
    }
};

ZELMO_TEST_MAIN(tst_MeldeImportDialog)
#include "tst_MeldeImportDialog.moc"
