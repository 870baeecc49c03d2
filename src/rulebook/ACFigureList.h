#ifndef ACFIGURELIST_H
#define ACFIGURELIST_H

#include "rulebook/ACFigure.h"

#include <QList>
#include <QMetaType>

/**
 * An ordered list of catalogue exercises, passed by value (also in signals).
 * indexOf(ACFigureId) finds an exercise by its number.
 */
class ACFigureList : public QList<ACFigure>
{
public:
    ACFigureList() = default;

    using QList<ACFigure>::indexOf;
    /** Position of the first exercise with this number, -1 when there is none. */
    int indexOf(const ACFigureId &id, int from = 0) const;
    bool contains(const ACFigureId &id) const { return indexOf(id) >= 0; }
};

Q_DECLARE_METATYPE(ACFigureList)

#endif
