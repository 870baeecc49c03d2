/*
 * Builds, empties and checks one catalogue exercise; it is valid only with a non-null number and
 * non-empty text.
 */
#include "rulebook/ACFigure.h"

ACFigure::ACFigure(const ACFigureId &number, const QString &text, double value)
    : number(number), text(text), value(value)
{ }

void ACFigure::clear()
{
    number = ACFigureId();
    text.clear();
    value = 0.0;
}

bool ACFigure::isValid() const
{
    return number.isValid() && !text.isEmpty();
}
