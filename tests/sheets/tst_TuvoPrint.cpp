/*
 * Checks how TuvoPrint places its page rectangle and starts pages on images, PDF printers, PDF
 * writers and a recording preview printer. RecordingForm subclasses the form so that every
 * drawPage call leaves behind its rectangle and the current painter's device, and it opens the
 * form's printer, painter and ownership flag to the tests. Each test hands print, newPage or
 * printOnDevice a painter that is active on a device, inactive or null, together with a page
 * counter. It then checks the counter, the recorded calls and what reached the device. Inactive
 * painters go through ScriptedPrintDialog, whose scripted answer either picks the output file or
 * rejects.
 */
#include "ZelmoTest.h"

#include "PdfInfo.h"
#include "sheets/TuvoPrint.h"
#include "widgets/PreviewPrinter.h"
#include "widgets/QPreviewPaintEngine.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

/** A form that remembers every rectangle it was asked to draw in and the painter's device. */
class RecordingForm : public TuvoPrint
{
public:
    // Records the call first and then forwards it, so the base drawing still happens; the image
    // test looks for that outline. The device is null when no painter is current.
    void drawPage(const QRect &rect) override
    {
        rects.append(rect);
        devices.append(m_currentPainter ? m_currentPainter->device() : nullptr);
        TuvoPrint::drawPage(rect);
    }
    // These expose the form's protected printer, painter and ownership state to the tests;
    // setPainter lets newPage be called without print.
    QPrinter *printer() const { return m_printer; }
    void setPainter(QPainter *painter) { m_painter = painter; }
    bool ownsPrinter() const { return m_ownsPrinter; }

    QList<QRect> rects;
    QList<QPaintDevice *> devices;
};

// A white image of the given size. At 254 dots per inch a 2100 x 2970 image is A4 at 10 pixels per
// millimetre, so the expected rectangles read in tenths of a millimetre.
QImage pageImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // 10 000 dots per metre: 254 dots per inch, 10 per millimetre.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    return image;
}

/** A PDF printer writing into dir at the resolution. */
void makePdfPrinter(QPrinter &printer, const QTemporaryDir &dir, int dpi)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

/**
 * Empty when rect starts at (inset, inset) and is 2 * inset narrower and
 * lower than paintable, each within tolerance; else what differs.
 */
QString insetMismatch(const QRectF &rect, const QSizeF &paintable, double inset, double tolerance)
{
    // The tolerance absorbs rounding between millimetres, inches and pixels. For example, inset 50
    // in a 2000 x 2800 area expects 50, 50, 1900 x 2700.
    const bool fits = qAbs(rect.left() - inset) <= tolerance && qAbs(rect.top() - inset) <= tolerance
        && qAbs(rect.width() - (paintable.width() - 2 * inset)) <= tolerance
        && qAbs(rect.height() - (paintable.height() - 2 * inset)) <= tolerance;
    if (fits)
        return QString();
    return QStringLiteral("rectangle %1, %2, %3 x %4 for inset %5 in %6 x %7")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.width())
        .arg(rect.height())
        .arg(inset)
        .arg(paintable.width())
        .arg(paintable.height());
}

} // namespace

class TestTuvoPrint : public QObject
{
    Q_OBJECT

private slots:
    void pageRectOnAnImage_data();
    void pageRectOnAnImage();
    void imagePageGetsEdgeMarksAndAThinPen();
    void minimumMarginOfAPrinter_data();
    void minimumMarginOfAPrinter();
    void quarterInchRectangle_data();
    void quarterInchRectangle();
    void counterZeroStartsNoPage_data();
    void counterZeroStartsNoPage();
    void printWithoutDeviceAsksForAPrinter();
    void rejectedPrinterDialogDrawsNothing();
    void narrowRectangleAsksForPortrait();
    void nullPainterDrawsNothing();
    void printOnDeviceUsesItsOwnPainter();
};

