/*
 * Records pages by routing painting, page breaks and metrics through a QPreviewPaintEngine the
 * printer owns. The constructor links that engine to the QPrinter's own print engine before any
 * painter can open.
 */
#include "widgets/PreviewPrinter.h"

#include "widgets/QPreviewPaintEngine.h"

PreviewPrinter::PreviewPrinter()
    : QPrinter(QPrinter::ScreenResolution), m_engine(std::make_unique<QPreviewPaintEngine>())
{
    m_engine->setPrinterEngine(printEngine());
}

PreviewPrinter::~PreviewPrinter() = default;

QPaintEngine *PreviewPrinter::paintEngine() const
{
    return m_engine.get();
}

bool PreviewPrinter::newPage()
{
    return m_engine->newPage();
}

const QList<QPicture *> &PreviewPrinter::recordedPages() const
{
    return m_engine->recordedPages();
}

int PreviewPrinter::metric(PaintDeviceMetric metric) const
{
    return m_engine->metric(metric);
}
