/*
 * Accepts connections on a local port, wraps each in a plain or TLS socket, buffers its bytes
 * until a whole request (headers plus a Content-Length body) has arrived, records it and answers
 * with the next scripted Answer for its path. An answer is written as a head followed by the body
 * at once, in timed pieces, up to a stall point, or followed by filler pumped as the socket
 * drains; each way ends by closing the connection, except a stall. Every server in the process
 * shares one certificate and key, made by a single openssl run.
 */
#include "LocalHttpServer.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString error;
};

// Made once per test run: an EC key is quick to make and Qt's TLS takes it.
const TestCertificate &testCertificate()
{
    // The lambda runs once, on the first call; a failure stays in error and every later call
    // returns the same result, so openssl is never retried. The temporary directory is removed
    // when the lambda returns, after both files have been read.
    static const TestCertificate made = [] {
        TestCertificate result;
        QTemporaryDir dir;
        const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1") });
        // A timeout after 30 s, a crash or a nonzero exit all count as failure; the error carries
        // openssl's merged output to explain it.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0) {
            result.error = QStringLiteral("openssl failed: ") + openssl.errorString() + QLatin1Char(' ')
                + QString::fromLocal8Bit(openssl.readAll());
            return result;
        }
        QFile certFile(certPath);
        QFile keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            result.error = QStringLiteral("openssl wrote no certificate");
            return result;
        }
        result.certificate = QSslCertificate(&certFile, QSsl::Pem);
        result.key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
        if (result.certificate.isNull() || result.key.isNull())
            result.error = QStringLiteral("the certificate or key made by openssl cannot be read");
        return result;
    }();
    return made;
}

// Only the phrase is chosen here; the status line carries the number itself, so an unlisted code
// such as 418 becomes "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

