/*
 * Turns the entries of an import request into file paths, where each "*?" in a name stands for one
 * whitespace character. expandWildcardPath resolves such components left to right against their
 * folder's listing, taking the first match in case-insensitive name order. requestedFiles joins
 * consecutive entries with "*?" until the joined path names a file, so a path split at its blanks
 * is put back together.
 */
#include "exchange/ImportRequest.h"

#include "exchange/formats/ExchangeLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Both the wildcard and the glue requestedFiles puts between split entries.
const QString Join = QStringLiteral("*?");

/** The whole name, literal but for each "*?", which is one whitespace character. */
QRegularExpression namePattern(const QString &name)
{
    // "My*?List.xml" splits into "My" and "List.xml", escaped and joined as "My\sList.xml", which
    // must match the whole name.
    QStringList parts = name.split(Join);
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral("\\s"))));
}

bool namesFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QString expandWildcardPath(const QString &path)
{
    QString result = path;
    // Components before this position are resolved; a matched name that
    // holds a "*" itself is never looked at again.
    int from = 0;
    for (;;) {
        const int star = result.indexOf(QLatin1Char('*'), from);
        if (star < 0)
            return result;
        // The component with the star ends at the next "/"; what follows it is resolved in later
        // turns.
        const int slash = result.indexOf(QLatin1Char('/'), star);
        const QString component = slash < 0 ? result : result.left(slash);
        const QFileInfo info(component);
        const QDir folder(info.absolutePath());
        const QRegularExpression pattern = namePattern(info.fileName());
        const QStringList entries = folder.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        QString match;
        for (const QString &entry : entries) {
            if (pattern.match(entry).hasMatch()) {
                match = entry;
                break;
            }
        }
        // With no match the request's path comes back as given, not partly resolved.
        if (match.isNull())
            return path;
        // The result is absolute once any component has matched.
        const QString resolved = folder.absoluteFilePath(match);
        if (slash < 0)
            return resolved;
        result = resolved + result.mid(slash);
        from = resolved.size() + 1;
    }
}

QStringList requestedFiles(const QStringList &entries)
{
    QStringList files;
    QString candidate;
    for (const QString &entry : entries) {
        const QString joined = candidate.isEmpty() ? entry : candidate + Join + entry;
        qCDebug(zelmoExchange) << "import candidate:" << joined;
        const QString expanded = expandWildcardPath(joined);
        qCDebug(zelmoExchange) << "---->" << expanded;
        if (namesFile(expanded)) {
            files << expanded;
            candidate.clear();
            continue;
        }
        // When the joined path fails but this entry alone names a file, the earlier candidate is
        // dropped.
        if (!candidate.isEmpty()) {
            const QString alone = expandWildcardPath(entry);
            if (namesFile(alone)) {
                qCWarning(zelmoExchange) << "import request: no file named" << candidate << "- dropped";
                files << alone;
                candidate.clear();
                continue;
            }
        }
        // Entries "/data/My" then "List.xml" give "/data/My*?List.xml", which finds "My List.xml".
        candidate = expanded;
    }
    // A leftover candidate is only logged, never returned.
    if (!candidate.isEmpty())
        qCWarning(zelmoExchange) << "import request: no file named" << candidate;
    return files;
}
