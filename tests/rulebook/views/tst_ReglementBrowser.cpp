/*
 * Exercises the rule-book browser widget against a throwaway folder that holds a generated rule
 * text, linked pages, pictures and link lists. Each test builds a fresh ReglementBrowser, drives
 * it through its public calls or by emitting the text view's anchorClicked signal, then checks the
 * child widgets it finds by object name: "text", "bild", "tempo", "suchFeld" and "suchLeiste".
 * Every http, https and file address the browser hands to QDesktopServices is caught by a
 * DesktopRecorder, so the tests compare the exact addresses that would have been opened. Message
 * boxes go to a RecordingResponder, whose queued answers stand in for the user's picks in the
 * rule-book chooser. Tests that overwrite DE/Reglement.html depend on cleanup writing the first
 * version back.
 */
#include "ManualTime.h"
#include "ModalDriver.h"
#include "RichTextShown.h"
#include "ZelmoTest.h"

#include "rulebook/views/ReglementBrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>

/** Stands in for the desktop: records every address it is asked to open. */
class DesktopRecorder : public QObject
{
    Q_OBJECT

public:
    // Addresses in the order they were handed over; init() empties it before each test.
    QList<QUrl> opened;

public slots:
    // Registered by name through QDesktopServices::setUrlHandler, so it must stay a slot with
    // exactly this signature.
    void open(const QUrl &url) { opened << url; }
};

namespace {

// Base of every on-line fallback address; the expected rows below append the part of the missing
// file's path that lies inside the program folder.
const QString kOnline = QStringLiteral("https://regeln.example.org/buch/");

// Writes bytes to a path relative to the current folder, creating any missing parent folders
// first; true only if the whole buffer was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Without this, writes into GB/ or DE/ would fail the first time because the folder does not
    // yet exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure, so a test never runs against a truncated file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** A rule text long enough to scroll: a word at the top, anchors further down. */
QByteArray ruleText(const QByteArray &marker)
{
    // The marker opens the first paragraph, so startsWith(marker) shows which written version is
    // on screen. The 200 filler paragraphs make the page taller than a 300-pixel window.
    QByteArray html = "<html><body><p>" + marker + " Zielwort am Anfang</p>";
    for (int i = 0; i < 200; ++i) {
        // Anchor 1001a comes after paragraph 19 and 1017b after paragraph 149, so scrolling to
        // 1001a gives a smaller scroll value than scrolling to 1017b.
        if (i == 20)
            html += "<p><a name=\"1001a\"></a>Kreis vorw\xc3\xa4rts</p>";
        if (i == 150)
            html += "<p><a name=\"1017b\"></a>Spirale einh\xc3\xa4ndig</p>";
        html += "<p>Absatz " + QByteArray::number(i) + "</p>";
    }
    return html + "</body></html>";
}

// Builds a file URL from a path relative to the current folder, which initTestCase sets to the
// temporary folder; expected and clicked addresses are built the same way so they compare equal.
QUrl localUrl(const QString &relative)
{
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(relative));
}

} // namespace

// The tests share one temporary folder and one recorder; the browser itself is created anew on the
// stack inside each test.
class TestReglementBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsRuleTextOfLanguageFolder();
    void showUebungReloadsOnceAndScrolls();
    void languageChangeReloads();
    void searchForwardWrapsToStart();
    void emptySearchMovesToStart();
    void linksToDesktop_data();
    void linksToDesktop();
    void hostedFileAddressRefused();
    void refusedAddressNamedAsText_data();
    void refusedAddressNamedAsText();
    void textCheck_data();
    void textCheck();
    void sameLinkIsCheckedOnce();
    void upperCaseFileSchemeIsLocal();
    void messageGivesWayToTextAfterFiveSeconds();
    void messageSurvivesResize_data();
    void messageSurvivesResize();
    void pictureLinkPlays();
    void backLeavesPictureFirst();
    void scalesPicture_data();
    void scalesPicture();
    void pdfFromLanguageFolder();
    void pdfFromGbWithLocalCopy();
    void pdfListMissing();
    void pdfOpensOnlyWebLines();
    void pdfEmptyFirstLineOpensNothing();
    void pdfDownloadNoteNamesTheFileAsText_data();
    void pdfDownloadNoteNamesTheFileAsText();

private:
    // The browser's child widgets are reached by object name, so renaming them in the widget
    // breaks these lookups.
    QTextBrowser *textView(ReglementBrowser &browser)
    {
        return browser.findChild<QTextBrowser *>(QStringLiteral("text"));
    }
    QLabel *picture(ReglementBrowser &browser) { return browser.findChild<QLabel *>(QStringLiteral("bild")); }
    // Follows a link the way a pressed link in the text does, without a mouse.
    void click(ReglementBrowser &browser, const QUrl &url);

    // Lives for the whole run; all relative paths resolve inside it once it is the current folder.
    QTemporaryDir m_dir;
    // Target of the URL handlers that init installs.
    DesktopRecorder m_desktop;
};

