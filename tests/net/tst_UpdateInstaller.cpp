/*
 * Checks the download and later start of an update installer. downloadUpdate asks download.php,
 * then fetches a check file of name, size and CRC and then the installer. Only a file matching all
 * three is kept under a versioned name and recorded in the settings by name, size and SHA-256.
 * checkInstallUpdate, run after the event loop ends, tidies the update folder and starts only a
 * recorded file whose bytes still match the record. The tests script the local server and watch
 * message boxes, the progress window, the close timer and the launcher through the fixture; one
 * test reruns this executable as a child under a file-size limit.
 */
#include "helper_FileSizeLimit.h"
#include "helper_UpdateService.h"

#include "RichTextShown.h"
#include "ZelmoTest.h"
#include "net/HttpUpdateChecker.h"
#include "net/ProgressWindow.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <limits>

#include <zlib.h>

// Registers Answer with Qt's meta-type system so it can be a column in QTest data tables.
Q_DECLARE_METATYPE(LocalHttpServer::Answer)

namespace {

// installer is the name tests pin in the settings; versioned is the name a 4.3.10 download is kept
// under, the version joined by a hyphen before .tgz.
const QString installer = QStringLiteral("ZelmoTraining_Linux_64.tgz");
const QString versioned = QStringLiteral("ZelmoTraining_Linux_64-4.3.10.tgz");

// zlib's CRC-32 starts from and ends with an inversion; undoing both gives the
// CRC started at 0 and left as it is.
quint32 plainCrc(const QByteArray &data)
{
    return quint32(
        crc32(0xFFFFFFFFUL, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) ^ 0xFFFFFFFFUL);
}

// Byte i is (i*31 + i/1000) & 0xFF, e.g. byte 1 is 31 and byte 1000 is (31000 + 1) & 0xFF = 25, so
// a dropped or shifted byte changes size or CRC.
QByteArray patternBody(int size)
{
    QByteArray body;
    body.reserve(size);
    for (int i = 0; i < size; ++i)
        body.append(char((i * 31 + i / 1000) & 0xFF));
    return body;
}

// One field per line: name, size and CRC, e.g. ("a.tgz", 3000, "1f") gives "a.tgz\n3000\n1f\n".
QByteArray checkFile(const QString &name, qint64 size, const QString &crc)
{
    return (name + QLatin1Char('\n') + QString::number(size) + QLatin1Char('\n') + crc + QLatin1Char('\n')).toUtf8();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which fails any comparison with a
    // non-empty body.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Lower-case hex, the form compared with updateVerifiedSha256 after a download.
QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QStringList folderEntries()
{
    // Hidden and system entries are listed too, so no leftover escapes the comparison; sorting is
    // by character code, e.g. -4.3.10.tgz before -4.3.6.tgz.
    QStringList entries = QDir(HttpUpdateChecker::updateFolder())
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

QProgressBar *progressBar()
{
    // Null when no window named updateProgressWindow exists, which proves no download began.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("updateProgressWindow"))
            return widget->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    return nullptr;
}

void setInstallerName(const QString &name)
{
    // The key depends on the platform: on 64-bit Linux platformCode is 2, so the key is
    // updateInstaller2.
    QSettings().setValue(QStringLiteral("updateInstaller%1").arg(HttpUpdateChecker::platformCode()), name);
}

// Writes the record checkInstallUpdate compares with the file on disk: name, size in bytes and
// SHA-256.
void recordVerified(const QString &name, const QByteArray &content)
{
    QSettings settings;
    settings.setValue(QStringLiteral("updateVerifiedFile"), name);
    settings.setValue(QStringLiteral("updateVerifiedSize"), qint64(content.size()));
    settings.setValue(QStringLiteral("updateVerifiedSha256"), sha256(content));
}

bool hasRecord()
{
    // A record counts as present when its name key exists.
    return QSettings().contains(QStringLiteral("updateVerifiedFile"));
}

/** Set in the environment of the child run, which alone downloads onto the small disk. */
const char *const fullDiskChildVariable = "ZELMO_FULL_DISK_CHILD";
// Test function the child runs, passed as its only command-line argument.
const char *const fullDiskChildFunction = "downloadOntoAFullDisk";

// An answer that failed with a text of the caller's choice.
class FailedReply : public QNetworkReply
{
public:
    // An already finished reply with ContentNotFoundError and the given text, so
    // httpDownloadFinished can be called without any network.
    explicit FailedReply(const QString &text)
    {
        // Opening clears the error text, so it comes first.
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ContentNotFoundError, text);
        setFinished(true);
    }
    // Nothing is in flight, so aborting does nothing.
    void abort() override { }

protected:
    // -1 reports that there is nothing to read.
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

class tst_UpdateInstaller : public QObject, private UpdateFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileCrc32_data();
    void fileCrc32();
    void progressWindowCountsBytesOrRunsBusy();
    void installerNameFollowsPlatformAndSettings();
    void downloadIsCheckedBeforeItGetsItsVersion_data();
    void downloadIsCheckedBeforeItGetsItsVersion();
    void failedDownloadShowsItsReasonEscaped();
    void failedDownloadShowsItsReasonAsText_data();
    void failedDownloadShowsItsReasonAsText();
    void fullDiskDuringDownloadIsNamed();
    void downloadOntoAFullDisk_data();
    void downloadOntoAFullDisk();
    void noInstallerForThisPlatformRequestsNothing();
    void versionThatIsNoVersionNeverNamesAFile();
    void exitCleansFolderAndStartsOnlyTheVerifiedInstaller_data();
    void exitCleansFolderAndStartsOnlyTheVerifiedInstaller();
    void updateRunsFromCheckToInstallerStart();
};

void tst_UpdateInstaller::initTestCase()
{
    // The whole case fails when setUpCase does, with the server's certificate error as the reason.
    QVERIFY2(setUpCase(), qPrintable(LocalHttpServer::certificateError()));
}

void tst_UpdateInstaller::init()
{
    setUp();
}

void tst_UpdateInstaller::cleanup()
{
    tearDown();
}

void tst_UpdateInstaller::fileCrc32_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<quint32>("crc");
    // An empty file gives 0, the same as the missing file checked below.
    QTest::newRow("empty file") << QByteArray() << quint32(0);
    QTest::newRow("abc") << QByteArray("abc") << quint32(0xCA6598D0);
    // Across the 1024-byte blocks, with zlib as the independent reckoner.
    const QByteArray long3000 = patternBody(3000);
    // 3000 bytes cover two whole 1024-byte blocks and 952 more; 2048 is exactly two blocks with no
    // remainder.
    QTest::newRow("3000 bytes") << long3000 << plainCrc(long3000);
    const QByteArray exact = patternBody(2048);
    QTest::newRow("two whole blocks") << exact << plainCrc(exact);
}

void tst_UpdateInstaller::fileCrc32()
{
    QFETCH(QByteArray, content);
    QFETCH(quint32, crc);
    // The oracle agrees with the known value first.
    QCOMPARE(plainCrc("abc"), quint32(0xCA6598D0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    QVERIFY(writeFile(path, content));
    QCOMPARE(HttpUpdateChecker::fileCrc32(path), crc);
    // A file that cannot be opened gives 0 as well.
    QCOMPARE(HttpUpdateChecker::fileCrc32(dir.filePath(QStringLiteral("missing.bin"))), quint32(0));
}

void tst_UpdateInstaller::progressWindowCountsBytesOrRunsBusy()
{
    ProgressWindow window;
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QVERIFY(bar);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("progressLabel"))->text(),
        QStringLiteral("Die benötigte Datei wird heruntergeladen.<br>Dies kann etwas dauern..."));

    // A range of 0 to 0 is the bar's busy mode.
    window.setBusy(-1);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    // Both values are byte counts: 40960 of 102400 fills 40 percent.
    window.setMaximum(102400);
    window.setValue(40960);
    QCOMPARE(bar->maximum(), 102400);
    QCOMPARE(bar->value(), 40960);
    // An unknown size (the check file failed) keeps the bar busy.
    window.setMaximum(0);
    QCOMPARE(bar->maximum(), 0);
    // Beyond the bar's int: the bar is full rather than wrapped around.
    window.setMaximum(qint64(5) << 30);
    QCOMPARE(bar->maximum(), std::numeric_limits<int>::max());
}

void tst_UpdateInstaller::installerNameFollowsPlatformAndSettings()
{
    // Word size read from the build architecture's name; only the Linux branch uses it.
    const bool is64 = QSysInfo::buildCpuArchitecture().contains(QLatin1String("64"));
#if defined(Q_OS_LINUX)
    // Linux code 1 is 32-bit and 2 is 64-bit; the 64-bit archive name carries _64.
    QCOMPARE(HttpUpdateChecker::platformCode(), is64 ? 2 : 1);
    QCOMPARE(HttpUpdateChecker::installerName(),
        is64 ? QStringLiteral("ZelmoTraining_Linux_64.tgz") : QStringLiteral("ZelmoTraining_Linux.tgz"));
#else
    Q_UNUSED(is64)
#endif
    // The deployment names its own installer; a folder in the setting is dropped.
    setInstallerName(QStringLiteral("../../elsewhere/Zelmo_Test_64.tgz"));
    QCOMPARE(HttpUpdateChecker::installerName(), QStringLiteral("Zelmo_Test_64.tgz"));
    // With settings cleared and an unknown application name there is no installer, while the
    // package name falls back to the application name.
    QSettings().clear();
    QCoreApplication::setApplicationName(QStringLiteral("Unbekannt"));
    QCOMPARE(HttpUpdateChecker::installerName(), QString());
    QCOMPARE(HttpUpdateChecker::packageName(), QStringLiteral("Unbekannt"));
    QCOMPARE(HttpUpdateChecker::infoPageAddress(), QStringLiteral("https://updates.zelmotronvelt.invalid/zelmo.php"));
}

void tst_UpdateInstaller::downloadIsCheckedBeforeItGetsItsVersion_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("check");
    QTest::addColumn<LocalHttpServer::Answer>("file");
    // "ok", "error" (the check failed) or "failed" (the download failed).
    QTest::addColumn<QString>("outcome");

