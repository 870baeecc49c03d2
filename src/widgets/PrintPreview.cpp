/*
 * Builds a print preview dialog around a QPrintPreviewWidget showing an A4, high-resolution
 * printer. The owner draws pages in answer to paintRequested, which the dialog emits for the
 * preview, for printing, for PDF export and for picture export. Tool bar actions page through the
 * preview, zoom in steps or to a typed percentage, and fit the width or the page. previewChanged
 * keeps the page number, page count, page validator and zoom text in step. A PDF is printed into a
 * temporary file beside its target, and a picture stacks every recorded page into one image. Both
 * are then written whole through DurableFile.
 */
#include "widgets/PrintPreview.h"

#include "db/BaseText.h"
#include "db/DurableFile.h"
#include "db/MessageSeam.h"
#include "widgets/ChooserSeam.h"
#include "widgets/IconTable.h"
#include "widgets/PreviewPrinter.h"
#include "widgets/PrinterDialog.h"
#include "widgets/ZoomFactorValidator.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

namespace {

// Numbers of the tool bar's pictures in the program's icon table.
constexpr int kPrintIcon = 26;
constexpr int kPdfIcon = 51;
constexpr int kPictureIcon = 53;
constexpr int kNextIcon = 37;
constexpr int kPreviousIcon = 38;
constexpr int kZoomInIcon = 39;
constexpr int kZoomOutIcon = 40;
constexpr int kFitPageIcon = 41;
constexpr int kFitWidthIcon = 42;
constexpr int kPrintText = 77;
constexpr int kPreviewTitleText = 79;

// QPrintPreviewWidget multiplies its factor by the step on zoom in and divides on zoom out: 100%
// becomes 110%, then 121%.
constexpr double kZoomStep = 1.1;
// These bounds are percents, as typed in the zoom box. zoomFactorChanged divides by 100, so the
// preview's factor stays between 0.01 and 10.
constexpr double kMinimumZoom = 1;
constexpr double kMaximumZoom = 1000;
// JPEG stores its height in 16 bits; libjpeg refuses more than 65 500 rows.
constexpr qint64 kJpegMaximumSide = 65500;

/** The picture format Qt writes for a file name, from its suffix. */
QByteArray formatOf(const QString &fileName)
{
    // The suffix is what follows the last dot: "Pages.PNG" and "a.old.png" both give "png".
    return QFileInfo(fileName).suffix().toLower().toLatin1();
}

bool isJpeg(const QByteArray &format)
{
    return format == "jpg" || format == "jpeg";
}

} // namespace

PrintPreview::PrintPreview(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_printer(new QPrinter(QPrinter::HighResolution))
{
    buildDialog();
}

PrintPreview::~PrintPreview()
{
    // Closing a dialog that is still shown takes the focus from its line
    // edits, which would report a finished edit to the half-destroyed dialog.
    disconnect(m_pageNumEdit, nullptr, this, nullptr);
    disconnect(m_zoomCombo->lineEdit(), nullptr, this, nullptr);
    disconnect(m_zoomCombo, nullptr, this, nullptr);
    // The printer dialog and the page view refer to the printer: both go first.
    m_printerDialog.reset();
    delete m_preview;
    // The preview widget that painted on this printer is already deleted above, so nothing refers
    // to the printer when it goes.
    if (m_ownsPrinter)
        delete m_printer;
}

QSize PrintPreview::sizeForScreen(const QSize &available)
{
    // For example, an available 1920×1040 gives 1728×936, which is capped to 800×936. Heights
    // reach the 1200 cap only on screens taller than about 1333 pixels.
    const int width = int(available.width() * 0.9);
    const int height = int(available.height() * 0.9);
    return QSize(qMin(width, 800), qMin(height, 1200));
}

void PrintPreview::buildDialog()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(baseText(kPreviewTitleText));

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setFloatable(false);
    toolBar->setMovable(false);
    toolBar->setOrientation(Qt::Horizontal);
    buildFileActions(toolBar);
    toolBar->addSeparator();
    buildNavigation(toolBar);
    toolBar->addSeparator();
    buildZoom(toolBar);
    toolBar->addSeparator();
    buildFit(toolBar);
    layout->addWidget(toolBar);

    // Set before the preview widget is made on the printer, so its first layout already uses A4
    // with margins.
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setFullPage(false);

    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("preview"));
    // This is a signal-to-signal connection: whoever listens to the dialog paints into whatever
    // printer the preview hands over.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &PrintPreview::paintRequested);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &PrintPreview::previewChanged);
    layout->addWidget(m_preview);

    // Without a primary screen the dialog keeps its default size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(sizeForScreen(screen->availableGeometry().size()));

    // Starts in fit-to-width mode through the same slot the action group uses. fit treats any
    // action other than fit-page as fit-width.
    fit(m_fitWidthAction);
    m_fitWidthAction->setChecked(true);
}

