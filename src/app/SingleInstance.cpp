#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "db/MessageSeam.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const int waitMs = 1000;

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

SingleInstance::SingleInstance(const QString &key, const QStringList &arguments) : m_Key(key), m_Arguments(arguments)
{
    decide();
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
    // In the user's private runtime folder nobody else can take the name, send
    // this user's files elsewhere or block the program; without one the name
    // is at least the user's own.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder + QLatin1Char('/') + key;
    return key + QLatin1Char('-') + QString::number(::getuid());
}

void SingleInstance::decide()
{
    const QString name = serverName(m_Key);
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::ReadWrite);
    if (socket.waitForConnected(waitMs)) {
        qCDebug(zelmoApp) << "Connected!";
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
    MessageRequest request;
    request.icon = QMessageBox::Critical;
    request.title = QCoreApplication::translate("singleInstance", "Programmstart");
    request.text = QCoreApplication::translate("singleInstance",
        "Das Programm <b>%1</b> scheint <b>schon einmal gestartet</b> zu sein.<br>Wenn das Programm mehrfach "
        "gestartet wird, kann es zu <b>Datenverlusten</b> kommen! <br><br>Wollen Sie das Programm <b>trotzdem (noch "
        "einmal) starten</b>?")
                       .arg(m_Key);
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::No;
    return MessageSeam::show(request) == QMessageBox::Yes;
}

void SingleInstance::newConnection()
{
    qCDebug(zelmoApp) << "SingleInstance::newConnection()";
    QLocalSocket *socket = m_Server ? m_Server->nextPendingConnection() : nullptr;
    if (!socket)
        return;
    QByteArray bytes;
    bool tooLong = false;
    while (socket->waitForReadyRead(waitMs)) {
        const QByteArray piece = socket->readAll();
        if (!tooLong && bytes.size() + piece.size() <= maxRequestBytes)
            bytes.append(piece);
        else
            tooLong = true;
    }
    // What came after the sender closed is still to be read.
    const QByteArray rest = socket->readAll();
    if (!tooLong && bytes.size() + rest.size() <= maxRequestBytes)
        bytes.append(rest);
    else
        tooLong = true;
    qCDebug(zelmoApp, "got %d bytes", bytes.size());
    const QStringList request = tooLong ? QStringList() : decodeRequest(bytes);
    qCDebug(zelmoApp) << request;
    socket->close();
    emit gotRequest(request);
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