    using Answer = LocalHttpServer::Answer;
    // One 100 KiB body and its CRC serve every row; pieces sends it in 8192-byte parts.
    const QByteArray body = patternBody(100 * 1024);
    const quint32 crc = plainCrc(body);
    const Answer served = Answer::pieces(body, 8192, 5);
    // The check file's CRC is accepted in upper- or lower-case hex, with blanks and CRLF around
    // each field.
    QTest::newRow("upper-case CRC") << Answer::ok(checkFile(installer, body.size(), QString::number(crc, 16).toUpper()))
                                    << served << "ok";
    QTest::newRow("lower-case CRC, blanks around") << Answer::ok("  " + installer.toUtf8() + " \r\n "
        + QByteArray::number(body.size()) + " \r\n " + QByteArray::number(crc, 16) + " \r\n")
                                                   << served << "ok";
    // Each error row breaks one check: the body one byte short, another installer's name, the
    // CRC's lowest bit flipped, or no check file at all.
    QTest::newRow("file one byte short") << Answer::ok(checkFile(installer, body.size(), QString::number(crc, 16)))
                                         << Answer::ok(body.left(body.size() - 1)) << "error";
    QTest::newRow("check file names another installer")
        << Answer::ok(checkFile(QStringLiteral("ZelmoTraining_Setup_64.exe"), body.size(), QString::number(crc, 16)))
        << served << "error";
    QTest::newRow("CRC differs") << Answer::ok(checkFile(installer, body.size(), QString::number(crc ^ 1, 16)))
                                 << served << "error";
    QTest::newRow("check file missing") << Answer::withStatus(404) << served << "error";
    // Only a failed installer request counts as failed, and its text carries the server's reason.
    QTest::newRow("installer missing") << Answer::ok(checkFile(installer, body.size(), QString::number(crc, 16)))
                                       << Answer::withStatus(404) << "failed";
}

