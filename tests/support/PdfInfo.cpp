/*
 * Reads PDF output back by running poppler's command-line tools and parsing their text: pdftotext
 * -layout for page text, pdftotext -bbox for words with boxes, pdfinfo for keys and page sizes.
 * Each query starts a fresh process and gives an empty result when the tool fails. The word
 * helpers then work only on the parsed list, sizing words by box height and grouping them into
 * rows by vertical centre.
 */
#include "PdfInfo.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

/** The standard output of a poppler tool, or a null text when it fails. */
QString runPoppler(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // Waits up to 30 seconds; a timeout, crash or nonzero exit all give a null string, so callers
    // see an empty result instead of partial output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString pdfPageText(const QString &file, int page)
{
    const QString number = QString::number(page);
    // -f and -l set to the same number limit output to that one page; "-" sends it to standard
    // output.
    return runPoppler(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-f"), number, QStringLiteral("-l"), number, file,
            QStringLiteral("-") });
}

QVector<PdfWord> pdfWords(const QString &file, int page)
{
    const QString number = QString::number(page);
    const QString html = runPoppler(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("-f"), number, QStringLiteral("-l"), number, file,
            QStringLiteral("-") });
    // Captures 1 to 4 are the box coordinates and 5 the escaped word text; being static, the
    // pattern is compiled once.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QVector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString text = match.captured(5);
        // &amp; is decoded last so that "&amp;lt;" becomes "&lt;" and not "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({ text, QRectF(topLeft, bottomRight) });
    }
    return words;
}

double pdfFontSize(const PdfWord &word, const PdfWord &reference, double referencePoints)
{
    // Example: a 10 pt reference with box height 12 and a word with box height 18 give 10 * 18 /
    // 12 = 15 pt; a reference of zero height gives 0.
    return reference.box.height() > 0 ? referencePoints * word.box.height() / reference.box.height() : 0;
}

QStringList pdfWordsSizedOutside(
    const QVector<PdfWord> &words, const PdfWord &reference, double referencePoints, double minPoints, double maxPoints)
{
    QStringList outside;
    for (const PdfWord &word : words) {
        const double size = pdfFontSize(word, reference, referencePoints);
        if (size < minPoints || size > maxPoints)
            outside << QStringLiteral("%1 at %2 pt").arg(word.text).arg(size);
    }
    return outside;
}

QString pdfWordsText(const QVector<PdfWord> &words)
{
    QStringList texts;
    for (const PdfWord &word : words)
        texts << word.text;
    return texts.join(QLatin1Char(' '));
}

QStringList pdfRow(const QVector<PdfWord> &words, const QString &anchor, int occurrence, double tolerance)
{
    const PdfWord *found = nullptr;
    for (const PdfWord &word : words) {
        // occurrence counts down only on matching words, so 1 picks the second match.
        if (word.text == anchor && occurrence-- == 0) {
            found = &word;
            break;
        }
    }
    if (!found)
        return QStringList();
    const double centre = found->box.center().y();
    QVector<PdfWord> row;
    for (const PdfWord &word : words) {
        // With a non-negative tolerance the anchor itself falls in its own row.
        if (qAbs(word.box.center().y() - centre) <= tolerance)
            row.append(word);
    }
    // A stable sort keeps reading order among words with the same left edge.
    std::stable_sort(
        row.begin(), row.end(), [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
    QStringList texts;
    for (const PdfWord &word : row)
        texts << word.text;
    return texts;
}

bool pdfPageIsLandscape(const QString &file, int page)
{
    const QString number = QString::number(page);
    const QString info
        = runPoppler(QStringLiteral("pdfinfo"), { QStringLiteral("-f"), number, QStringLiteral("-l"), number, file });
    // "Page    1 size: 841.89 x 595.276 pts (A4)"
    const QRegularExpression sizeLine(QStringLiteral("Page\\s+%1 size:\\s+([0-9.]+) x ([0-9.]+)").arg(page));
    // %1 ties the match to the requested page; capture 1 is the width and 2 the height.
    const QRegularExpressionMatch match = sizeLine.match(info);
    return match.hasMatch() && match.captured(1).toDouble() > match.captured(2).toDouble();
}

QString pdfInfo(const QString &file, const QString &key)
{
    const QString prefix = key + QLatin1Char(':');
    // Only a line starting with the key and a colon matches, so "Page" does not match "Pages:".
    for (const QString &line : runPoppler(QStringLiteral("pdfinfo"), { file }).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}
