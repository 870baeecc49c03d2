#ifndef XQZSTREAM_H
#define XQZSTREAM_H

#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/PieceDevice.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

/**
 * The plain bytes of a compressed entry list (XqzFormat.h), inflated as they
 * are read: a reader takes the list a piece at a time and nothing holds the
 * whole of it. The length field is checked at once: it must declare a
 * document of at most MaxEntryListBytes; the stream must then end within
 * what it declares. A stream may end before the declared length: the
 * document is what it holds. A length field that declares more than the
 * stream's size can plausibly hold (256 times it) is no entry list's, unless
 * the file was merely cut short: such a stream is inflated as long as what
 * it gives stays within that ratio of what it took, and told as ending early
 * when its bytes run out before it ends, else refused as implausible. Each piece of the compressed bytes read is a step
 * of the given phase, each piece inflated one of ImportProgress::Unpacking; once the program is ending from outside,
 * the stream stops (stopped) and every further read fails.
 */
class XqzStream : public QIODevice
{
    Q_OBJECT

public:
    /** Over the compressed bytes from the source's position to its end; opened for reading at once. */
    XqzStream(QIODevice *source, ImportProgress::Phase readingPhase);
    ~XqzStream() override;
    Q_DISABLE_COPY(XqzStream)

    /** What is wrong with a compressed list, as the user is told it. */
    enum Fault {
        NoFault,
        /** It declares more than MaxEntryListBytes. */
        DeclaresTooMuch,
        /** It declares more than its compressed bytes can plausibly hold, and they are not merely cut short. */
        Implausible,
        /** It holds more than it declares. */
        HoldsMore,
        /** Its stream ends before the stream's own end. */
        EndsEarly,
        /** Anything else: too short, empty, no zlib stream. */
        Damaged,
        /** The program's end stopped it. */
        Stopped,
    };

    /**
     * Whether the device's bytes begin as a compressed list does: a length
     * field and the header of a zlib stream. Bytes that do not are no
     * compressed list at all. The look starts at the device's beginning,
     * wherever an earlier read left it, and leaves it there.
     */
    static bool looksCompressed(QIODevice &device);

    /** Why the bytes are no compressed entry list (for the log); empty while nothing says so. */
    QString failure() const { return m_failure; }
    Fault fault() const { return m_fault; }
    /** The length field: how many plain bytes the stream declares. */
    quint32 declared() const { return m_declared; }
    /** The compressed bytes after the length field. */
    qint64 compressedBytes() const { return m_compressedBytes; }
    /** How many plain bytes the stream may declare at most for each compressed byte. */
    static constexpr qint64 MaxPlausibleRatio = 256;
    /** The program's end stopped the stream: what was read is only part of the list. */
    bool stopped() const { return m_stopped; }
    /** Inflates what is left unread: true when the whole stream is a good one, ended within its length. */
    bool readToTheEnd();

    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    bool fail(Fault fault, const QString &reason);
    bool failImplausible();
    /** More compressed bytes for the inflater; false when the stream failed or stopped. */
    bool refill();

    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    PieceDevice m_input;
    QByteArray m_in;
    quint32 m_declared = 0;
    qint64 m_compressedBytes = 0;
    Fault m_fault = NoFault;
    qint64 m_produced = 0;
    /** Bytes inflated since the last step. */
    qint64 m_sinceStep = 0;
    bool m_stepTaken = false;
    bool m_inputDone = false;
    bool m_ended = false;
    bool m_stopped = false;
    /** The length field declares more than the stream can plausibly hold: what it gives is measured as it goes. */
    bool m_doubtful = false;
    QString m_failure;
};

#endif
