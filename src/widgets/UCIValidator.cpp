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
    else if (pattern.matchedLength() > 0)
        state = Intermediate;

    colourInputByState(parent(), state);
    return state;
}
