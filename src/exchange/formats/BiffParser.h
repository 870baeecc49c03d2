#ifndef BIFFPARSER_H
#define BIFFPARSER_H

#include <QByteArray>
#include <QString>

class SpreadsheetBook;

/**
 * Reads the BIFF8 records of an XLS workbook's "Workbook" stream into a
 * book: sheet names, shared strings, XF and FORMAT records, the date mode
 * and the cells of every sheet. Every length is checked against the data;
 * a record that does not fit, an encrypted or pre-BIFF8 workbook and a cell
 * outside the format's 65536 x 256 grid refuse the whole workbook.
 */
class BiffParser
{
public:
    /** Fills `book`; on failure answers false and leaves the reason in `error`. */
    static bool parse(const QByteArray &stream, SpreadsheetBook &book, QString &error);
};

#endif
