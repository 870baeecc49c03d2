/*
 * Starts the pages of a print run and works out where each page may be drawn. print keeps the
 * caller's painter and calls newPage, which picks one of three paths: a painter on a QPrinter
 * keeps that printer, a painter on any other device gets millimetre margins and edge marks, and a
 * painter that is not active yet gets a printer chosen in the print dialog, which this object owns
 * until print ends it. printOnDevice instead paints with a painter of its own. drawPage paints
 * through m_currentPainter, so newPage or printOnDevice must set it first. The two free functions
 * derive margin-checked page rectangles from a device's page layout.
 */
#include "sheets/TuvoPrint.h"

#include "sheets/SheetsLog.h"
#include "widgets/PrinterDialog.h"

#include <QDebug>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerInch = 25.4;
/** 5 mm in points. */
constexpr double kMinimumMarginPoints = 5.0 / kMillimetresPerInch * kPointsPerInch;
// A quarter inch: the least distance printerPageRect keeps from every paper edge.
constexpr double kMinimumMarginInches = 0.25;

// Smooths lines, text and scaled pixmaps; print applies it to a painter that is already active,
// newPage to the painter it begins on its own printer.
void setPrintHints(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

/** Whether the counter starts a new physical page: not for the first, nor below the first page of a range. */
bool startsPhysicalPage(const QPrinter *printer, int page)
{
    // QPrinter::fromPage is 0 when no range is chosen, so then every counter above 0 starts a
    // page; with fromPage 3, counters 1 and 2 do not and counter 3 onward do.
    return page > 0 && page >= printer->fromPage();
}

} // namespace

TuvoPrint::TuvoPrint() = default;

TuvoPrint::~TuvoPrint()
{
    // Only a printer this object created is ended and deleted; a printer belonging to the caller's
    // painter is left alone.
    if (m_ownsPrinter)
        endOwnPrinter();
}

// The painter is ended before the printer is deleted, so it never refers to a freed device;
// clearing the pointer and the flag leaves the object ready for another run.
void TuvoPrint::endOwnPrinter()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    delete m_printer;
    m_printer = nullptr;
    m_ownsPrinter = false;
}

void TuvoPrint::print(QPainter *painter, int *page)
{
    m_painter = painter;
    // A painter that is not painting yet takes its hints once newPage opened it.
    if (painter && painter->isActive())
        setPrintHints(painter);
    // Empty (right -1, bottom -1): a printer chosen for it is landscape.
    QRect rect(0, 0, 0, 0);
    // drawPage runs only when newPage produced a rectangle; with no painter, a cancelled dialog or
    // a printer that cannot be begun, nothing is drawn, but the counter still moved.
    if (newPage(page, &rect))
        drawPage(rect);
    // A printer made by newPage lasts one call: it is ended and deleted here, so the next print
    // with the then inactive painter opens the print dialog again.
    if (m_ownsPrinter)
        endOwnPrinter();
}

// The painter lives only for this call; m_currentPainter points at it so drawPage paints on it,
// and is cleared before the painter goes out of scope.
void TuvoPrint::printOnDevice(QPaintDevice *device, int *page)
{
    QPainter painter(device);
    m_currentPainter = &painter;
    // Only a printer has physical pages to advance; with counter 0 the page the painter opened is
    // drawn on.
    if (auto *printer = dynamic_cast<QPrinter *>(device)) {
        if (startsPhysicalPage(printer, *page))
            printer->newPage();
    }
    // A paged device (printer or PDF writer) gets the margin-checked rectangle, any other device
    // its full size in pixels.
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(device))
        drawPage(pageRectWithMinimumMargin(paged));
    else
        drawPage(QRect(0, 0, device->width(), device->height()));
    ++*page;
    painter.end();
    m_currentPainter = nullptr;
}

void TuvoPrint::drawPage(const QRect &rect)
{
    // Without a current painter, that is before newPage or after printOnDevice, nothing is drawn.
    if (m_currentPainter)
        m_currentPainter->drawRect(rect);
}

