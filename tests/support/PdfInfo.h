#ifndef PDFINFO_H
#define PDFINFO_H

#include <QString>

/**
 * The value that poppler's pdfinfo reports for key ("Pages", "Page size",
 * "Creator", ...) of a PDF file, trimmed; empty when pdfinfo cannot read the
 * file or has no such line. Tests read their PDF output back with it.
 */
QString pdfInfo(const QString &file, const QString &key);

#endif
