/*
 * Defines the zelmo.competition logging category that the library's qCDebug calls use.
 */
#include "competition/CompetitionLog.h"

Q_LOGGING_CATEGORY(zelmoCompetition, "zelmo.competition")
