#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

/**
 * Keeps the program to one running copy per user. The first copy listens on a
 * local socket that only this user can reach (in the user's private runtime
 * folder, privateRuntimeFolder()); a later copy hands its file arguments to it
 * and ends. Both ends check that the other is a process of the same user
 * before they send or take anything. The message is a Qt data stream of a
 * 32-bit count and that many strings; a count of 0 only raises the first
 * copy's window. The first copy reads its connections without ever waiting
 * on them: each has a size cap and a deadline, and its socket is deleted once
 * read.
 */
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /** Decides the role with the program's own arguments. */
    explicit SingleInstance(const QString &key);
    /** The same with the given arguments (the first is the program path). */
    SingleInstance(const QString &key, const QStringList &arguments);
    ~SingleInstance() override;
    Q_DISABLE_COPY(SingleInstance)

    /** Whether this copy may go on starting: always for the first copy, for a later one only when the user insists. */
    bool mayRun();
    bool isServer() const { return m_IsServer; }
    /** Whether the first copy listens for later ones. */
    bool isListening() const;
    /** The full name of the socket of this user's copies. */
    static QString serverName(const QString &key);
    /** The strings of one message; empty for bytes that are no complete message or exceed the limits. */
    static QStringList decodeRequest(const QByteArray &bytes);
    static QByteArray encodeRequest(const QStringList &request);

    /** Limits of a message a first copy takes; larger ones are dropped. */
    static constexpr int maxRequestBytes = 64 * 1024;
    static constexpr int maxRequestStrings = 1000;
    /** How long a first copy gives one connection to deliver its message. */
    static constexpr int defaultReadDeadlineMs = 2000;

    /**
     * The user ID a peer must have; by default this process's own. Guards
     * made afterwards use it (tests name another one to see the check refuse).
     */
    static void setExpectedPeerUid(qint64 uid);
    /** Whether the process at the other end of socket runs as uid. */
    static bool peerHasUid(const QLocalSocket &socket, qint64 uid);
    /** The deadline of each later connection of the first copy. */
    void setReadDeadline(int ms) { m_ReadDeadlineMs = ms; }
    /** Connections refused because their process was another user's. */
    int refusedPeers() const { return m_RefusedPeers; }
    /** Connections still being read. */
    int openConnections() const { return m_OpenConnections; }
    /** Socket objects of connections the server still holds (read ones are deleted). */
    int socketsHeld() const;

signals:
    void gotRequest(QStringList request);

public slots:
    void newConnection();

private:
    void decide();
    void readRequest(QLocalSocket *socket);

    bool m_IsServer = false;
    qint64 m_ExpectedUid = -1;
    int m_ReadDeadlineMs = defaultReadDeadlineMs;
    int m_RefusedPeers = 0;
    int m_OpenConnections = 0;
    QString m_Key;
    QLocalServer *m_Server = nullptr;
    QStringList m_Arguments;
};

#endif
