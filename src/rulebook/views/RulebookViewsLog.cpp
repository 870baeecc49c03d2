/*
 * Defines the logging category under which the rule-book views write their debug messages.
 */
#include "rulebook/views/RulebookViewsLog.h"

Q_LOGGING_CATEGORY(zelmoRulebookViews, "zelmo.rulebookviews")
