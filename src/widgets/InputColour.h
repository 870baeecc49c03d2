#ifndef INPUTCOLOUR_H
#define INPUTCOLOUR_H

#include <QValidator>

class QObject;

/**
 * The colour cue of the checked input fields: when the validator's parent is
 * a widget, it gets a fresh default palette, with red text for every state
 * but Acceptable.
 */
void colourInputByState(QObject *validatorParent, QValidator::State state);

#endif
