/*
 * Defines the rulebook log category declared in RulebookLog.h for qCDebug output.
 */
#include "rulebook/RulebookLog.h"

Q_LOGGING_CATEGORY(zelmoRulebook, "zelmo.rulebook")
