#ifndef LAUNCHSEAM_H
#define LAUNCHSEAM_H

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

/** What the network classes hand to the desktop or start as a program. */
struct LaunchRequest
{
    enum Kind {
        /** A web page or a local file handed to the desktop's opener. */
        OpenUrl,
        /** A program started detached, with its arguments as a list (no shell). */
        StartProgram
    };
    Kind kind = OpenUrl;
    QUrl url;
    QString program;
    QStringList arguments;
};

/**
 * The one place where the network classes open something on the desktop or
 * start another program: web links of the release notes, and the installer at
 * program end. By default `QDesktopServices::openUrl` and
 * `QProcess::startDetached` do the work; tests install a responder that
 * records the request instead, so nothing leaves the test.
 */
class LaunchSeam
{
public:
    /** Answers whether the request was carried out. */
    using Responder = std::function<bool(const LaunchRequest &)>;

    static bool openUrl(const QUrl &url);
    static bool startDetached(const QString &program, const QStringList &arguments);
    /**
     * Opens a web address in the user's browser; anything but an http or
     * https address (local files, mail, custom schemes) is refused.
     */
    static bool openWebLink(const QUrl &url);

    /** Installs a responder; an empty function restores the desktop. */
    static void setResponder(Responder responder);
    static Responder responder();
};

#endif
