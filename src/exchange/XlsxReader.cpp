/*
 * Loads a whole XLSX workbook into a SpreadsheetBook during open, then answers the sheet, size and
 * cell queries from that book in memory. openDevice opens the zip package. readWorkbook follows
 * the root relationships to the workbook part and lists its sheets. It then reads the styles, then
 * the shared strings, then each sheet in workbook order, because cells refer to style indices and
 * shared-string indices. Every failure passes through fail, which keeps only the first reason.
 * m_book is set only after a load that yields at least one sheet, and m_selected stays -1 unless a
 * worksheet exists.
 */
#include "XlsxReader.h"

#include "SpreadsheetBook.h"
#include "XlsxPackage.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// The format's row and column counts. Places are counted from 0 here, so a valid place lies
// strictly below each limit.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384; // column XFD

// Compares only the final path segment of a relationship type, so "styles" matches ".../styles"
// but not ".../xstyles"; the namespace in front does not matter.
bool isType(const XlsxRelationship &relation, const char *kind)
{
    return relation.type.endsWith(QLatin1Char('/') + QLatin1String(kind));
}

/** A cell reference such as "B12" to a row and column counted from 0; false beyond XFD1048576. */
bool parseReference(const QStringRef &text, int &row, int &column)
{
    // Letters count in base 26 from A=1, and digits give a 1-based row; both are lowered by one at
    // the end. Trace "B12": B gives column 2, the digits give row 12, and the result is row 11,
    // column 1.
    int i = 0;
    column = 0;
    for (; i < text.size() && text.at(i).isLetter(); ++i) {
        const int letter = text.at(i).toUpper().unicode() - 'A';
        // A fourth letter is refused. Letters that isLetter accepts but that lie outside A to Z
        // after upper-casing fall outside 0 to 25 and are refused too.
        if (i >= 3 || letter < 0 || letter >= 26)
            return false;
        column = column * 26 + letter + 1;
    }
    // The reference needs at least one letter and one digit. At most seven digits keep row * 10 +
    // digit within int.
    if (i == 0 || i == text.size() || text.size() - i > 7)
        return false;
    row = 0;
    for (; i < text.size(); ++i) {
        const int digit = text.at(i).unicode() - '0';
        if (digit < 0 || digit > 9)
            return false;
        row = row * 10 + digit;
    }
    // A row written as "0" becomes -1 and is refused by the range check below. The column is at
    // least 1 before the decrement, since at least one letter was read.
    --row;
    --column;
    return row >= 0 && row < maxRows && column < maxColumns;
}

/** Undoes the "_xHHHH_" escapes with which the format stores characters XML cannot hold. */
QString unescape(const QString &text)
{
    // Text without "_x" cannot hold an escape and is returned as it is, without copying.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // An escape takes seven characters: "_x", four hex digits and "_". Trace "a_x0041_b": at i
        // = 1 the code is 0x41, "A" is appended, i jumps to 7, and the loop's ++ moves on to "b".
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = text.midRef(i + 2, 4).toUShort(&ok, 16);
            // When the four characters are not hex, the "_" is copied literally and scanning
            // resumes at the next character.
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
    // The reader must stand on the item's start tag. Text runs nest their `t` inside `r`, and
    // because this loop does not skip `r`, their text is concatenated in document order.
    QString text;
    const QString item = xml.name().toString();
    while (readXlsxToken(xml)) {
        // Stops at the item's own end tag, or when no token is left.
        if (xml.isEndElement() && xml.name() == item)
            break;
        if (!xml.isStartElement())
            continue;
        // Phonetic runs hold `t` elements too; skipping them keeps the reading hints out of the
        // cell text.
        if (xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement();
        else if (xml.name() == QLatin1String("t"))
            text += xml.readElementText();
    }
    return unescape(text);
}

} // namespace

XlsxReader::XlsxReader() = default;

XlsxReader::~XlsxReader() = default;

// Keeps the first, most specific reason, so outer callers that fail afterwards do not overwrite
// it. It always returns false, so callers can write `return fail(...)`.
bool XlsxReader::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool XlsxReader::open(const QString &fileName)
{
    // Dropping the earlier book first means a failed open leaves no stale sheets selectable.
    close();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    return openDevice(&file);
}

