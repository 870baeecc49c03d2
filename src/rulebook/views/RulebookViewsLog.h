#ifndef RULEBOOKVIEWSLOG_H
#define RULEBOOKVIEWSLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.rulebookviews"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoRulebookViews)

#endif
