#pragma once
// Reaching the one undo manager of the program: the main window's.
#include "platform/undo_manager.h"

class UndoManager {
public:
    static platform::UndoManager& undo_manager();
};
