/*
 * Checks that PreviewPrinter records each page a QPainter draws as its own QPicture, read back
 * through recordedPages(), and that its recording engine's printer state follows the run: Active
 * while painting, Idle after the painter ends, Aborted after abort. Pages are checked by playing
 * them with render() onto white images and sampling pixels at the centres of the coloured squares
 * that paintPages() draws. A new painter run replaces the pages of the one before. The printer's
 * metrics must match those of a plain screen-resolution QPrinter.
 */
#include "ZelmoTest.h"

#include "widgets/PreviewPrinter.h"
#include "widgets/QPreviewPaintEngine.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

namespace {

// Colours are taken by page index modulo three, so a fourth page would be red again.
const QList<QColor> pageColours { Qt::red, Qt::green, Qt::blue };

/** Paints count pages, page i with a filled square of its colour at a place of its own. */
void paintPages(QPrinter *printer, int count)
{
    // Building the painter begins the run and its destruction at the end of the function ends it,
    // so the pages are complete when the caller reads them.
    QPainter painter(printer);
    for (int i = 0; i < count; ++i) {
        // Beginning the run already opens page 0, so only later pages need newPage. A failing
        // QVERIFY returns from this helper only, and the caller then goes on with fewer pages.
        if (i > 0)
            QVERIFY(printer->newPage());
        // Page i's square spans x 20+30i to 39+30i and y 40 to 59: page 0 covers 20..39 and page 1
        // covers 50..69. The tests sample the centre, (30+30i, 50).
        painter.fillRect(QRect(20 + 30 * i, 40, 20, 20), pageColours.at(i % pageColours.size()));
    }
}

/** Plays a recorded page onto a white image of the printer's page size. */
QImage render(const PreviewPrinter &printer, int page)
{
    // The image is filled white before the picture plays, so any spot the page leaves untouched
    // reads back as white.
    QImage image(printer.width(), printer.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(0, 0, *printer.recordedPages().at(page));
    return image;
}

} // namespace

class TestPreviewPrinter : public QObject
{
    Q_OBJECT

private slots:
    void recordsOnePicturePerPage();
    void emptyRunLeavesOneEmptyPage();
    void secondRunReplacesTheFirst();
    void abortDropsEveryPage();
    void newPageOutsideARunStartsNothing();
    void stateOfThePainterCarriesOverToTheNextPage();
    void textAndPixmapsAreRecorded();
    void metricsAreThoseOfAScreenPrinter_data();
    void metricsAreThoseOfAScreenPrinter();
};

void TestPreviewPrinter::recordsOnePicturePerPage()
{
    PreviewPrinter printer;
    paintPages(&printer, 3);

    // The painter in paintPages has ended, so the run is over and all three pages are kept.
    QCOMPARE(printer.recordedPages().size(), 3);
    QCOMPARE(printer.recordingEngine()->printerState(), QPrinter::Idle);
    for (int page = 0; page < 3; ++page) {
        const QImage image = render(printer, page);
        for (int square = 0; square < 3; ++square) {
            // Only the page's own square may be coloured and the other two places must stay white,
            // which shows that each page has a picture of its own.
            const QColor expected = square == page ? pageColours.at(page) : QColor(Qt::white);
            QCOMPARE(image.pixelColor(30 + 30 * square, 50), expected);
        }
    }
}

void TestPreviewPrinter::emptyRunLeavesOneEmptyPage()
{
    PreviewPrinter printer;
    {
        QPainter painter(&printer);
        // Beginning alone opens a page, so a run with no drawing still leaves exactly one page,
        // entirely white.
        QVERIFY(painter.isActive());
        QCOMPARE(printer.recordingEngine()->printerState(), QPrinter::Active);
    }
    QCOMPARE(printer.recordedPages().size(), 1);
    const QImage image = render(printer, 0);
    QImage white(image.size(), image.format());
    white.fill(Qt::white);
    QCOMPARE(image, white);
}

void TestPreviewPrinter::secondRunReplacesTheFirst()
{
    PreviewPrinter printer;
    paintPages(&printer, 3);
    {
        QPainter painter(&printer);
        painter.fillRect(QRect(0, 0, 10, 10), Qt::black);
    }
    // The second run starts afresh with one page. The point (30,50), where the first run's red
    // square was, is white again.
    QCOMPARE(printer.recordedPages().size(), 1);
    const QImage image = render(printer, 0);
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::black));
    QCOMPARE(image.pixelColor(30, 50), QColor(Qt::white));
}

