/*
 * Builds a widget tree on the first call to `view()` and a menu on the first call to `menu()`,
 * each through the subclass's `layout()`. Elements are stored by identifier, placed in the current
 * container and then styled. While a style runs, its layout and element sit on top of a shared
 * stack, and the placement setters and static lookups read that top entry. Setters called outside
 * a running style therefore throw, and a sibling must be registered before a style can refer to
 * it.
 */
#include "platform/view_layout.h"

#include "platform/menu_validation.h"

#include <QAction>

#include <stdexcept>

namespace platform {

namespace {
struct Styling {
    Layout* layout;
    QWidget* element;
};
// Styles nest when a style builds a child layout; the innermost one is current.
std::vector<Styling>& styling_stack() {
    static std::vector<Styling> stack;
    return stack;
}
} // namespace

Layout::Layout(QObject* parent) : QObject(parent) {}

// The pointers are QPointers, so a view that Qt has already destroyed with its parent reads as
// null here and is not deleted twice. Child layouts are QObject children and go after this body,
// by which time their placed root views may already be gone.
Layout::~Layout() {
    // Views that are not on screen belong to their layout.
    for (const QPointer<QWidget>& v : owned_views_)
        if (v && !v->parentWidget())
            delete v.data();
    if (root_ && !root_->parentWidget())
        delete root_.data();
}

QWidget* Layout::make_root() {
    return new QWidget();
}

QWidget* Layout::view() {
    if (!built_) {
        // Set before anything is built, so that a call to `view()` from inside `layout()` returns
        // the root as it stands instead of building again.
        built_ = true;
        root_ = make_root();
        // A new view starts with an empty frame, whatever size Qt gives an unshown widget.
        if (root_ && !has_frame(root_))
            platform::set_frame(root_, QRectF());
        container_ = root_;
        layout();
        // `layout()` may have replaced the root through `set_root()`, so views added in
        // `layout_finished()` go into the final one.
        container_ = root_;
        layout_finished();
    }
    return root_;
}

void Layout::set_root(QWidget* root) {
    // The replaced root is deleted only when nothing else holds it and it has no subviews;
    // otherwise it is left alone.
    if (root_ && root_ != root && !root_->parentWidget() && subviews(root_).isEmpty())
        delete root_.data();
    root_ = root;
    if (!container_)
        container_ = root;
}

Layout::Element Layout::get(const QString& identifier) const {
    return elements_.value(identifier);
}

// An unknown identifier yields an empty Element and so nullptr. For a child layout the answer is
// its root view.
QWidget* Layout::get_view(const QString& identifier) const {
    const Element e = elements_.value(identifier);
    if (e.layout)
        return e.layout->view();
    return e.view;
}

QWidget* Layout::current_element() {
    return styling_stack().empty() ? nullptr : styling_stack().back().element;
}

Layout* Layout::current_layout() {
    return styling_stack().empty() ? nullptr : styling_stack().back().layout;
}

void Layout::run_style(QWidget* element, const Style& style) {
    if (!style)
        return;
    styling_stack().push_back({this, element});
    try {
        style();
    } catch (...) {
        // The entry must go even when the style throws, or later setters would act on an element
        // whose style has ended.
        styling_stack().pop_back();
        throw;
    }
    styling_stack().pop_back();
}

// The order matters: the view is placed before its style runs, so percentages in the style resolve
// against the real superview. Its siblings added later are not there yet.
void Layout::register_view(const QString& identifier, QWidget* v, bool place, Style style) {
    elements_.insert(identifier, Element{v, nullptr});
    owned_views_.push_back(v);
    if (!has_frame(v))
        platform::set_frame(v, QRectF());
    if (place && container_)
        add_subview(container_, v);
    run_style(v, style);
}

void Layout::register_layout(const QString& identifier, Layout* l, bool place, Style style) {
    // Makes this layout the owner of the child, which is destroyed along with it.
    l->setParent(this);
    elements_.insert(identifier, Element{nullptr, l});
    QWidget* v = l->view();
    if (place && container_)
        add_subview(container_, v);
    run_style(v, style);
}

void Layout::within(QWidget* container, const std::function<void()>& children) {
    QWidget* saved = container_;
    container_ = container;
    children();
    container_ = saved;
}

QWidget* Layout::current() const {
    return required_current_element();
}

QWidget* Layout::required_current_element() {
    QWidget* e = current_element();
    if (!e)
        throw std::logic_error("This should not be happening");
    return e;
}

QWidget* Layout::required_view(const QString& identifier) {
    Layout* layout = current_layout();
    QWidget* w = layout ? layout->get_view(identifier) : nullptr;
    if (!w)
        throw std::logic_error("This should not be happening");
    return w;
}

// A view made with `create()` has no superview yet, so the current container stands in for it.
// With neither, the size is empty and a percentage resolves to its offset alone.
QSizeF Layout::container_size(QWidget* element) const {
    if (QWidget* s = superview(element))
        return frame(s).size();
    if (container_ && container_ != element)
        return frame(container_).size();
    return {};
}

void Layout::set_frame(double x, double y, double w, double h) {
    platform::set_frame(current(), QRectF(x, y, w, h));
}

// In a superview 200 wide, "100% - 31" gives 200 * 100 / 100 - 31 = 169. The result is stored as
// plain numbers here, not as a percentage.
void Layout::set_size(Length w, Length h) {
    QWidget* e = current();
    const QSizeF s = container_size(e);
    set_frame_size(e, QSizeF(w.resolve(s.width()), h.resolve(s.height())));
}

void Layout::set_width(Length w) {
    QWidget* e = current();
    set_frame_size(e, QSizeF(w.resolve(container_size(e).width()), frame(e).height()));
}

void Layout::set_height(Length h) {
    QWidget* e = current();
    set_frame_size(e, QSizeF(frame(e).width(), h.resolve(container_size(e).height())));
}

void Layout::set_origin_x(double x) {
    QWidget* e = current();
    set_frame_origin(e, QPointF(x, frame(e).y()));
}

void Layout::set_origin_y(double y) {
    QWidget* e = current();
    set_frame_origin(e, QPointF(frame(e).x(), y));
}

void Layout::set_resizing_mask(unsigned mask) {
    set_autoresizing_mask(current(), mask);
}

// A sibling at x 10 with width 80 and a gap of 8 gives x = 98. The sibling's frame is read once,
// so its final size must be set before this call.
void Layout::place_right_of(const QString& sibling, double gap) {
    QWidget* e = current();
    const QRectF s = frame(get_view(sibling));
    set_frame_origin(e, QPointF(s.x() + s.width() + gap, frame(e).y()));
}

void Layout::size_to_fit() {
    QWidget* e = current();
    const QSize hint = e->sizeHint();
    set_frame_size(e, QSizeF(hint.width(), hint.height()));
}

MenuLayout::MenuLayout(QObject* parent) : QObject(parent) {}

// A menu that was given a parent is left for that parent to delete.
MenuLayout::~MenuLayout() {
    if (menu_ && !menu_->parent())
        delete menu_.data();
}

QMenu* MenuLayout::menu() {
    if (!built_) {
        built_ = true;
        menu_ = new QMenu();
        layout();
    }
    return menu_;
}

// Needs the menu to exist, which holds inside `layout()`. The action is a child of the menu and is
// deleted with it.
QAction* MenuLayout::add_item(const QString& title) {
    auto* a = new QAction(menu_);
    set_menu_item_title(a, title);
    menu_->addAction(a);
    return a;
}

QAction* MenuLayout::add_separator() {
    return menu_->addSeparator();
}

} // namespace platform