void TestTuvoPrint::pageRectOnAnImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    // Margins read from the rows: 9 mm at the top, left and right of a portrait page and 14 mm at
    // the bottom (90 + 2740 + 140 = 2970).
    QTest::newRow("portrait") << QSize(2100, 2970) << QRect(90, 90, 1920, 2740);
    // On a landscape page the 14 mm margin moves to the left: 140 + 2740 + 90 = 2970.
    QTest::newRow("landscape") << QSize(2970, 2100) << QRect(140, 90, 2740, 1920);
    // A width not less than the height counts as landscape: 1000 - 140 - 90 = 770 wide and 1000 -
    // 90 - 90 = 820 high.
    QTest::newRow("square counts as landscape") << QSize(1000, 1000) << QRect(140, 90, 770, 820);
}

void TestTuvoPrint::pageRectOnAnImage()
{
    QFETCH(QSize, size);
    QFETCH(QRect, expected);

    QImage image = pageImage(size.width(), size.height());
    QPainter painter(&image);
    RecordingForm form;
    int page = 0;
    // With an active painter on an image the form draws there directly, counts one page and
    // neither makes nor takes a printer.
    form.print(&painter, &page);
    QCOMPARE(page, 1);
    QCOMPARE(form.rects, QList<QRect> { expected });
    QCOMPARE(form.devices, QList<QPaintDevice *> { &image });
    QVERIFY(!form.printer());
    QVERIFY(!form.ownsPrinter());
    // The form turns antialiasing on for the caller's painter and leaves it on.
    QVERIFY(painter.renderHints().testFlag(QPainter::Antialiasing));
}

void TestTuvoPrint::imagePageGetsEdgeMarksAndAThinPen()
{
    QImage image = pageImage(2100, 2970);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    RecordingForm form;
    // A non-zero counter on an image still draws on the same image; only the counter moves on.
    int page = 4;
    form.print(&painter, &page);
    QCOMPARE(page, 5);
    // The pen after the marks: a third of three times the old width, solid.
    QCOMPARE(painter.pen().width(), 2);
    QCOMPARE(painter.pen().style(), Qt::SolidLine);
    painter.end();

    // Bottom mark at the paper's last row, 14 mm below the rectangle, dash-dotted.
    int dark = 0;
    // Row 2969 is the image's last row. A dash-dotted line leaves gaps, so the dark count stays
    // below the full 2100 but above 800.
    for (int x = 0; x < 2100; ++x)
        dark += qGray(image.pixel(x, 2969)) < 128;
    QVERIFY2(dark > 800 && dark < 2050, qPrintable(QString::number(dark)));
    // Top mark: a dot in the corner, on the paper's first row.
    QVERIFY(qGray(image.pixel(0, 0)) < 128);
    QVERIFY(qGray(image.pixel(20, 0)) > 128);
    // The base form outlines its rectangle.
    QVERIFY(qGray(image.pixel(1000, 90)) < 128);
    QVERIFY(qGray(image.pixel(1000, 1000)) > 128);
}

void TestTuvoPrint::minimumMarginOfAPrinter_data()
{
    QTest::addColumn<double>("marginMm");
    QTest::addColumn<bool>("pdfWriter");
    // Each margin is tried on a QPrinter and on a QPdfWriter, since pageRectWithMinimumMargin
    // takes any paged device.
    QTest::newRow("10 mm printer") << 10.0 << false;
    QTest::newRow("0 mm printer") << 0.0 << false;
    QTest::newRow("10 mm PDF writer") << 10.0 << true;
    QTest::newRow("0 mm PDF writer") << 0.0 << true;
}