void TestPreviewPrinter::abortDropsEveryPage()
{
    PreviewPrinter printer;
    QPainter painter(&printer);
    painter.fillRect(QRect(0, 0, 10, 10), Qt::black);
    QVERIFY(printer.newPage());
    QCOMPARE(printer.recordedPages().size(), 2);

    // abort is called while the painter is still active, and it drops the two pages already
    // recorded.
    QVERIFY(printer.recordingEngine()->abort());
    QVERIFY(printer.recordedPages().isEmpty());
    QCOMPARE(printer.recordingEngine()->printerState(), QPrinter::Aborted);
    // The painter's own end after an abort must not bring a page back.
    painter.end();
    QVERIFY(printer.recordedPages().isEmpty());
}

void TestPreviewPrinter::newPageOutsideARunStartsNothing()
{
    PreviewPrinter printer;
    // No run has begun, so newPage fails and opens no page.
    QVERIFY(!printer.newPage());
    QVERIFY(printer.recordedPages().isEmpty());
    paintPages(&printer, 2);
    // After the run has ended, newPage fails again and the two recorded pages stay as they were.
    QVERIFY(!printer.newPage());
    QCOMPARE(printer.recordedPages().size(), 2);
}

void TestPreviewPrinter::stateOfThePainterCarriesOverToTheNextPage()
{
    PreviewPrinter printer;
    {
        QPainter painter(&printer);
        painter.setPen(QPen(Qt::blue, 5));
        painter.setBrush(Qt::red);
        painter.translate(100, 100);
        painter.drawRect(0, 0, 40, 40);
        QVERIFY(printer.newPage());
        // Nothing set again: the second page still draws blue on red, moved by 100.
        painter.drawRect(0, 0, 40, 40);
    }
    QCOMPARE(printer.recordedPages().size(), 2);
    for (int page = 0; page < 2; ++page) {
        const QImage image = render(printer, page);
        // The 40-pixel square is moved to (100,100). (120,120) lies inside it, under the red
        // brush. (100,120) is on its left edge, inside the 5-pixel blue pen. (20,20) would only be
        // painted if the translation had been lost.
        QCOMPARE(image.pixelColor(120, 120), QColor(Qt::red));
        QCOMPARE(image.pixelColor(100, 120), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
    }
}

void TestPreviewPrinter::textAndPixmapsAreRecorded()
{
    PreviewPrinter printer;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::green);
    {
        QPainter painter(&printer);
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 300, 100), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("MMMM"));
        QVERIFY(printer.newPage());
        painter.drawPixmap(200, 200, pixmap);
    }
    const QImage first = render(printer, 0);
    int dark = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x)
            dark += qGray(first.pixel(x, y)) < 128;
    }
    // The check counts pixels darker than grey level 128 in the 300 by 100 text box. It wants more
    // than 200 of them, which shows the 24-point glyphs were recorded without depending on the
    // exact font.
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    const QImage second = render(printer, 1);
    // The 16-pixel pixmap drawn at (200,200) covers 200..215, so (208,208) lies inside it.
    QCOMPARE(second.pixelColor(208, 208), QColor(Qt::green));
    QCOMPARE(second.pixelColor(5, 5), QColor(Qt::white));
}

void TestPreviewPrinter::metricsAreThoseOfAScreenPrinter_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("orientation");
    // Page size and orientation are stored as int because the columns are declared int. The test
    // casts them back to their enums.
    QTest::newRow("A4 portrait") << int(QPageSize::A4) << int(QPageLayout::Portrait);
    QTest::newRow("A4 landscape") << int(QPageSize::A4) << int(QPageLayout::Landscape);
    QTest::newRow("Letter portrait") << int(QPageSize::Letter) << int(QPageLayout::Portrait);
}

void TestPreviewPrinter::metricsAreThoseOfAScreenPrinter()
{
    QFETCH(int, size);
    QFETCH(int, orientation);

    PreviewPrinter preview;
    QPrinter plain(QPrinter::ScreenResolution);
    // Both printers get the same page setup, so their metrics can be compared one to one.
    for (QPrinter *printer : { static_cast<QPrinter *>(&preview), &plain }) {
        printer->setPageSize(QPageSize(QPageSize::PageSizeId(size)));
        printer->setPageOrientation(QPageLayout::Orientation(orientation));
    }
    QCOMPARE(preview.width(), plain.width());
    QCOMPARE(preview.height(), plain.height());
    QCOMPARE(preview.logicalDpiX(), plain.logicalDpiX());
    QCOMPARE(preview.widthMM(), plain.widthMM());
    // Besides the two printers agreeing, the orientation must actually swap the sides.
    QVERIFY(
        orientation == QPageLayout::Portrait ? preview.height() > preview.width() : preview.width() > preview.height());
}

ZELMO_TEST_MAIN(TestPreviewPrinter)
#include "tst_PreviewPrinter.moc"
