#ifndef EXCHANGELOG_H
#define EXCHANGELOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.exchange"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoExchange)

#endif
