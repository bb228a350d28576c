#pragma once
// The program's main window as the program builds it, made once for the test program and kept:
// the shell with the program's own services, launched, its window shown at a desktop size.
#include "app/app_delegate.h"
#include "app/controllers/file_repo_controller.h"
#include "app/lib/constants.h"
#include "app/models/central_operation_queue.h"
#include "app/program_services.h"
#include "platform/user_defaults.h"
#include "support/test_env.h"
#include "support/interface/dark_palette.h"

#include <QApplication>
#include <QMainWindow>
#include <QPalette>

namespace running_window {

struct Program {
    ProgramServices* services = nullptr;
    AppDelegate* delegate = nullptr;
};

// Never destroyed: it must not outlive the application object it was built on. VANTLER_DARK
// builds it with a dark palette (for pictures of the dark look).
inline Program& program() {
    static Program p = [] {
        if (qEnvironmentVariableIsSet("VANTLER_DARK"))
            QApplication::setPalette(test_look::dark_palette());
        platform::UserDefaults::standard().set_bool(
            Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop, true);
        Program made;
        made.services = new ProgramServices();
        made.delegate = new AppDelegate(*made.services);
        made.delegate->application_will_finish_launching();
        made.delegate->main_window()->resize(1100, 650);
        made.delegate->main_window()->show();
        test_env::spin_events();
        return made;
    }();
    return p;
}

// Until the serial queue has nothing left (its jobs wait for the main thread, which goes on
// serving them).
inline void settle() {
    test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); }, 15000);
    // The count of the files to rename is worked out on a thread of its own, then told.
    FileRepoController::instance().rename_counter().wait_until_idle();
    test_env::spin_events();
}

} // namespace running_window
