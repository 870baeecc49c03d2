/*
 * Tests the export of a judged sheet to CSV and PDF through exportSheetCsv, exportSheetPdf and
 * judgementCsvText. Each test builds its own TrainingFile fixture and uses judgedSheet to turn its
 * "Kür 2026" competitor and chosen judgements into a sheet. It then writes into a temporary folder
 * and checks the bytes, lines or PDF properties and the message boxes caught by
 * RecordingResponder. Failure cases check that one box names the path as plain text and that the
 * target is left as it was. Other cases hold the data file locked or cut the power just after a
 * write.
 */
#include "ZelmoTest.h"
#include "helper_TrainingFile.h"

#include "LockedFile.h"
#include "PdfInfo.h"
#include "PowerCut.h"
#include "RichTextShown.h"
#include "app/JudgementExport.h"
#include "sheets/ACCompetitorSheet.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class tst_JudgementExport : public QObject
{
    Q_OBJECT

private:
    /** The sheet "Kür 2026" with the judgements of the IDs queued, in that order. */
    std::unique_ptr<ACCompetitorSheet> judgedSheet(TrainingFile &data, const QList<int> &judgementIds)
    {
        ACCompetitorData competitor;
        // A competitor that cannot be read gives nullptr, so the caller's QVERIFY(sheet) fails
        // instead of exporting an empty sheet.
        if (!data.file.db.getACCompetitorById(competitor, data.kuer2026))
            return nullptr;
        auto sheet = std::make_unique<ACCompetitorSheet>(&data.file.db, competitor, &data.book, Competition());
        // IDs that cannot be read are skipped without notice, so the queue can come out shorter
        // than the list; callers compare its size to catch that.
        for (int id : judgementIds) {
            ACJudgementData judgement;
            if (data.file.db.getJudgementById(judgement, id))
                sheet->judgements.append(judgement);
        }
        return sheet;
    }

    // An unreadable file gives an empty array, which the callers' isEmpty and startsWith checks
    // treat as a failure.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Uses the system locale's short format, the same one the export uses for time stamps, so
    // placeholders in the golden files match on any machine.
    static QString stamp(const QDateTime &time) { return QLocale::system().toString(time, QLocale::ShortFormat); }

private slots:
    void csvMatchesTheGoldenFile_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<int>("judgements");
        QTest::newRow("sheet alone") << QStringLiteral("judgements-0.csv") << 0;
        QTest::newRow("two judgements") << QStringLiteral("judgements-2.csv") << 2;
    }

    void csvMatchesTheGoldenFile()
    {
        QFETCH(QString, golden);
        QFETCH(int, judgements);
        TrainingFile data;
        QVERIFY(data.ok);
        // mid(0, n) takes the first n IDs in order: 0 gives an empty queue, 2 gives judgedFirst
        // then judgedSecond.
        const QList<int> ids = QList<int>({ data.judgedFirst, data.judgedSecond }).mid(0, judgements);
        auto sheet = judgedSheet(data, ids);
        QVERIFY(sheet);
        QCOMPARE(sheet->judgements.size(), judgements);

        QTemporaryDir target;
        const QString path = target.filePath(QStringLiteral("Kuer.csv"));
        QVERIFY(exportSheetCsv(nullptr, path, *sheet));

        // Time stamps are written in the system's own format, whatever it is here.
        QString expected = QString::fromUtf8(readAll(QFINDTESTDATA(QStringLiteral("fixtures/") + golden)));
        QVERIFY(!expected.isEmpty());
        expected.replace(QStringLiteral("@STAMP1@"), stamp(TrainingFile::firstStamp()));
        expected.replace(QStringLiteral("@STAMP2@"), stamp(TrainingFile::secondStamp()));
        const QByteArray written = readAll(path);
        // No UTF-8 byte order mark at the start of the file.
        QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
        // With no final newline, 40 line breaks split into exactly 41 lines, which the two size
        // checks below both expect.
        QVERIFY(!written.endsWith('\n'));
        QCOMPARE(written.count('\n'), 40);
        const QStringList writtenLines = QString::fromUtf8(written).split(QLatin1Char('\n'));
        const QStringList expectedLines = expected.split(QLatin1Char('\n'));
        QCOMPARE(writtenLines.size(), 41);
        // value(i) returns an empty string past the end, so a short file fails one compare instead
        // of reading out of range.
        for (int i = 0; i < expectedLines.size(); ++i)
            QCOMPARE(writtenLines.value(i), expectedLines.at(i));
        // The queue is only read: printing may follow.
        QCOMPARE(sheet->judgements.size(), judgements);
    }

    void csvTextsStayOneCellEach()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        auto sheet = judgedSheet(data, {});
        QVERIFY(sheet);
        sheet->competitor.name = QStringLiteral("Kür \"neu\"\r\nzweite;Zeile\u2028Ende");
        const QStringList lines = judgementCsvText(*sheet).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 41);
        QCOMPARE(lines.at(0), QStringLiteral(";;\"Kür \"\"neu\"\" zweite;Zeile Ende\";;;6,70"));
        // Quotes in a judgement's text are doubled in the same way.
        QCOMPARE(lines.at(8), QStringLiteral("3;\"2003a\";\"Sitz \"\"Lenker\"\" vorne\";2,10"));
    }

    void csvFollowsTheDecimalSeparator()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        // With "." as separator, the points 6,70 and 1,60 come out as 6.70 and 1.60. The setting
        // is changed through the global TuvoProps instance.
        QVERIFY(TuvoProps::instance()->setString(TuvoProps::DezimalSeparation, QStringLiteral(".")));
        auto sheet = judgedSheet(data, { data.judgedFirst });
        QVERIFY(sheet);
        const QStringList lines = judgementCsvText(*sheet).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral(";;\"Kür 2026\";;;6.70"));
        QCOMPARE(lines.at(40), QStringLiteral(";;ausgefahren:;;2:05;;;;1.60;"));
    }

    void csvWriteFailureNamesTheFileAndKeepsTheTarget()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        auto sheet = judgedSheet(data, { data.judgedFirst });
        QVERIFY(sheet);
        QTemporaryDir target;
        // A folder of that name cannot be replaced by a file.
        const QString path = target.filePath(QStringLiteral("Kuer.csv"));
        // Making a folder at the target path makes the write fail, because the export cannot
        // replace it with a file.
        QVERIFY(QDir().mkdir(path));
        QWidget parent;
        parent.setWindowTitle(QStringLiteral("Training"));
        RecordingResponder boxes;

        QVERIFY(!exportSheetCsv(&parent, path, *sheet));
        // Exactly one critical box with only Ok. It takes its title from the parent window and
        // names the failed path.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Training"));
        QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
        QVERIFY2(boxes.last().text.contains(path), qPrintable(boxes.last().text));
        QVERIFY(QFileInfo(path).isDir());
        // QDir::Hidden also lists dot-named files, so no temporary file may be left beside the
        // folder.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void pdfIsLandscapeA4WithTheTrainingSheet()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        auto sheet = judgedSheet(data, { data.judgedFirst, data.judgedSecond });
        QVERIFY(sheet);
        QTemporaryDir target;
        const QString path = target.filePath(QStringLiteral("Kuer.pdf"));
        // An older export in its place is replaced.
        QFile old(path);
        // A three-byte file stands in the target's place; the checks below only pass once it has
        // been replaced by a real PDF.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        RecordingResponder boxes;

        QVERIFY(exportSheetPdf(nullptr, path, *sheet));
        QCOMPARE(boxes.count(), 0);
        // pdfInfo reads named fields of the document's info; "1" means the sheet and both
        // judgements fit on one page.
        QCOMPARE(pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY(pdfInfo(path, QStringLiteral("Page size")).contains(QStringLiteral("A4")));
        QVERIFY(pdfPageIsLandscape(path, 1));
        QVERIFY(pdfPageText(path, 1).contains(QStringLiteral("Kür 2026")));
        // Only the finished file is left in the folder.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("Kuer.pdf") });
    }

    void longSheetNameStopsShortOfTheDeclaredPoints()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        // Wider than the header's right half at 10 pt, beside the declared points.
        const QString longName = QStringLiteral("Kür Berger Dorn Saison 2026 Landesmeisterschaft Vorrunde A12 "
                                                "und Bezirksmeisterschaft Finale Gruppe Nord");
        auto sheet = judgedSheet(data, { data.judgedFirst });
        QVERIFY(sheet);
        sheet->competitor.setName(longName);
        QTemporaryDir target;
        const QString path = target.filePath(QStringLiteral("Kuer.pdf"));
        RecordingResponder boxes;

        QVERIFY(exportSheetPdf(nullptr, path, *sheet));
        const QString text = pdfPageText(path, 1);
        // The header's right half holds the cut name and, apart from it, the points.
        QVERIFY2(text.contains(QStringLiteral("6,70")), qPrintable(text));
        QVERIFY2(!text.contains(longName), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Kür Berger Dorn")), qPrintable(text));
        QVERIFY2(text.contains(QChar(0x2026)), qPrintable(text));
        // When ZELMO_SCREENSHOTS names a folder, the PDF is copied there for a look by eye; a
        // failed copy is ignored.
        const QByteArray pictures = qgetenv("ZELMO_SCREENSHOTS");
        if (!pictures.isEmpty())
            QFile::copy(path, QString::fromLocal8Bit(pictures) + QStringLiteral("/TrainingFormLongName.pdf"));
    }

    void failureShowsTheFileNameAsText_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("name");
        // Each hostile name becomes two rows, for example "CSV, <label>" and "PDF, <label>".
        for (bool pdf : { false, true }) {
            for (const auto &row : hostileNames())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(pdf ? "PDF" : "CSV", row.first)))
                    << pdf << row.second;
        }
    }

    void failureShowsTheFileNameAsText()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, name);
        TrainingFile data;
        QVERIFY(data.ok);
        auto sheet = judgedSheet(data, { data.judgedFirst });
        QVERIFY(sheet);
        QTemporaryDir target;
        // The name as the user typed it, a slash in it making a folder: a CSV file cannot replace a
        // folder of its name, a PDF file has no folder to go to.
        QString path = target.filePath(name + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv")));
        if (pdf)
            path = target.filePath(QStringLiteral("fehlt/") + name + QStringLiteral(".pdf"));
        else
            QVERIFY(QDir().mkpath(path));
        RecordingResponder boxes;

        QVERIFY(!(pdf ? exportSheetPdf(nullptr, path, *sheet) : exportSheetCsv(nullptr, path, *sheet)));
        QCOMPARE(boxes.count(), 1);
        // The box is rich text. RichTextShown splits it into what is shown, what is styled, links
        // and pictures.
        QCOMPARE(boxes.last().format, Qt::RichText);
        const RichTextShown shown(boxes.last().text);
        QVERIFY2(shown.text.startsWith(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden:\n").arg(path)),
            qPrintable(shown.text));
        // The path is the only styled part and brings no link or picture, so markup in a hostile
        // name is shown as text.
        QCOMPARE(shown.styled, QStringList { path });
        QCOMPARE(shown.links, QStringList());
        QCOMPARE(shown.pictures, 0);
    }

    void exportWhileAnotherProgramHoldsTheFile_data()
    {
        QTest::addColumn<bool>("pdf");
        // The pages name athletes and clubs, which are read as they are painted.
        QTest::newRow("PDF: not written") << true;
        // The text holds nothing the data file is asked for again: it is written whole.
        QTest::newRow("CSV: written whole") << false;
    }

    void exportWhileAnotherProgramHoldsTheFile()
    {
        QFETCH(bool, pdf);
        TrainingFile data;
        QVERIFY(data.ok);
        auto sheet = judgedSheet(data, { data.judgedFirst });
        QVERIFY(sheet);
        // The expected text is made before the lock, while the data file can still be read.
        const QString text = judgementCsvText(*sheet);
        QTemporaryDir target;
        const QString path = target.filePath(pdf ? QStringLiteral("Kuer.pdf") : QStringLiteral("Kuer.csv"));
        // A busy timeout of 0 makes a locked database fail at once instead of waiting for the lock
        // to pass.
        data.file.db.setConnectionBusyTimeout(0);
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);
        RecordingResponder boxes;

        const bool written = pdf ? exportSheetPdf(nullptr, path, *sheet) : exportSheetCsv(nullptr, path, *sheet);
        // Only CSV succeeds under the lock: the PDF fails as a whole and nothing is written.
        QCOMPARE(written, !pdf);
        if (!pdf) {
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(QString::fromUtf8(readAll(path)), text);
            return;
        }
        // No page with a part left out: no file, not even the painted pages beside it.
        QVERIFY(!QFile::exists(path));
        // The empty list also rules out temporary or partly painted files left in the folder.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        const RichTextShown shown(boxes.last().text);
        QCOMPARE(shown.text,
            QStringLiteral("Die Datei %1 konnte nicht geschrieben werden:\n%2").arg(path, TuvoDB::inUseText()));
    }

    void exportSurvivesAPowerCutJustAfterItsSuccess_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("folderSynced");
        QTest::newRow("CSV") << false << true;
        QTest::newRow("PDF") << true << true;
        // The rows without the folder's sync show what the cut catches.
        QTest::newRow("CSV, folder not synced") << false << false;
        QTest::newRow("PDF, folder not synced") << true << false;
    }

    void exportSurvivesAPowerCutJustAfterItsSuccess()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, folderSynced);
        TrainingFile data;
        QVERIFY(data.ok);
        auto sheet = judgedSheet(data, { data.judgedFirst });
        QVERIFY(sheet);
        // Beside the data file, in the folder the cut looks at; an older export in its place.
        const QString path = QFileInfo(data.file.path())
                                 .absoluteDir()
                                 .filePath(pdf ? QStringLiteral("Kuer.pdf") : QStringLiteral("Kuer.csv"));
        QFile old(path);
        // "older export" is 12 bytes; write() returns the count written.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("older export") == 12);
        old.close();
        RecordingResponder boxes;
        // The export runs inside writeUnderAPowerCut. The last argument is empty for rows with a
        // synced folder and "syncFolder" for the others.
        const CutWrite run = writeUnderAPowerCut(
            data.file.path(), path,
            [&] { return pdf ? exportSheetPdf(nullptr, path, *sheet) : exportSheetCsv(nullptr, path, *sheet); },
            folderSynced ? QString() : QStringLiteral("syncFolder"));

        QVERIFY(run.written);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(readAll(path).startsWith(pdf ? QByteArray("%PDF") : QByteArray(";;")));
        // At least five cut points must have been tried, and the summary is printed whenever a
        // check fails.
        QVERIFY2(run.outcome.cuts >= 5, qPrintable(run.outcome.summary()));
        if (folderSynced)
            QVERIFY2(run.outcome.failed() == 0, qPrintable(run.outcome.summary()));
        else
            QVERIFY2(run.outcome.untold > 0, qPrintable(run.outcome.summary()));
    }

    void pdfThatCannotBeWrittenNamesTheFile()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        auto sheet = judgedSheet(data, { data.judgedFirst });
        QVERIFY(sheet);
        QTemporaryDir target;
        // The "missing" folder is never created, so the PDF has nowhere to go.
        const QString path = target.filePath(QStringLiteral("missing/Kuer.pdf"));
        QWidget parent;
        parent.setWindowTitle(QStringLiteral("Training"));
        RecordingResponder boxes;

        QVERIFY(!exportSheetPdf(&parent, path, *sheet));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Training"));
        QVERIFY(boxes.last().text.contains(path));
        // The failed export leaves no file at the path.
        QVERIFY(!QFile::exists(path));
    }
};

ZELMO_TEST_MAIN(tst_JudgementExport)
#include "tst_JudgementExport.moc"
