#ifndef COMPETITIONLOG_H
#define COMPETITIONLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.competition"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoCompetition)

#endif
