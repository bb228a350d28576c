#pragma once
// Handing work to the main (GUI) thread.
#include <functional>

namespace platform {

bool is_main_thread();
// True when an application runs and the caller is not its main thread (without an application
// there is no other thread to be).
bool is_other_than_main_thread();

// Queues `fn` on the main thread's event loop. When `wait` is true the caller blocks until
// `fn` has run; called on the main thread with `wait` true, `fn` runs inline.
// Returns false when the block could not run because the application is shutting down
// (the caller then must not rely on its effects).
bool run_on_main_thread(std::function<void()> fn, bool wait);

// Set once when the application starts to quit; waiting hand-offs then give up instead of
// blocking a worker forever, and long jobs stop at their next safe point.
void request_shutdown();
bool shutdown_requested();
// Sleeps `milliseconds` on the calling thread, or less when the application starts to quit
// meanwhile; false when the sleep was cut short (or quitting had already begun).
bool sleep_unless_shutdown(int milliseconds);
// For tests: clears the flag.
void reset_shutdown_for_testing();

} // namespace platform