void tst_UpdateInstaller::downloadIsCheckedBeforeItGetsItsVersion()
{
    QFETCH(LocalHttpServer::Answer, check);
    QFETCH(LocalHttpServer::Answer, file);
    QFETCH(QString, outcome);
    const QByteArray body = patternBody(100 * 1024);
    setInstallerName(installer);
    UpdateService service;
    service.makeBase();
    // download.php answers with an empty body; the check file and installer come from the row.
    service.server.script(QStringLiteral("/download.php"), LocalHttpServer::Answer::ok(""));
    service.server.script(QStringLiteral("/ARCHIVE/") + installer + QStringLiteral(".crc32"), check);
    service.server.script(QStringLiteral("/ARCHIVE/") + installer, file);
    // The timer is looked up before the download so its state can be read inside the box call.
    auto *timer = checker->findChild<QTimer *>(QStringLiteral("closeTimer"));
    QVERIFY(timer);
    // Whether the windows' close is already on its way while the box is up,
    // and how long it still has to go: read at the box, in the same call that
    // started the timer, so no wait of the test's own counts against it.
    bool closingAtBox = false;
    int remainingAtBox = -1;
    // The wrapper records the timer's state and then hands the request on, so boxes still counts
    // it.
    const MessageSeam::Responder recording = MessageSeam::responder();
    MessageSeam::setResponder([&](const MessageRequest &request) {
        closingAtBox = timer->isActive();
        remainingAtBox = timer->remainingTime();
        return recording(request);
    });

    checker->downloadUpdate(QStringLiteral("4.3.10"));
    // The progress window is visible at once, before any answer arrives.
    QVERIFY(progressBar());
    QVERIFY(progressBar()->window()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 20000);
    // The plain recorder is restored before the checks, so later boxes are not measured.
    MessageSeam::setResponder(recording);

    // Every row expects all three requests in this order, even with a missing or wrong check file:
    // the installer is fetched anyway and judged afterwards.
    const QList<QByteArray> paths { "/download.php", "/ARCHIVE/" + installer.toUtf8() + ".crc32",
        "/ARCHIVE/" + installer.toUtf8() };
    QCOMPARE(service.paths(), paths);
    // download.php gets the installer's name as its file parameter.
    QCOMPARE(service.server.requests().at(0).target, "/download.php?file=" + installer.toUtf8());
    // The progress window is hidden once the box is up, whatever the outcome.
    QVERIFY(!progressBar()->window()->isVisible());
    const MessageRequest &box = boxes->last();
    const QString folder = HttpUpdateChecker::updateFolder();
    if (outcome == QLatin1String("ok")) {
        QCOMPARE(box.title, QStringLiteral("Update"));
        QCOMPARE(box.icon, MessageBox::Information);
        QCOMPARE(box.format, Qt::RichText);
        QCOMPARE(box.text,
            QStringLiteral("Die nötige Datei wurde erfolgreich heruntergeladen.<br><br><b>ZelmoTronvelt wird jetzt "
                           "geschlossen, und die Aktualisierung gestartet.</b>"));
        // Only the versioned file remains in the folder, holding exactly the served bytes.
        QCOMPARE(folderEntries(), QStringList { versioned });
        QCOMPARE(readFile(folder + versioned), body);
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("updateVerifiedFile")).toString(), versioned);
        QCOMPARE(settings.value(QStringLiteral("updateVerifiedSize")).toLongLong(), qint64(body.size()));
        QCOMPARE(settings.value(QStringLiteral("updateVerifiedSha256")).toString(), sha256(body));
        // The bar counted the bytes written so far against the size of the check file.
        QCOMPARE(progressBar()->maximum(), body.size());
        QVERIFY(progressBar()->value() > 0);
        QVERIFY(closingAtBox);
        // A 5000 ms interval with over 4000 ms left at the box means the timer started right
        // before the box, not after the user closed it.
        QCOMPARE(timer->interval(), 5000);
        QVERIFY2(remainingAtBox > 4000, qPrintable(QString::number(remainingAtBox)));
        QCOMPARE(closes, 0);
        // Firing timeout by hand closes the windows exactly once, without waiting five seconds.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(closes, 1);
        return;
    }

    QCOMPARE(box.title, QStringLiteral("Download"));
    QCOMPARE(box.icon, MessageBox::Warning);
    if (outcome == QLatin1String("error")) {
        QCOMPARE(box.text, QStringLiteral("Beim Herunterladen der benötigten Updatedatei ist ein Fehler aufgetreten."));
        // The file that failed its check is neither kept under the installer's name nor recorded.
        QCOMPARE(folderEntries(), QStringList());
    } else {
        QVERIFY2(box.text.startsWith(
                     QStringLiteral("<b>Das Herunterladen der benötigten Updatedatei ist fehlgeschlagen.</b><br><br>")),
            qPrintable(box.text));
        // The server's 404 reason reaches the box.
        QVERIFY2(box.text.contains(QLatin1String("Not Found")), qPrintable(box.text));
        QCOMPARE(folderEntries(), QStringList());
    }
    // No failing row leaves a record, a close on its way at the box, or a running timer.
    QVERIFY(!hasRecord());
    QVERIFY(!closingAtBox);
    QVERIFY(!timer->isActive());
}

