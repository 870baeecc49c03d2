/*
 * Tests the update checker against a local TLS server whose answers each test scripts per path,
 * with a fixed clock and stored settings as the starting state. The fixture records message boxes
 * and dialogs instead of showing them, so each test runs a check, waits for the server's answer,
 * then compares the recorded boxes, dialogs, server requests and stored settings. Together the
 * tests cover: how stored values decide between asking, querying or doing nothing; which version
 * lines count as valid; how versions are ordered; when failures are reported; and how a held
 * answer waits until release.
 */
#include "helper_UpdateService.h"

#include "ZelmoTest.h"
#include "net/HttpUpdateChecker.h"
#include "net/UpdateVersion.h"

#include <QLabel>

// Lets LocalHttpServer::Answer be a QTest data column, as the version-line and held-answer tests
// need.
Q_DECLARE_METATYPE(LocalHttpServer::Answer)

namespace {

// Past 2038: a time read back as 32 bits would turn negative.
constexpr qint64 now = 2300000000;
// Seconds per day, so 7 * day is 604800, the week the stored-state rows test against.
constexpr qint64 day = 86400;

// The two paths scripted on the local server: the version query and the release notes fetched for
// a newer version.
const char *const versionPath = "/packageVersion.php";
const char *const notesPath = "/releaseNews.php";

} // namespace

// UpdateFixture supplies setUpCase, setUp and tearDown, called from the slots below.
class tst_HttpUpdateChecker : public QObject, private UpdateFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productNamesItsPackageAndInfoPage_data();
    void productNamesItsPackageAndInfoPage();
    void checkFollowsStoredState_data();
    void checkFollowsStoredState();
    void withoutAServiceNothingIsAskedQueriedOrCounted_data();
    void withoutAServiceNothingIsAskedQueriedOrCounted();
    void versionQueryGoesOverHttpsOnly_data();
    void versionQueryGoesOverHttpsOnly();
    void servedVersionLine_data();
    void servedVersionLine();
    void versionsCompareAsNumbers_data();
    void versionsCompareAsNumbers();
    void failuresAreCountedAndReportedAtTheTwelfth_data();
    void failuresAreCountedAndReportedAtTheTwelfth();
    void heldAnswerShowsOnlyAfterRelease_data();
    void heldAnswerShowsOnlyAfterRelease();
};

void tst_HttpUpdateChecker::initTestCase()
{
    // If the case setup fails, the whole case stops with the local server's certificate error as
    // the message.
    QVERIFY2(setUpCase(), qPrintable(LocalHttpServer::certificateError()));
}

void tst_HttpUpdateChecker::init()
{
    // The fixed clock is set before setUp, so every row starts from the same now that its expected
    // times are written against.
    clockSeconds = now;
    setUp();
}

void tst_HttpUpdateChecker::cleanup()
{
    // Nothing here may close the program's windows.
    QCOMPARE(closes, 0);
    // Runs only after the close count has been checked.
    tearDown();
}

// Maps application names to package and info page: several applications share a package, and an
// unknown name keeps its own name as package but falls back to /zelmo.php.
void tst_HttpUpdateChecker::productNamesItsPackageAndInfoPage_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("page");
    const auto row = [](const char *application, const char *package, const char *page) {
        QTest::newRow(application) << QString::fromLatin1(application) << QString::fromLatin1(package)
                                   << QString::fromLatin1(page);
    };
    row("ZelmoTronvelt", "ZelmoTraining", "/training.php");
    row("ViLo2008", "ViLo", "/vilo.php");
    row("Quib", "Quib", "/quib.php");
    row("ZelmoWettkampfbuero", "Buero", "/zelmo.php");
    row("ZelmoAusbildung", "Ausbildung", "/ausbildung.php");
    row("ZelmoKampfrichter", "Zelmo", "/zelmo.php");
    row("ZelmoObmann", "Zelmo", "/zelmo.php");
    row("ZelmoAnzeige", "Zelmo", "/zelmo.php");
    row("ZelmoInfoTerm", "Zelmo", "/zelmo.php");
    row("Korvell", "Korvell", "/korvell.php");
    row("Brantis", "Korvell", "/korvell.php");
    row("Unbekannt", "Unbekannt", "/zelmo.php");
}

