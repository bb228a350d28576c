#pragma once
// The list's controller started once for the whole test program, as the program starts it once:
// started again, it would hear every change of the list and every batch's end twice more.
#include "app/controllers/file_repo_controller.h"

namespace list_controller {

inline void start_once() {
    static const bool started = [] {
        FileRepoController::instance().startup();
        return true;
    }();
    (void)started;
}

} // namespace list_controller
