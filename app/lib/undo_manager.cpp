#include "app/lib/undo_manager.h"

#include "app/layouts/window_layout.h"

platform::UndoManager& UndoManager::undo_manager() {
    return WindowLayout::instance().undo_manager();
}