void tst_UpdateInstaller::failedDownloadShowsItsReasonEscaped()
{
    // The reason's markup must appear escaped after the bold heading, with <, > and & written as
    // &lt;, &gt; and &amp;.
    FailedReply reply(QStringLiteral("<img src=x> & <b>weg</b>"));
    checker->httpDownloadFinished(&reply);
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().text,
        QStringLiteral("<b>Das Herunterladen der benötigten Updatedatei ist fehlgeschlagen.</b><br><br>"
                       "&lt;img src=x&gt; &amp; &lt;b&gt;weg&lt;/b&gt;"));
}

void tst_UpdateInstaller::failedDownloadShowsItsReasonAsText_data()
{
    QTest::addColumn<QString>("reason");
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void tst_UpdateInstaller::failedDownloadShowsItsReasonAsText()
{
    QFETCH(QString, reason);
    // The reason a server or the file layer gives may quote names.
    FailedReply reply(reason);
    checker->httpDownloadFinished(&reply);
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().format, Qt::RichText);
    // Rendered, the text is the heading, a blank line and the reason exactly; only the heading is
    // styled.
    const RichTextShown shown(boxes->last().text);
    QCOMPARE(
        shown.text, QStringLiteral("Das Herunterladen der benötigten Updatedatei ist fehlgeschlagen.\n\n") + reason);
    QCOMPARE(shown.styled,
        QStringList { QStringLiteral("Das Herunterladen der benötigten Updatedatei ist fehlgeschlagen.") });
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
}

