#ifndef FILEFORMAT_H
#define FILEFORMAT_H

#include <QIcon>
#include <QString>

class QFileInfo;

/**
 * The kind of a file that the program imports or exports. Callers pick their
 * reader or writer by it; the codes are stored in settings, so they never
 * change. Code 5 is not assigned.
 */
enum FileFormat {
    FormatNone = 0,
    /** The national federation's registration XML. */
    FormatVaskuXml = 1,
    /** The program family's own entry list. */
    FormatXml = 2,
    FormatCompressedXml = 3,
    /** The family's entry list, plain or compressed. */
    FormatXmlAny = 4,
    FormatPdf = 6,
    /** Judgements and scoring sheets as CSV. */
    FormatJudgementCsv = 7,
    FormatJudgementXls = 8,
    /** A data file of this program. */
    FormatDatabase = 9,
    /** A federation's entry workbook, XLS or XLSX. */
    FormatHKG = 10,
    FormatTeamXml = 11,
    /** Training times of the sibling program Korvell. */
    FormatKorvellCsv = 12,
    FormatQuibCsv = 13,
    FormatQuibXml = 14,
};

/** The extension of a kind without the dot; empty for kinds without one and unknown codes. */
const char *fileFormatExtension(int code);

/** The icon of a kind; a null icon for kinds without one and unknown codes. */
QIcon fileKindIcon(int code);

/**
 * The kind of a file, from its suffix and, for XML and CSV, its first bytes
 * (at most 10000 of an XML file, 100 of a CSV file). Reads nothing of any
 * other file, so a file browser may ask for every file it lists. Never gives
 * FormatXml, FormatCompressedXml or FormatJudgementXls.
 */
int detectFileFormat(const QFileInfo &file);

/**
 * The user's document folder of the program, home + "/Kunstrad/", with the
 * trailing "/". Created with its missing parents when it does not exist.
 */
QString defaultDocumentFolder();

#endif
