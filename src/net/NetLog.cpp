/*
 * Defines the "zelmo.net" logging category declared in NetLog.h.
 */
#include "net/NetLog.h"

Q_LOGGING_CATEGORY(zelmoNet, "zelmo.net")
