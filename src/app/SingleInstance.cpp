#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "app/PrivateFolder.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>
#include <sys/socket.h>

#include <unistd.h>

namespace {

const int waitMs = 1000;

/** The uid every later guard expects of its peers; -1 for the process's own. */
qint64 expectedUid = -1;

qint64 currentExpectedUid()
{
    return expectedUid >= 0 ? expectedUid : qint64(::geteuid());
}

/** What one connection to the first copy has delivered so far. */
struct PendingRequest
{
    QByteArray bytes;
    bool tooLong = false;
    bool finished = false;
};

/** The arguments without the program path, each once, at its first place. */
QStringList requestOf(const QStringList &arguments)
{
    QStringList request = arguments.mid(1);
    request.removeDuplicates();
    return request;
}

} // namespace

SingleInstance::SingleInstance(const QString &key) : SingleInstance(key, QCoreApplication::arguments())
{ }

SingleInstance::SingleInstance(const QString &key, const QStringList &arguments)
    : m_ExpectedUid(currentExpectedUid()), m_Key(key), m_Arguments(arguments)
{
    decide();
}

void SingleInstance::setExpectedPeerUid(qint64 uid)
{
    expectedUid = uid;
}

bool SingleInstance::peerHasUid(const QLocalSocket &socket, qint64 uid)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return qint64(credentials.uid) == uid;
}

SingleInstance::~SingleInstance()
{
    if (m_Server) {
        m_Server->close();
        delete m_Server;
        m_Server = nullptr;
    }
}

QString SingleInstance::serverName(const QString &key)
{
    // In the user's private folder nobody else can take the name, send this
    // user's files elsewhere or block the program. A plain name would land in
    // the shared temporary folder, where another user could take it first.
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + key;
}

void SingleInstance::decide()
{
    const QString name = serverName(m_Key);
    if (name.isEmpty()) {
        // Without a private place for the socket this copy serves nobody and
        // hands nothing over: it simply runs.
        qCWarning(zelmoApp) << "no private folder for the single-instance socket";
        m_IsServer = true;
        return;
    }
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::ReadWrite);
    if (socket.waitForConnected(waitMs)) {
        qCDebug(zelmoApp) << "Connected!";
        if (!peerHasUid(socket, m_ExpectedUid)) {
            // Not one of this user's copies: it gets no file names, and its
            // name is left alone; this copy runs on without a server.
            qCWarning(zelmoApp) << "the single-instance socket is held by another user's process";
            socket.abort();
            m_IsServer = true;
            return;
        }
        socket.write(encodeRequest(requestOf(m_Arguments)));
        socket.flush();
        socket.waitForBytesWritten(waitMs);
        socket.close();
        socket.disconnectFromServer();
        return;
    }
    socket.disconnectFromServer();
    socket.close();

    m_Server = new QLocalServer;
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = m_Server->listen(name);
    if (!listening && m_Server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered on the name, so the socket file is what a crashed
        // copy left behind; without removing it no later copy would be guarded.
        QLocalServer::removeServer(name);
        listening = m_Server->listen(name);
    }
    if (listening)
        connect(m_Server, &QLocalServer::newConnection, this, &SingleInstance::newConnection);
    else
        qCDebug(zelmoApp) << "listen failed" << m_Server->errorString();
    qCDebug(zelmoApp) << m_Server->fullServerName();
    m_IsServer = true;
}

int SingleInstance::socketsHeld() const
{
    return m_Server ? m_Server->findChildren<QLocalSocket *>().size() : 0;
}

bool SingleInstance::isListening() const
{
    return m_Server && m_Server->isListening();
}

bool SingleInstance::mayRun()
{
    if (m_IsServer)
        return true;
    if (m_Arguments.size() > 1)
        return false;
    const QString text = QCoreApplication::translate("singleInstance",
        "Das Programm <b>%1</b> scheint <b>schon einmal gestartet</b> zu sein.<br>Wenn das Programm mehrfach "
        "gestartet wird, kann es zu <b>Datenverlusten</b> kommen! <br><br>Wollen Sie das Programm <b>trotzdem (noch "
        "einmal) starten</b>?")
                             .arg(m_Key);
    // The question comes before any language is installed (that needs the data
    // file, which a copy let through opens only then): its buttons bring German texts.
    return MessageSeam::askInGerman(nullptr, QCoreApplication::translate("singleInstance", "Programmstart"), text,
               MessageBox::Yes | MessageBox::No, MessageBox::No, MessageBox::Critical)
        == MessageBox::Yes;
}

void SingleInstance::newConnection()
{
    qCDebug(zelmoApp) << "SingleInstance::newConnection()";
    while (QLocalSocket *socket = m_Server ? m_Server->nextPendingConnection() : nullptr)
        readRequest(socket);
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (!peerHasUid(*socket, m_ExpectedUid)) {
        ++m_RefusedPeers;
        qCWarning(zelmoApp) << "refused a connection of another user's process";
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Read as the bytes come, never waiting: a peer that trickles or says
    // nothing must not hold the window. The peer closing ends the message.
    ++m_OpenConnections;
    auto pending = std::make_shared<PendingRequest>();
    const auto finish = [this, socket, pending](bool deliver) {
        if (pending->finished)
            return;
        pending->finished = true;
        --m_OpenConnections;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        if (!deliver)
            return;
        qCDebug(zelmoApp, "got %d bytes", pending->bytes.size());
        const QStringList request = pending->tooLong ? QStringList() : decodeRequest(pending->bytes);
        qCDebug(zelmoApp) << request;
        emit gotRequest(request);
    };
    const auto read = [socket, pending, finish] {
        if (pending->finished)
            return;
        const QByteArray piece = socket->read(maxRequestBytes + 1 - pending->bytes.size());
        pending->bytes.append(piece);
        if (pending->bytes.size() > maxRequestBytes) {
            // More than any message may hold: dropped, the window only raised.
            pending->tooLong = true;
            pending->bytes.clear();
            finish(true);
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, this, [read, finish] {
        read();
        finish(true);
    });
    auto *deadline = new TimeSourceTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &TimeSourceTimer::timeout, this, [finish] {
        qCDebug(zelmoApp) << "a connection to the first copy ran out of time";
        finish(false);
    });
    deadline->start(m_ReadDeadlineMs);
    // What came, and a close, before the connections were made.
    if (socket->bytesAvailable() > 0)
        read();
    if (socket->state() == QLocalSocket::UnconnectedState) {
        read();
        finish(true);
    }
}

QByteArray SingleInstance::encodeRequest(const QStringList &request)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << request;
    return bytes;
}

QStringList SingleInstance::decodeRequest(const QByteArray &bytes)
{
    // Read by hand instead of QDataStream's list reader, which would first
    // reserve room for whatever count or length the bytes claim.
    if (bytes.size() > maxRequestBytes)
        return QStringList();
    QDataStream stream(bytes);
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0 || count > maxRequestStrings)
        return QStringList();
    QStringList request;
    for (qint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        stream >> length;
        if (stream.status() != QDataStream::Ok)
            return QStringList();
        if (length == 0xFFFFFFFFu) {
            request.append(QString());
            continue;
        }
        const qint64 left = bytes.size() - stream.device()->pos();
        if (length % 2 != 0 || length > left)
            return QStringList();
        const QByteArray units = stream.device()->read(length);
        QString text(int(length / 2), Qt::Uninitialized);
        for (int u = 0; u < text.size(); ++u)
            text[u] = QChar(ushort((uchar(units.at(2 * u)) << 8) | uchar(units.at(2 * u + 1))));
        request.append(text);
    }
    return request;
}
