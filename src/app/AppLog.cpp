/*
 * Defines the "zelmo.app" logging category declared in AppLog.h.
 */
#include "app/AppLog.h"

Q_LOGGING_CATEGORY(zelmoApp, "zelmo.app")
