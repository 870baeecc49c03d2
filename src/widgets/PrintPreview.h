#ifndef PRINTPREVIEW_H
#define PRINTPREVIEW_H

#include <QDialog>

#include <memory>

class PrinterDialog;
class QAction;
class QActionGroup;
class QComboBox;
class QImage;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;

/**
 * The print preview window. It paints nothing itself: whenever it needs the
 * pages it emits paintRequested(printer), and its owner paints every page on
 * that printer (QPrinter::newPage between pages). The user pages and zooms
 * through them, prints them on a printer of his choice, writes them to a PDF
 * file or writes all pages stacked into one picture file (JPEG, PNG, BMP).
 *
 * Owners create it on the stack, connect paintRequested and run exec().
 */
class PrintPreview : public QDialog
{
    Q_OBJECT

public:
    explicit PrintPreview(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PrintPreview() override;

    /** The printer the pages are laid out for and printed on. */
    QPrinter *printer() const { return m_printer; }

    /** The dialog's size on a screen of the available size: 90 % of it, at most 800 x 1200. */
    static QSize sizeForScreen(const QSize &available);

signals:
    /** The receiver paints every page on printer. */
    void paintRequested(QPrinter *printer);

public slots:
    void previewChanged();
    void pageNumEdited();
    void navigate(QAction *action);
    void fit(QAction *action);
    void zoomIn();
    void zoomOut();
    void zoomFactorChanged();
    void selectPrinter();
    void pdf();
    void print();
    void picture();

private:
    void buildDialog();
    void buildFileActions(QToolBar *toolBar);
    void buildNavigation(QToolBar *toolBar);
    void buildZoom(QToolBar *toolBar);
    void buildFit(QToolBar *toolBar);
    void refreshNavigation();
    void refreshPageCount();
    void refreshZoomText();
    void uncheckFit();
    /** Records the owner's pages and stacks them into one image; false with a reason when it cannot. */
    bool stackedPages(const QByteArray &format, QImage *image, QString *reason);

    bool m_ownsPrinter = true;
    QPrinter *m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    std::unique_ptr<PrinterDialog> m_printerDialog;
    QLineEdit *m_pageNumEdit = nullptr;
    QIntValidator *m_pageValidator = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QComboBox *m_zoomCombo = nullptr;
    QActionGroup *m_navigationGroup = nullptr;
    QAction *m_nextAction = nullptr;
    QAction *m_previousAction = nullptr;
    QActionGroup *m_fitGroup = nullptr;
    QAction *m_fitWidthAction = nullptr;
    QAction *m_fitPageAction = nullptr;
    QActionGroup *m_zoomGroup = nullptr;
    QAction *m_zoomInAction = nullptr;
    QAction *m_zoomOutAction = nullptr;
};

#endif
