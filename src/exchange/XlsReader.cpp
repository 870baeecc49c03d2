// libgsf's GLib headers go first: Qt's keyword macros must not reach them.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "XlsReader.h"

#include "BiffParser.h"
#include "db/LeftToTheEnd.h"
#include "exchange/ImportProgress.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

/** Owns one GObject reference. */
template<typename T> class GsfRef
{
public:
    // Takes over a reference the caller already holds and releases it once, when the wrapper
    // leaves scope. Copying is deleted so that the release can never happen twice.
    explicit GsfRef(T *object = nullptr) : m_object(object) { }
    ~GsfRef()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    GsfRef(const GsfRef &) = delete;
    GsfRef &operator=(const GsfRef &) = delete;
    T *get() const { return m_object; }

private:
    T *m_object;
};

// Takes ownership of error and frees it. A null error gives empty text, so the caller's message
// then ends after the colon.
QString gerrorText(GError *error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    return text;
}

/** The child of that name, compared without letter case as the compound file format does. */
GsfInput *childByName(GsfInfile *folder, const char *name)
{
    // Callers wrap the returned child in GsfRef so that it is released. Null means no child has a
    // matching name.
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
        const char *child = gsf_infile_name_by_index(folder, i);
        if (child && g_ascii_strcasecmp(child, name) == 0)
            return gsf_infile_child_by_index(folder, i);
    }
    return nullptr;
}

} // namespace

XlsReader::XlsReader() = default;

XlsReader::~XlsReader() = default;

bool XlsReader::open(const QString &fileName)
{
    close();
    GError *error = nullptr;
    // The name is converted with the file system's encoding. The stdio input is released when open
    // returns, after openInput has copied every byte it needs.
    GsfRef<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(fileName).constData(), &error));
    if (!input.get()) {
        m_error = QStringLiteral("cannot read the file: %1").arg(gerrorText(error));
        return false;
    }
    return openInput(input.get());
}

bool XlsReader::openData(const QByteArray &data)
{
    close();
    // The bytes are not copied: the input lives only during this call.
    GsfRef<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(data.constData()), data.size(), FALSE));
    if (!input.get()) {
        m_error = QStringLiteral("cannot read the data");
        return false;
    }
    return openInput(input.get());
}

bool XlsReader::openInput(void *source)
{
    GError *error = nullptr;
    GsfRef<GsfInfile> ole(gsf_infile_msole_new(static_cast<GsfInput *>(source), &error));
    if (!ole.get()) {
        m_error = QStringLiteral("not a compound file: %1").arg(gerrorText(error));
        return false;
    }
    // Only the Workbook stream is read. A lone Book stream changes only the error text, which then
    // names an older format.
    GsfRef<GsfInput> stream(childByName(ole.get(), "Workbook"));
    if (!stream.get()) {
        GsfRef<GsfInput> older(childByName(ole.get(), "Book"));
        m_error = older.get() ? QStringLiteral("a BIFF5 or older workbook") : QStringLiteral("no workbook stream");
        return false;
    }
    const qint64 partBytes = limits().partBytes;
    const gsf_off_t size = gsf_input_size(stream.get());
    // A negative size, or one over the limit, fails before any byte is read.
    if (size < 0 || size > partBytes) {
        m_error = QStringLiteral("workbook stream of %1 bytes is too large").arg(size);
        return false;
    }
    // Read in pieces against the limit, whatever size the directory claims.
    QByteArray bytes;
    bytes.reserve(int(size));
    for (;;) {
        const gsf_off_t remaining = gsf_input_remaining(stream.get());
        if (remaining <= 0)
            break;
        if (!ImportProgress::goOn(ImportProgress::Reading)) {
            m_error = QStringLiteral("the program is ending");
            return false;
        }
        // Pieces are at most 64 KiB; for example, a 150 KiB stream reads as 64, 64 and 22 KiB.
        // Progress and the limit are checked before each piece.
        const size_t piece = size_t(std::min<gsf_off_t>(remaining, 64 * 1024));
        if (bytes.size() + qint64(piece) > partBytes) {
            m_error = QStringLiteral("workbook stream is too large");
            return false;
        }
        const guint8 *data = gsf_input_read(stream.get(), piece, nullptr);
        if (!data) {
            m_error = QStringLiteral("workbook stream cannot be read");
            return false;
        }
        bytes.append(reinterpret_cast<const char *>(data), int(piece));
    }
    std::unique_ptr<SpreadsheetBook> book = newBook();
    if (!BiffParser::parse(bytes, *book, m_error)) {
        // Stopped by the program's end: the records read are not freed, which would hold the end up.
        LeftToTheEnd::drop(book);
        return false;
    }
    // Only a fully parsed book is handed on, and m_error is cleared only in that case.
    setBook(std::move(book));
    m_error.clear();
    return true;
}

// Reads 16-bit little-endian units with the low byte first, drops an odd trailing byte and ignores
// encoding. For example, the bytes 41 00 42 00 give "AB" with length 2. Null or empty input gives
// an empty string, not null. The caller owns the malloc'ed result and must free it.
char *decodeUtf16Le(const char *bytes, int byteLength, size_t *resultLength, const char *encoding)
{
    Q_UNUSED(encoding)
    const int units = bytes && byteLength > 0 ? byteLength / 2 : 0;
    QString text(units, Qt::Uninitialized);
    QChar *target = text.data();
    for (int i = 0; i < units; ++i)
        target[i] = QChar(ushort(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    const QByteArray utf8 = text.toUtf8();
    // The extra byte holds the terminating zero that QByteArray keeps after its data, and the
    // memcpy below copies it too.
    char *result = static_cast<char *>(std::malloc(size_t(utf8.size()) + 1));
    if (!result)
        return nullptr;
    std::memcpy(result, utf8.constData(), size_t(utf8.size()) + 1);
    if (resultLength)
        *resultLength = size_t(utf8.size());
    return result;
}
