/*
 * Checks a web service for a newer release, shows its release notes, then downloads, verifies and
 * later starts the installer. A check asks packageVersion.php for the latest version; a newer one
 * leads to releaseNews.php and a notes dialog, and accepting it queues a notice, the .crc32 file
 * and the installer on HttpEngine, which sends them one after another. The download must match the
 * size and CRC-32 from the .crc32 file; it is then renamed with its version and recorded in
 * QSettings by name, size and SHA-256. checkInstallUpdate starts only that recorded file, and only
 * while it is unchanged. Every box and dialog goes through whenFree, so while setHeld(true) is in
 * force they wait, in order, until the checker is released.
 */
#include "net/HttpUpdateChecker.h"

#include "net/HttpEngine.h"
#include "net/LaunchSeam.h"
#include "net/NetDialogSeam.h"
#include "net/NetLog.h"
#include "net/NetMessageSeam.h"
#include "net/ProgressWindow.h"
#include "net/ReleaseNotesDialog.h"
#include "net/UpdateVersion.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>

#include <array>
#include <utility>

namespace {

// Seconds since the epoch of the last check. 0 means the user was never asked and a negative value
// means automatic checks are off; 1, stored when the user agrees, lies so far back that the next
// check runs at once.
const char *const lastCheckKey = "lastUpdateCheck";
// The version whose notes the user chose not to see again; "none" right after automatic checks are
// switched on.
const char *const lastVersionKey = "lastUpdateVersion";
// Failed automatic checks in a row that have not been shown to the user yet.
const char *const failsKey = "updateFails";
// The service's address; a missing value, or one with the placeholder's host, means no service
// (see isServiceConfigured).
const char *const baseAddressKey = "updateBaseAddress";
// Per-platform override of the installer's name, %1 being platformCode(), e.g. "updateInstaller4".
const char *const installerKeyPattern = "updateInstaller%1";
// The verified download: only this file is ever started at program end.
const char *const verifiedFileKey = "updateVerifiedFile";
// Size and lower-case hex SHA-256 of the verified file, compared again before it is started.
const char *const verifiedSizeKey = "updateVerifiedSize";
const char *const verifiedHashKey = "updateVerifiedSha256";

// The version answer and the check file are a few short lines; anything
// longer is not theirs. The release notes keep the engine's 256 KiB.
constexpr qint64 smallAnswerMaxBytes = 4 * 1024;

// Placeholder of the deployment's service: a reserved name that never resolves.
const char *const placeholderBase = "http://updates.zelmotronvelt.invalid";

// One week less a second: a check runs once more than this has passed since the stored time.
constexpr qint64 weekMinusOneSecond = 604799;
// A failed check pretends to have run six days earlier, so the next one comes a day later.
constexpr qint64 sixDays = 518400;
// An automatic failure is shown only when more than this many are already counted, so the twelfth
// silent failure in a row (count 11) brings the box and resets the count.
constexpr int failsBeforeMessage = 10;

// Turns a key constant into the QString that QSettings takes.
QString settingKey(const char *key)
{
    return QLatin1String(key);
}

// Maps a platformCode() value to the os name sent to the service; a code without a name gives an
// empty os value.
QString osName(int code)
{
    switch (code) {
    case 1:
    case 2:
        return QStringLiteral("Linux");
    case 3:
    case 4:
        return QStringLiteral("Windows");
    case 5:
        return QStringLiteral("OSX");
    case 6:
        return QStringLiteral("Raspbian");
    case 7:
    case 8:
    case 9:
        return QStringLiteral("Android");
    default:
        return QString();
    }
}

// The installer names of this edition by platform code; the deployment may
// name others in the settings.
QString defaultInstallerName(const QString &application, int code)
{
    // Only one application has built-in names; any other must name its installer in the settings,
    // or installerName() is empty and downloadUpdate reports that no update is known.
    if (application != QLatin1String("ZelmoTronvelt"))
        return QString();
    switch (code) {
    case 1:
        return QStringLiteral("ZelmoTraining_Linux.tgz");
    case 2:
        return QStringLiteral("ZelmoTraining_Linux_64.tgz");
    case 3:
        return QStringLiteral("ZelmoTraining_Setup.exe");
    case 4:
        return QStringLiteral("ZelmoTraining_Setup_64.exe");
    case 5:
        return QStringLiteral("ZelmoTraining.dmg");
    case 7:
        return QStringLiteral("ZelmoTraining_x86-signed.apk");
    case 8:
        return QStringLiteral("ZelmoTraining_arm-signed.apk");
    case 9:
        return QStringLiteral("ZelmoTraining_arm64-signed.apk");
    default:
        return QString();
    }
}

// The product page that infoPageAddress appends to the service's host; products not listed share
// the general page.
QString infoPage(const QString &application)
{
    if (application == QLatin1String("ViLo2008"))
        return QStringLiteral("/vilo.php");
    if (application == QLatin1String("ZelmoTronvelt"))
        return QStringLiteral("/training.php");
    if (application == QLatin1String("ZelmoAusbildung"))
        return QStringLiteral("/ausbildung.php");
    if (application == QLatin1String("Quib"))
        return QStringLiteral("/quib.php");
    if (application == QLatin1String("Korvell") || application == QLatin1String("Brantis"))
        return QStringLiteral("/korvell.php");
    return QStringLiteral("/zelmo.php");
}

// The body up to its first zero byte.
QByteArray untilZero(QByteArray bytes)
{
    // Text after a zero byte is dropped before the answer is read as text, so a line "1.2\0rest"
    // yields "1.2".
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

// Lower-case hex SHA-256 of a file, read through the device; an empty string when the file cannot
// be opened or read, which callers treat as failure.
QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Removes all three records of the verified download, so checkInstallUpdate starts nothing until a
// new download is verified.
void forgetVerifiedDownload(QSettings &settings)
{
    settings.remove(settingKey(verifiedFileKey));
    settings.remove(settingKey(verifiedSizeKey));
    settings.remove(settingKey(verifiedHashKey));
}

/** A box with Ok; format Qt::RichText where the text holds names or reasons escaped for HTML. */
void showBox(QMessageBox::Icon icon, const QString &title, const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    NetMessage message;
    message.icon = icon;
    message.title = title;
    message.text = text;
    message.format = format;
    message.buttons = QMessageBox::Ok;
    message.defaultButton = QMessageBox::Ok;
    NetMessageSeam::show(message);
}

// The lookup table for fileCrc32, built once on first use and shared by every later call; entry n
// is the byte value n run through eight one-bit rounds.
const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

// Used by showCheckFailed; the answer is the engine's current access switch.
bool isInternetAccessAllowed()
{
    return HttpEngine::instance()->internetAccess();
}

// closeTimer is a child, so it dies with the checker. When it fires it calls whatever windowCloser
// holds at that moment, so a closer set later through setWindowCloser takes effect.
HttpUpdateChecker::HttpUpdateChecker() : closeTimer(this)
{
    closeTimer.setObjectName(QStringLiteral("closeTimer"));
    closeTimer.setSingleShot(true);
    closeTimer.setTimerType(Qt::PreciseTimer);
    connect(&closeTimer, &QTimer::timeout, this, [this] {
        if (windowCloser)
            windowCloser();
    });
    // The default closer does nothing in a program without widgets, where the core instance is not
    // a QApplication.
    windowCloser = [] {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::closeAllWindows();
    };
    // The default clock, which tests replace with setClock; check() and dataFromHttp read it
    // through now().
    clock = [] { return QDateTime::currentSecsSinceEpoch(); };
    // The engine reports every piece of every download; downloadProgress passes on only those for
    // the installer being fetched.
    connect(HttpEngine::instance(), &HttpEngine::downloadProgress, this, &HttpUpdateChecker::downloadProgress);
}

HttpUpdateChecker::~HttpUpdateChecker() = default;

void HttpUpdateChecker::setHeld(bool on)
{
    held = on;
    // From the event loop: the shell that releases finishes its own step first.
    if (!held && !heldSteps.empty())
        QMetaObject::invokeMethod(
            this, [this] { runHeldSteps(); }, Qt::QueuedConnection);
}

// Runs the step at once when the checker is free; while it is held, the step waits behind earlier
// ones, so boxes keep the order of their causes.
void HttpUpdateChecker::whenFree(std::function<void()> step)
{
    if (held)
        heldSteps.push_back(std::move(step));
    else
        step();
}

void HttpUpdateChecker::runHeldSteps()
{
    // A step's box may start an import that holds the checker again: the rest waits for that one.
    while (!held && !heldSteps.empty()) {
        // The step leaves the list before it runs, so a step that queues more steps or holds the
        // checker again leaves the list consistent and is never run twice.
        const std::function<void()> step = std::move(heldSteps.front());
        heldSteps.erase(heldSteps.begin());
        step();
    }
}

void HttpUpdateChecker::setLanguageSource(std::function<Language()> source)
{
    languageSource = std::move(source);
}

void HttpUpdateChecker::setClock(std::function<qint64()> secondsSinceEpoch)
{
    clock = std::move(secondsSinceEpoch);
}

void HttpUpdateChecker::setWindowCloser(std::function<void()> closer)
{
    windowCloser = std::move(closer);
}

qint64 HttpUpdateChecker::now() const
{
    return clock();
}

// True once the user agreed (1) or a check has stored its time; 0 and negative values mean never
// asked or switched off.
bool HttpUpdateChecker::isAutomaticCheckOn()
{
    return QSettings().value(settingKey(lastCheckKey), 0).toLongLong() > 0;
}

// Computed once per process and then cached. 64 bits are judged by the build's architecture name,
// e.g. "x86_64" or "arm64"; a platform that is not matched keeps 0, for which the built-in table
// names no installer.
int HttpUpdateChecker::platformCode()
{
    static const int code = [] {
        const bool is64 = QSysInfo::buildCpuArchitecture().contains(QLatin1String("64"));
        int c = 0;
#if defined(Q_OS_WIN)
        c = is64 ? 4 : 3;
#elif defined(Q_OS_MACOS)
        Q_UNUSED(is64)
        c = 5;
#elif defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
        c = is64 ? 2 : 1;
#else
        Q_UNUSED(is64)
#endif
        qCDebug(zelmoNet, "OS=%d", c);
        return c;
    }();
    return code;
}

// The package name the service knows; several programs share one package and are therefore offered
// the same release.
QString HttpUpdateChecker::packageName()
{
    const QString application = QCoreApplication::applicationName();
    if (application == QLatin1String("ViLo2008"))
        return QStringLiteral("ViLo");
    if (application == QLatin1String("ZelmoTronvelt"))
        return QStringLiteral("ZelmoTraining");
    if (application == QLatin1String("ZelmoWettkampfbuero"))
        return QStringLiteral("Buero");
    if (application == QLatin1String("ZelmoAusbildung"))
        return QStringLiteral("Ausbildung");
    if (application == QLatin1String("ZelmoKampfrichter") || application == QLatin1String("ZelmoObmann")
        || application == QLatin1String("ZelmoAnzeige") || application == QLatin1String("ZelmoInfoTerm"))
        return QStringLiteral("Zelmo");
    if (application == QLatin1String("Korvell") || application == QLatin1String("Brantis"))
        return QStringLiteral("Korvell");
    // "Quib" and every other product are known to the service by their own name.
    return application;
}

// The settings value wins over the built-in name. Only its file name is kept, so
// "sub/dir/Setup.exe" becomes "Setup.exe" and the download lands directly in updateFolder().
QString HttpUpdateChecker::installerName()
{
    const int code = platformCode();
    const QString key = QString::fromLatin1(installerKeyPattern).arg(code);
    QSettings settings;
    if (settings.contains(key))
        return QFileInfo(settings.value(key).toString().trimmed()).fileName();
    return defaultInstallerName(QCoreApplication::applicationName(), code);
}

// ~/Kunstrad/update/ with a trailing slash, created on each call when missing, so callers can
// append a file name directly.
QString HttpUpdateChecker::updateFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/Kunstrad/update/");
    QDir().mkpath(folder);
    return folder;
}

QUrl HttpUpdateChecker::baseAddress()
{
    // Without a setting this is the placeholder, whose host never resolves.
    QUrl base(QSettings().value(settingKey(baseAddressKey), QString::fromLatin1(placeholderBase)).toString().trimmed());
    // The service is reached over verified HTTPS only; the family writes its address with http.
    base.setScheme(QStringLiteral("https"));
    return base;
}

QString HttpUpdateChecker::infoPageAddress()
{
    // Raspbian builds share the general page.
    const QString page
        = platformCode() == 6 ? QStringLiteral("/zelmo.php") : infoPage(QCoreApplication::applicationName());
    // Only the host of the base address is used, so a path or port in the setting does not reach
    // the info link.
    return QStringLiteral("https://") + baseAddress().host() + page;
}

QUrl HttpUpdateChecker::serviceUrl(const QString &path, const QList<QPair<QString, QString>> &query)
{
    QUrl url = baseAddress();
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    QStringList items;
    for (const auto &item : query)
        items.append(item.first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    if (!items.isEmpty())
        url.setQuery(items.join(QLatin1Char('&')));
    return url;
}

// False for no setting, an empty one, or one whose host equals the placeholder's; check() then
// stays silent, while the verbose paths tell the user.
bool HttpUpdateChecker::isServiceConfigured()
{
    const QString address = QSettings().value(settingKey(baseAddressKey)).toString().trimmed();
    if (address.isEmpty())
        return false;
    return QUrl(address).host() != QUrl(QString::fromLatin1(placeholderBase)).host();
}

void HttpUpdateChecker::check()
{
    qCDebug(zelmoNet, "check normal ...");
    // Without a service every check fails for sure: nothing to ask, nothing to count.
    if (!isServiceConfigured()) {
        qCDebug(zelmoNet, "no update service configured");
        return;
    }
    // 64 bits: a time after 2038 read as 32 bits would turn negative, "checks off".
    const qint64 last = QSettings().value(settingKey(lastCheckKey), 0).toLongLong();
    // Never asked: the question comes first, and agreeing stores 1 and runs check() again.
    if (last == 0) {
        dialog();
        return;
    }
    // Automatic checks are switched off.
    if (last < 0)
        return;
    // Example: a check stored at T and now T+604800 give a difference of 604800 > 604799, so the
    // check runs once a full week has passed.
    if (now() - last > weekMinusOneSecond) {
        verbose = false;
        requestVersion();
    }
}

// A check the user asked for: it runs whatever the stored time, and dataFromHttp reports both "up
// to date" and failure.
void HttpUpdateChecker::checkVerbose()
{
    qCDebug(zelmoNet, "check verbose ...");
    if (!isServiceConfigured()) {
        tellNoService();
        return;
    }
    verbose = true;
    requestVersion();
}

void HttpUpdateChecker::tellNoService()
{
    showBox(QMessageBox::Information, tr("updates"),
        tr("Es ist <b>kein Aktualisierungsdienst eingerichtet</b>.<br><br>Nach neuen Versionen wird daher nicht "
           "gesucht."));
}

void HttpUpdateChecker::dialog()
{
    if (!isServiceConfigured()) {
        tellNoService();
        return;
    }
    NetMessage message;
    message.icon = QMessageBox::Question;
    message.title = tr("updates");
    message.text = tr("Die Software bietet die Möglichkeit, regelmäßig auf Aktualisierungen zu prüfen.<br><br>"
                      "Möchten Sie die automatische Prüfung aktivieren?");
    message.buttons = QMessageBox::Yes | QMessageBox::No;
    message.defaultButton = QMessageBox::Yes;
    // The answer is stored either way, so the question is asked only once.
    QSettings settings;
    if (NetMessageSeam::show(message) == QMessageBox::Yes) {
        // 1 counts as on and lies far in the past, so the check() below asks the service at once.
        settings.setValue(settingKey(lastCheckKey), qint64(1));
        settings.setValue(settingKey(lastVersionKey), QStringLiteral("none"));
        settings.sync();
        check();
    } else {
        settings.setValue(settingKey(lastCheckKey), qint64(-1));
    }
}

// latestVersion is cleared first so that a reply without a version cannot reuse the previous one.
// An answer over smallAnswerMaxBytes reaches dataFromHttp as an error.
void HttpUpdateChecker::requestVersion()
{
    qCDebug(zelmoNet, "requestVersion ...");
    const QUrl url = serviceUrl(QStringLiteral("/packageVersion.php"),
        { { QStringLiteral("package"), packageName() }, { QStringLiteral("os"), osName(platformCode()) } });
    latestVersion.clear();
    HttpEngine::instance()->get(url, this, SLOT(dataFromHttp(QNetworkReply *)), smallAnswerMaxBytes);
}

void HttpUpdateChecker::dataFromHttp(QNetworkReply *reply)
{
    static const QRegularExpression versionPattern(QStringLiteral("\\d+\\.\\d+"));
    const QString running = QCoreApplication::applicationVersion();
    QString found;
    if (reply->error() == QNetworkReply::NoError) {
        // Reads line by line and stops at the first line whose version begins in its first two
        // characters, whether or not that line passes. "v1.2" is taken as "1.2", while "Release
        // 1.2" is skipped.
        for (;;) {
            const QByteArray raw = reply->readLine();
            if (raw.isEmpty())
                break;
            const QString line = QString::fromUtf8(untilZero(raw));
            const QRegularExpressionMatch match = versionPattern.match(line);
            if (!match.hasMatch() || match.capturedStart() > 1)
                continue;
            // Only the line that names the version is logged, never the whole answer.
            qCDebug(zelmoNet) << line.left(200) << match.capturedStart();
            // The candidate runs from the match to the end of the line with its whitespace
            // squeezed, so "1.2 beta\r\n" becomes "1.2 beta" before UpdateVersion judges it.
            const QString candidate = line.mid(match.capturedStart()).simplified();
            // The version goes into file names and HTML: nothing but numbers and one word passes.
            if (UpdateVersion::isValid(candidate))
                found = candidate;
            else
                qCDebug(zelmoNet) << "not a version:" << candidate;
            break;
        }
        qCDebug(zelmoNet) << "running" << running << "latest" << found;
    }
    latestVersion = found;

    // Only a valid version counts as success; a network error, an empty answer and a rejected line
    // all take the failure path below.
    const bool success = !latestVersion.isEmpty();
    if (success) {
        if (UpdateVersion::compare(running, latestVersion) < 0) {
            // An automatic check offers each version's notes until the user declines them:
            // lastVersionKey then holds that version, and only a verbose check shows it again.
            if (verbose || QSettings().value(settingKey(lastVersionKey)).toString() != latestVersion)
                whenFree([this] { requestReleaseNews(); });
        } else if (verbose) {
            whenFree([] {
                showBox(QMessageBox::Information, tr("updates"),
                    tr("Es steht keine neuere Version zur Verfügung. Die Software ist auf dem aktuellen Stand."));
            });
        }
    } else {
        qCDebug(zelmoNet, "no version found");
    }

    // The time and the fail count are stored after every answer, whichever kind of check it was.
    QSettings settings;
    int fails = settings.value(settingKey(failsKey), 0).toInt();
    qint64 time = now();
    if (success) {
        fails = 0;
    } else if (verbose || fails > failsBeforeMessage) {
        whenFree([this] { showCheckFailed(); });
        fails = 0;
    } else {
        ++fails;
        // A silent failure dates the check six days back: failing at T stores T-518400, so the
        // next check runs once now exceeds T+86399, about a day later.
        time -= sixDays;
    }
    settings.setValue(settingKey(failsKey), fails);
    settings.setValue(settingKey(lastCheckKey), time);
}

void HttpUpdateChecker::requestReleaseNews()
{
    QList<QPair<QString, QString>> query { { QStringLiteral("package"), packageName() },
        { QStringLiteral("release"), QCoreApplication::applicationVersion() } };
    // Notes are asked for in DE or GB only: the interface language decides, else the federation's
    // code, else no LANG parameter is sent. The engine's default 256 KiB limit applies to the
    // notes.
    const Language language = languageSource ? languageSource() : Language();
    QString code = language.code.toUpper();
    if (code != QLatin1String("DE") && code != QLatin1String("GB"))
        code = language.federationCode.toUpper();
    if (code == QLatin1String("DE") || code == QLatin1String("GB"))
        query.append({ QStringLiteral("LANG"), code });
    HttpEngine::instance()->get(
        serviceUrl(QStringLiteral("/releaseNews.php"), query), this, SLOT(versionTextFromHttp(QNetworkReply *)));
}

void HttpUpdateChecker::versionTextFromHttp(QNetworkReply *reply)
{
    QByteArray body;
    if (reply->error() == QNetworkReply::NoError)
        body = untilZero(reply->readAll());
    // The text and the version are captured now, so a later check that changes latestVersion
    // cannot alter what the waiting dialog shows. A failed request still shows the dialog, with
    // empty text, and the "don't tell again" choice is stored whichever button closed it.
    whenFree([this, text = QString::fromUtf8(body), version = latestVersion] {
        ReleaseNotesDialog notes(version, text, infoPageAddress(), offerDownload);
        if (NetDialogSeam::exec(notes) == QDialog::Accepted) {
            qCDebug(zelmoNet) << "downloadUpdate" << version;
            downloadUpdate(version);
        }
        if (notes.dontTellAgain())
            QSettings().setValue(settingKey(lastVersionKey), version);
    });
}

void HttpUpdateChecker::showCheckFailed()
{
    // The address is escaped because the box shows rich text; the hint about internet access is
    // added only while the engine has access switched off.
    const QString info = infoPageAddress().toHtmlEscaped();
    QString text = tr("Die Prüfung auf Aktualisierungen ist mehrfach fehlgeschlagen.<br><br>"
                      "Informationen zu aktuellen updates finden Sie unter:<br>%1")
                       .arg(QStringLiteral("<a href=\"%1\">%1</a>").arg(info));
    if (!isInternetAccessAllowed())
        text += QStringLiteral("<p>")
            + tr("Bitte aktivieren Sie den <b>Internetzugriff</b> uber  'Menü - Einstellungen - Internetzugriff' ");
    showBox(QMessageBox::Information, tr("updates"), text, Qt::RichText);
}

void HttpUpdateChecker::downloadUpdate(const QString &version)
{
    const QString name = installerName();
    if (name.isEmpty()) {
        showBox(QMessageBox::Warning, tr("Update"), tr("Für dieses Betriebssystem ist keine Update bekannt."));
        return;
    }
    // newVersion names the renamed file later. expectedSize -1 and expectedCrc 0 remain when no
    // valid .crc32 file arrives, and checkDownloadedFile then rejects the download, since no file
    // has size -1.
    newVersion = version;
    if (!progressWindow)
        progressWindow = std::make_unique<ProgressWindow>();
    expectedSize = -1;
    expectedCrc = 0;
    // The window shows a busy display until crcFromHttp learns the size.
    progressWindow->setBusy(-1);
    progressWindow->show();

    // The three requests are queued in this order and the engine sends them one at a time, in that
    // order. The first has no receiver, so its reply is announced by the engine's finished signal.
    HttpEngine *engine = HttpEngine::instance();
    engine->get(serviceUrl(QStringLiteral("/download.php"), { { QStringLiteral("file"), name } }), nullptr, nullptr);
    engine->get(serviceUrl(QStringLiteral("/ARCHIVE/") + name + QStringLiteral(".crc32")), this,
        SLOT(crcFromHttp(QNetworkReply *)), smallAnswerMaxBytes);
    // Set before the download is queued, so that downloadProgress, crcFromHttp and the later check
    // all refer to the same path.
    targetFile = updateFolder() + name;
    engine->get(
        serviceUrl(QStringLiteral("/ARCHIVE/") + name), targetFile, this, SLOT(httpDownloadFinished(QNetworkReply *)));
}

void HttpUpdateChecker::crcFromHttp(QNetworkReply *reply)
{
    qCDebug(zelmoNet, "crcFromHttp");
    if (reply->error() != QNetworkReply::NoError)
        return;
    // The .crc32 answer holds three lines: the installer's file name, its size in decimal and its
    // CRC-32 in hex. A file for another name is ignored, which leaves the download to fail its
    // check.
    const QString name = QString::fromUtf8(reply->readLine()).trimmed();
    if (name.isEmpty() || name != installerName()) {
        qCDebug(zelmoNet) << "invalid/wrong CRC file" << name;
        return;
    }
    // Numbers that cannot be parsed read as 0: a size of 0 limits the transfer to no bytes, and
    // "1a2b3c4d" reads as 0x1A2B3C4D.
    expectedSize = QString::fromUtf8(reply->readLine()).trimmed().toLongLong();
    expectedCrc = QString::fromUtf8(reply->readLine()).trimmed().toUInt(nullptr, 16);
    // The installer may not grow beyond the size announced for it.
    if (expectedSize >= 0)
        HttpEngine::instance()->limitDownload(targetFile, expectedSize);
    // The bar changes from busy to a range of expectedSize bytes.
    if (progressWindow) {
        progressWindow->setMaximum(expectedSize);
        progressWindow->setValue(0);
    }
}

void HttpUpdateChecker::downloadProgress(QString filename, qlonglong size)
{
    if (filename == targetFile && progressWindow)
        progressWindow->setValue(size);
}

void HttpUpdateChecker::httpDownloadFinished(QNetworkReply *reply)
{
    if (progressWindow)
        progressWindow->hide();
    // There are two ways to fail: the reply's error, or FILEERROR when the engine could not write
    // or rename the file after the transfer.
    const QString fileError = reply->property("FILEERROR").toString();
    if (reply->error() != QNetworkReply::NoError || !fileError.isEmpty()) {
        QString reason = fileError.isEmpty() ? reply->errorString() : fileError;
        // A refused answer may carry no error text; the body, cut at a zero byte, is shown
        // instead, escaped for HTML.
        if (reason.isEmpty())
            reason = QString::fromLatin1(untilZero(reply->readAll()));
        whenFree([reason] {
            showBox(QMessageBox::Warning, tr("Download"),
                QStringLiteral("<b>") + tr("Das Herunterladen der benötigten Updatedatei ist fehlgeschlagen.")
                    + QStringLiteral("</b><br><br>") + reason.toHtmlEscaped(),
                Qt::RichText);
        });
        return;
    }
    // The check also renames and records the file; if it fails, the file under the installer's
    // name is removed below.
    if (checkDownloadedFile()) {
        whenFree([this] {
            // Started before the box: the windows close whether or not the box is confirmed.
            closeTimer.start(closeDelayMs);
            showBox(QMessageBox::Information, tr("Update"),
                tr("Die nötige Datei wurde erfolgreich heruntergeladen.<br><br><b>%1 wird jetzt geschlossen, und die "
                   "Aktualisierung gestartet.</b>")
                    .arg(QCoreApplication::applicationName().toHtmlEscaped()),
                Qt::RichText);
        });
    } else {
        // A file that failed its check does not stay under the installer's name.
        if (!targetFile.isEmpty() && QFileInfo(targetFile).isFile())
            QFile::remove(targetFile);
        whenFree([] {
            showBox(QMessageBox::Warning, tr("Download"),
                tr("Beim Herunterladen der benötigten Updatedatei ist ein Fehler aufgetreten."));
        });
    }
}

bool HttpUpdateChecker::checkDownloadedFile()
{
    const QFileInfo downloaded(targetFile);
    // Size and CRC-32 must both match the .crc32 file; without a valid one expectedSize is -1, and
    // no file matches.
    if (targetFile.isEmpty() || !downloaded.isFile() || downloaded.size() != expectedSize
        || fileCrc32(targetFile) != expectedCrc) {
        qCDebug(zelmoNet) << ":checkDownloadedFile: size or CRC-32 differs" << targetFile << expectedSize;
        return false;
    }
    // The version becomes part of a file name, so it is checked again here.
    if (!UpdateVersion::isValid(newVersion)) {
        qCDebug(zelmoNet) << ":checkDownloadedFile: not a version" << newVersion;
        return false;
    }
    // Example: ".../update/Setup.exe" with version "2.5" gives ".../update/Setup-2.5.exe".
    // completeBaseName keeps all but the last suffix, so "a.b.tgz" gives "a.b-2.5.tgz".
    const QString versioned = downloaded.absolutePath() + QLatin1Char('/') + downloaded.completeBaseName()
        + QLatin1Char('-') + newVersion + QLatin1Char('.') + downloaded.suffix();
    // The versioned name must stay in the update folder; a version text holding a slash would move
    // it elsewhere.
    if (QDir::cleanPath(QFileInfo(versioned).absolutePath()) != QDir::cleanPath(QDir(updateFolder()).absolutePath())) {
        qCDebug(zelmoNet) << ":checkDownloadedFile: outside the update folder" << versioned;
        return false;
    }
    qCDebug(zelmoNet) << ":checkDownloadedFile: rename" << targetFile << versioned;
    // The hash is taken before the rename and recorded after it, so checkInstallUpdate can tell
    // whether the file changed in between.
    const QString hash = fileSha256(targetFile);
    if (hash.isEmpty())
        return false;
    const QFileInfo old(versioned);
    // An existing file, or a link whose target is gone, is removed first; exists() is false for
    // such a link, hence the isSymLink() test.
    if ((old.exists() || old.isSymLink()) && !QFile::remove(versioned))
        return false;
    if (!QFile::rename(targetFile, versioned))
        return false;

    QSettings settings;
    // Only the file name is stored; checkInstallUpdate looks it up inside updateFolder().
    settings.setValue(settingKey(verifiedFileKey), QFileInfo(versioned).fileName());
    settings.setValue(settingKey(verifiedSizeKey), expectedSize);
    settings.setValue(settingKey(verifiedHashKey), hash);
    settings.sync();
    return true;
}

// Table-driven CRC-32 over the file in 1024-byte blocks, low byte first; the register starts at 0
// and is returned as it stands. A file that cannot be opened gives 0, and reading stops at the
// first failed or empty read.
quint32 HttpUpdateChecker::fileCrc32(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const std::array<quint32, 256> &table = crcTable();
    quint32 crc = 0;
    const qint64 size = file.size();
    qint64 done = 0;
    char block[1024];
    while (done < size) {
        const qint64 got = file.read(block, sizeof block);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i)
            crc = table[(crc ^ quint8(block[i])) & 0xFF] ^ (crc >> 8);
        done += got;
    }
    return crc;
}

void HttpUpdateChecker::checkInstallUpdate()
{
    const QString name = installerName();
    if (name.isEmpty()) {
        qCDebug(zelmoNet, "HttpUpdateChecker::checkInstallUpdate() no installer for this platform");
        return;
    }
    const QDir folder(updateFolder());
    const QFileInfo installer(name);
    // Versioned files are named "<base>-<version>.<suffix>", e.g. the prefix "Setup-" for
    // "Setup.exe".
    const QString prefix = installer.completeBaseName() + QLatin1Char('-');
    const QString running = QCoreApplication::applicationVersion();
    qCDebug(zelmoNet) << "HttpUpdateChecker::checkInstallUpdate()" << prefix;

    QSettings settings;
    const QString recorded = settings.value(settingKey(verifiedFileKey)).toString();
    QString chosen;
    // Hidden and system entries are listed too, so nothing named like a versioned download escapes
    // the scan.
    const QStringList entries
        = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        const QFileInfo info(folder.filePath(entry));
        // remove() drops every occurrence of the prefix, so "Setup-2.5.exe" yields "2.5".
        const QString version = info.completeBaseName().remove(prefix);
        qCDebug(zelmoNet) << entry << info.suffix() << version;
        // Leftover partial files that carry the prefix are deleted.
        if (info.suffix() == QLatin1String("part")) {
            QFile::remove(info.filePath());
            continue;
        }
        if (info.suffix() != installer.suffix() || !UpdateVersion::isValid(version))
            continue;
        // Files older than the running version are deleted, the running version's file is kept but
        // not started, and a newer one must be the recorded file.
        const int order = UpdateVersion::compare(version, running);
        if (order < 0) {
            QFile::remove(info.filePath());
            continue;
        }
        if (order == 0)
            continue;
        // Only the download this program verified is started, never a file something else put here.
        if (entry != recorded) {
            qCDebug(zelmoNet) << "not a verified download, not started:" << entry;
            continue;
        }
        // Entry names are unique in a folder, so at most one can equal the recorded name.
        chosen = entry;
    }

