/*
 * Reads the outgoing view's place, gives it to the incoming view, and only then exchanges the two
 * in the superview.
 */
#include "app/kit/swappable.h"

#include "platform/view_layout.h"

void Swappable::swap_layout(platform::Layout* old_layout, platform::Layout* new_layout) {
    QWidget* old_view = old_layout->view();
    QWidget* new_view = new_layout->view();
    QWidget* superview = platform::superview(old_view);
    if (!superview)
        return; // nothing shown in that place: nowhere to put the new view
    const QRectF frame = platform::frame(old_view);
    const unsigned mask = platform::autoresizing_mask(old_view);
    platform::set_frame(new_view, frame);
    platform::set_autoresizing_mask(new_view, mask);
    platform::remove_from_superview(old_view);
    platform::add_subview(superview, new_view);
    // Comes last, so the refresh finds the new view already in its superview, with its frame set.
    if (new_layout->responds_to_refresh())
        new_layout->refresh();
}
