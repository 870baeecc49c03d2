/*
 * Checks the release-notes step of the update check, where a served version of 4.3.7 is newer than
 * the running 4.3.6. Most tests script answers on a local UpdateService, start checker->check() or
 * checkVerbose(), and wait for dialogs->count to rise. The fixture's dialog handler stands in for
 * the user: it reads the ReleaseNotesDialog's children, clicks its buttons and returns a result.
 * The tests then compare the requests made, stored settings and launcher requests. The rest call
 * ReleaseNotesDialog or its static safeNotes directly, checking that service text is escaped,
 * stripped to a few tags, bounded in size and opens only web links.
 */
#include "helper_UpdateService.h"

#include "RichTextShown.h"
#include "ZelmoTest.h"
#include "net/HttpUpdateChecker.h"
#include "net/ReleaseNotesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// Fixed clock value that init gives to clockSeconds, so every test starts from the same time.
constexpr qint64 now = 2000000000;

// Path of the notes request; requestsTo finds it even though the actual target carries a query, as
// releaseNotesAskInTheCurrentLanguage shows in full.
const char *const notesPath = "/releaseNews.php";

// Clicks the middle of the first occurrence of text in the browser, as a user would.
void clickText(QTextBrowser *browser, const QString &text)
{
    const QTextCursor found = browser->document()->find(text);
    // A missing text fails the test here, but QVERIFY2 returns only from this helper, so the
    // caller's handler keeps running.
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor middle(browser->document());
    // The midpoint of the match, e.g. (10 + 22) / 2 = 16 for a twelve-character match starting at
    // 10, lands on a character inside the text rather than on its edge.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    // cursorRect gives that character's place in viewport coordinates, which is where the click is
    // sent.
    const QRect place = browser->cursorRect(middle);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}

} // namespace

class tst_ReleaseNotes : public QObject, private UpdateFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newerVersionOpensNotesUnlessMuted_data();
    void newerVersionOpensNotesUnlessMuted();
    void releaseNotesAskInTheCurrentLanguage_data();
    void releaseNotesAskInTheCurrentLanguage();
    void notesDialogShowsVersionNotesAndOffer_data();
    void notesDialogShowsVersionNotesAndOffer();
    void versionFromTheServiceShownAsText_data();
    void versionFromTheServiceShownAsText();
    void failedNotesStillOpenTheDialog();
    void notesOpenOnlyWebLinksAndLoadNoResources();
    void notesAreReducedToFlatText_data();
    void notesAreReducedToFlatText();
    void hostileNotesShowFlatAndBounded_data();
    void hostileNotesShowFlatAndBounded();
};

void tst_ReleaseNotes::initTestCase()
{
    // The whole case fails when setUpCase does, with the local server's certificate error as the
    // reason.
    QVERIFY2(setUpCase(), qPrintable(LocalHttpServer::certificateError()));
}

void tst_ReleaseNotes::init()
{
    // Set before setUp, so whatever setUp builds already sees the fixed time.
    clockSeconds = now;
    setUp();
}

void tst_ReleaseNotes::cleanup()
{
    // Nothing here may close the program's windows.
    QCOMPARE(closes, 0);
    tearDown();
}

void tst_ReleaseNotes::newerVersionOpensNotesUnlessMuted_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QString>("muted");
    QTest::addColumn<bool>("opens");
    // An automatic check skips the dialog only when the muted version equals the served 4.3.7;
    // muting an older version does not hold back a newer one, and a check asked for shows the
    // dialog even for a muted version.
    QTest::newRow("automatic, agreed") << false << QStringLiteral("none") << true;
    QTest::newRow("automatic, this version muted") << false << QStringLiteral("4.3.7") << false;
    QTest::newRow("automatic, an older version muted") << false << QStringLiteral("4.3.5") << true;
    QTest::newRow("asked for, this version muted") << true << QStringLiteral("4.3.7") << true;
}

