/*
 * Holds the single definition of the log category that the editors' qCDebug and qCWarning calls
 * use.
 */
#include "editors/EditorsLog.h"

Q_LOGGING_CATEGORY(zelmoEditors, "zelmo.editors")