void tst_UpdateInstaller::fullDiskDuringDownloadIsNamed()
{
    // The size limit holds for a whole process, so the download runs in a child run of this program.
    QProcess child;
    // The child gets the variable; without it downloadOntoAFullDisk skips itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(fullDiskChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Merged channels put the child's test log and errors into one stream.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QLatin1String(fullDiskChildFunction) });
    QVERIFY(child.waitForStarted());
    // Up to two minutes; a child that hangs is killed so its output can still be read.
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    // The child's failures with their details, without its debug lines.
    QStringList failures;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("FAIL!")) || (!failures.isEmpty() && line.startsWith(QLatin1String("   "))))
            failures.append(line);
    }
    // Without any FAIL line, the last 800 characters of the output serve as the report.
    const QByteArray report
        = failures.isEmpty() ? output.right(800).toUtf8() : failures.join(QLatin1Char('\n')).toUtf8();
    QVERIFY2(finished, report.constData());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, report.constData());
    // The PASS line proves the function ran; any SKIP means some row did not run for real.
    QVERIFY2(
        output.contains(QStringLiteral("PASS   : tst_UpdateInstaller::downloadOntoAFullDisk(")), report.constData());
    QVERIFY2(!output.contains(QStringLiteral("SKIP")), report.constData());
}

void tst_UpdateInstaller::downloadOntoAFullDisk_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("file");
    QTest::addColumn<int>("size");
    // Bytes a file may have before the disk is full.
    QTest::addColumn<int>("room");
    const QByteArray body = patternBody(100 * 1024);
    // Arrives faster than the reply reports progress: the disk fills with the last piece, once the reply has ended.
    QTest::newRow("installer at once") << LocalHttpServer::Answer::ok(body) << body.size() << 16 * 1024;
    QTest::newRow("installer in pieces") << LocalHttpServer::Answer::pieces(body, 8192, 5) << body.size() << 16 * 1024;
    // Too short for a piece of its own: all of it is written at the end.
    QTest::newRow("short installer") << LocalHttpServer::Answer::ok(body.left(3000)) << 3000 << 1024;
}

