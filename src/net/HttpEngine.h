#ifndef HTTPENGINE_H
#define HTTPENGINE_H

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QUrlQuery;

/**
 * The program's single access point for HTTP, and through the same road for
 * local files named by a URL without a scheme.
 *
 * Requests wait in a queue and are sent one at a time, in the order they came:
 * the next one 100 ms after a success, 1000 ms after a failure. An attempt that
 * shows no progress for `setTimeout` milliseconds is aborted; a failed attempt
 * is tried again 1000 ms later, `setMaxAttempts` tries in all. A download is
 * appended to "<target>.part" in pieces of at least 4096 bytes and renamed to
 * the target when complete. The finished reply goes to the receiver's slot,
 * named as Qt's SLOT() macro writes it, and is deleted after the slot returns;
 * a request without a slot is announced by `finished`.
 *
 * HTTPS verifies the server's chain and host name against the system's
 * trusted certificates and requires TLS 1.2 or later; TLS errors are never
 * ignored and redirects are not followed.
 *
 * Every answer is bounded, as the server is not trusted: a body kept in the
 * reply may hold `maxBytes` of its request (256 KiB unless the caller names
 * less), a download no more than its Content-Length or the size its caller
 * announced with `limitDownload`; an attempt ends at a total deadline besides
 * the inactivity time-out; only a 2xx status is an answer. A refused answer
 * reaches the receiver as a finished reply with an error and a text saying
 * why (a 3xx page included); a refusal for size is not tried again, and a
 * download that failed for good leaves no partial file behind. Nor is a
 * download tried again that could not be written or renamed (a full disk): it
 * ends at once with the system's reason, as the reply's error when a piece
 * failed as it came, in the reply's property "FILEERROR" (error() 0) when the
 * rest written after the transfer, or the rename, failed.
 *
 * Every call, signal and timer runs on the GUI thread. The two timers are
 * children named "timeoutTimer" (inactivity) and "nextRequestTimer" (the pause
 * before the next request), so tests can read which wait the engine chose.
 */
class HttpEngine : public QObject
{
    Q_OBJECT

public:
    /** One queued request; the queue copies it. */
    struct Request
    {
        QByteArray body;
        QNetworkRequest request;
        /** 1 GET, 2 POST, 3 PUT. */
        int verb = 1;
        QObject *receiver = nullptr;
        /** The receiver's slot as SLOT() writes it ("1name(QNetworkReply*)"); constant text of the caller. */
        const char *slot = nullptr;
        /** Where a download is stored; empty when the body stays in the reply. */
        QString saveAs;
        /** The most bytes the answer may have; -1 for no limit but the announced length. */
        qint64 maxBytes = -1;
    };

    /** The limit of an answer body kept in the reply unless the caller names another. */
    static constexpr qint64 defaultMaxBytes = 256 * 1024;
    /** The whole time one attempt may take (an installer download may take long). */
    static constexpr int defaultDeadlineMs = 60 * 1000;
    static constexpr int defaultDownloadDeadlineMs = 30 * 60 * 1000;

    /** The single engine, created on first use and again after `quit`. */
    static HttpEngine *instance();
    ~HttpEngine() override;
    Q_DISABLE_COPY(HttpEngine)

    /** Queues a GET whose answer goes to the receiver's slot; a body over maxBytes fails the request. */
    void get(const QUrl &url, QObject *receiver, const char *slot, qint64 maxBytes = defaultMaxBytes);
    /** Queues a GET whose body is stored under saveAs; dropped when the target cannot be prepared. */
    void get(const QUrl &url, const QString &saveAs, QObject *receiver, const char *slot);
    /**
     * The size the download to saveAs has been announced with: the transfer
     * is aborted once it grows beyond it. For a request waiting or running.
     */
    void limitDownload(const QString &saveAs, qint64 bytes);
    /** Queues a PUT; the request's headers are sent unchanged. */
    void put(const QNetworkRequest &request, const QByteArray &body, QObject *receiver, const char *slot);
    /** Queues a form POST without a receiver; its reply is announced by `finished`. */
    void post(const QUrl &url, const QByteArray &body);
    void post(const QUrl &url, const QUrlQuery &query);

