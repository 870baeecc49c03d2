#ifndef HELPER_PERSONFIXTURE_H
#define HELPER_PERSONFIXTURE_H

#include "db/Athlete.h"

/** A complete athlete: every check passes. */
inline Athlete athlete(const QString &first, const QString &last, int club, quint32 attributes = ATTRIBUTE_ATHLETE)
{
    Athlete person;
    person.setVorname(first);
    person.setNachname(last);
    person.Verein = club;
    person.setNation(QStringLiteral("GER"));
    person.birthDate = QDate(2010, 4, 12);
    person.gender = 2;
    person.Lizense = QStringLiteral("10012345678");
    person.Attributes = attributes;
    return person;
}

#endif
