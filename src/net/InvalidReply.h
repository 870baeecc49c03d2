#ifndef INVALIDREPLY_H
#define INVALIDREPLY_H

#include <QNetworkReply>

class QNetworkRequest;

/**
 * The answer to every request while internet access is switched off: finished
 * at once with error 99 (`UnknownNetworkError`) and a text that tells the user
 * where to switch access on. It carries no data.
 */
class InvalidReply : public QNetworkReply
{
    Q_OBJECT

public:
    explicit InvalidReply(const QNetworkRequest &request);
    ~InvalidReply() override;

    void abort() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};

#endif