    if (!chosen.isEmpty()) {
        const QFileInfo info(folder.filePath(chosen));
        // The file is checked again: it must not be a link, must be a regular file, and must have
        // the recorded size and SHA-256. Any difference drops the record, and nothing is started.
        const bool unchanged = !info.isSymLink() && info.isFile()
            && info.size() == settings.value(settingKey(verifiedSizeKey), -1).toLongLong()
            && fileSha256(info.filePath()) == settings.value(settingKey(verifiedHashKey)).toString();
        if (!unchanged) {
            qCDebug(zelmoNet) << "changed since it was verified, not started:" << chosen;
            forgetVerifiedDownload(settings);
            chosen.clear();
        }
    } else if (!recorded.isEmpty()) {
        // Installed, outdated or gone: the record has served its purpose.
        forgetVerifiedDownload(settings);
    }

    if (!chosen.isEmpty()) {
        const QString path = folder.absoluteFilePath(chosen);
        qCDebug(zelmoNet) << path;
        bool started = false;
        // A .tgz is handed to bin/updater in the program's folder, with the path as its only
        // argument; a file with any other suffix is opened through LaunchSeam::openUrl.
        if (QFileInfo(chosen).suffix() != QLatin1String("tgz"))
            started = LaunchSeam::openUrl(QUrl::fromLocalFile(path));
        else
            started = LaunchSeam::startDetached(
                QCoreApplication::applicationDirPath() + QStringLiteral("/bin/updater"), { path });
        // Started once; a start that failed is tried again at the next program end.
        if (started)
            forgetVerifiedDownload(settings);
    }
    // Writes any removed records at once.
    settings.sync();
    qCDebug(zelmoNet) << "new version found" << chosen;
}
