#ifndef QPREVIEWPAINTENGINE_H
#define QPREVIEWPAINTENGINE_H

#include <QList>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>

class QPainter;
class QPicture;

/**
 * A paint and print engine that records instead of printing: every page of a
 * run becomes an in-memory QPicture. Drawing calls and state changes of the
 * printer's painter go to the painter engine of the current page's picture;
 * page and paper properties and the device metrics come from the bound print
 * engine, so the pages are laid out exactly as for that printer.
 */
class QPreviewPaintEngine : public QPaintEngine, public QPrintEngine
{
public:
    QPreviewPaintEngine();
    ~QPreviewPaintEngine() override;
    Q_DISABLE_COPY(QPreviewPaintEngine)

    /** The print engine that answers properties and metrics; not owned. */
    void setPrinterEngine(QPrintEngine *engine) { m_printEngine = engine; }

    /** Starts a run: the pages of an earlier run are dropped and page 1 is recorded. */
    bool begin(QPaintDevice *device) override;
    /** Ends the run; the recorded pages stay. */
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    using QPaintEngine::drawPolygon;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override;
    void drawTextItem(const QPointF &point, const QTextItem &textItem) override;
    void drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset) override;
    Type type() const override { return QPaintEngine::Picture; }

    void setProperty(PrintEnginePropertyKey key, const QVariant &value) override;
    QVariant property(PrintEnginePropertyKey key) const override;
    /** Starts the next page's picture; false outside a run. */
    bool newPage() override;
    /** Ends the run and drops every recorded page. */
    bool abort() override;
    int metric(QPaintDevice::PaintDeviceMetric metric) const override;
    QPrinter::PrinterState printerState() const override { return m_state; }

    /** One picture per page, in page order; owned by the engine. */
    const QList<QPicture *> &recordedPages() const { return m_pages; }

private:
    /** Appends a new page picture and makes it the one recorded into. */
    void startPicture();
    void clearPages();

    QList<QPicture *> m_pages;
    QPaintEngine *m_pageEngine = nullptr;
    QPainter *m_pagePainter = nullptr;
    QPrinter::PrinterState m_state = QPrinter::Idle;
    QPrintEngine *m_printEngine = nullptr;
};

#endif