void PrintPreview::buildFileActions(QToolBar *toolBar)
{
    QAction *printAction = toolBar->addAction(getIcon(kPrintIcon), baseText(kPrintText));
    printAction->setObjectName(QStringLiteral("printAction"));
    connect(printAction, &QAction::triggered, this, &PrintPreview::selectPrinter);
    QAction *pdfAction = toolBar->addAction(getIcon(kPdfIcon), tr("PDF"));
    pdfAction->setObjectName(QStringLiteral("pdfAction"));
    connect(pdfAction, &QAction::triggered, this, &PrintPreview::pdf);
    QAction *pictureAction = toolBar->addAction(getIcon(kPictureIcon), tr("Picture"));
    pictureAction->setObjectName(QStringLiteral("pictureAction"));
    connect(pictureAction, &QAction::triggered, this, &PrintPreview::picture);
}

void PrintPreview::buildNavigation(QToolBar *toolBar)
{
    m_navigationGroup = new QActionGroup(this);
    // The group is not exclusive because previous and next are plain buttons. navigate tells them
    // apart by pointer.
    m_navigationGroup->setExclusive(false);
    m_previousAction = m_navigationGroup->addAction(getIcon(kPreviousIcon), tr("Previous page"));
    m_previousAction->setObjectName(QStringLiteral("previousPageAction"));
    m_nextAction = m_navigationGroup->addAction(getIcon(kNextIcon), tr("Next page"));
    m_nextAction->setObjectName(QStringLiteral("nextPageAction"));
    toolBar->addAction(m_previousAction);
    toolBar->addAction(m_nextAction);
    connect(m_navigationGroup, &QActionGroup::triggered, this, &PrintPreview::navigate);

    m_pageNumEdit = new QLineEdit(toolBar);
    m_pageNumEdit->setObjectName(QStringLiteral("pageNumEdit"));
    m_pageNumEdit->setAlignment(Qt::AlignRight);
    m_pageNumEdit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    toolBar->addWidget(m_pageNumEdit);
    // editingFinished also fires when the edit loses focus, which is why the destructor cuts this
    // connection before anything else.
    connect(m_pageNumEdit, &QLineEdit::editingFinished, this, &PrintPreview::pageNumEdited);
    m_pageCountLabel = new QLabel(toolBar);
    m_pageCountLabel->setObjectName(QStringLiteral("pageCountLabel"));
    toolBar->addWidget(m_pageCountLabel);
}

void PrintPreview::buildZoom(QToolBar *toolBar)
{
    m_zoomGroup = new QActionGroup(this);
    m_zoomOutAction = m_zoomGroup->addAction(getIcon(kZoomOutIcon), tr("Zoom out"));
    m_zoomOutAction->setObjectName(QStringLiteral("zoomOutAction"));
    m_zoomInAction = m_zoomGroup->addAction(getIcon(kZoomInIcon), tr("Zoom in"));
    m_zoomInAction->setObjectName(QStringLiteral("zoomInAction"));
    toolBar->addAction(m_zoomOutAction);
    toolBar->addAction(m_zoomInAction);
    connect(m_zoomOutAction, &QAction::triggered, this, &PrintPreview::zoomOut);
    connect(m_zoomInAction, &QAction::triggered, this, &PrintPreview::zoomIn);

    m_zoomCombo = new QComboBox(toolBar);
    m_zoomCombo->setObjectName(QStringLiteral("zoomCombo"));
    m_zoomCombo->setEditable(true);
    // The minimum length leaves room for seven characters, the length of the widest value
    // "1000.0%".
    m_zoomCombo->setMinimumContentsLength(7);
    // Typed values are never added to the list, so the preset entries stay as built here.
    m_zoomCombo->setInsertPolicy(QComboBox::NoInsert);
    auto *zoomEdit = new QLineEdit(m_zoomCombo);
    zoomEdit->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    zoomEdit->setValidator(new ZoomFactorValidator(kMinimumZoom, kMaximumZoom, 1, zoomEdit));
    // The combo uses this edit in place of its own, so typed text passes the validator bounded by
    // the percent limits.
    m_zoomCombo->setLineEdit(zoomEdit);
    // Presets carry a percent sign, which zoomFactorChanged strips before parsing.
    for (int percent : { 50, 75, 90, 100, 110, 125, 150 })
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(percent));
    toolBar->addWidget(m_zoomCombo);
    connect(zoomEdit, &QLineEdit::editingFinished, this, &PrintPreview::zoomFactorChanged);
    // Picking a preset and finishing a typed value both end in zoomFactorChanged, which reads the
    // line edit's text in either case.
    connect(m_zoomCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PrintPreview::zoomFactorChanged);
}

