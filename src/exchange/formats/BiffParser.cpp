/*
 * Parses the BIFF8 record stream of an XLS workbook into a SpreadsheetBook in two passes. The
 * first pass reads the globals substream from offset 0 up to its EOF record, taking sheet names
 * and offsets, shared strings, XF format indices, FORMAT codes and the date mode. The second pass
 * reads each sheet at its recorded offset and turns cell records into book cells. SegmentReader
 * reads fields and strings that spill from a record into the CONTINUE records after it.
 * Shared-string indices map onto book strings through m_sharedBase and m_sharedCount, and a
 * FORMULA cell with a text result gets its text from the STRING record that follows it.
 */
#include "BiffParser.h"

#include "SpreadsheetBook.h"
#include "XlsReader.h"
#include "exchange/formats/ImportProgress.h"

#include <QTextCodec>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Record numbers of the BIFF8 format.
enum : quint16 {
    recFormula = 0x0006,
    recEof = 0x000A,
    recDateMode = 0x0022,
    recFilePass = 0x002F,
    recContinue = 0x003C,
    recBoundSheet = 0x0085,
    recMulRk = 0x00BD,
    recMulBlank = 0x00BE,
    recRString = 0x00D6,
    recXf = 0x00E0,
    recSst = 0x00FC,
    recLabelSst = 0x00FD,
    recBlank = 0x0201,
    recNumber = 0x0203,
    recLabel = 0x0204,
    recBoolErr = 0x0205,
    recString = 0x0207,
    recRk = 0x027E,
    recBof = 0x0809,
    recFormat = 0x041E,
};

// record() refuses any record whose stated data size is above this, before any data is read.
constexpr int maxRecordSize = 8224;
constexpr quint16 biff8Version = 0x0600;
constexpr quint16 bofGlobals = 0x0005;
constexpr quint16 bofChart = 0x0020;
// add() refuses a column at or beyond this; rows need no check because they arrive as quint16.
constexpr int maxColumns = 256;

