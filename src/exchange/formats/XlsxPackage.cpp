/*
 * Keeps an XLSX zip open through the workbook module's ZipArchive. At open it lists every entry
 * once in an index keyed by the lower-case name. After that it reads single parts into memory on
 * request, applying a per-part limit and a running total limit to the bytes actually inflated.
 * relationships() reads a part's ".rels" companion through the bounded XML reader and resolves
 * each target against the source part. It refuses internal targets that climb out of the package.
 * open must succeed before contains, read or relationships are used.
 */
#include "XlsxPackage.h"

#include "db/ProgramModule.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/PieceDevice.h"
#include "exchange/formats/WorkbookAccess.h"
#include "exchange/formats/XmlTagBound.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

XlsxPackage::XlsxPackage(const SpreadsheetLimits &limits) : m_limits(limits)
{ }

XlsxPackage::~XlsxPackage() = default;

bool XlsxPackage::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

// The told text is what tooLarge() returns; it marks the failure as a limit rather than a
// malformed package.
bool XlsxPackage::failTooLarge(const QString &reason, const QString &told)
{
    m_tooLarge = told;
    return fail(reason);
}

bool XlsxPackage::open(QIODevice *device)
{
    QString missing;
    WorkbookModule *workbooks = ProgramModule::load<WorkbookModule>("workbook", &missing);
    if (!workbooks)
        return fail(missing);
    m_zip = workbooks->newZipArchive();
    if (!m_zip->open(device))
        return fail(QStringLiteral("not a zip package"));
    // The count comes from the end record; the walk below checks it once more.
    // A sound package of that many entries is still only too large for an entry list.
    const QString tooMany = QStringLiteral("more than %1 zip entries").arg(m_limits.zipEntries);
    const QString allowed
        = QCoreApplication::translate("XlsxPackage", "höchstens %1 Einträge").arg(m_limits.zipEntries);
    // The declared count is checked before any walk, so a directory that claims too many entries
    // is never walked.
    if (m_zip->declaredEntries() > m_limits.zipEntries)
        return failTooLarge(tooMany, allowed);
    int count = 0;
    for (bool more = m_zip->goToFirstEntry(); more; more = m_zip->goToNextEntry()) {
        // The entries are counted again during the walk, because the end record may report fewer
        // than the directory holds.
        if (++count > m_limits.zipEntries)
            return failTooLarge(tooMany, allowed);
        const QString name = m_zip->currentName();
        const QString key = name.toLower();
        // Of names that differ only in letter case, the first entry keeps the key.
        if (!m_names.contains(key))
            m_names.insert(key, name);
    }
    // A walk cut short by a broken entry ends like a normal walk; only intact() tells the two
    // apart.
    if (!m_zip->intact())
        return fail(QStringLiteral("broken zip directory"));
    return true;
}

bool XlsxPackage::contains(const QString &part) const
{
    return m_names.contains(part.toLower());
}

bool XlsxPackage::read(const QString &part, QByteArray &bytes)
{
    bytes.clear();
    const auto name = m_names.constFind(part.toLower());
    if (name == m_names.constEnd())
        return fail(QStringLiteral("part %1 is missing").arg(part));
    quint64 declared = 0;
    if (!m_zip->selectEntry(*name) || !m_zip->declaredSize(declared))
        return fail(QStringLiteral("part %1 cannot be found").arg(part));
    // With partBytes at 32 MiB, totalBytes at 64 MiB and 50 MiB already read, the next part may
    // hold at most 14 MiB.
    const qint64 limit = std::min(m_limits.partBytes, m_limits.totalBytes - m_readTotal);
    if (declared > quint64(limit))
        return fail(QStringLiteral("part %1 declares %2 bytes, beyond the limit").arg(part).arg(declared));
    if (!m_zip->openEntry())
        return fail(QStringLiteral("part %1 cannot be opened").arg(part));
    // The declared size is only a hint: the limit holds for what really comes out.
    bytes.reserve(int(declared));
    char buffer[64 * 1024];
    for (;;) {
        // A large part takes a while to inflate: the program's end stops it at the next piece.
        if (!ImportProgress::goOn(ImportProgress::Unpacking))
            return fail(QStringLiteral("part %1: the program is ending").arg(part));
        const qint64 n = m_zip->readEntry(buffer, sizeof buffer);
        if (n < 0)
            return fail(QStringLiteral("part %1 cannot be read").arg(part));
        if (n == 0)
            break;
        // The check comes before the append, so bytes never holds more than the limit.
        if (bytes.size() + n > limit)
            return fail(QStringLiteral("part %1 is larger than the limit").arg(part));
        bytes.append(buffer, int(n));
    }
    // A check-sum mismatch fails the part even after all its bytes were read, and then m_readTotal
    // stays unchanged.
    if (!m_zip->closeEntry())
        return fail(QStringLiteral("part %1 is damaged").arg(part));
    m_readTotal += bytes.size();
    return true;
}

