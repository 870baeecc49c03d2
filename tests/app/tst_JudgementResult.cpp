#include "ZelmoTest.h"

#include "JudgingFile.h"
#include "PdfInfo.h"
#include "app/JudgementExport.h"
#include "app/WertungListing.h"
#include "exchange/formats/XmlExporter.h"
#include "judging/JudgementScorer.h"
#include "sheets/ACCompetitorSheet.h"

#include <QDomDocument>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

/**
 * One judgement of a sheet whose stored declared points differ from the sum
 * of its exercises, followed through every output that shows a result. The
 * judging screen, both exports and the scoring sheet's first row reckon with
 * the exercises' sum; the listing, the scoring sheet's total and result and
 * the training sheet with the points stored with the sheet.
 */
class TestJudgementResult : public QObject
{
    Q_OBJECT

private:
    /** The sheet as the print and export see it, with the stored judgement queued. */
    std::unique_ptr<ACCompetitorSheet> judgedSheet(JudgingFile &data, int sheetId, int judgementId)
    {
        ACCompetitorData competitor;
        ACJudgementData judgement;
        if (!data.file.db.getACCompetitorById(competitor, sheetId)
            || !data.file.db.getJudgementById(judgement, judgementId))
            return nullptr;
        auto sheet = std::make_unique<ACCompetitorSheet>(&data.file.db, competitor, &data.book, Competition());
        sheet->judgements.append(judgement);
        return sheet;
    }

    QVector<PdfWord> printedWords(ACCompetitorSheet &sheet, QPageLayout::Orientation orientation)
    {
        const QString file = m_dir.filePath(QStringLiteral("sheet%1.pdf").arg(int(orientation)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        sheet.print(&printer);
        return pdfWords(file, 1);
    }

    QTemporaryDir m_dir;

private slots:
    void everyOutputTakesItsDeclaredPoints()
    {
        JudgingFile data;
        QVERIFY(data.ready);
        // The exercises sum to 1.20 + 2.00 + 4.10 = 7.30 points; 12.34 are stored with the sheet.
        const int sheetId = data.addSheet({ "1001a", "1002a", "1020a" }, 1234);
        QVERIFY(sheetId > 0);

        // Judged live: an X on the first exercise (0.20), the second devalued by 10 %
        // (0.20) and the first tactical level of the third (1.00 - 0.50 = 0.50).
        ACCompetitorData competitor;
        QVERIFY(data.file.db.getACCompetitorById(competitor, sheetId));
        ACCompetitorSheet judged(&data.file.db, competitor, &data.book, Competition());
        QCOMPARE(judged.getAufgestellt(), 730);
        JudgementScorer scorer(&data.file.db, &data.book, &judged);
        scorer.judgement().WbID = sheetId;
        QSignalSpy summaries(&scorer, &JudgementScorer::summaryChanged);
        scorer.stepX(1, true);
        scorer.stepProzent(2, true);
        scorer.stepTaktisch(3, true);
        scorer.setState(ACJudgementData::StateWaiting);
        scorer.abschliessen();
        const int judgementId = scorer.judgement().ID;
        QVERIFY(judgementId > 0);
        QCOMPARE(scorer.judgement().AbzugAusf, 20);
        QCOMPARE(scorer.judgement().AbzugSchw, 20);
        QCOMPARE(scorer.judgement().taktischePunkte(), 50);
        QVERIFY(!summaries.isEmpty());
        const JudgementSummary summary = summaries.last().at(0).value<JudgementSummary>();
        // The judging screen: 7.30 + 0.50 - 0.20 - 0.20.
        QCOMPARE(summary.result, 740);
        QCOMPARE(summary.resultText, QStringLiteral("7,40"));

        // The CSV export's last line: routine time (none) and result.
        auto sheet = judgedSheet(data, sheetId, judgementId);
        QVERIFY(sheet);
        const QStringList csvLines = judgementCsvText(*sheet).split(QLatin1Char('\n'));
        QCOMPARE(csvLines.last(), QStringLiteral(";;ausgefahren:;;;;;;7,40;"));

        // The XML export.
        {
            XmlExporter exporter(m_dir.filePath(QStringLiteral("export.xml")), 1, 0, false);
            QVERIFY(exporter.exportStarter(sheet.get()));
            QDomDocument document;
            QVERIFY(document.setContent(exporter.documentBytes()));
            const QDomNodeList results = document.elementsByTagName(QStringLiteral("Ausgefahren"));
            QCOMPARE(results.size(), 1);
            QCOMPARE(results.at(0).toElement().text(), QStringLiteral("7,40"));
        }

        // The scoring sheet shows both: the exercises' sum in its first row, the stored
        // points plus the tactical points as total (12.34 + 0.50) and the result from them.
        const QVector<PdfWord> scoring = printedWords(*sheet, QPageLayout::Portrait);
        QCOMPARE(pdfRow(scoring, QStringLiteral("SCHWIERIGKEITS-PUNKTE:")),
            QStringList({ "Wertungsbogen", "geprüft", "von:", "SCHWIERIGKEITS-PUNKTE:", "7,30", "Abzug",
                "Schwierigkeit:", "0,20" }));
        QCOMPARE(pdfRow(scoring, QStringLiteral("GESAMTPUNKTE:")),
            QStringList({ "Ansager:", "GESAMTPUNKTE:", "12,84", "~", "x", "0,5", "=" }));
        QCOMPARE(pdfRow(scoring, QStringLiteral("ERGEBNIS:")),
            QStringList({ "Schreiber:", "ERGEBNIS:", "12,44", "O", "x", "2,0", "=" }));

        // The training sheet (it takes the judgements it printed from the queue).
        sheet = judgedSheet(data, sheetId, judgementId);
        QVERIFY(sheet);
        const QVector<PdfWord> training = printedWords(*sheet, QPageLayout::Landscape);
        QCOMPARE(pdfRow(training, QStringLiteral("ausgefahren:")), QStringList({ "ausgefahren:", "12,44" }));

        // The listing beside the panel's sheet selector.
        WertungListing listing(nullptr, &data.file.db);
        listing.selectWb(sheetId);
        QCOMPARE(listing.tree()->topLevelItemCount(), 1);
        QCOMPARE(listing.tree()->topLevelItem(0)->text(WertungListing::ColAchieved), QStringLiteral("12,44"));
    }
};

ZELMO_TEST_MAIN(TestJudgementResult)
#include "tst_JudgementResult.moc"