void tst_ReleaseNotes::newerVersionOpensNotesUnlessMuted()
{
    QFETCH(bool, verbose);
    QFETCH(QString, muted);
    QFETCH(bool, opens);
    UpdateService service;
    service.makeBase();
    // The version request answers 4.3.7 and the notes request a plain body.
    service.serve("4.3.7\n", LocalHttpServer::Answer::ok("notes"));
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), 1);
    QSettings().setValue(QStringLiteral("lastUpdateVersion"), muted);
    // Every dialog is closed at once with Rejected, leaving the mute box unticked.
    dialogs->handler = [](QDialog &) { return int(QDialog::Rejected); };

    if (verbose)
        checker->checkVerbose();
    else
        checker->check();
    // waitForAnswer covers the rows where no dialog opens, since there is then no count to wait
    // for.
    QVERIFY(waitForAnswer());
    // Only a dialog that will open can be waited for; in the muted row the wait would only run
    // into its timeout.
    if (opens)
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);
    // drain must succeed before the request counts below are read.
    QVERIFY(service.drain());

    QCOMPARE(dialogs->count, opens ? 1 : 0);
    // Notes are fetched only for a dialog that opens, so the muted row makes no notes request at
    // all.
    QCOMPARE(service.requestsTo(notesPath).size(), opens ? 1 : 0);
    QCOMPARE(boxes->count(), 0);
    // Closing the dialog without the box ticked mutes nothing.
    QCOMPARE(storedSetting("lastUpdateVersion").toString(), muted);
}

void tst_ReleaseNotes::releaseNotesAskInTheCurrentLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("federation");
    QTest::addColumn<QString>("lang");
    // Each row gives the pack's code, the federation, and the LANG value the notes request must
    // carry, empty for none.
    const auto row = [](const char *name, const char *code, const char *federation, const char *lang) {
        QTest::newRow(name) << QString::fromLatin1(code) << QString::fromLatin1(federation)
                            << QString::fromLatin1(lang);
    };
    // In these rows a DE or GB code, in either case, is sent upper-cased; a French pack falls back
    // to a German federation, sends no LANG with a French one, and an empty code falls back to the
    // federation too.
    row("German pack", "DE", "de", "DE");
    row("English pack", "GB", "de", "GB");
    row("lower-case code", "gb", "", "GB");
    row("French pack, German federation", "FR", "de", "DE");
    row("French pack, French federation", "FR", "fr", "");
    row("built-in pack without code", "", "gb", "GB");
}

void tst_ReleaseNotes::releaseNotesAskInTheCurrentLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, federation);
    QFETCH(QString, lang);
    UpdateService service;
    service.makeBase();
    service.serve("4.3.7\n", LocalHttpServer::Answer::ok("notes"));
    // The language source is replaced so each row sets code and federation directly.
    checker->setLanguageSource([code, federation] { return HttpUpdateChecker::Language { code, federation }; });
    dialogs->handler = [](QDialog &) { return int(QDialog::Rejected); };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);

    const auto notes = service.requestsTo(notesPath);
    QCOMPARE(notes.size(), 1);
    // release carries the running version 4.3.6, not the offered 4.3.7; LANG is appended only when
    // expected, e.g. ...&release=4.3.6&LANG=DE for the German pack.
    QByteArray expected = "/releaseNews.php?package=ZelmoTraining&release=4.3.6";
    if (!lang.isEmpty())
        expected += "&LANG=" + lang.toLatin1();
    QCOMPARE(notes.at(0).target, expected);
}

void tst_ReleaseNotes::notesDialogShowsVersionNotesAndOffer_data()
{
    QTest::addColumn<bool>("offer");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("downloads");
    // With an offer the buttons are Ja and Nein and only Ja downloads; without one only OK exists.
    // A ticked box mutes 4.3.7 whichever button closes the dialog.
    QTest::newRow("offer accepted") << true << false << "yesButton" << true;
    QTest::newRow("offer accepted, muted") << true << true << "yesButton" << true;
    QTest::newRow("offer declined, muted") << true << true << "noButton" << false;
    QTest::newRow("offer declined") << true << false << "noButton" << false;
    QTest::newRow("no offer, muted") << false << true << "okButton" << false;
}

