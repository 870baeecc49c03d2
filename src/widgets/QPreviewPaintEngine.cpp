/*
 * Records a printer's pages as in-memory QPictures for a preview. begin() starts a run with the
 * picture of page 1, newPage() appends the next picture, and end() closes the last recording but
 * keeps the pages for recordedPages(); abort() drops them as well. Every drawing call and state
 * update goes to the engine of the current page's QPainter, and is dropped while no page is open.
 * Print properties and device metrics come from the bound print engine, or are answered empty and
 * 0 without one.
 */
#include "widgets/QPreviewPaintEngine.h"

#include "widgets/WidgetsLog.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

// Every feature but object-bounding gradients is claimed, so QPainter converts those gradients
// itself before they reach this engine and the pictures.
QPreviewPaintEngine::QPreviewPaintEngine()
    : QPaintEngine(QPaintEngine::PaintEngineFeatures(QPaintEngine::AllFeatures)
        & ~QPaintEngine::PaintEngineFeatures(QPaintEngine::ObjectBoundingModeGradients))
{ }

QPreviewPaintEngine::~QPreviewPaintEngine()
{
    // The page painter goes first because it still refers to its picture as its device.
    delete m_pagePainter;
    clearPages();
}

bool QPreviewPaintEngine::begin(QPaintDevice *)
{
    // A painter left over from a run that was never ended is closed before its pictures are
    // deleted.
    delete m_pagePainter;
    m_pagePainter = nullptr;
    clearPages();
    startPicture();
    m_state = QPrinter::Active;
    qCDebug(zelmoWidgets, "QPreviewPaintEngine::begin");
    return true;
}

bool QPreviewPaintEngine::end()
{
    qCDebug(zelmoWidgets, "QPreviewPaintEngine::end %d picturs/pages present", int(m_pages.size()));
    delete m_pagePainter; // ends the last page's recording
    m_pagePainter = nullptr;
    // Cleared so that drawing after end() is dropped instead of reaching the engine of a deleted
    // painter.
    m_pageEngine = nullptr;
    m_state = QPrinter::Idle;
    return true;
}

bool QPreviewPaintEngine::newPage()
{
    if (m_state != QPrinter::Active)
        return false;
    // The old page's painter is deleted only once the new picture is current; deleting it ends the
    // old picture's recording.
    QPainter *previous = m_pagePainter;
    startPicture();
    delete previous;
    return true;
}

bool QPreviewPaintEngine::abort()
{
    end();
    clearPages();
    m_state = QPrinter::Aborted;
    return true;
}

void QPreviewPaintEngine::startPicture()
{
    auto *picture = new QPicture;
    m_pages.append(picture);
    m_pagePainter = new QPainter(picture);
    m_pageEngine = m_pagePainter->paintEngine();

    // Later changes of the printer's painter reach the picture through
    // updateState; what was set before this page must be recorded here, or a
    // second page would lose the pen, font or transform the owner set on the first.
    const QPainter *source = painter();
    // Without an active printer painter, the new page starts with a default painter state.
    if (!source || !source->isActive())
        return;
    m_pagePainter->setRenderHints(source->renderHints());
    m_pagePainter->setCompositionMode(source->compositionMode());
    m_pagePainter->setLayoutDirection(source->layoutDirection());
    m_pagePainter->setFont(source->font());
    m_pagePainter->setPen(source->pen());
    m_pagePainter->setBrush(source->brush());
    m_pagePainter->setBrushOrigin(source->brushOrigin());
    m_pagePainter->setBackground(source->background());
    m_pagePainter->setBackgroundMode(source->backgroundMode());
    m_pagePainter->setOpacity(source->opacity());
    m_pagePainter->setWorldTransform(source->worldTransform());
    if (source->hasClipping())
        m_pagePainter->setClipPath(source->clipPath());
    // The page painter never draws itself: hand its state to the picture now.
    m_pageEngine->syncState();
}

void QPreviewPaintEngine::clearPages()
{
    qDeleteAll(m_pages);
    m_pages.clear();
}

void QPreviewPaintEngine::updateState(const QPaintEngineState &state)
{
    if (m_pageEngine)
        m_pageEngine->updateState(state);
}

void QPreviewPaintEngine::drawPath(const QPainterPath &path)
{
    if (m_pageEngine)
        m_pageEngine->drawPath(path);
}

void QPreviewPaintEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    if (m_pageEngine)
        m_pageEngine->drawPolygon(points, pointCount, mode);
}

void QPreviewPaintEngine::drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source)
{
    if (m_pageEngine)
        m_pageEngine->drawPixmap(rect, pixmap, source);
}

void QPreviewPaintEngine::drawTextItem(const QPointF &point, const QTextItem &textItem)
{
    if (m_pageEngine)
        m_pageEngine->drawTextItem(point, textItem);
}

void QPreviewPaintEngine::drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset)
{
    if (m_pageEngine)
        m_pageEngine->drawTiledPixmap(rect, pixmap, offset);
}

void QPreviewPaintEngine::setProperty(PrintEnginePropertyKey key, const QVariant &value)
{
    // Without a bound print engine, a property that is set is dropped and reads back as an invalid
    // QVariant; every metric is then 0.
    if (m_printEngine)
        m_printEngine->setProperty(key, value);
}

QVariant QPreviewPaintEngine::property(PrintEnginePropertyKey key) const
{
    return m_printEngine ? m_printEngine->property(key) : QVariant();
}

int QPreviewPaintEngine::metric(QPaintDevice::PaintDeviceMetric metric) const
{
    return m_printEngine ? m_printEngine->metric(metric) : 0;
}