// Runs once: it makes the temporary folder current, writes the rule text and a linked page under
// DE/, and sets the on-line base address.
void TestReglementBrowser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Every relative path in the tests, including those resolved inside the browser, depends on
    // this change of folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.html"), ruleText("ERSTER")));
    QVERIFY(writeFile(QStringLiteral("DE/seite.html"), "<html><body><p>Eine verlinkte Seite</p></body></html>"));
    // Set before any browser exists, so missing files in every test fall back to kOnline.
    ReglementBrowser::setOnlineAddress(kOnline);
}

// Runs before each test, so no recorded address carries over from one test to the next.
void TestReglementBrowser::init()
{
    // No test may start a real program: every scheme the browser hands on ends here.
    for (const char *scheme : { "http", "https", "file" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_desktop, "open");
    // Each test starts with an empty record, so an empty list means that test handed nothing on.
    m_desktop.opened.clear();
}

// Restores the real handlers after each test and writes back the first rule text.
void TestReglementBrowser::cleanup()
{
    for (const char *scheme : { "http", "https", "file" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    // Several tests overwrite the rule text with another marker; rewriting it here lets the next
    // test expect "ERSTER" again.
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.html"), ruleText("ERSTER")));
}

// Emits QTextBrowser's anchorClicked signal through the meta-object system; QVERIFY fails the test
// if the signal cannot be invoked.
void TestReglementBrowser::click(ReglementBrowser &browser, const QUrl &url)
{
    // The text view announces a pressed link; the browser follows it from there.
    QVERIFY(QMetaObject::invokeMethod(textView(browser), "anchorClicked", Q_ARG(QUrl, url)));
}

// A new browser opens the language folder's Reglement.html right away, shows only the text and
// leaves following links to itself.
void TestReglementBrowser::loadsRuleTextOfLanguageFolder()
{
    ReglementBrowser browser(nullptr);
    QTextBrowser *text = textView(browser);
    QVERIFY(text);
    QCOMPARE(text->source(), localUrl(QStringLiteral("DE/Reglement.html")));
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("ERSTER")));
    // With openLinks off, QTextBrowser only emits anchorClicked, and the browser decides where
    // each link goes.
    QVERIFY(!text->openLinks());
    // The picture label and the speed slider stay hidden until a message or a picture is shown.
    QVERIFY(picture(browser)->isHidden());
    QVERIFY(browser.findChild<QSlider *>(QStringLiteral("tempo"))->isHidden());
}

// Pins when showUebung reloads the rule text and when it only scrolls to an anchor.
void TestReglementBrowser::showUebungReloadsOnceAndScrolls()
{
    ReglementBrowser browser(nullptr);
    browser.resize(500, 300);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QTextBrowser *text = textView(browser);
    QCOMPARE(text->verticalScrollBar()->value(), 0);

    // Away from the rule text without showSource: the first showUebung still loads it.
    text->setSource(localUrl(QStringLiteral("DE/seite.html")));
    // Writing a new marker first shows whether the call that follows actually reread the file.
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.html"), ruleText("ZWEITER")));
    browser.showUebung(QStringLiteral("1017b"));
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("ZWEITER")));
    // The scroll value at anchor 1017b, kept to check that the later reload lands on the same
    // spot.
    const int at1017b = text->verticalScrollBar()->value();
    QVERIFY(at1017b > 0);

    // The second call only scrolls.
    browser.showUebung(QStringLiteral("1001a"));
    // 1001a lies above 1017b in the text, so its scroll value must be smaller but still above
    // zero.
    const int at1001a = text->verticalScrollBar()->value();
    QVERIFY(at1001a > 0 && at1001a < at1017b);
    // A page set straight on the text view is not noticed: showUebung then scrolls within that
    // page instead of reloading.
    text->setSource(localUrl(QStringLiteral("DE/seite.html")));
    browser.showUebung(QStringLiteral("1017b"));
    QVERIFY(text->toPlainText().contains(QStringLiteral("verlinkte Seite")));

    // A page shown through showSource makes the next showUebung load the rule text again.
    browser.showSource(localUrl(QStringLiteral("DE/seite.html")));
    // scrollToUebung never reloads, so the linked page stays on screen.
    browser.scrollToUebung(QStringLiteral("1017b"));
    QVERIFY(text->toPlainText().contains(QStringLiteral("verlinkte Seite")));
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.html"), ruleText("DRITTER")));
    browser.showUebung(QStringLiteral("1017b"));
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("DRITTER")));
    // After the reload the scroll value at 1017b matches the first load, because both loads show
    // the same layout in the same window size.
    QCOMPARE(text->verticalScrollBar()->value(), at1017b);
}

