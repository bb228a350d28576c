/*
 * Drives a segmented control by direct calls and by simulated mouse clicks on its buttons.
 * Segments start with tag 0 and none selected; selecting by tag or clicking then moves one
 * selection that both index and tag report. A momentary control instead gives its selection up
 * once the click has been handled.
 */
#include "platform/segmented_control.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(SegmentedControl, SegmentsKeepLabelsTagsAndSelectByTag) {
    platform::SegmentedControl c;
    c.set_segment_count(3);
    c.set_label(QStringLiteral("a"), 0);
    c.set_tag(7, 2);
    EXPECT_EQ(c.tag_for_segment(0), 0);
    EXPECT_EQ(c.tag_for_segment(2), 7);
    EXPECT_EQ(c.selected_segment(), -1);
    c.select_segment_with_tag(7);
    EXPECT_EQ(c.selected_segment(), 2);
    EXPECT_EQ(c.selected_tag(), 7);

    QSignalSpy clicks(&c, &platform::SegmentedControl::clicked);
    c.show();
    QTest::mouseClick(c.button(0), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 0);
    EXPECT_EQ(c.selected_segment(), 0);
    c.set_segment_count(1);
    EXPECT_EQ(c.segment_count(), 1);
}

TEST(SegmentedControl, AMomentaryControlHasTheClickedSegmentSelectedOnlyWhileItsClickIsHandled) {
    platform::SegmentedControl c;
    c.set_segment_count(2);
    c.set_tracking(platform::SegmentedControl::Tracking::Momentary);
    c.show();
    QList<int> selected_during_click;
    QObject::connect(&c, &platform::SegmentedControl::clicked,
                     [&](int) { selected_during_click << c.selected_segment(); });
    // The slot reads the selection while the signal is being sent, so clicks on 1 and 0 record {1,
    // 0}.
    QTest::mouseClick(c.button(1), Qt::LeftButton);
    QTest::mouseClick(c.button(0), Qt::LeftButton);
    EXPECT_EQ(selected_during_click, (QList<int>{1, 0}));
    EXPECT_EQ(c.selected_segment(), -1);
}
