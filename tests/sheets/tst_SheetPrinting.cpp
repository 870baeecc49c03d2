/*
 * Checks how ACCompetitorSheet prints: print() to a PDF QPrinter, printPages() to a PreviewPrinter
 * that records its pages, and the picture export of PrintPreview. The form follows the page and
 * the queued judgements as pagesAndForms lays out: portrait prints one WERTUNGSBOGEN per
 * judgement, landscape a WERTUNGSBLATT for jury judgements and a TRAININGSBOGEN with four slots to
 * a page when the queue is empty or holds a training judgement of jury 0. Printing empties
 * sheet.judgements, so tests refill the queue before each print. Results are read back as the
 * PDF's text and word boxes through the PdfInfo helpers, compared as rows of words with decimal
 * commas, and as pixel rows of the exported picture.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "PdfInfo.h"
#include "helper_SheetFixture.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/PreviewPrinter.h"
#include "widgets/PrintPreview.h"

#include <QAction>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

namespace {

/** Exercises of the printing book beside those of the sheet tests. */
const char *const kLongValue = "1060a"; // 10.55 points
const char *const kTwoPoints = "1061a"; // 2.00 points
/** Three exercises whose list has the checksum 0x00001A2B. */
const QStringList kChecksumExercises { "1284x", "1101e", "1337g" };

// Square is a 200 by 200 mm page, set up in printPdf and previewPages.
enum PageShape { Portrait, Landscape, Square };

/** The lines of a page's text that hold the word, trimmed and with runs of blanks made one. */
QStringList linesWith(const QString &pageText, const QString &word)
{
    QStringList lines;
    // The text is split at newlines, and the word may stand anywhere in a line.
    for (const QString &line : pageText.split(QLatin1Char('\n'))) {
        if (line.contains(word))
            lines << line.simplified();
    }
    return lines;
}

/** The vertical centre of the first word with the text; -1 when there is none. */
double centreOf(const QVector<PdfWord> &words, const QString &text)
{
    const auto word = std::find_if(words.cbegin(), words.cend(), [&text](const PdfWord &w) { return w.text == text; });
    return word == words.cend() ? -1.0 : word->box.center().y();
}

/**
 * The words printed in one cell of a row: from the first word with the text
 * first, left to right along its row, up to (not with) the first word with the
 * text stop, or to the row's end when stop is empty.
 */
QVector<PdfWord> cellWords(const QVector<PdfWord> &words, const QString &first, const QString &stop)
{
    // The anchor is the first word with that text in extraction order.
    const auto anchor
        = std::find_if(words.cbegin(), words.cend(), [&first](const PdfWord &w) { return w.text == first; });
    QVector<PdfWord> row;
    if (anchor == words.cend())
        return row;
    // A word belongs to the row when its centre lies within 3 units of the anchor's centre and it
    // does not start left of the anchor.
    std::copy_if(words.cbegin(), words.cend(), std::back_inserter(row), [&anchor](const PdfWord &w) {
        return qAbs(w.box.center().y() - anchor->box.center().y()) <= 3 && w.box.left() >= anchor->box.left();
    });
    // stable_sort keeps extraction order for words with the same left edge.
    std::stable_sort(
        row.begin(), row.end(), [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
    // When stop is empty or not found, find_if returns the end, erase removes nothing and the
    // whole row right of the anchor remains.
    const auto end = std::find_if(row.begin(), row.end(), [&stop](const PdfWord &w) { return w.text == stop; });
    row.erase(end, row.end());
    return row;
}

/** Pixels of the light grey that shades the minute rows. */
bool isShade(QRgb pixel)
{
    // Only this exact grey counts, so the other greys of antialiased text edges are left out.
    return qRed(pixel) == 208 && qGreen(pixel) == 208 && qBlue(pixel) == 208;
}

/** A printer that never starts a second sheet of paper. */
class RefusingPrinter : public PreviewPrinter
{
public:
    // Refusing every new page lets refusedPageStopsAndKeepsTheRest see what printPages does when
    // the printer declines.
    bool newPage() override { return false; }
};

} // namespace

class TestSheetPrinting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pagesAndForms_data();
    void pagesAndForms();
    void printTurnsThePrinterWhenAsked();
    void nothingWithoutAPrinter();
    void refusedPageStopsAndKeepsTheRest();

    void scoringSheetHeader();
    void scoringSheetMarks();
    void scoringSheetSummary();
    void blankScoringSheet();
    void checksumInTheTextHead();
    void footerNamesTheRuleBookAndDate();
    void longNamesPrintLegibly_data();
    void longNamesPrintLegibly();

    void trainingSheetTotals();
    void minuteMarksShadeTheirRowsOnly();

    void juryPageAveragesTheWholeQueue();
    void jurySummaryBlocksWrapFiveToARow();

    void formPicturesForTheDocs();

private:
    /** A singles sheet of the fixture's athlete, in the fixture's competition. */
    ACCompetitorData sheetData(const QStringList &exercises, Punkte_t given = 0, int startNumber = 17);
    /** A judgement of the jury with a time stamp and officials numbered after the jury. */
    ACJudgementData judgement(int jury, int number = 1);
    /** Prints the sheet to a PDF of that shape through print(); the file name. */
    QString printPdf(ACCompetitorSheet &sheet, PageShape shape, const QString &name);
    /** The pictures of the pages printPages draws on a recording printer of that shape. */
    int previewPages(ACCompetitorSheet &sheet, PageShape shape);
    /** The preview's picture export of the sheet's pages on a landscape or portrait page. */
    QImage pictureExport(ACCompetitorSheet &sheet, const ACJudgementList &queue, bool landscape, const QString &file);

    DataFile m_file;
    QTemporaryDir m_dir;
    // The printing book: the sheet book plus the two exercises above.
    ReglementDB m_book;
    int m_club = 0;
    int m_anna = 0;
    int m_vera = 0;
};

void TestSheetPrinting::initTestCase()
{
    QVERIFY(m_file.opened);
    QVERIFY(m_dir.isValid());
    RuleBookOptions options = sheetBookOptions();
    // The two exercises are added as rows of uebungen with their names and values.
    options.extraSql
        << QStringLiteral("INSERT INTO uebungen VALUES ('%1', 'Standsteiger lang', 10.55);").arg(kLongValue)
        << QStringLiteral("INSERT INTO uebungen VALUES ('%1', 'Zweier Kreis', 2.00);").arg(kTwoPoints);
    QString error;
    const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
    // The error text is shown if the book cannot be written.
    QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), options, &error), qPrintable(error));
    QVERIFY(m_book.open(bookFile, true));
    // "BDR" is printed after "Verband:" in the header test.
    m_club = m_file.addClub(QStringLiteral("RV Musterstadt"), QStringLiteral("BDR"));
    m_anna = m_file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), m_club, 2, QDate(1980, 3, 1));
    // Vera's birth year 1983 appears in the second athlete row of the header.
    m_vera = m_file.addAthlete(QStringLiteral("Vera"), QStringLiteral("Vogt"), m_club, 2, QDate(1983, 6, 2));
    QVERIFY(m_club > 0 && m_anna > 0 && m_vera > 0);
}