bool XlsxPackage::relationships(const QString &part, QHash<QString, XlsxRelationship> &result)
{
    result.clear();
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name of the package root
    // gives slash -1 and so "_rels/.rels".
    const QString rels = part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
    QByteArray bytes;
    if (!read(rels, bytes))
        return false;
    PieceDevice pieces(bytes, ImportProgress::Parsing);
    XmlTagBound bounded(&pieces);
    QXmlStreamReader xml(&bounded);
    while (readXlsxToken(xml)) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        XlsxRelationship relation;
        relation.type = attributes.value(QLatin1String("Type")).toString();
        const bool external = attributes.value(QLatin1String("TargetMode")) == QLatin1String("External");
        relation.part = resolve(part, attributes.value(QLatin1String("Target")).toString(), relation.outside);
        // An internal target that climbs out of the package is a forged file, not a link.
        if (relation.outside && !external)
            return fail(QStringLiteral("relationship in %1 leaves the package").arg(rels));
        relation.outside = relation.outside || external;
        // If an Id appears twice, the later relationship replaces the earlier one.
        result.insert(attributes.value(QLatin1String("Id")).toString(), relation);
    }
    if (xml.hasError())
        return fail(QStringLiteral("%1, line %2: %3").arg(rels).arg(xml.lineNumber()).arg(xml.errorString()));
    return true;
}

QString XlsxPackage::resolve(const QString &sourcePart, const QString &target, bool &outside)
{
    outside = false;
    // Percent escapes are decoded first, so "%2E%2E" is treated as "..".
    const QString path = QUrl::fromPercentEncoding(target.toUtf8());
    // A scheme ("http:", "file:") names something beyond the package.
    const int colon = path.indexOf(QLatin1Char(':'));
    if (colon >= 0 && (path.indexOf(QLatin1Char('/')) < 0 || colon < path.indexOf(QLatin1Char('/')))) {
        outside = true;
        return QString();
    }
    QStringList parts;
    if (!path.startsWith(QLatin1Char('/')))
        parts = sourcePart.split(QLatin1Char('/')).mid(0, sourcePart.count(QLatin1Char('/')));
    // Empty segments are skipped, so doubled and trailing slashes collapse.
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // From "xl/workbook.xml", the target "../../x" removes "xl" with the first "..", then
            // finds nothing left and counts as outside.
            if (parts.isEmpty()) {
                outside = true;
                return QString();
            }
            parts.removeLast();
            continue;
        }
        parts.append(segment);
    }
    // The result has no leading slash, so "/xl/styles.xml" becomes "xl/styles.xml", the form the
    // zip index holds.
    return parts.join(QLatin1Char('/'));
}

bool readXlsxToken(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD) {
        xml.raiseError(QStringLiteral("document type declarations are not allowed"));
        return false;
    }
    // A tag beyond its bounds ended the part early: that, not the early end, is the error.
    if (token == QXmlStreamReader::Invalid && !XmlTagBound::refusalOf(xml).isEmpty())
        xml.raiseError(XmlTagBound::refusalOf(xml));
    // False covers both the end and an error; callers check hasError afterwards to tell the two
    // apart.
    return token != QXmlStreamReader::EndDocument && token != QXmlStreamReader::Invalid;
}
