#include "XlsxReader.h"

#include "SpreadsheetBook.h"
#include "XlsxPackage.h"
#include "db/LeftToTheEnd.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/PieceDevice.h"
#include "exchange/formats/XmlTagBound.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace {

constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384; // column XFD

bool isType(const XlsxRelationship &relation, const char *kind)
{
    return relation.type.endsWith(QLatin1Char('/') + QLatin1String(kind));
}

/** A cell reference such as "B12" to a row and column counted from 0; false beyond XFD1048576. */
bool parseReference(const QStringRef &text, int &row, int &column)
{
    int i = 0;
    column = 0;
    for (; i < text.size() && text.at(i).isLetter(); ++i) {
        const int letter = text.at(i).toUpper().unicode() - 'A';
        if (i >= 3 || letter < 0 || letter >= 26)
            return false;
        column = column * 26 + letter + 1;
    }
    if (i == 0 || i == text.size() || text.size() - i > 7)
        return false;
    row = 0;
    for (; i < text.size(); ++i) {
        const int digit = text.at(i).unicode() - '0';
        if (digit < 0 || digit > 9)
            return false;
        row = row * 10 + digit;
    }
    --row;
    --column;
    return row >= 0 && row < maxRows && column < maxColumns;
}

/** Undoes the "_xHHHH_" escapes with which the format stores characters XML cannot hold. */
QString unescape(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = text.midRef(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                result.append(QChar(code));
                i += 6;
                continue;
            }
        }
        result.append(text.at(i));
    }
    return result;
}

/** The text of a string item (`si` or `is`): its own `t` and those of its runs, without phonetic hints. */
QString stringItem(QXmlStreamReader &xml)
{
    QString text;
    const QString item = xml.name().toString();
    while (readXlsxToken(xml)) {
        if (xml.isEndElement() && xml.name() == item)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement();
        else if (xml.name() == QLatin1String("t"))
            text += xml.readElementText();
    }
    return unescape(text);
}

/** The next row's index from a row element; rows without "r" follow the one before. */
bool placeRow(const QXmlStreamAttributes &attributes, int &row, QString &reason)
{
    if (attributes.hasAttribute(QLatin1String("r"))) {
        bool ok = false;
        row = attributes.value(QLatin1String("r")).toInt(&ok) - 1;
        if (!ok || row < 0) {
            reason = QStringLiteral("bad row number");
            return false;
        }
    } else {
        ++row;
    }
    if (row >= maxRows) {
        reason = QStringLiteral("row beyond XFD1048576");
        return false;
    }
    return true;
}

/** The place of a cell element; cells without "r" follow the one before in their row. */
bool placeCell(const QXmlStreamAttributes &attributes, int &row, int &column, QString &reason)
{
    if (attributes.hasAttribute(QLatin1String("r"))) {
        if (parseReference(attributes.value(QLatin1String("r")), row, column))
            return true;
        reason = QStringLiteral("bad cell reference or one beyond XFD1048576");
        return false;
    }
    row = std::max(row, 0);
    if (++column < maxColumns)
        return true;
    reason = QStringLiteral("cell beyond XFD1048576");
    return false;
}

/** What a cell element holds: its type and style attributes, its value and its inline text. */
struct CellContent
{
    QString type;
    quint32 style = 0;
    QString value;
    bool hasValue = false;
    QString inlineText;
    bool hasInline = false;
};

/** Reads a cell element up to its end; other children (formulas and the like) are skipped. */
CellContent readCellContent(QXmlStreamReader &xml)
{
    CellContent content;
    const QXmlStreamAttributes attributes = xml.attributes();
    content.type = attributes.value(QLatin1String("t")).toString();
    content.style = attributes.value(QLatin1String("s")).toUInt();
    while (readXlsxToken(xml)) {
        if (xml.isEndElement() && xml.name() == QLatin1String("c"))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("v")) {
            content.value = xml.readElementText();
            content.hasValue = true;
        } else if (xml.name() == QLatin1String("is")) {
            content.inlineText = stringItem(xml);
            content.hasInline = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    return content;
}

/** The stored cell for a cell's content by its type; texts of its own go into the book's strings. */
SpreadsheetCell storedCell(const CellContent &content, int row, int column, SpreadsheetBook &book, int sharedCount)
{
    SpreadsheetCell cell;
    cell.row = quint32(row);
    cell.column = quint16(column);
    const QString &type = content.type;
    const QString &value = content.value;
    if (type == QLatin1String("inlineStr") && content.hasInline) {
        cell.kind = SpreadsheetCell::Text;
        cell.ref = book.addString(content.inlineText);
    } else if (!content.hasValue) {
        cell.kind = SpreadsheetCell::Blank;
    } else if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        cell.kind = SpreadsheetCell::Text;
        cell.ref = ok && index >= 0 && index < sharedCount ? quint32(index) : SpreadsheetCell::noText;
    } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("d")) {
        // A "d" cell holds an ISO 8601 text, which converts to a date as it stands.
        cell.kind = SpreadsheetCell::Text;
        cell.ref = book.addString(unescape(value));
    } else if (type == QLatin1String("b")) {
        cell.kind = SpreadsheetCell::Text;
        const bool on = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true");
        cell.ref = book.addString(on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    } else if (type == QLatin1String("e")) {
        cell.kind = SpreadsheetCell::Error;
    } else {
        bool ok = false;
        cell.number = value.toDouble(&ok); // always the C locale, as the format stores numbers
        cell.kind = ok ? SpreadsheetCell::FormattedNumber : SpreadsheetCell::Error;
        cell.ref = content.style;
    }
    return cell;
}