ACCompetitorData TestSheetPrinting::sheetData(const QStringList &exercises, Punkte_t given, int startNumber)
{
    // given is stored as the sheet's declared points, which several tests set to show that the
    // forms print it apart from the exercises' sum.
    ACCompetitorData data = m_file.makeSheet(m_club, { m_anna }, 1, 2, 7, given, QStringLiteral("Kür Anna"));
    setSlots(data, exercises);
    // 17 unless a test passes another number; juryPageAveragesTheWholeQueue passes 0.
    data.startNumber = startNumber;
    return data;
}

ACJudgementData TestSheetPrinting::judgement(int jury, int number)
{
    ACJudgementData j;
    // Jury 0 marks a training judgement, which landscape pages print on the training sheet.
    j.Gericht = jury;
    j.State = ACJudgementData::StateClosed;
    // One minute per number, so the time stamps of several judgements differ and show their order.
    j.timeStamp = QDateTime(QDate(2026, 5, 9), QTime(10, number));
    // The officials carry the number, so a page's text tells which judgement it printed.
    j.Ansager = QStringLiteral("Ansagerin%1").arg(number);
    j.Schreiber = QStringLiteral("Schreiber%1").arg(number);
    j.Obmann = QStringLiteral("Obmann%1").arg(number);
    return j;
}

QString TestSheetPrinting::printPdf(ACCompetitorSheet &sheet, PageShape shape, const QString &name)
{
    const QString file = m_dir.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Square gives 200 by 200 mm, the other shapes A4, turned by the orientation set below.
    if (shape == Square)
        printer.setPageSize(QPageSize(QSizeF(200, 200), QPageSize::Millimeter));
    else
        printer.setPageSize(QPageSize(QPageSize::A4));
    // Square pages stay portrait.
    printer.setPageOrientation(shape == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // print() takes the judgements out of sheet.judgements as it prints them.
    sheet.print(&printer);
    // Calls with the same name overwrite the file, so a caller reads each PDF before printing the
    // next.
    return file;
}

int TestSheetPrinting::previewPages(ACCompetitorSheet &sheet, PageShape shape)
{
    // PreviewPrinter records each page instead of printing it; the result is the number of
    // recordings.
    PreviewPrinter printer;
    if (shape == Square)
        printer.setPageSize(QPageSize(QSizeF(200, 200), QPageSize::Millimeter));
    printer.setPageOrientation(shape == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter(&printer);
    int page = 0;
    // The page counter starts at 0 and is raised by printPages.
    sheet.printPages(&painter, &page);
    painter.end();
    return printer.recordedPages().size();
}

QImage TestSheetPrinting::pictureExport(
    ACCompetitorSheet &sheet, const ACJudgementList &queue, bool landscape, const QString &file)
{
    // The orientation of the preview's own printer decides the form drawn.
    PrintPreview preview;
    preview.printer()->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The preview repaints through paintRequested, and printPages empties the queue, so the lambda
    // refills it first each time; sheet and queue are taken by reference and outlive the preview,
    // which ends with this function.
    connect(&preview, &PrintPreview::paintRequested, this, [&sheet, &queue](QPrinter *printer) {
        sheet.judgements = queue;
        QPainter painter(printer);
        int page = 0;
        sheet.printPages(&painter, &page);
    });
    // RecordingChooser answers the save dialog with the file and the PNG filter, so the export
    // runs without a dialog waiting.
    RecordingChooser chooser;
    chooser.answerFile(file, QStringLiteral("PNG ( *.png )"));
    const QList<QAction *> actions = preview.findChildren<QAction *>(QStringLiteral("pictureAction"));
    // Without exactly one picture action the export cannot be triggered, and the null image tells
    // the caller.
    if (actions.size() != 1)
        return QImage();
    actions.first()->trigger();
    // The picture is read back from the file the export wrote.
    return QImageReader(file).read();
}

// Each row gives the page shape, the jury of each queued judgement, the expected page count and
// the one title every page must carry.
void TestSheetPrinting::pagesAndForms_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QList<int>>("juries");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("title");
    // Empty heads of the training slots on the last page ("Schwierigkeit" alone, not the deduction label).
    QTest::addColumn<int>("emptySlots");

    // A portrait page without judgements prints one blank scoring sheet.
    QTest::newRow("empty queue portrait") << int(Portrait) << QList<int>() << 1 << "WERTUNGSBOGEN" << 0;
    // One scoring sheet per judgement: three pages.
    QTest::newRow("three portrait") << int(Portrait) << QList<int> { 0, 1, 2 } << 3 << "WERTUNGSBOGEN" << 0;
    QTest::newRow("square page") << int(Square) << QList<int> { 0 } << 1 << "WERTUNGSBOGEN" << 0;
    // Landscape without judgements prints a training sheet with all four slots empty.
    QTest::newRow("empty queue landscape") << int(Landscape) << QList<int>() << 1 << "TRAININGSBOGEN" << 4;
    // Four training judgements fit a page: six fill the first page and two slots of the second,
    // leaving 2 empty.
    QTest::newRow("six training") << int(Landscape) << QList<int> { 0, 0, 0, 0, 0, 0 } << 2 << "TRAININGSBOGEN" << 2;
    // Five are 4 + 1, leaving 3 slots empty on the second page.
    QTest::newRow("five training") << int(Landscape) << QList<int> { 0, 0, 0, 0, 0 } << 2 << "TRAININGSBOGEN" << 3;
    // Judgements of juries 1 and 2 share one jury sheet.
    QTest::newRow("juries 1 and 2") << int(Landscape) << QList<int> { 1, 2 } << 1 << "WERTUNGSBLATT" << 0;
    // A training judgement among the jury judgements makes it a training sheet, with three of its
    // four slots filled.
    QTest::newRow("juries and training") << int(Landscape) << QList<int> { 1, 2, 0 } << 1 << "TRAININGSBOGEN" << 1;
}

void TestSheetPrinting::pagesAndForms()
{
    QFETCH(int, shape);
    QFETCH(QList<int>, juries);
    QFETCH(int, pages);
    QFETCH(QString, title);
    QFETCH(int, emptySlots);

    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 5)), &m_book, sheetCompetition());
    ACJudgementList queue;
    // Judgement i + 1 gets the jury of entry i, numbered from 1 so that Ansagerin1 comes first.
    for (int i = 0; i < juries.size(); ++i)
        queue << judgement(juries.at(i), i + 1);

    // previewPages and printPdf both empty the queue, so it is assigned before each.
    sheet.judgements = queue;
    QCOMPARE(previewPages(sheet, PageShape(shape)), pages);
    QVERIFY(sheet.judgements.isEmpty());

    sheet.judgements = queue;
    const QString file = printPdf(sheet, PageShape(shape), QStringLiteral("forms.pdf"));
    QVERIFY(sheet.judgements.isEmpty());
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")).toInt(), pages);
    // The word boundaries and (?!:) match "Schwierigkeit" as a whole word not followed by a colon,
    // so the deduction label "Abzug Schwierigkeit:" is not counted.
    const QRegularExpression emptySlotHead(QStringLiteral("\\bSchwierigkeit\\b(?!:)"));
    for (int page = 1; page <= pages; ++page) {
        // Square and portrait pages both count as not landscape.
        QCOMPARE(pdfPageIsLandscape(file, page), shape == Landscape);
        const QString text = pdfPageText(file, page);
        QVERIFY2(text.contains(title), qPrintable(text));
        // The three titles exclude each other on a page.
        for (const QString other : { "WERTUNGSBOGEN", "TRAININGSBOGEN", "WERTUNGSBLATT" }) {
            if (other != title)
                QVERIFY(!text.contains(other));
        }
        // Only the last landscape page is counted, where the unused slots are.
        if (page == pages && shape == Landscape)
            QCOMPARE(text.count(emptySlotHead), emptySlots);
    }
    // The scoring sheets print their judgements in queue order, one a page.
    if (title == QLatin1String("WERTUNGSBOGEN")) {
        // Page i + 1 carries judgement i's Ansager, which proves the queue order.
        for (int i = 0; i < juries.size(); ++i)
            QVERIFY(pdfPageText(file, i + 1).contains(queue.at(i).Ansager));
    }
}

