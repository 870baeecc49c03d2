#ifndef ACFIGURE_H
#define ACFIGURE_H

#include "rulebook/ACFigureId.h"

#include <QMetaType>
#include <QString>

/** One exercise of the rule-book catalogue: number, description and value in points. */
class ACFigure
{
public:
    ACFigure() = default;
    ACFigure(const ACFigureId &number, const QString &text, double value);

    /** Null number, empty text, value 0. */
    void clear();
    /** True when both number and text are set. */
    bool isValid() const;

    /** A catalogue list is searched by exercise number through this. */
    bool operator==(const ACFigureId &id) const { return number == id; }
    bool operator!=(const ACFigureId &id) const { return !(number == id); }

    ACFigureId number;
    QString text;
    /** Difficulty in points (the rule book's hundredths / 100.0). */
    double value = 0.0;
};

Q_DECLARE_METATYPE(ACFigure)

#endif
