#ifndef XQZFORMAT_H
#define XQZFORMAT_H

#include <QByteArray>
#include <QString>

// The compressed form of an entry list (".xqz"): the length of the plain
// bytes as an unsigned 32-bit big-endian number, then a zlib stream of them
// at level 9, which is what qCompress writes. XqzStream reads it.

/** The largest entry list the readers take, plain or uncompressed. */
constexpr qint64 MaxEntryListBytes = 32 * 1024 * 1024;
/** A compressed file is never much larger than its document; anything beyond this is no entry list. */
constexpr qint64 MaxCompressedEntryListBytes = MaxEntryListBytes + 64 * 1024;

/**
 * Writes the bytes to the file through a temporary beside it, replacing the
 * file only when the whole write succeeded, and on disk with its folder
 * before it returns true (DurableFile); on failure the old file stays and
 * error, when given, gets the reason.
 */
bool writeWholeFile(const QByteArray &bytes, const QString &fileName, QString *error = nullptr);
/** Writes the compressed form of the bytes to the file as writeWholeFile does. */
bool compressToFile(const QByteArray &bytes, const QString &fileName, QString *error = nullptr);

#endif
