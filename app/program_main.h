#pragma once
// The whole life of the program, from the application object to the end of its event loop, kept
// apart from main() so that a developer's test can start the very same program in its own process
// and be told once launching has finished.
#include <functional>

class AppDelegate;

// Runs the program with the process's arguments (every one a file or folder opened from
// outside) and returns its exit code. `launched`, when given, is called on the main thread right
// after launching is reported finished, with the program's delegate.
int run_program(int argc, char** argv, const std::function<void(AppDelegate&)>& launched = {});
