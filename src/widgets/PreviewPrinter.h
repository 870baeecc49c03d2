#ifndef PREVIEWPRINTER_H
#define PREVIEWPRINTER_H

#include <QList>
#include <QPrinter>

#include <memory>

class QPicture;
class QPreviewPaintEngine;

/**
 * A printer that records instead of printing. Its owner paints on it exactly
 * as on a real printer (a QPainter on it, newPage() between pages, page size
 * and resolution read from it); every page ends up as an in-memory picture.
 * Page settings and metrics are those of a screen-resolution QPrinter.
 */
class PreviewPrinter : public QPrinter
{
public:
    PreviewPrinter();
    ~PreviewPrinter() override;
    Q_DISABLE_COPY(PreviewPrinter)

    QPaintEngine *paintEngine() const override;
    /** Starts the next page's picture; false when no painter is open on the printer. */
    bool newPage() override;

    /** The pictures of the last run, one per page; they live as long as the printer. */
    const QList<QPicture *> &recordedPages() const;
    /** The recording engine, also the print engine of a run (its state, abort). */
    QPreviewPaintEngine *recordingEngine() const { return m_engine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPreviewPaintEngine> m_engine;
};

#endif
