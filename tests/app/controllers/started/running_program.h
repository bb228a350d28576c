#pragma once
// The program started in the test process as its entry starts it: the shell with the program's
// own services, the main window with its panes, the presets coordinator and the chain editor. It
// is made once and kept until the process ends.
#include "app/app_delegate.h"
#include "app/program_services.h"
#include "support/test_env.h"

#include <memory>

struct RunningProgram {
    ProgramServices services;
    std::unique_ptr<AppDelegate> delegate;

    static RunningProgram& instance() {
        // Never destroyed: it must not outlive the application object it was built on.
        static auto* program = [] {
            auto* p = new RunningProgram;
            p->delegate = std::make_unique<AppDelegate>(p->services);
            test_env::spin_events();
            return p;
        }();
        return *program;
    }
};
