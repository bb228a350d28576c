// The toolbar's status control: its progress state and the bar it draws in the shape of the
// capsule under it, the status text drawn alike whatever the segment's state, and the start
// segment's momentary click.
#include "app/kit/theme.h"
#include "app/views/progress_segmented_control.h"
#include "support/test_env.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// As the toolbar sets it up.
std::unique_ptr<ProgressSegmentedControl> make_control() {
    auto control = std::make_unique<ProgressSegmentedControl>();
    control->set_segment_count(2);
    control->set_width(330, 0);
    control->set_width(30, 1);
    control->set_enabled_segment(false, 0);
    return control;
}

bool same_colour(QRgb a, const QColor& b, int tolerance = 2) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

TEST(ProgressBar, WidthIsTheFractionOfTheBoundsUnclampedAndNothingWithoutAMaximum) {
    const QRectF bounds(0, 0, 372, 25);
    struct Case {
        double progress, max;
        double width; // 0: no bar
    };
    const Case cases[] = {
        {5, 10, 186},          // half
        {2.0, 3, 248},         // an integer maximum divides as a real number
        {20, 10, 744},         // beyond the maximum: wider than the control, clipped when drawn
        {0, 10, 0},            // nothing done yet
        {0, 0, 0},             // no maximum: 0 / 0 draws nothing
        {4, 0, 0},             // nor does x / 0
        {4, -2, 0},            // nor a negative maximum
        {std::nan(""), 10, 0}, // nor a fraction that is no number
    };
    for (const Case& c : cases) {
        const QRectF bar = ProgressSegmentedControl::progress_bar_rect(bounds, c.progress, c.max);
        EXPECT_DOUBLE_EQ(bar.width(), c.width) << c.progress << " / " << c.max;
        if (c.width > 0) {
            EXPECT_EQ(bar.x(), 0);
            EXPECT_EQ(bar.y(), 21) << "4 points above the bottom edge";
            EXPECT_EQ(bar.height(), 2);
        }
    }
}

TEST(ProgressSegmentedControl, RunsFromIdleThroughStepsBackToIdle) {
    auto control = make_control();
    EXPECT_FALSE(control->in_progress());
    EXPECT_EQ(control->progress(), 0.0);
    EXPECT_EQ(control->max_progress(), 0.0);
    const QImage idle = control->render_image();

    // Steps taken while idle are kept but not drawn; they show once a run starts.
    control->increment_by(3);
    EXPECT_EQ(control->progress(), 3.0);
    EXPECT_EQ(control->render_image(), idle);
    control->set_max_progress(6);
    control->start_progress();
    EXPECT_TRUE(control->in_progress());
    EXPECT_NE(control->render_image(), idle);

    control->end_progress();
    EXPECT_FALSE(control->in_progress());
    EXPECT_EQ(control->progress(), 0.0);
    EXPECT_EQ(control->max_progress(), 0.0);
    EXPECT_EQ(control->render_image(), idle);

    // A run of nothing draws no bar and does not fail.
    control->start_progress();
    EXPECT_EQ(control->render_image(), idle);
}

TEST(ProgressSegmentedControl, TheBarTakesTheShapeOfWhatIsDrawnUnderIt) {
    auto control = make_control();
    control->set_max_progress(10);
    control->start_progress();
    control->increment_by(5);
    const QImage image = control->render_image();
    const QColor highlight = control->palette().color(QPalette::Highlight);
    // Inside the capsule, on the bar's row: the bar's colour at full strength.
    EXPECT_TRUE(same_colour(image.pixel(100, 21), highlight));
    EXPECT_EQ(qAlpha(image.pixel(100, 21)), 255);
    // Past half the width: not the bar.
    EXPECT_FALSE(same_colour(image.pixel(250, 21), highlight));
    // Outside the rounded end the ground stays transparent, bar or not.
    EXPECT_EQ(qAlpha(image.pixel(0, 22)), 0);
    // At a scale of 2 the same at twice the pixels.
    const QImage twice = control->render_image(2.0);
    EXPECT_EQ(twice.size(), QSize(744, 50));
    EXPECT_TRUE(same_colour(twice.pixel(200, 43), highlight));
}

TEST(ProgressSegmentedControl, TheStatusTextIsCentredInItsSegmentInTheMainTextColour) {
    auto control = make_control();
    const QRectF frame = control->frame_for_segment(0);
    EXPECT_EQ(frame.width(), 330);
    EXPECT_EQ(control->label_rect(), QRectF(frame.x(), frame.y() + 3, 330, frame.height()));

    const QImage empty = control->render_image();
    control->set_label(QStringLiteral("MMMM"), 0);
    const QImage disabled = control->render_image();
    control->set_enabled_segment(true, 0);
    EXPECT_EQ(control->render_image(), disabled) << "the same look enabled or not";
    control->set_enabled_segment(false, 0);

    // Where the text changed the picture: centred in the segment, in the main text colour.
    int left = disabled.width(), right = -1;
    bool text_colour_seen = false;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            if (disabled.pixel(x, y) != empty.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                text_colour_seen = text_colour_seen ||
                                   same_colour(disabled.pixel(x, y), Theme::main_text_color(), 24);
            }
    ASSERT_GT(right, left);
    EXPECT_NEAR((left + right) / 2.0, frame.center().x(), 3);
    EXPECT_TRUE(text_colour_seen);

    // A segment left at automatic width has no room for its text.
    ProgressSegmentedControl automatic;
    automatic.set_segment_count(2);
    EXPECT_EQ(automatic.label_rect().width(), 0);
}

TEST(ProgressSegmentedControl, TheStartSegmentActsWhileSelectedAndOnlyWhenEnabled) {
    auto control = make_control();
    control->set_enabled_segment(false, 1);
    control->show();
    std::vector<int> selected_at_click;
    control->set_click_action([&] { selected_at_click.push_back(control->selected_segment()); });
    const QPoint start = control->frame_for_segment(1).center().toPoint();
    const QPoint text = control->frame_for_segment(0).center().toPoint();

    QTest::mouseClick(control.get(), Qt::LeftButton, {}, start);
    EXPECT_TRUE(selected_at_click.empty()) << "disabled";
    control->set_enabled_segment(true, 1);
    QTest::mouseClick(control.get(), Qt::LeftButton, {}, start);
    ASSERT_EQ(selected_at_click, std::vector<int>{1});
    EXPECT_EQ(control->selected_segment(), -1) << "momentary: nothing stays selected";
    QTest::mouseClick(control.get(), Qt::LeftButton, {}, text);
    EXPECT_EQ(selected_at_click.size(), 1u) << "the status text is no button";
    // Pressed on the segment but let go elsewhere: no click.
    QTest::mousePress(control.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(control.get(), text);
    QTest::mouseRelease(control.get(), Qt::LeftButton, {}, text);
    EXPECT_EQ(selected_at_click.size(), 1u);
}

} // namespace
