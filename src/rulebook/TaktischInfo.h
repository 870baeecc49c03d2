#ifndef TAKTISCHINFO_H
#define TAKTISCHINFO_H

#include "db/Punkte.h"

#include <QList>
#include <QString>

/**
 * The tactical points of one exercise by count. The judging screen steps a
 * tactical mark through the values: step k is worth ziffern[k] - ziffern[0].
 */
struct TaktischInfo
{
    /** Empties the record for the number asked for. */
    void reset(const QString &exercise)
    {
        number = exercise;
        firstAnzahl = 0;
        ziffern.clear();
    }

    /** The exercise number asked for. */
    QString number;
    /** Column anzahl of the first row (the lowest count); 0 without rows. */
    int firstAnzahl = 0;
    /** Column Ziffer of every row in ascending anzahl, in hundredths. */
    QList<Punkte_t> ziffern;
};

#endif