void TestSheetPrinting::printTurnsThePrinterWhenAsked()
{
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 3)), &m_book, sheetCompetition());
    const QString file = m_dir.filePath(QStringLiteral("turned.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageOrientation(QPageLayout::Portrait);
    // LandscapeForm makes print() turn the printer, which was set to portrait above.
    sheet.print(&printer, ACCompetitorSheet::LandscapeForm);
    // The printer object itself is left in landscape after printing.
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(pdfPageIsLandscape(file, 1));
    // An empty queue on a landscape page gives the training sheet.
    QVERIFY(pdfPageText(file, 1).contains(QStringLiteral("TRAININGSBOGEN")));
}

void TestSheetPrinting::nothingWithoutAPrinter()
{
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 3)), &m_book, sheetCompetition());
    // One judgement is queued so the test can see that it is not taken.
    sheet.judgements << judgement(0);
    // A null printer prints nothing.
    sheet.print(nullptr);
    int page = 0;
    // A null painter prints nothing either.
    sheet.printPages(nullptr, &page);
    // A painter on an image is no printer: nothing is drawn, nothing counted.
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // page is shared by the calls above and must stay 0.
    sheet.printPages(&painter, &page);
    painter.end();
    QCOMPARE(page, 0);
    QCOMPARE(sheet.judgements.size(), 1);
    // The centre pixel stays white, so nothing was drawn on the image.
    QCOMPARE(image.pixel(100, 150), QColor(Qt::white).rgb());
}

void TestSheetPrinting::refusedPageStopsAndKeepsTheRest()
{
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 3)), &m_book, sheetCompetition());
    // Three training judgements, numbered 1 to 3.
    sheet.judgements << judgement(0, 1) << judgement(0, 2) << judgement(0, 3);
    RefusingPrinter printer;
    QPainter painter(&printer);
    int page = 0;
    sheet.printPages(&painter, &page);
    painter.end();
    // One page is recorded while the counter reaches 2, and only the first judgement leaves the
    // queue.
    QCOMPARE(printer.recordedPages().size(), 1);
    QCOMPARE(page, 2);
    QCOMPARE(sheet.judgements.size(), 2);
    // The second judgement now heads the queue for the next printer.
    QCOMPARE(sheet.judgements.first().Ansager, QStringLiteral("Ansagerin2"));
}

