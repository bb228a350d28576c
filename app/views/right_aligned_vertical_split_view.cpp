#include "app/views/right_aligned_vertical_split_view.h"

// The absolute position taken as a fraction: times the width it is never below the maximum.
double RightAlignedVerticalSplitView::new_divider_position() const {
    return divider_position();
}
