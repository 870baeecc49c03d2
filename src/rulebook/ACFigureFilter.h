#ifndef ACFIGUREFILTER_H
#define ACFIGUREFILTER_H

#include <QString>

/** The search filter of the rule-book catalogue query; a new filter matches everything. */
class ACFigureFilter
{
public:
    ACFigureFilter() = default;

    /** The discipline as the query uses it: values outside 1..7 count as 0. */
    int effectiveDiscipline() const { return (discipline >= 1 && discipline <= 7) ? discipline : 0; }

    /** When set, only numbers beginning with it. */
    QString numberPrefix;
    /** Used only without prefix: numbers beginning with this digit. */
    int discipline = 0;
    /** When set, only descriptions containing it. */
    QString textPart;
    /** Value bounds in points, 0 meaning none. */
    double valueFrom = 0.0;
    double valueTo = 0.0;
    /** When not 0, exactly this value; the bounds are then ignored. */
    double exactValue = 0.0;
};

#endif