void TestSheetPrinting::scoringSheetHeader()
{
    // A pair sheet, so both athlete rows of the header are filled.
    ACCompetitorData data = m_file.makeSheet(m_club, { m_anna, m_vera }, 2, 2, 7, 0, QStringLiteral("Paar"));
    data.startNumber = 17;
    Competition competition = sheetCompetition();
    // Gives the organiser row a text to find.
    competition.Veranstalter = QStringLiteral("Radsportverband Nord");
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, competition);
    const QVector<PdfWord> words = pdfWords(printPdf(sheet, Portrait, QStringLiteral("header.pdf")), 1);

    QCOMPARE(pdfRow(words, QStringLiteral("WERTUNGSBOGEN"), 0, 8),
        QStringList({ "WERTUNGSBOGEN", "für", "Kunstradsport-Wettbewerbe" }));
    QCOMPARE(pdfRow(words, QStringLiteral("UCI-ID")),
        QStringList({ "UCI-ID", "Wettbewerber", "Jahrgang", "Disziplin:", "2er", "Kunstrad", "Elite", "Frauen",
            "Startnummer" }));
    // Each athlete row holds first name, surname and birth year, then what shares the row: the
    // personal-best label beside Anna, the federation beside Vera.
    QCOMPARE(pdfRow(words, QStringLiteral("Zeller")),
        QStringList({ "Anna", "Zeller", "1980", "Pers.", "Bestl:", "Pkt.", "am:" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Vogt")), QStringList({ "Vera", "Vogt", "1983", "Verband:", "BDR" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Verein:")), QStringList({ "Verein:", "RV", "Musterstadt" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Wettbewerb:")), QStringList({ "Wettbewerb:", "Bezirksmeisterschaft" }));
    // The system locale's short format may contain blanks, and the PDF yields one word per
    // blank-separated part, so the date is split the same way.
    const QStringList date
        = QLocale::system().toString(competition.Datum, QLocale::ShortFormat).split(QLatin1Char(' '));
    QCOMPARE(pdfRow(words, QStringLiteral("Datum/Ort:")),
        QStringList({ "Datum/Ort:" }) + date + QStringList({ "/", "Musterstadt" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Nord")), QStringList({ "Veranstalter:", "Radsportverband", "Nord" }));
    // The start number stands large between the first two athlete rows.
    const QStringList startRow = pdfRow(words, QStringLiteral("17"), 0, 2);
    QCOMPARE(startRow, QStringList({ "17" }));
    // Centres at least 5 units away from both rows: the number sits between them, not on either.
    QVERIFY(centreOf(words, QStringLiteral("17")) > centreOf(words, QStringLiteral("Zeller")) + 5);
    QVERIFY(centreOf(words, QStringLiteral("17")) < centreOf(words, QStringLiteral("Vogt")) - 5);

    // Without start number and without a dated competition the cells stay empty.
    data.startNumber = 0;
    // No date on the competition passed in.
    competition.Datum = QDate();
    // The shared current competition is cleared too, so the header can take a date from neither.
    ACCompetitorSheet::setCurrentCompetition(Competition());
    ACCompetitorSheet bare(&m_file.db, data, &m_book, competition);
    const QVector<PdfWord> bareWords = pdfWords(printPdf(bare, Portrait, QStringLiteral("bare.pdf")), 1);
    // Only the label remains in the date row.
    QCOMPARE(pdfRow(bareWords, QStringLiteral("Datum/Ort:")), QStringList({ "Datum/Ort:" }));
    const double zeller = centreOf(bareWords, QStringLiteral("Zeller"));
    const double vogt = centreOf(bareWords, QStringLiteral("Vogt"));
    QVERIFY(zeller > 0 && vogt > zeller);
    // No word lies between the two athlete rows, with 3 units of slack, so a start number of 0 is
    // not printed.
    QVERIFY(std::none_of(bareWords.cbegin(), bareWords.cend(),
        [=](const PdfWord &w) { return w.box.center().y() > zeller + 3 && w.box.center().y() < vogt - 3; }));
}

void TestSheetPrinting::scoringSheetMarks()
{
    // Three slots: the two printing exercises and 1030a.
    ACCompetitorSheet sheet(
        &m_file.db, sheetData(QStringList { kLongValue, kTwoPoints, "1030a" }), &m_book, sheetCompetition());
    ACJudgementData j = judgement(0);
    // marks is indexed by slot number: index 2 is slot 2 with kTwoPoints, 3 is 1030a and 5 an
    // empty slot, as the rows below show.
    j.marks[2].P = 50;
    j.marks[3].X = 2;
    j.marks[3].O = 1;
    j.marks[0].W = 1;
    j.marks[31].S = 1;
    j.marks[5].X = 1; // a fault on an empty slot
    sheet.judgements << j;
    const QVector<PdfWord> words = pdfWords(printPdf(sheet, Portrait, QStringLiteral("marks.pdf")), 1);

    // Number, exercise, value with one decimal (the second is dropped, not rounded).
    QCOMPARE(pdfRow(words, QStringLiteral("Standsteiger")),
        QStringList({ "1", kLongValue, "Standsteiger", "lang", "10,5" }));
    // 50 % of 2.0 points.
    QCOMPARE(pdfRow(words, QStringLiteral("Zweier")),
        QStringList({ "2", kTwoPoints, "Zweier", "Kreis", "2,0", "50", "1,00" }));
    // The X count 2 and the O count 1 of slot 3 print in their columns.
    QCOMPARE(pdfRow(words, QStringLiteral("1030a")), QStringList({ "3", "1030a", "Einzel", "1030", "1,0", "2", "1" }));
    // The fault on the empty slot 5 is printed all the same.
    QCOMPARE(pdfRow(words, QStringLiteral("5")), QStringList({ "5", "1" }));
    // Slot 6 has neither exercise nor mark and shows only its number.
    QCOMPARE(pdfRow(words, QStringLiteral("6")), QStringList({ "6" }));
    // With marks the execution head names the four faults.
    QCOMPARE(pdfRow(words, QStringLiteral("%")),
        QStringList({ "Nr.", "Nr.", "Punkte", "Wert", "%", "Pkt.", "X", "~", "|", "O" }));
}

void TestSheetPrinting::scoringSheetSummary()
{
    // No stored declared points: total and result follow them, not the exercises' sum.
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 3), 0), &m_book, sheetCompetition());
    ACJudgementData j = judgement(0);
    j.marks[1].taktCount = 1;
    // Points are in hundredths: 120 prints as 1,20 tactical points.
    j.marks[1].taktPoints = 120;
    // X faults: 2 in slot 2 and 1 in slot 3, 3 in all.
    j.marks[2].X = 2;
    j.marks[3].X = 1;
    j.marks[3].W = 1;
    // Deductions in hundredths: 0,30 for difficulty and 1,10 for execution.
    j.AbzugSchw = 30;
    j.AbzugAusf = 110;
    sheet.judgements << j;
    const QVector<PdfWord> words = pdfWords(printPdf(sheet, Portrait, QStringLiteral("summary.pdf")), 1);

    // 3,00 is the sum of the three exercises at 1,0 each, beside the difficulty deduction 0,30.
    QCOMPARE(pdfRow(words, QStringLiteral("SCHWIERIGKEITS-PUNKTE:")),
        QStringList({ "Wertungsbogen", "geprüft", "von:", "SCHWIERIGKEITS-PUNKTE:", "3,00", "Abzug",
            "Schwierigkeit:", "0,30" }));
    // 3 X faults at 0,2 each give 0,60.
    QCOMPARE(pdfRow(words, QStringLiteral("Taktische")),
        QStringList({ "+", "Taktische", "Punkte:", "1,20", "3", "X", "x", "0,2", "=", "0,60" }));
    // Total 1,20: stored declared 0 plus tactical 1,20; the one W fault, printed "~", gives 1 ×
    // 0,5 = 0,50.
    QCOMPARE(pdfRow(words, QStringLiteral("GESAMTPUNKTE:")),
        QStringList({ "Ansager:", "GESAMTPUNKTE:", "1,20", "1", "~", "x", "0,5", "=", "0,50" }));
    // 0,30 + 1,10 = 1,40 total deduction.
    QCOMPARE(pdfRow(words, QStringLiteral("Ansagerin1")),
        QStringList({ "Ansagerin1", "-", "Gesamtabzug:", "1,40", "|", "x", "1,0", "=" }));
    // Result 1,20 - 1,40 = -0,20; the O weight 2,0 has no count.
    QCOMPARE(pdfRow(words, QStringLiteral("ERGEBNIS:")),
        QStringList({ "Schreiber:", "ERGEBNIS:", "-0,20", "O", "x", "2,0", "=" }));
    // Juries 2 and 3 are written in by hand.
    QCOMPARE(pdfRow(words, QStringLiteral("Schreiber1")),
        QStringList({ "Schreiber1", "+", "Ergebnis", "Jury", "2", "Abzug", "Ausführung:", "1,10" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Gesamtabzug:"), 1),
        QStringList({ "Chief:", "+", "Ergebnis", "Jury", "3", "Gesamtabzug:", "1,40" }));
    // The chief's row prints how the juries' results are combined.
    QCOMPARE(pdfRow(words, QStringLiteral("Obmann1")),
        QStringList({ "Obmann1", "Jury", "1", "+", "2", "(+", "3)", ":", "2", "oder", "3", "=", "Punkte" }));
}

void TestSheetPrinting::blankScoringSheet()
{
    // Stored declared points 2,50 with no judgement queued.
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 3), 250), &m_book, sheetCompetition());
    const QString file = printPdf(sheet, Portrait, QStringLiteral("blank.pdf"));
    const QVector<PdfWord> words = pdfWords(file, 1);
    // The declared points alone; every value of a judgement stays empty.
    QCOMPARE(pdfRow(words, QStringLiteral("SCHWIERIGKEITS-PUNKTE:")),
        QStringList(
            { "Wertungsbogen", "geprüft", "von:", "SCHWIERIGKEITS-PUNKTE:", "3,00", "Abzug", "Schwierigkeit:" }));
    // Each fault weight is printed with an empty count and product.
    QCOMPARE(
        pdfRow(words, QStringLiteral("Taktische")), QStringList({ "+", "Taktische", "Punkte:", "X", "x", "0,2", "=" }));
    QCOMPARE(pdfRow(words, QStringLiteral("GESAMTPUNKTE:")),
        QStringList({ "Ansager:", "GESAMTPUNKTE:", "~", "x", "0,5", "=" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Gesamtabzug:")), QStringList({ "-", "Gesamtabzug:", "|", "x", "1,0", "=" }));
    QCOMPARE(
        pdfRow(words, QStringLiteral("ERGEBNIS:")), QStringList({ "Schreiber:", "ERGEBNIS:", "O", "x", "2,0", "=" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Ausführung:")),
        QStringList({ "+", "Ergebnis", "Jury", "2", "Abzug", "Ausführung:" }));
    // Without marks the execution head shows "Zeichen" instead of the four fault signs seen in
    // scoringSheetMarks.
    QCOMPARE(
        pdfRow(words, QStringLiteral("%")), QStringList({ "Nr.", "Nr.", "Punkte", "Wert", "%", "Pkt.", "Zeichen" }));
    QCOMPARE(pdfRow(words, QStringLiteral("1030a")), QStringList({ "1", "1030a", "Einzel", "1030", "1,0" }));
}

void TestSheetPrinting::checksumInTheTextHead()
{
    ACCompetitorData data = sheetData(kChecksumExercises);
    QCOMPARE(data.figures.checksum(), 0x1A2Bu);
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, sheetCompetition());
    const QVector<PdfWord> words = pdfWords(printPdf(sheet, Portrait, QStringLiteral("sum.pdf")), 1);
    // In the exercise text head, right of the head's own text.
    QCOMPARE(pdfRow(words, QStringLiteral("00001A2B")),
        QStringList({ "Lfd.", "Übungs", "00001A2B", "Takt-", "Punkt-", "Schwierigkeit", "Ausführung" }));

    ACCompetitorSheet empty(&m_file.db, sheetData(QStringList()), &m_book, sheetCompetition());
    // An empty exercise list has checksum 0.
    QCOMPARE(empty.competitor.figures.checksum(), 0u);
    const QVector<PdfWord> emptyWords = pdfWords(printPdf(empty, Portrait, QStringLiteral("nosum.pdf")), 1);
    // With checksum 0 the head shows its own text "Übungstext" in that place.
    QCOMPARE(pdfRow(emptyWords, QStringLiteral("Lfd.")),
        QStringList({ "Lfd.", "Übungs", "Übungstext", "Takt-", "Punkt-", "Schwierigkeit", "Ausführung" }));
}

void TestSheetPrinting::footerNamesTheRuleBookAndDate()
{
    // "Today" is fixed, so the footer's date is known.
    ManualTime clock(1000, QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    const QString date = QLocale::system().toString(QDate(2026, 12, 14), QLocale::ShortFormat);
    ACCompetitorSheet withBook(&m_file.db, sheetData(groups(1030, 3)), &m_book, sheetCompetition());
    // The book's version text, expected on exactly one footer line.
    const QString version = m_book.getVersion();
    QVERIFY(!version.isEmpty());
    // Portrait and landscape forms both end their text with the date.
    for (PageShape shape : { Portrait, Landscape }) {
        const QString text = pdfPageText(printPdf(withBook, shape, QStringLiteral("footer.pdf")), 1);
        QVERIFY2(text.trimmed().endsWith(date), qPrintable(text));
        QVERIFY(linesWith(text, version).size() == 1);
        QVERIFY(!text.contains(QStringLiteral("KEIN Reglement")));
    }

    ReglementDB closed;
    // The cast gives the initializer list the one element type ReglementDB *.
    for (ReglementDB *book : { static_cast<ReglementDB *>(nullptr), &closed }) {
        ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 3)), book, sheetCompetition());
        const QString text = pdfPageText(printPdf(sheet, Portrait, QStringLiteral("nobook.pdf")), 1);
        // Without a book, open or not, the footer line reads "KEIN Reglement" followed by the
        // date.
        QCOMPARE(linesWith(text, QStringLiteral("KEIN Reglement")).first(), QStringLiteral("KEIN Reglement ") + date);
    }
}

void TestSheetPrinting::longNamesPrintLegibly_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("club");
    QTest::addColumn<bool>("watchClub");
    QTest::addColumn<bool>("jury");
    // The accepted range of the printed size, in points, for each word of the cell.
    QTest::addColumn<double>("minPoints");
    QTest::addColumn<double>("maxPoints");
    // Whether the printed text ends in an ellipsis.
    QTest::addColumn<bool>("cut");

    const QString club = QStringLiteral("RV Musterstadt");
    // 150 characters each, the athlete's as first name, a space and surname.
    const QString longFirst = QStringLiteral("Anna-Lena Sophie Charlotte");
    const QString longLast = QStringLiteral("von Hohenberg-Wolkenstein zu Trostburg und Greifenstein-Lichtenau auf "
                                            "Altenburg am Lindenhain bei Oberkirchen-Unterweißbach");
    const QString longClub
        = QStringLiteral("Radfahrerverein Concordia 1896 Musterstadt-Oberweiler und Umgebung e. V., "
                         "Abteilung Kunstradsport und Einradfahren im Turn- und Sportverein Lindenhain");
    const QString anna = QStringLiteral("Anna");
    const QString zeller = QStringLiteral("Zeller");
    // A short name stays at the full 10 points.
    QTest::newRow("short name as before") << anna << zeller << club << false << false << 9.8 << 10.2 << false;
    // A name a little too long is shrunk as a whole, to between 6,3 and 9,5 points, and not cut.
    QTest::newRow("a little long, shrunk whole")
        << QStringLiteral("Anna-Katharina") << QStringLiteral("Zeller-Hohenberg") << club << false << false << 6.3
        << 9.5 << false;
    // 150 characters are shrunk only to about 6 points and cut with an ellipsis.
    QTest::newRow("150-character name") << longFirst << longLast << club << false << false << 5.8 << 6.2 << true;
    // The same for a 150-character club, on the portrait scoring sheet and on the landscape jury
    // sheet.
    QTest::newRow("150-character club") << anna << zeller << longClub << true << false << 5.8 << 6.2 << true;
    QTest::newRow("150-character club, jury sheet") << anna << zeller << longClub << true << true << 5.8 << 6.2 << true;
}

void TestSheetPrinting::longNamesPrintLegibly()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, club);
    QFETCH(bool, watchClub);
    QFETCH(bool, jury);
    QFETCH(double, minPoints);
    QFETCH(double, maxPoints);
    QFETCH(bool, cut);

    // A new club and athlete for each row, so the sheet prints exactly this name and club.
    const int clubId = m_file.addClub(club, QStringLiteral("BDR"));
    const int athlete = m_file.addAthlete(first, last, clubId, 2, QDate(1980, 3, 1));
    QVERIFY(clubId > 0 && athlete > 0);
    ACCompetitorData data = m_file.makeSheet(clubId, { athlete }, 1, 2, 7, 0, QStringLiteral("Kür"));
    data.startNumber = 17;
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, sheetCompetition());
    // One jury judgement on a landscape page gives the jury sheet.
    if (jury)
        sheet.judgements << judgement(1);
    const QVector<PdfWord> words
        = pdfWords(printPdf(sheet, jury ? Landscape : Portrait, QStringLiteral("long.pdf")), 1);

    // The competition's name is printed at 10 points in the same typeface: the measure of the sizes.
    const auto reference = std::find_if(
        words.cbegin(), words.cend(), [](const PdfWord &w) { return w.text == QLatin1String("Bezirksmeisterschaft"); });
    // Without the reference word there is nothing to measure the sizes against.
    QVERIFY(reference != words.cend());
    const QString text = watchClub ? club : first + QLatin1Char(' ') + last;
    // The name cell ends where the birth year begins; the club is the last text of its row.
    const QString stop = watchClub ? QString() : QStringLiteral("1980");
    // The cell starts at the text's first word, the first name or the club's first word.
    const QVector<PdfWord> cell = cellWords(words, text.section(QLatin1Char(' '), 0, 0), stop);
    QVERIFY(!cell.isEmpty());
    // Each cell word's size is judged against the reference printed at 10 points; the list holds
    // the words outside the row's range.
    const QStringList outside = pdfWordsSizedOutside(cell, *reference, 10, minPoints, maxPoints);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
    // The words from the birth year on are unchanged, so the name neither overlaps nor pushes
    // them.
    if (!watchClub)
        QCOMPARE(pdfRow(words, QStringLiteral("1980")).mid(cell.size()),
            QStringList({ "1980", "Pers.", "Bestl:", "Pkt.", "am:" }));

    QString shown = pdfWordsText(cell);
    // U+2026 is the ellipsis character.
    QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
    if (cut) {
        // The text is printed from its start up to an ellipsis at the cell's end.
        shown.chop(1);
        // More than 30 characters survive, and they are the start of the text.
        QVERIFY2(shown.size() > 30 && text.startsWith(shown), qPrintable(shown));
    } else {
        // Uncut text is printed exactly.
        QCOMPARE(shown, text);
    }
}

