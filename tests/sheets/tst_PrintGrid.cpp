/*
 * Tests PrintGrid, which lays a table of percentage-width columns over a rectangle of a QPainter
 * device. nextRow starts a row of a given height and returns its top edge. drawCell fills, borders
 * and writes the cell at the current column and row, spanning columns and rows, and then moves the
 * cursor on. Most tests paint onto a white QImage and check single pixels or compare whole images,
 * which shows that cells outside the area or before the first row paint nothing. The text-fit test
 * instead writes a PDF and reads its words back through the PdfInfo helpers to measure font sizes
 * and spot cut text.
 */
#include "ZelmoTest.h"

#include "PdfInfo.h"
#include "sheets/PrintGrid.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

namespace {

// Edge arrays hold border widths in the order left, top, right, bottom. A width of 0 draws no
// line.
const int noEdges[4] = { 0, 0, 0, 0 };
const int useDefaults[4] = { -1, -1, -1, -1 };
const int thin[4] = { 1, 1, 1, 1 };

// A plain white image gives a baseline, so a whole-image compare can prove nothing was painted.
QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool isWhite(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::white);
}

/** The words of the PDF page to the left of the first word with the text stop, left to right. */
QVector<PdfWord> wordsBefore(const QVector<PdfWord> &words, const QString &stop)
{
    const auto found = std::find_if(words.cbegin(), words.cend(), [&stop](const PdfWord &w) { return w.text == stop; });
    QVector<PdfWord> before;
    if (found == words.cend())
        return before;
    // Keeps every word wholly left of the stop word, from any height on the page, so the page must
    // hold nothing else in that strip.
    std::copy_if(words.cbegin(), words.cend(), std::back_inserter(before),
        [&found](const PdfWord &w) { return w.box.right() <= found->box.left(); });
    // stable_sort keeps words with the same left edge in page order.
    std::stable_sort(
        before.begin(), before.end(), [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
    return before;
}

} // namespace

class TestPrintGrid : public QObject
{
    Q_OBJECT

private slots:
    void columnsArePercentagesOfTheWidth();
    void setColumnsReplacesAllColumns();
    void nextRowStacksRows();
    void cellBeforeFirstRowPaintsNothingButMoves();
    void spanTakesOnlyRemainingColumns();
    void rowSpanIsCutAtTheBottom();
    void rowBelowTheAreaPaintsNothing();
    void edgeSets_data();
    void edgeSets();
    void bordersRestoreThePen();
    void textIsDrawnIntoTheCell();
    void longTextsFitTheirCell_data();
    void longTextsFitTheirCell();
};

void TestPrintGrid::columnsArePercentagesOfTheWidth()
{
    // The percentages add up to 100, so on a 2000-wide area 4 % gives 80 and 20 % gives 400. The
    // array and vector constructors must agree.
    const double percentages[] = { 4, 7, 3, 20, 8, 8, 10, 9, 5, 5, 4, 5, 3, 3, 3, 3 };
    const QVector<double> expected { 80, 140, 60, 400, 160, 160, 200, 180, 100, 100, 80, 100, 60, 60, 60, 60 };
    QImage image = whiteImage(10, 10);
    QPainter painter(&image);
    PrintGrid fromArray(&painter, QRectF(0, 0, 2000, 500), percentages, 16, noEdges);
    QCOMPARE(fromArray.columnWidths(), expected);
    PrintGrid fromVector(&painter, QRectF(0, 0, 2000, 500), QVector<double>(percentages, percentages + 16), noEdges);
    QCOMPARE(fromVector.columnWidths(), expected);
}

void TestPrintGrid::setColumnsReplacesAllColumns()
{
    QImage image = whiteImage(10, 10);
    QPainter painter(&image);
    // This constructor takes no columns, so the grid starts with none.
    PrintGrid grid(&painter, QRectF(10, 0, 300, 100), noEdges);
    QVERIFY(grid.columnWidths().isEmpty());
    // Percentages are not scaled to 100: three times 50 % of 300 gives 150 each, 450 in all, and
    // the next call drops these three columns entirely.
    grid.setColumns(QVector<double> { 50, 50, 50 });
    QCOMPARE(grid.columnWidths(), (QVector<double> { 150, 150, 150 }));
    const double two[] = { 10, 20 };
    grid.setColumns(two, 2);
    QCOMPARE(grid.columnWidths(), (QVector<double> { 30, 60 }));
}

void TestPrintGrid::nextRowStacksRows()
{
    QImage image = whiteImage(10, 10);
    QPainter painter(&image);
    PrintGrid grid(&painter, QRectF(5, 40, 100, 100), QVector<double> { 50, 50 }, noEdges);
    // The first row starts at the area's top, 40.
    QCOMPARE(grid.nextRow(10), 40.0);
    grid.drawCell(QString(), Qt::AlignLeft, 1, 1, noEdges);
    QCOMPARE(grid.nextColumn(), 1);
    // The next row starts 10 lower, at the end of the previous row, and sets the cursor back to
    // the area's left edge 5 and to column 0.
    QCOMPARE(grid.nextRow(25), 50.0);
    QCOMPARE(grid.cursorX(), 5.0);
    QCOMPARE(grid.nextColumn(), 0);
    // 50 + 25 = 75; rowHeight then reports the newest row's height.
    QCOMPARE(grid.nextRow(5), 75.0);
    QCOMPARE(grid.rowHeight(), 5.0);
}

void TestPrintGrid::cellBeforeFirstRowPaintsNothingButMoves()
{
    QImage image = whiteImage(200, 100);
    QPainter painter(&image);
    PrintGrid grid(&painter, QRectF(0, 0, 200, 100), QVector<double> { 25, 75 }, thin);
    QRectF cell(-1, -1, -1, -1);
    // No nextRow was called, so there is no row yet. The cell must leave the image and the
    // out-rectangle as they were, but the cursor still moves past column 0: 25 % of 200 = 50.
    grid.drawCell(QStringLiteral("X"), Qt::AlignCenter, 1, 3, thin, QBrush(Qt::black), &cell);
    painter.end();

    QCOMPARE(grid.cursorX(), 50.0);
    QCOMPARE(cell, QRectF(-1, -1, -1, -1));
    QCOMPARE(image, whiteImage(200, 100));
}

void TestPrintGrid::spanTakesOnlyRemainingColumns()
{
    QImage image = whiteImage(200, 100);
    QPainter painter(&image);
    PrintGrid grid(&painter, QRectF(0, 0, 200, 100), QVector<double> { 25, 25, 50 }, noEdges);
    grid.nextRow(20);
    QRectF first;
    grid.drawCell(QString(), Qt::AlignLeft, 1, 1, noEdges, QBrush(), &first);
    QRectF rest;
    // A span of 5 from column 1 is cut to the two columns left: 25 % + 50 % of 200 = 50 + 100 =
    // 150 wide.
    grid.drawCell(QString(), Qt::AlignLeft, 5, 1, noEdges, QBrush(Qt::red), &rest);
    QCOMPARE(first, QRectF(0, 0, 50, 20));
    QCOMPARE(rest, QRectF(50, 0, 150, 20));
    // The column index now equals the column count, 3.
    QCOMPARE(grid.nextColumn(), 3);

    QRectF none(-1, -1, -1, -1);
    // Past the last column nothing is drawn, the rectangle stays untouched and the cursor stays at
    // the right edge, 200.
    grid.drawCell(QString(), Qt::AlignLeft, 1, 1, noEdges, QBrush(Qt::black), &none);
    QCOMPARE(none, QRectF(-1, -1, -1, -1));
    QCOMPARE(grid.cursorX(), 200.0);
    painter.end();
    QCOMPARE(image.pixelColor(60, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(199, 19), QColor(Qt::red));
    // Below the 20-high row the image stays white.
    QVERIFY(isWhite(image, 60, 25));
}

void TestPrintGrid::rowSpanIsCutAtTheBottom()
{
    QImage image = whiteImage(100, 120);
    QPainter painter(&image);
    PrintGrid grid(&painter, QRectF(0, 10, 100, 70), QVector<double> { 100 }, noEdges);
    grid.nextRow(30);
    grid.nextRow(30);
    // The area runs from y 10 to 80, so the rows start at 10, 40 and 70.
    QCOMPARE(grid.nextRow(30), 70.0);
    QRectF cell;
    // Two rows of 30 from 70 would reach 130; the area's bottom at 80 cuts the cell to 10 high.
    grid.drawCell(QString(), Qt::AlignLeft, 1, 2, noEdges, QBrush(Qt::blue), &cell);
    painter.end();

    QCOMPARE(cell, QRectF(0, 70, 100, 10));
    QCOMPARE(image.pixelColor(50, 79), QColor(Qt::blue));
    QVERIFY(isWhite(image, 50, 80));
    // Pixel 69 belongs to the row above, which this cell must not touch.
    QVERIFY(isWhite(image, 50, 69));
}

void TestPrintGrid::rowBelowTheAreaPaintsNothing()
{
    QImage image = whiteImage(100, 120);
    QPainter painter(&image);
    PrintGrid grid(&painter, QRectF(0, 0, 100, 50), QVector<double> { 100 }, thin);
    // The first row fills the whole 50-high area, so the next row starts at its bottom edge.
    grid.nextRow(50);
    grid.nextRow(20);
    QRectF cell(-1, -1, -1, -1);
    grid.drawCell(QStringLiteral("X"), Qt::AlignLeft, 1, 1, thin, QBrush(Qt::blue), &cell);
    painter.end();
    QCOMPARE(cell, QRectF(-1, -1, -1, -1));
    // A row that starts at the area's bottom paints nothing at all and leaves the out-rectangle
    // untouched.
    QCOMPARE(image, whiteImage(100, 120));
}

void TestPrintGrid::edgeSets_data()
{
    // The cell sits at (10, 10) with size 80 x 40 on a white image; a border of
    // width 3 covers one pixel on each side of its line.
    QTest::addColumn<QVector<int>>("defaults");
    QTest::addColumn<QVector<int>>("edges");
    QTest::addColumn<QVector<bool>>("drawn"); // left, top, right, bottom

    QTest::newRow("own edges") << QVector<int> { 3, 3, 3, 3 } << QVector<int> { 3, 0, 3, 0 }
                               << QVector<bool> { true, false, true, false };
    QTest::newRow("zero edges draw nothing")
        << QVector<int> { 3, 3, 3, 3 } << QVector<int> { 0, 0, 0, 0 } << QVector<bool> { false, false, false, false };
    QTest::newRow("negative edges use the defaults")
        << QVector<int> { 0, 3, 0, 3 } << QVector<int> { -1, -1, -1, -1 } << QVector<bool> { false, true, false, true };
    // One negative member makes the whole default set apply, so all four edges are drawn 3 wide,
    // not only the right one.
    QTest::newRow("one negative member is enough")
        << QVector<int> { 3, 3, 3, 3 } << QVector<int> { 0, 0, -1, 0 } << QVector<bool> { true, true, true, true };
    QTest::newRow("negative defaults suppress borders") << QVector<int> { -1, -1, -1,
        -1 } << QVector<int> { -1, -1, -1, -1 } << QVector<bool> { false, false, false, false };
    // Negative defaults turn off only the fallback; a cell's own widths of 0 or more still apply.
    QTest::newRow("negative defaults leave own edges") << QVector<int> { -1, -1, -1, -1 } << QVector<int> { 0, 3, 0, 0 }
                                                       << QVector<bool> { false, true, false, false };
}

void TestPrintGrid::edgeSets()
{
    QFETCH(QVector<int>, defaults);
    QFETCH(QVector<int>, edges);
    QFETCH(QVector<bool>, drawn);

    QImage image = whiteImage(100, 60);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    PrintGrid grid(&painter, QRectF(10, 10, 80, 40), QVector<double> { 100 }, defaults.constData());
    grid.nextRow(40);
    grid.drawCell(QString(), Qt::AlignLeft, 1, 1, edges.constData(), QBrush(Qt::yellow));
    painter.end();

    // Fill and text come whatever the borders.
    QCOMPARE(image.pixelColor(50, 30), QColor(Qt::yellow));
    // One point on each border line: left x 10, top y 10, right x 90, bottom y 50, matching the
    // order of drawn.
    const QPoint onLine[4] = { QPoint(10, 30), QPoint(50, 10), QPoint(90, 30), QPoint(50, 50) };
    for (int i = 0; i < 4; ++i) {
        const bool black = image.pixelColor(onLine[i]) == QColor(Qt::black);
        QVERIFY2(black == drawn.at(i), qPrintable(QStringLiteral("edge %1").arg(i)));
    }
}

void TestPrintGrid::bordersRestoreThePen()
{
    QImage image = whiteImage(100, 60);
    QPainter painter(&image);
    const QPen pen(Qt::darkGreen, 2, Qt::DashLine);
    painter.setPen(pen);
    const int wide[4] = { 4, 4, 4, 4 };
    PrintGrid grid(&painter, QRectF(10, 10, 80, 40), QVector<double> { 100 }, thin);
    grid.nextRow(40);
    // The cell's borders are 4 wide and the painter's own pen is 2 wide and dashed; drawCell must
    // leave that pen in place afterwards.
    grid.drawCell(QStringLiteral("A"), Qt::AlignCenter, 1, 1, wide);
    QCOMPARE(painter.pen(), pen);
}

void TestPrintGrid::textIsDrawnIntoTheCell()
{
    QImage image = whiteImage(300, 60);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(30);
    painter.setFont(font);
    PrintGrid grid(&painter, QRectF(0, 0, 300, 60), QVector<double> { 50, 50 }, noEdges);
    grid.nextRow(60);
    // An empty text in the left cell must leave the whole left half white.
    grid.drawCell(QString(), Qt::AlignCenter, 1, 1, noEdges);
    grid.drawCell(QStringLiteral("MMM"), Qt::AlignRight | Qt::AlignVCenter, 1, 1, noEdges);
    painter.end();

    int leftInk = 0;
    int rightInk = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 300; ++x)
            (x < 150 ? leftInk : rightInk) += !isWhite(image, x, y);
    }
    QCOMPARE(leftInk, 0);
    // More than 100 inked pixels shows the 30-pixel "MMM" landed in the right cell.
    QVERIFY(rightInk > 100);
    // Right-aligned: the ink reaches the cell's right edge but not its middle.
    bool nearRight = false;
    for (int y = 0; y < 60 && !nearRight; ++y)
        nearRight = !isWhite(image, 296, y) || !isWhite(image, 297, y) || !isWhite(image, 298, y);
    QVERIFY(nearRight);
}