void TestTuvoPrint::minimumMarginOfAPrinter()
{
    QFETCH(double, marginMm);
    QFETCH(bool, pdfWriter);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, dir, 254);
    QPdfWriter writer(dir.filePath(QStringLiteral("writer.pdf")));
    writer.setResolution(254);
    QPagedPaintDevice *device = pdfWriter ? static_cast<QPagedPaintDevice *>(&writer) : &printer;
    device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);

    // 10 pixels per millimetre; the 5 mm rule moves the rectangle in only
    // by what the printer's own margin leaves short.
    const QSize paintable = device->pageLayout().paintRectPixels(254).size();
    const QString mismatch
        = insetMismatch(pageRectWithMinimumMargin(device), paintable, qMax(0.0, (5.0 - marginMm) * 10), 1);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // With a margin at or past 5 mm the rectangle starts at the painter's origin, which is the
    // corner of the paintable area.
    if (marginMm >= 5)
        QCOMPARE(pageRectWithMinimumMargin(device).topLeft(), QPoint(0, 0));
}

void TestTuvoPrint::quarterInchRectangle_data()
{
    QTest::addColumn<double>("marginInch");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("inset");
    // At 600 dpi a quarter inch is 150 pixels, so a 0.1 inch margin (60 pixels) leaves 150 - 60 =
    // 90 to add.
    QTest::newRow("0.1 inch") << 0.1 << int(QPageLayout::Portrait) << 90.0;
    QTest::newRow("0.1 inch landscape") << 0.1 << int(QPageLayout::Landscape) << 90.0;
    QTest::newRow("no margin") << 0.0 << int(QPageLayout::Portrait) << 150.0;
    // A margin past a quarter inch needs no shift: the painter's origin is
    // already the corner of the printable area.
    QTest::newRow("0.5 inch") << 0.5 << int(QPageLayout::Portrait) << 0.0;
}

void TestTuvoPrint::quarterInchRectangle()
{
    QFETCH(double, marginInch);
    QFETCH(int, orientation);
    QFETCH(double, inset);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, dir, 600);
    printer.setPageOrientation(QPageLayout::Orientation(orientation));
    printer.setPageMargins(QMarginsF(marginInch, marginInch, marginInch, marginInch), QPageLayout::Inch);

    const QSize paintable = printer.pageLayout().paintRectPixels(600).size();
    // A tolerance of 0.01 leaves room only for floating-point error, not for a pixel of rounding.
    const QString mismatch = insetMismatch(printerPageRect(&printer), paintable, inset, 0.01);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestTuvoPrint::counterZeroStartsNoPage_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("pictures");
    // The rows expect a second recorded page only when the counter is non-zero and, if a range is
    // set, not below its first page. Counter 2 below range 3 adds none; counter 3 adds one.
    QTest::newRow("first page") << 0 << 0 << 1;
    QTest::newRow("second page") << 1 << 0 << 2;
    QTest::newRow("below the range") << 2 << 3 << 1;
    QTest::newRow("at the range") << 3 << 3 << 2;
}

void TestTuvoPrint::counterZeroStartsNoPage()
{
    QFETCH(int, counter);
    QFETCH(int, fromPage);
    QFETCH(int, pictures);

    PreviewPrinter printer;
    // A fromPage of 0 leaves the range unset (0 to 0); otherwise the range is three pages starting
    // at fromPage.
    printer.setFromTo(fromPage, fromPage ? fromPage + 2 : 0);
    {
        // The block destroys the painter and the form, ending the painting, before the recorded
        // pages are counted.
        QPainter painter(&printer);
        RecordingForm form;
        int page = counter;
        form.print(&painter, &page);
        QCOMPARE(page, counter + 1);
        // As in the image case, the rectangle is the minimum-margin rectangle of the caller's
        // printer.
        QCOMPARE(form.rects, QList<QRect> { pageRectWithMinimumMargin(&printer) });
        // The caller's printer is used, never released.
        QCOMPARE(form.printer(), static_cast<QPrinter *>(&printer));
        QVERIFY(!form.ownsPrinter());
    }
    QCOMPARE(printer.recordedPages().size(), pictures);
}

