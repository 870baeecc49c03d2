#include "widgets/UCIValidator.h"

#include "db/UciLicence.h"
#include "widgets/InputColour.h"

UCIValidator::UCIValidator(QObject *parent) : QRegExpValidator(parent)
{ }

QValidator::State UCIValidator::validate(QString &text, int &pos) const
{
    Q_UNUSED(pos)
    const QRegExp &pattern = uciIdPattern();
    State state = Invalid;
    if (pattern.exactMatch(text))
        state = Acceptable;
    else if (text.isEmpty() || pattern.matchedLength() > 0)
        // The field refuses a change to an Invalid text: an empty field must
        // stay reachable, or the last digit of a licence could not be deleted.
        state = Intermediate;

    colourInputByState(parent(), state);
    return state;
}
