/*
 * Keeps one process-wide pointer to the installed views; its release store and acquire load let
 * another thread read it.
 */
#include "app/controllers/main_window_views.h"

#include <atomic>

namespace {
std::atomic<MainWindowViews*> g_views{nullptr};
}

MainWindowViews* MainWindowViews::current() {
    return g_views.load(std::memory_order_acquire);
}

void MainWindowViews::set_current(MainWindowViews* views) {
    g_views.store(views, std::memory_order_release);
}
