/*
 * Tests the help window through its static entry points and through the text browser, buttons and
 * search field it finds by object name. initTestCase writes four language packs into a temporary
 * folder, registers them, and loads one pack with a fallback. It also routes every scheme the
 * viewer might hand to the desktop into a recorder, so opened links are captured instead of
 * launched. There is one shared viewer across all tests, so order matters: windowBeforeFirstUse
 * must run first, and later tests read files that earlier ones wrote, such as Start.html. init
 * empties the recorded URLs before each test.
 */
#include "ZelmoTest.h"

#include "db/LanguageRegistry.h"
#include "widgets/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

/** Receives what the viewer hands to the desktop. */
class DesktopRecorder : public QObject
{
    Q_OBJECT
public:
    // URLs in the order the handler received them; emptied by the test's init before each test, so
    // each test sees only its own links.
    QList<QUrl> opened;
public slots:
    // setUrlHandler names this slot by string, so it must stay a slot taking a const QUrl
    // reference.
    void open(const QUrl &url) { opened.append(url); }
};

// Creates the missing parent folders first, so a page can go into a pack folder that does not
// exist yet. A failing QVERIFY here returns from this helper only; the calling test goes on to its
// own checks.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed and flushed when it leaves scope, before the viewer reads it.
    file.write(content);
}

// Returns null while no viewer exists; callers use it only after the viewer has been made.
QTextBrowser *browser()
{
    // Found by object name, so renaming the child inside the viewer breaks every lookup here.
    return HelpViewer::existing()->findChild<QTextBrowser *>(QStringLiteral("browser"));
}

// Same lookup for the history and home buttons by their object names "back", "forward" and "home".
QPushButton *viewerButton(const char *name)
{
    return HelpViewer::existing()->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestHelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void windowBeforeFirstUse();
    void lookupOrder_data();
    void lookupOrder();
    void languageChangeReloadsFromTheNewFolder();
    void historyButtons();
    void searchWrapsOnce();
    void linksToTheDesktopAreChecked_data();
    void linksToTheDesktopAreChecked();
    void languageLinkReloadsThePage();
    void showHelpRestoresTheWindow();
    void demoHelpHasTheAnchors();

private:
    // Root holding one folder per language pack; removed together with the test object.
    QTemporaryDir m_packs;
    // Gets every URL the viewer opens through QDesktopServices for the schemes registered in
    // initTestCase.
    DesktopRecorder m_desktop;
};

