#ifndef SHEETPRINTHEADER_H
#define SHEETPRINTHEADER_H

#include "db/Competition.h"

#include <QString>

/**
 * The header texts of a competitor's scoring sheet, as the printed forms, the
 * judging screen, the sheet editor and the exchange files show them. Every
 * text is ready to print: empty where the sheet has nothing to show.
 */
struct SheetPrintHeader
{
    /** Club names of the line-up joined with " / ". */
    QString clubs;
    /** Federations of the athletes' clubs joined with " / ". */
    QString federations;
    /** Personal best in points; empty when there is none. */
    QString bestPoints;
    QString bestPlace;
    /** "dd.MM.yyyy"; empty when unknown (an invalid date or 1 January 1970). */
    QString bestDate;
    /** Discipline name, a blank, age-class name. */
    QString category;
    QString declaredPoints;
    QString sheetName;
    /** Checksum of the exercise list as eight upper-case hex digits. */
    QString checksum;
    /** Empty unless the sheet has a start number above 0. */
    QString startNumber;
    Competition competition;
};

#endif
