#include "net/HttpEngine.h"

#include "net/InvalidReply.h"
#include "net/NetLog.h"
#include "net/NetMessageSeam.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QUrlQuery>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

HttpEngine *singleInstance = nullptr;

const char *const settingsKey = "HTTP_enabled";
const char *const fileNameProperty = "FILENAME";
const char *const fileErrorProperty = "FILEERROR";
// Why the engine refused a running answer, with the error code it then has and
// whether trying again would be of no use.
const char *const failureProperty = "FAILURE";
const char *const failureCodeProperty = "FAILURECODE";
const char *const finalProperty = "FINAL";

// A piece of a download goes to the partial file once this much has arrived.
constexpr qint64 minimumPiece = 4096;
constexpr int nextAfterSuccessMs = 100;
constexpr int nextAfterFailureMs = 1000;

// Error code logged for a download whose partial file could not be written or renamed.
constexpr int fileFailure = 5;

QString partName(const QString &fileName)
{
    return fileName + QStringLiteral(".part");
}

const char *operationName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DEL";
    case QNetworkAccessManager::CustomOperation:
        return "CUSTOM";
    default:
        return "???";
    }
}

// Credentials never reach the debug log.
bool isCredentialHeader(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie";
}

// The method name of a slot signature as SLOT() writes it: "1name(QNetworkReply*)" gives "name".
// Normalised first, so a blank before "(" does not end up in the name.
QByteArray slotName(const char *slot)
{
    QByteArray signature = QMetaObject::normalizedSignature(slot);
    const int paren = signature.indexOf('(');
    if (paren > 0)
        signature.truncate(paren);
    QByteArray name;
    for (const char c : qAsConst(signature)) {
        if (c < '0' || c > '9')
            name.append(c);
    }
    return name;
}

} // namespace

HttpEngine *HttpEngine::instance()
{
    if (!singleInstance)
        singleInstance = new HttpEngine;
    return singleInstance;
}

// The application object owns the engine, so it goes with the application
// even after `quit` has forgotten it.
HttpEngine::HttpEngine() : QObject(QCoreApplication::instance())
{
    // Precise: a coarse timer may fire up to 5 % early, and neither an abort
    // nor the next request may come before its time.
    timeoutTimer.setParent(this);
    timeoutTimer.setObjectName(QStringLiteral("timeoutTimer"));
    timeoutTimer.setSingleShot(true);
    timeoutTimer.setTimerType(Qt::PreciseTimer);
    connect(&timeoutTimer, &QTimer::timeout, this, &HttpEngine::timeout);
    nextRequestTimer.setParent(this);
    nextRequestTimer.setObjectName(QStringLiteral("nextRequestTimer"));
    nextRequestTimer.setSingleShot(true);
    nextRequestTimer.setTimerType(Qt::PreciseTimer);
    connect(&nextRequestTimer, &QTimer::timeout, this, &HttpEngine::sendFromQueue);
    deadlineTimer.setParent(this);
    deadlineTimer.setObjectName(QStringLiteral("deadlineTimer"));
    deadlineTimer.setSingleShot(true);
    connect(&deadlineTimer, &QTimer::timeout, this, &HttpEngine::deadlinePassed);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &HttpEngine::quit);
    internetAccessAllowed = QSettings().value(QLatin1String(settingsKey), true).toBool();
}

HttpEngine::~HttpEngine()
{
    quit();
}

QByteArray HttpEngine::userAgent()
{
    // The machine's name stays out: the service has no use for it.
    static const QByteArray agent = QStringLiteral("ViLo-HttpEngine (%1 %2)")
                                        .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture())
                                        .toUtf8();
    return agent;
}

namespace {

HttpEngine::Request getRequest(const QUrl &url, QObject *receiver, const char *slot)
{
    HttpEngine::Request request;
    request.request = QNetworkRequest(url);
    request.request.setRawHeader("User-Agent", HttpEngine::userAgent());
    request.verb = 1;
    request.receiver = receiver;
    request.slot = slot;
    return request;
}

} // namespace

void HttpEngine::get(const QUrl &url, QObject *receiver, const char *slot, qint64 maxBytes)
{
    qCDebug(zelmoNet) << "HttpEngine::get" << url.toDisplayString();
    if (!checkReceiver(receiver, slot, "get"))
        return;
    Request request = getRequest(url, receiver, slot);
    request.maxBytes = maxBytes;
    enqueue(request);
}

