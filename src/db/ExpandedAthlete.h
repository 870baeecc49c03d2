#ifndef EXPANDEDATHLETE_H
#define EXPANDEDATHLETE_H

#include "db/Athlete.h"

#include <QString>

/**
 * A person read together with its club, as line-ups and printed forms show
 * it. The two club texts are filled by the master-data layer and never
 * stored in table sportler.
 */
class ExpandedAthlete : public Athlete
{
public:
    ExpandedAthlete() = default;
    ~ExpandedAthlete() override;
    ExpandedAthlete(const ExpandedAthlete &) = default;
    ExpandedAthlete &operator=(const ExpandedAthlete &) = default;
    /** The athlete with empty club texts. */
    explicit ExpandedAthlete(const Athlete &athlete) : Athlete(athlete) { }

    /** Name of the person's club. */
    QString clubName;
    /** Regional federation code of the person's club. */
    QString clubVerband;
};

#endif
