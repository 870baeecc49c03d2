#include "helper_UpdateService.h"

#include "ZelmoTest.h"
#include "net/HttpUpdateChecker.h"
#include "net/UpdateVersion.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>

Q_DECLARE_METATYPE(LocalHttpServer::Answer)

namespace {

// Past 2038: a time read back as 32 bits would turn negative.
constexpr qint64 now = 2300000000;
constexpr qint64 day = 86400;

const char *const versionPath = "/packageVersion.php";
const char *const notesPath = "/releaseNews.php";

QVariant stored(const char *key)
{
    return QSettings().value(QLatin1String(key));
}

// Clicks the middle of the first occurrence of text in the browser, as a user would.
void clickText(QTextBrowser *browser, const QString &text)
{
    const QTextCursor found = browser->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor middle(browser->document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    const QRect place = browser->cursorRect(middle);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}

} // namespace

class tst_HttpUpdateChecker : public QObject, private UpdateFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkFollowsStoredState_data();
    void checkFollowsStoredState();
    void versionQueryGoesOverHttpsOnly_data();
    void versionQueryGoesOverHttpsOnly();
    void servedVersionLine_data();
    void servedVersionLine();
    void versionsCompareAsNumbers_data();
    void versionsCompareAsNumbers();
    void newerVersionOpensNotesUnlessMuted_data();
    void newerVersionOpensNotesUnlessMuted();
    void failuresAreCountedAndReportedAtTheTwelfth_data();
    void failuresAreCountedAndReportedAtTheTwelfth();
    void releaseNotesAskInTheCurrentLanguage_data();
    void releaseNotesAskInTheCurrentLanguage();
    void notesDialogShowsVersionNotesAndOffer_data();
    void notesDialogShowsVersionNotesAndOffer();
    void failedNotesStillOpenTheDialog();
    void notesOpenOnlyWebLinksAndLoadNoResources();

private:
    /** Waits until the checker has stored the outcome of the version answer. */
    bool waitForAnswer();
};

void tst_HttpUpdateChecker::initTestCase()
{
    QVERIFY2(setUpCase(), qPrintable(LocalHttpServer::certificateError()));
}

void tst_HttpUpdateChecker::init()
{
    clockSeconds = now;
    setUp();
}

void tst_HttpUpdateChecker::cleanup()
{
    // Nothing here may close the program's windows.
    QCOMPARE(closes, 0);
    tearDown();
}

bool tst_HttpUpdateChecker::waitForAnswer()
{
    return QTest::qWaitFor(
        [] {
            const qint64 last = stored("lastUpdateCheck").toLongLong();
            return last == now || last == now - 6 * day;
        },
        20000);
}

void tst_HttpUpdateChecker::checkFollowsStoredState_data()
{
    QTest::addColumn<QVariant>("last");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("queries");
    QTest::addColumn<qint64>("lastAfter");

    const int none = QMessageBox::NoButton;
    QTest::newRow("never asked, Yes") << QVariant() << int(QMessageBox::Yes) << true << true << now;
    QTest::newRow("never asked, No") << QVariant() << int(QMessageBox::No) << true << false << qint64(-1);
    QTest::newRow("stored 0 asks too") << QVariant(0) << int(QMessageBox::No) << true << false << qint64(-1);
    QTest::newRow("checks off") << QVariant(-1) << none << false << false << qint64(-1);
    QTest::newRow("on, never checked") << QVariant(1) << none << false << true << now;
    QTest::newRow("6 days 23 hours ago") << QVariant(now - 6 * day - 23 * 3600) << none << false << false
                                         << now - 6 * day - 23 * 3600;
    QTest::newRow("one second short of a week") << QVariant(now - 604799) << none << false << false << now - 604799;
    QTest::newRow("7 days ago") << QVariant(now - 7 * day) << none << false << true << now;
}