void HttpEngine::get(const QUrl &url, const QString &saveAs, QObject *receiver, const char *slot)
{
    if (saveAs.isEmpty()) {
        // An empty target keeps the body in the reply.
        get(url, receiver, slot);
        return;
    }
    qCDebug(zelmoNet) << "HttpEngine::get" << url.toDisplayString();
    if (!checkReceiver(receiver, slot, "get"))
        return;
    if (!prepareTarget(saveAs))
        return;
    Request request = getRequest(url, receiver, slot);
    request.saveAs = saveAs;
    enqueue(request);
}

void HttpEngine::limitDownload(const QString &saveAs, qint64 bytes)
{
    if (saveAs.isEmpty() || bytes < 0)
        return;
    {
        QMutexLocker lock(&queueLock);
        for (Request &request : queue) {
            if (request.saveAs == saveAs)
                request.maxBytes = bytes;
        }
    }
    if (m_reply && m_reply->property(fileNameProperty).toString() == saveAs) {
        currentLimit = currentLimit < 0 ? bytes : qMin(currentLimit, bytes);
        withinLimit();
    }
}

void HttpEngine::put(const QNetworkRequest &networkRequest, const QByteArray &body, QObject *receiver, const char *slot)
{
    qCDebug(zelmoNet) << "HttpEngine::put" << networkRequest.url().toDisplayString();
    if (!checkReceiver(receiver, slot, "put"))
        return;
    Request request;
    request.body = body;
    request.request = networkRequest;
    request.maxBytes = defaultMaxBytes;
    request.verb = 3;
    request.receiver = receiver;
    request.slot = slot;
    enqueue(request);
}

void HttpEngine::post(const QUrl &url, const QByteArray &body)
{
    Request request;
    request.body = body;
    request.maxBytes = defaultMaxBytes;
    request.request = QNetworkRequest(url);
    request.request.setRawHeader("User-Agent", userAgent());
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.verb = 2;
    enqueue(request);
}

void HttpEngine::post(const QUrl &url, const QUrlQuery &query)
{
    post(url, query.query().toUtf8());
}

void HttpEngine::setTimeout(int ms)
{
    timeoutMs = ms;
}

void HttpEngine::setMaxAttempts(int n)
{
    maxAttempts = n;
}

void HttpEngine::setDeadline(int ms)
{
    deadlineMs = ms;
}

bool HttpEngine::internetAccess() const
{
    return internetAccessAllowed;
}

void HttpEngine::setTestCertificates(const QList<QSslCertificate> &certificates)
{
    // Reading the system's store takes a while; once per process is enough for tests.
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    testTrust = certificates.isEmpty() ? QList<QSslCertificate>() : system + certificates;
}

bool HttpEngine::checkReceiver(QObject *&receiver, const char *&slot, const char *operation)
{
    if (!receiver || !slot) {
        receiver = nullptr;
        slot = nullptr;
        return true;
    }
    // SLOT() puts the method code "1" first; the argument check wants the bare signature.
    const char *signature = (*slot == '1' || *slot == '2') ? slot + 1 : slot;
    const QByteArray method = QMetaObject::normalizedSignature(signature);
    if (!QMetaObject::checkConnectArgs("finished(QNetworkReply*)", method.constData())) {
        qCDebug(zelmoNet, "HttpEngine::%s: receiver method is not compatible, ignoring request", operation);
        return false;
    }
    connect(receiver, &QObject::destroyed, this, &HttpEngine::objectDeleted, Qt::UniqueConnection);
    return true;
}

void HttpEngine::enqueue(const Request &request)
{
    bool wasEmpty = false;
    {
        QMutexLocker lock(&queueLock);
        wasEmpty = queue.isEmpty();
        queue.append(request);
    }
    if (wasEmpty) {
        attempt = 0;
        sendFromQueue();
    }
}

void HttpEngine::removeHead()
{
    QMutexLocker lock(&queueLock);
    if (!queue.isEmpty())
        queue.removeFirst();
    attempt = 0;
}

