#pragma once
// The toolbar's status item as the rename controller uses it: segment 1 starts a rename. Apart
// from the rename controller so that the toolbar, which makes the item, need not know it.
#include <functional>

class RenameStatusItem {
public:
    virtual ~RenameStatusItem() = default;
    virtual int selected_segment() const = 0;
    // The controller's action for a click on either segment.
    virtual void set_click_action(std::function<void()> action) = 0;
};
