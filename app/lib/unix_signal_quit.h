#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (logout, the session ending) into an orderly quit of the
// application's event loop, the same quit as the menu's: presets waiting to be written are saved
// and a running batch ends at a file boundary.
//
// Two steps, because a signal may come at any moment of start-up: `catch_quit_signals` takes the
// signals over before anything shows that the program is up (it needs no application object; a
// signal caught now is kept), and `quit_on_caught_signals`, once the application object exists,
// quits its event loop for every signal caught so far or later (at the loop's start when one was
// caught before it ran).
void catch_quit_signals();
void quit_on_caught_signals();

class QEventLoop;
// A loop run before the application's own (a start waiting for the program already running),
// which the application's quit does not reach: a signal caught while it runs ends it too. None
// stops that.
void quit_loop_on_caught_signals(QEventLoop* loop);