void tst_UpdateInstaller::downloadOntoAFullDisk()
{
    if (!qEnvironmentVariableIsSet(fullDiskChildVariable))
        QSKIP("runs only as the child run of fullDiskDuringDownloadIsNamed");
    QFETCH(LocalHttpServer::Answer, file);
    QFETCH(int, size);
    QFETCH(int, room);
    // The body is cut to the row's size, so the check file matches the first 3000 bytes served in
    // the short row.
    const QByteArray body = patternBody(100 * 1024).left(size);
    setInstallerName(installer);
    UpdateService service;
    service.makeBase();
    service.server.script(QStringLiteral("/download.php"), LocalHttpServer::Answer::ok(""));
    service.server.script(QStringLiteral("/ARCHIVE/") + installer + QStringLiteral(".crc32"),
        LocalHttpServer::Answer::ok(checkFile(installer, body.size(), QString::number(plainCrc(body), 16))));
    service.server.script(QStringLiteral("/ARCHIVE/") + installer, file);
    // The program's own number of tries: a full disk is not tried again.
    HttpEngine::instance()->setMaxAttempts(3);
    QTemporaryDir probe;
    QVERIFY(probe.isValid());

    checker->downloadUpdate(QStringLiteral("4.3.10"));
    QString reason;
    {
        // The disk fills after the request went out, before a byte of the installer is stored.
        FileSizeLimit limit { rlim_t(room) };
        // Without an active limit the disk never fills and the test would prove nothing.
        QVERIFY(limit.active);
        // reason is read under the same limit, and the box must contain it HTML-escaped.
        reason = FileSizeLimit::reasonIn(probe.path(), rlim_t(room));
        // The wait stays inside the braces, so the limit holds through the download and is lifted
        // before the checks below read files.
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 20000);
    }

    QVERIFY(!reason.isEmpty());
    const MessageRequest &box = boxes->last();
    QCOMPARE(box.title, QStringLiteral("Download"));
    QCOMPARE(box.icon, MessageBox::Warning);
    QVERIFY2(box.text.startsWith(
                 QStringLiteral("<b>Das Herunterladen der benötigten Updatedatei ist fehlgeschlagen.</b><br><br>")),
        qPrintable(box.text));
    QVERIFY2(box.text.contains(reason.toHtmlEscaped()), qPrintable(box.text + QStringLiteral(" / ") + reason));
    QCOMPARE(folderEntries(), QStringList());
    QVERIFY(!hasRecord());
    // A single installer request despite three allowed attempts.
    QCOMPARE(service.requestsTo("/ARCHIVE/" + installer.toUtf8()).size(), 1);
    // The progress window still exists after the failure but is hidden.
    QVERIFY(!progressBar()->window()->isVisible());
}

void tst_UpdateInstaller::noInstallerForThisPlatformRequestsNothing()
{
    UpdateService service;
    service.makeBase();
    // An unknown application name with no installer setting leaves no installer name, as
    // installerNameFollowsPlatformAndSettings shows.
    QCoreApplication::setApplicationName(QStringLiteral("Unbekannt"));

    checker->downloadUpdate(QStringLiteral("4.3.10"));

    // The box comes synchronously, before any request, so there is nothing to wait for.
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().title, QStringLiteral("Update"));
    QCOMPARE(boxes->last().icon, MessageBox::Warning);
    QCOMPARE(boxes->last().text, QStringLiteral("Für dieses Betriebssystem ist keine Update bekannt."));
    QVERIFY(!progressBar());
    QVERIFY(service.drain());
    // Not even download.php is asked.
    QCOMPARE(service.pathsBeforeEnd(), QList<QByteArray>());
}