LocalHttpServer::Answer LocalHttpServer::Answer::ok(const QByteArray &body)
{
    Answer answer;
    answer.body = body;
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::withStatus(int code, const QByteArray &body)
{
    Answer answer;
    answer.status = code;
    answer.body = body;
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::pieces(const QByteArray &body, int pieceSize, int pieceDelayMs)
{
    Answer answer;
    answer.body = body;
    answer.pieceSize = pieceSize;
    answer.pieceDelayMs = pieceDelayMs;
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::stall(const QByteArray &body, qint64 after)
{
    Answer answer;
    answer.body = body;
    answer.stallAfter = after;
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::huge(
    const QByteArray &body, qint64 fillerBytes, const QByteArray &filler)
{
    Answer answer;
    answer.body = body;
    answer.fillerBytes = fillerBytes;
    answer.filler = filler;
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::dropped()
{
    Answer answer;
    answer.drop = true;
    return answer;
}

LocalHttpServer::LocalHttpServer(Transport transport, QObject *parent) : QTcpServer(parent), m_transport(transport)
{
    m_clock.start();
    // Without a certificate an HTTPS server never listens, and startError then reports the
    // certificate's error rather than the socket's. Port 0 lets the system pick a free port.
    if (transport == Https && certificate().isNull())
        return;
    listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer()
{
    // close only stops listening; aborting each socket still in m_buffers drops open connections,
    // stalled ones included, at once.
    close();
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

QUrl LocalHttpServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(m_transport == Https ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort());
    // A query is split off the path, e.g. "/a?b=1" gives path "/a" and query "b=1".
    const int query = path.indexOf(QLatin1Char('?'));
    url.setPath(query < 0 ? path : path.left(query));
    if (query >= 0)
        url.setQuery(path.mid(query + 1));
    return url;
}

void LocalHttpServer::script(const QString &path, const Answer &answer)
{
    m_script[path].append(answer);
}

QString LocalHttpServer::startError() const
{
    if (m_transport == Https && certificate().isNull())
        return certificateError();
    return errorString();
}

QSslCertificate LocalHttpServer::certificate()
{
    return testCertificate().certificate;
}

QString LocalHttpServer::certificateError()
{
    return testCertificate().error;
}

void LocalHttpServer::incomingConnection(qintptr descriptor)
{
    // Each socket is parented to the server, and its entry in m_buffers marks it as live; on
    // disconnect the entry goes and the socket is deleted later. For HTTPS the handshake starts at
    // once, and readyRead delivers bytes already decrypted.
    QTcpSocket *socket = nullptr;
    if (m_transport == Https) {
        auto *tls = new QSslSocket(this);
        if (!tls->setSocketDescriptor(descriptor)) {
            delete tls;
            return;
        }
        tls->setLocalCertificate(testCertificate().certificate);
        tls->setPrivateKey(testCertificate().key);
        tls->setProtocol(QSsl::TlsV1_2OrLater);
        tls->startServerEncryption();
        socket = tls;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }
    m_buffers.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
}

void LocalHttpServer::readFrom(QTcpSocket *socket)
{
    // A socket removed on disconnect may still have a queued readyRead; it is ignored.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Received request;
    // Lines are split on '\n' and trimmed, which also drops each '\r'. Without a content-length
    // header the body is empty.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const int query = request.target.indexOf('?');
    request.path = query < 0 ? request.target : request.target.left(query);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // The body must be complete too: headers ending at offset 100 with content-length 10 need 114
    // buffered bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    request.atMs = m_clock.elapsed();
    // One request per connection: every answer closes it.
    buffer.clear();
    // With readyRead disconnected, any further bytes on this connection are never read.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    m_received.append(request);
    // close only stops new connections; this request is still answered. The signal comes before
    // the answer, so a slot sees the request before any byte is written.
    if (m_received.size() >= m_maxRequests)
        close();
    emit requestReceived(m_received.size() - 1);
    answer(socket, nextAnswer(request.path));
}

LocalHttpServer::Answer LocalHttpServer::nextAnswer(const QByteArray &path)
{
    const QString key = QString::fromUtf8(path);
    const QList<Answer> answers = m_script.value(key);
    // An unscripted path gets a 404 and does not touch m_used.
    if (answers.isEmpty())
        return Answer::withStatus(404, "not found");
    const int used = m_used.value(key);
    m_used[key] = used + 1;
    // The count grows past the list, and qMin keeps the last answer: answers A and B serve
    // requests as A, B, B, B.
    return answers.at(qMin(used, answers.size() - 1));
}

void LocalHttpServer::answer(QTcpSocket *socket, const Answer &answer)
{
    if (answer.drop) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.omitLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size() + answer.fillerBytes) + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    head += "Connection: close\r\n";
    for (const auto &header : answer.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    // With filler, the body is written whole at once and pieceSize, pieceDelayMs and stallAfter
    // play no part.
    if (answer.fillerBytes > 0) {
        socket->write(answer.body);
        sendFiller(socket, answer);
        return;
    }
    sendPiece(socket, answer.body, 0, answer);
}

void LocalHttpServer::sendFiller(QTcpSocket *socket, const Answer &answer)
{
    // One piece of filler at a time, the next when the socket has taken it:
    // the server never holds more than a piece of a huge answer.
    QByteArray piece;
    // The piece grows to at least 64 KiB: filler "x\n" repeats 32768 times to 65536 bytes. An
    // empty filler becomes "x", else the loop would never end.
    while (piece.size() < 64 * 1024)
        piece += answer.filler.isEmpty() ? QByteArray("x") : answer.filler;
    // The counter is shared by every copy of the lambda, including the one bound to
    // encryptedBytesWritten; setting it to -1 once done keeps later signals from disconnecting
    // again.
    auto left = std::make_shared<qint64>(answer.fillerBytes);
    const auto pump = [this, socket, piece, left] {
        while (
            *left > 0 && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < piece.size()) {
            const qint64 size = qMin<qint64>(*left, piece.size());
            socket->write(piece.constData(), size);
            *left -= size;
            m_fillerSent += size;
        }
        if (*left == 0) {
            *left = -1;
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, pump);
    if (auto *secure = qobject_cast<QSslSocket *>(socket))
        connect(secure, &QSslSocket::encryptedBytesWritten, this, pump);
    pump();
}

void LocalHttpServer::sendPiece(QTcpSocket *socket, const QByteArray &body, qint64 offset, const Answer &answer)
{
    // The limit is stallAfter clipped to the body: body 100 with stallAfter 30 and pieceSize 0
    // writes 30 bytes, and since 30 differs from 100 the connection stays open and silent. An
    // empty body gives limit 0, equal to its size, so the connection just closes.
    const qint64 limit = answer.stallAfter < 0 ? body.size() : qMin<qint64>(answer.stallAfter, body.size());
    const qint64 piece = answer.pieceSize > 0 ? answer.pieceSize : limit;
    const auto writeNext = [this, socket, body, offset, limit, piece, answer] {
        // Body 20000 in pieces of 8192 goes as 8192, 8192 and 3616, then the disconnect.
        const qint64 size = qMin(piece, limit - offset);
        if (size > 0)
            socket->write(body.mid(int(offset), int(size)));
        const qint64 next = offset + qMax<qint64>(size, 0);
        if (next < limit) {
            sendPiece(socket, body, next, answer);
        } else if (limit == body.size()) {
            socket->disconnectFromHost();
        }
        // Otherwise the answer stalls: the connection stays open and silent.
    };
    // A delay applies only with pieces. The timer belongs to the socket and dies with it; QPointer
    // and the state check skip writing to a socket that closed in the meantime.
    if (answer.pieceDelayMs > 0 && answer.pieceSize > 0) {
        QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(answer.pieceDelayMs, socket, [alive, writeNext] {
            if (alive && alive->state() == QAbstractSocket::ConnectedState)
                writeNext();
        });
    } else {
        writeNext();
    }
}
