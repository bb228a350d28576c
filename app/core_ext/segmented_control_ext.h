#pragma once
// Appending a labelled, optionally tagged segment to a segmented control.
#include "platform/segmented_control.h"

#include <optional>

inline void add_segment(platform::SegmentedControl& control, const QString& label,
                        std::optional<int> tag = std::nullopt) {
    const int index = control.segment_count();
    control.set_segment_count(index + 1);
    control.set_label(label, index);
    if (tag.has_value())
        control.set_tag(*tag, index);
}
