/*
 * Decides whether a link may be opened outside the program. Web addresses need a host; file
 * addresses must be local and end in one of a fixed set of suffixes.
 */
#include "widgets/ExternalLink.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isAllowedExternalLink(const QUrl &url)
{
    // A web link without a host, such as a bare "http:", is rejected.
    if (isWebAddress(url))
        return !url.host().isEmpty();
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return false;
    // A file address with a host names a share on another machine, not a local file.
    if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    static const QStringList allowed { QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("svg"), QStringLiteral("mp4"),
        QStringLiteral("webm"), QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("txt") };
    // The suffix is compared in lower case, so "Plan.PDF" passes; a file without a suffix gives an
    // empty string and is rejected.
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return allowed.contains(suffix);
}