void tst_HttpUpdateChecker::productNamesItsPackageAndInfoPage()
{
    QFETCH(QString, application);
    QFETCH(QString, package);
    QFETCH(QString, page);
    // Each product keeps settings of its own, so the name comes first. The
    // deployment's address is written with http; the info page is on its host, over https.
    QCoreApplication::setApplicationName(application);
    // The stored address uses http; the next lines expect the base address and info page both
    // turned to https on the same host.
    QSettings().setValue(QStringLiteral("updateBaseAddress"), QStringLiteral("http://updates.example.org"));

    QCOMPARE(HttpUpdateChecker::packageName(), package);
    QCOMPARE(HttpUpdateChecker::infoPageAddress(), QStringLiteral("https://updates.example.org") + page);
    QCOMPARE(HttpUpdateChecker::baseAddress(), QUrl(QStringLiteral("https://updates.example.org")));
}

void tst_HttpUpdateChecker::checkFollowsStoredState_data()
{
    // last is the stored lastUpdateCheck, where absent means never stored; answer is the scripted
    // reply to the consent question; lastAfter is what must be stored afterwards.
    QTest::addColumn<QVariant>("last");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("queries");
    QTest::addColumn<qint64>("lastAfter");

    // NoButton means no reply is scripted, for rows where no question may appear.
    const int none = MessageBox::NoButton;
    QTest::newRow("never asked, Yes") << QVariant() << int(MessageBox::Yes) << true << true << now;
    // Declining stores -1, which then reads as checks off.
    QTest::newRow("never asked, No") << QVariant() << int(MessageBox::No) << true << false << qint64(-1);
    QTest::newRow("stored 0 asks too") << QVariant(0) << int(MessageBox::No) << true << false << qint64(-1);
    QTest::newRow("checks off") << QVariant(-1) << none << false << false << qint64(-1);
    // A stored 1 means checks are on but never done, so the query runs at once without asking.
    QTest::newRow("on, never checked") << QVariant(1) << none << false << true << now;
    QTest::newRow("6 days 23 hours ago") << QVariant(now - 6 * day - 23 * 3600) << none << false << false
                                         << now - 6 * day - 23 * 3600;
    // 604799 is one second under 7 * day, so no query yet; exactly 604800 in the last row queries
    // and stores now.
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
    // 4.3.6 is the running version, so a successful query ends quietly with no notes dialog.
    service.server.script(QLatin1String(versionPath), LocalHttpServer::Answer::ok("4.3.6\n"));
    if (last.isValid())
        QSettings().setValue(QStringLiteral("lastUpdateCheck"), last);
    if (answer != MessageBox::NoButton)
        boxes->answer({ MessageBox::StandardButton(answer) });

    checker->check();
    // Only rows that query get an answer to wait for.
    if (queries)
        QVERIFY(waitForAnswer());
    QVERIFY(service.drain());

    // The consent question appears only when nothing usable is stored, that is, absent or 0.
    QCOMPARE(boxes->count(), asks ? 1 : 0);
    if (asks) {
        const MessageRequest &question = boxes->last();
        QCOMPARE(question.title, QStringLiteral("updates"));
        QCOMPARE(question.icon, MessageBox::Question);
        QCOMPARE(question.text,
            QStringLiteral("Die Software bietet die Möglichkeit, regelmäßig auf Aktualisierungen zu prüfen.<br><br>"
                           "Möchten Sie die automatische Prüfung aktivieren?"));
        QCOMPARE(question.buttons, MessageBox::Yes | MessageBox::No);
        QCOMPARE(question.defaultButton, MessageBox::Yes);
    }
    QCOMPARE(service.requestsTo(versionPath).size(), queries ? 1 : 0);
    QCOMPARE(storedSetting("lastUpdateCheck").toLongLong(), lastAfter);
    // Automatic checks count as on exactly when the stored time is positive; -1 reads as off.
    QCOMPARE(HttpUpdateChecker::isAutomaticCheckOn(), lastAfter > 0);
    if (answer == MessageBox::Yes)
        QCOMPARE(storedSetting("lastUpdateVersion").toString(), QStringLiteral("none"));
    QCOMPARE(dialogs->count, 0);
}

