#ifndef HELPER_UPDATESERVICE_H
#define HELPER_UPDATESERVICE_H

#include "helper_NetMessages.h"

#include "LocalHttpServer.h"
#include "RecordingResponder.h"
#include "net/HttpEngine.h"
#include "net/HttpUpdateChecker.h"
#include "net/LaunchSeam.h"
#include "net/NetDialogSeam.h"

#include <QDialog>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSettings>
#include <QtTest>

#include <functional>
#include <memory>

/** A value of the application's settings. */
inline QVariant storedSetting(const char *key)
{
    return QSettings().value(QLatin1String(key));
}

/** Counts the replies it is handed; the end mark of a run of requests. */
class ReplySink : public QObject
{
    Q_OBJECT

public:
    int received = 0;

public slots:
    void take(QNetworkReply *) { ++received; }
};

/**
 * The update service as a local HTTPS server, made the checker's base
 * address. The engine is told to trust the server's certificate.
 */
class UpdateService
{
public:
    LocalHttpServer server { LocalHttpServer::Https };

    /** Makes this server the service, its address written with `scheme`. */
    void makeBase(const QString &scheme = QStringLiteral("https"))
    {
        QUrl base = server.url(QString());
        base.setScheme(scheme);
        QSettings().setValue(QStringLiteral("updateBaseAddress"), base.toString());
        HttpEngine::instance()->setTestCertificates({ LocalHttpServer::certificate() });
    }

    /** Answers the version query with versionLine and the release notes with notes. */
    void serve(const QByteArray &versionLine, const LocalHttpServer::Answer &notes)
    {
        server.script(QStringLiteral("/packageVersion.php"), LocalHttpServer::Answer::ok(versionLine));
        server.script(QStringLiteral("/releaseNews.php"), notes);
    }

    /** Requests to path, in the order they came. */
    QList<LocalHttpServer::Received> requestsTo(const QByteArray &path) const
    {
        QList<LocalHttpServer::Received> found;
        for (const auto &request : server.requests())
            if (request.path == path)
                found.append(request);
        return found;
    }

    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const auto &request : server.requests())
            list.append(request.path);
        return list;
    }

    /**
     * Queues one more request behind everything queued so far and waits for
     * its answer: the engine answers in order, so every earlier request has
     * then been sent and answered too. Shows that nothing more went out.
     */
    bool drain()
    {
        server.script(QStringLiteral("/end"), LocalHttpServer::Answer::ok("end"));
        ReplySink sink;
        HttpEngine::instance()->get(server.url(QStringLiteral("/end")), &sink, SLOT(take(QNetworkReply *)));
        return QTest::qWaitFor([&sink] { return sink.received > 0; }, 20000) && sink.received == 1;
    }

    /** The request paths without the end marks. */
    QList<QByteArray> pathsBeforeEnd() const
    {
        QList<QByteArray> list = paths();
        list.removeAll("/end");
        return list;
    }
};

/** Records what would be opened or started, instead of the desktop; the previous responder is back afterwards. */
class RecordingLauncher
{
public:
    RecordingLauncher() : previous(LaunchSeam::responder())
    {
        LaunchSeam::setResponder([this](const LaunchRequest &request) {
            requests.append(request);
            return succeeds;
        });
    }
    ~RecordingLauncher() { LaunchSeam::setResponder(previous); }
    Q_DISABLE_COPY(RecordingLauncher)

    QList<LaunchRequest> requests;
    /** What the launch answers. */
    bool succeeds = true;

private:
    LaunchSeam::Responder previous;
};

/**
 * Runs the network classes' modal dialogs through `handler`, which looks at
 * the shown dialog, clicks and returns its result. A dialog while no handler
 * is set fails the test.
 */
class ScriptedDialogs
{
public:
    ScriptedDialogs()
    {
        NetDialogSeam::setRunner([this](QDialog &dialog) {
            ++count;
            if (!handler) {
                QTest::qFail("unexpected dialog", __FILE__, __LINE__);
                return int(QDialog::Rejected);
            }
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog))
                QTest::qFail("dialog not shown", __FILE__, __LINE__);
            const int result = handler(dialog);
            dialog.hide();
            return result;
        });
    }
    ~ScriptedDialogs() { NetDialogSeam::setRunner({}); }
    Q_DISABLE_COPY(ScriptedDialogs)

    std::function<int(QDialog &)> handler;
    int count = 0;
};

/**
 * What every update test starts from: this edition's identity (running
 * 4.3.6), empty settings and update folder, boxes, dialogs and launches
 * recorded, and a fresh engine (one try per request) with a fresh checker
 * whose window closes are counted.
 */
class UpdateFixture
{
protected:
    /** For initTestCase; false when the test server has no certificate. */
    static bool setUpCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.3.6"));
        routeNetMessagesToMessageSeam();
        return !LocalHttpServer::certificate().isNull();
    }

    void setUp()
    {
        QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
        QSettings().clear();
        QDir(HttpUpdateChecker::updateFolder()).removeRecursively();
        closes = 0;
        boxes = std::make_unique<RecordingResponder>();
        dialogs = std::make_unique<ScriptedDialogs>();
        launcher = std::make_unique<RecordingLauncher>();
        renewChecker();
    }

    void tearDown()
    {
        checker.reset();
        delete HttpEngine::instance();
        launcher.reset();
        dialogs.reset();
        boxes.reset();
        QSettings().clear();
    }

    /** Waits until the checker has stored the outcome of a version answer (success or failure). */
    bool waitForAnswer() const
    {
        return QTest::qWaitFor(
            [this] {
                const qint64 last = storedSetting("lastUpdateCheck").toLongLong();
                return last == clockSeconds || last == clockSeconds - 6 * 86400;
            },
            20000);
    }

    /** A new engine, which reads its settings anew, and a new checker on it. */
    void renewChecker()
    {
        checker.reset();
        delete HttpEngine::instance();
        HttpEngine::instance()->setMaxAttempts(1);
        checker = std::make_unique<HttpUpdateChecker>();
        if (clockSeconds != 0)
            checker->setClock([seconds = clockSeconds] { return seconds; });
        checker->setWindowCloser([this] { ++closes; });
    }

    std::unique_ptr<HttpUpdateChecker> checker;
    std::unique_ptr<RecordingResponder> boxes;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<RecordingLauncher> launcher;
    int closes = 0;
    /** The checker's clock in seconds since 1970; 0 keeps the system's. */
    qint64 clockSeconds = 0;
};

#endif
