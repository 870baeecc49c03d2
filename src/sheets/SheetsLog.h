#ifndef SHEETSLOG_H
#define SHEETSLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.sheets"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoSheets)

#endif
