/*
 * Builds spreadsheet files byte by byte for the import tests and measures what reading them costs.
 * BIFF workbooks are assembled from little-endian record helpers, laid out by biffWorkbook and
 * wrapped in a compound file by compoundFile. XLSX workbooks are made as named parts by xlsxParts
 * and xlsxStyles and packed by zip. sameCell compares a cell that was read with the one expected,
 * while peakMemory, costInChild and writeWithPython measure memory and time or have an outside
 * Python script write files.
 */
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include "helper_SpreadsheetFiles.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace SpreadsheetFiles {

QByteArray fixture(const QString &name)
{
    // QFINDTESTDATA yields an empty path for a fixture it cannot find, the open then fails, and
    // the caller gets an empty array.
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray le16(int value)
{
    // The low byte comes first, whatever the host's byte order; 0x1234 gives the bytes 0x34, 0x12.
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
    return bytes;
}

QByteArray le32(quint32 value)
{
    // The low half comes first, so 0x12345678 is written as 78 56 34 12.
    return le16(int(value & 0xFFFF)) + le16(int(value >> 16));
}

QByteArray leDouble(double value)
{
    // The double's bits are copied unchanged, then written low word first, so the value comes out
    // little-endian on any host.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return le32(quint32(bits & 0xFFFFFFFFu)) + le32(quint32(bits >> 32));
}

QByteArray record(quint16 type, const QByteArray &data, int size)
{
    // A negative size writes the data's own length into the header; any other size is written as
    // given, whatever the data holds, so a record can declare a length that its data does not
    // match.
    return le16(type) + le16(size < 0 ? data.size() : size) + data;
}

QByteArray biffString(const QString &text, bool wide)
{
    // The count is of characters, not bytes. With wide, each character takes two bytes; without
    // it, only its low byte is kept, so a character above 0xFF loses its high byte.
    QByteArray bytes = le16(text.size());
    bytes.append(char(wide ? 1 : 0));
    for (const QChar c : text) {
        if (wide)
            bytes.append(le16(c.unicode()));
        else
            bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

QByteArray bof(quint16 kind, quint16 version)
{
    // The version and kind come first, then twelve zero bytes fill the rest of the record.
    return record(0x0809, le16(version) + le16(kind) + QByteArray(12, '\0'));
}

QByteArray eof()
{
    return record(0x000A, QByteArray());
}

QByteArray xf(int format)
{
    // The first field is zero and the second is the format index, followed by sixteen zero bytes.
    return record(0x00E0, le16(0) + le16(format) + QByteArray(16, '\0'));
}

QByteArray format(int index, const QString &code)
{
    return record(0x041E, le16(index) + biffString(code, false));
}

static QByteArray place(int row, int column, int xf)
{
    // Row, column and format index, each a 16-bit little-endian value, at the head of every cell
    // record.
    return le16(row) + le16(column) + le16(xf);
}

QByteArray label(int row, int column, const QString &text)
{
    // Labels are always written wide and with format index 0.
    return record(0x0204, place(row, column, 0) + biffString(text, true));
}

QByteArray number(int row, int column, double value)
{
    return record(0x0203, place(row, column, 0) + leDouble(value));
}

QByteArray blank(int row, int column)
{
    return record(0x0201, place(row, column, 0));
}

QByteArray formulaNumber(int row, int column, int xf, double value)
{
    // Result, option flags, cache field and a one-token expression (an integer 0).
    return record(
        0x0006, place(row, column, xf) + leDouble(value) + le16(0) + le32(0) + le16(3) + QByteArray("\x1E\0\0", 3));
}

QByteArray formulaOther(int row, int column, int xf, int kind, int value)
{
    // The eight-byte result field holds kind in byte 0 and value in byte 2; the 0xFF pair in bytes
    // 6 and 7 keeps the field from being read as a double.
    QByteArray result(8, '\0');
    result[0] = char(kind);
    result[2] = char(value);
    result[6] = char(0xFF);
    result[7] = char(0xFF);
    return record(0x0006, place(row, column, xf) + result + le16(0) + le32(0) + le16(3) + QByteArray("\x1E\0\0", 3));
}

QByteArray sst(const QStringList &strings)
{
    // The total and the distinct counts are both the list's size. Every string is written narrow
    // in this one record, and le16 keeps only the low 16 bits of its length, so the whole table
    // must stay under 65536 bytes.
    QByteArray data = le32(quint32(strings.size())) + le32(quint32(strings.size()));
    for (const QString &text : strings)
        data += biffString(text, false);
    return record(0x00FC, data);
}

QByteArray labelSst(int row, int column, quint32 index)
{
    // The index is zero-based into the list given to sst.
    return record(0x00FD, place(row, column, 0) + le32(index));
}

QByteArray biffWorkbook(const QByteArray &globals, const QVector<Part> &sheets)
{
    // Sheet offsets are unknown until the globals are complete. The first pass writes each sheet
    // record with a zero offset and remembers where that offset lies: four bytes past the record's
    // start, behind its header.
    QByteArray stream = bof(0x0005) + globals;
    QVector<int> offsetFields;
    for (const Part &sheet : sheets) {
        offsetFields.append(stream.size() + 4);
        // The name takes a one-byte length and a flag of 1, followed by the UTF-16 characters that
        // biffString writes after its three-byte head. A name longer than 255 characters wraps its
        // length byte.
        const QByteArray name
            = QByteArray(1, char(sheet.first.size())) + QByteArray(1, '\1') + biffString(sheet.first, true).mid(3);
        stream += record(0x0085, le32(0) + QByteArray(2, '\0') + name);
    }
    stream += eof();
    for (int i = 0; i < sheets.size(); ++i) {
        // Each sheet's offset is patched to the stream's size just before that sheet's bof is
        // appended; if the globals end at byte 120, the first sheet's record points to 120.
        stream.replace(offsetFields[i], 4, le32(quint32(stream.size())));
        stream += bof(0x0010) + sheets[i].second + eof();
    }
    return stream;
}

QByteArray compoundFile(const QByteArray &stream, const char *streamName)
{
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(memory);
    // The stream is written as the only child of the compound file, under the name given.
    GsfOutput *child = gsf_outfile_new_child(ole, streamName, FALSE);
    gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    gsf_output_close(child);
    g_object_unref(child);
    // The container is written into memory only when it is closed, so the child and the file must
    // be closed before the bytes are read.
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    // The bytes are copied into the QByteArray before the memory output that owns them is
    // released.
    const QByteArray bytes(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        int(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

QByteArray zip(const QVector<Part> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // The inner scope closes and destroys the archive before buffer.data() is read, so the
        // finished archive is what gets returned.
        QuaZip archive(&buffer);
        archive.open(QuaZip::mdCreate);
        for (const Part &entry : entries) {
            QuaZipFile file(&archive);
            file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first));
            // Large parts in pieces, as a writer streams them.
            for (int at = 0; at < entry.second.size(); at += 1 << 20)
                file.write(entry.second.constData() + at, std::min(1 << 20, entry.second.size() - at));
            file.close();
        }
        archive.close();
    }
    return buffer.data();
}

QVector<Part> xlsxParts(
    const QVector<Part> &sheets, const QByteArray &styles, const QByteArray &sharedStrings, bool date1904)
{
    const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\""
        + relNs + "\">";
    if (date1904)
        workbook += "<workbookPr date1904=\"1\"/>";
    workbook += "<sheets>";
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QVector<Part> parts;
    // Sheet i gets sheetId and relationship rId i+1 and the part xl/worksheets/sheet<i+1>.xml. Its
    // bytes go inside sheetData, so callers pass only the row XML.
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + sheets[i].first.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId"
            + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relNs + "/worksheet\" Target=\"worksheets/sheet" + n
            + ".xml\"/>";
        parts.append({ QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                + sheets[i].second + "</sheetData></worksheet>" });
    }
    workbook += "</sheets></workbook>";
    // Styles and shared strings are added only when given, under the ids rIdS and rIdT, which
    // cannot clash with the numbered sheet ids.
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relNs + "/styles\" Target=\"styles.xml\"/>";
        parts.append({ QStringLiteral("xl/styles.xml"), styles });
    }
    if (!sharedStrings.isEmpty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.append({ QStringLiteral("xl/sharedStrings.xml"), sharedStrings });
    }
    rels += "</Relationships>";
    // Because these are prepended, the package starts with _rels/.rels, then the workbook and its
    // relationships, followed by the sheets, styles and shared strings.
    parts.prepend({ QStringLiteral("xl/_rels/workbook.xml.rels"), rels });
    parts.prepend({ QStringLiteral("xl/workbook.xml"), workbook });
    parts.prepend({ QStringLiteral("_rels/.rels"),
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\""
            + relNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" });
    return parts;
}

QByteArray xlsxStyles(const QVector<int> &cellFormats, const QVector<QPair<int, QString>> &codes)
{
    QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>";
    for (const auto &code : codes)
        styles += "<numFmt numFmtId=\"" + QByteArray::number(code.first) + "\" formatCode=\""
            + code.second.toHtmlEscaped().toUtf8() + "\"/>";
    styles += "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    // A cell's style attribute indexes this list, so position k of cellFormats gives the number
    // format of cells with style k.
    for (const int id : cellFormats)
        styles += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
    return styles + "</cellXfs></styleSheet>";
}

bool sameCell(const QVariant &actual, const QVariant &expected)
{
    // An invalid variant matches only another invalid one.
    if (!expected.isValid() || !actual.isValid()) {
        if (actual.isValid() != expected.isValid())
            qWarning() << "cell is" << actual << "expected" << expected;
        return actual.isValid() == expected.isValid();
    }
    bool same = actual.userType() == expected.userType();
    if (same && expected.userType() == QMetaType::QDateTime) {
        const QDateTime value = actual.toDateTime();
        const QDateTime wanted = expected.toDateTime();
        // A null expected date-time needs a null actual one. Otherwise the date and time fields
        // must match, and the read value must be local time; a UTC value with the same fields
        // fails.
        same = wanted.isNull()
            ? value.isNull()
            : value.date() == wanted.date() && value.time() == wanted.time() && value.timeSpec() == Qt::LocalTime;
    } else if (same && expected.userType() == QMetaType::QTime) {
        // Times must agree in being null as well as in value.
        same = actual.toTime().isNull() == expected.toTime().isNull() && actual.toTime() == expected.toTime();
    } else if (same) {
        same = actual == expected;
    }
    if (!same)
        qWarning() << "cell is" << actual << "expected" << expected;
    return same;
}

qint64 peakMemory()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is counted in kilobytes on Linux and is the peak over the process's whole life, so
    // it never goes down.
    return qint64(usage.ru_maxrss) * 1024;
}

bool writeWithPython(const QString &script, const QString &folder, QString &error)
{
    const QString path = QFINDTESTDATA(QStringLiteral("fixtures/") + script);
    if (path.isEmpty()) {
        error = QStringLiteral("fixtures/%1 not found").arg(script);
        return false;
    }
    QProcess python;
    // Output and error output are merged, so error holds all of the script's output, even when it
    // succeeds.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"), { path, folder });
    // The script gets two minutes; past that it is killed and counted as failed.
    const bool done = python.waitForFinished(120000);
    error = QString::fromUtf8(python.readAll());
    if (!done)
        python.kill();
    return done && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

ChildCost costInChild(const std::function<void()> &work)
{
    ChildCost cost;
    int channel[2];
    // If no pipe can be made, the cost is returned as constructed, with ran left as the type
    // starts it.
    if (pipe(channel) != 0)
        return cost;
    // The work runs in a forked child, so the growth is measured against the child's own peak at
    // the start, and the work's memory does not stay in the test process.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        work();
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        // The growth in bytes and the elapsed milliseconds travel to the parent as two raw qint64
        // values through the pipe.
        const qint64 result[2] = { (qint64(after.ru_maxrss) - qint64(before.ru_maxrss)) * 1024, timer.elapsed() };
        const bool written = ::write(channel[1], result, sizeof result) == ssize_t(sizeof result);
        // No exit handlers: the child must not run the parent's test teardown.
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    qint64 result[2] = { 0, 0 };
    // A failed fork gives a negative child, so nothing is read and ran ends false.
    const bool read = child > 0 && ::read(channel[0], result, sizeof result) == ssize_t(sizeof result);
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    // The cost counts as run only when both values arrived and the child exited with code 0.
    cost.ran = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.peakGrowth = result[0];
    cost.milliseconds = result[1];
    return cost;
}

} // namespace SpreadsheetFiles
