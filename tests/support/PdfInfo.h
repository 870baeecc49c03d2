#ifndef PDFINFO_H
#define PDFINFO_H

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

/**
 * The value that poppler's pdfinfo reports for key ("Pages", "Page size",
 * "Creator", ...) of a PDF file, trimmed; empty when pdfinfo cannot read the
 * file or has no such line. Tests read their PDF output back with it.
 */
QString pdfInfo(const QString &file, const QString &key);

/**
 * The text of one page (1 for the first) of a PDF file as poppler's pdftotext
 * lays it out, one printed line to a text line; empty when the page cannot be
 * read. Tests read the cells of printed forms back with it.
 */
QString pdfPageText(const QString &file, int page);

/** One word of a PDF page and its box in points, from the page's top left corner. */
struct PdfWord
{
    QString text;
    QRectF box;
};

/** The words of one page (1 for the first) of a PDF file in poppler's reading order; empty when unreadable. */
QVector<PdfWord> pdfWords(const QString &file, int page);

/**
 * The font size in points of a word, measured against a word of the same
 * typeface printed at a known size. Poppler makes a word's box as high as its
 * font size times the typeface's span from ascent to descent, whatever the
 * letters, so the heights of two words of one typeface stand in the ratio of
 * their sizes.
 */
double pdfFontSize(const PdfWord &word, const PdfWord &reference, double referencePoints);

/**
 * The words whose size (pdfFontSize against reference) lies outside minPoints
 * to maxPoints, each as "word at size pt"; empty when all lie within.
 */
QStringList pdfWordsSizedOutside(const QVector<PdfWord> &words, const PdfWord &reference, double referencePoints,
    double minPoints, double maxPoints);

/** The words' texts joined by single blanks. */
QString pdfWordsText(const QVector<PdfWord> &words);

/**
 * The words printed in the same row as the occurrence-th word (0 for the
 * first) that equals anchor, left to right: those whose vertical centre lies
 * within tolerance points of the anchor's. Empty when there is no such word.
 */
QStringList pdfRow(const QVector<PdfWord> &words, const QString &anchor, int occurrence = 0, double tolerance = 5);

/** True when the page (1 for the first) of the PDF file is wider than high. */
bool pdfPageIsLandscape(const QString &file, int page);

#endif
