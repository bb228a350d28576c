// Bringing a kept window frame onto a present screen.
#include "platform/window_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks that a kept window frame ends up inside a screen's available area, and which screen is
// chosen for a frame. Each case passes a frame and an area to fit_frame_into and compares the
// result with an expected rectangle. The last test asks screen_for_frame about the real primary
// screen, so it needs a running QGuiApplication.
struct FitCase {
    const char* what;
    QRect frame;
    QRect available;
    QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.what;
}

class FitFrame : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFrame, LiesInsideTheAvailableArea) {
    const FitCase& c = GetParam();
    const QRect fitted = platform::fit_frame_into(c.frame, c.available);
    EXPECT_EQ(fitted, c.expected);
    // Shared edges count as inside, so a frame cut down to the whole area passes.
    EXPECT_TRUE(c.available.contains(fitted));
}

const QRect kScreen(0, 0, 1600, 1000);
// The same screen at a scale factor of 2, in the points Qt works in.
const QRect kScaled(0, 0, 800, 500);
// A screen with a panel on top, beside a first one.
const QRect kRight(1600, 28, 1920, 1052);

// A frame that fits keeps its size and is only moved: 1021 wide on a screen of 1600, its x can be
// at most 1600 - 1021 = 579. One larger than the area both ways becomes the area itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitFrame,
    ::testing::Values(
        FitCase{"inside stays", QRect(289, 138, 1021, 564), kScreen, QRect(289, 138, 1021, 564)},
        FitCase{"off the right edge", QRect(1200, 100, 1021, 564), kScreen,
                QRect(579, 100, 1021, 564)},
        FitCase{"title bar above the top", QRect(100, -300, 1021, 564), kScreen,
                QRect(100, 0, 1021, 564)},
        FitCase{"on a screen that is gone", QRect(5200, -300, 1021, 564), kScreen,
                QRect(579, 0, 1021, 564)},
        FitCase{"larger than the screen", QRect(-50, -50, 2400, 1500), kScreen, kScreen},
        FitCase{"kept at scale 1, shown at scale 2", QRect(289, 138, 1300, 800), kScaled, kScaled},
        FitCase{"default frame at scale 2", QRect(-110, -72, 1021, 564), kScaled, kScaled},
        FitCase{"under the panel of a second screen", QRect(1700, 0, 1021, 564), kRight,
                QRect(1700, 28, 1021, 564)},
        FitCase{"left of a second screen", QRect(1000, 300, 1021, 564), kRight,
                QRect(1600, 300, 1021, 564)}));

TEST(WindowFrame, TheScreenShowingMostOfTheFrameOrTheNearest) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect g = primary->geometry();
    EXPECT_EQ(platform::screen_for_frame(g.adjusted(10, 10, -10, -10)), primary);
    // Lies wholly outside the primary screen, so no overlap with it can decide the choice.
    EXPECT_EQ(platform::screen_for_frame(QRect(g.right() + 5000, -4000, 100, 100)), primary);
}

} // namespace
