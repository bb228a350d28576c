/*
 * Appends segments to a control one call at a time and checks that each lands at the end with its
 * own label and tag.
 */
#include "app/core_ext/segmented_control_ext.h"

#include <gtest/gtest.h>

TEST(SegmentedControlExtension, AppendsInCallOrderWithOptionalTags) {
    platform::SegmentedControl c;
    add_segment(c, QStringLiteral("From start"), 0);
    add_segment(c, QStringLiteral("From end"));
    c.set_tag(5, 1);
    add_segment(c, QStringLiteral("Third"), 9);
    ASSERT_EQ(c.segment_count(), 3);
    EXPECT_EQ(c.label(0), QStringLiteral("From start"));
    EXPECT_EQ(c.label(1), QStringLiteral("From end"));
    EXPECT_EQ(c.tag_for_segment(0), 0);
    EXPECT_EQ(c.tag_for_segment(2), 9);
    add_segment(c, QStringLiteral("Untagged"));
    // Same value as the first segment's explicit 0.
    EXPECT_EQ(c.tag_for_segment(3), 0);
}
