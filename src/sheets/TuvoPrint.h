#ifndef TUVOPRINT_H
#define TUVOPRINT_H

#include <QObject>
#include <QRect>
#include <QRectF>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;

/**
 * The print base of the older printed forms: it keeps the painter and the
 * printer of a print run, starts each page and works out the rectangle a page
 * may be drawn in. Handed a painter that is not painting yet, the first page
 * asks for a printer through the print dialog and prints there.
 *
 * A run is one painter and one page counter that belongs to the caller; every
 * page operation advances the counter by one, and a counter of 0 never starts
 * a new physical page.
 */
class TuvoPrint : public QObject
{
public:
    TuvoPrint();
    ~TuvoPrint() override;
    Q_DISABLE_COPY(TuvoPrint)

    /** Prints one page on the painter (not owned). */
    virtual void print(QPainter *painter, int *page);
    /** Prints one page on a paged device (printer or PDF writer) with a painter of its own. */
    virtual void printOnDevice(QPaintDevice *device, int *page);
    /** Paints one page into the rectangle; the base draws the rectangle's outline. */
    virtual void drawPage(const QRect &rect);

    /**
     * Starts the next page on the painter's device and stores the rectangle
     * to draw in into rect: the 5 mm rectangle on a printer, fixed millimetre
     * margins with two edge marks on any other device. A painter without a
     * device gets a printer chosen in the print dialog, portrait when rect is
     * narrower than tall, else landscape. False when that dialog is cancelled.
     */
    bool newPage(int *page, QRect *rect);

protected:
    /** Ends painting on the painter and deletes the printer that newPage created. */
    void endOwnPrinter();

    /** The painter drawPage paints with. */
    QPainter *m_currentPainter = nullptr;
    /** The printer was created by newPage and is released here. */
    bool m_ownsPrinter = false;
    /** The painter handed to print; never owned. */
    QPainter *m_painter = nullptr;
    /** The painter's printer, or the one newPage created. */
    QPrinter *m_printer = nullptr;

private:
    bool startPrinterPage(QPrinter *printer, int *page, QRect *rect);
    void startOtherPage(QPaintDevice *device, int *page, QRect *rect);
};

/**
 * The drawing rectangle of a paged device that keeps at least 5 mm from
 * every paper edge, in device pixels, in the painter's coordinates (whose
 * origin is the corner of the printable area).
 */
QRect pageRectWithMinimumMargin(QPagedPaintDevice *device);

/**
 * The drawing rectangle of a printer that keeps at least a quarter inch from
 * every paper edge, in device pixels, in the painter's coordinates: the page
 * rectangle of the competitor sheet forms.
 */
QRectF printerPageRect(QPrinter *printer);

#endif
