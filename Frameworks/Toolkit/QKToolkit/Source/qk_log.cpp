/*
 * Defines the toolkit's logging category; by default its warnings stay off.
 */
#include "qk_log.h"

Q_LOGGING_CATEGORY(lcToolkit, "vantler.toolkit", QtCriticalMsg)