bool HttpEngine::prepareTarget(const QString &fileName)
{
    if (fileName.isEmpty())
        return true;
    QString errors;
    for (const QString &name : { fileName, partName(fileName) }) {
        const QFileInfo info(name);
        // A link is removed like a file, so nothing is ever written through it.
        if (!info.exists() && !info.isSymLink())
            continue;
        if (info.isFile() || info.isSymLink()) {
            if (!QFile::remove(name))
                errors += QStringLiteral("<br>")
                    + tr("%1 existiert, kann aber nicht überschrieben werden!").arg(name.toHtmlEscaped());
        } else {
            errors += QStringLiteral("<br>") + tr("%1 existiert, ist aber keine Datei!").arg(name.toHtmlEscaped());
        }
    }
    if (errors.isEmpty())
        return true;
    NetMessage message;
    message.icon = QMessageBox::Information;
    message.title = tr("Download");
    // The names in it are escaped; the line breaks are markup.
    message.format = Qt::RichText;
    message.text = errors + QStringLiteral("<br><br>") + tr("Die Datei kann nicht heruntergeladen werden!");
    message.buttons = QMessageBox::Ok;
    message.defaultButton = QMessageBox::Ok;
    NetMessageSeam::show(message);
    return false;
}

bool HttpEngine::takeHead(Request *head)
{
    QMutexLocker lock(&queueLock);
    if (busy) {
        lock.unlock();
        qCDebug(zelmoNet, ">>>>>>>>>>>  HttpEngine::sendFromQueue  called, while active <<<<<<<<<<<<<<<<<<");
        return false;
    }
    if (queue.isEmpty())
        return false;
    if (ended) {
        // A caller that kept the engine past `quit`: nothing is sent any more.
        queue.clear();
        lock.unlock();
        qCDebug(zelmoNet, "HttpEngine::sendFromQueue after quit, request dropped");
        return false;
    }
    *head = queue.first();
    busy = true;
    return true;
}

QNetworkRequest HttpEngine::requestToSend(const Request &head) const
{
    QNetworkRequest request = head.request;
    QUrl url = request.url();
    if (url.scheme().isEmpty()) {
        url.setScheme(QStringLiteral("file"));
        request.setUrl(url);
    }
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        if (!testTrust.isEmpty())
            tls.setCaCertificates(testTrust);
        request.setSslConfiguration(tls);
    }
    return request;
}

void HttpEngine::sendFromQueue()
{
    Request head;
    if (!takeHead(&head))
        return;
    if (!manager) {
        // Made at the first request, not with the engine: the network manager
        // loads the bearer plug-ins, which a start without a request can spare.
        manager = new QNetworkAccessManager;
        // Qt 5.15 follows no redirect by default; said here so it stays that way:
        // a redirect must never lead from HTTPS to plain HTTP behind the caller's back.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        connect(manager, &QNetworkAccessManager::finished, this, &HttpEngine::httpResponse);
    }

    if (!prepareTarget(head.saveAs)) {
        removeHead();
        busy = false;
        nextRequestTimer.start(nextAfterSuccessMs);
        return;
    }

    if (!internetAccessAllowed) {
        m_reply = new InvalidReply(head.request);
        m_reply->setProperty(fileNameProperty, head.saveAs);
        attempt = maxAttempts;
        httpResponse(m_reply);
        return;
    }

    const QNetworkRequest request = requestToSend(head);
    switch (head.verb) {
    case 2:
        m_reply = manager->post(request, head.body);
        break;
    case 3:
        m_reply = manager->put(request, head.body);
        break;
    default:
        m_reply = manager->get(request);
        break;
    }
    qCDebug(zelmoNet, "HttpEngine::sendFromQueue  m_reply = %p", static_cast<void *>(m_reply));
    logRequest(head, m_reply);

    m_reply->setReadBufferSize(0);
    m_reply->setProperty(fileNameProperty, head.saveAs);
    currentLimit = head.maxBytes;
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpEngine::headersArrived);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpEngine::progress);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpEngine::progress);
    timeoutTimer.start(timeoutMs);
    deadlineTimer.start(
        deadlineMs >= 0 ? deadlineMs : (head.saveAs.isEmpty() ? defaultDeadlineMs : defaultDownloadDeadlineMs));
}

void HttpEngine::refuse(int error, const QString &reason, bool isFinal)
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    qCDebug(zelmoNet).noquote() << "HttpEngine: answer refused:" << reason;
    if (!reply->property(failureProperty).toString().isEmpty())
        return;
    reply->setProperty(failureProperty, reason);
    reply->setProperty(failureCodeProperty, error);
    reply->setProperty(finalProperty, isFinal);
    // A reply reports its last progress after it has ended (the last piece of
    // a fast download comes then), and `httpResponse` follows at once and reads
    // the refusal from it: there is nothing left to abort.
    if (reply->isFinished())
        return;
    // Aborted from the event loop, not inside the reply's own signal: the
    // receiver may open a dialog, and the reply must not go on under it.
    QPointer<QNetworkReply> refused(reply);
    QMetaObject::invokeMethod(
        this,
        [refused] {
            if (refused && !refused->isFinished())
                refused->abort();
        },
        Qt::QueuedConnection);
}

