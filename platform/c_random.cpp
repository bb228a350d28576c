/*
 * Forwards to the C library's random(), giving values from 0 to 2^31-1.
 */
#include "platform/c_random.h"

#include <cstdlib>

namespace platform {

long c_random() {
    return ::random();
}

} // namespace platform
