#ifndef NETLOG_H
#define NETLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.net"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoNet)

#endif