void PrintPreview::buildFit(QToolBar *toolBar)
{
    m_fitGroup = new QActionGroup(this);
    m_fitGroup->setExclusive(true);
    m_fitWidthAction = m_fitGroup->addAction(getIcon(kFitWidthIcon), tr("Fit width"));
    m_fitWidthAction->setObjectName(QStringLiteral("fitWidthAction"));
    m_fitWidthAction->setCheckable(true);
    m_fitPageAction = m_fitGroup->addAction(getIcon(kFitPageIcon), tr("Fit page"));
    m_fitPageAction->setObjectName(QStringLiteral("fitPageAction"));
    m_fitPageAction->setCheckable(true);
    toolBar->addAction(m_fitWidthAction);
    toolBar->addAction(m_fitPageAction);
    connect(m_fitGroup, &QActionGroup::triggered, this, &PrintPreview::fit);
}

void PrintPreview::previewChanged()
{
    // The page count comes after the navigation refresh; it rebuilds the page number's validator
    // and width.
    refreshNavigation();
    refreshPageCount();
    refreshZoomText();
}

void PrintPreview::refreshNavigation()
{
    const int current = m_preview->currentPage();
    const int count = m_preview->pageCount();
    // Pages count from 1. With 3 pages and page 3 shown, next is disabled and previous enabled.
    m_nextAction->setEnabled(current < count);
    m_previousAction->setEnabled(current > 1);
    m_pageNumEdit->setText(QString::number(current));
}

void PrintPreview::refreshPageCount()
{
    const int count = m_preview->pageCount();
    m_pageCountLabel->setText(QStringLiteral("/ %1").arg(count));
    // A run of '8's as long as the count, such as "888" for 120 pages, widens the edit to fit any
    // page number of that length. The minimum and maximum widths are equal, so the edit never
    // stretches.
    const QString digits(QString::number(count).size(), QLatin1Char('8'));
    const int width = m_pageNumEdit->minimumSizeHint().width() + fontMetrics().horizontalAdvance(digits);
    m_pageNumEdit->setMinimumWidth(width);
    m_pageNumEdit->setMaximumWidth(width);
    // The edit takes the new validator before the old one is deleted, so it never keeps a freed
    // one. Page numbers outside 1 to the count are rejected.
    auto *validator = new QIntValidator(1, count, m_pageNumEdit);
    m_pageNumEdit->setValidator(validator);
    delete m_pageValidator;
    m_pageValidator = validator;
}

void PrintPreview::refreshZoomText()
{
    // The factor is a fraction, so 1.21 shows as "121.0%". asprintf always writes a dot, whatever
    // the locale, which is why zoomFactorChanged retries in C notation.
    m_zoomCombo->setEditText(QString::asprintf("%.1f%%", m_preview->zoomFactor() * 100));
}

void PrintPreview::navigate(QAction *action)
{
    const int current = m_preview->currentPage();
    if (action == m_previousAction)
        m_preview->setCurrentPage(current - 1);
    else if (action == m_nextAction)
        m_preview->setCurrentPage(current + 1);
    refreshNavigation();
}

void PrintPreview::pageNumEdited()
{
    bool ok = false;
    const int page = m_pageNumEdit->text().toInt(&ok);
    // Text that is empty or not a number leaves the current page as it was.
    if (!ok)
        return;
    m_preview->setCurrentPage(page);
    // The view announces no change for a page it was told to show.
    refreshNavigation();
}

void PrintPreview::fit(QAction *action)
{
    // Any action other than fit-page, including null, fits the width.
    if (action == m_fitPageAction) {
        m_preview->fitInView();
        m_fitPageAction->setChecked(true);
    } else {
        m_preview->fitToWidth();
        m_fitWidthAction->setChecked(true);
    }
}

void PrintPreview::uncheckFit()
{
    // An exclusive group keeps one action checked; it lets go only while open.
    m_fitGroup->setExclusive(false);
    m_fitWidthAction->setChecked(false);
    m_fitPageAction->setChecked(false);
    // Exclusivity returns at once, so a later click on either fit action checks that action alone.
    m_fitGroup->setExclusive(true);
}

void PrintPreview::zoomIn()
{
    // Zooming by hand leaves neither fit mode checked, since the page no longer fits. The preview
    // widget itself switches to its custom zoom.
    uncheckFit();
    m_preview->zoomIn(kZoomStep);
    refreshZoomText();
}

