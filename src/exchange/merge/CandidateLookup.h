#ifndef CANDIDATELOOKUP_H
#define CANDIDATELOOKUP_H

#include "db/TuvoDBList.h"

#include <QVector>
#include <QtGlobal>

#include <optional>

/**
 * The lookups of TuvoDBList<T> walking only some of the list's elements:
 * candidates, positions in ascending order that include every element the
 * whole walk would match. The first match, the boxes and the questions are
 * then those of the whole walk. visited counts the elements compared.
 *
 * One walk of each kind serves every look: the lists' own lookups and the
 * import's, which asks its questions itself (sameAt, similarAt).
 */
namespace CandidateLookup {

/** What a walk gives when no candidate matched; when accept ended the look. */
constexpr int none = -1;
constexpr int ended = -2;

/** The position of the first candidate that is the same as the probe (another ID), or none. */
template<typename List, typename T>
int sameAt(const List &list, const QVector<int> &candidates, const T &probe, qint64 &visited)
{
    using Traits = TuvoDBListTraits<T>;
    for (int at : candidates) {
        ++visited;
        const T &element = list.at(at);
        if (Traits::id(element) != Traits::id(probe) && Traits::isSame(element, probe))
            return at;
    }
    return none;
}

/**
 * The position of the first candidate similar to the probe (another ID) that
 * accept takes, or none; ended when accept ended the look. accept answers
 * true (take it), false (go on) or nothing (end); it may ask the user, so it
 * must copy what it keeps of the element.
 */
template<typename List, typename T, typename Accept>
int similarAt(const List &list, const QVector<int> &candidates, const T &probe, qint64 &visited, Accept &&accept)
{
    using Traits = TuvoDBListTraits<T>;
    for (int at : candidates) {
        ++visited;
        const T &element = list.at(at);
        if (Traits::id(element) == Traits::id(probe) || !Traits::isSimilar(element, probe))
            continue;
        const std::optional<bool> taken = accept(element);
        if (!taken)
            return ended;
        if (*taken)
            return at;
    }
    return none;
}

template<typename T>
T *findSame(TuvoDBList<T> &list, const QVector<int> &candidates, const T &probe, bool tell, qint64 &visited)
{
    using Traits = TuvoDBListTraits<T>;
    const int at = sameAt(list, candidates, probe, visited);
    if (at < 0)
        return nullptr;
    T &element = list[at];
    if (tell)
        TuvoDBListBoxes::tellExisting(Traits::kind(), Traits::name(element));
    return &element;
}

template<typename T>
T *findSimilar(TuvoDBList<T> &list, const QVector<int> &candidates, const T &probe, bool ask, qint64 &visited)
{
    using Traits = TuvoDBListTraits<T>;
    const int at = similarAt(list, candidates, probe, visited, [&](const T &element) -> std::optional<bool> {
        return !ask || TuvoDBListBoxes::askSame(Traits::kind(), Traits::name(probe), Traits::name(element));
    });
    return at < 0 ? nullptr : &list[at];
}

} // namespace CandidateLookup

#endif
