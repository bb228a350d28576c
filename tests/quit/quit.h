#pragma once
// Shared by the two sides of the quit tests: the tests, which start a program in a process of
// its own and send it SIGTERM at a moment they wait for, and the child that this test program
// becomes when such a test starts it again as the real program.
namespace quit_test {

// Names the child's part in the environment: "batch" applies a chain to the files given,
// "undo" also undoes that batch once it has ended.
inline constexpr const char* ChildVariable = "VANTLER_QUIT_CHILD";
// What the child prints on its standard output, one line each, when it reaches a moment.
inline constexpr const char* BatchStarted = "batch started";
inline constexpr const char* PromptShown = "prompt shown";
inline constexpr const char* UndoStarted = "undo started";

// The program started through its entry, driven to a running batch; its exit code.
int run_child(int argc, char** argv);

} // namespace quit_test