void PrintPreview::zoomOut()
{
    uncheckFit();
    m_preview->zoomOut(kZoomStep);
    refreshZoomText();
}

void PrintPreview::zoomFactorChanged()
{
    // For example, "125%" becomes "125". In a locale with a decimal comma, "12,5" parses as 12.5.
    // Text that locale rejects, such as the preview's own "121.0", is read again in C notation.
    QString text = m_zoomCombo->lineEdit()->text();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    double value = QLocale::system().toDouble(text, &ok);
    if (!ok)
        value = text.toDouble(&ok); // the text the preview itself wrote: "%.1f"
    if (!ok)
        return;
    // Clamping happens in percent: "5000" becomes 1000, a factor of 10.
    value = qBound(kMinimumZoom, value, kMaximumZoom);
    uncheckFit();
    m_preview->setZoomFactor(value / 100);
}

void PrintPreview::selectPrinter()
{
    // The printer dialog is made on first use and kept, so its settings last between prints. It
    // refers to m_printer, which is why the destructor drops it before the printer.
    if (!m_printerDialog)
        m_printerDialog = std::make_unique<PrinterDialog>(m_printer, this);
    // A result of 1 is QDialog::Accepted, so a cancelled dialog prints nothing.
    if (m_printerDialog->exec() == 1)
        print();
}

void PrintPreview::print()
{
    m_printer->setCreator(QStringLiteral("ViLo"));
    // The owner paints the whole document into the printer within this emit, so printing, or the
    // PDF, is finished when it returns.
    emit paintRequested(m_printer);
}

void PrintPreview::pdf()
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    QString name = ChooserSeam::saveFileName(
        this, QStringLiteral("Export to PDF"), m_printer->outputFileName(), QStringLiteral("*.pdf"));
    if (name.isEmpty())
        return;
    // A name without a suffix gets one: "report" becomes "report.pdf", while "report.txt" keeps
    // its suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".pdf");
    // The printer writes a file as it likes and fails without a word on a folder it cannot write: it prints
    // into a temporary of its own beside the target, which asks the folder first, and the finished pages are
    // written again, on disk with their folder before the file counts as written.
    const QFileInfo target(name);
    // For "report.pdf" the pattern is ".report.pdf.XXXXXX.pdf" in the target's folder.
    // QTemporaryFile fills in the Xs and removes the file when pages goes out of scope at the end
    // of pdf.
    QTemporaryFile pages(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.pdf").arg(target.fileName())));
    if (!pages.open()) {
        MessageSeam::inform(this, MessageBox::Warning, windowTitle(),
            tr("Die Datei <b>%1</b> konnte nicht geschrieben werden: %2")
                .arg(name.toHtmlEscaped(), pages.errorString().toHtmlEscaped()),
            Qt::RichText);
        return;
    }
    // The file is closed so the printer can open the same path itself. The temporary object still
    // removes the file later.
    pages.close();
    m_printer->setOutputFileName(pages.fileName());
    print();
    // The next choice starts at the name the user gave.
    m_printer->setOutputFileName(name);
    QFile painted(pages.fileName());
    // An unreadable or empty temporary counts as a failed print, since the printer reports nothing
    // itself.
    const QByteArray bytes = painted.open(QIODevice::ReadOnly) ? painted.readAll() : QByteArray();
    QString reason;
    if (bytes.isEmpty()) {
        MessageSeam::inform(this, MessageBox::Warning, windowTitle(),
            tr("Die Datei <b>%1</b> konnte nicht geschrieben werden.").arg(name.toHtmlEscaped()), Qt::RichText);
    } else if (!DurableFile::writeFile(name, bytes, DurableFile::Replace, &reason)) {
        MessageSeam::inform(this, MessageBox::Warning, windowTitle(),
            tr("Die Datei <b>%1</b> konnte nicht geschrieben werden: %2")
                .arg(name.toHtmlEscaped(), reason.toHtmlEscaped()),
            Qt::RichText);
    }
}