void tst_UpdateInstaller::versionThatIsNoVersionNeverNamesAFile()
{
    const QByteArray body = patternBody(5000);
    setInstallerName(installer);
    UpdateService service;
    service.makeBase();
    service.server.script(QStringLiteral("/ARCHIVE/") + installer + QStringLiteral(".crc32"),
        LocalHttpServer::Answer::ok(checkFile(installer, body.size(), QString::number(plainCrc(body), 16))));
    service.server.script(QStringLiteral("/ARCHIVE/") + installer, LocalHttpServer::Answer::ok(body));

    // A version with slashes and .. must not become part of a file name; the download ends in the
    // general error box.
    checker->downloadUpdate(QStringLiteral("1.0/../../../escaped"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 20000);

    QCOMPARE(boxes->last().text,
        QStringLiteral("Beim Herunterladen der benötigten Updatedatei ist ein Fehler aufgetreten."));
    QCOMPARE(folderEntries(), QStringList());
    // Neither the update folder nor the home folder gains a file named after the version's last
    // part.
    QVERIFY(!QFileInfo::exists(QDir::homePath() + QStringLiteral("/escaped.tgz")));
    QVERIFY(!hasRecord());
}

void tst_UpdateInstaller::exitCleansFolderAndStartsOnlyTheVerifiedInstaller_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("launchWorks");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("started");
    QTest::addColumn<bool>("recordKept");

    const QString tgz = installer;
    const QString p = QStringLiteral("ZelmoTraining_Linux_64-");
    // The running version is 4.3.6. Removed: older 4.3.5, the spaced 4.3.6 beta and a versioned
    // .part. Kept: 4.3.6, newer 4.3.8, other extensions, non-version names and the unversioned
    // .part. The recorded 4.3.10 is started and its record dropped.
    QTest::newRow("versions around the running one")
        << tgz
        << QStringList { p + "4.3.5.tgz", p + "4.3.6.tgz", p + "4.3.6 beta.tgz", p + "4.3.8.tgz", p + "4.3.10.tgz",
               p + "4.3.9.tgz.part", installer + ".part", p + "4.3.7.exe", p + "notes.tgz" }
        << p + "4.3.10.tgz" << QString() << true
        << QStringList { p + "4.3.10.tgz", p + "4.3.6.tgz", p + "4.3.7.exe", p + "4.3.8.tgz", p + "notes.tgz",
               installer + ".part" }
        << p + "4.3.10.tgz" << false;
    // A newer file without a record is kept but never started.
    QTest::newRow("newer file nobody verified") << tgz << QStringList { p + "4.3.10.tgz" } << QString() << QString()
                                                << true << QStringList { p + "4.3.10.tgz" } << QString() << false;
    // modify changes the first byte and keeps the size, grow appends one byte, link puts a
    // symbolic link to the same bytes elsewhere in its place; each stops the start and drops the
    // record.
    QTest::newRow("verified file changed since")
        << tgz << QStringList { p + "4.3.10.tgz" } << p + "4.3.10.tgz"
        << "modify" << true << QStringList { p + "4.3.10.tgz" } << QString() << false;
    QTest::newRow("verified file grown since")
        << tgz << QStringList { p + "4.3.10.tgz" } << p + "4.3.10.tgz"
        << "grow" << true << QStringList { p + "4.3.10.tgz" } << QString() << false;
    QTest::newRow("symbolic link in the verified file's place")
        << tgz << QStringList { p + "4.3.10.tgz" } << p + "4.3.10.tgz"
        << "link" << true << QStringList { p + "4.3.10.tgz" } << QString() << false;
    // An installer that is not a .tgz is opened through the desktop rather than handed to the
    // updater.
    QTest::newRow("installer opened through the desktop")
        << QStringLiteral("ZelmoTraining_Setup_64.exe") << QStringList { "ZelmoTraining_Setup_64-4.3.10.exe" }
        << "ZelmoTraining_Setup_64-4.3.10.exe" << QString() << true
        << QStringList { "ZelmoTraining_Setup_64-4.3.10.exe" } << "ZelmoTraining_Setup_64-4.3.10.exe" << false;
    // A recorded file of the running version is kept but not started; one of an older version is
    // removed.
    QTest::newRow("verified version is the running one")
        << tgz << QStringList { p + "4.3.6.tgz" } << p + "4.3.6.tgz" << QString() << true
        << QStringList { p + "4.3.6.tgz" } << QString() << false;
    QTest::newRow("verified version is outdated") << tgz << QStringList { p + "4.3.5.tgz" } << p + "4.3.5.tgz"
                                                  << QString() << true << QStringList() << QString() << false;
    // When the launcher fails, the record is kept so the next exit tries again.
    QTest::newRow("start that failed is tried again")
        << tgz << QStringList { p + "4.3.10.tgz" } << p + "4.3.10.tgz" << QString() << false
        << QStringList { p + "4.3.10.tgz" } << p + "4.3.10.tgz" << true;
}

