#ifndef EDITORSLOG_H
#define EDITORSLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.editors"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoEditors)

#endif