void tst_HttpUpdateChecker::withoutAServiceNothingIsAskedQueriedOrCounted_data()
{
    // Each row leaves the checker without a service: no address, the reserved .invalid default
    // with either scheme or a trailing slash, or a blank address.
    QTest::addColumn<QVariant>("address");
    QTest::addColumn<QVariant>("last");
    QTest::newRow("no address, first start") << QVariant() << QVariant();
    QTest::newRow("the reserved default")
        << QVariant(QStringLiteral("http://updates.zelmotronvelt.invalid")) << QVariant();
    QTest::newRow("the reserved default over https")
        << QVariant(QStringLiteral("https://updates.zelmotronvelt.invalid/")) << QVariant(1);
    QTest::newRow("blank address, checks on long ago") << QVariant(QStringLiteral("  ")) << QVariant(now - 30 * day);
}

void tst_HttpUpdateChecker::withoutAServiceNothingIsAskedQueriedOrCounted()
{
    QFETCH(QVariant, address);
    QFETCH(QVariant, last);
    if (address.isValid())
        QSettings().setValue(QStringLiteral("updateBaseAddress"), address);
    if (last.isValid())
        QSettings().setValue(QStringLiteral("lastUpdateCheck"), last);
    QVERIFY(!HttpUpdateChecker::isServiceConfigured());

    // The automatic check at start: no consent question, no query, nothing stored.
    checker->check();
    QCOMPARE(boxes->count(), 0);
    // Absent stays absent, and a stored time stays as it was.
    QCOMPARE(storedSetting("lastUpdateCheck").isValid(), last.isValid());
    QCOMPARE(storedSetting("lastUpdateCheck").toLongLong(), last.toLongLong());
    QVERIFY(!storedSetting("updateFails").isValid());

    // The menu's "Aktualisierung" and an explicit check say so, once each.
    checker->dialog();
    checker->checkVerbose();
    // Two boxes, one from each call; the automatic check before them added none.
    QCOMPARE(boxes->count(), 2);
    for (const MessageRequest &box : qAsConst(boxes->requests)) {
        QCOMPARE(box.icon, MessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("updates"));
        QVERIFY2(box.text.contains(QStringLiteral("kein Aktualisierungsdienst eingerichtet")), qPrintable(box.text));
    }
    QCOMPARE(storedSetting("lastUpdateCheck").isValid(), last.isValid());
    QCOMPARE(storedSetting("lastUpdateCheck").toLongLong(), last.toLongLong());
    QVERIFY(!storedSetting("updateFails").isValid());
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
    // 1 marks checks on but never done, so check() queries without the consent question.
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), 1);

    checker->check();
    QVERIFY(waitForAnswer());

    // The server speaks only TLS: an answer at all shows the query went over HTTPS.
    QCOMPARE(storedSetting("updateFails").toInt(), 0);
    QCOMPARE(storedSetting("lastUpdateCheck").toLongLong(), now);
    const auto queries = service.requestsTo(versionPath);
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries.at(0).method, QByteArray("GET"));
#if defined(Q_OS_LINUX)
    // The query names the package and the operating system, so it is compared only on Linux.
    QCOMPARE(queries.at(0).target, QByteArray("/packageVersion.php?package=ZelmoTraining&os=Linux"));
#endif
    // The query must carry the HTTP engine's user agent.
    QCOMPARE(queries.at(0).headers.value("user-agent"), HttpEngine::userAgent());
}

