/*
 * Drives the PrintPreview window through its tool bar, page field, zoom box and export actions,
 * finding each part by object name with child(). PageOwner and FormOwner stand in for the
 * document: connected to paintRequested, they paint on whichever printer the signal carries, and
 * PageOwner counts its requests and keeps the printers it was given. The export tests answer the
 * file chooser, message boxes and printer dialog through recording helpers, then inspect the
 * written PDF or picture. In tests that never show the window, owner.requests counts only the
 * painting that an export asks for.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "PdfInfo.h"
#include "PowerCut.h"
#include "RichTextShown.h"

#include "widgets/PreviewPrinter.h"
#include "widgets/PrintPreview.h"

#include <QAction>
#include <QComboBox>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// Colours, like square positions, repeat every three pages.
const QList<QColor> pageColours { Qt::red, Qt::darkGreen, Qt::blue };

/** The owner of a preview: paints its pages, page i with a square of its colour at a place of its own. */
class PageOwner : public QObject
{
    Q_OBJECT

public:
    // m_pages fixes how many pages each paint request produces.
    explicit PageOwner(int pages) : m_pages(pages) { }

    // requests and printers record every paintRequested call, so tests can tell whether painting
    // happened and on which printer.
    int requests = 0;
    QList<QPrinter *> printers;

    // Page p's 40-pixel square sits at x 40+60*(p%3), y 80. Pages 0, 1 and 2 have centres
    // (60,100), (120,100) and (180,100), and page 3 would take page 0's place.
    static QRect square(int page) { return QRect(40 + 60 * (page % 3), 80, 40, 40); }

public slots:
    void paint(QPrinter *printer)
    {
        ++requests;
        printers.append(printer);
        // The painter ends when paint returns, which closes the print run before the preview or
        // the export reads the pages.
        QPainter painter(printer);
        for (int page = 0; page < m_pages; ++page) {
            // The result of newPage is not checked here.
            if (page > 0)
                printer->newPage();
            painter.fillRect(square(page), pageColours.at(page % pageColours.size()));
        }
    }

private:
    int m_pages;
};

/** Paints pages that look like a form: a title, a table and a red block, page after page. */
class FormOwner : public QObject
{
    Q_OBJECT

public:
    explicit FormOwner(int pages) : m_pages(pages) { }

public slots:
    void paint(QPrinter *printer)
    {
        QPainter painter(printer);
        // Layout is in device pixels of the printer's paintable rectangle, so it scales with the
        // resolution. For example, with a rectangle 1000 high, row is 25: the title takes 0..49,
        // the red block 50..124 and the table runs from 150 to 900.
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        const int width = page.width();
        const int row = page.height() / 40;
        QFont font = painter.font();
        font.setPointSize(18);
        for (int number = 1; number <= m_pages; ++number) {
            if (number > 1)
                printer->newPage();
            painter.setFont(font);
            painter.drawText(
                QRect(0, 0, width, 2 * row), Qt::AlignCenter, QStringLiteral("Wertungsbogen, Seite %1").arg(number));
            painter.fillRect(QRect(0, 2 * row, width, 3 * row), QColor(200, 0, 0));
            // The pen grows one pixel per 1500 of page width and is never thinner than 1.
            painter.setPen(QPen(Qt::black, qMax(1, width / 1500)));
            // 31 horizontal rules, on rows 6 through 36.
            for (int line = 0; line <= 30; ++line)
                painter.drawLine(0, (6 + line) * row, width, (6 + line) * row);
            // Vertical rules at these percentages of the width, spanning the table from row 6 to
            // row 36.
            for (int column : { 0, 8, 20, 70, 85, 100 })
                painter.drawLine(width * column / 100, 6 * row, width * column / 100, 36 * row);
        }
    }

private:
    int m_pages;
};

template<class T> T *child(const QWidget &parent, const char *name)
{
    // findChild searches all descendants and gives null when no object has that name.
    return parent.findChild<T *>(QLatin1String(name));
}

