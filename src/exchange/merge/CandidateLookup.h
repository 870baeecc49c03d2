#ifndef CANDIDATELOOKUP_H
#define CANDIDATELOOKUP_H

#include "db/TuvoDBList.h"

#include <QVector>
#include <QtGlobal>

/**
 * The lookups of TuvoDBList<T> walking only some of the list's elements:
 * candidates, positions in ascending order that include every element the
 * whole walk would match. The first match, the boxes and the questions are
 * then those of the whole walk. visited counts the elements compared.
 */
namespace CandidateLookup {

template<typename T>
T *findSame(TuvoDBList<T> &list, const QVector<int> &candidates, const T &probe, bool tell, qint64 &visited)
{
    using Traits = TuvoDBListTraits<T>;
    for (int at : candidates) {
        ++visited;
        T &element = list[at];
        if (Traits::id(element) == Traits::id(probe) || !Traits::isSame(element, probe))
            continue;
        if (tell)
            TuvoDBListBoxes::tellExisting(Traits::kind(), Traits::name(element));
        return &element;
    }
    return nullptr;
}

template<typename T>
T *findSimilar(TuvoDBList<T> &list, const QVector<int> &candidates, const T &probe, bool ask, qint64 &visited)
{
    using Traits = TuvoDBListTraits<T>;
    for (int at : candidates) {
        ++visited;
        T &element = list[at];
        if (Traits::id(element) == Traits::id(probe) || !Traits::isSimilar(element, probe))
            continue;
        if (!ask || TuvoDBListBoxes::askSame(Traits::kind(), Traits::name(probe), Traits::name(element)))
            return &element;
    }
    return nullptr;
}

} // namespace CandidateLookup

#endif