    /** Inactivity time-out of one attempt in milliseconds (10000 by default). */
    void setTimeout(int ms);
    /** Tries per request, the first included (3 by default). */
    void setMaxAttempts(int n);
    /** The total time of one attempt in milliseconds, for bodies and downloads alike (tests shorten it). */
    void setDeadline(int ms);
    /** Whether requests reach the network; read from "HTTP_enabled" at construction. */
    bool internetAccess() const;

    /**
     * Trusts these certificates beside the system's store for HTTPS. For tests
     * against a local server with a certificate of their own; the program never
     * calls it.
     */
    void setTestCertificates(const QList<QSslCertificate> &certificates);

    /** The User-Agent text sent with GET and POST. */
    static QByteArray userAgent();

signals:
    /** A finished reply whose request has no slot. */
    void finished(QNetworkReply *reply);
    /** A piece was appended to the partial file of the download `filename`, now `size` bytes long. */
    void downloadProgress(QString filename, qlonglong size);

public slots:
    void sendFromQueue();
    void httpResponse(QNetworkReply *reply);
    void progress();
    void timeout();
    void objectDeleted(QObject *obj);
    /** Drops the queue and the network manager and forgets the single instance. */
    void quit();
    /**
     * Asks whether internet access is allowed, stores the answer under
     * "HTTP_enabled" and applies it. The road to switching access on.
     */
    void enableHttp();
    /** Switches access off at once and stores that under "HTTP_enabled"; switching off asks nothing. */
    void disableHttp();

private:
    HttpEngine();

    bool checkReceiver(QObject *&receiver, const char *&slot, const char *operation);
    void enqueue(const Request &request);
    void removeHead();
    /** Takes the head of the queue to send and marks the engine busy; false while it is busy, idle or ended. */
    bool takeHead(Request *head);
    /** The request as sent: a path without scheme as a file, HTTPS with the peer verified over TLS 1.2 or later. */
    QNetworkRequest requestToSend(const Request &head) const;
    /**
     * The answer a receiver gets for the reply: the reply itself, or a stand-in that says why it was refused (a
     * status outside 2xx, an answer over its limit, a reason given while it ran), with error set to its failure.
     */
    QNetworkReply *answerOf(QNetworkReply *reply, const QString &fileName, int *error);
    /** Moves a finished download from its partial file to its name; error set when that cannot be written. */
    void saveDownload(QNetworkReply *reply, const QString &fileName, int *error);
    void deliver(QNetworkReply *reply, const Request &head);
    /** Makes room for a download: removes an old target and partial file; false when something is in the way. */
    static bool prepareTarget(const QString &fileName);
    void logRequest(const Request &request, QNetworkReply *reply) const;
    /**
     * Appends `bytes` of the reply to the partial file, or with -1 the rest of
     * it and puts the file on the disk; the system's reason when it could not, else empty.
     */
    static QString appendPart(QNetworkReply *reply, const QString &fileName, qint64 bytes);
    /**
     * Ends the running attempt as failed for the reason given, also when the
     * reply has just ended and is yet to be handled; final ones are not tried again.
     */
    void refuse(int error, const QString &reason, bool isFinal);
    /** Checks the running answer against its limit; false when it was refused. */
    bool withinLimit();
    bool withinLimitOf(QNetworkReply *reply, const QString &fileName) const;
    void headersArrived();
    void deadlinePassed();

    QList<Request> queue;
    QMutex queueLock;
    QNetworkAccessManager *manager = nullptr;
    /** Set by quit(): no request is sent any more. */
    bool ended = false;
    QNetworkReply *m_reply = nullptr;
    int maxAttempts = 3;
    int timeoutMs = 10000;
    int attempt = 0;
    QTimer timeoutTimer;
    /** The total deadline of the running attempt. */
    QTimer deadlineTimer;
    int deadlineMs = -1;
    /** The limit of the running answer, -1 for none. */
    qint64 currentLimit = -1;
    /** The pause before the next request: 100 ms after a success, 1000 ms after a failure. */
    QTimer nextRequestTimer;
    bool busy = false;
    bool internetAccessAllowed = true;
    /** The system's store and the test certificates; empty while only the system's store counts. */
    QList<QSslCertificate> testTrust;
};

#endif