void TestHelpViewer::initTestCase()
{
    // Packs: "XX" (its fallback language is English), "YY", "GB" and "DE";
    // every folder with a lang.txt counts as a pack.
    for (const char *code : { "XX", "YY", "GB", "DE" })
        writeFile(m_packs.filePath(QLatin1String(code) + QStringLiteral("/lang.txt")), code);
    // The scan must follow the writes: only folders that already hold a lang.txt are counted as
    // packs.
    LanguageRegistry::instance().scanFolder(m_packs.path());
    // lookupOrder relies on this fallback making the "GB" folder the third place searched.
    loadLanguage(QStringLiteral("XX"), QStringLiteral("gb"));
    QCOMPARE(currentLanguage().code, QStringLiteral("XX"));
    // file and ftp are routed too, so a refused link shows up as an empty recorder rather than a
    // real launch.
    for (const char *scheme : { "http", "https", "file", "mailto", "ftp" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_desktop, "open");
}

void TestHelpViewer::cleanupTestCase()
{
    // Removes the handlers before m_desktop, which they point at, is destroyed with the test
    // object.
    for (const char *scheme : { "http", "https", "file", "mailto", "ftp" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TestHelpViewer::init()
{
    m_desktop.opened.clear();
}

void TestHelpViewer::windowBeforeFirstUse()
{
    // Runs first: nothing has made the viewer yet, and a language change does not either.
    QVERIFY(!HelpViewer::existing());
    // A language change broadcast to the whole application must not create the viewer as a side
    // effect.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(qApp, &change);
    QVERIFY(!HelpViewer::existing());

    // The page named before the first use is read when the window is first shown, not before.
    writeFile(m_packs.filePath(QStringLiteral("XX/Erste.html")), "<p>Erste Seite</p>");
    // Two names are set before the first show; the check below shows that only the last one is
    // read.
    HelpViewer::setSource(QStringLiteral("missing.html"));
    HelpViewer::setSource(QStringLiteral("Erste.html"));
    QVERIFY(!HelpViewer::existing());
    // An empty anchor shows the window without jumping to a section; this call is what creates the
    // viewer.
    HelpViewer::showHelp(QString());
    HelpViewer *viewer = HelpViewer::existing();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(browser()->toPlainText(), QStringLiteral("Erste Seite"));
    viewer->close();
    // The viewer is a top-level window; 640x700 is the size it has on first show.
    QVERIFY(!viewer->parentWidget());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("ViLo2008-Qt HelpViewer"));
    QCOMPARE(viewer->size(), QSize(640, 700));
    // A fresh history holds one page, so back and forward are off while home stays on.
    QVERIFY(!viewerButton("back")->isEnabled());
    QVERIFY(!viewerButton("forward")->isEnabled());
    QVERIFY(viewerButton("home")->isEnabled());
}

void TestHelpViewer::lookupOrder_data()
{
    QTest::addColumn<QStringList>("holders");
    QTest::addColumn<QString>("shown");

    // "." stands for the program folder, "GB" is the fallback language of "XX".
    const QStringList all { QStringLiteral("XX"), QStringLiteral("."), QStringLiteral("GB"), QStringLiteral("DE") };
    QTest::newRow("pack first") << all << QStringLiteral("XX");
    QTest::newRow("then the program folder") << QStringList(all.mid(1)) << QStringLiteral(".");
    QTest::newRow("then the fallback language") << QStringList(all.mid(2)) << QStringLiteral("GB");
    QTest::newRow("German last") << QStringList(all.mid(3)) << QStringLiteral("DE");
    // YY has the page but is neither the current pack nor the fallback, so the German copy is
    // shown.
    QTest::newRow("other packs are not searched")
        << QStringList { QStringLiteral("YY"), QStringLiteral("DE") } << QStringLiteral("DE");
}

void TestHelpViewer::lookupOrder()
{
    QFETCH(QStringList, holders);
    QFETCH(QString, shown);

    // A name of its own per row: the browser does not load the same name twice.
    const QString name
        = QStringLiteral("Hilfe_%1.html").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    for (const QString &folder : holders)
        writeFile(QDir(m_packs.path()).filePath(folder + QLatin1Char('/') + name),
            "<html><body><p>from " + folder.toUtf8() + "</p></body></html>");
    HelpViewer::setSource(name);
    // Each page says "from <folder>", so the text tells which folder was read.
    QCOMPARE(browser()->toPlainText(), QStringLiteral("from ") + shown);
}

void TestHelpViewer::languageChangeReloadsFromTheNewFolder()
{
    writeFile(m_packs.filePath(QStringLiteral("XX/Sprache.html")), "<p>Text XX</p>");
    writeFile(m_packs.filePath(QStringLiteral("YY/Sprache.html")), "<p>Text YY</p>");
    HelpViewer::setSource(QStringLiteral("Sprache.html"));
    QCOMPARE(browser()->toPlainText(), QStringLiteral("Text XX"));

    loadLanguage(QStringLiteral("YY"), QString());
    QEvent change(QEvent::LanguageChange);
    // Sent to the viewer itself this time; that event makes it reload the current page from the
    // new pack.
    QApplication::sendEvent(HelpViewer::existing(), &change);
    QCOMPARE(browser()->toPlainText(), QStringLiteral("Text YY"));
    // The current pack's folder leads the browser's search paths.
    QCOMPARE(browser()->searchPaths().first(), QDir(m_packs.path()).filePath(QStringLiteral("YY")));

    // XX with its fallback is restored so that the later tests read from XX again.
    loadLanguage(QStringLiteral("XX"), QStringLiteral("gb"));
    QApplication::sendEvent(HelpViewer::existing(), &change);
    QCOMPARE(browser()->toPlainText(), QStringLiteral("Text XX"));
}

void TestHelpViewer::historyButtons()
{
    writeFile(m_packs.filePath(QStringLiteral("XX/Start.html")), "<p>Start</p><a href=\"Zweite.html\">weiter</a>");
    writeFile(m_packs.filePath(QStringLiteral("XX/Zweite.html")), "<p>Zweite</p>");
    HelpViewer::setSource(QStringLiteral("Start.html"));
    // Drops the history left by earlier tests, so the button states depend only on this test.
    browser()->clearHistory();
    QVERIFY(!viewerButton("back")->isEnabled());
    QVERIFY(!viewerButton("forward")->isEnabled());

    // A relative link to an HTML page loads inside the browser; the empty recorder at the end
    // shows it never reached the desktop.
    HelpViewer::existing()->checkAnchorClicked(QUrl(QStringLiteral("Zweite.html")));
    QVERIFY(browser()->toPlainText().startsWith(QStringLiteral("Zweite")));
    QVERIFY(viewerButton("back")->isEnabled());
    QVERIFY(!viewerButton("forward")->isEnabled());

    viewerButton("back")->click();
    QVERIFY(browser()->toPlainText().startsWith(QStringLiteral("Start")));
    QVERIFY(!viewerButton("back")->isEnabled());
    QVERIFY(viewerButton("forward")->isEnabled());
    QVERIFY(m_desktop.opened.isEmpty());
}

void TestHelpViewer::searchWrapsOnce()
{
    writeFile(m_packs.filePath(QStringLiteral("XX/Suche.html")), "<p>Einrad vorne, Kunstrad Mitte, Einrad hinten</p>");
    HelpViewer::setSource(QStringLiteral("Suche.html"));
    auto *field = HelpViewer::existing()->findChild<QLineEdit *>(QStringLiteral("search"));
    // With the cursor at the end, a forward search finds nothing below it and has to wrap.
    QTextCursor end = browser()->textCursor();
    end.movePosition(QTextCursor::End);
    browser()->setTextCursor(end);

    // Only above the cursor: found on the second try from the start, case ignored.
    field->setText(QStringLiteral("einrad"));
    // Nothing lies after the end, so the search starts once more from the top and matches "Einrad"
    // at 0 despite the lower-case input.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(browser()->textCursor().selectionStart(), 0);
    // The same search moves on to the next one.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(browser()->textCursor().selectedText(), QStringLiteral("Einrad"));
    QCOMPARE(browser()->textCursor().selectionStart(), 30);
    // A text that is nowhere changes nothing.
    field->setText(QStringLiteral("Hochrad"));
    // Even with the wrap, a text that is nowhere keeps the earlier selection.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(browser()->textCursor().selectionStart(), 30);
    QCOMPARE(browser()->textCursor().selectedText(), QStringLiteral("Einrad"));
}

void TestHelpViewer::linksToTheDesktopAreChecked_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<QUrl>("opened"); // empty: refused

    // Rows cover a web page and a local document, which pass unchanged, and a file on another
    // host, a program file, an ftp link and a web address without a host, which are refused.
    QTest::newRow("web page") << QUrl(QStringLiteral("https://example.org/kunstrad"))
                              << QUrl(QStringLiteral("https://example.org/kunstrad"));
    QTest::newRow("share of another machine")
        << QUrl(QStringLiteral("file://server.example.org/share/regeln.pdf")) << QUrl();
    QTest::newRow("program file") << QUrl(QStringLiteral("file:///usr/bin/sh")) << QUrl();
    QTest::newRow("local document") << QUrl(QStringLiteral("file:///tmp/regeln.pdf"))
                                    << QUrl(QStringLiteral("file:///tmp/regeln.pdf"));
    QTest::newRow("other scheme") << QUrl(QStringLiteral("ftp://example.org/a.pdf")) << QUrl();
    QTest::newRow("web address without host") << QUrl(QStringLiteral("http:///kunstrad")) << QUrl();
}

void TestHelpViewer::linksToTheDesktopAreChecked()
{
    QFETCH(QUrl, link);
    QFETCH(QUrl, opened);

    // Start.html was written by historyButtons, which must have run first.
    HelpViewer::setSource(QStringLiteral("Start.html"));
    HelpViewer::existing()->checkAnchorClicked(link);
    // A refused link must open nothing; an accepted one is opened exactly once and unchanged.
    if (opened.isEmpty())
        QVERIFY(m_desktop.opened.isEmpty());
    else
        QCOMPARE(m_desktop.opened, QList<QUrl> { opened });
}

void TestHelpViewer::languageLinkReloadsThePage()
{
    writeFile(m_packs.filePath(QStringLiteral("XX/Anleitung.pdf")), "%PDF-1.4");
    writeFile(m_packs.filePath(QStringLiteral("XX/Links.html")), "<p>Links</p>");
    HelpViewer::setSource(QStringLiteral("Links.html"));

    // A document beside the page goes to the desktop as a local file.
    HelpViewer::existing()->checkAnchorClicked(QUrl(QStringLiteral("Anleitung.pdf")));
    QCOMPARE(
        m_desktop.opened, QList<QUrl> { QUrl::fromLocalFile(m_packs.filePath(QStringLiteral("XX/Anleitung.pdf"))) });

    m_desktop.opened.clear();
    // A setlang: link is handled inside the viewer; the check below shows that nothing went to the
    // desktop.
    HelpViewer::existing()->checkAnchorClicked(QUrl(QStringLiteral("setlang:GB")));
    // The reload is queued: it runs once the link's handler has returned.
    QCoreApplication::processEvents();
    // The page keeps its relative name after the reload.
    QCOMPARE(browser()->source(), QUrl(QStringLiteral("Links.html")));
    QCOMPARE(browser()->toPlainText(), QStringLiteral("Links"));
    QVERIFY(m_desktop.opened.isEmpty());
}

void TestHelpViewer::showHelpRestoresTheWindow()
{
    HelpViewer::showHelp("WertungDialog");
    HelpViewer *viewer = HelpViewer::existing();
    QVERIFY(viewer->isVisible());
    // A minimized window; showHelp must bring it back to normal.
    viewer->showMinimized();
    HelpViewer::showHelp(QString());
    QVERIFY(!viewer->isMinimized());
    QVERIFY(viewer->isVisible());
    viewer->close();
    QVERIFY(!viewer->isVisible());
    // Closing only hides: existing() still returns the same object, so the next showHelp reuses
    // it.
    QCOMPARE(HelpViewer::existing(), viewer);
}

void TestHelpViewer::demoHelpHasTheAnchors()
{
    // The help page the build puts into the demo pack "DE".
    const QString demo = QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE/TrainingHelp.html");
    QVERIFY(QFileInfo::exists(demo));
    // An absolute path, so the page loads whichever pack is current.
    HelpViewer::setSource(QFileInfo(demo).absoluteFilePath());
    HelpViewer *viewer = HelpViewer::existing();
    // Low enough that the page must scroll to reach its later sections.
    viewer->resize(640, 240);
    HelpViewer::showHelp(QString());
    // The scroll bar has its real range only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(browser()->toPlainText().contains(QStringLiteral("ZelmoTronvelt")));

    // Each window's help anchor is in the page: showing it scrolls the page there.
    const char *anchors[] = { "ZelmoTronvelt - Qt", "WertungDialog", "ACSheetEdit", "SportlerEdit", "VereinEdit" };
    int previous = -1;
    for (const char *anchor : anchors) {
        // The anchor is looked for in the HTML first, so a missing anchor fails under its own name
        // instead of as a scroll error.
        QVERIFY2(
            browser()->document()->toHtml().contains(QStringLiteral("name=\"%1\"").arg(QLatin1String(anchor))), anchor);
        HelpViewer::showHelp(anchor);
        const int position = browser()->verticalScrollBar()->value();
        QVERIFY2(position >= previous, anchor);
        previous = position;
    }
    // At least one jump must really scroll; a page that never moves would pass the loop with every
    // value 0.
    QVERIFY(previous > 0);

    // Set ZELMO_SCREENSHOTS to a folder to look at the window (under xvfb-run with QT_QPA_PLATFORM=xcb).
    viewer->resize(640, 700);
    HelpViewer::showHelp("WertungDialog");
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    // The screenshot is taken only when the variable names a folder; unset or empty skips it.
    if (!folder.isEmpty())
        QVERIFY(viewer->grab().save(folder + QStringLiteral("/HelpViewer.png")));
    viewer->close();
}

ZELMO_TEST_MAIN(TestHelpViewer)
#include "tst_HelpViewer.moc"