bool XlsxReader::openData(const QByteArray &data)
{
    close();
    // The buffer only needs to live for this call, because openDevice reads every part before it
    // returns.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return openDevice(&buffer);
}

bool XlsxReader::openDevice(QIODevice *device)
{
    // close does not clear the error text, so it is cleared here. Otherwise fail would keep a
    // reason left over from an earlier open.
    m_error.clear();
    XlsxPackage package;
    if (!package.open(device))
        return fail(package.errorText());
    auto book = std::make_unique<SpreadsheetBook>();
    // Spreadsheet programs and libraries write date styles in any letter case.
    book->datesByFormatLetters = true;
    // readWorkbook can return false without calling fail when a package read fails. In that case
    // the package's own error text is used.
    if (!readWorkbook(package, *book)) {
        if (m_error.isEmpty())
            m_error = package.errorText();
        return false;
    }
    if (book->sheets.empty())
        return fail(QStringLiteral("the workbook has no sheets"));
    m_book = std::move(book);
    // The first worksheet is current after loading, as spreadsheet programs show it.
    for (size_t i = 0; i < m_book->sheets.size(); ++i) {
        if (m_book->sheets[i].isWorksheet) {
            m_selected = int(i);
            break;
        }
    }
    return true;
}

// The order matters. Sheets are only collected while the workbook part is read, and they are read
// after styles and shared strings, which their cells refer to.
bool XlsxReader::readWorkbook(XlsxPackage &package, SpreadsheetBook &book)
{
    QHash<QString, XlsxRelationship> rootRelations;
    // An empty part name asks for the package's root relationships.
    if (!package.relationships(QString(), rootRelations))
        return false;
    QString workbookPart;
    for (const XlsxRelationship &relation : qAsConst(rootRelations)) {
        if (isType(relation, "officeDocument") && !relation.outside) {
            workbookPart = relation.part;
            break;
        }
    }
    if (workbookPart.isEmpty())
        return fail(QStringLiteral("the package names no workbook"));
    QByteArray bytes;
    if (!package.read(workbookPart, bytes))
        return false;

    // Holds a sheet's name and relationship ID until the workbook's relationships are known.
    struct SheetEntry
    {
        QString name;
        QString id;
    };
    QVector<SheetEntry> entries;
    QXmlStreamReader xml(bytes);
    while (readXlsxToken(xml)) {
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringRef base = attributes.value(QLatin1String("date1904"));
            // Only "1" or "true" select the 1904 date base. A missing or other value keeps the
            // 1900 base.
            book.date1904 = base == QLatin1String("1") || base == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            SheetEntry entry;
            entry.name = attributes.value(QLatin1String("name")).toString();
            // The relationship ID is the "id" attribute of the relationships namespace.
            for (const QXmlStreamAttribute &attribute : attributes) {
                // A plain "id" without a namespace is not taken, so entry.id stays empty and the
                // sheet fails below as having no part.
                if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                    entry.id = attribute.value().toString();
            }
            entries.append(entry);
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("%1, line %2: %3").arg(workbookPart).arg(xml.lineNumber()).arg(xml.errorString()));
    // Frees the workbook XML before the larger sheet parts are read.
    bytes.clear();

    QHash<QString, XlsxRelationship> relations;
    if (!package.relationships(workbookPart, relations))
        return false;
    for (const XlsxRelationship &relation : qAsConst(relations)) {
        if (isType(relation, "styles") && !relation.outside && !readStyles(package, relation.part, book))
            return false;
    }
    // With no cellXfs, style index 0 still resolves, to number format 0.
    if (book.xfFormats.isEmpty())
        book.xfFormats.append(0); // without styles every cell has the general format
    for (const XlsxRelationship &relation : qAsConst(relations)) {
        if (isType(relation, "sharedStrings") && !relation.outside && !readSharedStrings(package, relation.part, book))
            return false;
    }
    // Taken before any sheet is read, so an "s" cell index is checked against the shared table
    // alone, whatever readSheet later adds to the book.
    m_sharedCount = book.strings.size();
    for (const SheetEntry &entry : qAsConst(entries)) {
        const auto relation = relations.constFind(entry.id);
        if (relation == relations.constEnd())
            return fail(QStringLiteral("sheet '%1' has no part").arg(entry.name));
        if (relation->outside)
            return fail(QStringLiteral("sheet '%1' lies outside the package").arg(entry.name));
        // Name and sheet slot are appended together, which keeps sheetNames and sheets
        // index-aligned. readSheet fills sheets.back().
        book.sheetNames.append(entry.name);
        book.sheets.emplace_back();
        if (isType(*relation, "worksheet")) {
            if (!readSheet(package, relation->part, book))
                return false;
        } else {
            // Chart sheets and other non-worksheets keep an empty slot and are flagged, so
            // selectSheet refuses them while sheetNames still lists them.
            book.sheets.back().isWorksheet = false;
        }
    }
    return true;
}

