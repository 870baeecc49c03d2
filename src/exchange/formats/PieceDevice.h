#ifndef PIECEDEVICE_H
#define PIECEDEVICE_H

#include "exchange/formats/ImportProgress.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

/**
 * Hands the bytes of a file, or of bytes in memory, to a reader that takes
 * them in one call (Qt's XML parsers, the zip package reader) a piece at a
 * time, each piece a step of an import's phase (ImportProgress::goOn):
 * once the program is being ended from outside, it hands out nothing more
 * and every further read fails, so the parse stops where it is instead of
 * running through the rest of the file. Read-only; it seeks where its
 * source seeks.
 */
class PieceDevice : public QIODevice
{
    Q_OBJECT

public:
    /** The largest piece handed out by one read. */
    static constexpr qint64 DefaultPiece = 64 * 1024;

    /** Over an open device, which must outlive this one; opened for reading at once. */
    PieceDevice(QIODevice *source, ImportProgress::Phase phase, qint64 piece = DefaultPiece);
    /** Over bytes in memory, which are not copied (the array must outlive this device). */
    PieceDevice(const QByteArray &bytes, ImportProgress::Phase phase, qint64 piece = DefaultPiece);
    ~PieceDevice() override;
    Q_DISABLE_COPY(PieceDevice)

    /** A read was refused because the program is ending: what was read is only part of the source. */
    bool stopped() const { return m_stopped; }

    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QBuffer m_buffer;
    QIODevice *m_source;
    const ImportProgress::Phase m_phase;
    const qint64 m_piece;
    bool m_stopped = false;
};

#endif