void tst_HttpUpdateChecker::checkFollowsStoredState()
{
    QFETCH(QVariant, last);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, queries);
    QFETCH(qint64, lastAfter);
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.6\n"));
    if (last.isValid())
        QSettings().setValue(QStringLiteral("lastUpdateCheck"), last);
    if (answer != QMessageBox::NoButton)
        boxes->answer({ QMessageBox::StandardButton(answer) });

    checker->check();
    if (queries)
        QVERIFY(waitForAnswer());
    QVERIFY(service.drain());

    QCOMPARE(boxes->count(), asks ? 1 : 0);
    if (asks) {
        const MessageRequest &question = boxes->last();
        QCOMPARE(question.title, QStringLiteral("updates"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.text,
            QStringLiteral("Die Software bietet die Möglichkeit, regelmäßig auf Aktualisierungen zu prüfen.<br><br>"
                           "Möchten Sie die automatische Prüfung aktivieren?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
    }
    QCOMPARE(service.requestsTo(versionPath).size(), queries ? 1 : 0);
    QCOMPARE(stored("lastUpdateCheck").toLongLong(), lastAfter);
    QCOMPARE(HttpUpdateChecker::isAutomaticCheckOn(), lastAfter > 0);
    if (answer == QMessageBox::Yes)
        QCOMPARE(stored("lastUpdateVersion").toString(), QStringLiteral("none"));
    QCOMPARE(dialogs->count, 0);
}

void tst_HttpUpdateChecker::versionQueryGoesOverHttpsOnly_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("address written with http") << QStringLiteral("http");
    QTest::newRow("address written with https") << QStringLiteral("https");
}

void tst_HttpUpdateChecker::versionQueryGoesOverHttpsOnly()
{
    QFETCH(QString, scheme);
    UpdateService service;
    service.makeBase(scheme);
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.6\n"));
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), 1);

    checker->check();
    QVERIFY(waitForAnswer());

    // The server speaks only TLS: an answer at all shows the query went over HTTPS.
    QCOMPARE(stored("updateFails").toInt(), 0);
    QCOMPARE(stored("lastUpdateCheck").toLongLong(), now);
    const auto queries = service.requestsTo(versionPath);
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries.at(0).method, QByteArray("GET"));
#if defined(Q_OS_LINUX)
    QCOMPARE(queries.at(0).target, QByteArray("/packageVersion.php?package=ZelmoTraining&os=Linux"));
#endif
    QCOMPARE(queries.at(0).headers.value("user-agent"), HttpEngine::userAgent());
}

void tst_HttpUpdateChecker::servedVersionLine_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("answer");
    // The version the notes dialog shows, "-" for the "no newer version" box, empty for a failed check.
    QTest::addColumn<QString>("outcome");

    using Answer = LocalHttpServer::Answer;
    QTest::newRow("bare version") << Answer::ok("4.3.7\n") << QStringLiteral("4.3.7");
    QTest::newRow("version at index 1") << Answer::ok("v4.3.7\n") << QStringLiteral("4.3.7");
    QTest::newRow("blank, version and word") << Answer::ok(" 4.3.7 beta\n") << QStringLiteral("4.3.7 beta");
    QTest::newRow("tab and line end") << Answer::ok("\t4.3.7\r\n") << QStringLiteral("4.3.7");
    QTest::newRow("text before the version skipped") << Answer::ok("Version 4.3.7\n4.3.8\n") << QStringLiteral("4.3.8");
    QTest::newRow("only text before the version") << Answer::ok("Version 4.3.7\n") << QString();
    QTest::newRow("line up to its zero byte")
        << Answer::ok(QByteArray("4.3.7\0 evil\n", 12)) << QStringLiteral("4.3.7");
    QTest::newRow("numbers ahead of the running one") << Answer::ok("4.3.10\n") << QStringLiteral("4.3.10");
    QTest::newRow("the running version") << Answer::ok("4.3.6\n") << QStringLiteral("-");
    QTest::newRow("running version with a word") << Answer::ok("4.3.6 beta\n") << QStringLiteral("-");
    QTest::newRow("older version") << Answer::ok("4.2.99\n") << QStringLiteral("-");
    QTest::newRow("path") << Answer::ok("1/../../x\n") << QString();
    QTest::newRow("markup") << Answer::ok("<b>9</b>\n") << QString();
    QTest::newRow("version with a path") << Answer::ok("4.3.7/../../x\n") << QString();
    QTest::newRow("version with markup") << Answer::ok("4.3.7 <b>x</b>\n") << QString();
    QTest::newRow("five numbers") << Answer::ok("4.3.7.1.2\n") << QString();
    QTest::newRow("two words") << Answer::ok("4.3.7 beta two\n") << QString();
    QTest::newRow("empty body") << Answer::ok("") << QString();
    QTest::newRow("server error") << Answer::withStatus(500, "4.3.7\n") << QString();
}