/** Types text into the zoom box and presses Return, as the user would. */
void typeZoom(const PrintPreview &preview, const QString &text)
{
    // The zoom combo box is editable, and its line edit is where the user types.
    QLineEdit *edit = child<QComboBox>(preview, "zoomCombo")->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, text);
    // Return commits the typed text, just as a user confirming the entry would.
    QTest::keyClick(edit, Qt::Key_Return);
}

/** The size of a screen-resolution A4 page, as the picture export records it. */
QSize recordedPageSize()
{
    // A fresh A4 PreviewPrinter gives the width and height that each page takes in the stacked
    // picture export.
    PreviewPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    return QSize(printer.width(), printer.height());
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT

private slots:
    void toolBarInOrder();
    void onePageDisablesNavigation();
    void navigatesThroughPages();
    void zoomTexts_data();
    void zoomTexts();
    void zoomBoxRefusesAFifthDigit();
    void zoomStepsAndFitModes();
    void sizeRule_data();
    void sizeRule();
    void opensAtTheSizeOfItsScreen();
    void pdfExport_data();
    void pdfExport();
    void cancelledPdfWritesNothing();
    void unwritablePdfWarns();
    void pictureStacksAllPages();
    void pictureAsJpeg();
    void pictureTooHighForJpegWarns();
    void unwritablePictureWarns();
    void warningsShowTheFileNameAsText_data();
    void warningsShowTheFileNameAsText();
    void cancelledPictureWritesNothing();
    void savedFileSurvivesAPowerCutJustAfterItsSuccess_data();
    void savedFileSurvivesAPowerCutJustAfterItsSuccess();
    void printsThroughThePrinterDialog();
    void viewShowsThePages();
};

void TestPrintPreview::toolBarInOrder()
{
    PrintPreview preview;
    QCOMPARE(preview.windowTitle(), QStringLiteral("Print Preview"));
    auto *toolBar = child<QToolBar>(preview, "toolBar");
    QVERIFY(toolBar);
    QVERIFY(!toolBar->isFloatable());
    QVERIFY(!toolBar->isMovable());
    QStringList items;
    // Each entry is named as it is identified in the window: separators as "|", widget actions by
    // their widget's object name, plain actions by their text, and text-less actions by the object
    // name of the widget the tool bar made for them.
    for (QAction *action : toolBar->actions()) {
        if (action->isSeparator())
            items << QStringLiteral("|");
        else if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
            items << widgetAction->defaultWidget()->objectName();
        else if (!action->text().isEmpty())
            items << action->text();
        else
            items << toolBar->widgetForAction(action)->objectName();
    }
    const QStringList expected { "Print", "PDF", "Picture", "|", "Previous page", "Next page", "pageNumEdit",
        "pageCountLabel", "|", "Zoom out", "Zoom in", "zoomCombo", "|", "Fit width", "Fit page" };
    QCOMPARE(items, expected);

    auto *zoom = child<QComboBox>(preview, "zoomCombo");
    QStringList entries;
    for (int i = 0; i < zoom->count(); ++i)
        entries << zoom->itemText(i);
    QCOMPARE(entries, (QStringList { "50%", "75%", "90%", "100%", "110%", "125%", "150%" }));
    // NoInsert keeps typed zoom values out of the fixed list above.
    QCOMPARE(zoom->insertPolicy(), QComboBox::NoInsert);
    QVERIFY(child<QAction>(preview, "fitWidthAction")->isChecked());
    QCOMPARE(preview.printer()->pageLayout().pageSize().id(), QPageSize::A4);
}

