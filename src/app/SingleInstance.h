#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

/**
 * Keeps the program to one running copy per user. The first copy listens on a
 * local socket that only this user can reach (in the user's runtime folder);
 * a later copy hands its file arguments to it and ends. The message is a Qt
 * data stream of a 32-bit count and that many strings; a count of 0 only
 * raises the first copy's window.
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

signals:
    void gotRequest(QStringList request);

public slots:
    void newConnection();

private:
    void decide();

    bool m_IsServer = false;
    QString m_Key;
    QLocalServer *m_Server = nullptr;
    QStringList m_Arguments;
};

#endif
