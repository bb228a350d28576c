#pragma once
// A split view whose divider goes back to its maximum position on every resize: the right pane
// returns to its minimum width and the left pane takes the rest.
#include "app/views/vertical_split_view.h"

class RightAlignedVerticalSplitView : public VerticalSplitView {
    Q_OBJECT
public:
    using VerticalSplitView::VerticalSplitView;

protected:
    double new_divider_position() const override;
};