bool TuvoPrint::newPage(int *page, QRect *rect)
{
    // QPainter::device is null while the painter is not active, which sends a painter that has not
    // begun down the dialog path below.
    QPaintDevice *device = m_painter ? m_painter->device() : nullptr;
    QPaintEngine *engine = m_painter ? m_painter->paintEngine() : nullptr;
    qCDebug(zelmoSheets, "TuvoPrint::newPage( page=%d device=%p PaintEngine=%p type=%d)", *page,
        static_cast<void *>(device), static_cast<void *>(engine), engine ? int(engine->type()) : -1);
    // drawPage paints with the caller's painter from here on, whichever path follows.
    m_currentPainter = m_painter;
    if (!m_painter) {
        // Without a painter the page is still counted, so the caller's counter stays in step, but
        // nothing is drawn.
        ++*page;
        return false;
    }

    if (device) {
        if (auto *printer = dynamic_cast<QPrinter *>(device))
            return startPrinterPage(printer, page, rect);
        // Any device that is not a QPrinter, such as a widget, gets fixed millimetre margins
        // instead of the page layout's.
        startOtherPage(device, page, rect);
        return true;
    }

    qCDebug(zelmoSheets, "creating PDF- device");
    // Marks the printer as this object's, so print and the destructor end and delete it.
    m_ownsPrinter = true;
    m_printer = new QPrinter(QPrinter::HighResolution);
    {
        // The dialog lives in its own block, so it is destroyed before the printer it refers to is
        // deleted on the failure path.
        QPrintDialog dialog(m_printer);
        if (PrinterDialog::runPrintDialog(dialog) == QDialog::Accepted) {
            // right and bottom are one less than left plus width and top plus height: QRect(0, 0,
            // 600, 800) gives 599 < 799, portrait; a square or empty rect gives landscape.
            const bool portrait = rect->right() - rect->left() < rect->bottom() - rect->top();
            m_printer->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
            // begin can fail even after the dialog was accepted; the printer is then dropped as if
            // the dialog had been cancelled.
            if (m_painter->begin(m_printer)) {
                setPrintHints(m_painter);
                *page = 0;
                // The counter restarts at 0, so the first page on the new printer is drawn without
                // a call to QPrinter::newPage.
                return startPrinterPage(m_printer, page, rect);
            }
            qCDebug(zelmoSheets, "TuvoPrint::newPage: cannot paint on the chosen printer");
        } else {
            qCDebug(zelmoSheets, "unable to setup the printer");
        }
    }
    // Failure path: the printer is deleted, ownership cleared and the page counted, as when there
    // is no painter.
    delete m_printer;
    m_printer = nullptr;
    m_ownsPrinter = false;
    ++*page;
    return false;
}

bool TuvoPrint::startPrinterPage(QPrinter *printer, int *page, QRect *rect)
{
    // A printer of the caller's painter stays the caller's.
    if (printer != m_printer || !m_ownsPrinter) {
        m_printer = printer;
        m_ownsPrinter = false;
    }
    if (startsPhysicalPage(printer, *page))
        printer->newPage(); // a failed page is drawn anyway: there is nobody to tell
    *rect = pageRectWithMinimumMargin(printer);
    // Every start counts one page, so the next call on the same printer advances to a new physical
    // page.
    ++*page;
    return true;
}

void TuvoPrint::startOtherPage(QPaintDevice *device, int *page, QRect *rect)
{
    if (m_ownsPrinter)
        endOwnPrinter();
    m_printer = nullptr;
    m_ownsPrinter = false;

    const int width = device->width();
    const int height = device->height();
    // Logical DPI over 25.4 gives pixels per millimetre: at 96 dpi about 3.78, so 9 mm is
    // int(34.02) = 34 pixels.
    const double dpmmX = device->logicalDpiX() / kMillimetresPerInch;
    const double dpmmY = device->logicalDpiY() / kMillimetresPerInch;
    const auto mmX = [dpmmX](int mm) { return int(mm * dpmmX); };
    const auto mmY = [dpmmY](int mm) { return int(mm * dpmmY); };

    // Portrait pages keep a wider bottom margin, landscape pages a wider left one (for binding).
    if (height > width)
        *rect = QRect(mmX(9), mmY(9), width - mmX(18), height - mmY(23));
    else
        *rect = QRect(mmX(14), mmY(9), width - mmX(23), height - mmY(18));

    // Marks of the paper's top and bottom edge, for cutting a picture or image to size.
    QPen pen = m_painter->pen();
    // The marks use three times the pen's width, at least 3 pixels, dash-dotted, on a copy of the
    // painter's pen.
    pen.setWidth(std::max(pen.width() * 3, 3));
    pen.setStyle(Qt::DashDotLine);
    m_painter->setPen(pen);
    // rect->top() is mmY(9), so this one-pixel stub sits at y 0, the paper's top edge, at its left
    // end.
    m_painter->drawLine(0, rect->top() - mmY(9), 1, rect->top() - mmY(9));
    // In portrait the rectangle ends about mmY(14) above the paper's bottom, so this line lies on
    // about its last pixel row and runs from the left edge to about the right edge.
    m_painter->drawLine(0, rect->bottom() + mmY(14), rect->right() + mmX(9), rect->bottom() + mmY(14));
    // The form drawn afterwards gets a solid pen again, at a third of the marks' width.
    pen.setWidth(pen.width() / 3);
    pen.setStyle(Qt::SolidLine);
    m_painter->setPen(pen);

    qCDebug(zelmoSheets, "VIEWPORT: margin= %d / %d   size=%d / %d dpmi: %f / %f", rect->left(), rect->top(),
        rect->width(), rect->height(), dpmmX, dpmmY);
    // Counted like a printer page, so both device paths advance the counter by one.
    ++*page;
}

