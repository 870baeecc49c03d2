#ifndef WIDGETSLOG_H
#define WIDGETSLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.widgets"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoWidgets)

#endif
