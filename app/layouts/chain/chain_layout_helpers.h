#pragma once
// Builders shared by the chain's layouts and the action editors, acting on the current element,
// and the metrics they share. A metric is a virtual method, so an including layout can change it.
#include "app/layouts/layout_helpers.h"

class ChainLayoutMetrics {
public:
    virtual ~ChainLayoutMetrics() = default;
    // The side margins of a chain item's action-kind pop-up; the right margin of stretched
    // fields and pop-ups.
    virtual double action_pop_up_horizontal_margin() const { return 20; }
};

class ChainLayoutHelpers : public LayoutHelpers, public ChainLayoutMetrics {
public:
    // A pop-up button drawn by a highlightable cell, in the small font, sized to fit; not placed.
    void pop_up_style();

protected:
    ChainLayoutHelpers() = default;
};
