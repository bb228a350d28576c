/*
 * Each category drops messages below critical severity, warnings included, until a logging rule
 * enables them.
 */
#include "app/lib/logging.h"

Q_LOGGING_CATEGORY(lcFiles, "vantler.files", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcRename, "vantler.rename", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPresets, "vantler.presets", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcActions, "vantler.actions", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcShell, "vantler.shell", QtCriticalMsg)