bool XlsxReader::readStyles(XlsxPackage &package, const QString &part, SpreadsheetBook &book)
{
    QByteArray bytes;
    if (!package.read(part, bytes))
        return false;
    QXmlStreamReader xml(bytes);
    // Style records also appear outside cellXfs. The flag limits xfFormats to cell styles, so a
    // cell's "s" attribute indexes xfFormats directly.
    bool cellStyles = false;
    while (readXlsxToken(xml)) {
        // The end tag is checked before the start-element filter, which would otherwise drop it.
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            cellStyles = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("cellXfs")) {
            cellStyles = true;
        } else if (xml.name() == QLatin1String("xf") && cellStyles) {
            // A missing or non-numeric numFmtId gives 0, the general format.
            book.xfFormats.append(attributes.value(QLatin1String("numFmtId")).toInt());
        } else if (xml.name() == QLatin1String("numFmt")) {
            bool ok = false;
            const int id = attributes.value(QLatin1String("numFmtId")).toInt(&ok);
            // The first definition of a format ID wins over later duplicates.
            if (ok && !book.formatCodes.contains(id))
                book.formatCodes.insert(id, attributes.value(QLatin1String("formatCode")).toString());
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
    return true;
}

bool XlsxReader::readSharedStrings(XlsxPackage &package, const QString &part, SpreadsheetBook &book)
{
    QByteArray bytes;
    if (!package.read(part, bytes))
        return false;
    QXmlStreamReader xml(bytes);
    while (readXlsxToken(xml)) {
        // Every `si`, including an empty one, is appended, so a string's position equals the index
        // that "s" cells store.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            book.strings.append(stringItem(xml));
    }
    if (xml.hasError())
        return fail(QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
    return true;
}

bool XlsxReader::readSheet(XlsxPackage &package, const QString &part, SpreadsheetBook &book)
{
    QByteArray bytes;
    if (!package.read(part, bytes))
        return false;
    // The slot readWorkbook appended just before this call.
    SpreadsheetSheet &sheet = book.sheets.back();
    QXmlStreamReader xml(bytes);
    // Prefixes the part name and the current XML line to each sheet-level reason.
    const auto broken = [&](const QString &reason) {
        return fail(QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(reason));
    };
    // Only elements inside sheetData are cells. Anything elsewhere in the part is ignored.
    bool inData = false;
    // Starts at -1 so that a first row without "r" becomes row 0.
    int row = -1;
    int column = -1;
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
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("row")) {
            // Rows and cells may leave out their place: they follow the one before.
            if (attributes.hasAttribute(QLatin1String("r"))) {
                bool ok = false;
                // "r" is 1-based: r="5" gives row 4. Zero, negative or non-numeric values are
                // refused.
                row = attributes.value(QLatin1String("r")).toInt(&ok) - 1;
                if (!ok || row < 0)
                    return broken(QStringLiteral("bad row number"));
            } else {
                ++row;
            }
            if (row >= maxRows)
                return broken(QStringLiteral("row beyond XFD1048576"));
            // A new row restarts the column, so its first cell without "r" lands in column 0.
            column = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        if (attributes.hasAttribute(QLatin1String("r"))) {
            // Sets both row and column, so following cells without "r" continue from this place.
            if (!parseReference(attributes.value(QLatin1String("r")), row, column))
                return broken(QStringLiteral("bad cell reference or one beyond XFD1048576"));
        } else {
            // A cell that comes before any row element goes into row 0.
            row = std::max(row, 0);
            if (++column >= maxColumns)
                return broken(QStringLiteral("cell beyond XFD1048576"));
        }
        const QString type = attributes.value(QLatin1String("t")).toString();
        // A missing or invalid style gives 0, the first cell style.
        const quint32 style = attributes.value(QLatin1String("s")).toUInt();
        QString value;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        // Only the cached value `v` and the inline string `is` are kept. Formulas and other
        // children are skipped, so a formula cell yields its stored result.
        while (readXlsxToken(xml)) {
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = stringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        // The outer loop ends as well, and the error is reported after it with its line.
        if (xml.hasError())
            break;

        // cellCount belongs to the book, so the limit covers all sheets together, not each sheet.
        if (++book.cellCount > SpreadsheetLimits::cells)
            return broken(QStringLiteral("more than %1 cells").arg(SpreadsheetLimits::cells));
        SpreadsheetCell cell;
        cell.row = quint32(row);
        cell.column = quint16(column);
        // An inlineStr cell without `is` but with `v` falls through to the plain-text branch
        // below.
        if (type == QLatin1String("inlineStr") && hasInline) {
            cell.kind = SpreadsheetCell::Text;
            cell.ref = book.addString(inlineText);
        } else if (!hasValue) {
            cell.kind = SpreadsheetCell::Blank;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            cell.kind = SpreadsheetCell::Text;
            // An index outside the shared table does not fail the load. Trace: "3" with two shared
            // strings gives noText.
            cell.ref = ok && index >= 0 && index < m_sharedCount ? quint32(index) : SpreadsheetCell::noText;
        } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("d")) {
            // A "d" cell holds an ISO 8601 text, which converts to a date as it stands.
            cell.kind = SpreadsheetCell::Text;
            cell.ref = book.addString(unescape(value));
        } else if (type == QLatin1String("b")) {
            cell.kind = SpreadsheetCell::Text;
            // Booleans become the texts TRUE and FALSE, not numbers.
            const bool on = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true");
            cell.ref = book.addString(on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (type == QLatin1String("e")) {
            cell.kind = SpreadsheetCell::Error;
        } else {
            // Covers "n" and a missing type. A value that is not a number, such as "abc", becomes
            // an error cell.
            bool ok = false;
            cell.number = value.toDouble(&ok); // always the C locale, as the format stores numbers
            cell.kind = ok ? SpreadsheetCell::FormattedNumber : SpreadsheetCell::Error;
            // For numbers ref holds the style index that later picks the number format; for text
            // it holds a string reference. Its meaning therefore depends on kind.
            cell.ref = style;
        }
        sheet.cells.push_back(cell);
    }
    if (xml.hasError())
        return fail(QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
    sheet.finish();
    return true;
}

void XlsxReader::close()
{
    // The error text is kept, so errorText still explains a failed open after close.
    m_book.reset();
    m_selected = -1;
    m_sharedCount = 0;
}

int XlsxReader::sheetCount() const
{
    // Gives -1 without a book. A loaded book never has zero sheets.
    return m_book ? int(m_book->sheets.size()) : -1;
}

QStringList XlsxReader::sheetNames() const
{
    return m_book ? m_book->sheetNames : QStringList();
}

QString XlsxReader::currentSheetName() const
{
    // m_selected is non-negative only while m_book is set, because close resets both and
    // openDevice selects only after m_book is assigned.
    return m_selected >= 0 ? m_book->sheetNames.at(m_selected) : QString();
}

bool XlsxReader::selectSheet(int index)
{
    const QStringList names = sheetNames();
    if (index < 0 || index >= names.size())
        return false;
    // Goes through the name overload, so the worksheet check also applies to selection by index.
    return selectSheet(names.at(index));
}

bool XlsxReader::selectSheet(const QString &name)
{
    if (!m_book)
        return false;
    const int index = m_book->sheetNames.indexOf(name);
    if (index < 0 || !m_book->sheets[size_t(index)].isWorksheet)
        return false;
    m_selected = index;
    return true;
}

int XlsxReader::rowCount() const
{
    return m_selected >= 0 ? m_book->sheets[size_t(m_selected)].lastRow + 1 : -1;
}

int XlsxReader::columnCount() const
{
    return m_selected >= 0 ? m_book->sheets[size_t(m_selected)].lastColumn + 1 : -1;
}

QVariant XlsxReader::cell(int row, int column) const
{
    if (m_selected < 0)
        return QVariant();
    return m_book->value(m_selected, row, column);
}

bool XlsxReader::usesDateBase1904() const
{
    // False when no book is loaded.
    return m_book && m_book->date1904;
}