/** The workbook's part among the package's relationships: its office document inside the package. */
QString workbookPartOf(const QHash<QString, XlsxRelationship> &rootRelations)
{
    for (const XlsxRelationship &relation : rootRelations) {
        if (isType(relation, "officeDocument") && !relation.outside)
            return relation.part;
    }
    return QString();
}

/** A sheet the workbook part lists: its name, and the ID of the relationship that names its part. */
struct SheetEntry
{
    QString name;
    QString id;
};

/** Takes what the workbook part's element says: the date base of the workbook, or a sheet of it. */
void takeWorkbookElement(const QXmlStreamReader &xml, SpreadsheetBook &book, QVector<SheetEntry> &entries)
{
    if (!xml.isStartElement())
        return;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == QLatin1String("workbookPr")) {
        const QStringRef base = attributes.value(QLatin1String("date1904"));
        book.date1904 = base == QLatin1String("1") || base == QLatin1String("true");
    } else if (xml.name() == QLatin1String("sheet")) {
        SheetEntry entry;
        entry.name = attributes.value(QLatin1String("name")).toString();
        // The relationship ID is the "id" attribute of the relationships namespace.
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                entry.id = attribute.value().toString();
        }
        entries.append(entry);
    }
}

} // namespace

XlsxReader::XlsxReader() = default;

XlsxReader::~XlsxReader() = default;

bool XlsxReader::open(const QString &fileName)
{
    close();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    return openDevice(&file);
}

bool XlsxReader::openData(const QByteArray &data)
{
    close();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return openDevice(&buffer);
}

bool XlsxReader::openDevice(QIODevice *device)
{
    m_error.clear();
    // A package starts with the local header of its first part. Anything else
    // (an XLS workbook above all, which is tried next) is no package, and is not
    // read from its end in search of a zip directory.
    if (device->peek(4) != QByteArray("PK\x03\x04", 4))
        return fail(QStringLiteral("not a zip package"));
    // Every read of the zip is a piece of the file: the program's end stops the package where it is.
    PieceDevice pieces(device, ImportProgress::Reading);
    // Stopped by the program's end, a package of thousands of parts and the part of the book read are not freed:
    // that would hold the end up.
    auto package = std::make_unique<XlsxPackage>(limits());
    if (!package->open(&pieces)) {
        const bool told = package->tooLarge().isEmpty() ? fail(package->errorText())
                                                        : failTooLarge(package->errorText(), package->tooLarge());
        LeftToTheEnd::drop(package);
        return told;
    }
    std::unique_ptr<SpreadsheetBook> book = newBook();
    // Spreadsheet programs and libraries write date styles in any letter case.
    book->datesByFormatLetters = true;
    if (!readWorkbook(*package, *book)) {
        if (m_error.isEmpty())
            m_error = package->errorText();
        LeftToTheEnd::drop(book);
        LeftToTheEnd::drop(package);
        return false;
    }
    if (book->sheets.empty())
        return fail(QStringLiteral("the workbook has no sheets"));
    const int count = int(book->sheets.size());
    setBook(std::move(book));
    // The first worksheet is current after loading, as spreadsheet programs show it.
    for (int i = 0; i < count; ++i) {
        if (selectIndex(i))
            break;
    }
    return true;
}

bool XlsxReader::failXml(const QString &part, const QXmlStreamReader &xml)
{
    const QString reason = QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(xml.errorString());
    const QString refusal = XmlTagBound::refusalOf(xml);
    return refusal.isEmpty() ? fail(reason) : failRefused(reason, refusal);
}

template<typename Take> bool XlsxReader::readPart(XlsxPackage &package, const QString &part, Take take)
{
    QByteArray bytes;
    if (!package.read(part, bytes))
        return false;
    PieceDevice pieces(bytes, ImportProgress::Parsing);
    XmlTagBound bounded(&pieces);
    QXmlStreamReader xml(&bounded);
    while (readXlsxToken(xml))
        take(xml);
    if (xml.hasError())
        return failXml(part, xml);
    return true;
}