void tst_HttpUpdateChecker::servedVersionLine()
{
    QFETCH(LocalHttpServer::Answer, answer);
    QFETCH(QString, outcome);
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), answer);
    service.server.script(QLatin1String(notesPath), LocalHttpServer::Answer::ok("notes"));
    QString shownVersion;
    dialogs->handler = [&shownVersion](QDialog &dialog) {
        shownVersion = dialog.findChild<QLabel *>(QStringLiteral("versionLabel"))->text();
        return int(QDialog::Rejected);
    };

    checker->checkVerbose();
    QVERIFY(waitForAnswer());
    if (!outcome.isEmpty() && outcome != QLatin1String("-"))
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);
    QVERIFY(service.drain());

    if (outcome.isEmpty()) {
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QStringLiteral("updates"));
        QVERIFY2(boxes->last().text.startsWith(
                     QStringLiteral("Die Prüfung auf Aktualisierungen ist mehrfach fehlgeschlagen.")),
            qPrintable(boxes->last().text));
        QCOMPARE(dialogs->count, 0);
    } else if (outcome == QLatin1String("-")) {
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().icon, QMessageBox::Information);
        QCOMPARE(boxes->last().text,
            QStringLiteral("Es steht keine neuere Version zur Verfügung. Die Software ist auf dem aktuellen Stand."));
        QCOMPARE(dialogs->count, 0);
    } else {
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(shownVersion,
            QStringLiteral("Es steht die neue Software Version <b>%1</b> zur Verfügung.<br>").arg(outcome));
    }
    QCOMPARE(service.requestsTo(notesPath).size(), dialogs->count);
    // Verbose failures report at once, so nothing is left counted.
    QCOMPARE(stored("updateFails").toInt(), 0);
    QCOMPARE(stored("lastUpdateCheck").toLongLong(), now);
}

void tst_HttpUpdateChecker::versionsCompareAsNumbers_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    const auto row = [](const char *name, const char *a, const char *b, int order) {
        QTest::newRow(name) << QString::fromLatin1(a) << QString::fromLatin1(b) << order;
    };
    row("more digits in a part", "4.3.10", "4.3.6", 1);
    row("equal", "4.3.6", "4.3.6", 0);
    row("trailing zero", "4.3", "4.3.0", 0);
    row("shorter and lower", "4.3", "4.3.1", -1);
    row("word below the bare number", "4.3.7 beta", "4.3.7", -1);
    row("word above the lower number", "4.3.7 beta", "4.3.6", 1);
    row("two words as text", "4.3.7 beta", "4.3.7 rc1", -1);
}

void tst_HttpUpdateChecker::versionsCompareAsNumbers()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(qBound(-1, UpdateVersion::compare(a, b), 1), order);
    QCOMPARE(qBound(-1, UpdateVersion::compare(b, a), 1), -order);
}

void tst_HttpUpdateChecker::newerVersionOpensNotesUnlessMuted_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QString>("muted");
    QTest::addColumn<bool>("opens");
    QTest::newRow("automatic, agreed") << false << QStringLiteral("none") << true;
    QTest::newRow("automatic, this version muted") << false << QStringLiteral("4.3.7") << false;
    QTest::newRow("automatic, an older version muted") << false << QStringLiteral("4.3.5") << true;
    QTest::newRow("asked for, this version muted") << true << QStringLiteral("4.3.7") << true;
}

void tst_HttpUpdateChecker::newerVersionOpensNotesUnlessMuted()
{
    QFETCH(bool, verbose);
    QFETCH(QString, muted);
    QFETCH(bool, opens);
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.7\n"));
    service.server.script(QLatin1String(notesPath), LocalHttpServer::Answer::ok("notes"));
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), 1);
    QSettings().setValue(QStringLiteral("lastUpdateVersion"), muted);
    dialogs->handler = [](QDialog &) { return int(QDialog::Rejected); };

    if (verbose)
        checker->checkVerbose();
    else
        checker->check();
    QVERIFY(waitForAnswer());
    if (opens)
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);
    QVERIFY(service.drain());

    QCOMPARE(dialogs->count, opens ? 1 : 0);
    QCOMPARE(service.requestsTo(notesPath).size(), opens ? 1 : 0);
    QCOMPARE(boxes->count(), 0);
    // Closing the dialog without the box ticked mutes nothing.
    QCOMPARE(stored("lastUpdateVersion").toString(), muted);
}