void TestTuvoPrint::printWithoutDeviceAsksForAPrinter()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("legacy.pdf"));
    ScriptedPrintDialog dialogs;
    QPrinter *chosen = nullptr;
    // The scripted answer runs inside the form's dialog: it keeps the printer, points it at the
    // file and accepts.
    dialogs.then([&](QPrintDialog &dialog) {
        chosen = dialog.printer();
        chosen->setOutputFileName(file);
        return int(QDialog::Accepted);
    });

    QPainter painter;
    RecordingForm form;
    int page = 7;
    // An inactive painter makes the form get its own printer through the dialog.
    form.print(&painter, &page);

    QCOMPARE(dialogs.runs(), 1);
    // With a printer of its own the count restarts at page 1, whatever the counter held (7 here).
    QCOMPARE(page, 1);
    QCOMPARE(form.rects.size(), 1);
    QCOMPARE(form.devices.size(), 1);
    QVERIFY(form.devices.first() == chosen);
    // Painting ended and the printer released when print returned.
    QVERIFY(!painter.isActive());
    QVERIFY(!form.printer());
    QVERIFY(!form.ownsPrinter());
    // pdfInfo reads the written file back and finds one page.
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
    // An empty rectangle asks for landscape: A4 lying, 842 x 595 points.
    QVERIFY2(pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595 pts")),
        qPrintable(pdfInfo(file, QStringLiteral("Page size"))));
}

void TestTuvoPrint::rejectedPrinterDialogDrawsNothing()
{
    ScriptedPrintDialog dialogs;
    dialogs.reject();
    QPainter painter;
    RecordingForm form;
    int page = 2;
    form.print(&painter, &page);
    QCOMPARE(dialogs.runs(), 1);
    // A rejected dialog still moves the counter on by one, but nothing is drawn and the painter
    // stays inactive.
    QCOMPARE(page, 3);
    QVERIFY(form.rects.isEmpty());
    QVERIFY(!form.printer());
    QVERIFY(!form.ownsPrinter());
    QVERIFY(!painter.isActive());
}

void TestTuvoPrint::narrowRectangleAsksForPortrait()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("portrait.pdf"));
    ScriptedPrintDialog dialogs;
    dialogs.then([&](QPrintDialog &dialog) {
        dialog.printer()->setOutputFileName(file);
        return int(QDialog::Accepted);
    });
    QPainter painter;
    {
        RecordingForm form;
        int page = 5;
        // This rectangle is 10 wide by 100 high, narrower than it is high, so the form chooses
        // portrait.
        QRect rect(0, 0, 10, 100);
        form.setPainter(&painter);
        // newPage returns true and replaces rect with the rectangle of the page it started.
        QVERIFY(form.newPage(&page, &rect));
        QCOMPARE(page, 1);
        QVERIFY(form.ownsPrinter());
        QCOMPARE(form.printer()->pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(rect, pageRectWithMinimumMargin(form.printer()));
        // The painter stays active while the form lives; the form's destruction ends it.
        QVERIFY(painter.isActive());
    }
    // The form's end releases the printer it created and ends the painting.
    QVERIFY(!painter.isActive());
    QVERIFY2(pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842 pts")),
        qPrintable(pdfInfo(file, QStringLiteral("Page size"))));
}

void TestTuvoPrint::nullPainterDrawsNothing()
{
    RecordingForm form;
    int page = 0;
    form.print(nullptr, &page);
    // A null painter still counts the page but draws nothing.
    QCOMPARE(page, 1);
    QVERIFY(form.rects.isEmpty());
}

void TestTuvoPrint::printOnDeviceUsesItsOwnPainter()
{
    PreviewPrinter printer;
    RecordingForm form;
    int page = 0;
    // printOnDevice opens its own painter on the device and ends it, so the engine is back to Idle
    // once it returns.
    form.printOnDevice(&printer, &page);
    QCOMPARE(page, 1);
    QCOMPARE(form.rects, QList<QRect> { pageRectWithMinimumMargin(&printer) });
    QCOMPARE(form.devices, QList<QPaintDevice *> { &printer });
    QCOMPARE(printer.recordedPages().size(), 1);
    QCOMPARE(printer.recordingEngine()->printerState(), QPrinter::Idle);
}

ZELMO_TEST_MAIN(TestTuvoPrint)
#include "tst_TuvoPrint.moc"