bool XlsxReader::readWorkbook(XlsxPackage &package, SpreadsheetBook &book)
{
    QHash<QString, XlsxRelationship> rootRelations;
    if (!package.relationships(QString(), rootRelations))
        return false;
    const QString workbookPart = workbookPartOf(rootRelations);
    if (workbookPart.isEmpty())
        return fail(QStringLiteral("the package names no workbook"));
    QVector<SheetEntry> entries;
    if (!readPart(package, workbookPart, [&](const QXmlStreamReader &xml) { takeWorkbookElement(xml, book, entries); }))
        return false;

    QHash<QString, XlsxRelationship> relations;
    // Stopped by the program's end, the lists of a workbook's thousands of sheets are not freed: that would hold the
    // end up.
    const auto leftAtTheEnd = qScopeGuard([&entries, &relations] {
        LeftToTheEnd::drop(entries);
        LeftToTheEnd::drop(relations);
    });
    if (!package.relationships(workbookPart, relations))
        return false;
    for (const XlsxRelationship &relation : qAsConst(relations)) {
        if (isType(relation, "styles") && !relation.outside && !readStyles(package, relation.part, book))
            return false;
    }
    if (book.xfFormats.isEmpty())
        book.xfFormats.append(0); // without styles every cell has the general format
    for (const XlsxRelationship &relation : qAsConst(relations)) {
        if (isType(relation, "sharedStrings") && !relation.outside && !readSharedStrings(package, relation.part, book))
            return false;
    }
    m_sharedCount = book.strings.size();
    for (const SheetEntry &entry : qAsConst(entries)) {
        const auto relation = relations.constFind(entry.id);
        if (relation == relations.constEnd())
            return fail(QStringLiteral("sheet '%1' has no part").arg(entry.name));
        if (relation->outside)
            return fail(QStringLiteral("sheet '%1' lies outside the package").arg(entry.name));
        book.sheetNames.append(entry.name);
        book.sheets.emplace_back();
        if (isType(*relation, "worksheet")) {
            if (!readSheet(package, relation->part, book))
                return false;
        } else {
            book.sheets.back().isWorksheet = false;
        }
    }
    return true;
}

bool XlsxReader::readStyles(XlsxPackage &package, const QString &part, SpreadsheetBook &book)
{
    bool cellStyles = false;
    return readPart(package, part, [&](const QXmlStreamReader &xml) {
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            cellStyles = false;
        if (!xml.isStartElement())
            return;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("cellXfs")) {
            cellStyles = true;
        } else if (xml.name() == QLatin1String("xf") && cellStyles) {
            book.xfFormats.append(attributes.value(QLatin1String("numFmtId")).toInt());
        } else if (xml.name() == QLatin1String("numFmt")) {
            bool ok = false;
            const int id = attributes.value(QLatin1String("numFmtId")).toInt(&ok);
            if (ok && !book.formatCodes.contains(id))
                book.formatCodes.insert(id, attributes.value(QLatin1String("formatCode")).toString());
        }
    });
}

bool XlsxReader::readSharedStrings(XlsxPackage &package, const QString &part, SpreadsheetBook &book)
{
    return readPart(package, part, [&book](QXmlStreamReader &xml) {
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            book.strings.append(stringItem(xml));
    });
}

bool XlsxReader::readSheet(XlsxPackage &package, const QString &part, SpreadsheetBook &book)
{
    QByteArray bytes;
    if (!package.read(part, bytes))
        return false;
    SpreadsheetSheet &sheet = book.sheets.back();
    PieceDevice pieces(bytes, ImportProgress::Parsing);
    XmlTagBound bounded(&pieces);
    QXmlStreamReader xml(&bounded);
    const auto broken = [&](const QString &reason) {
        return fail(QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(reason));
    };
    bool inData = false;
    int row = -1;
    int column = -1;
    QString reason;
    while (readXlsxToken(xml)) {
        if (xml.isEndElement() && xml.name() == QLatin1String("sheetData"))
            inData = false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("sheetData")) {
            inData = true;
            continue;
        }
        if (!inData)
            continue;
        if (xml.name() == QLatin1String("row")) {
            if (!placeRow(xml.attributes(), row, reason))
                return broken(reason);
            column = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        if (!placeCell(xml.attributes(), row, column, reason))
            return broken(reason);
        const CellContent content = readCellContent(xml);
        if (xml.hasError())
            break;
        if (!book.countCell(reason))
            return broken(reason);
        sheet.cells.push_back(storedCell(content, row, column, book, m_sharedCount));
    }
    if (xml.hasError())
        return failXml(part, xml);
    sheet.finish();
    return true;
}

bool XlsxReader::selectSheet(int index)
{
    const QStringList names = sheetNames();
    if (index < 0 || index >= names.size())
        return false;
    return selectSheet(names.at(index));
}
