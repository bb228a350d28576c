#pragma once
#include <string>

namespace road {

// Makes the leg called `name` the one test of this process, run on the program started with
// the arguments left after the test framework took its own; false when there is no such leg.
bool register_leg(const std::string& name, int argc, char** argv);

} // namespace road