void TestPrintPreview::onePageDisablesNavigation()
{
    PageOwner owner(1);
    PrintPreview preview;
    QVERIFY(connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint));
    preview.show();
    // Showing the window asks for pages at least once, on the preview's own printer.
    QVERIFY(owner.requests >= 1);
    QCOMPARE(owner.printers.first(), preview.printer());

    QCOMPARE(child<QLabel>(preview, "pageCountLabel")->text(), QStringLiteral("/ 1"));
    QVERIFY(!child<QAction>(preview, "nextPageAction")->isEnabled());
    QVERIFY(!child<QAction>(preview, "previousPageAction")->isEnabled());
    auto *pageEdit = child<QLineEdit>(preview, "pageNumEdit");
    QCOMPARE(pageEdit->text(), QStringLiteral("1"));
    QString two = QStringLiteral("2");
    int position = 1;
    // With a single page the field's validator refuses 2 and accepts 1, so its range follows the
    // page count.
    QVERIFY(pageEdit->validator()->validate(two, position) != QValidator::Acceptable);
    QString one = QStringLiteral("1");
    QCOMPARE(pageEdit->validator()->validate(one, position), QValidator::Acceptable);
    // Typing a page that is not there goes nowhere.
    pageEdit->selectAll();
    QTest::keyClicks(pageEdit, QStringLiteral("2"));
    QTest::keyClick(pageEdit, Qt::Key_Return);
    // currentPage counts from 1, so the view stays on the only page.
    QCOMPARE(child<QPrintPreviewWidget>(preview, "preview")->currentPage(), 1);
}

void TestPrintPreview::navigatesThroughPages()
{
    PageOwner owner(3);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    preview.show();
    auto *next = child<QAction>(preview, "nextPageAction");
    auto *previous = child<QAction>(preview, "previousPageAction");
    auto *pageEdit = child<QLineEdit>(preview, "pageNumEdit");
    auto *view = child<QPrintPreviewWidget>(preview, "preview");
    QCOMPARE(child<QLabel>(preview, "pageCountLabel")->text(), QStringLiteral("/ 3"));
    QVERIFY(next->isEnabled());
    QVERIFY(!previous->isEnabled());

    next->trigger();
    // Next moves from page 1 to 2, where both directions are possible.
    QCOMPARE(view->currentPage(), 2);
    QCOMPARE(pageEdit->text(), QStringLiteral("2"));
    QVERIFY(next->isEnabled());
    QVERIFY(previous->isEnabled());

    pageEdit->selectAll();
    QTest::keyClicks(pageEdit, QStringLiteral("3"));
    QTest::keyClick(pageEdit, Qt::Key_Return);
    // A typed page number is reached directly, and being on the last page disables Next.
    QCOMPARE(view->currentPage(), 3);
    QVERIFY(!next->isEnabled());

    previous->trigger();
    QCOMPARE(view->currentPage(), 2);
    // A page beyond the count goes nowhere.
    pageEdit->selectAll();
    QTest::keyClicks(pageEdit, QStringLiteral("7"));
    QTest::keyClick(pageEdit, Qt::Key_Return);
    // Page 7 is beyond the count of 3, so the view stays on page 2.
    QCOMPARE(view->currentPage(), 2);
}

void TestPrintPreview::zoomTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("factor");
    // The rows pin the zoom box's rules. A percent sign is optional and a decimal point is
    // allowed. Values are clamped to the range 0.01 to 10: "5000" means 50 times and is capped at
    // 10, while "0" rises to 0.01.
    QTest::newRow("percent") << "250%" << 2.5;
    QTest::newRow("number") << "75" << 0.75;
    QTest::newRow("decimal") << "12.5" << 0.125;
    QTest::newRow("above the top") << "5000" << 10.0;
    QTest::newRow("zero") << "0" << 0.01;
}

void TestPrintPreview::zoomTexts()
{
    QFETCH(QString, text);
    QFETCH(double, factor);

    PageOwner owner(1);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    preview.show();
    typeZoom(preview, text);
    QCOMPARE(child<QPrintPreviewWidget>(preview, "preview")->zoomFactor(), factor);
    // A typed zoom leaves both fit modes.
    QVERIFY(!child<QAction>(preview, "fitWidthAction")->isChecked());
    QVERIFY(!child<QAction>(preview, "fitPageAction")->isChecked());
}

void TestPrintPreview::zoomBoxRefusesAFifthDigit()
{
    PageOwner owner(1);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    preview.show();
    auto *view = child<QPrintPreviewWidget>(preview, "preview");
    typeZoom(preview, QStringLiteral("200"));
    QCOMPARE(view->zoomFactor(), 2.0);

    QLineEdit *edit = child<QComboBox>(preview, "zoomCombo")->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("12345"));
    // The field holds at most four characters, so the fifth key is dropped.
    QCOMPARE(edit->text(), QStringLiteral("1234"));
    // Letters are no number: the zoom stays.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Text that is not a number leaves the zoom at its previous 2.0.
    QCOMPARE(view->zoomFactor(), 2.0);
}