void tst_UpdateInstaller::exitCleansFolderAndStartsOnlyTheVerifiedInstaller()
{
    QFETCH(QString, name);
    QFETCH(QStringList, files);
    QFETCH(QString, recorded);
    QFETCH(QString, change);
    QFETCH(bool, launchWorks);
    QFETCH(QStringList, remaining);
    QFETCH(QString, started);
    QFETCH(bool, recordKept);
    setInstallerName(name);
    // launcher->succeeds decides whether the start reports success.
    launcher->succeeds = launchWorks;
    const QString folder = HttpUpdateChecker::updateFolder();
    QTemporaryDir outside;
    for (const QString &file : files) {
        // Each file holds its own name, so every content and hash differs.
        const QByteArray content = "installer " + file.toUtf8();
        if (file == recorded && change == QLatin1String("link")) {
            // A file elsewhere with the verified content, linked into the folder.
            const QString target = outside.filePath(QStringLiteral("planted.tgz"));
            QVERIFY(writeFile(target, content));
            QVERIFY(QFile::link(target, folder + file));
        } else {
            QVERIFY(writeFile(folder + file, content));
        }
        if (file != recorded)
            continue;
        // The record is made from the untouched content, so a later change makes file and record
        // disagree.
        recordVerified(file, content);
        if (change == QLatin1String("modify")) {
            QByteArray altered = content;
            // 'J' replaces the leading 'i' of "installer": same size, different hash.
            altered[0] = 'J';
            QVERIFY(writeFile(folder + file, altered));
        } else if (change == QLatin1String("grow")) {
            QVERIFY(writeFile(folder + file, content + "x"));
        }
    }

    // Static call, as at program exit; it needs no checker object.
    HttpUpdateChecker::checkInstallUpdate();

    QCOMPARE(folderEntries(), remaining);
    QCOMPARE(hasRecord(), recordKept);
    if (started.isEmpty()) {
        QCOMPARE(launcher->requests.size(), 0);
        return;
    }
    QCOMPARE(launcher->requests.size(), 1);
    const LaunchRequest &launch = launcher->requests.at(0);
    const QString path = QDir(folder).absoluteFilePath(started);
    // A .tgz goes to the updater beside the program, with its absolute path as the only argument;
    // anything else opens as a local file URL.
    if (started.endsWith(QLatin1String(".tgz"))) {
        QCOMPARE(launch.kind, LaunchRequest::StartProgram);
        QCOMPARE(launch.program, QCoreApplication::applicationDirPath() + QStringLiteral("/bin/updater"));
        QCOMPARE(launch.arguments, QStringList { path });
    } else {
        QCOMPARE(launch.kind, LaunchRequest::OpenUrl);
        QCOMPARE(launch.url, QUrl::fromLocalFile(path));
    }
}

void tst_UpdateInstaller::updateRunsFromCheckToInstallerStart()
{
    const QByteArray body = patternBody(20000);
    setInstallerName(installer);
    const QString folder = HttpUpdateChecker::updateFolder();
    // An outdated installer from an earlier update, expected to be gone at the end.
    QVERIFY(writeFile(folder + QStringLiteral("ZelmoTraining_Linux_64-4.3.5.tgz"), "old"));
    UpdateService service;
    service.makeBase(QStringLiteral("http"));
    // Every step is scripted: version 4.3.10, notes, download.php, check file and installer.
    service.server.script(QStringLiteral("/packageVersion.php"), LocalHttpServer::Answer::ok("4.3.10\n"));
    service.server.script(QStringLiteral("/releaseNews.php"), LocalHttpServer::Answer::ok("<p>Neu</p>"));
    service.server.script(QStringLiteral("/download.php"), LocalHttpServer::Answer::ok(""));
    service.server.script(QStringLiteral("/ARCHIVE/") + installer + QStringLiteral(".crc32"),
        LocalHttpServer::Answer::ok(checkFile(installer, body.size(), QString::number(plainCrc(body), 16))));
    service.server.script(QStringLiteral("/ARCHIVE/") + installer, LocalHttpServer::Answer::ok(body));
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), 1);
    checker->offerDownload = true;
    // The notes dialog is answered with Ja, which starts the download.
    dialogs->handler = [](QDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("yesButton")), Qt::LeftButton);
        return dialog.result();
    };

    checker->check();
    // Waits up to 30 s for the success box at the end of the whole chain.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 30000);
    QCOMPARE(boxes->last().title, QStringLiteral("Update"));
    // Fires the delayed close at once; the windows close exactly once.
    QVERIFY(QMetaObject::invokeMethod(checker->findChild<QTimer *>(QStringLiteral("closeTimer")), "timeout"));
    QCOMPARE(closes, 1);

    // The event loop has ended: what main does last.
    checker.reset();
    HttpUpdateChecker::checkInstallUpdate();

    QCOMPARE(launcher->requests.size(), 1);
    QCOMPARE(launcher->requests.at(0).kind, LaunchRequest::StartProgram);
    // The verified 4.3.10 file goes to the updater, and the old 4.3.5 file is gone.
    QCOMPARE(launcher->requests.at(0).arguments, QStringList { folder + versioned });
    QCOMPARE(folderEntries(), QStringList { versioned });
    QCOMPARE(readFile(folder + versioned), body);
}

ZELMO_TEST_MAIN(tst_UpdateInstaller)
#include "tst_UpdateInstaller.moc"