void TestSheetPrinting::trainingSheetTotals()
{
    // Stored declared points 5.00, the exercises' sum 3.00.
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 3), 500), &m_book, sheetCompetition());
    ACJudgementData j = judgement(0);
    // Two tactical exercises in slot 1 print as "+2".
    j.marks[1].taktCount = 2;
    j.marks[1].taktPoints = 120;
    j.marks[2].P = 10;
    j.marks[2].X = 33;
    j.marks[3].W = 1;
    j.marks[3].S = 1;
    j.AbzugSchw = 10;
    // With the stored 5,00 and tactical 1,20, the first slot ends at 1,20 + 5,00 - 0,10 - 2,10 =
    // 4,00, the second at 5,00 - 0,50 = 4,50.
    j.AbzugAusf = 210;
    // Routine time 245 s, printed as 4:05.
    j.times.total = 245;
    j.times.setMark(1, 2);
    ACJudgementData untimed = judgement(0, 2);
    // The second judgement has only an execution deduction of 0,50.
    untimed.AbzugAusf = 50;
    sheet.judgements << j << untimed;
    const QVector<PdfWord> words = pdfWords(printPdf(sheet, Landscape, QStringLiteral("training.pdf")), 1);

    // The head shows the exercises' sum 3,00, not the stored 5,00.
    QCOMPARE(pdfRow(words, QStringLiteral("TRAININGSBOGEN"), 0, 8),
        QStringList({ "TRAININGSBOGEN", "Kür", "Anna", "3,00" }));
    // Time stamps head the filled slots, the empty ones name their columns.
    const QStringList stamps = pdfRow(words, QStringLiteral("Lfd."));
    const QString first = QLocale::system().toString(j.timeStamp, QLocale::ShortFormat);
    const QString second = QLocale::system().toString(untimed.timeStamp, QLocale::ShortFormat);
    // The two time stamps head the first two slots in queue order.
    QVERIFY2(stamps.join(QLatin1Char(' ')).contains(first + QLatin1Char(' ') + second),
        qPrintable(stamps.join(QLatin1Char(' '))));
    QCOMPARE(pdfRow(words, QStringLiteral("1030a")), QStringList({ "1", "1030a", "Einzel", "1030", "1,0", "+2" }));
    QCOMPARE(
        pdfRow(words, QStringLiteral("1031a")), QStringList({ "2", "1031a", "Einzel", "1031", "1,0", "10", "33" }));
    QCOMPARE(pdfRow(words, QStringLiteral("1032a")), QStringList({ "3", "1032a", "Einzel", "1032", "1,0", "1", "1" }));
    // Totals of the faults, then the deductions.
    QCOMPARE(pdfRow(words, QStringLiteral("33"), 1), QStringList({ "33", "1", "1", "0", "0", "0", "0", "0" }));
    // The execution deductions of the two slots, 2,10 and 0,50.
    QCOMPARE(pdfRow(words, QStringLiteral("Ausführung:")), QStringList({ "Abzug", "Ausführung:", "2,10", "0,50" }));
    // 0,10 and 0,00 are the difficulty deductions of the two slots.
    QCOMPARE(pdfRow(words, QStringLiteral("Schwierigkeit:")),
        QStringList({ "Abzug", "Schwierigkeit:", "1,20", "0,10", "0,00" }));
    // Routine time, then tactical + stored declared - both deductions; no time without a clock.
    QCOMPARE(pdfRow(words, QStringLiteral("ausgefahren:")), QStringList({ "ausgefahren:", "4:05", "4,00", "4,50" }));
}

