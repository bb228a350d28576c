#include "app/lib/undo_manager.h"

platform::UndoManager& UndoManager::undo_manager() {
    // Kept until the process ends, like the window it belongs to.
    static platform::UndoManager* const manager = new platform::UndoManager;
    return *manager;
}
