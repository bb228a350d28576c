#pragma once
// Reaching the one undo manager of the program. It is the main window's (the window's Edit menu
// undoes what is registered here), but it exists before and without the window, so everything
// that registers undo steps (the file list, the preset tree, actions, batches) reaches it here
// and never through the window.
#include "platform/undo_manager.h"

class UndoManager {
public:
    static platform::UndoManager& undo_manager();
};