// A LanguageChange event makes the browser reload the rule text even while another page is shown.
void TestReglementBrowser::languageChangeReloads()
{
    ReglementBrowser browser(nullptr);
    browser.showSource(localUrl(QStringLiteral("DE/seite.html")));
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.html"), ruleText("NEUE SPRACHE")));
    // Sent synchronously through sendEvent, so the reload has happened by the next line.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&browser, &change);
    QCOMPARE(textView(browser)->source(), localUrl(QStringLiteral("DE/Reglement.html")));
    QVERIFY(textView(browser)->toPlainText().startsWith(QStringLiteral("NEUE SPRACHE")));
}

// Pins the search: case is ignored, a hit is selected, and searching past the last hit starts
// again from the top.
void TestReglementBrowser::searchForwardWrapsToStart()
{
    ReglementBrowser browser(nullptr);
    QTextBrowser *text = textView(browser);
    // With the cursor at the end, the first search can only find "Zielwort" by wrapping to the
    // start.
    text->moveCursor(QTextCursor::End);
    auto *field = browser.findChild<QLineEdit *>(QStringLiteral("suchFeld"));
    QVERIFY(field);
    // Typed lower case, while the text has "Zielwort"; the expected selection shows the search
    // ignores case.
    QTest::keyClicks(field, QStringLiteral("zielwort"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("Zielwort"));

    // Forward from there: the only other hit is behind, so the search wraps again.
    const int first = text->textCursor().position();
    // "Zielwort" occurs once, so searching forward wraps and selects the same hit, leaving the
    // cursor where it was.
    browser.searchForward();
    QCOMPARE(text->textCursor().position(), first);

    // The last filler paragraph lies after the first hit, so this search moves forward without
    // wrapping.
    field->setText(QStringLiteral("Absatz 199"));
    browser.searchForward();
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("Absatz 199"));
    QVERIFY(text->textCursor().position() > first);
}

// With nothing in the search field, searchForward puts the cursor at position 0.
void TestReglementBrowser::emptySearchMovesToStart()
{
    ReglementBrowser browser(nullptr);
    QTextBrowser *text = textView(browser);
    text->moveCursor(QTextCursor::End);
    QVERIFY(text->textCursor().position() > 0);
    browser.searchForward();
    QCOMPARE(text->textCursor().position(), 0);
}

// Each row pairs a clicked link with the address the desktop should get, or an empty address when
// the browser must refuse and show a red message.
void TestReglementBrowser::linksToDesktop_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<QUrl>("opened"); // empty: the desktop is not asked

    // The data function runs before its rows, so these files exist when linksToDesktop clicks
    // them; explicit lengths keep the embedded NUL bytes.
    QVERIFY(writeFile(QStringLiteral("DE/anleitung.pdf"), QByteArray("%PDF-1.4\n\0\1\2binary\n", 20)));
    QVERIFY(writeFile(QStringLiteral("DE/werkzeug.sh"), QByteArray("#!/bin/sh\n\0\1\2\n", 15)));
    // These bytes hold NUL among the first ones, so the text check sends the file onward, where it
    // is refused.
    QVERIFY(writeFile(QStringLiteral("DE/programm"),
        QByteArray("\x7f"
                   "ELF\2\1\1\0\0\0",
            10)));

    const QUrl web(QStringLiteral("http://example.org/video.html"));
    QTest::newRow("web page") << web << web;
    const QUrl secure(QStringLiteral("https://example.org/a%20b.pdf"));
    QTest::newRow("secure web page") << secure << secure;
    QTest::newRow("local pdf that is no text")
        << localUrl(QStringLiteral("DE/anleitung.pdf")) << localUrl(QStringLiteral("DE/anleitung.pdf"));
    QTest::newRow("script refused") << localUrl(QStringLiteral("DE/werkzeug.sh")) << QUrl();
    QTest::newRow("program refused") << localUrl(QStringLiteral("DE/programm")) << QUrl();
    QTest::newRow("mail refused") << QUrl(QStringLiteral("mailto:info@example.org")) << QUrl();
    QTest::newRow("ftp refused") << QUrl(QStringLiteral("ftp://example.org/x.pdf")) << QUrl();
    QTest::newRow("web without host refused") << QUrl(QStringLiteral("http:x.pdf")) << QUrl();
    // A missing file inside the program folder goes to kOnline with its relative path: DE/bild.gif
    // becomes kOnline + "DE/bild.gif".
    QTest::newRow("missing file in program folder")
        << localUrl(QStringLiteral("DE/bild.gif")) << QUrl(kOnline + QStringLiteral("DE/bild.gif"));
    QTest::newRow("missing file with blank")
        << localUrl(QStringLiteral("DE/mein bild.gif")) << QUrl(kOnline + QStringLiteral("DE/mein%20bild.gif"));
    // A relative file URL with no slash after the scheme is treated like a path inside the program
    // folder.
    QTest::newRow("missing relative file")
        << QUrl(QStringLiteral("file:DE/fehlt.gif")) << QUrl(kOnline + QStringLiteral("DE/fehlt.gif"));
    // For a missing file above or outside the program folder only the file name goes on-line, so
    // kOnline + "bild.gif" carries no folder names.
    QTest::newRow("missing file above program folder")
        << localUrl(QStringLiteral("../nirgends/bild.gif")) << QUrl(kOnline + QStringLiteral("bild.gif"));
    QTest::newRow("missing file outside program folder") << QUrl::fromLocalFile(
        QStringLiteral("/nirgends/geheim/bild.gif")) << QUrl(kOnline + QStringLiteral("bild.gif"));
}

