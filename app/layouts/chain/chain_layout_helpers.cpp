#include "app/layouts/chain/chain_layout_helpers.h"

#include "app/views/highlightable_pop_up_button_cell.h"
#include "platform/pop_up_button.h"
#include "platform/view_layout.h"

void ChainLayoutHelpers::pop_up_style() {
    auto* pop_up = qobject_cast<platform::PopUpButton*>(platform::Layout::current_element());
    if (!pop_up)
        return;
    pop_up->set_cell(new HighlightablePopUpButtonCell());
    small_font();
    const QSize hint = pop_up->sizeHint();
    platform::set_frame_size(pop_up, QSizeF(hint.width(), hint.height()));
}
