#pragma once
// The C library's process-wide pseudo-random sequence (random()), which the program never
// seeds, so the sequence is the same in every run.
namespace platform {

long c_random();

} // namespace platform
