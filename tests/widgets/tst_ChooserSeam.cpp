/*
 * Checks ChooserSeam, which sends file, font and colour chooser requests to a replaceable
 * Responder instead of real dialogs. Each test creates a RecordingChooser and queues answers or
 * cancels on it; while that object lives it is the responder. The test then calls the seam and
 * checks both the returned value and the request the chooser recorded. Queued answers are used in
 * order, one per call. splitFilter turns a ";;"-separated filter string into a list, and the last
 * test shows that responders nest and are restored as they are destroyed.
 */
#include "ZelmoTest.h"

#include "widgets/ChooserSeam.h"

class TestChooserSeam : public QObject
{
    Q_OBJECT

private slots:
    void openFileNameAsksForOneExistingFile();
    void saveFileNameAsksToSave();
    void selectedFilterGoesInAndComesBack();
    void cancelledFileGivesEmptyName();
    void fullRequestReachesTheResponder();
    void splitFilter_data();
    void splitFilter();
    void fontAnswers();
    void colourReportsPointedColours();
    void responderIsRestoredOnDestruction();
};

void TestChooserSeam::openFileNameAsksForOneExistingFile()
{
    RecordingChooser chooser;
    // The queued answer is what the next file request returns.
    chooser.answerFile(QStringLiteral("/data/a.xml"));
    QWidget parent;
    QCOMPARE(ChooserSeam::openFileName(&parent, QStringLiteral("Import"), QStringLiteral("/data"),
                 QStringLiteral("XML (*.xml);;Alle Dateien (*)")),
        QStringLiteral("/data/a.xml"));
    QCOMPARE(chooser.fileRequests.size(), 1);
    const FileChooserRequest &request = chooser.fileRequests.first();
    QCOMPARE(request.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(request.fileMode, QFileDialog::ExistingFile);
    QCOMPARE(request.caption, QStringLiteral("Import"));
    QCOMPARE(request.startPath, QStringLiteral("/data"));
    // The ";;"-joined filter string arrives in the request as separate entries.
    QCOMPARE(request.nameFilters, (QStringList { QStringLiteral("XML (*.xml)"), QStringLiteral("Alle Dateien (*)") }));
    // Without a selected-filter pointer, the request carries no preselected filter.
    QVERIFY(request.selectedFilter.isEmpty());
}

void TestChooserSeam::saveFileNameAsksToSave()
{
    RecordingChooser chooser;
    chooser.answerFile(QStringLiteral("/out/b"));
    // A null parent and a null selected-filter pointer are both accepted.
    QCOMPARE(ChooserSeam::saveFileName(nullptr, QStringLiteral("Export"), QString(), QStringLiteral("*.pdf"), nullptr,
                 QFileDialog::DontConfirmOverwrite),
        QStringLiteral("/out/b"));
    const FileChooserRequest &request = chooser.fileRequests.first();
    QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(request.fileMode, QFileDialog::AnyFile);
    QCOMPARE(request.options, QFileDialog::Options(QFileDialog::DontConfirmOverwrite));
}

void TestChooserSeam::selectedFilterGoesInAndComesBack()
{
    RecordingChooser chooser;
    chooser.answerFile(QStringLiteral("/out/c.png"), QStringLiteral("PNG (*.png)"));
    QString filter = QStringLiteral("BMP (*.bmp)");
    ChooserSeam::saveFileName(nullptr, QString(), QString(), QStringLiteral("PNG (*.png);;BMP (*.bmp)"), &filter);
    // The caller's filter goes into the request as the preselection, and the answer's filter is
    // written back through the pointer.
    QCOMPARE(chooser.fileRequests.first().selectedFilter, QStringLiteral("BMP (*.bmp)"));
    QCOMPARE(filter, QStringLiteral("PNG (*.png)"));

    // A cancel leaves the caller's filter alone.
    chooser.cancelFile();
    ChooserSeam::saveFileName(nullptr, QString(), QString(), QStringLiteral("PNG (*.png);;BMP (*.bmp)"), &filter);
    QCOMPARE(filter, QStringLiteral("PNG (*.png)"));
}

void TestChooserSeam::cancelledFileGivesEmptyName()
{
    RecordingChooser chooser;
    chooser.cancelFile();
    QVERIFY(ChooserSeam::openFileName(nullptr, QStringLiteral("Musik")).isEmpty());
    QCOMPARE(chooser.fileRequests.size(), 1);
    // The cancel used up the one queued answer.
    QCOMPARE(chooser.pendingAnswers(), 0);
}

void TestChooserSeam::fullRequestReachesTheResponder()
{
    RecordingChooser chooser;
    chooser.answerFiles({ QStringLiteral("/x/1.xls"), QStringLiteral("/x/2.xls") }, QStringLiteral("Excel (*.xls)"));
    FileChooserRequest request;
    request.fileMode = QFileDialog::ExistingFiles;
    request.caption = QStringLiteral("Auswahl der Importdatei");
    // The places list, including the bare "file:" URL, must reach the responder unchanged.
    request.places = { QUrl::fromLocalFile(QStringLiteral("/x")), QUrl(QStringLiteral("file:")) };
    request.viewMode = QFileDialog::List;
    request.options = QFileDialog::DontUseNativeDialog;
    const FileChooserAnswer answer = ChooserSeam::chooseFile(request);
    QVERIFY(answer.accepted());
    QCOMPARE(answer.files.size(), 2);
    QCOMPARE(answer.selectedFilter, QStringLiteral("Excel (*.xls)"));
    const FileChooserRequest &seen = chooser.fileRequests.first();
    QCOMPARE(seen.fileMode, QFileDialog::ExistingFiles);
    QCOMPARE(seen.places, request.places);
    QCOMPARE(seen.viewMode, QFileDialog::List);
    QCOMPARE(seen.options, QFileDialog::Options(QFileDialog::DontUseNativeDialog));
}

void TestChooserSeam::splitFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one") << "*.pdf" << QStringList { "*.pdf" };
    QTest::newRow("two") << "Vasku (*.XML *.xml);;Alle Dateien (*)"
                         << QStringList { "Vasku (*.XML *.xml)", "Alle Dateien (*)" };
    // Empty and blank parts are dropped; the lone space between separators leaves no entry.
    QTest::newRow("empty parts dropped") << ";;PDF (*.pdf);; ;;" << QStringList { "PDF (*.pdf)" };
}

