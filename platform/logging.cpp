/*
 * Defines the one category object behind lcPlatform; debug, info and warning messages start
 * disabled.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "vantler.platform", QtCriticalMsg)