void TestPrintPreview::zoomStepsAndFitModes()
{
    PageOwner owner(1);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    preview.show();
    auto *view = child<QPrintPreviewWidget>(preview, "preview");
    auto *fitWidth = child<QAction>(preview, "fitWidthAction");
    auto *fitPage = child<QAction>(preview, "fitPageAction");
    auto *zoom = child<QComboBox>(preview, "zoomCombo");

    typeZoom(preview, QStringLiteral("100"));
    child<QAction>(preview, "zoomInAction")->trigger();
    // Zoom in steps from 1.0 to 1.1. The comparison uses a tolerance because 1.1 has no exact
    // binary value. The box then shows the factor with one decimal.
    QVERIFY(qAbs(view->zoomFactor() - 1.1) < 1e-9);
    QCOMPARE(zoom->currentText(), QStringLiteral("110.0%"));
    child<QAction>(preview, "zoomOutAction")->trigger();
    QVERIFY(qAbs(view->zoomFactor() - 1.0) < 1e-9);
    QCOMPARE(zoom->currentText(), QStringLiteral("100.0%"));

    // The two fit actions exclude each other, and each sets the matching zoom mode on the view.
    fitPage->trigger();
    QVERIFY(fitPage->isChecked());
    QVERIFY(!fitWidth->isChecked());
    QCOMPARE(view->zoomMode(), QPrintPreviewWidget::FitInView);
    fitWidth->trigger();
    QVERIFY(fitWidth->isChecked());
    QVERIFY(!fitPage->isChecked());
    QCOMPARE(view->zoomMode(), QPrintPreviewWidget::FitToWidth);

    // Picking an entry of the list zooms as well.
    zoom->setCurrentIndex(1);
    // Entry 1 is "75%", giving 0.75, and a fixed zoom turns fit width off.
    QCOMPARE(view->zoomFactor(), 0.75);
    QVERIFY(!fitWidth->isChecked());
}

void TestPrintPreview::sizeRule_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");
    // The expected sizes are nine tenths of each side, truncated, with the width capped at 800 and
    // the height at 1200. A large screen gives 3456 capped to 800 and 1890 capped to 1200; full HD
    // gives 1040 * 0.9 = 936; 799 and 599 give 719.1 and 539.1, truncated to 719 and 539.
    QTest::newRow("large screen") << QSize(3840, 2100) << QSize(800, 1200);
    QTest::newRow("full HD") << QSize(1920, 1040) << QSize(800, 936);
    QTest::newRow("small screen") << QSize(800, 600) << QSize(720, 540);
    QTest::newRow("truncated") << QSize(799, 599) << QSize(719, 539);
}

void TestPrintPreview::sizeRule()
{
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(PrintPreview::sizeForScreen(available), expected);
}

void TestPrintPreview::opensAtTheSizeOfItsScreen()
{
    PrintPreview preview;
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The window opens at sizeForScreen of the primary screen's available area; the rule itself is
    // checked in sizeRule.
    QCOMPARE(preview.size(), PrintPreview::sizeForScreen(available));
}

void TestPrintPreview::pdfExport_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // A name without a suffix gets ".pdf" added, while an upper-case ".PDF" counts as a suffix and
    // is kept.
    QTest::newRow("no suffix") << "sheet"
                               << "sheet.pdf";
    QTest::newRow("upper-case suffix") << "sheet.PDF"
                                       << "sheet.PDF";
}

