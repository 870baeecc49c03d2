/*
 * Defines the zelmo.exchange logging category that the exchange formats log to.
 */
#include "exchange/formats/ExchangeLog.h"

Q_LOGGING_CATEGORY(zelmoExchange, "zelmo.exchange")