void tst_HttpUpdateChecker::servedVersionLine_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("answer");
    // The version the notes dialog shows, "-" for the "no newer version" box, empty for a failed check.
    QTest::addColumn<QString>("outcome");

    using Answer = LocalHttpServer::Answer;
    // A valid line: optional leading blanks and one leading character, up to four numbers, at most
    // one word, and the line ends at a zero byte; a line that fails is skipped for the next one,
    // as the "Version 4.3.7" rows show.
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
    // Five numbers, paths, markup and a second word all fail the whole answer, as do an empty body
    // and a 500 status.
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
    // Reads the version line from the notes dialog and rejects it, so the test does not block on
    // it.
    dialogs->handler = [&shownVersion](QDialog &dialog) {
        shownVersion = dialog.findChild<QLabel *>(QStringLiteral("versionLabel"))->text();
        return int(QDialog::Rejected);
    };

    checker->checkVerbose();
    QVERIFY(waitForAnswer());
    // Only a newer version opens the notes dialog, after the notes themselves arrive, hence the
    // longer wait.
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
        QCOMPARE(boxes->last().icon, MessageBox::Information);
        QCOMPARE(boxes->last().text,
            QStringLiteral("Es steht keine neuere Version zur Verfügung. Die Software ist auf dem aktuellen Stand."));
        QCOMPARE(dialogs->count, 0);
    } else {
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(shownVersion,
            QStringLiteral("Es steht die neue Software Version <b>%1</b> zur Verfügung.<br>").arg(outcome));
    }
    // Notes are fetched once for each dialog shown, and not at all otherwise.
    QCOMPARE(service.requestsTo(notesPath).size(), dialogs->count);
    // Verbose failures report at once, so nothing is left counted.
    QCOMPARE(storedSetting("updateFails").toInt(), 0);
    QCOMPARE(storedSetting("lastUpdateCheck").toLongLong(), now);
}

void tst_HttpUpdateChecker::versionsCompareAsNumbers_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    const auto row = [](const char *name, const char *a, const char *b, int order) {
        QTest::newRow(name) << QString::fromLatin1(a) << QString::fromLatin1(b) << order;
    };
    // 4.3.10 is above 4.3.6 because parts compare as numbers, 10 against 6; as text, "1" would
    // sort below "6".
    row("more digits in a part", "4.3.10", "4.3.6", 1);
    row("equal", "4.3.6", "4.3.6", 0);
    // Missing parts count as zero, so 4.3 equals 4.3.0 and sits below 4.3.1.
    row("trailing zero", "4.3", "4.3.0", 0);
    row("shorter and lower", "4.3", "4.3.1", -1);
    // A word puts a version below the same bare number but above any lower number; two words
    // compare as text, so beta sorts below rc1.
    row("word below the bare number", "4.3.7 beta", "4.3.7", -1);
    row("word above the lower number", "4.3.7 beta", "4.3.6", 1);
    row("two words as text", "4.3.7 beta", "4.3.7 rc1", -1);
}

void tst_HttpUpdateChecker::versionsCompareAsNumbers()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // qBound clamps compare's result so only its sign counts; the next line checks that swapping
    // the arguments flips it.
    QCOMPARE(qBound(-1, UpdateVersion::compare(a, b), 1), order);
    QCOMPARE(qBound(-1, UpdateVersion::compare(b, a), 1), -order);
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

    // A quiet failure adds one to the count and stores now - 6 * day, 2299481600, so the next
    // check falls due a day later instead of a week later.
    QTest::newRow("first failure") << false << true << 0 << false << 1 << now - 6 * day << false;
    QTest::newRow("eleventh failure") << false << true << 10 << false << 11 << now - 6 * day << false;
    // At 11 stored failures the twelfth resets the count to 0, stores now and reports; an answer
    // after failures also resets, without a box.
    QTest::newRow("twelfth failure") << false << true << 11 << false << 0 << now << true;
    QTest::newRow("answer after failures") << false << true << 11 << true << 0 << now << false;
    // A verbose check reports its first failure at once and counts nothing; with internet switched
    // off it reports too, whatever was counted.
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
        // Internet access off is stored first and the checker is renewed, so the checker running
        // the test is built with it.
        QSettings().setValue(QStringLiteral("HTTP_enabled"), false);
        renewChecker();
        service.makeBase();
    }

    if (verbose)
        checker->checkVerbose();
    else
        checker->check();
    QVERIFY(waitForAnswer());

    QCOMPARE(storedSetting("updateFails").toInt(), failsAfter);
    QCOMPARE(storedSetting("lastUpdateCheck").toLongLong(), lastAfter);
    QCOMPARE(boxes->count(), reported ? 1 : 0);
    if (reported) {
        const MessageRequest &box = boxes->last();
        QCOMPARE(box.title, QStringLiteral("updates"));
        QCOMPARE(box.icon, MessageBox::Information);
        QCOMPARE(box.defaultButton, MessageBox::Ok);
        QCOMPARE(box.format, Qt::RichText);
        // The link is the info page on the local server's host, built the same way as in the
        // product-name test.
        QString text = QStringLiteral("Die Prüfung auf Aktualisierungen ist mehrfach fehlgeschlagen.<br><br>"
                                      "Informationen zu aktuellen updates finden Sie unter:<br>"
                                      "<a href=\"https://127.0.0.1/training.php\">https://127.0.0.1/training.php</a>");
        // With internet switched off, the report adds a paragraph on where to switch it on.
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
        // With internet off, not a single request reaches the server.
        QCOMPARE(service.server.requests().size(), 0);
    }
}