void TestPrintPreview::pdfExport()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    QTemporaryDir dir;
    PageOwner owner(3);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    chooser.answerFile(dir.filePath(chosen));
    // The window is never shown, so the only paint request is the one the export makes.
    child<QAction>(preview, "pdfAction")->trigger();

    QCOMPARE(chooser.fileRequests.size(), 1);
    QCOMPARE(chooser.fileRequests.first().caption, QStringLiteral("Export to PDF"));
    QCOMPARE(chooser.fileRequests.first().nameFilters, QStringList { QStringLiteral("*.pdf") });
    QCOMPARE(chooser.fileRequests.first().acceptMode, QFileDialog::AcceptSave);
    const QString file = dir.filePath(written);
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("3"));
    QCOMPARE(pdfInfo(file, QStringLiteral("Creator")), QStringLiteral("ViLo"));
    // 595 x 842 points is A4, the preview's default page size.
    QVERIFY(pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842 pts")));
    // The folder holds only the exported PDF, with nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestPrintPreview::cancelledPdfWritesNothing()
{
    QTemporaryDir dir;
    PageOwner owner(3);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    chooser.cancelFile();
    child<QAction>(preview, "pdfAction")->trigger();
    // The chooser was asked once, and cancelling it stops the export before any painting.
    QCOMPARE(chooser.fileRequests.size(), 1);
    QCOMPARE(owner.requests, 0);
}

void TestPrintPreview::unwritablePdfWarns()
{
    QTemporaryDir dir;
    PageOwner owner(2);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    // The folder "missing" does not exist inside the temporary directory, so the PDF cannot be
    // created.
    const QString file = dir.filePath(QStringLiteral("missing/pages.pdf"));
    chooser.answerFile(file);
    RecordingResponder boxes;
    child<QAction>(preview, "pdfAction")->trigger();

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QVERIFY2(boxes.last().text.contains(file), qPrintable(boxes.last().text));
    // The warning comes without any paint request, and no file is left at the path.
    QCOMPARE(owner.requests, 0);
    QVERIFY(!QFileInfo::exists(file));
}

void TestPrintPreview::pictureStacksAllPages()
{
    QTemporaryDir dir;
    PageOwner owner(3);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    // The answer has no suffix but picks the PNG filter, and the file lands as pages.png, so the
    // suffix comes from the chosen filter.
    chooser.answerFile(dir.filePath(QStringLiteral("pages")), QStringLiteral("PNG ( *.png )"));
    child<QAction>(preview, "pictureAction")->trigger();

    QCOMPARE(chooser.fileRequests.size(), 1);
    const FileChooserRequest &request = chooser.fileRequests.first();
    QCOMPARE(request.caption, QStringLiteral("Export to pixmap"));
    QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
    QVERIFY(!request.options.testFlag(QFileDialog::DontConfirmOverwrite));
    QStringList filters { QStringLiteral("PNG ( *.png )"), QStringLiteral("BMP ( *.bmp )") };
    // The JPEG filter leads the list only when Qt has an image writer for jpg.
    if (QImageWriter::supportedImageFormats().contains("jpg"))
        filters.prepend(QStringLiteral("JPEG ( *.jpg )"));
    QCOMPARE(request.nameFilters, filters);
    // The owner painted on a recording printer, not on the preview's.
    QCOMPARE(owner.requests, 1);
    // Picture export paints on a recording printer of its own, not on the one the preview shows.
    QVERIFY(owner.printers.first() != preview.printer());

    const QString file = dir.filePath(QStringLiteral("pages.png"));
    QImageReader reader(file);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    const QSize page = recordedPageSize();
    // Pages are stacked top to bottom: one page wide and three pages high.
    QCOMPARE(image.size(), QSize(page.width(), 3 * page.height()));
    for (int i = 0; i < 3; ++i) {
        const int top = i * page.height();
        for (int square = 0; square < 3; ++square) {
            // Within each page's band, only that page's square is coloured; the other two places
            // and the top-left corner stay white.
            const QPoint centre = PageOwner::square(square).center() + QPoint(0, top);
            const QColor expected = square == i ? pageColours.at(i) : QColor(Qt::white);
            QCOMPARE(image.pixelColor(centre), expected);
        }
        QCOMPARE(image.pixelColor(5, top + 5), QColor(Qt::white));
    }
}

void TestPrintPreview::pictureAsJpeg()
{
    if (!QImageWriter::supportedImageFormats().contains("jpg"))
        QSKIP("Qt's JPEG plug-in is not installed");
    QTemporaryDir dir;
    PageOwner owner(2);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    chooser.answerFile(dir.filePath(QStringLiteral("pages")), QStringLiteral("JPEG ( *.jpg )"));
    child<QAction>(preview, "pictureAction")->trigger();

    QImageReader reader(dir.filePath(QStringLiteral("pages.jpg")));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QSize page = recordedPageSize();
    QCOMPARE(reader.size(), QSize(page.width(), 2 * page.height()));
}

void TestPrintPreview::pictureTooHighForJpegWarns()
{
    if (!QImageWriter::supportedImageFormats().contains("jpg"))
        QSKIP("Qt's JPEG plug-in is not installed");
    QTemporaryDir dir;
    // Enough pages that the stacked height passes 65500 rows: with a page 1000 high, 66 pages give
    // 66000. JPEG cannot store a height above 65535.
    const int pages = 65500 / recordedPageSize().height() + 1;
    PageOwner owner(pages);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    const QString file = dir.filePath(QStringLiteral("long.jpg"));
    // The name ends in .jpg while the filter says PNG. The test expects a JPEG warning, so the
    // name's own suffix decides the format.
    chooser.answerFile(file, QStringLiteral("PNG ( *.png )"));
    RecordingResponder boxes;
    child<QAction>(preview, "pictureAction")->trigger();

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().title, QStringLiteral("Print Preview"));
    QVERIFY2(boxes.last().text.contains(file), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("JPEG")), qPrintable(boxes.last().text));
    // The refused export leaves no file behind.
    QVERIFY(!QFileInfo::exists(file));
}

