#ifndef DBLOG_H
#define DBLOG_H

#include <QLoggingCategory>

/** The log category of this library ("zelmo.db"). */
Q_DECLARE_LOGGING_CATEGORY(zelmoDb)
/**
 * SQL statements as they run, which carry names and other personal data: the
 * debug lines are off unless "zelmo.sql.debug=true" is set in the logging
 * rules; failures ("SQL FAILED") are warnings and always shown.
 */
Q_DECLARE_LOGGING_CATEGORY(zelmoSql)

#endif
