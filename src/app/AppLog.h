#ifndef APPLOG_H
#define APPLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.app"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoApp)

#endif