// Whatever the outcome, the text view hides, the picture label shows the message, and the text
// source stays as it was.
void TestReglementBrowser::linksToDesktop()
{
    QFETCH(QUrl, link);
    QFETCH(QUrl, opened);

    ReglementBrowser browser(nullptr);
    // Kept so the last check shows that a link handed on or refused does not navigate the text
    // view.
    const QUrl before = textView(browser)->source();
    click(browser, link);

    // An empty expected address means refusal: nothing is recorded and the label shows the red
    // notice.
    if (opened.isEmpty()) {
        QVERIFY(m_desktop.opened.isEmpty());
        QVERIFY(picture(browser)->text().contains(QStringLiteral("color=\"red\"")));
        QVERIFY(picture(browser)->text().contains(QStringLiteral("kein Programm zur Darstellung")));
    } else {
        QCOMPARE(m_desktop.opened, QList<QUrl> { opened });
        QVERIFY(picture(browser)->text().contains(QStringLiteral("wird gestart")));
        // Nothing of the user's home goes on-line.
        QVERIFY(!m_desktop.opened.first().toString().contains(QStringLiteral("nirgends")));
    }
    QVERIFY(textView(browser)->isHidden());
    QVERIFY(!picture(browser)->isHidden());
    // The text view keeps its source, so hiding the message brings back the same page.
    QCOMPARE(textView(browser)->source(), before);
}

// isAllowedExternal is static and decides without a browser; openExternal on a refused address
// shows the red message instead.
void TestReglementBrowser::hostedFileAddressRefused()
{
    // A file address with a host is a share on another machine: never handed on.
    QVERIFY(ReglementBrowser::isAllowedExternal(localUrl(QStringLiteral("DE/anleitung.pdf"))));
    const QUrl share(QStringLiteral("file://server.example.org/share/regeln.pdf"));
    QVERIFY(!ReglementBrowser::isAllowedExternal(share));
    ReglementBrowser browser(nullptr);
    browser.openExternal(share);
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(picture(browser)->text().contains(QStringLiteral("color=\"red\"")));
}

// One row per name from hostileNames(), so the check below runs for every name it yields.
void TestReglementBrowser::refusedAddressNamedAsText_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

// A refused share path is quoted in the message as literal text: no link, no picture and no part
// of the name read as markup.
void TestReglementBrowser::refusedAddressNamedAsText()
{
    QFETCH(QString, name);
    // The path of a link in a rule text: the message names it as it is.
    QUrl share(QStringLiteral("file://server.example.org"));
    // DecodedMode puts the name into the path exactly as given, without percent-decoding any of
    // its characters.
    share.setPath(QStringLiteral("/share/") + name + QStringLiteral(".pdf"), QUrl::DecodedMode);
    ReglementBrowser browser(nullptr);
    browser.openExternal(share);
    QVERIFY(m_desktop.opened.isEmpty());
    const RichTextShown shown(picture(browser)->text());
    // RichTextShown gives the plain text the label displays; the name must appear unchanged on the
    // "von:" line, and the message is printed on failure.
    QVERIFY2(shown.text.contains(QStringLiteral("von: /share/%1.pdf\n").arg(name)), qPrintable(shown.text));
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
    // namesReadAsMarkup is expected to find nothing in the browser that read the name as markup.
    QCOMPARE(namesReadAsMarkup(&browser, name), QStringList());
}

