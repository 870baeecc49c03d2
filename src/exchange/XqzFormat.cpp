#include "exchange/XqzFormat.h"

#include "db/DurableFile.h"
#include "exchange/ImportProgress.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

namespace {

// Deflate can describe up to 1032 bytes with one byte of stream, but entry
// lists come nowhere near that: written lists compress 25 to 45 times, and a
// list of 5,000 identical entries some 170 times. A file declaring more than
// this is no entry list, and is refused before anything is inflated.
constexpr qint64 MaxPlausibleRatio = 256;

// Bytes inflated between two looks at the program's end.
constexpr uLong UnpackPiece = 64 * 1024;

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

QByteArray readUpTo(QIODevice &device, qint64 limit)
{
    QByteArray content;
    while (content.size() <= limit) {
        // A file knows what is left; other devices are read in steps.
        const qint64 step = qBound<qint64>(4096, device.bytesAvailable() + 1, 64 * 1024);
        const QByteArray chunk = device.read(qMin<qint64>(step, limit + 1 - content.size()));
        if (chunk.isEmpty())
            break;
        content += chunk;
    }
    return content;
}

bool writeWholeFile(const QByteArray &bytes, const QString &fileName, QString *error)
{
    return DurableFile::writeFile(fileName, bytes, DurableFile::Replace, error);
}

bool compressToFile(const QByteArray &bytes, const QString &fileName, QString *error)
{
    return writeWholeFile(qCompress(bytes, 9), fileName, error);
}

bool uncompressEntryList(const QByteArray &compressed, QByteArray *plain, QString *reason)
{
    if (compressed.size() < 4)
        return fail(reason, QStringLiteral("shorter than its length field"));
    const quint32 declared = qFromBigEndian<quint32>(compressed.constData());
    const qint64 stream = compressed.size() - 4;
    if (declared == 0)
        return fail(reason, QStringLiteral("declares an empty document"));
    if (declared > MaxEntryListBytes)
        return fail(reason, QStringLiteral("declares %1 bytes, more than an entry list may have").arg(declared));
    if (declared > stream * MaxPlausibleRatio)
        return fail(reason,
            QStringLiteral("declares %1 bytes, more than %2 compressed bytes can hold").arg(declared).arg(stream));

    QByteArray result(int(declared), Qt::Uninitialized);
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return fail(reason, QStringLiteral("zlib could not start"));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    z.avail_in = uInt(stream);
    // Inflated a piece at a time: a list of many megabytes takes a while, and
    // the program's end stops it at the next piece.
    int rc = Z_OK;
    char beyond = 0;
    while (rc == Z_OK) {
        if (!ImportProgress::goOn(ImportProgress::Unpacking)) {
            inflateEnd(&z);
            return fail(reason, QStringLiteral("the program is ending"));
        }
        const uLong produced = z.total_out;
        if (produced < declared) {
            z.next_out = reinterpret_cast<Bytef *>(result.data() + produced);
            z.avail_out = uInt(qMin<uLong>(declared - produced, UnpackPiece));
        } else {
            // All that was declared is there: the stream must end without a byte more.
            z.next_out = reinterpret_cast<Bytef *>(&beyond);
            z.avail_out = 1;
        }
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK && z.total_out > declared)
            rc = Z_BUF_ERROR;
    }
    const uLong produced = z.total_out;
    const uInt inputLeft = z.avail_in;
    const QString zlibMessage = QString::fromLatin1(z.msg ? z.msg : "");
    inflateEnd(&z);

    if (rc == Z_STREAM_END && produced <= declared) {
        // A stream may end before the declared length; the document is what it holds.
        result.truncate(int(produced));
        *plain = result;
        return true;
    }
    if (produced > declared)
        return fail(reason, QStringLiteral("holds more than the %1 bytes it declares").arg(declared));
    if (rc == Z_BUF_ERROR && inputLeft == 0)
        return fail(reason, QStringLiteral("ends before its stream does"));
    return fail(reason, QStringLiteral("is no zlib stream (%1)").arg(zlibMessage));
}
