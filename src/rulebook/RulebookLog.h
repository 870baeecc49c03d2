#ifndef RULEBOOKLOG_H
#define RULEBOOKLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.rulebook"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoRulebook)

#endif