void TestSheetPrinting::minuteMarksShadeTheirRowsOnly()
{
    // Twenty exercises, so rows 5, 11 and 17 all hold exercises.
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 20)), &m_book, sheetCompetition());
    ACJudgementData timed = judgement(0, 1);
    timed.times.total = 200;
    // Marks at rows 5, 11 and 17, six apart, which the band spacing below checks.
    timed.times.setMark(1, 5);
    timed.times.setMark(2, 11);
    timed.times.setMark(3, 17);
    ACJudgementData zeroMarks = judgement(0, 2);
    // A time but no marks: nothing to shade.
    zeroMarks.times.total = 100;
    ACJudgementData untimed = judgement(0, 3);

    const QImage image = pictureExport(
        sheet, ACJudgementList({ timed, zeroMarks, untimed }), true, m_dir.filePath(QStringLiteral("minutes.png")));
    QVERIFY(!image.isNull());
    // The landscape orientation carries over into the picture.
    QVERIFY(image.width() > image.height());

    // Rows of the picture with a long run of shade (antialiased text has stray pixels of any grey) and the
    // extent of those runs.
    const auto shadedRows = [](const QImage &picture, int *left, int *right) {
        QVector<int> rows;
        for (int y = 0; y < picture.height(); ++y) {
            // Runs of five pixels or more; a border line of the cells may split the shade of a slot.
            QVector<QPair<int, int>> runs;
            int runStart = 0;
            // x runs one past the last column, so a run that reaches the right edge is closed too.
            for (int x = 0; x <= picture.width(); ++x) {
                if (x < picture.width() && isShade(picture.pixel(x, y)))
                    continue;
                // Runs shorter than 5 pixels are dropped.
                if (x - runStart >= 5)
                    runs.append({ runStart, x - 1 });
                runStart = x + 1;
            }
            // A row counts as shaded only with a run of at least 20 pixels.
            const bool shaded = std::any_of(
                runs.cbegin(), runs.cend(), [](const QPair<int, int> &run) { return run.second - run.first >= 19; });
            if (!shaded)
                continue;
            // left and right come from the outermost runs of each shaded row.
            rows << y;
            *left = std::min(*left, runs.first().first);
            *right = std::max(*right, runs.last().second);
        }
        return rows;
    };
    // Start values that any real run replaces.
    int left = image.width();
    int right = -1;
    const QVector<int> rowsWithShade = shadedRows(image, &left, &right);
    // Three bands of the same height, the second six rows below the first, the third six below the second.
    QVector<QPair<int, int>> bands;
    for (int y : rowsWithShade) {
        // Consecutive shaded rows merge into one band.
        if (bands.isEmpty() || y != bands.last().second + 1)
            bands.append({ y, y });
        else
            bands.last().second = y;
    }
    QCOMPARE(bands.size(), 3);
    const int height = bands.at(0).second - bands.at(0).first + 1;
    // Every band is within a pixel of the first band's height.
    for (const auto &band : bands)
        QVERIFY(qAbs(band.second - band.first + 1 - height) <= 1);
    const int step1 = bands.at(1).first - bands.at(0).first;
    const int step2 = bands.at(2).first - bands.at(1).first;
    QVERIFY(qAbs(step1 - step2) <= 1);
    // Six rows apart: between 6 and 6 × (height + 2) pixels, which leaves room for the grid lines
    // between rows.
    QVERIFY2(
        step1 >= 6 * height && step1 <= 6 * (height + 2), qPrintable(QStringLiteral("%1 %2").arg(step1).arg(height)));
    // One slot of four (a quarter of the right 55 % of the page), the leftmost.
    QVERIFY2(left > image.width() * 0.40 && left < image.width() * 0.46, qPrintable(QString::number(left)));
    // 0,55 / 4 ≈ 0,1375 of the width lies inside 12 to 14 %, and the right 55 % begin at 45 %,
    // inside the 40 to 46 % allowed for left.
    QVERIFY2(right - left > image.width() * 0.12 && right - left < image.width() * 0.14,
        qPrintable(QString::number(right - left)));

    // Without the timed judgement nothing is shaded.
    const QImage none = pictureExport(
        sheet, ACJudgementList({ zeroMarks, untimed }), true, m_dir.filePath(QStringLiteral("nominutes.png")));
    QVERIFY(!none.isNull());
    // left and right are reused here; only the empty result matters.
    QVERIFY(shadedRows(none, &left, &right).isEmpty());
}

