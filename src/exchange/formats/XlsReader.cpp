/*
 * Reads an XLS workbook. It gets a compound-file reader from the workbook module, opens the file's
 * "Workbook" stream, copies it into memory in 64 KiB pieces under the part-size limit, and hands
 * the bytes to BiffParser to fill a new book, which setBook installs. open and openData both close
 * what was open before and then share openInput. decodeUtf16Le is a separate helper that turns
 * UTF-16LE bytes into a malloc'ed UTF-8 text.
 */
#include "XlsReader.h"

#include "BiffParser.h"
#include "db/LeftToTheEnd.h"
#include "db/ProgramModule.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/WorkbookAccess.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

/** A compound file of the workbook module, loaded now; null with the reason when it is missing. */
std::unique_ptr<CompoundFile> newCompoundFile(QString &error)
{
    WorkbookModule *workbooks = ProgramModule::load<WorkbookModule>("workbook", &error);
    return workbooks ? workbooks->newCompoundFile() : nullptr;
}

} // namespace

XlsReader::XlsReader() = default;

XlsReader::~XlsReader() = default;

bool XlsReader::open(const QString &fileName)
{
    // Whatever was open before is closed first, whether or not this open succeeds.
    close();
    std::unique_ptr<CompoundFile> file = newCompoundFile(m_error);
    if (!file || !file->openFile(fileName, m_error))
        return false;
    return openInput(*file);
}

bool XlsReader::openData(const QByteArray &data)
{
    close();
    std::unique_ptr<CompoundFile> file = newCompoundFile(m_error);
    if (!file || !file->openData(data, m_error))
        return false;
    return openInput(*file);
}

bool XlsReader::openInput(CompoundFile &ole)
{
    if (!ole.openStream("Workbook")) {
        // A compound file with a "Book" stream but no "Workbook" one is an older BIFF version, so
        // it gets its own message instead of the general one.
        m_error = ole.hasStream("Book") ? QStringLiteral("a BIFF5 or older workbook")
                                        : QStringLiteral("no workbook stream");
        return false;
    }
    const qint64 partBytes = limits().partBytes;
    const qint64 size = ole.streamSize();
    // A workbook of more than the limit is told as too large, not as some other kind of file.
    const QString allowed = QCoreApplication::translate("XlsReader", "höchstens %1 MiB").arg(partBytes >> 20);
    if (size > partBytes) {
        m_error.clear();
        return failTooLarge(QStringLiteral("workbook stream of %1 bytes is too large").arg(size), allowed);
    }
    // A negative size means the reader cannot tell the size, and such a stream is refused.
    if (size < 0) {
        m_error = QStringLiteral("workbook stream of %1 bytes").arg(size);
        return false;
    }
    // Read in pieces against the limit, whatever size the directory claims.
    QByteArray bytes;
    bytes.reserve(int(size));
    for (;;) {
        const qint64 remaining = ole.remaining();
        if (remaining <= 0)
            break;
        if (!ImportProgress::goOn(ImportProgress::Reading)) {
            m_error = QStringLiteral("the program is ending");
            return false;
        }
        // For example, a stream of 150,000 bytes is read as 65,536, 65,536 and 18,928 bytes.
        const qint64 piece = std::min<qint64>(remaining, 64 * 1024);
        // The check comes before the read, so the buffer never grows past partBytes even when
        // remaining() reports more than streamSize did.
        if (bytes.size() + piece > partBytes) {
            m_error.clear();
            return failTooLarge(QStringLiteral("workbook stream is too large"), allowed);
        }
        // The pointer is valid only until the next read, so the piece is appended at once.
        const char *data = ole.read(piece);
        if (!data) {
            m_error = QStringLiteral("workbook stream cannot be read");
            return false;
        }
        bytes.append(data, int(piece));
    }
    std::unique_ptr<SpreadsheetBook> book = newBook();
    if (!BiffParser::parse(bytes, *book, m_error)) {
        // Stopped by the program's end: the records read are not freed, which would hold the end up.
        LeftToTheEnd::drop(book);
        return false;
    }
    // On success the reader owns the book, and no error text is left behind.
    setBook(std::move(book));
    m_error.clear();
    return true;
}

char *decodeUtf16Le(const char *bytes, int byteLength, size_t *resultLength, const char *encoding)
{
    Q_UNUSED(encoding)
    const int units = bytes && byteLength > 0 ? byteLength / 2 : 0;
    QString text(units, Qt::Uninitialized);
    QChar *target = text.data();
    for (int i = 0; i < units; ++i)
        target[i] = QChar(ushort(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    const QByteArray utf8 = text.toUtf8();
    char *result = static_cast<char *>(std::malloc(size_t(utf8.size()) + 1));
    if (!result)
        return nullptr;
    // The copy includes the NUL that QByteArray keeps after its data, which is what ends the C
    // string.
    std::memcpy(result, utf8.constData(), size_t(utf8.size()) + 1);
    if (resultLength)
        *resultLength = size_t(utf8.size());
    return result;
}