QRect pageRectWithMinimumMargin(QPagedPaintDevice *device)
{
    // Each edge's margin, in points, is the distance between the paper's full rectangle and the
    // layout's paintable rectangle.
    const QPageLayout layout = device->pageLayout();
    const QRectF full = layout.fullRectPoints();
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const double left = paint.left() - full.left();
    const double top = paint.top() - full.top();
    const double right = full.right() - paint.right();
    const double bottom = full.bottom() - paint.bottom();
    // Each margin is raised to at least 5 mm, about 14.17 points; margins already wider stay as
    // they are.
    const double raisedLeft = std::max(left, kMinimumMarginPoints);
    const double raisedTop = std::max(top, kMinimumMarginPoints);
    const double raisedRight = std::max(right, kMinimumMarginPoints);
    const double raisedBottom = std::max(bottom, kMinimumMarginPoints);

    // The horizontal DPI converts both directions.
    const double dpi = device->logicalDpiX();
    const auto pixels = [dpi](double points) { return int(points / kPointsPerInch * dpi); };
    // The origin is the printable corner, so the offset is only the margin added beyond the
    // device's own: a 10-point left margin gives 4.17 points, at 600 dpi int(34.8) = 34 pixels.
    return QRect(pixels(raisedLeft - left), pixels(raisedTop - top), pixels(full.width() - raisedLeft - raisedRight),
        pixels(full.height() - raisedTop - raisedBottom));
}

QRectF printerPageRect(QPrinter *printer)
{
    const QPageLayout layout = printer->pageLayout();
    QSizeF pageSize = layout.pageSize().size(QPageSize::Inch);
    const QRectF paintable = layout.paintRect(QPageLayout::Inch);
    // Dots per inch, which turns the inch margins below into device pixels.
    const int resolution = printer->resolution();
    // In the painter's coordinates, whose origin is the corner of the printable
    // area: a margin of a quarter inch or more needs no shift at all.
    QRectF result(QPointF(0, 0), QSizeF(layout.paintRectPixels(resolution).size()));

    // The page size is always given upright.
    if (paintable.width() > paintable.height() && pageSize.height() > pageSize.width())
        pageSize.transpose();

    // The right margin is what the paper leaves past the paintable area: 8.27 in wide with left
    // 0.17 and width 7.93 leaves 0.17 in, so the missing 0.08 in, 48 pixels at 600 dpi, comes off
    // the width.
    const double rightMargin = pageSize.width() - (paintable.left() + paintable.width());
    if (rightMargin < kMinimumMarginInches)
        result.setWidth(result.width() - (kMinimumMarginInches - rightMargin) * resolution);
    // A left margin short of a quarter inch moves the rectangle right by the shortfall and narrows
    // it by the same amount, so its right edge stays put.
    if (paintable.left() < kMinimumMarginInches) {
        const double shift = (kMinimumMarginInches - paintable.left()) * resolution;
        result.moveLeft(shift);
        result.setWidth(result.width() - shift);
    }
    // Same for the bottom as for the right: the missing part of a quarter inch comes off the
    // height.
    const double bottomMargin = pageSize.height() - (paintable.top() + paintable.height());
    if (bottomMargin < kMinimumMarginInches)
        result.setHeight(result.height() - (kMinimumMarginInches - bottomMargin) * resolution);
    // Same for the top as for the left: the rectangle moves down and loses that height, keeping
    // its bottom edge.
    if (paintable.top() < kMinimumMarginInches) {
        const double shift = (kMinimumMarginInches - paintable.top()) * resolution;
        result.moveTop(shift);
        result.setHeight(result.height() - shift);
    }

    qCDebug(zelmoSheets) << "printPreview" << result << "paintable" << paintable << "page"
                         << QRectF(QPointF(0, 0), pageSize);
    return result;
}