void TestPrintPreview::unwritablePictureWarns()
{
    QTemporaryDir dir;
    PageOwner owner(1);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    const QString file = dir.filePath(QStringLiteral("missing/pages.png"));
    chooser.answerFile(file, QStringLiteral("PNG ( *.png )"));
    RecordingResponder boxes;
    child<QAction>(preview, "pictureAction")->trigger();

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QVERIFY2(boxes.last().text.contains(file), qPrintable(boxes.last().text));
    QVERIFY(!QFileInfo::exists(file));
}

void TestPrintPreview::savedFileSurvivesAPowerCutJustAfterItsSuccess_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::newRow("PDF") << QStringLiteral("pdfAction") << QStringLiteral("pages.pdf");
    QTest::newRow("picture") << QStringLiteral("pictureAction") << QStringLiteral("pages.png");
}

void TestPrintPreview::savedFileSurvivesAPowerCutJustAfterItsSuccess()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    // An older file in its place; no data file in the folder: only the file saved counts.
    QFile older(file);
    // The older file is 5 bytes long, so a size above 5 afterwards shows it was replaced.
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
    older.close();
    PageOwner owner(2);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    chooser.answerFile(file, QStringLiteral("PNG ( *.png )"));
    RecordingResponder boxes;
    // Saved as far as the preview tells: no box.
    const CutWrite run = writeUnderAPowerCut(dir.filePath(QStringLiteral("none.ldb")), file, [&] {
        child<QAction>(preview, qPrintable(action))->trigger();
        return boxes.count() == 0;
    });

    QVERIFY(run.written);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(QFileInfo(file).size() > 5);
    // The run must have cut at least five times and recorded no failure; the summary is printed if
    // either check fails.
    QVERIFY2(run.outcome.cuts >= 5, qPrintable(run.outcome.summary()));
    QVERIFY2(run.outcome.failed() == 0, qPrintable(run.outcome.summary()));
}

