#ifndef RESTRICTEDPASSAGE_H
#define RESTRICTEDPASSAGE_H

#include "rulebook/ACFigureId.h"

#include <QList>

/**
 * One required successor rule: when a sheet slot holds number, the next slot
 * must hold an exercise whose numeric value is one of allowedNext.
 */
struct RestrictedPassage
{
    ACFigureId number;
    /** Numeric values (1017 for 1017b) of the exercises that may follow. */
    QList<int> allowedNext;
};

#endif