void tst_ReleaseNotes::notesDialogShowsVersionNotesAndOffer()
{
    QFETCH(bool, offer);
    QFETCH(bool, mute);
    QFETCH(QString, button);
    QFETCH(bool, downloads);
    UpdateService service;
    service.makeBase();
    // HTML notes, so the browser's plain text shows whether heading and paragraph became separate
    // lines.
    service.serve("4.3.7\n", LocalHttpServer::Answer::ok("<h1>Neu in 4.3.7</h1><p>Schnellere Wertung</p>"));
    checker->offerDownload = offer;

    QStringList seen;
    // The handler records six things in order: version label, notes as plain text, info label,
    // offer label or (none), buttons as name=text, and the mute box's text; then it ticks the box
    // if asked and clicks the row's button.
    dialogs->handler = [&](QDialog &dialog) {
        seen << dialog.findChild<QLabel *>(QStringLiteral("versionLabel"))->text();
        seen << dialog.findChild<QTextBrowser *>(QStringLiteral("notesBrowser"))->toPlainText();
        seen << dialog.findChild<QLabel *>(QStringLiteral("infoLabel"))->text();
        auto *offerLabel = dialog.findChild<QLabel *>(QStringLiteral("offerLabel"));
        seen << (offerLabel ? offerLabel->text() : QStringLiteral("(none)"));
        QStringList buttons;
        for (auto *b : dialog.findChildren<QPushButton *>())
            buttons << b->objectName() + QLatin1Char('=') + b->text();
        seen << buttons.join(QLatin1Char(' '));
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("dontTellAgain"));
        seen << box->text();
        if (mute)
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        return dialog.result();
    };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);
    if (downloads) {
        // Nothing serves the installer here: the download ends in its failure box.
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 20000);
        QCOMPARE(boxes->last().title, QStringLiteral("Download"));
    }
    QVERIFY(service.drain());

    // Six entries means the handler ran once and to its end.
    QCOMPARE(seen.size(), 6);
    QCOMPARE(seen.at(0), QStringLiteral("Es steht die neue Software Version <b>4.3.7</b> zur Verfügung.<br>"));
    // Heading and paragraph become two lines of plain text.
    QCOMPARE(seen.at(1), QStringLiteral("Neu in 4.3.7\nSchnellere Wertung"));
    QCOMPARE(seen.at(2),
        QStringLiteral("Alle Informationen zur neuen Version finden Sie unter:<br>"
                       "<a href=\"https://127.0.0.1/training.php\">https://127.0.0.1/training.php</a>"));
    QCOMPARE(seen.at(3),
        offer ? QStringLiteral("<p>Möchten Sie das <b>Update jetzt herunterladen und installieren?</b>")
              : QStringLiteral("(none)"));
    QCOMPARE(seen.at(4), offer ? QStringLiteral("yesButton=Ja noButton=Nein") : QStringLiteral("okButton=OK"));
    QCOMPARE(seen.at(5), QStringLiteral("über diese Version nicht mehr informieren."));

    const QString installer = HttpUpdateChecker::installerName();
    // The order shows notes were asked only after the version, and download.php, check file and
    // installer only after a yes.
    QList<QByteArray> expected { "/packageVersion.php", "/releaseNews.php" };
    if (downloads)
        expected << "/download.php"
                 << "/ARCHIVE/" + installer.toUtf8() + ".crc32"
                 << "/ARCHIVE/" + installer.toUtf8();
    QCOMPARE(service.pathsBeforeEnd(), expected);
    // Without a tick nothing is stored, so the setting reads as an empty string.
    QCOMPARE(storedSetting("lastUpdateVersion").toString(), mute ? QStringLiteral("4.3.7") : QString());
}

void tst_ReleaseNotes::versionFromTheServiceShownAsText_data()
{
    QTest::addColumn<QString>("version");
    // hostileNames supplies name and text pairs; each text is used here as a version string.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void tst_ReleaseNotes::versionFromTheServiceShownAsText()
{
    QFETCH(QString, version);
    ReleaseNotesDialog dialog(version, QStringLiteral("Neu"), QStringLiteral("https://127.0.0.1/training.php"), true);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("versionLabel"));
    // The label stays rich text, so the version inside it must be escaped to appear as typed.
    QCOMPARE(label->textFormat(), Qt::RichText);
    const RichTextShown shown(label->text());
    // RichTextShown reads the label as rendered: the trailing <br> shows up as the final newline.
    QCOMPARE(shown.text, QStringLiteral("Es steht die neue Software Version %1 zur Verfügung.\n").arg(version));
    // Bold as a whole, and nothing else: its own tags made nothing of it.
    QCOMPARE(shown.styled, QStringList { version });
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
    QCOMPARE(namesReadAsMarkup(&dialog, version), QStringList());
}