void TestSheetPrinting::juryPageAveragesTheWholeQueue()
{
    // Declared 12.55 (10.55 + 2.00); no start number, yet the jury sheet prints 0.
    ACCompetitorSheet sheet(
        &m_file.db, sheetData(QStringList { kLongValue, kTwoPoints }, 0, 0), &m_book, sheetCompetition());
    ACJudgementList queue;
    for (int n = 1; n <= 4; ++n) {
        // Jury n gets an execution deduction of n,00 and n X faults in slot 1.
        ACJudgementData j = judgement(n, n);
        j.AbzugAusf = 100 * n;
        j.marks[1].X = quint8(n);
        queue << j;
    }
    // Jury 2's tactical 0.80 offsets 0.80 more execution deduction: the mean deduction stays 2.50.
    queue[1].marks[2].taktCount = 2;
    queue[1].marks[2].taktPoints = 80;
    queue[1].AbzugAusf = 280;
    sheet.judgements = queue;
    const QString file = printPdf(sheet, Landscape, QStringLiteral("jury.pdf"));
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")).toInt(), 1);
    // Printing took the whole queue, the fourth judgement too.
    QVERIFY(sheet.judgements.isEmpty());
    const QVector<PdfWord> words = pdfWords(file, 1);

    // The missing start number prints as 0.
    QCOMPARE(pdfRow(words, QStringLiteral("WERTUNGSBLATT"), 0, 3), QStringList({ "WERTUNGSBLATT", "0" }));
    // The regex keeps only the column heads of juries 1 to 3.
    QCOMPARE(pdfRow(words, QStringLiteral("T1")).filter(QRegularExpression(QStringLiteral("^[T%XWSK][1-3]$"))),
        QStringList({ "T1", "T2", "T3", "%1", "%2", "%3", "X1", "X2", "X3", "W1", "W2", "W3", "S1", "S2", "S3", "K1",
            "K2", "K3" }));
    // Juries 1 to 3 in their columns; the fourth is not shown.
    QCOMPARE(pdfRow(words, QStringLiteral("Standsteiger")),
        QStringList({ "1", kLongValue, "Standsteiger", "lang", "10,5", "1", "2", "3" }));
    // Jury 2's two tactical exercises in slot 2 print as "+2".
    QCOMPARE(pdfRow(words, QStringLiteral("Zweier")), QStringList({ "2", kTwoPoints, "Zweier", "Kreis", "2,0", "+2" }));
    QCOMPARE(pdfRow(words, QStringLiteral("0,80"), 0).mid(0, 9),
        QStringList({ "0,80", "1", "2", "3", "0", "0", "0", "0", "0" }));
    // The officials of the three shown juries appear, the chief only from the first.
    for (const QString name : { "Ansagerin1", "Ansagerin2", "Ansagerin3", "Schreiber3", "Obmann1" })
        QVERIFY2(std::any_of(words.cbegin(), words.cend(), [&name](const PdfWord &w) { return w.text == name; }),
            qPrintable(name));
    for (const QString name : { "Ansagerin4", "Obmann2" })
        QVERIFY(std::none_of(words.cbegin(), words.cend(), [&name](const PdfWord &w) { return w.text == name; }));
    // Only numbers with two decimals, so the labels drop out of the rows.
    const QRegularExpression points(QStringLiteral("^-?[0-9]+,[0-9]{2}$"));
    QCOMPARE(pdfRow(words, QStringLiteral("takt."), 0).filter(points), QStringList({ "0,00", "0,80", "0,00" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Ausführung:"), 0).filter(points), QStringList({ "1,00", "2,80", "3,00" }));
    // Jury 2's total deduction is 2,80 - 0,80 = 2,00. Over all four juries the mean is (1,00 +
    // 2,00 + 3,00 + 4,00) / 4 = 2,50, and 12,55 - 2,50 = 10,05 is the result below.
    QCOMPARE(pdfRow(words, QStringLiteral("Gesamtabzug:"), 0).filter(points), QStringList({ "1,00", "2,00", "3,00" }));
    // Declared minus each jury's total deduction.
    QCOMPARE(
        pdfRow(words, QStringLiteral("ausgefahren:"), 0).filter(points), QStringList({ "11,55", "10,55", "9,55" }));
    // The result is averaged over all four juries, the fourth included.
    QCOMPARE(pdfRow(words, QStringLiteral("ERGEBNIS:"), 0, 2),
        QStringList({ "aufgestellt:", "12,55", "ERGEBNIS:", "10,05" }));
}

void TestSheetPrinting::jurySummaryBlocksWrapFiveToARow()
{
    // Twenty exercises and stored declared points of 15,00.
    ACCompetitorSheet sheet(&m_file.db, sheetData(groups(1030, 20), 1500), &m_book, sheetCompetition());
    // Entered as sums: the E row's marker, the deducted hundredths of each devalued exercise in X and W.
    ACJudgementData sums = judgement(1);
    sums.marks[31].X = 25;
    sums.marks[31].W = 9;
    sums.marks[31].S = 19;
    sums.marks[31].O = 64;
    for (int row = 1; row <= 7; ++row) {
        // Rows 1 to 7 at 10 % deduct 0,10 to 0,70 in steps of 0,10.
        sums.marks[row].P = 10;
        sums.marks[row].W = quint8(10 * row);
    }
    // Row 8 at 50 % deducts 0,50.
    sums.marks[8].P = 50;
    sums.marks[8].W = 50;
    // In this form marks[0] carries the fault sums: 2 X and 1 S, as the Xe and Striche rows below
    // show.
    sums.marks[0].X = 2;
    sums.marks[0].S = 1;
    sums.AbzugSchw = 330;
    sums.AbzugAusf = 140;
    QVERIFY(sums.isSummaryForm());
    ACJudgementData marks = judgement(2, 2);
    // Jury 2 has only 4 X faults in slot 3, entered as marks.
    marks.marks[3].X = 4;
    sheet.judgements << sums << marks;
    const QVector<PdfWord> words = pdfWords(printPdf(sheet, Landscape, QStringLiteral("sums.pdf")), 1);

    // Every shown jury gets a block, also the second, whose marks were not entered as sums.
    QCOMPARE(pdfRow(words, QStringLiteral("Jury")), QStringList({ "Jury", "1", "Jury", "2" }));
    // Five amounts fill the first row of jury 1's 10 % block, followed by the label of jury 2's
    // block.
    QCOMPARE(
        pdfRow(words, QStringLiteral("10%:")), QStringList({ "10%:", "0,10", "0,20", "0,30", "0,40", "0,50", "10%:" }));
    // The sixth and seventh amounts wrap to a second row.
    QCOMPARE(pdfRow(words, QStringLiteral("0,60"), 0, 2), QStringList({ "0,60", "0,70" }));
    // The second row moves everything below it down in the first block only.
    QCOMPARE(pdfRow(words, QStringLiteral("50%:"), 0, 2), QStringList({ "50%:", "0,50" }));
    QCOMPARE(pdfRow(words, QStringLiteral("0,60"), 0, 2), QStringList({ "0,60", "0,70" }));
    // Jury 2's 50 % row has no amount.
    QCOMPARE(pdfRow(words, QStringLiteral("50%:"), 1, 2), QStringList({ "50%:" }));
    QCOMPARE(pdfRow(words, QStringLiteral("100%:"), 0, 2), QStringList({ "100%:" }));
    // 3,30 is jury 1's difficulty deduction.
    QCOMPARE(pdfRow(words, QStringLiteral("Schwierigkeit:"), 2, 2), QStringList({ "Abzug", "Schwierigkeit:", "3,30" }));
    QCOMPARE(
        pdfRow(words, QStringLiteral("Schwierigkeit:"), 3, 2).mid(0, 2), QStringList({ "Abzug", "Schwierigkeit:" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Taktisch:"), 0, 2), QStringList({ "Taktisch:", "0,00" }));
    // 2 X × 0,2 = 0,40, from the sums of marks[0].
    QCOMPARE(pdfRow(words, QStringLiteral("Xe"), 0, 2).mid(0, 6), QStringList({ "Xe", "2", "*", "0,2", "=", "0,40" }));
    // Jury 2's 4 X from its marks: 4 × 0,2 = 0,80.
    QCOMPARE(pdfRow(words, QStringLiteral("Xe"), 1, 2), QStringList({ "Xe", "4", "*", "0,2", "=", "0,80" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Striche"), 0, 2).mid(0, 6),
        QStringList({ "Striche", "1", "*", "1,0", "=", "1,00" }));
    // 0,00 for jury 2, which has no execution deduction set, and 1,40 for jury 1.
    QCOMPARE(pdfRow(words, QStringLiteral("Ausführung:"), 2, 2), QStringList({ "Abzug", "Ausführung:", "0,00" }));
    QCOMPARE(pdfRow(words, QStringLiteral("Ausführung:"), 3, 2), QStringList({ "Abzug", "Ausführung:", "1,40" }));
    // No mark grid: the judgements entered as sums print no jury columns.
    QVERIFY(std::none_of(words.cbegin(), words.cend(), [](const PdfWord &w) { return w.text == QLatin1String("K3"); }));
}

void TestSheetPrinting::formPicturesForTheDocs()
{
    // Set ZELMO_FORM_PICTURES to a folder to write the three forms there as the picture export makes them.
    const QString folder = qEnvironmentVariable("ZELMO_FORM_PICTURES");
    // Skipped unless the variable names a folder.
    if (folder.isEmpty())
        QSKIP("ZELMO_FORM_PICTURES is not set");
    // A fixed time, so the footer date in the pictures stays the same between runs.
    ManualTime clock(1000, QDateTime(QDate(2026, 5, 9), QTime(18, 0)));
    // A pair sheet with stored declared points of 16,20.
    ACCompetitorData data = m_file.makeSheet(m_club, { m_anna, m_vera }, 2, 2, 7, 1620, QStringLiteral("Kür 2026"));
    // Eighteen exercises on two bicycles, then 2250a, which closes the first block.
    setSlots(data, groups(2030, 18) << "2250a");
    data.startNumber = 12;
    Competition competition = sheetCompetition();
    competition.Veranstalter = QStringLiteral("RV Musterstadt 1903 e.V.");
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, competition);

    ACJudgementList queue;
    for (int n = 1; n <= 3; ++n) {
        ACJudgementData j = judgement(n, n);
        for (int row = 1; row <= 19; ++row) {
            // X counts from 0 to 2, W on every seventh row shifted by the jury, and one S at row 6
            // + n.
            j.marks[row].X = quint8((row * n) % 3);
            j.marks[row].W = quint8((row + n) % 7 == 0);
            j.marks[row].S = quint8(row == 6 + n);
        }
        j.marks[4].P = quint8(n == 2 ? 50 : 10);
        j.marks[9].taktCount = 1;
        j.marks[9].taktPoints = 50;
        j.AbzugSchw = n == 2 ? 150 : 30;
        const MarkRecord totals = j.markTotals();
        // Execution deduction from the mark totals with the weights the forms print: 0,20 per X,
        // 0,50 per W, 1,00 per S.
        j.AbzugAusf = 20 * totals.X + 50 * totals.W + 100 * totals.S;
        // 291, 284 and 277 s for juries 1 to 3.
        j.times.total = 298 - 7 * n;
        j.times.setMark(1, quint8(4 + n));
        j.times.setMark(2, quint8(9 + n));
        j.times.setMark(3, quint8(14 + n));
        j.times.setMark(4, quint8(18));
        queue << j;
    }
    ACJudgementList training = queue;
    // Copies that jury 0 turns into training judgements.
    for (ACJudgementData &j : training)
        j.Gericht = 0;

    struct Form
    {
        const char *file;
        ACJudgementList queue;
        bool landscape;
    };
    // The scoring sheet with the first judgement on a portrait page, the training and jury sheets
    // on landscape.
    for (const Form &form : { Form { "form-scoring-sheet.png", ACJudgementList({ queue.first() }), false },
             Form { "form-training-sheet.png", training, true }, Form { "form-jury-sheet.png", queue, true } }) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(form.file));
        // An old picture is removed first, so a failed export cannot pass by reading the previous
        // file.
        QFile::remove(file);
        const QImage image = pictureExport(sheet, form.queue, form.landscape, file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QCOMPARE(image.width() > image.height(), form.landscape);
    }
}

ZELMO_TEST_MAIN(TestSheetPrinting)
#include "tst_SheetPrinting.moc"
