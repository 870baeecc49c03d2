#ifndef JUDGINGLOG_H
#define JUDGINGLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.judging"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoJudging)

#endif
