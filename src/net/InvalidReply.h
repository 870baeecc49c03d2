#ifndef INVALIDREPLY_H
#define INVALIDREPLY_H

#include <QNetworkReply>

class QNetworkRequest;

/**
 * The answer to every request while internet access is switched off: finished
 * at once with error 99 (`UnknownNetworkError`) and a text that tells the user
 * where to switch access on. It carries no data.
 *
 * The engine also hands one to the receiver in place of an answer it refused
 * (too large, too slow, not a 2xx status, not storable): with the error and
 * text given, the address asked for and the server's status code when there
 * was one.
 */
class InvalidReply : public QNetworkReply
{
    Q_OBJECT

public:
    explicit InvalidReply(const QNetworkRequest &request);
    InvalidReply(const QNetworkRequest &request, NetworkError error, const QString &text,
        const QVariant &httpStatus = QVariant());
    ~InvalidReply() override;

    void abort() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};

#endif
