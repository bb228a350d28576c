/*
 * Builds the item in layout(), where each element gets its frame and resizing rule from a style
 * method that works on the current element. Later calls find the elements again by identifier
 * through the accessors. The shown editor is tracked in action_layout_: layout() sets it to a
 * placeholder, set_action_layout() exchanges it, and height() asks it for the item's height.
 * Selection takes two separate calls, as neither makes the other: highlight() for the header and
 * its controls, style_action_pop_up_menu() for the menu's titles.
 */
#include "app/layouts/chain/chain_item_prototype_layout.h"

#include "app/kit/container_view.h"
#include "app/kit/highlightable_pop_up_button_cell.h"
#include "app/kit/theme.h"
#include "app/layouts/chain/action_menu.h"
#include "app/layouts/chain/empty_action_layout.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/views/collection_view_item_container_view.h"
#include "app/views/disclosure_triangle.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>

using platform::Length;

namespace {

// The property that carries a title's colour from style_action_pop_up_menu_item() to
// menu_item_title_color(); a QAction has no text colour of its own.
const char* const kTitleColor = "vt_title_color";

// Without a superview the answer is a default QSizeF, whose width and height are -1, not 0.
QSizeF superview_size(QWidget* w) {
    QWidget* s = platform::superview(w);
    return s ? platform::frame(s).size() : QSizeF();
}

} // namespace

ChainItemPrototypeLayout::ChainItemPrototypeLayout() = default;
ChainItemPrototypeLayout::~ChainItemPrototypeLayout() = default;

QWidget* ChainItemPrototypeLayout::make_root() {
    return new CollectionViewItemContainerView();
}

void ChainItemPrototypeLayout::layout() {
    auto* header_view = add<ContainerView>(QStringLiteral("header"), [this] { header_style(); });
    within(header_view, [this] {
        add<DisclosureTriangle>(QStringLiteral("disclosure_triangle"),
                                [this] { disclosure_triangle_style(); });
        add<platform::PopUpButton>(QStringLiteral("action_pop_up"),
                                   [this] { action_pop_up_style(); });
    });
    QWidget* body_view = add<QWidget>(QStringLiteral("body"), [this] { body_style(); });
    within(body_view, [this] {
        // The placeholder gives the first swap an outgoing view that already sits in the body;
        // swap_layout() does nothing when the old view has no superview.
        std::unique_ptr<VantlerActionLayout> placeholder =
            VantlerActionLayout::create<EmptyActionLayout>(
                VantlerActionFactory::find_and_replace_action());
        register_layout(QStringLiteral("action_layout"), placeholder.release(), true,
                        [this] { action_layout_style(); });
    });
    action_layout_ = get_layout<VantlerActionLayout>(QStringLiteral("action_layout"));
}

void ChainItemPrototypeLayout::header_style() {
    static_cast<ContainerView*>(current())->set_background_color(Theme::control_background_color());
    set_size(Length::percent(100), HEADER_HEIGHT);
    // Frames measure y upwards from the item's bottom edge: the header sits at the top.
    set_origin_y(superview_size(current()).height() - HEADER_HEIGHT);
    // The margin below the header is the flexible one, so the header keeps its height and stays at
    // the top when the item grows.
    set_resizing_mask(platform::ViewWidthSizable | platform::ViewMinYMargin);
}

void ChainItemPrototypeLayout::disclosure_triangle_style() {
    disclosure_triangle_properties();
    // Checked while the item shows its settings.
    current()->setAccessibleName(platform::localized("Show Settings"));
    const QRectF f = platform::frame(current());
    set_origin_x(5);
    // Leaves 10 above the triangle whatever its height: one 13 high starts at 34 - 10 - 13 = 11.
    set_origin_y(HEADER_HEIGHT - 10 - f.height());
    set_resizing_mask(platform::ViewMaxXMargin | platform::ViewMinYMargin);
}

void ChainItemPrototypeLayout::action_pop_up_style() {
    pop_up_style();
    const double margin = action_pop_up_horizontal_margin();
    // The margin is taken off twice, once for each side: with a margin of 30, an item 300 wide
    // gets a pop-up of 240.
    set_width(Length::percent(100, -2 * margin));
    set_origin_x(margin);
    // A pop-up grown with a large desktop font stays inside the header.
    set_origin_y(std::max(1.0, HEADER_HEIGHT - 8 - platform::frame(current()).height()));
    set_resizing_mask(platform::ViewWidthSizable | platform::ViewMinYMargin);
    // It shows the item's kind of action, and chooses another.
    current()->setAccessibleName(platform::localized("Action"));
    auto* menu = new ActionMenu(this);
    static_cast<platform::PopUpButton*>(current())->set_menu(menu->menu());
}

