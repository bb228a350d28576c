/*
 * Answers the divider and resize questions from the width list by pane index, and can also write
 * the same minimums into a splitter's panes. A divider with no width in the list keeps the
 * proposed limit.
 */
#include "app/views/split_view_minimum_width_enforcer.h"

#include <QSplitter>

#include <cmath>

double SplitViewMinimumWidthEnforcer::constrain_min_coordinate(QSplitter*, double proposed_minimum,
                                                               int index) const {
    if (index < 0 || index >= minimum_widths().size())
        return proposed_minimum;
    return proposed_minimum + minimum_widths()[index];
}

double SplitViewMinimumWidthEnforcer::constrain_max_coordinate(QSplitter*, double proposed_maximum,
                                                               int index) const {
    if (index < 0 || index + 1 >= minimum_widths().size())
        return proposed_maximum;
    // The pane after the divider needs its room: a proposed 1000 and a width of 300 give a limit
    // of 700.
    return proposed_maximum - minimum_widths()[index + 1];
}

bool SplitViewMinimumWidthEnforcer::should_adjust_size_of_subview(QSplitter* split_view,
                                                                  QWidget* subview) const {
    const int k = split_view ? split_view->indexOf(subview) : -1;
    if (k < 0 || k >= minimum_widths().size())
        return true;
    return subview->width() >= minimum_widths()[k];
}

void SplitViewMinimumWidthEnforcer::apply_to(QSplitter* split_view) const {
    split_view->setChildrenCollapsible(false);
    // Rounding up keeps the whole of a fractional minimum: 149.2 becomes 150.
    for (int i = 0; i < split_view->count() && i < minimum_widths().size(); ++i)
        split_view->widget(i)->setMinimumWidth(static_cast<int>(std::ceil(minimum_widths()[i])));
}