void tst_HttpUpdateChecker::failuresAreCountedAndReportedAtTheTwelfth_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<bool>("internet");
    QTest::addColumn<int>("failsBefore");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("failsAfter");
    QTest::addColumn<qint64>("lastAfter");
    QTest::addColumn<bool>("reported");

    QTest::newRow("first failure") << false << true << 0 << false << 1 << now - 6 * day << false;
    QTest::newRow("eleventh failure") << false << true << 10 << false << 11 << now - 6 * day << false;
    QTest::newRow("twelfth failure") << false << true << 11 << false << 0 << now << true;
    QTest::newRow("answer after failures") << false << true << 11 << true << 0 << now << false;
    QTest::newRow("asked for, first failure") << true << true << 0 << false << 0 << now << true;
    QTest::newRow("asked for, internet switched off") << true << false << 3 << false << 0 << now << true;
}

void tst_HttpUpdateChecker::failuresAreCountedAndReportedAtTheTwelfth()
{
    QFETCH(bool, verbose);
    QFETCH(bool, internet);
    QFETCH(int, failsBefore);
    QFETCH(bool, answered);
    QFETCH(int, failsAfter);
    QFETCH(qint64, lastAfter);
    QFETCH(bool, reported);
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath),
        answered ? LocalHttpServer::Answer::ok("4.3.6\n") : LocalHttpServer::Answer::withStatus(503));
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), 1);
    QSettings().setValue(QStringLiteral("updateFails"), failsBefore);
    if (!internet) {
        QSettings().setValue(QStringLiteral("HTTP_enabled"), false);
        renewChecker();
        service.makeBase();
    }

    if (verbose)
        checker->checkVerbose();
    else
        checker->check();
    QVERIFY(waitForAnswer());

    QCOMPARE(stored("updateFails").toInt(), failsAfter);
    QCOMPARE(stored("lastUpdateCheck").toLongLong(), lastAfter);
    QCOMPARE(boxes->count(), reported ? 1 : 0);
    if (reported) {
        const MessageRequest &box = boxes->last();
        QCOMPARE(box.title, QStringLiteral("updates"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        QString text = QStringLiteral("Die Prüfung auf Aktualisierungen ist mehrfach fehlgeschlagen.<br><br>"
                                      "Informationen zu aktuellen updates finden Sie unter:<br>"
                                      "<a href=\"https://127.0.0.1/training.php\">https://127.0.0.1/training.php</a>");
        if (!internet)
            text += QStringLiteral("<p>Bitte aktivieren Sie den <b>Internetzugriff</b> uber  "
                                   "'Menü - Einstellungen - Internetzugriff' ");
        QCOMPARE(box.text, text);
    }
    if (internet) {
        // One failed answer counts once: no second try over another scheme.
        QVERIFY(service.drain());
        QCOMPARE(service.requestsTo(versionPath).size(), 1);
    } else {
        QCOMPARE(service.server.requests().size(), 0);
    }
}

void tst_HttpUpdateChecker::releaseNotesAskInTheCurrentLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("federation");
    QTest::addColumn<QString>("lang");
    const auto row = [](const char *name, const char *code, const char *federation, const char *lang) {
        QTest::newRow(name) << QString::fromLatin1(code) << QString::fromLatin1(federation)
                            << QString::fromLatin1(lang);
    };
    row("German pack", "DE", "de", "DE");
    row("English pack", "GB", "de", "GB");
    row("lower-case code", "gb", "", "GB");
    row("French pack, German federation", "FR", "de", "DE");
    row("French pack, French federation", "FR", "fr", "");
    row("built-in pack without code", "", "gb", "GB");
}

void tst_HttpUpdateChecker::releaseNotesAskInTheCurrentLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, federation);
    QFETCH(QString, lang);
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.7\n"));
    service.server.script(QLatin1String(notesPath), LocalHttpServer::Answer::ok("notes"));
    checker->setLanguageSource([code, federation] { return HttpUpdateChecker::Language { code, federation }; });
    dialogs->handler = [](QDialog &) { return int(QDialog::Rejected); };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);

    const auto notes = service.requestsTo(notesPath);
    QCOMPARE(notes.size(), 1);
    QByteArray expected = "/releaseNews.php?package=ZelmoTraining&release=4.3.6";
    if (!lang.isEmpty())
        expected += "&LANG=" + lang.toLatin1();
    QCOMPARE(notes.at(0).target, expected);
}

