/*
 * Finds an exercise by its number with a linear scan; a negative start counts as 0.
 */
#include "rulebook/ACFigureList.h"

int ACFigureList::indexOf(const ACFigureId &id, int from) const
{
    for (int i = qMax(from, 0); i < size(); ++i) {
        if (at(i) == id)
            return i;
    }
    return -1;
}
