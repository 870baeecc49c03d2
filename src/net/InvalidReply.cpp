/*
 * Builds network replies that are already finished with an error and hold no data, so a receiver
 * handles blocked or refused requests on its usual reply path.
 */
#include "net/InvalidReply.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

InvalidReply::InvalidReply(const QNetworkRequest &request)
    : InvalidReply(request, QNetworkReply::UnknownNetworkError,
        tr("Internetzugriff ausgeschaltet!<br> siehe Menü - Einstellungen - Internetzugriff "))
{ }

InvalidReply::InvalidReply(
    const QNetworkRequest &request, NetworkError error, const QString &text, const QVariant &httpStatus)
    : QNetworkReply(nullptr)
{
    // The receiver reads the address it asked for, as with a real reply.
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::CustomOperation);
    if (httpStatus.isValid())
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, httpStatus);
    // Opened read-only and unbuffered so every read reaches readData, which reports -1, so no byte
    // is ever delivered.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The error is set before the reply is marked finished, so the reply is complete as soon as it
    // is constructed.
    setError(error, text);
    setFinished(true);
}

InvalidReply::~InvalidReply() = default;

void InvalidReply::abort()
{ }

qint64 InvalidReply::readData(char *, qint64)
{
    return -1;
}
