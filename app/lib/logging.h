#pragma once
// The program's logging categories, one per area, quiet by default (see platform/logging.h):
// QT_LOGGING_RULES="vantler.files=true" shows what the file list does, "vantler.*=true" shows all.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFiles)   // file list, folder scanning
Q_DECLARE_LOGGING_CATEGORY(lcRename)  // batches on disk, the rename log, statistics
Q_DECLARE_LOGGING_CATEGORY(lcPresets) // presets store, converters, the previous version's import
Q_DECLARE_LOGGING_CATEGORY(lcActions) // name transforms, actions, tokens, metadata readers
Q_DECLARE_LOGGING_CATEGORY(lcShell)   // start-up, bindings, menus and controls