void TestPrintGrid::longTextsFitTheirCell_data()
{
    // legible selects TextFit::Legible, otherwise TextFit::Whole. The size bounds are in points
    // and cut says whether the shown text ends in an ellipsis.
    QTest::addColumn<bool>("legible");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minPoints");
    QTest::addColumn<double>("maxPoints");
    QTest::addColumn<bool>("cut");

    const QString longText = QStringLiteral("Radfahrverein Concordia Musterstadt und Umgebung ").repeated(3);
    // A short text keeps its 10 points within a small margin.
    QTest::newRow("fits") << true << 10 << QStringLiteral("Radfahrverein") << 9.8 << 10.2 << false;
    QTest::newRow("a little too wide shrinks whole")
        << true << 10 << QStringLiteral("Radfahrverein Concordia Musterstadt") << 6.3 << 9.5 << false;
    // Legible fitting shrinks no further than about 6 points and cuts the rest.
    QTest::newRow("far too wide stops at six points") << true << 10 << longText << 5.8 << 6.2 << true;
    // A 5-point font is already below the 6-point floor, so it stays 5 and is cut.
    QTest::newRow("a smaller font is not enlarged") << true << 5 << longText << 4.8 << 5.2 << true;
    // A caption is never cut: it shrinks as far as it takes.
    QTest::newRow("caption shrinks whole") << false << 10 << longText << 1.0 << 3.0 << false;
}