// Rows pinning which bytes make a clicked local file count as text, shown in the view, or as
// binary, handed to the desktop.
void TestReglementBrowser::textCheck_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("shownAsText");

    QTest::newRow("plain text") << QByteArray("Nur Text\n") << true;
    // Tab, carriage return, form feed and vertical tab do not make a file binary; NUL and escape
    // do.
    QTest::newRow("tabs and carriage returns") << QByteArray("a\tb\r\nc\fd\ve\r\n") << true;
    QTest::newRow("NUL among the first bytes") << QByteArray("ab\0cd\n", 6) << false;
    QTest::newRow("escape character") << QByteArray("ab\x1b"
                                                    "cd\n")
                                      << false;
    // A control byte as the last byte does not count: "\x01" alone and "abc\x02" both stay text.
    QTest::newRow("one control byte") << QByteArray("\x01") << true;
    QTest::newRow("control in last byte") << QByteArray("abc\x02") << true;
    // At most the first 1024 bytes are looked at, and their last one is not: NUL at index 1023 of
    // 1024 leaves text, NUL at index 1022 makes binary.
    QByteArray atEnd(1024, 'x');
    atEnd[1023] = '\0';
    QTest::newRow("control in byte 1024") << atEnd << true;
    QByteArray beforeEnd(1024, 'x');
    beforeEnd[1022] = '\0';
    QTest::newRow("control in byte 1023") << beforeEnd << false;
    // A NUL at index 1500 lies past the examined bytes, so the file stays text.
    QByteArray beyond(2000, 'x');
    beyond[1500] = '\0';
    QTest::newRow("control beyond 1024 bytes") << beyond << true;
}

// Text files open in the view; binary ones go to the desktop while the rule text stays shown.
void TestReglementBrowser::textCheck()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, shownAsText);

    // Each row gets its own file named after its data tag with blanks made underscores, so no row
    // sees an earlier row's result for the same link.
    const QString name
        = QStringLiteral("DE/check_%1.txt").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(writeFile(name, content));
    ReglementBrowser browser(nullptr);
    click(browser, localUrl(name));
    if (shownAsText) {
        QCOMPARE(textView(browser)->source(), localUrl(name));
        QVERIFY(m_desktop.opened.isEmpty());
        QVERIFY(picture(browser)->isHidden());
    } else {
        QCOMPARE(m_desktop.opened, QList<QUrl> { localUrl(name) });
        QCOMPARE(textView(browser)->source(), localUrl(QStringLiteral("DE/Reglement.html")));
    }
}

// The text-or-binary result is kept for the link last checked and reused when that same link is
// clicked again straight after.
void TestReglementBrowser::sameLinkIsCheckedOnce()
{
    QVERIFY(writeFile(QStringLiteral("DE/wechsel.txt"), "erst Text\n"));
    ReglementBrowser browser(nullptr);
    const QUrl link = localUrl(QStringLiteral("DE/wechsel.txt"));
    click(browser, link);
    QCOMPARE(textView(browser)->source(), link);

    // The file turns binary, but the same link follows the first result.
    QVERIFY(writeFile(QStringLiteral("DE/wechsel.txt"), QByteArray("\0\0\0\0", 4)));
    // Steps back to the rule text so the next click is again a navigation to the same link.
    textView(browser)->backward();
    click(browser, link);
    QCOMPARE(textView(browser)->source(), link);
    QVERIFY(m_desktop.opened.isEmpty());

    // Another link checks anew; coming back checks again.
    click(browser, localUrl(QStringLiteral("DE/seite.html")));
    click(browser, link);
    QCOMPARE(m_desktop.opened, QList<QUrl> { link });
}

// A link written with an upper-case FILE scheme still opens in the view instead of going to the
// desktop.
void TestReglementBrowser::upperCaseFileSchemeIsLocal()
{
    ReglementBrowser browser(nullptr);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("DE/seite.html"));
    click(browser, QUrl(QStringLiteral("FILE://") + path));
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(textView(browser)->toPlainText().contains(QStringLiteral("verlinkte Seite")));
}

// A message replaces the text for 5000 milliseconds, then the text returns at the scroll position
// it had.
void TestReglementBrowser::messageGivesWayToTextAfterFiveSeconds()
{
    ReglementBrowser browser(nullptr);
    browser.resize(500, 300);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.showUebung(QStringLiteral("1017b"));
    QTextBrowser *text = textView(browser);
    const int position = text->verticalScrollBar()->value();
    QVERIFY(position > 0);

    // ManualTime takes over the clock from here, so the message's timer runs only when the test
    // advances it.
    ManualTime clock;
    click(browser, QUrl(QStringLiteral("https://example.org/")));
    QVERIFY(!text->isVisible());
    QVERIFY(picture(browser)->isVisible());
    // 4999 ms leaves the message up; the one more millisecond reaches 5000 and brings the text
    // back.
    clock.advance(4999);
    QVERIFY(!text->isVisible());
    clock.advance(1);
    QVERIFY(text->isVisible());
    QVERIFY(!picture(browser)->isVisible());
    QCOMPARE(text->verticalScrollBar()->value(), position);
}

