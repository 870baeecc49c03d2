/*
 * Defines the log category zelmoWidgets that the header declares.
 */
#include "widgets/WidgetsLog.h"

Q_LOGGING_CATEGORY(zelmoWidgets, "zelmo.widgets")
