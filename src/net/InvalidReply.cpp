#include "net/InvalidReply.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

InvalidReply::InvalidReply(const QNetworkRequest &request) : QNetworkReply(nullptr)
{
    // The receiver reads the address it asked for, as with a real reply.
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::CustomOperation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setError(QNetworkReply::UnknownNetworkError,
        tr("Internetzugriff ausgeschaltet!<br> siehe Menü - Einstellungen - Internetzugriff "));
    setFinished(true);
}

InvalidReply::~InvalidReply() = default;

void InvalidReply::abort()
{ }

qint64 InvalidReply::readData(char *, qint64)
{
    return -1;
}