void tst_ReleaseNotes::failedNotesStillOpenTheDialog()
{
    UpdateService service;
    service.makeBase();
    // A 500 answer with a body that must never reach the notes browser.
    service.serve("4.3.7\n", LocalHttpServer::Answer::withStatus(500, "secret error page"));
    QString notes = QStringLiteral("(not shown)");
    dialogs->handler = [&notes](QDialog &dialog) {
        notes = dialog.findChild<QTextBrowser *>(QStringLiteral("notesBrowser"))->toPlainText();
        return int(QDialog::Rejected);
    };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);

    // The dialog still opened, with empty notes and no error box.
    QCOMPARE(notes, QString());
    QCOMPARE(boxes->count(), 0);
}

void tst_ReleaseNotes::notesOpenOnlyWebLinksAndLoadNoResources()
{
    QTemporaryDir dir;
    const QString imagePath = dir.filePath(QStringLiteral("local.png"));
    // An 8 by 8 pure red picture saved to a temporary folder, asked for at 40 by 40 so it would
    // fill a visible block if loaded.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(imagePath));
    const QUrl imageUrl = QUrl::fromLocalFile(imagePath);
    // Named once as a URL and once as a bare path, side by side at the top where they show.
    const QByteArray images = "<p><img src=\"" + imageUrl.toEncoded() + "\" width=\"40\" height=\"40\"><img src=\""
        + imagePath.toUtf8() + "\" width=\"40\" height=\"40\"></p>";

    UpdateService service;
    service.makeBase();
    // Three links follow the pictures: a local file, a mail address and a web address.
    service.serve("4.3.7\n",
        LocalHttpServer::Answer::ok(images
            + "<p><a href=\"file:///etc/passwd\">lokale Datei</a> <a href=\"mailto:x@example.org\">Post</a> "
              "<a href=\"https://example.org/news\">Neuigkeiten</a></p>"));

    // -1 separates a handler that never ran from a screen with no red at all.
    int redPixels = -1;
    dialogs->handler = [&](QDialog &dialog) {
        auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("notesBrowser"));
        // The local picture is red: any red on the screen means it was read.
        const QImage shown = browser->viewport()->grab().toImage();
        redPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y) == QColor(Qt::red))
                    ++redPixels;
        // Each link is clicked where a user would click it; only the web address may reach the
        // launcher.
        clickText(browser, QStringLiteral("lokale Datei"));
        clickText(browser, QStringLiteral("Post"));
        clickText(browser, QStringLiteral("Neuigkeiten"));
        auto *info = dialog.findChild<QLabel *>(QStringLiteral("infoLabel"));
        // The info label's link is fired through its signal rather than a click, and must reach
        // the launcher too.
        emit info->linkActivated(QStringLiteral("https://127.0.0.1/training.php"));
        return int(QDialog::Rejected);
    };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);

    QCOMPARE(redPixels, 0);
    // Two requests in click order, the news page from the notes and then the info page; the file
    // and mail links produced none.
    QCOMPARE(launcher->requests.size(), 2);
    QCOMPARE(launcher->requests.at(0).kind, LaunchRequest::OpenUrl);
    QCOMPARE(launcher->requests.at(0).url, QUrl(QStringLiteral("https://example.org/news")));
    QCOMPARE(launcher->requests.at(1).url, QUrl(QStringLiteral("https://127.0.0.1/training.php")));
}