bool HttpEngine::withinLimitOf(QNetworkReply *reply, const QString &fileName) const
{
    if (!reply || currentLimit < 0)
        return true;
    const qint64 held = reply->bytesAvailable() + (fileName.isEmpty() ? 0 : QFileInfo(partName(fileName)).size());
    return held <= currentLimit;
}

bool HttpEngine::withinLimit()
{
    if (!m_reply || withinLimitOf(m_reply, m_reply->property(fileNameProperty).toString()))
        return true;
    refuse(QNetworkReply::UnknownContentError,
        tr("Die Antwort des Servers ist zu groß (mehr als %1 Bytes).").arg(currentLimit), true);
    return false;
}

void HttpEngine::headersArrived()
{
    if (sender() && sender() != m_reply)
        return;
    if (!m_reply)
        return;
    // What the server announces bounds the body as well; an announcement over
    // the limit is refused before a byte of the body is kept.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        const qint64 announced = length.toLongLong();
        if (currentLimit >= 0 && announced > currentLimit) {
            refuse(QNetworkReply::UnknownContentError,
                tr("Die Antwort des Servers ist zu groß (%1 Bytes angekündigt, höchstens %2 erlaubt).")
                    .arg(announced)
                    .arg(currentLimit),
                true);
            return;
        }
        if (announced >= 0)
            currentLimit = currentLimit < 0 ? announced : qMin(currentLimit, announced);
    }
}

void HttpEngine::deadlinePassed()
{
    refuse(QNetworkReply::TimeoutError, tr("Der Server hat nicht rechtzeitig geantwortet."), false);
}

void HttpEngine::logRequest(const Request &request, QNetworkReply *reply) const
{
    qCDebug(zelmoNet).noquote() << operationName(reply->operation()) << reply->url().toDisplayString();
    const QNetworkRequest &networkRequest = request.request;
    for (const QByteArray &name : networkRequest.rawHeaderList()) {
        const QByteArray value = isCredentialHeader(name) ? QByteArray("<hidden>") : networkRequest.rawHeader(name);
        qCDebug(zelmoNet).noquote() << QString::fromUtf8(name + " = " + value);
    }
    if (!request.body.isEmpty() || networkRequest.header(QNetworkRequest::ContentTypeHeader).isValid()) {
        qCDebug(zelmoNet, "-----  content ---------");
        qCDebug(zelmoNet).noquote() << QString::fromUtf8(request.body);
        qCDebug(zelmoNet, " ");
    }
}

