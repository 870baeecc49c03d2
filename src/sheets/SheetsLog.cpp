/*
 * Defines the zelmo.sheets logging category that the qCDebug calls of the printing code write to.
 */
#include "sheets/SheetsLog.h"

Q_LOGGING_CATEGORY(zelmoSheets, "zelmo.sheets")