void PrintPreview::picture()
{
    FileChooserRequest request;
    request.acceptMode = QFileDialog::AcceptSave;
    request.fileMode = QFileDialog::AnyFile;
    request.caption = QStringLiteral("Export to pixmap");
    // JPEG needs Qt's image plug-in; without it the choice is not offered.
    if (QImageWriter::supportedImageFormats().contains("jpg"))
        request.nameFilters.append(QStringLiteral("JPEG ( *.jpg )"));
    request.nameFilters << QStringLiteral("PNG ( *.png )") << QStringLiteral("BMP ( *.bmp )");
    const FileChooserAnswer answer = ChooserSeam::chooseFile(request, this);
    // A cancelled choice, or an empty first name, ends without writing anything.
    if (!answer.accepted())
        return;
    QString name = answer.files.first();
    if (name.isEmpty())
        return;
    // With no suffix typed, the chosen filter's suffix is appended. From "PNG ( *.png )" the text
    // after "*." is "png )"; the ")" is removed and trimming leaves "png", so "scan" becomes
    // "scan.png".
    if (QFileInfo(name).suffix().isEmpty()) {
        const int star = answer.selectedFilter.indexOf(QLatin1String("*."));
        if (star >= 0) {
            QString suffix = answer.selectedFilter.mid(star + 2);
            // A filter listing several patterns keeps only its first: "jpg *.jpeg" is cut to "jpg
            // ".
            const int next = suffix.indexOf(QLatin1String("*."));
            if (next >= 0)
                suffix.truncate(next);
            suffix.remove(QLatin1Char(')'));
            name += QLatin1Char('.') + suffix.trimmed();
        }
    }

    QImage image;
    QString reason;
    // The format is passed on so the JPEG size limit is checked before any pixel is painted.
    if (!stackedPages(formatOf(name), &image, &reason)) {
        MessageSeam::inform(this, MessageBox::Warning, windowTitle(),
            tr("Das Bild <b>%1</b> wurde nicht geschrieben: %2").arg(name.toHtmlEscaped(), reason.toHtmlEscaped()),
            Qt::RichText);
        return;
    }
    // Made in memory and written whole, on disk with its folder: a failed or cut write leaves no half picture.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    // The writer encodes in the format named by the file's suffix, into the memory buffer opened
    // above.
    QImageWriter writer(&encoded, formatOf(name));
    if (!writer.write(image))
        reason = writer.errorString();
    else
        DurableFile::writeFile(name, encoded.data(), DurableFile::Replace, &reason);
    // An empty reason after encoding and writing is taken as success.
    if (!reason.isEmpty()) {
        MessageSeam::inform(this, MessageBox::Warning, windowTitle(),
            tr("Das Bild <b>%1</b> konnte nicht geschrieben werden: %2")
                .arg(name.toHtmlEscaped(), reason.toHtmlEscaped()),
            Qt::RichText);
    }
}

bool PrintPreview::stackedPages(const QByteArray &format, QImage *image, QString *reason)
{
    // The recorder has screen-resolution metrics, so the image is sized in screen pixels per page
    // rather than at the printer's high resolution.
    PreviewPrinter recorder;
    // The pages of the picture are laid out as those of the preview.
    recorder.setPageLayout(m_printer->pageLayout());
    // The owner paints into the recorder within this emit. The recorder must outlive the pages it
    // hands back below, and it does, living until this function returns.
    emit paintRequested(&recorder);

    const QList<QPicture *> &pages = recorder.recordedPages();
    const qint64 width = recorder.width();
    const qint64 pageHeight = recorder.height();
    // The height is computed in 64 bits: 60 pages of 1000 rows give 60 000 rows, and enough pages
    // could pass INT_MAX, which is checked below.
    const qint64 height = pageHeight * pages.size();
    if (pages.isEmpty() || width <= 0 || pageHeight <= 0) {
        *reason = tr("es gibt keine Seite.");
        return false;
    }
    // For example, 70 pages of 1000 rows make 70 000 rows, more than a JPEG can hold.
    if (isJpeg(format) && (height > kJpegMaximumSide || width > kJpegMaximumSide)) {
        *reason = tr("%1 Seiten sind für ein JPEG-Bild zu hoch (höchstens %2 Bildpunkte).")
                      .arg(pages.size())
                      .arg(kJpegMaximumSide);
        return false;
    }
    // The image is built only when the height fits an int. A null image means the allocation was
    // refused, for example because it is too large for memory.
    if (height > INT_MAX || (*image = QImage(int(width), int(height), QImage::Format_RGB32)).isNull()) {
        *reason = tr("%1 Seiten sind zu viele für ein Bild.").arg(pages.size());
        return false;
    }
    // Format_RGB32 has no alpha and its pixels start uninitialised, so the white fill gives every
    // page a paper background.
    image->fill(Qt::white);
    for (int i = 0; i < pages.size(); ++i) {
        // Each page gets its own painter, ended at the end of its iteration, and is drawn at its
        // offset. With 1000-row pages, page 2 (i = 1) starts at row 1000.
        QPainter painter(image);
        painter.drawPicture(QPointF(0, i * pageHeight), *pages.at(i));
    }
    return true;
}