QString HttpEngine::appendPart(QNetworkReply *reply, const QString &fileName, qint64 bytes)
{
    QFile part(partName(fileName));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return part.errorString();
    const QByteArray data = bytes < 0 ? reply->readAll() : reply->read(bytes);
    // The system's own text (a full disk says so), not a bare failure.
    errno = 0;
    if (part.write(data) != data.size() || !part.flush()) {
        const int code = errno;
        const QString reason = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : part.errorString();
        part.close();
        return reason.isEmpty() ? tr("Schreibfehler") : reason;
    }
    // The whole download is on the disk before it gets its name: a disk that
    // fills while the system writes the data out says so only here.
    if (bytes < 0 && ::fsync(part.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        part.close();
        return reason;
    }
    part.close();
    if (part.error() != QFileDevice::NoError)
        return part.errorString();
    return QString();
}

void HttpEngine::progress()
{
    // A late signal of an earlier attempt's reply says nothing about this one.
    if (sender() && sender() != m_reply)
        return;
    timeoutTimer.start(timeoutMs);
    if (!m_reply || m_reply->error() != QNetworkReply::NoError
        || !m_reply->property(failureProperty).toString().isEmpty())
        return;
    if (!withinLimit())
        return;
    const QString fileName = m_reply->property(fileNameProperty).toString();
    if (fileName.isEmpty())
        return;
    const qint64 available = m_reply->bytesAvailable();
    qCDebug(zelmoNet) << "saveAs" << fileName << available << "/" << m_reply->size();
    if (available < minimumPiece)
        return;
    const QString reason = appendPart(m_reply, fileName, available);
    if (!reason.isEmpty()) {
        qCDebug(zelmoNet).noquote() << "writing part failed:" << reason;
        refuse(QNetworkReply::UnknownContentError,
            tr("%1 kann nicht geschrieben werden: %2").arg(partName(fileName), reason), true);
        return;
    }
    emit downloadProgress(fileName, QFileInfo(partName(fileName)).size());
}

void HttpEngine::timeout()
{
    qCDebug(zelmoNet, "HttpEngine::timeout() m_reply=%p", static_cast<void *>(m_reply));
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

void HttpEngine::httpResponse(QNetworkReply *reply)
{
    qCDebug(zelmoNet, "HttpEngine::httpResponse(%p) %p", static_cast<void *>(reply), static_cast<void *>(m_reply));
    timeoutTimer.stop();
    deadlineTimer.stop();
    QNetworkReply *handled = m_reply;
    m_reply = nullptr;
    if (!handled) {
        qCDebug(zelmoNet, ">>>>>>>>>>>>>><< void HttpEngine::httpResponse  called twice !!! <<<<<<<<<<<<<<<<<<< ");
        return;
    }

    int error = handled->error();
    const QString fileName = handled->property(fileNameProperty).toString();
    handled = answerOf(handled, fileName, &error);
    if (error == QNetworkReply::NoError && !fileName.isEmpty())
        saveDownload(handled, fileName, &error);

    if (error != QNetworkReply::NoError) {
        ++attempt;
        if (attempt < maxAttempts) {
            qCDebug(zelmoNet, "HttpEngine::httpResponse attempt %d failed, error=%d, trying again", attempt, error);
            busy = false;
            nextRequestTimer.start(nextAfterFailureMs);
            handled->deleteLater();
            return;
        }
    }
    qCDebug(zelmoNet, "HttpEngine::httpResponse finished error=%d", error);
    // A download that failed for good leaves nothing half-written behind.
    if (error != QNetworkReply::NoError && !fileName.isEmpty())
        QFile::remove(partName(fileName));

    bool hasHead = false;
    Request head;
    {
        QMutexLocker lock(&queueLock);
        hasHead = !queue.isEmpty();
        if (hasHead)
            head = queue.first();
    }
    if (!hasHead || !head.slot)
        emit finished(handled);
    else
        deliver(handled, head);

    removeHead();
    busy = false;
    nextRequestTimer.start(error == QNetworkReply::NoError ? nextAfterSuccessMs : nextAfterFailureMs);
    handled->deleteLater();
}

QNetworkReply *HttpEngine::answerOf(QNetworkReply *reply, const QString &fileName, int *error)
{
    QNetworkReply *handled = reply;
    QString failure = handled->property(failureProperty).toString();
    int failureCode = handled->property(failureCodeProperty).toInt();
    bool isFinal = handled->property(finalProperty).toBool();
    const QVariant status = handled->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (failure.isEmpty() && *error == QNetworkReply::NoError && status.isValid()
        && (status.toInt() < 200 || status.toInt() > 299)) {
        // A redirect or any other status outside 2xx is no answer: its page is never content.
        failure = tr("Der Server antwortete mit dem Status %1 %2.")
                      .arg(status.toInt())
                      .arg(QString::fromLatin1(
                          handled->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().left(80)));
        failureCode = QNetworkReply::UnknownServerError;
        isFinal = true;
    } else if (failure.isEmpty() && *error == QNetworkReply::NoError && !withinLimitOf(handled, fileName)) {
        failure = tr("Die Antwort des Servers ist zu groß (mehr als %1 Bytes).").arg(currentLimit);
        failureCode = QNetworkReply::UnknownContentError;
        isFinal = true;
    }
    if (!failure.isEmpty()) {
        // The receiver gets a reply that says why, carrying nothing of the refused answer.
        auto *refused = new InvalidReply(handled->request(), QNetworkReply::NetworkError(failureCode), failure, status);
        refused->setProperty(fileNameProperty, fileName);
        // Deleted with the stand-in once the receiver is done: the real reply
        // is still inside its own signal here.
        connect(refused, &QObject::destroyed, handled, &QObject::deleteLater);
        handled = refused;
        *error = failureCode;
        if (isFinal)
            attempt = maxAttempts;
    }
    return handled;
}

void HttpEngine::saveDownload(QNetworkReply *reply, const QString &fileName, int *error)
{
    qCDebug(zelmoNet) << "FINALE saveAs" << fileName << reply->bytesAvailable() << "/" << reply->size();
    QFile part(partName(fileName));
    QString fileError;
    const QString reason = appendPart(reply, fileName, -1);
    if (!reason.isEmpty()) {
        fileError = tr("%1 kann nicht geschrieben werden: %2").arg(part.fileName(), reason);
        part.remove();
    } else if (!part.rename(fileName)) {
        fileError = tr("%1 kann nicht in %2 umbenannt werden: %3").arg(part.fileName(), fileName, part.errorString());
    }
    if (!fileError.isEmpty()) {
        // The transfer itself succeeded, so error() stays 0: receivers tell by this property.
        // A full disk or a blocked name stays so: the download ends here, as one refused for its size.
        reply->setProperty(fileErrorProperty, fileError);
        *error = fileFailure;
        attempt = maxAttempts;
    }
}

void HttpEngine::deliver(QNetworkReply *reply, const Request &head)
{
    qCDebug(zelmoNet, "special processing required");
    if (!head.receiver) {
        qCDebug(zelmoNet, "receiver was deleted, ignoring data ...");
        return;
    }
    const QByteArray name = slotName(head.slot);
    if (!QMetaObject::invokeMethod(head.receiver, name.constData(), Qt::AutoConnection, Q_ARG(QNetworkReply *, reply)))
        qCWarning(
            zelmoNet, "HttpEngine: the receiver has no slot %s(QNetworkReply*), answer dropped", name.constData());
}

void HttpEngine::objectDeleted(QObject *obj)
{
    qCDebug(zelmoNet, "object %p will be deleted now", static_cast<void *>(obj));
    QMutexLocker lock(&queueLock);
    // Only a head that is being sent runs on; a waiting head vanishes like the rest.
    int first = 0;
    if (busy && !queue.isEmpty() && queue.first().receiver == obj) {
        qCDebug(zelmoNet, "resetting receiver for current request ...");
        queue.first().receiver = nullptr;
        attempt = maxAttempts;
        first = 1;
    }
    for (int i = queue.size() - 1; i >= first; --i) {
        if (queue.at(i).receiver != obj)
            continue;
        qCDebug(zelmoNet, "removing request (%d) ...", i);
        queue.removeAt(i);
        if (i == 0)
            attempt = 0;
    }
}

void HttpEngine::quit()
{
    qCDebug(zelmoNet, "HttpEngine::quit()");
    if (singleInstance == this)
        singleInstance = nullptr;
    {
        QMutexLocker lock(&queueLock);
        queue.clear();
    }
    m_reply = nullptr;
    timeoutTimer.stop();
    nextRequestTimer.stop();
    delete manager;
    manager = nullptr;
    ended = true;
}

void HttpEngine::enableHttp()
{
    NetMessage message;
    message.icon = QMessageBox::Critical;
    message.title = tr("Internetzugriff");
    message.text = tr("Bei <b>neueren Linuxversionen</b> kann es bei der Initialisierung der Internetverbindung zum "
                      "<b>Programmabsturz</b> kommen.<br>Weiter Informationen finden Sie unter <b>Details</b>.<p>"
                      "Sollte es zum Programmabsturz kommen, wird der Internetzugriff automatisch deaktiviert.<p>"
                      "Wollen Sie den <b>Internetzugriff</b> erlauben?");
    // No advice to weaken the system's OpenSSL settings: they protect every program.
    message.details = tr("Das Problem liegt an OpenSSL.\n\n"
                         "Hinweise: \n"
                         "  - Meist behebt eine Aktualisierung des Systems das Problem.\n"
                         "  - Bitte schwächen Sie die Einstellungen in /etc/ssl/openssl.cnf nicht ab: "
                         "sie schützen die Verbindungen aller Programme.\n"
                         "  - Ohne Internetzugriff arbeitet das Programm weiter; nur die Suche nach "
                         "neuen Versionen entfällt.\n");
    message.buttons = QMessageBox::Yes | QMessageBox::No;
    message.defaultButton = QMessageBox::No;
    const bool allowed = NetMessageSeam::show(message) == QMessageBox::Yes;
    QSettings().setValue(QLatin1String(settingsKey), allowed);
    internetAccessAllowed = allowed;
    qCDebug(zelmoNet, "HttpEngine::enableHttp internet access %s", allowed ? "allowed" : "switched off");
}

void HttpEngine::disableHttp()
{
    QSettings().setValue(QLatin1String(settingsKey), false);
    internetAccessAllowed = false;
    qCDebug(zelmoNet, "HttpEngine::disableHttp internet access switched off");
}
