#ifndef HELPER_HELPPAGE_H
#define HELPER_HELPPAGE_H

#include <QFile>
#include <QString>
#include <QTextDocument>

#include <algorithm>

/**
 * The paragraph or list item of the help page in the file whose source holds
 * the words, as a reader sees it: without tags, its lines joined. Empty when
 * no passage holds them.
 */
inline QString helpPassage(const QString &pageFile, const QString &words)
{
    QFile file(pageFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString page = QString::fromUtf8(file.readAll());
    const int at = page.indexOf(words);
    if (at < 0)
        return QString();
    const int start = std::max(page.lastIndexOf(QLatin1String("<p>"), at), page.lastIndexOf(QLatin1String("<li>"), at));
    int end = page.indexOf(QLatin1String("</p>"), at);
    const int itemEnd = page.indexOf(QLatin1String("</li>"), at);
    if (end < 0 || (itemEnd >= 0 && itemEnd < end))
        end = itemEnd;
    if (start < 0 || end < 0)
        return QString();
    QTextDocument passage;
    passage.setHtml(page.mid(start, end - start));
    return passage.toPlainText().simplified();
}

#endif
