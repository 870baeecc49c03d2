#ifndef JUDGEMENTEXPORT_H
#define JUDGEMENTEXPORT_H

#include <QString>

class ACCompetitorSheet;
class QWidget;

/**
 * The semicolon-separated text of a sheet and the judgements of its queue:
 * 41 lines, the exercises in rows 7 to 36, six mark columns per judgement,
 * lines joined by a bare line feed and no line end after the last. The
 * queue is read, not emptied.
 */
QString judgementCsvText(ACCompetitorSheet &sheet);

/**
 * Writes judgementCsvText as UTF-8 without byte-order mark. The file is
 * replaced only by a complete write: on any failure an existing file stays
 * as it was and a critical box over parent shows the file's error text. A
 * text for which a read of the data file met another program's lock is not
 * written at all, and the box tells that.
 */
bool exportSheetCsv(QWidget *parent, const QString &fileName, ACCompetitorSheet &sheet);

/**
 * Prints the sheet with its queued judgements as landscape A4 pages into a
 * PDF file. The pages are painted into a temporary file first; the target is
 * replaced only when every page was drawn with everything the data file
 * holds for them (a read that met another program's lock leaves a part
 * out), otherwise a critical box over parent names the file and why, and an
 * existing file stays. Empties the queue.
 */
bool exportSheetPdf(QWidget *parent, const QString &fileName, ACCompetitorSheet &sheet);

#endif
