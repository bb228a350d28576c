#pragma once
// Puts one layout's root view in the place of another's, in the same superview: same frame, same
// resizing mask, in front of its siblings. The outgoing layout keeps its view for a later swap.
namespace platform {
class Layout;
}

class Swappable {
public:
    // `old_layout`'s view must be in a superview; the incoming layout is refreshed when it can be.
    void swap_layout(platform::Layout* old_layout, platform::Layout* new_layout);

protected:
    Swappable() = default;
    ~Swappable() = default;
};