void TestPrintPreview::warningsShowTheFileNameAsText_data()
{
    QTest::addColumn<QString>("name");
    // Each row from hostileNames supplies a row name and the file name under test.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestPrintPreview::warningsShowTheFileNameAsText()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    PageOwner owner(1);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    // In a folder that does not exist: neither file can be written.
    const QString pdf = dir.filePath(name + QStringLiteral("/pages.pdf"));
    const QString picture = dir.filePath(name + QStringLiteral("/pages.png"));
    RecordingChooser chooser;
    chooser.answerFile(pdf);
    chooser.answerFile(picture, QStringLiteral("PNG ( *.png )"));
    RecordingResponder boxes;
    child<QAction>(preview, "pdfAction")->trigger();
    child<QAction>(preview, "pictureAction")->trigger();

    QCOMPARE(boxes.count(), 2);
    const QStringList files { pdf, picture };
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(boxes.requests.at(i).format, Qt::RichText);
        const RichTextShown shown(boxes.requests.at(i).text);
        // RichTextShown reads the box text as rich text. The path must appear literally, followed
        // by a space, as the only styled run, with no links or images, so nothing in the name was
        // taken as markup.
        QVERIFY2(shown.text.contains(files.at(i) + QLatin1Char(' ')), qPrintable(shown.text));
        // Only the name is bold: its own tags made nothing of it.
        QCOMPARE(shown.styled, QStringList { files.at(i) });
        QCOMPARE(shown.links, QStringList());
        QCOMPARE(shown.pictures, 0);
    }
    QCOMPARE(namesReadAsMarkup(&preview, name), QStringList());
}

void TestPrintPreview::cancelledPictureWritesNothing()
{
    PageOwner owner(1);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    RecordingChooser chooser;
    chooser.cancelFile();
    child<QAction>(preview, "pictureAction")->trigger();
    // Cancelling the picture chooser stops before any painting.
    QCOMPARE(chooser.fileRequests.size(), 1);
    QCOMPARE(owner.requests, 0);
}

void TestPrintPreview::printsThroughThePrinterDialog()
{
    QTemporaryDir dir;
    PageOwner owner(3);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &PageOwner::paint);
    ScriptedPrintDialog dialogs;
    // The scripted dialog points the printer at a .ps file in the temporary directory and accepts.
    dialogs.then([&dir](QPrintDialog &dialog) {
        dialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("printed.ps")));
        return int(QDialog::Accepted);
    });
    RecordingChooser chooser;
    chooser.answerFile(dir.filePath(QStringLiteral("printed")));

    child<QAction>(preview, "printAction")->trigger();
    QCOMPARE(dialogs.runs(), 1);
    QCOMPARE(owner.requests, 1);
    // Printing paints once, on the preview's own printer.
    QCOMPARE(owner.printers.last(), preview.printer());
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    // The test expects a three-page printed.pdf, not a file under the .ps name the dialog set.
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("3"));

    // The same printer dialog again; a cancel prints nothing.
    ManualTime time;
    // The second dialog run moves the manual clock on by 1000 and is rejected, so no further paint
    // request follows.
    dialogs.then([&time](QPrintDialog &) {
        time.advance(1000);
        return int(QDialog::Rejected);
    });
    child<QAction>(preview, "printAction")->trigger();
    QCOMPARE(dialogs.runs(), 2);
    QCOMPARE(owner.requests, 1);
}

void TestPrintPreview::viewShowsThePages()
{
    FormOwner owner(2);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &owner, &FormOwner::paint);
    preview.show();
    // The tool bar lays out its new page count in the event loop.
    QCoreApplication::processEvents();
    // grab renders the window into a pixmap, so the check works without looking at the screen.
    const QImage shot = preview.grab().toImage();
    // Set ZELMO_SCREENSHOTS to a folder to look at the window (run under xvfb-run
    // with QT_QPA_PLATFORM=xcb to see it as on a desktop).
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + QStringLiteral("/PrintPreview.png")));

    // The red block of the pages is in the page view.
    const QRect view = child<QPrintPreviewWidget>(preview, "preview")->geometry();
    // Counts strongly red pixels inside the page view's rectangle. The form's (200,0,0) block
    // passes the thresholds while white, black and grey do not, and more than 1000 such pixels
    // show the pages are drawn at a visible size.
    int red = 0;
    for (int y = view.top(); y <= view.bottom(); ++y) {
        for (int x = view.left(); x <= view.right(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            red += colour.red() > 150 && colour.green() < 80 && colour.blue() < 80;
        }
    }
    QVERIFY2(red > 1000, qPrintable(QString::number(red)));
}

ZELMO_TEST_MAIN(TestPrintPreview)
#include "tst_PrintPreview.moc"