void TestReglementBrowser::messageSurvivesResize_data()
{
    QTest::addColumn<bool>("pictureBefore");
    QTest::newRow("first message") << false;
    QTest::newRow("after a flat picture") << true;
}

// A message shown after a resize keeps at least its own size hint in height, both on its own and
// after a 400 × 4 picture.
void TestReglementBrowser::messageSurvivesResize()
{
    QFETCH(bool, pictureBefore);
    // A very flat picture: if the label kept its height, the message below would be cut off.
    QImage image(400, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(QStringLiteral("DE/flach.png")));

    ReglementBrowser browser(nullptr);
    browser.resize(500, 300);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    if (pictureBefore) {
        click(browser, localUrl(QStringLiteral("DE/flach.png")));
        QVERIFY(picture(browser)->movie());
        // hideMovie returns true when a picture was shown; the label then goes back to text mode
        // for the message.
        QVERIFY(browser.hideMovie());
    }

    click(browser, QUrl(QStringLiteral("https://example.org/")));
    browser.resize(600, 400);
    QApplication::processEvents();
    QLabel *label = picture(browser);
    QVERIFY(label->text().contains(QStringLiteral("wird gestart")));
    QVERIFY(!label->movie());
    // The message gets the height it needs, not the flat picture's.
    QVERIFY(label->height() >= label->sizeHint().height());
}

// A picture link plays in the label as a QMovie, with a speed slider from 30 to 200 percent, and
// text and search bar hidden.
void TestReglementBrowser::pictureLinkPlays()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(QStringLiteral("DE/bild.png")));

    ReglementBrowser browser(nullptr);
    browser.resize(520, 460);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    auto *slider = browser.findChild<QSlider *>(QStringLiteral("tempo"));
    auto *movie = browser.findChild<QMovie *>();
    QVERIFY(slider && movie);
    QCOMPARE(slider->minimum(), 30);
    QCOMPARE(slider->maximum(), 200);

    // Set off its default on purpose: showing a picture puts the slider back to 100.
    slider->setValue(150);
    click(browser, localUrl(QStringLiteral("DE/bild.png")));
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(picture(browser)->isVisible());
    QVERIFY(slider->isVisible());
    QVERIFY(!textView(browser)->isVisible());
    QVERIFY(!browser.findChild<QWidget *>(QStringLiteral("suchLeiste"))->isVisible());
    // Both slider and movie start each picture at 100 percent.
    QCOMPARE(slider->value(), 100);
    QCOMPARE(movie->speed(), 100);
    QCOMPARE(picture(browser)->movie(), movie);

    slider->setValue(30);
    QCOMPARE(movie->speed(), 30);
    // A speed of 0 is raised to 1, so the movie keeps running.
    browser.setSpeed(0);
    QCOMPARE(movie->speed(), 1);

    // The first hideMovie reports a picture it closed; the second finds none and returns false.
    QVERIFY(browser.hideMovie());
    QVERIFY(!browser.hideMovie());
    QVERIFY(textView(browser)->isVisible());
    QVERIFY(!slider->isVisible());
    QVERIFY(!picture(browser)->movie());
    QCOMPARE(movie->state(), QMovie::NotRunning);
}

// Back first closes a shown picture without moving in the text history; only a further back goes
// to the previous page.
void TestReglementBrowser::backLeavesPictureFirst()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(QStringLiteral("DE/klein.png")));

    ReglementBrowser browser(nullptr);
    browser.show();
    click(browser, localUrl(QStringLiteral("DE/seite.html")));
    QCOMPARE(textView(browser)->source(), localUrl(QStringLiteral("DE/seite.html")));
    click(browser, localUrl(QStringLiteral("DE/klein.png")));
    QVERIFY(!picture(browser)->isHidden());

    // The picture was not a history entry, so this back lands on seite.html.
    browser.back();
    QVERIFY(picture(browser)->isHidden());
    QCOMPARE(textView(browser)->source(), localUrl(QStringLiteral("DE/seite.html")));
    browser.back();
    QCOMPARE(textView(browser)->source(), localUrl(QStringLiteral("DE/Reglement.html")));
    browser.forward();
    QCOMPARE(textView(browser)->source(), localUrl(QStringLiteral("DE/seite.html")));
}

// Rows of window size, picture size and expected label size; the label keeps the picture's
// proportions.
void TestReglementBrowser::scalesPicture_data()
{
    QTest::addColumn<QSize>("browserSize");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QSize>("labelSize");
    QTest::newRow("height limits") << QSize(520, 460) << QSize(200, 100) << QSize(500, 250);
    QTest::newRow("equal factors") << QSize(420, 260) << QSize(200, 100) << QSize(400, 200);
    // 503 / 200 gives a factor of 2.515, and 100 × 2.515 = 251.5 is cut to 251, not rounded up.
    QTest::newRow("width limits, truncated") << QSize(523, 460) << QSize(200, 100) << QSize(503, 251);
}

