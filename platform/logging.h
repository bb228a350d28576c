#pragma once
// The program's diagnostics go through logging categories that are quiet by default: a normal
// start prints nothing on the terminal. Only critical errors (a programming error caught by the
// event loop, a failed background job) are shown unless asked for; everything else is turned on
// with QT_LOGGING_RULES, for example QT_LOGGING_RULES="vantler.*=true".
#include <QLoggingCategory>

// Diagnostics of the platform layer (settings file, undo manager, queue, renames on disk).
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