// The held-answer slots defined below still link, since the class above already declares them.
ZELMO_TEST_MAIN(tst_HttpUpdateChecker)
#include "tst_HttpUpdateChecker.moc"

void tst_HttpUpdateChecker::heldAnswerShowsOnlyAfterRelease_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("answer");
    // What the answer shows once released: "notes" for the release notes, else the start of its box.
    QTest::addColumn<QString>("shown");

    using Answer = LocalHttpServer::Answer;
    // shown is either "notes", for the notes dialog, or the opening words of the box the released
    // answer must show.
    QTest::newRow("newer version") << Answer::ok("4.3.7\n") << QStringLiteral("notes");
    QTest::newRow("running version") << Answer::ok("4.3.6\n") << QStringLiteral("Es steht keine neuere Version");
    QTest::newRow("server error") << Answer::withStatus(500) << QStringLiteral("Die Prüfung auf Aktualisierungen");
}

void tst_HttpUpdateChecker::heldAnswerShowsOnlyAfterRelease()
{
    QFETCH(LocalHttpServer::Answer, answer);
    QFETCH(QString, shown);
    UpdateService service;
    service.makeBase();
    service.server.script(QLatin1String(versionPath), answer);
    service.server.script(QLatin1String(notesPath), LocalHttpServer::Answer::ok("notes"));
    // Every dialog is rejected at once, so only the count of dialogs shown matters.
    dialogs->handler = [](QDialog &) { return int(QDialog::Rejected); };

    // Holding before the check makes the checker keep the result of the answer rather than show
    // it.
    checker->setHeld(true);
    checker->checkVerbose();
    QVERIFY(waitForAnswer());
    // Whatever the answer would start has had every chance to come through.
    QVERIFY(service.drain());
    // Pending events run so any box, dialog or notes fetch that held back has had its chance; none
    // may appear.
    QCoreApplication::processEvents();
    QCOMPARE(boxes->count(), 0);
    QCOMPARE(dialogs->count, 0);
    // Even the notes fetch for a newer version waits for release.
    QCOMPARE(service.requestsTo(notesPath).size(), 0);

    // Release shows the kept result; a newer version first fetches the notes, hence the wait for
    // the dialog.
    checker->setHeld(false);
    if (shown == QLatin1String("notes")) {
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->count, 1, 20000);
        QCOMPARE(service.requestsTo(notesPath).size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 20000);
        QVERIFY2(boxes->last().text.startsWith(shown), qPrintable(boxes->last().text));
    }
    // Shown once: a second release finds nothing left.
    checker->setHeld(true);
    checker->setHeld(false);
    QVERIFY(service.drain());
    QCoreApplication::processEvents();
    // Exactly one box or dialog in all, counting both kinds together.
    QCOMPARE(boxes->count() + dialogs->count, 1);
}
