/*
 * Routes each desktop open and detached program start of the network classes through one shared
 * responder slot; while the slot is empty, the Qt desktop services and QProcess do the work.
 */
#include "net/LaunchSeam.h"

#include "net/NetLog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QProcess>

namespace {

LaunchSeam::Responder &responderSlot()
{
    // Created on first use and shared by all calls; it stays empty until setResponder installs a
    // function.
    static LaunchSeam::Responder responder;
    return responder;
}

} // namespace

bool LaunchSeam::openUrl(const QUrl &url)
{
    LaunchRequest request;
    request.kind = LaunchRequest::OpenUrl;
    request.url = url;
    if (responderSlot())
        return responderSlot()(request);
    return QDesktopServices::openUrl(url);
}

bool LaunchSeam::startDetached(const QString &program, const QStringList &arguments)
{
    LaunchRequest request;
    request.kind = LaunchRequest::StartProgram;
    request.program = program;
    request.arguments = arguments;
    if (responderSlot())
        return responderSlot()(request);
    return QProcess::startDetached(program, arguments);
}

bool LaunchSeam::openWebLink(const QUrl &url)
{
    // The scheme is compared lower-cased, so "HTTPS:" passes; any other scheme is logged and
    // refused before openUrl or a responder sees it.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qCDebug(zelmoNet) << "LaunchSeam: not a web address, not opened:" << url.toDisplayString();
        return false;
    }
    return openUrl(url);
}

void LaunchSeam::setResponder(Responder responder)
{
    responderSlot() = std::move(responder);
}

LaunchSeam::Responder LaunchSeam::responder()
{
    return responderSlot();
}
