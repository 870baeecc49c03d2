#ifndef HTTPUPDATECHECKER_H
#define HTTPUPDATECHECKER_H

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class ProgressWindow;
class QNetworkReply;

/**
 * Asks the maker's update service for a newer version of this edition, shows
 * its release notes, downloads and verifies the installer, and starts it once
 * the program has ended.
 *
 * All requests go over verified HTTPS through `HttpEngine`. The state between
 * checks lives in the application's QSettings (constructed without
 * arguments): "lastUpdateCheck" (0 not asked yet, -1 automatic checks off, 1 on
 * without a check yet, otherwise the time of the last answer in seconds since
 * 1970 UTC), "lastUpdateVersion" and "updateFails". A verified download is
 * recorded there too (file name, size and SHA-256); only that file is ever
 * started. The service's base address ("updateBaseAddress") and the installer
 * names ("updateInstaller<platform code>") are settings of the deployment with
 * placeholder defaults.
 *
 * What the program's shell must do:
 * - Before constructing the checker, set the application identity:
 *   organisation "ViLo_Zelmo", application name "ZelmoTronvelt" and the
 *   running version (e.g. "4.3.6") on QCoreApplication. The checker reads the
 *   package name, the running version and its settings from there.
 * - The training main window, after the language has been set, creates one
 *   checker without parent and keeps it for its own life; sets
 *   `offerDownload` to true; calls `setLanguageSource` with a function that
 *   gives the current language pack's code and federation language code, read
 *   anew at each call (net links no data library, so the shell bridges them:
 *   `{ currentLanguage().code, currentLanguage().fallbackLanguage }` from
 *   db/LanguageRegistry.h); adds
 *   the menu action "Aktualisierung" (text 182) whose trigger calls `dialog()`;
 *   and, as its last step, calls `check()` through a single-shot timer of
 *   3000 ms. While an import runs it holds the checker (`setHeld`), so that
 *   an answer's box waits until the import is over.
 * - `main` calls `HttpUpdateChecker::checkInstallUpdate()` once after
 *   `QApplication::exec()` has returned, before the application object goes.
 * - The boxes go through `NetMessageSeam`; the shell routes that seam to the
 *   program's message seam at start-up (see NetMessageSeam.h).
 * - So that the program reads the time in one place, the shell may hand the
 *   program's clock to `setClock` (seconds since 1970 UTC); without it the
 *   system clock is used.
 *
 * After a verified download all windows close 5000 ms later through
 * `QApplication::closeAllWindows`, so the program ends only when the main
 * window accepts the close.
 */
class HttpUpdateChecker : public QObject
{
    Q_OBJECT

public:
    /** The current language as the release notes need it. */
    struct Language
    {
        /** The language pack's code, the name of its folder ("DE", "GB", "FR", ...). */
        QString code;
        /** The pack's federation language code ("de", "gb"). */
        QString federationCode;
    };

    HttpUpdateChecker();
    ~HttpUpdateChecker() override;
    Q_DISABLE_COPY(HttpUpdateChecker)

    /** The release-notes dialog offers to download and install; the training main window sets it. */
    bool offerDownload = false;

    /** Where the current language comes from; without a source no language is sent. */
    void setLanguageSource(std::function<Language()> source);
    /** The clock for the settings, in seconds since 1970 UTC; tests set one of their own. */
    void setClock(std::function<qint64()> secondsSinceEpoch);
    /** What closes all windows after a download; `QApplication::closeAllWindows` by default. */
    void setWindowCloser(std::function<void()> closer);

    /** Fetches the check file and the installer of `version` into the update folder. */
    void downloadUpdate(const QString &version);
    /** The download matched its check file, now carries its versioned name and is recorded. */
    bool checkDownloadedFile();

    /** Automatic checks are on ("lastUpdateCheck" above 0). */
    static bool isAutomaticCheckOn();
    /**
     * "updateBaseAddress" names a service: set and not the reserved name it
     * defaults to. Without one no check asks, queries or counts failures.
     */
    static bool isServiceConfigured();
    /**
     * Run once after the event loop: removes partial and outdated versioned
     * installers from the update folder and starts the recorded verified
     * installer when it is newer than the running version.
     */
    static void checkInstallUpdate();

    /** CRC-32 with the reflected polynomial EDB88320, started at 0 and not inverted; 0 for an unreadable file. */
    static quint32 fileCrc32(const QString &path);
    /** The family's code of this build's platform: Linux 1/2, Windows 3/4, macOS 5 (32/64 bit); 0 for others. */
    static int platformCode();
    /** The service's name for this product. */
    static QString packageName();
    /** The installer's file name for this product and platform; empty when there is none. */
    static QString installerName();
    /** "~/Kunstrad/update/", created when missing. */
    static QString updateFolder();
    /** The service's base address, always with the scheme https. */
    static QUrl baseAddress();
    /** The edition's info page on the service's host. */
    static QString infoPageAddress();

    /** Milliseconds from a verified download to closing all windows. */
    static constexpr int closeDelayMs = 5000;

public slots:
    /**
     * While held, what an answer would show or start (its box, the release
     * notes, the next request) waits; on release it follows from the event
     * loop, in order, each once. The shell holds the checker while an import
     * runs, so that no box opens over the import's modal window.
     */
    void setHeld(bool on);
    bool isHeld() const { return held; }

    /** The automatic check: asks on first use, else queries once a week; nothing without a service. */
    void check();
    /** Queries now and reports every outcome; without a service says so. */
    void checkVerbose();
    /** Asks whether to check automatically and stores the answer; without a service says so. */
    void dialog();
    void dataFromHttp(QNetworkReply *reply);
    void versionTextFromHttp(QNetworkReply *reply);
    void crcFromHttp(QNetworkReply *reply);
    void httpDownloadFinished(QNetworkReply *reply);
    void downloadProgress(QString filename, qlonglong size);

private:
    /** Runs step now, or after the hold when held. */
    void whenFree(std::function<void()> step);
    void runHeldSteps();
    /** The one box that says that no update service is configured. */
    void tellNoService();
    void requestVersion();
    void requestReleaseNews();
    void showCheckFailed();
    qint64 now() const;
    /** The address of path on the service, with the query items in order. */
    static QUrl serviceUrl(const QString &path, const QList<QPair<QString, QString>> &query = {});

    QString newVersion;
    qint64 expectedSize = -1;
    quint32 expectedCrc = 0;
    QString targetFile;
    std::unique_ptr<ProgressWindow> progressWindow;
    bool verbose = false;
    QString latestVersion;
    QTimer closeTimer;
    std::function<Language()> languageSource;
    std::function<qint64()> clock;
    std::function<void()> windowCloser;
    bool held = false;
    std::vector<std::function<void()>> heldSteps;
};

/** Whether the program may reach the internet: the HTTP engine's switch. */
bool isInternetAccessAllowed();

#endif