void TestChooserSeam::splitFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(ChooserSeam::splitFilter(filter), expected);
}

void TestChooserSeam::fontAnswers()
{
    RecordingChooser chooser;
    QFont chosen(QStringLiteral("DejaVu Sans"), 14);
    chooser.answerFont(chosen);
    // Answers queue in order: the first chooseFont call gets the font, and the second gets the
    // cancel.
    chooser.cancelFont();
    FontChooserRequest request;
    request.initial = QFont(QStringLiteral("DejaVu Serif"), 9);
    const FontChooserAnswer first = ChooserSeam::chooseFont(request);
    QVERIFY(first.accepted);
    QCOMPARE(first.font, chosen);
    QVERIFY(!ChooserSeam::chooseFont(request).accepted);
    QCOMPARE(chooser.fontRequests.size(), 2);
    // The initial font of the request reaches the responder.
    QCOMPARE(chooser.fontRequests.first().initial, request.initial);
}

void TestChooserSeam::colourReportsPointedColours()
{
    RecordingChooser chooser;
    // The second argument lists colours that are reported through currentChanged before the answer
    // is returned.
    chooser.answerColour(Qt::blue, { Qt::red, Qt::green });
    chooser.cancelColour({ Qt::yellow });
    QList<QColor> shown;
    ColourChooserRequest request;
    request.initial = Qt::white;
    request.currentChanged = [&shown](const QColor &colour) { shown.append(colour); };

    QCOMPARE(ChooserSeam::chooseColour(request), QColor(Qt::blue));
    QCOMPARE(shown, (QList<QColor> { Qt::red, Qt::green }));
    // A cancelled chooser returns an invalid colour, but the colours pointed at before the cancel
    // are still reported.
    QVERIFY(!ChooserSeam::chooseColour(request).isValid());
    QCOMPARE(shown.last(), QColor(Qt::yellow));
    QCOMPARE(chooser.colourRequests.size(), 2);
}

void TestChooserSeam::responderIsRestoredOnDestruction()
{
    // A default responder exists even when no RecordingChooser is alive.
    ChooserSeam::Responder *guard = ChooserSeam::responder();
    QVERIFY(guard);
    {
        RecordingChooser outer;
        {
            RecordingChooser inner;
            // The newest RecordingChooser takes over, and destroying it brings back the one
            // before, like a stack.
            QCOMPARE(ChooserSeam::responder(), &inner);
        }
        QCOMPARE(ChooserSeam::responder(), &outer);
    }
    QCOMPARE(ChooserSeam::responder(), guard);
}

ZELMO_TEST_MAIN(TestChooserSeam)
#include "tst_ChooserSeam.moc"
