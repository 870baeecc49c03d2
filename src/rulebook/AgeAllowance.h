#ifndef AGEALLOWANCE_H
#define AGEALLOWANCE_H

/** An exception of an age class: up to count athletes of a line-up may be ageFrom..ageTo years old. */
struct AgeAllowance
{
    int count = 0;
    int ageFrom = 0;
    int ageTo = 0;

    bool operator==(const AgeAllowance &other) const
    {
        return count == other.count && ageFrom == other.ageFrom && ageTo == other.ageTo;
    }
};

#endif
