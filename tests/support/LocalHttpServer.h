#ifndef LOCALHTTPSERVER_H
#define LOCALHTTPSERVER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

/**
 * A small HTTP/1.1 server for tests, in the test's own process: it listens on
 * 127.0.0.1 on a port the system chooses, speaks plain HTTP or HTTPS, records
 * every request it reads and answers from a script. No test needs another host.
 *
 * Scripting: `script(path, answer)` appends an answer for requests to that
 * path (the query is not part of it). Requests to a path take its answers in
 * order; once they run out, the last one is repeated. A path without a script
 * gets 404. An answer can be a status with a body sent at once, a body sent in
 * pieces with a pause before each, a body that stalls after some bytes and
 * keeps the connection open, or a connection closed without an answer. Every
 * answer closes its connection ("Connection: close").
 *
 * HTTPS uses a self-signed certificate for 127.0.0.1 that the `openssl`
 * command makes once per test run (`certificate()`); a client must be told to
 * trust it. Requests carry the time they were read, on the server's clock
 * (`elapsed()`), so tests can measure the spacing of a client's requests.
 *
 * The server stops listening by itself after `maxRequests` requests (100 by
 * default) and closes every connection when it is destroyed.
 *
 *     LocalHttpServer server(LocalHttpServer::Https);
 *     QVERIFY2(server.isListening(), qPrintable(server.startError()));
 *     server.script("/version", LocalHttpServer::Answer::ok("4.3.7"));
 *     server.script("/big", LocalHttpServer::Answer::pieces(QByteArray(100000, 'x'), 8192, 10));
 *     // ... client gets server.url("/version"), then:
 *     QCOMPARE(server.requests().size(), 1);
 */
class LocalHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    enum Transport { Http, Https };

    /** One scripted answer. */
    struct Answer
    {
        int status = 200;
        QByteArray body;
        /** Extra header lines, e.g. {"Location", "http://..."}. */
        QList<QPair<QByteArray, QByteArray>> headers;
        /** Bytes per piece; 0 sends the whole body at once. */
        int pieceSize = 0;
        /** Pause before each piece, in milliseconds. */
        int pieceDelayMs = 0;
        /** Body bytes sent before the answer stalls for good; -1 sends everything. */
        qint64 stallAfter = -1;
        /** Close the connection without any answer. */
        bool drop = false;
        /**
         * After the body, this many bytes more of `filler` repeated, written
         * as fast as the client takes them and never held whole: a huge
         * answer at the cost of one piece.
         */
        qint64 fillerBytes = 0;
        QByteArray filler = "x\n";
        /** Leave out Content-Length: the body ends when the connection closes. */
        bool omitLength = false;

        static Answer ok(const QByteArray &body);
        static Answer withStatus(int code, const QByteArray &body = QByteArray());
        static Answer pieces(const QByteArray &body, int pieceSize, int pieceDelayMs);
        static Answer stall(const QByteArray &body, qint64 after);
        static Answer dropped();
        /** A body followed by `fillerBytes` bytes of filler. */
        static Answer huge(const QByteArray &body, qint64 fillerBytes, const QByteArray &filler = "x\n");
    };

    /** One request as the server read it. */
    struct Received
    {
        QByteArray method;
        /** The request target as sent, with the query. */
        QByteArray target;
        QByteArray path;
        /** Header names in lower case. */
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
        /** When it was read, in milliseconds on the server's clock. */
        qint64 atMs = 0;
    };

    explicit LocalHttpServer(Transport transport = Http, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    /** Why the server does not listen (no certificate, no port). */
    QString startError() const;
    /** The address of a path on this server, e.g. "http://127.0.0.1:41234/path". */
    QUrl url(const QString &path) const;
    void script(const QString &path, const Answer &answer);
    QList<Received> requests() const { return m_received; }
    /** Milliseconds since the server was made. */
    qint64 elapsed() const { return m_clock.elapsed(); }
    void setMaxRequests(int n) { m_maxRequests = n; }
    /** Filler bytes written so far, all answers together. */
    qint64 fillerSent() const { return m_fillerSent; }

    /** The self-signed certificate for 127.0.0.1 (null when `openssl` failed; see `certificateError`). */
    static QSslCertificate certificate();
    static QString certificateError();

signals:
    void requestReceived(int index);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Answer &answer);
    void sendPiece(QTcpSocket *socket, const QByteArray &body, qint64 offset, const Answer &answer);
    void sendFiller(QTcpSocket *socket, const Answer &answer);
    Answer nextAnswer(const QByteArray &path);

    Transport m_transport;
    QElapsedTimer m_clock;
    QHash<QString, QList<Answer>> m_script;
    QHash<QString, int> m_used;
    QList<Received> m_received;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_maxRequests = 100;
    qint64 m_fillerSent = 0;
};

#endif
