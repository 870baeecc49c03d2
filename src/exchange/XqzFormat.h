#ifndef XQZFORMAT_H
#define XQZFORMAT_H

#include <QByteArray>
#include <QString>

// The compressed form of an entry list (".xqz"): the length of the plain
// bytes as an unsigned 32-bit big-endian number, then a zlib stream of them
// at level 9, which is what qCompress writes.

/** The largest entry list the readers take, plain or uncompressed. */
constexpr qint64 MaxEntryListBytes = 32 * 1024 * 1024;
/** A compressed file is never much larger than its document; anything beyond this is no entry list. */
constexpr qint64 MaxCompressedEntryListBytes = MaxEntryListBytes + 64 * 1024;

class QIODevice;

/**
 * Reads the device to its end, or to one byte beyond the limit, whichever
 * comes first: a result longer than the limit means the file is too large.
 * The buffer grows with what is read, never to the limit at once.
 */
QByteArray readUpTo(QIODevice &device, qint64 limit);
/**
 * Writes the bytes to the file through a temporary beside it, replacing the
 * file only when the whole write succeeded, and on disk with its folder
 * before it returns true (DurableFile); on failure the old file stays and
 * error, when given, gets the reason.
 */
bool writeWholeFile(const QByteArray &bytes, const QString &fileName, QString *error = nullptr);
/** Writes the compressed form of the bytes to the file as writeWholeFile does. */
bool compressToFile(const QByteArray &bytes, const QString &fileName, QString *error = nullptr);
/**
 * Uncompresses in memory. The declared length must not exceed MaxEntryListBytes
 * nor what an entry list of the stream's size can hold (256 times it), and the
 * stream must end within it, so a small file cannot make the reader allocate
 * or inflate beyond those bounds. Inflated a piece at a time, each a step of
 * an import (ImportProgress): false as well when the program's end stopped it.
 * False (with the reason, for the log) for anything else, an empty result too.
 */
bool uncompressEntryList(const QByteArray &compressed, QByteArray *plain, QString *reason = nullptr);

#endif