void tst_HttpUpdateChecker::notesDialogShowsVersionNotesAndOffer_data()
{
    QTest::addColumn<bool>("offer");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("downloads");
    QTest::newRow("offer accepted") << true << false << "yesButton" << true;
    QTest::newRow("offer accepted, muted") << true << true << "yesButton" << true;
    QTest::newRow("offer declined, muted") << true << true << "noButton" << false;
    QTest::newRow("offer declined") << true << false << "noButton" << false;
    QTest::newRow("no offer, muted") << false << true << "okButton" << false;
}

void tst_HttpUpdateChecker::notesDialogShowsVersionNotesAndOffer()
{
    QFETCH(bool, offer);
    QFETCH(bool, mute);
    QFETCH(QString, button);
    QFETCH(bool, downloads);
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.7\n"));
    service.server.script(
        QLatin1String(notesPath), LocalHttpServer::Answer::ok("<h1>Neu in 4.3.7</h1><p>Schnellere Wertung</p>"));
    checker->offerDownload = offer;

    QStringList seen;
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

    QCOMPARE(seen.size(), 6);
    QCOMPARE(seen.at(0), QStringLiteral("Es steht die neue Software Version <b>4.3.7</b> zur Verfügung.<br>"));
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
    QList<QByteArray> expected { "/packageVersion.php", "/releaseNews.php" };
    if (downloads)
        expected << "/download.php"
                 << "/ARCHIVE/" + installer.toUtf8() + ".crc32"
                 << "/ARCHIVE/" + installer.toUtf8();
    QCOMPARE(service.pathsBeforeEnd(), expected);
    QCOMPARE(stored("lastUpdateVersion").toString(), mute ? QStringLiteral("4.3.7") : QString());
}

void tst_HttpUpdateChecker::failedNotesStillOpenTheDialog()
{
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.7\n"));
    service.server.script(QLatin1String(notesPath), LocalHttpServer::Answer::withStatus(500, "secret error page"));
    QString notes = QStringLiteral("(not shown)");
    dialogs->handler = [&notes](QDialog &dialog) {
        notes = dialog.findChild<QTextBrowser *>(QStringLiteral("notesBrowser"))->toPlainText();
        return int(QDialog::Rejected);
    };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);

    QCOMPARE(notes, QString());
    QCOMPARE(boxes->count(), 0);
}

void tst_HttpUpdateChecker::notesOpenOnlyWebLinksAndLoadNoResources()
{
    QTemporaryDir dir;
    const QString imagePath = dir.filePath(QStringLiteral("local.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(imagePath));
    const QUrl imageUrl = QUrl::fromLocalFile(imagePath);
    // Named once as a URL and once as a bare path, side by side at the top where they show.
    const QByteArray images = "<p><img src=\"" + imageUrl.toEncoded() + "\" width=\"40\" height=\"40\"><img src=\""
        + imagePath.toUtf8() + "\" width=\"40\" height=\"40\"></p>";

    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.7\n"));
    service.server.script(QLatin1String(notesPath),
        LocalHttpServer::Answer::ok(images
            + "<p><a href=\"file:///etc/passwd\">lokale Datei</a> <a href=\"mailto:x@example.org\">Post</a> "
              "<a href=\"https://example.org/news\">Neuigkeiten</a></p>"));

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
        clickText(browser, QStringLiteral("lokale Datei"));
        clickText(browser, QStringLiteral("Post"));
        clickText(browser, QStringLiteral("Neuigkeiten"));
        auto *info = dialog.findChild<QLabel *>(QStringLiteral("infoLabel"));
        emit info->linkActivated(QStringLiteral("https://127.0.0.1/training.php"));
        return int(QDialog::Rejected);
    };

    checker->checkVerbose();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);

    QCOMPARE(redPixels, 0);
    QCOMPARE(launcher->requests.size(), 2);
    QCOMPARE(launcher->requests.at(0).kind, LaunchRequest::OpenUrl);
    QCOMPARE(launcher->requests.at(0).url, QUrl(QStringLiteral("https://example.org/news")));
    QCOMPARE(launcher->requests.at(1).url, QUrl(QStringLiteral("https://127.0.0.1/training.php")));
}

ZELMO_TEST_MAIN(tst_HttpUpdateChecker)
#include "tst_HttpUpdateChecker.moc"
