/*
 * Defines the logging category declared in the header, named zelmo.judging.
 */
#include "judging/JudgingLog.h"

// The judging session's qCDebug lines are logged under this category.
Q_LOGGING_CATEGORY(zelmoJudging, "zelmo.judging")
