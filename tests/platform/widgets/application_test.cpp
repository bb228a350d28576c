// The application object's guard around event handling.
#include "platform/application.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Application, AnErrorWhileHandlingAnEventIsContained) {
    EXPECT_FALSE(platform::deliver_guarded(
        []() -> bool { throw std::logic_error("This should not be happening"); }, "test"));
    EXPECT_TRUE(platform::deliver_guarded([] { return true; }, "test"));
}

} // namespace