void ChainItemPrototypeLayout::body_style() {
    // The body takes what the header leaves: 166 in an item 200 high.
    set_size(Length::percent(100), Length::percent(100, -HEADER_HEIGHT));
    set_origin_x(0);
    set_origin_y(0);
    set_resizing_mask(platform::ViewWidthSizable | platform::ViewHeightSizable);
}

void ChainItemPrototypeLayout::action_layout_style() {
    // Later editors are not styled here: swap_layout() hands them the frame and mask of the editor
    // they replace.
    set_size(Length::percent(100), Length::percent(100));
    set_origin_x(0);
    set_origin_y(0);
    set_resizing_mask(platform::ViewWidthSizable | platform::ViewHeightSizable);
}

ContainerView* ChainItemPrototypeLayout::header() {
    view();
    return get_view_as<ContainerView>(QStringLiteral("header"));
}

DisclosureTriangle* ChainItemPrototypeLayout::disclosure_triangle() {
    view();
    return get_view_as<DisclosureTriangle>(QStringLiteral("disclosure_triangle"));
}

platform::PopUpButton* ChainItemPrototypeLayout::action_pop_up() {
    view();
    return get_view_as<platform::PopUpButton>(QStringLiteral("action_pop_up"));
}

QWidget* ChainItemPrototypeLayout::body() {
    view();
    return get_view(QStringLiteral("body"));
}

// Does not build the view, so the answer is 0 until layout() has set the editor.
int ChainItemPrototypeLayout::height() const {
    return action_layout_ ? action_layout_->item_height() : 0;
}

void ChainItemPrototypeLayout::set_action_layout(VantlerActionLayout* editor) {
    // Must come first: action_layout_ is null until layout() has run, and swap_layout() uses its
    // old layout at once.
    view();
    // The editor object decides, not its class: an editor of the same class over another action
    // must still be shown, or the form would edit an action that is not the item's.
    if (!editor || editor == action_layout_)
        return;
    // The swap needs the outgoing editor, so action_layout_ is overwritten only afterwards. The
    // old editor is not deleted here.
    swap_layout(action_layout_, editor);
    action_layout_ = editor;
}

void ChainItemPrototypeLayout::highlight(bool selected) {
    platform::PopUpButton* pop_up = action_pop_up();
    if (auto* cell = dynamic_cast<HighlightablePopUpButtonCell*>(pop_up->cell()))
        cell->set_selected(selected);
    pop_up->update();
    // Unselecting makes the header transparent; it does not bring back the colour that
    // header_style() gave it.
    header()->set_background_color(selected ? Theme::control_selected_background_color()
                                            : QColor(Qt::transparent));
    disclosure_triangle()->set_background_style(selected
                                                    ? DisclosureTriangle::BackgroundStyle::dark
                                                    : DisclosureTriangle::BackgroundStyle::light);
}

// The colours depend on which item is chosen as well as on `selected`, so a new choice needs
// another call.
void ChainItemPrototypeLayout::style_action_pop_up_menu(bool selected) {
    for (QAction* item : action_pop_up()->items())
        style_action_pop_up_menu_item(item, selected);
}

void ChainItemPrototypeLayout::style_action_pop_up_menu_item(QAction* item, bool selected) {
    if (!item)
        return;
    // Only the chosen item's title turns white, and only while the chain item is selected; the
    // other titles keep the palette's button text colour. That colour is copied at the time of the
    // call, so a later palette change needs a new styling.
    const bool white = selected && item == action_pop_up()->selected_item();
    const QColor color =
        white ? QColor(Qt::white) : QApplication::palette().color(QPalette::ButtonText);
    item->setProperty(kTitleColor, color);
    item->setFont(HighlightablePopUpButtonCell::title_font());
}

// A null item, or one that was never styled, gives an invalid QColor.
QColor ChainItemPrototypeLayout::menu_item_title_color(const QAction* item) {
    return item ? item->property(kTitleColor).value<QColor>() : QColor();
}
