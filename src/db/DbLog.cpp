/*
 * Defines both logging categories; the SQL one starts at warnings, hiding its debug lines.
 */
#include "db/DbLog.h"

Q_LOGGING_CATEGORY(zelmoDb, "zelmo.db")
Q_LOGGING_CATEGORY(zelmoSql, "zelmo.sql", QtWarningMsg)
