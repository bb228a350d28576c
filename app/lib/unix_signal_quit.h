#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (logout, the session ending) into an orderly quit of the
// application's event loop, so settings and the rename log are closed as on a normal quit.
void install_unix_signal_quit();
