#ifndef ALTERSKLASSE_H
#define ALTERSKLASSE_H

#include "db/Punkte.h"
#include "rulebook/AgeAllowance.h"

#include <QList>
#include <QString>

/** One age class of a discipline with its age range, allowances and display names. */
struct Altersklasse
{
    /** Age class 1..7; 0 when the rule book holds another value. */
    AK klasse = 0;
    int ageFrom = 0;
    int ageTo = 0;
    /** Exceptions for athletes outside the class's own range. */
    QList<AgeAllowance> allowances;
    /** Display name for gender 1 (m). */
    QString name;
    /** Display name for gender 2 (w). */
    QString nameW;
};

#endif
