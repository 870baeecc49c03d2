#include "exchange/formats/XqzStream.h"

#include "exchange/formats/XqzFormat.h"

#include <QtEndian>

#include <zlib.h>

namespace {

// Bytes inflated between two looks at the program's end.
constexpr qint64 UnpackPiece = 64 * 1024;

// Compressed bytes read at a time.
constexpr int InputPiece = 64 * 1024;

} // namespace

struct XqzStream::Inflater
{
    Inflater() { ready = inflateInit(&z) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&z);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    z_stream z {};
    bool ready = false;
};

// Deflate can describe up to 1032 bytes with one byte of stream, but entry
// lists come nowhere near that: written lists compress 25 to 45 times, and a
// list of 5,000 identical entries some 170 times. A file declaring more than
// MaxPlausibleRatio times its stream is no entry list, or one cut short (a
// copy broken off, a download not finished): its stream tells which, since
// a list's gives no more than that ratio of what it took, and a cut one runs
// out of bytes before its end. What it gives is bounded by the length field
// all the same.

bool XqzStream::looksCompressed(QIODevice &device)
{
    // A list read before (the dialog's question, then the run) leaves the file at its end or anywhere in it.
    if (!device.isSequential() && !device.seek(0))
        return false;
    const QByteArray head = device.peek(6);
    if (head.size() < 6)
        return false;
    // RFC 1950: deflate with a window of at most 32 KiB, no preset dictionary, and a check of the two bytes.
    const uint method = uchar(head.at(4));
    const uint flags = uchar(head.at(5));
    return (method & 0x0f) == 8 && (method >> 4) <= 7 && (flags & 0x20) == 0 && (method * 256 + flags) % 31 == 0;
}

XqzStream::XqzStream(QIODevice *source, ImportProgress::Phase readingPhase)
    : m_inflater(std::make_unique<Inflater>()), m_input(source, readingPhase)
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const qint64 stream = source->size() - source->pos() - 4;
    char length[4];
    if (stream < 0 || m_input.read(length, 4) != 4) {
        if (m_input.stopped())
            fail(Stopped, QStringLiteral("the program is ending"));
        else
            fail(Damaged, QStringLiteral("shorter than its length field"));
        m_stopped = m_input.stopped();
        return;
    }
    m_declared = qFromBigEndian<quint32>(length);
    m_compressedBytes = stream;
    if (m_declared == 0)
        fail(Damaged, QStringLiteral("declares an empty document"));
    else if (m_declared > MaxEntryListBytes)
        fail(DeclaresTooMuch, QStringLiteral("declares %1 bytes, more than an entry list may have").arg(m_declared));
    else if (!m_inflater->ready)
        fail(Damaged, QStringLiteral("zlib could not start"));
    m_doubtful = qint64(m_declared) > stream * MaxPlausibleRatio;
}

bool XqzStream::failImplausible()
{
    return fail(Implausible,
        QStringLiteral("declares %1 bytes, more than %2 compressed bytes can hold")
            .arg(m_declared)
            .arg(m_compressedBytes));
}

XqzStream::~XqzStream() = default;

bool XqzStream::isSequential() const
{
    return true;
}

bool XqzStream::fail(Fault fault, const QString &reason)
{
    if (m_failure.isEmpty()) {
        m_failure = reason;
        m_fault = fault;
    }
    setErrorString(reason);
    return false;
}

bool XqzStream::refill()
{
    if (m_in.isEmpty())
        m_in.resize(InputPiece);
    const qint64 read = m_input.read(m_in.data(), m_in.size());
    if (read < 0) {
        m_stopped = m_input.stopped();
        return m_stopped ? fail(Stopped, QStringLiteral("the program is ending"))
                         : fail(Damaged, m_input.errorString());
    }
    m_inputDone = read == 0;
    m_inflater->z.next_in = reinterpret_cast<Bytef *>(m_in.data());
    m_inflater->z.avail_in = uInt(read);
    return true;
}

qint64 XqzStream::readData(char *data, qint64 maxSize)
{
    if (!m_failure.isEmpty())
        return -1;
    z_stream &z = m_inflater->z;
    qint64 given = 0;
    while (given < maxSize && !m_ended) {
        if (z.avail_in == 0 && !m_inputDone && !refill())
            break;
        // A list of many megabytes takes a while: the program's end stops it at the next piece.
        if (!m_stepTaken || m_sinceStep >= UnpackPiece) {
            if (!ImportProgress::goOn(ImportProgress::Unpacking)) {
                m_stopped = true;
                fail(Stopped, QStringLiteral("the program is ending"));
                break;
            }
            m_stepTaken = true;
            m_sinceStep = 0;
        }
        const qint64 room = qMin(maxSize - given, UnpackPiece - m_sinceStep);
        z.next_out = reinterpret_cast<Bytef *>(data + given);
        z.avail_out = uInt(room);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const qint64 got = room - qint64(z.avail_out);
        given += got;
        m_sinceStep += got;
        m_produced += got;
        if (m_produced > qint64(m_declared)) {
            fail(HoldsMore, QStringLiteral("holds more than the %1 bytes it declares").arg(m_declared));
            break;
        }
        // A piece's worth of slack: the first bytes of a stream may give far more than their share.
        if (m_doubtful && m_produced > MaxPlausibleRatio * qint64(z.total_in) + UnpackPiece) {
            failImplausible();
            break;
        }
        if (rc == Z_STREAM_END) {
            // Whole, and still declaring more than it could hold: no list's length field.
            if (m_doubtful) {
                failImplausible();
                break;
            }
            m_ended = true;
        } else if (rc == Z_BUF_ERROR && z.avail_in == 0 && m_inputDone) {
            fail(EndsEarly, QStringLiteral("ends before its stream does"));
            break;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            fail(Damaged, QStringLiteral("is no zlib stream (%1)").arg(QString::fromLatin1(z.msg ? z.msg : "")));
            break;
        }
    }
    if (given == 0 && !m_failure.isEmpty())
        return -1;
    return given;
}

qint64 XqzStream::writeData(const char *, qint64)
{
    return -1;
}

bool XqzStream::readToTheEnd()
{
    QByteArray scratch(int(UnpackPiece), Qt::Uninitialized);
    while (m_failure.isEmpty() && !m_ended) {
        if (readData(scratch.data(), scratch.size()) < 0)
            break;
    }
    return m_failure.isEmpty() && m_ended;
}
