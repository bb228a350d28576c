/*
 * Keeps one editor, the pop-up's selection and the visible body in step for a single chain entry.
 * The first view() call runs build_view(), which fills the prototype layout, wires the pop-up and
 * the triangle to the slots here, and ends expanded. Opening and closing go through
 * disclosure_changed(), which hides or shows the body and asks the list for a relayout. A pop-up
 * choice goes through action_selected(), which replaces the editor and hands it to
 * show_action_layout().
 */
#include "app/views/collection_view_item.h"

#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/vantler_layout_factory.h"
#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/views/disclosure_triangle.h"
#include "platform/pop_up_button.h"
#include "platform/view_geometry.h"

#include <QAbstractButton>

CollectionViewItem::CollectionViewItem(ChainItemListView* collection_view,
                                       std::unique_ptr<VantlerActionLayout> action_layout)
    : collection_view_(collection_view), action_layout_(std::move(action_layout)) {}

// Defaulted here rather than in the header, where ChainItemPrototypeLayout is only forward
// declared: unique_ptr needs the complete type to delete it.
CollectionViewItem::~CollectionViewItem() = default;

ChainItemPrototypeLayout& CollectionViewItem::prototype_layout() {
    // Made by whichever method asks first, so height() or set_selected() may create the layout
    // before view() is called.
    if (!prototype_layout_)
        prototype_layout_ = std::make_unique<ChainItemPrototypeLayout>();
    return *prototype_layout_;
}

QWidget* CollectionViewItem::view() {
    if (!view_)
        view_ = build_view();
    return view_;
}

QWidget* CollectionViewItem::build_view() {
    ChainItemPrototypeLayout& layout = prototype_layout();
    QWidget* root = layout.view();
    layout.set_action_layout(action_layout_.get());
    // Resets the stored flag as well as the look, so a selection has to be applied after the view
    // is built.
    set_selected(false);
    select_pop_up_item_of_action();
    const double width = collection_view_ ? collection_view_->width() : 0;
    platform::set_frame(root, QRectF(0, 0, width, 200));
    platform::PopUpButton* pop_up = layout.action_pop_up();
    button(pop_up).on_click(QStringLiteral("action_selected:"));
    for (QAction* item : pop_up->items())
        if (!item->isSeparator())
            platform::set_menu_item_target(item, this);
    button(layout.disclosure_triangle()).on_click(QStringLiteral("disclosure_changed:"));
    // Runs while view_ is still null, since view() assigns it only after this method returns. The
    // updateUI() call reached from here must therefore stay a deferred request: calling view()
    // within it would start a second build.
    expand();
    return root;
}

void CollectionViewItem::select_pop_up_item_of_action() {
    const auto action = vantler_action();
    platform::PopUpButton* pop_up = prototype_layout().action_pop_up();
    // Matched by represented object, the same value action_selected() reads back, so menu titles
    // play no part.
    pop_up->select_item_at_index(
        pop_up->index_of_item_with_represented_object(action ? action->identifier() : QString()));
}

int CollectionViewItem::height() {
    return expanded() ? prototype_layout().height() : COLLAPSED_HEIGHT;
}

void CollectionViewItem::set_selected(bool selected) {
    selected_ = selected;
    prototype_layout().highlight(selected);
}

bool CollectionViewItem::expanded() {
    QAbstractButton* triangle = prototype_layout().disclosure_triangle();
    // The triangle's checked state is the sole record of expansion here; a missing triangle counts
    // as collapsed.
    return triangle && triangle->isChecked();
}

void CollectionViewItem::expand() {
    prototype_layout().disclosure_triangle()->setChecked(true);
    // Qt emits no clicked signal when code sets the check state, so the handler is called
    // directly.
    disclosure_changed(prototype_layout().disclosure_triangle());
}

void CollectionViewItem::collapse() {
    prototype_layout().disclosure_triangle()->setChecked(false);
    disclosure_changed(prototype_layout().disclosure_triangle());
}

void CollectionViewItem::toggle_expand() {
    if (expanded())
        collapse();
    else
        expand();
}

void CollectionViewItem::disclosure_changed(QObject*) {
    // Reads the triangle rather than the sender, so clicks, expand() and collapse() share this one
    // path.
    platform::set_hidden(prototype_layout().body(), !expanded());
    if (collection_view_)
        collection_view_->updateUI();
}

VantlerActionPtr CollectionViewItem::vantler_action() const {
    return action_layout_ ? action_layout_->action() : nullptr;
}

bool CollectionViewItem::validateMenuItem(QAction* item) {
    prototype_layout().style_action_pop_up_menu_item(item);
    return true;
}

void CollectionViewItem::action_selected(QObject*) {
    ChainItemPrototypeLayout& layout = prototype_layout();
    layout.style_action_pop_up_menu(selected());
    QAction* chosen_item = layout.action_pop_up()->selected_item();
    const QString chosen =
        chosen_item ? platform::represented_object(chosen_item).toString() : QString();
    const auto current = vantler_action();
    std::unique_ptr<VantlerActionLayout> previous;
    // Picking the current kind again keeps the editor and what it holds, yet still goes on to
    // show_action_layout().
    if (!current || chosen != current->identifier()) {
        try {
            // Both factory calls finish before action_layout_ is touched, so an exception from
            // either leaves the current editor in place.
            VantlerActionLayout::VantlerActionPtr action =
                VantlerActionFactory::action_for_identifier(chosen);
            std::unique_ptr<VantlerActionLayout> editor =
                VantlerLayoutFactory::layout_for_action(action);
            previous = std::move(action_layout_);
            action_layout_ = std::move(editor);
        } catch (const std::exception& e) {
            // The pop-up offers only known kinds; if one is not, the item keeps what it has.
            qCWarning(lcActions).noquote()
                << "Cannot switch the action to" << chosen << ":" << e.what();
            // The pop-up already shows the refused choice; this puts it back on the action the
            // item still has.
            select_pop_up_item_of_action();
            return;
        }
    }
    show_action_layout(action_layout_.get());
    // The old editor goes only now, once its view has left the body.
}

void CollectionViewItem::show_action_layout(VantlerActionLayout* editor) {
    ThreadHelpers::post_to_main_thread(this, [this, editor] {
        prototype_layout().set_action_layout(editor);
        if (collection_view_)
            collection_view_->updateUI();
    });
    // Listeners receive the item itself, and vantler_action() already answers from the new editor,
    // which action_selected() stored before calling.
    post_notification(VantlerLayoutSwitchedNotification, static_cast<QObject*>(this));
}
