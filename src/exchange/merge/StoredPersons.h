#ifndef STOREDPERSONS_H
#define STOREDPERSONS_H

#include "db/Athlete.h"
#include "db/TuvoDBList.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

/**
 * Stored persons (of one club) as the import looks one up: the lookups of
 * TuvoDBList (the first same person in list order, the similar ones in list
 * order, with the same boxes), each comparing only the persons that can
 * match, so that a club of thousands costs a look less than its size.
 *
 * A same person has the probe's birth year and its names but for letter
 * case: it is found by them. A similar one has the probe's birth year
 * unless one of the two has no birth date: the others are not compared.
 *
 * The persons are kept in a QList: a person found stays where it is while
 * more are appended.
 */
class StoredPersons
{
public:
    void append(const Athlete &person);
    int size() const { return m_persons.size(); }
    const Athlete &at(int i) const { return m_persons.at(i); }

    /** The first person that is the same as the probe (another ID), or null; with tell, a box says so. */
    Athlete *findSame(const Athlete &probe, bool tell);
    /** The first person similar to the probe (another ID); with ask, the first one the user confirms. */
    Athlete *findSimilar(const Athlete &probe, bool ask);

    /**
     * The positions, in list order, of the persons that may be the same as
     * the probe; of those that may be similar to it. A look that asks its own
     * questions compares them (TuvoDBListTraits) with nothing of this held.
     */
    QVector<int> sameCandidates(const Athlete &probe) const;
    QVector<int> similarCandidates(const Athlete &probe) const;

    /** How many persons the lookups so far compared with their probe. */
    qint64 rowsVisited() const { return m_visited; }

private:
    /**
     * What persons that are the same have alike: club, birth year, and the
     * names as far as the comparison ignoring case leaves them alike.
     */
    static QString sameKey(const Athlete &person);

    TuvoDBList<Athlete> m_persons;
    QHash<QString, QVector<int>> m_bySameKey;
    /** The persons with a birth date, by its year; those without one. */
    QHash<int, QVector<int>> m_byYear;
    QVector<int> m_withoutDate;
    qint64 m_visited = 0;
};

#endif