void tst_ReleaseNotes::notesAreReducedToFlatText_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("shown");
    // Headings, lists and bold survive; <br/> is written back as <br>.
    QTest::newRow("emphasis and lists kept") << "<h2>Neu</h2><ul><li><b>A</b></li><li>B<br/>C</li></ul>"
                                             << "<h2>Neu</h2><ul><li><b>A</b></li><li>B<br>C</li></ul>";
    // Table tags go but the cell text stays, run together as xy.
    QTest::newRow("tables dropped, text kept") << "<table><tr><td>x</td><td>y</td></tr></table>"
                                               << "xy";
    // Attributes and the contents of script and style vanish, whatever the letter case of the tag.
    QTest::newRow("attributes and scripts dropped")
        << "<p style=\"font-size:900px\" onclick=\"x()\">a<script>alert(1)</script>b<STYLE>p{}</STYLE></p>"
        << "<p>ab</p>";
    // Only the https link survives, with & escaped as &amp; and target dropped; javascript: and
    // file: links keep just their text.
    QTest::newRow("only web links") << "<a href=\"javascript:x()\">j</a> <a href='file:///etc/passwd'>f</a> "
                                       "<A HREF=\"https://example.org/a?b=1&c=2\" target=\"_blank\">w</A>"
                                    << "j f <a href=\"https://example.org/a?b=1&amp;c=2\">w</a>";
    // A lone < is escaped as &lt; instead of opening a tag.
    QTest::newRow("stray bracket") << "a < b"
                                   << "a &lt; b";
    QTest::newRow("unclosed tags closed") << "<b><i>x"
                                          << "<b><i>x</i></b>";
    // deep opens ten list levels and never closes them; flat keeps three and closes them:
    // <ul><li><ul><li><ul><li>x</li></ul></li></ul></li></ul>.
    QString deep;
    QString flat;
    for (int i = 0; i < 10; ++i)
        deep += QStringLiteral("<ul><li>");
    for (int i = 0; i < 3; ++i)
        flat += QStringLiteral("<ul><li>");
    flat += QStringLiteral("x");
    for (int i = 0; i < 3; ++i)
        flat += QStringLiteral("</li></ul>");
    QTest::newRow("nesting cut at the depth") << deep + QStringLiteral("x") << flat;
}

void tst_ReleaseNotes::notesAreReducedToFlatText()
{
    QFETCH(QString, notes);
    QFETCH(QString, shown);
    // safeNotes is static, so these rows need no dialog or service.
    QCOMPARE(ReleaseNotesDialog::safeNotes(notes), shown);
}

void tst_ReleaseNotes::hostileNotesShowFlatAndBounded_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<bool>("refused");
    // 5000 nested tables, never closed, with text at the bottom.
    QByteArray tables;
    for (int i = 0; i < 5000; ++i)
        tables += "<table><tr><td>";
    tables += "tief";
    QTest::newRow("5000 nested tables") << tables << false;
    // 6000 levels of div and bold inside one paragraph, each level adding 8 bytes.
    QByteArray divs = "<p>";
    for (int i = 0; i < 6000; ++i)
        divs += "<div><b>";
    divs += "tief";
    QTest::newRow("30 KB of nesting") << divs << false;
    // "<b>Zeile</b> " is 13 bytes, repeated until the body reaches at least 200 × 1024 = 204800
    // bytes.
    QByteArray wide = "<p>";
    while (wide.size() < 200 * 1024)
        wide += "<b>Zeile</b> ";
    QTest::newRow("200 KB of notes") << wide << false;
    // 300 × 1024 = 307200 bytes of x, expected to be refused outright.
    QTest::newRow("over 256 KiB") << QByteArray(300 * 1024, 'x') << true;
}

void tst_ReleaseNotes::hostileNotesShowFlatAndBounded()
{
    QFETCH(QByteArray, notes);
    QFETCH(bool, refused);
    UpdateService service;
    service.makeBase();
    service.serve("4.3.7\n", LocalHttpServer::Answer::ok(notes));
    QString shown = QStringLiteral("(not shown)");
    int frames = -1;
    dialogs->handler = [&](QDialog &dialog) {
        auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("notesBrowser"));
        // Showing the dialog and processing events lays the notes out as a user would see them
        // before text and frames are read.
        dialog.show();
        QApplication::processEvents();
        shown = browser->toPlainText();
        // Every table is a frame of the document: none of the service's made it.
        frames = browser->document()->rootFrame()->childFrames().size();
        return int(QDialog::Rejected);
    };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);

    // No row, refused or not, leaves a single table frame.
    QCOMPARE(frames, 0);
    if (refused) {
        // A refused body leaves the browser empty rather than showing part of it.
        QCOMPARE(shown, QString());
    } else {
        QVERIFY(!shown.isEmpty());
        // Accepted rows show some text but never more than maxNotesChars, the 200 KB row included.
        QVERIFY(shown.size() <= ReleaseNotesDialog::maxNotesChars);
    }
}

ZELMO_TEST_MAIN(tst_ReleaseNotes)
#include "tst_ReleaseNotes.moc"
