// Case 7: what printing a judged scoring sheet to a high-resolution PDF costs.

#include "BenchProcess.h"
#include "SummaryReporter.h"

#include "competition/ACJudgementList.h"
#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/PreviewPrinter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

/** The resolution of the printed PDF, as the training panel's PDF export sets it. */
const int kResolution = 1200;

/** One text the forms draw: where, in which font. */
struct DrawnText
{
    // The point is in device coordinates on the recording page, already mapped through the
    // painter's transform, so a replay needs no transform of its own.
    QPointF position;
    QFont font;
    QString text;
};

/** A paint engine that keeps the texts drawn on it and ignores every other drawing. */
class TextRecordingEngine : public QPaintEngine
{
public:
    // Declaring every feature keeps QPainter from emulating operations through other calls, so
    // every drawing reaches this engine.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // State need not be tracked, because drawTextItem reads the current transform from the painter
    // when a text arrives.
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    // The defaults of the base class call one another for lack of a real drawing.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath &) override { }
    void drawLines(const QLineF *, int) override { }
    void drawRects(const QRectF *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawPoints(const QPointF *, int) override { }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point arrives in logical coordinates and is stored where it lands on the page. For
        // example, (10, 20) under a translation by (100, 0) is kept as (110, 20).
        texts.push_back({ painter()->transform().map(p), item.font(), item.text() });
    }
    Type type() const override { return QPaintEngine::User; }

    // Entries are kept in drawing order, one per text item drawn during the painter session.
    std::vector<DrawnText> texts;
};

/** The device of the text recorder, with the metrics of the page it replays. */
class TextRecorder : public QPaintDevice
{
public:
    // The recorder holds a reference, so the page must outlive it. In the floor, the page is the
    // preview printer.
    explicit TextRecorder(const QPaintDevice &page) : m_page(page) { }
    // This returns a mutable engine from a const method, which is why the engine member is
    // mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    std::vector<DrawnText> &texts() { return m_engine.texts; }

protected:
    // Each metric is answered with the page's own value, so a QPicture replayed here is placed and
    // scaled as on the page it was recorded from. Any other metric yields 0.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_page.width();
        case PdmHeight:
            return m_page.height();
        case PdmWidthMM:
            return m_page.widthMM();
        case PdmHeightMM:
            return m_page.heightMM();
        case PdmNumColors:
            return m_page.colorCount();
        case PdmDepth:
            return m_page.depth();
        case PdmDpiX:
            return m_page.logicalDpiX();
        case PdmDpiY:
            return m_page.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_page.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_page.physicalDpiY();
        case PdmDevicePixelRatio:
            return m_page.devicePixelRatio();
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the device pixel ratio times Qt's fixed scale factor, truncated
            // to int.
            return int(m_page.devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QPaintDevice &m_page;
    mutable TextRecordingEngine m_engine;
};

/** A singles sheet of 19 exercises with four closed judgements, in a data file and rule book of its own. */
struct PrintFixture
{
    // The data file, the rule book and both PDFs live in this directory and go away with the
    // fixture.
    QTemporaryDir dir;
    WertungListeDB db;
    ReglementDB book;
    // The sheet is created only after the data file and rule book are open, since it is given
    // both. It stays null when the constructor returns early.
    std::unique_ptr<ACCompetitorSheet> sheet;
    ACJudgementList judgements;
    QString error;

    PrintFixture()
    {
        QString reason;
        const QString bookFile = dir.filePath(QStringLiteral("book.ldb"));
        if (!writeRuleBook(bookFile, QDate(2020, 1, 1), RuleBookOptions(), &reason) || !book.open(bookFile, true)
            || !db.open(dir.filePath(QStringLiteral("data.tdb")))) {
            // Only error is set here, and both benchmarks skip on a non-empty error before
            // touching the sheet.
            error = QStringLiteral("no data file or rule book: ") + reason;
            return;
        }
        Club club;
        club.setName(QStringLiteral("RV Musterstadt"));
        const int clubId = db.insertVerein(club);
        Athlete athlete;
        athlete.setVorname(QStringLiteral("Anna"));
        athlete.setNachname(QStringLiteral("Zeller"));
        athlete.setBirthDate(QStringLiteral("01.03.1990"));
        athlete.Verein = clubId;
        athlete.Attributes = ATTRIBUTE_ATHLETE;
        ACCompetitorData data;
        data.clubID = clubId;
        // The athlete inserted just above becomes member 0 of the sheet.
        data.setAthlete(0, db.insertAthlete(athlete));
        data.setDisci(1, true);
        data.setAgeClass(7);
        data.setName(QStringLiteral("Kür"));
        data.startNumber = 12;
        const char *const exercises[] = { "1001a", "1001b", "1002a", "1017b", "1018a", "1020a", "1101a", "1205a",
            "1003a", "1004a", "1005a", "1006a", "1007a", "1008a", "1009a", "1010a", "1011a", "1012a", "1013a" };
        int slot = 0;
        // Slots fill from 0 in list order, one per exercise, 19 in all.
        for (const char *exercise : exercises)
            data.setFigure(slot++, QString::fromLatin1(exercise));
        Competition competition;
        competition.Name = QStringLiteral("Bezirksmeisterschaft");
        competition.Ort = QStringLiteral("Musterstadt");
        competition.Datum = QDate(2026, 5, 9);
        sheet = std::make_unique<ACCompetitorSheet>(&db, data, &book, competition);
        for (int n = 0; n < 4; ++n) {
            ACJudgementData judgement;
            judgement.State = ACJudgementData::StateClosed;
            judgement.timeStamp = QDateTime(QDate(2026, 5, 9), QTime(10, n));
            judgement.Ansager = QStringLiteral("Ansager");
            judgement.Schreiber = QStringLiteral("Schreiber");
            judgement.Obmann = QStringLiteral("Obmann");
            // Marks are indexed from 1 for the 19 rows.
            for (int row = 1; row <= 19; ++row) {
                // X cycles through 0, 1 and 2 and shifts by one per judgement. For example, row 1
                // gives 1, 2, 0 and 1 for n from 0 to 3.
                judgement.marks[row].X = uint8_t((row + n) % 3);
                // W is 1 only where row times n leaves 1 modulo 5, so the first judgement has
                // none. For n = 2, rows 3, 8, 13 and 18 get it.
                judgement.marks[row].W = uint8_t((row * n) % 5 == 1);
            }
            judgement.marks[4].P = 50;
            judgement.AbzugSchw = 170;
            judgement.AbzugAusf = 600 + 20 * n;
            judgement.times.total = 290;
            judgement.times.setMark(1, 5);
            judgement.times.setMark(2, 11);
            judgements << judgement;
        }
    }
};

PrintFixture &fixture()
{
    // The fixture is built on the first call and shared by both benchmarks and both orientations,
    // so its setup runs once and outside every timing loop.
    static PrintFixture made;
    return made;
}

QPageLayout::Orientation orientationOf(const benchmark::State &state)
{
    // Argument 0 means portrait, and any other value landscape.
    return state.range(0) == 0 ? QPageLayout::Portrait : QPageLayout::Landscape;
}

/** The time of one page beside the time of the whole print. */
void countPages(benchmark::State &state, int pages)
{
    // kIsIterationInvariantRate multiplies pages by the iterations and divides by the elapsed
    // time, and kInvert turns that rate into time per page. For example, 4 pages at 80 ms an
    // iteration report 20 ms.
    state.counters["per_page"]
        = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(pages) + (pages == 1 ? " page" : " pages"));
}