// The label is sized to the scaled picture, and hasScaledContents makes the frames fill it.
void TestReglementBrowser::scalesPicture()
{
    QFETCH(QSize, browserSize);
    QFETCH(QSize, frameSize);
    QFETCH(QSize, labelSize);

    QImage image(frameSize, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(QStringLiteral("DE/gross.png")));
    ReglementBrowser browser(nullptr);
    browser.resize(browserSize);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // Guards against a window manager changing the requested size, which would change the expected
    // label.
    QCOMPARE(browser.size(), browserSize);
    click(browser, localUrl(QStringLiteral("DE/gross.png")));
    QCOMPARE(picture(browser)->size(), labelSize);
    // Without scaled contents the frames would show at their own size inside the larger label.
    QVERIFY(picture(browser)->hasScaledContents());
}

// Choice 1 reads DE/Reglement.url: leading and trailing blanks are trimmed, reading stops at the
// first empty line, and each line up to it is opened.
void TestReglementBrowser::pdfFromLanguageFolder()
{
    // The third line is empty, so nach-leerzeile.pdf must not be opened.
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.url"),
        "  https://uci.example.org/docs/Regel%20buch.pdf \r\n"
        "https://uci.example.org/docs/anhang.html\r\n"
        "\r\n"
        "https://uci.example.org/docs/nach-leerzeile.pdf\r\n"));
    ReglementBrowser browser(nullptr);
    RecordingResponder responder;
    responder.choose({ 1 }); // the artistic-cycling picture
    // The responder answers the chooser with button 1, then records the note that follows.
    browser.pdf();

    QCOMPARE(m_desktop.opened,
        (QList<QUrl> { QUrl(QStringLiteral("https://uci.example.org/docs/Regel%20buch.pdf")),
            QUrl(QStringLiteral("https://uci.example.org/docs/anhang.html")) }));
    // The chooser, then the download note for the PDF only.
    QCOMPARE(responder.count(), 2);
    // The two pictures, unicycle then cyclist, at 64 x 64; the cyclist is the default.
    const MessageRequest &chooser = responder.requests.at(0);
    QCOMPARE(chooser.ownButtons.size(), 2);
    for (const MessageButton &button : chooser.ownButtons) {
        QVERIFY(button.text.isEmpty());
        QVERIFY(!button.icon.isNull());
        QCOMPARE(button.iconSize, QSize(64, 64));
    }
    QCOMPARE(chooser.defaultOwnButton, 1);
    QCOMPARE(responder.requests.at(1).icon, MessageBox::Information);
    // The note names the local copy path with %20 decoded to a blank: DE/Regel buch.pdf.
    QVERIFY(
        responder.requests.at(1).text.contains(QDir::current().absoluteFilePath(QStringLiteral("DE/Regel buch.pdf"))));
    QVERIFY(QFile::remove(QStringLiteral("DE/Reglement.url")));

    // Set ZELMO_SCREENSHOTS to a folder to look at the chooser as the program shows it (under xvfb-run with
    // QT_QPA_PLATFORM=xcb).
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    // Only with the variable set does the chooser go to a real box, grabbed to a file and closed
    // by the driver.
    if (!folder.isEmpty()) {
        const MessageRequest shown = chooser;
        NoResponders realBox;
        ModalDriver driver;
        driver.then([&folder](QWidget *box) {
            QVERIFY(box->grab().save(folder + QStringLiteral("/RuleBookChooser.png")));
            // A box of pictures alone has no button for Escape: it would ignore close().
            QVERIFY(QMetaObject::invokeMethod(box, "reject"));
        });
        MessageSeam::choose(shown, &browser);
        QCOMPARE(driver.handled(), 1);
    }
}

// Choice 0 reads Einrad.url; with none in DE it is taken from GB, and a local copy named like the
// address's file is opened instead of the address.
void TestReglementBrowser::pdfFromGbWithLocalCopy()
{
    QVERIFY(writeFile(QStringLiteral("GB/Einrad.url"), "https://uci.example.org/unicycle.pdf\n"));
    QVERIFY(writeFile(QStringLiteral("GB/unicycle.pdf"), "%PDF-1.4\n"));
    // Present in the language folder, but the other discipline's list.
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.url"), "https://uci.example.org/kunstrad.pdf\n"));
    ReglementBrowser browser(nullptr);
    RecordingResponder responder;
    responder.choose({ 0 }); // the unicycle picture
    browser.pdf();

    // GB/unicycle.pdf exists, so its file URL replaces the https address.
    QCOMPARE(m_desktop.opened, QList<QUrl> { localUrl(QStringLiteral("GB/unicycle.pdf")) });
    QCOMPARE(responder.count(), 1); // no download note for a local copy
    QVERIFY(QFile::remove(QStringLiteral("GB/Einrad.url")));
    QVERIFY(QFile::remove(QStringLiteral("DE/Reglement.url")));
}

