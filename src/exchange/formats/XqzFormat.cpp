/*
 * Writes a file whole through DurableFile's replacing write; compressToFile hands it the bytes as
 * qCompress packs them at level 9.
 */
#include "exchange/formats/XqzFormat.h"

#include "db/DurableFile.h"

bool writeWholeFile(const QByteArray &bytes, const QString &fileName, QString *error)
{
    return DurableFile::writeFile(fileName, bytes, DurableFile::Replace, error);
}

bool compressToFile(const QByteArray &bytes, const QString &fileName, QString *error)
{
    return writeWholeFile(qCompress(bytes, 9), fileName, error);
}