/** The sheet with its four judgements printed to a PDF file through ACCompetitorSheet::print. */
void case7_print_sheet(benchmark::State &state)
{
    PrintFixture &made = fixture();
    if (!made.error.isEmpty()) {
        state.SkipWithError(made.error.toUtf8().constData());
        return;
    }
    // Every iteration writes over the same file.
    const QString file = made.dir.filePath(QStringLiteral("sheet.pdf"));
    // A scoring sheet a judgement in portrait, one training sheet of four in landscape.
    const int pages = orientationOf(state) == QPageLayout::Portrait ? made.judgements.size() : 1;
    for (auto _ : state) {
        // The printer is made inside the loop, so its setup is measured with each print.
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(kResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientationOf(state));
        // The list is assigned before every print, so each iteration starts from the fixture's
        // four judgements and also pays for the copy.
        made.sheet->judgements = made.judgements;
        made.sheet->print(&printer);
    }
    countPages(state, pages);
}

/**
 * The floor: a QPdfWriter of the same resolution and page size draws the same
 * texts, page for page, with plain drawText (no grid, no lines, no layout).
 */
void case7_print_sheet_floor(benchmark::State &state)
{
    PrintFixture &made = fixture();
    if (!made.error.isEmpty()) {
        state.SkipWithError(made.error.toUtf8().constData());
        return;
    }
    // The texts of every page, as the forms draw them on a recording printer.
    PreviewPrinter recorder;
    // The page size and orientation match the timed print, so the recorded pages share its layout.
    recorder.setPageSize(QPageSize(QPageSize::A4));
    recorder.setPageOrientation(orientationOf(state));
    {
        // The painter lives only in this block, so recording is finished before recordedPages is
        // read.
        QPainter painter(&recorder);
        int page = 0;
        made.sheet->judgements = made.judgements;
        made.sheet->printPages(&painter, &page);
    }
    std::vector<std::vector<DrawnText>> pages;
    for (const QPicture *picture : recorder.recordedPages()) {
        // A fresh recorder per picture keeps each page's texts apart.
        TextRecorder texts(recorder);
        QPainter painter(&texts);
        painter.drawPicture(0, 0, *picture);
        // The painter is ended before the texts are copied, so every text of the picture has
        // reached the engine.
        painter.end();
        pages.push_back(texts.texts());
    }
    // Recorded positions are in the preview printer's device units, and this ratio carries them to
    // the writer's. For example, a recorder reporting 600 doubles every coordinate.
    const double scale = double(kResolution) / recorder.resolution();

    const QString file = made.dir.filePath(QStringLiteral("floor.pdf"));
    // Only the writing is timed, since the recording above ran once.
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setResolution(kResolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(orientationOf(state));
        QPainter painter(&writer);
        for (size_t page = 0; page < pages.size(); ++page) {
            // The writer starts on its first page, so only the later pages need newPage.
            if (page > 0)
                writer.newPage();
            for (const DrawnText &text : pages[page]) {
                painter.setFont(text.font);
                // Only the font and the text are carried over. Pen, grid and layout are not.
                painter.drawText(text.position * scale, text.text);
            }
        }
        // Ending the painter finishes the PDF inside the timed iteration.
        painter.end();
    }
    // The page count comes from the recording, so the per-page figure divides by the pages
    // actually written.
    countPages(state, int(pages.size()));
}

const bool registered = [] {
    // When BenchProcess::apart() is true, nothing in this file is registered.
    if (BenchProcess::apart())
        return false;
    SummaryReporter::describe("case7_print_sheet", "7", "print a judged sheet to a PDF");
    // DenseRange(0, 1) registers argument 0 for portrait and argument 1 for landscape.
    benchmark::RegisterBenchmark("case7_print_sheet", case7_print_sheet)
        ->ArgName("landscape")
        ->DenseRange(0, 1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("case7_print_sheet_floor", case7_print_sheet_floor)
        ->ArgName("landscape")
        ->DenseRange(0, 1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