// Without any list file for the chosen picture an information message follows the chooser, and
// nothing is opened.
void TestReglementBrowser::pdfListMissing()
{
    ReglementBrowser browser(nullptr);
    RecordingResponder responder;
    responder.choose({ 1 });
    browser.pdf();
    QVERIFY(m_desktop.opened.isEmpty());
    QCOMPARE(responder.count(), 2);
    QCOMPARE(responder.last().icon, MessageBox::Information);
    // Checks the message wording, so changing that text breaks this test.
    QVERIFY(responder.last().text.contains(QStringLiteral("steht für die gewählte Sprache nicht zur Verfügung")));
}

// Of the lines given, only an http address with a host is opened; a file URL, a bare path, a
// javascript address and an http address without a host are passed over.
void TestReglementBrowser::pdfOpensOnlyWebLines()
{
    // The last line ends in .htm, so no download note follows and only the chooser is counted.
    QVERIFY(writeFile(QStringLiteral("DE/Einrad.url"),
        "file:///bin/sh\n/usr/bin/env\njavascript:alert(1)\nhttp:///einrad.pdf\nhttp://uci.example.org/einrad.htm\n"));
    ReglementBrowser browser(nullptr);
    RecordingResponder responder;
    responder.choose({ -1 }); // closed without a picture
    browser.pdf();
    QCOMPARE(m_desktop.opened, QList<QUrl> { QUrl(QStringLiteral("http://uci.example.org/einrad.htm")) });
    QCOMPARE(responder.count(), 1);
    QVERIFY(QFile::remove(QStringLiteral("DE/Einrad.url")));
}

// A first line holding only blanks counts as empty, so reading stops before the address on the
// second line.
void TestReglementBrowser::pdfEmptyFirstLineOpensNothing()
{
    // The second line would be opened if the blank first line were skipped.
    QVERIFY(writeFile(QStringLiteral("DE/Reglement.url"), "   \nhttps://uci.example.org/regeln.pdf\n"));
    ReglementBrowser browser(nullptr);
    RecordingResponder responder;
    responder.choose({ 1 });
    browser.pdf();
    QVERIFY(m_desktop.opened.isEmpty());
    QCOMPARE(responder.count(), 1);
    QVERIFY(QFile::remove(QStringLiteral("DE/Reglement.url")));
}

// A name taken from an address's last part cannot hold a slash, so each slash in a hostile name is
// made a dash.
void TestReglementBrowser::pdfDownloadNoteNamesTheFileAsText_data()
{
    QTest::addColumn<QString>("name");
    // The last part of an address is a file name, which holds no slash.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << QString(row.second).replace(QLatin1Char('/'), QLatin1Char('-'));
}

// The download note is rich text that shows the local copy's path literally on a line of its own,
// styled once, with no links or pictures.
void TestReglementBrowser::pdfDownloadNoteNamesTheFileAsText()
{
    QFETCH(QString, name);
    const QString file = name + QStringLiteral(".pdf");
    // Percent-encoding keeps the hostile name inside one path part of the address; the note must
    // show the decoded file name.
    QVERIFY(
        writeFile(QStringLiteral("DE/Reglement.url"), "https://uci.example.org/docs/" + QUrl::toPercentEncoding(file)));
    ReglementBrowser browser(nullptr);
    RecordingResponder responder;
    responder.choose({ 1 });
    browser.pdf();
    QVERIFY(QFile::remove(QStringLiteral("DE/Reglement.url")));

    QCOMPARE(m_desktop.opened.size(), 1);
    QCOMPARE(responder.count(), 2);
    QCOMPARE(responder.last().format, Qt::RichText);
    const RichTextShown shown(responder.last().text);
    const QString localCopy = QDir::current().absoluteFilePath(QStringLiteral("DE/") + file);
    // Newlines on both sides show the path stands alone on its line.
    QVERIFY2(shown.text.contains(QLatin1Char('\n') + localCopy + QLatin1Char('\n')), qPrintable(shown.text));
    // The path is the only styled piece of the note.
    QCOMPARE(shown.styled, QStringList { localCopy });
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
}

// Supplies main() for this test class; the moc include after it builds the meta-objects of both
// classes in this file.
ZELMO_TEST_MAIN(TestReglementBrowser)
#include "tst_ReglementBrowser.moc"
