/*
 * Wraps a device or an array in a read-only device that hands out at most one piece per read and
 * asks ImportProgress::goOn before each. Once goOn refuses, the device is marked stopped and every
 * later read fails.
 */
#include "exchange/formats/PieceDevice.h"

PieceDevice::PieceDevice(QIODevice *source, ImportProgress::Phase phase, qint64 piece)
    : m_source(source), m_phase(phase), m_piece(piece)
{
    // Unbuffered: every read of the reader is one piece read from the source where it stands.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Matches its own position to the source's, so pos and seek agree with where the source
    // stands.
    if (!m_source->isSequential())
        QIODevice::seek(m_source->pos());
}

PieceDevice::PieceDevice(const QByteArray &bytes, ImportProgress::Phase phase, qint64 piece)
    : m_source(&m_buffer), m_phase(phase), m_piece(piece)
{
    m_buffer.setData(QByteArray::fromRawData(bytes.constData(), bytes.size()));
    m_buffer.open(QIODevice::ReadOnly);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

PieceDevice::~PieceDevice() = default;

bool PieceDevice::isSequential() const
{
    return m_source->isSequential();
}

qint64 PieceDevice::size() const
{
    return m_source->size();
}

bool PieceDevice::seek(qint64 pos)
{
    // The source moves only after this device's own seek succeeded.
    return QIODevice::seek(pos) && m_source->seek(pos);
}

qint64 PieceDevice::readData(char *data, qint64 maxSize)
{
    if (m_stopped)
        return -1;
    if (!ImportProgress::goOn(m_phase)) {
        m_stopped = true;
        setErrorString(QStringLiteral("the program is ending"));
        return -1;
    }
    return m_source->read(data, qMin(maxSize, m_piece));
}

qint64 PieceDevice::writeData(const char *, qint64)
{
    return -1;
}
