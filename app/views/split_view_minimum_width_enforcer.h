#pragma once
// Keeps the panes of a platform split view (QSplitter) at least at their minimum widths: the
// divider limits for dragging, and whether the splitter may resize a pane that is already
// narrower than its minimum. One list of widths, in the order of the panes, for any number of
// splitters with that many panes.
#include <QList>

class QSplitter;
class QWidget;

class SplitViewMinimumWidthEnforcer {
public:
    explicit SplitViewMinimumWidthEnforcer(QList<double> minimum_widths)
        : minimum_widths_(std::move(minimum_widths)) {}

    // The smallest and largest positions divider `index` (between panes index and index + 1)
    // may be dragged to. A divider outside the list gets no limit.
    double constrain_min_coordinate(QSplitter* split_view, double proposed_minimum,
                                    int index) const;
    double constrain_max_coordinate(QSplitter* split_view, double proposed_maximum,
                                    int index) const;
    bool should_adjust_size_of_subview(QSplitter* split_view, QWidget* subview) const;

    // Applies the minimums to a splitter (each pane's minimum width, no collapsing).
    void apply_to(QSplitter* split_view) const;

private:
    const QList<double>& minimum_widths() const { return minimum_widths_; }
    QList<double> minimum_widths_;
};