// Little-endian: the bytes 0x34 0x12 give 0x1234. The uchar casts stop a signed char from
// sign-extending into the high byte.
quint16 u16(const char *p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

// The low half comes first: the bytes 78 56 34 12 give 0x12345678.
quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

// Builds the 64-bit pattern from little-endian bytes, then reinterprets it as a double through
// memcpy rather than a pointer cast.
double f64(const char *p)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | uchar(p[i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

/** The RK form of a number: 30 bits of an integer or of a double's high part, maybe times 100. */
double rkValue(quint32 rk)
{
    double value;
    // Bit 1 marks a signed 30-bit integer; the arithmetic shift keeps its sign. For example, rk =
    // 22 (5 << 2 | 2) gives 5, and rk = 23 also sets bit 0, so it gives 0.05.
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        // The 30 bits become the top of the double with the low 32 bits zero, so only numbers that
        // fit in those high bits are stored this way.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if (rk & 0x01)
        value /= 100.0;
    return value;
}

// decodeUtf16Le returns a malloc'd UTF-8 buffer and its length, which this function frees; a null
// buffer yields a null QString.
QString fromUtf16Bytes(const QByteArray &utf16)
{
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    size_t length = 0;
    char *text = decodeUtf16Le(utf16.constData(), utf16.size(), &length);
    if (!text)
        return QString();
    const QString result = utf8->toUnicode(text, int(length));
    std::free(text);
    return result;
}

// One record's type and its data span within the stream; the 4-byte header lies just before
// `data`.
struct Record
{
    quint16 type = 0;
    int data = 0; // offset of the record's data in the stream
    int size = 0;
};

/**
 * The data of a record and of the CONTINUE records after it. A string whose
 * characters run into the next record starts again there with a fresh flags
 * byte (the characters may switch between one and two bytes); other fields
 * simply go on.
 */
class SegmentReader
{
public:
    // `start` is the read position inside the first segment, which skips the record's fixed
    // fields.
    SegmentReader(const QByteArray &stream, std::vector<Record> segments, int start)
        : m_stream(stream.constData()), m_segments(std::move(segments)), m_pos(start)
    { }

    // Copies across segment borders as needed. It answers false once the segments run out before
    // `count` bytes, with the position left after what was read.
    bool bytes(int count, char *target)
    {
        while (count > 0) {
            if (!nextIfEmpty())
                return false;
            const int n = std::min(count, left());
            if (target) {
                std::memcpy(target, m_stream + m_segments[m_index].data + m_pos, size_t(n));
                target += n;
            }
            m_pos += n;
            count -= n;
        }
        return true;
    }
    // Counts are 64-bit because a string's run count times 4 plus its extra length can exceed an
    // int.
    bool skip(qint64 count)
    {
        while (count > 0) {
            if (!nextIfEmpty())
                return false;
            const int n = int(std::min<qint64>(count, left()));
            m_pos += n;
            count -= n;
        }
        return true;
    }
    bool u8(quint8 &value)
    {
        char b;
        if (!bytes(1, &b))
            return false;
        value = quint8(b);
        return true;
    }
    bool u16(quint16 &value)
    {
        char b[2];
        if (!bytes(2, b))
            return false;
        value = ::u16(b);
        return true;
    }
    bool u32(quint32 &value)
    {
        char b[4];
        if (!bytes(4, b))
            return false;
        value = ::u32(b);
        return true;
    }

    /** `count` characters as UTF-16LE bytes; one-byte characters are widened. */
    bool characters(int count, bool wide, QByteArray &utf16)
    {
        // Each call starts a fresh buffer; the reserve assumes two bytes per character, which
        // covers both widths.
        utf16.clear();
        utf16.reserve(count * 2);
        while (count > 0) {
            // When a segment runs out mid-string, the next one begins with its own flags byte: 10
            // one-byte characters with 4 bytes left read 4, then a flags byte 0x01 makes the other
            // 6 take 12 bytes.
            if (left() == 0) {
                if (m_index + 1 >= m_segments.size())
                    return false;
                ++m_index;
                m_pos = 0;
                quint8 flags;
                if (!u8(flags))
                    return false;
                wide = flags & 0x01;
            }
            const char *p = m_stream + m_segments[m_index].data + m_pos;
            // Only whole characters fit: 3 bytes left hold one wide character, and 1 byte left
            // holds none, which fails.
            const int fit = wide ? left() / 2 : left();
            if (fit == 0)
                return false; // half a character before the record ends
            const int n = std::min(count, fit);
            if (wide) {
                utf16.append(p, n * 2);
            } else {
                for (int i = 0; i < n; ++i) {
                    utf16.append(p[i]);
                    utf16.append('\0');
                }
            }
            m_pos += wide ? n * 2 : n;
            count -= n;
        }
        return true;
    }

    /** An XLUnicodeString (16-bit count) or, with `rich`, an XLUnicodeRichExtendedString. */
    bool string(QString &text, bool rich)
    {
        // The layout is a 16-bit count and a flags byte, then (if rich) a run count when bit 3 is
        // set and an extra-data length when bit 2 is set, then the characters.
        quint16 count;
        quint8 flags;
        if (!u16(count) || !u8(flags))
            return false;
        quint16 runs = 0;
        quint32 extra = 0;
        if (rich && (flags & 0x08) && !u16(runs))
            return false;
        if (rich && (flags & 0x04) && !u32(extra))
            return false;
        QByteArray utf16;
        if (!characters(count, flags & 0x01, utf16))
            return false;
        // The formatting runs (4 bytes each) and the extra data are skipped so the position lands
        // on the next string.
        if (!skip(qint64(runs) * 4) || !skip(extra))
            return false;
        text = fromUtf16Bytes(utf16);
        return true;
    }

private:
    int left() const { return m_segments[m_index].size - m_pos; }
    // Loops rather than stepping once, so empty CONTINUE segments are passed over too.
    bool nextIfEmpty()
    {
        while (left() == 0) {
            if (m_index + 1 >= m_segments.size())
                return false;
            ++m_index;
            m_pos = 0;
        }
        return true;
    }

    const char *m_stream;
    std::vector<Record> m_segments;
    // size_t so it compares with the vector's size without a sign mismatch.
    size_t m_index = 0;
    int m_pos = 0;
};

class Parser
{
public:
    Parser(const QByteArray &stream, SpreadsheetBook &book) : m_stream(stream), m_book(book) { }

    // The globals must come first: they fill the sheet list, the shared strings and the formats
    // that sheets() relies on.
    bool run() { return globals() && sheets(); }

    QString error;

private:
    struct SheetEntry
    {
        quint32 offset;
        QString name;
    };

    // Keeps the first reason, since later failures are usually consequences of it. It always
    // answers false so callers can write `return fail(...)`.
    bool fail(const QString &reason)
    {
        if (error.isEmpty())
            error = reason;
        return false;
    }

    /**
     * The record at `pos`; false when it does not fit in the stream or is too
     * large, or when the program's end stops the parse (each record is a step).
     */
    bool record(int pos, Record &rec)
    {
        // Every record read is one progress step, so a stream of many small records still notices
        // the program's end.
        if (!ImportProgress::goOn(ImportProgress::Parsing))
            return fail(QStringLiteral("the program is ending"));
        // Needs the 4 header bytes at `pos`; the check is written against size() - 4 so that pos +
        // 4 cannot overflow.
        if (pos < 0 || pos > m_stream.size() - 4)
            return fail(QStringLiteral("workbook stream ends inside a record header at %1").arg(pos));
        const char *p = m_stream.constData() + pos;
        rec.type = u16(p);
        rec.size = u16(p + 2);
        rec.data = pos + 4;
        if (rec.size > maxRecordSize)
            return fail(QStringLiteral("record 0x%1 of %2 bytes is larger than allowed")
                            .arg(rec.type, 4, 16, QLatin1Char('0'))
                            .arg(rec.size));
        // Compares against the bytes remaining after the header rather than adding size to data,
        // which keeps the arithmetic in range.
        if (rec.size > m_stream.size() - rec.data)
            return fail(
                QStringLiteral("record 0x%1 runs past the workbook stream").arg(rec.type, 4, 16, QLatin1Char('0')));
        return true;
    }

    bool needs(const Record &rec, int size)
    {
        if (rec.size >= size)
            return true;
        return fail(QStringLiteral("record 0x%1 is too short").arg(rec.type, 4, 16, QLatin1Char('0')));
    }

    /** The record and the CONTINUE records that follow it; `next` is the position after them. */
    bool continued(const Record &first, std::vector<Record> &segments, int &next)
    {
        segments.assign(1, first);
        next = first.data + first.size;
        Record rec;
        while (next <= m_stream.size() - 4 && u16(m_stream.constData() + next) == recContinue) {
            if (!record(next, rec))
                return false;
            segments.push_back(rec);
            next = rec.data + rec.size;
        }
        return true;
    }

    // A BOF record's data starts with the BIFF version, then the substream kind (globals, chart
    // and so on).
    bool bof(int pos, quint16 &kind)
    {
        Record rec;
        if (!record(pos, rec))
            return false;
        if (rec.type != recBof || rec.size < 4)
            return fail(QStringLiteral("no BIFF8 start record at %1 (not an Excel 97 or later workbook)").arg(pos));
        const char *p = m_stream.constData() + rec.data;
        if (u16(p) != biff8Version)
            return fail(QStringLiteral("BIFF version 0x%1 is not BIFF8").arg(u16(p), 4, 16, QLatin1Char('0')));
        kind = u16(p + 2);
        return true;
    }

    bool globals()
    {
        quint16 kind;
        if (!bof(0, kind))
            return false;
        if (kind != bofGlobals)
            return fail(QStringLiteral("the workbook stream does not start with the workbook globals"));
        Record rec;
        // bof() has already validated this record, so reading it again only serves to find where
        // it ends.
        record(0, rec);
        int pos = rec.data + rec.size;
        for (;;) {
            if (!record(pos, rec))
                return false;
            const char *p = m_stream.constData() + rec.data;
            // An SST record moves `next` past its CONTINUE records; every other case steps over
            // just this record.
            int next = rec.data + rec.size;
            switch (rec.type) {
            case recEof:
                return true;
            case recFilePass:
                return fail(QStringLiteral("the workbook is encrypted"));
            case recBoundSheet: {
                if (!needs(rec, 8))
                    return false;
                // The first 4 bytes hold the sheet's BOF offset and bytes 4 and 5 are not read;
                // byte 6 is the name length and bit 0 of byte 7 makes the characters two bytes
                // wide.
                SheetEntry entry { u32(p), QString() };
                const int count = uchar(p[6]);
                const bool wide = p[7] & 0x01;
                // For example, 5 wide characters need 8 + 10 = 18 bytes of record data.
                if (8 + count * (wide ? 2 : 1) > rec.size)
                    return fail(QStringLiteral("sheet name runs past its record"));
                QByteArray utf16;
                SegmentReader name(m_stream, { rec }, 8);
                if (!name.characters(count, wide, utf16))
                    return fail(QStringLiteral("sheet name runs past its record"));
                entry.name = fromUtf16Bytes(utf16);
                m_sheets.push_back(entry);
                break;
            }
            case recSst: {
                std::vector<Record> segments;
                if (!continued(rec, segments, next) || !sharedStrings(segments))
                    return false;
                break;
            }
            case recXf:
                if (!needs(rec, 4))
                    return false;
                // The second field is the number format index. Appending in record order makes an
                // XF's index equal to its list position.
                m_book.xfFormats.append(u16(p + 2));
                break;
            case recFormat: {
                if (!needs(rec, 5))
                    return false;
                QString code;
                SegmentReader reader(m_stream, { rec }, 2);
                if (!reader.string(code, false))
                    return fail(QStringLiteral("format text runs past its record"));
                // When a format number appears twice, the first FORMAT record keeps it.
                if (!m_book.formatCodes.contains(u16(p)))
                    m_book.formatCodes.insert(u16(p), code);
                break;
            }
            case recDateMode:
                if (!needs(rec, 2))
                    return false;
                m_book.date1904 = u16(p) != 0;
                break;
            default:
                break;
            }
            pos = next;
        }
    }

    bool sharedStrings(const std::vector<Record> &segments)
    {
        if (!needs(segments.front(), 8))
            return false;
        // The SST starts with the total reference count and then the unique string count at offset
        // 4; the strings begin at offset 8.
        const quint32 unique = u32(m_stream.constData() + segments.front().data + 4);
        SegmentReader reader(m_stream, segments, 8);
        // Every string takes at least three bytes: never reserve more than the data can hold.
        qint64 bytes = 0;
        for (const Record &segment : segments)
            bytes += segment.size;
        // For example, an SST claiming 1,000,000 strings in 300 bytes reserves only 100 entries.
        m_book.strings.reserve(m_book.strings.size() + int(std::min<qint64>(unique, bytes / 3)));
        // Shared string i lands at book index m_sharedBase + i. Only the m_sharedCount strings
        // actually read are valid targets for LABELSST.
        m_sharedBase = quint32(m_book.strings.size());
        m_sharedCount = 0;
        for (quint32 i = 0; i < unique; ++i) {
            if (!ImportProgress::goOn(ImportProgress::Parsing))
                return fail(QStringLiteral("the program is ending"));
            QString text;
            if (!reader.string(text, true))
                return fail(QStringLiteral("shared string %1 of %2 runs past its data").arg(i).arg(unique));
            m_book.strings.append(text);
            ++m_sharedCount;
        }
        return true;
    }

    bool sheets()
    {
        // Sheets are visited in BOUNDSHEET order, so the names and sheets in the book line up
        // index by index.
        for (const SheetEntry &entry : m_sheets) {
            m_book.sheetNames.append(entry.name);
            m_book.sheets.emplace_back();
            if (!sheet(entry.offset, m_book.sheets.back()))
                return false;
            // finish() runs only on a sheet whose records were all read.
            m_book.sheets.back().finish();
        }
        return true;
    }

    bool sheet(quint32 offset, SpreadsheetSheet &sheet)
    {
        if (offset >= quint32(m_stream.size()))
            return fail(QStringLiteral("sheet starts at %1, beyond the workbook stream").arg(offset));
        quint16 kind;
        int pos = int(offset);
        if (!bof(pos, kind))
            return false;
        // Chart substreams are walked to their EOF, but their records never become cells.
        const bool cells = kind != bofChart;
        int depth = 0; // charts embedded in a sheet bring their own start and end records
        // The index in sheet.cells of a formula cell still waiting for its STRING record, or -1
        // when none is waiting.
        int pendingString = -1;
        Record rec;
        record(pos, rec);
        pos = rec.data + rec.size;
        for (;;) {
            if (!record(pos, rec))
                return false;
            int next = rec.data + rec.size;
            // Sheets of a sound file never overlap; scanning more than the stream
            // holds means sheets point into each other.
            m_scanned += next - pos;
            if (m_scanned > m_stream.size())
                return fail(QStringLiteral("sheets overlap in the workbook stream"));
            if (rec.type == recBof) {
                ++depth;
            } else if (rec.type == recEof) {
                if (depth == 0)
                    return true;
                --depth;
            } else if (cells && depth == 0) {
                // A STRING record that does not follow a text formula is still read with its
                // CONTINUE records, but then dropped.
                if (rec.type == recString) {
                    std::vector<Record> segments;
                    if (!continued(rec, segments, next))
                        return false;
                    if (pendingString >= 0) {
                        QString text;
                        SegmentReader reader(m_stream, segments, 0);
                        if (!reader.string(text, false))
                            return fail(QStringLiteral("formula text runs past its record"));
                        // Replaces the shared empty text that formula() gave the cell.
                        sheet.cells[size_t(pendingString)].ref = m_book.addString(text);
                        pendingString = -1;
                    }
                } else if (!cell(rec, sheet, pendingString)) {
                    return false;
                }
            }
            pos = next;
        }
    }

    bool add(
        SpreadsheetSheet &sheet, quint16 row, int column, SpreadsheetCell::Kind kind, quint32 ref, double number = 0.0)
    {
        if (column >= maxColumns)
            return fail(QStringLiteral("column %1 beyond the XLS grid").arg(column));
        QString tooMany;
        // countCell applies a limit on cells across the whole book and supplies the message when
        // it is reached.
        if (!m_book.countCell(tooMany))
            return fail(tooMany);
        SpreadsheetCell cell;
        cell.row = row;
        cell.column = quint16(column);
        cell.kind = kind;
        cell.ref = ref;
        cell.number = number;
        sheet.cells.push_back(cell);
        return true;
    }

    bool cell(const Record &rec, SpreadsheetSheet &sheet, int &pendingString)
    {
        const char *p = m_stream.constData() + rec.data;
        switch (rec.type) {
        case recBlank:
            return needs(rec, 6) && add(sheet, u16(p), u16(p + 2), SpreadsheetCell::Blank, 0);
        case recMulBlank: {
            if (!needs(rec, 8))
                return false;
            // Each blank takes 2 bytes after the row and first column, and the last-column field
            // makes up the rest of the 6. For example, a 12-byte record gives 3 blanks in
            // consecutive columns.
            const int count = (rec.size - 6) / 2;
            for (int i = 0; i < count; ++i)
                if (!add(sheet, u16(p), u16(p + 2) + i, SpreadsheetCell::Blank, 0))
                    return false;
            return true;
        }
        case recNumber:
            return needs(rec, 14) && add(sheet, u16(p), u16(p + 2), SpreadsheetCell::Number, 0, f64(p + 6));
        case recRk:
            return needs(rec, 10) && add(sheet, u16(p), u16(p + 2), SpreadsheetCell::Number, 0, rkValue(u32(p + 6)));
        case recMulRk: {
            if (!needs(rec, 12))
                return false;
            // Each entry is a 2-byte XF followed by a 4-byte RK. For example, an 18-byte record
            // holds 2 numbers, with the RK of entry i at offset 6 + 6i.
            const int count = (rec.size - 6) / 6;
            for (int i = 0; i < count; ++i) {
                const char *entry = p + 4 + i * 6;
                if (!add(sheet, u16(p), u16(p + 2) + i, SpreadsheetCell::Number, 0, rkValue(u32(entry + 2))))
                    return false;
            }
            return true;
        }
        case recLabel:
        case recRString: {
            if (!needs(rec, 9))
                return false;
            QString text;
            // The text starts after the row, column and XF fields. Only the count, flags and
            // characters are read, so the RSTRING formatting runs after them are ignored.
            SegmentReader reader(m_stream, { rec }, 6);
            if (!reader.string(text, false))
                return fail(QStringLiteral("cell text runs past its record"));
            return add(sheet, u16(p), u16(p + 2), SpreadsheetCell::Text, m_book.addString(text));
        }
        case recLabelSst: {
            if (!needs(rec, 10))
                return false;
            const quint32 index = u32(p + 6);
            return add(sheet, u16(p), u16(p + 2), SpreadsheetCell::Text,
                index < m_sharedCount ? m_sharedBase + index : SpreadsheetCell::noText);
        }
        case recBoolErr: {
            if (!needs(rec, 8))
                return false;
            // Byte 6 holds the value and byte 7 marks an error code rather than a boolean.
            if (p[7])
                return add(sheet, u16(p), u16(p + 2), SpreadsheetCell::Error, 0);
            return add(sheet, u16(p), u16(p + 2), SpreadsheetCell::Text, boolText(p[6]));
        }
        case recFormula:
            return needs(rec, 20) && formula(rec, sheet, pendingString);
        default:
            return true;
        }
    }

    // Adds "TRUE" and "FALSE" to the book on first use only, so each parse stores them once.
    quint32 boolText(char value)
    {
        if (m_true == SpreadsheetCell::noText) {
            m_true = m_book.addString(QStringLiteral("TRUE"));
            m_false = m_book.addString(QStringLiteral("FALSE"));
        }
        return value ? m_true : m_false;
    }

    bool formula(const Record &rec, SpreadsheetSheet &sheet, int &pendingString)
    {
        const char *p = m_stream.constData() + rec.data;
        const quint16 row = u16(p);
        const quint16 column = u16(p + 2);
        const quint16 xf = u16(p + 4);
        const char *result = p + 6;
        // A STRING record after any formula other than a text one must not overwrite that cell.
        pendingString = -1;
        // A result whose top two bytes are 0xFFFF is no number: its first byte says what it is.
        if (u16(result + 6) != 0xFFFF)
            return add(sheet, row, column, SpreadsheetCell::FormattedNumber, xf, f64(result));
        switch (uchar(result[0])) {
        case 0: // text, in the STRING record that follows
            if (!add(sheet, row, column, SpreadsheetCell::Text, emptyText()))
                return false;
            // The cell just added is the last one, and the STRING record that follows fills in its
            // text.
            pendingString = int(sheet.cells.size()) - 1;
            return true;
        case 1:
            return add(sheet, row, column, SpreadsheetCell::Text, boolText(result[2]));
        // Type 3 is an empty-string result, and type 2 and any unknown type fall to the error
        // cell.
        case 3:
            return add(sheet, row, column, SpreadsheetCell::Text, emptyText());
        default:
            return add(sheet, row, column, SpreadsheetCell::Error, 0);
        }
    }

    quint32 emptyText()
    {
        if (m_empty == SpreadsheetCell::noText)
            m_empty = m_book.addString(QString(QLatin1String("")));
        return m_empty;
    }

    const QByteArray &m_stream;
    SpreadsheetBook &m_book;
    std::vector<SheetEntry> m_sheets;
    // The shared strings' position in book.strings, set by sharedStrings.
    quint32 m_sharedBase = 0;
    quint32 m_sharedCount = 0;
    qint64 m_scanned = 0;
    quint32 m_true = SpreadsheetCell::noText;
    quint32 m_false = SpreadsheetCell::noText;
    quint32 m_empty = SpreadsheetCell::noText;
};

} // namespace

// On failure the book keeps whatever was added before the failing record.
bool BiffParser::parse(const QByteArray &stream, SpreadsheetBook &book, QString &error)
{
    Parser parser(stream, book);
    if (parser.run())
        return true;
    error = parser.error;
    return false;
}