void TestPrintGrid::longTextsFitTheirCell()
{
    QFETCH(bool, legible);
    QFETCH(int, points);
    QFETCH(QString, text);
    QFETCH(double, minPoints);
    QFETCH(double, maxPoints);
    QFETCH(bool, cut);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("cells.pdf"));
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QRectF area(0, 0, writer.width(), writer.height());
    // The text's cell is 60 mm wide; a word at 10 points beside it is the measure of its size.
    PrintGrid grid(&painter, area, QVector<double> { 6000.0 / writer.widthMM(), 30 }, noEdges);
    // One row of a twentieth of the page height holds both cells.
    grid.nextRow(area.height() / 20);
    QFont font = painter.font();
    font.setPointSize(points);
    painter.setFont(font);
    grid.drawCell(text, Qt::AlignLeft | Qt::AlignVCenter, 1, 1, noEdges, QBrush(), nullptr,
        legible ? PrintGrid::TextFit::Legible : PrintGrid::TextFit::Whole);
    font.setPointSize(10);
    painter.setFont(font);
    grid.drawCell(QStringLiteral("Bezug"), Qt::AlignLeft | Qt::AlignVCenter, 1, 1, noEdges);
    // drawCell must leave the painter's font at the 10 points set before the call.
    QCOMPARE(painter.font().pointSize(), 10);
    painter.end();

    const QVector<PdfWord> words = pdfWords(file, 1);
    const auto reference
        = std::find_if(words.cbegin(), words.cend(), [](const PdfWord &w) { return w.text == QLatin1String("Bezug"); });
    QVERIFY(reference != words.cend());
    const QVector<PdfWord> cell = wordsBefore(words, QStringLiteral("Bezug"));
    QVERIFY(!cell.isEmpty());
    // Lists the cell's words whose size, measured against the 10-point reference word, falls
    // outside the row's bounds.
    const QStringList outside = pdfWordsSizedOutside(cell, *reference, 10, minPoints, maxPoints);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
    QString shown = pdfWordsText(cell);
    // 0x2026 is the horizontal ellipsis character; its presence shows the text was cut.
    QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
    if (cut) {
        // The start of the text stays readable, up to the ellipsis at the cell's end.
        shown.chop(1);
        QVERIFY2(shown.size() > 20 && text.startsWith(shown), qPrintable(shown));
    } else {
        // Whitespace is simplified because the words are read back one by one and the repeated
        // long text ends in a space.
        QCOMPARE(shown, text.simplified());
    }
}

ZELMO_TEST_MAIN(TestPrintGrid)
#include "tst_PrintGrid.moc"
