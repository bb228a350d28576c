/*
 * Puts a chain pane into a real window, or finds the program's own, and plays mouse gestures on
 * its list. Pane sizes the window and the layout's root view alike, then settles so that item
 * frames can be read. Gestures take points in list coordinates and are delivered synchronously, so
 * their handlers have run when the call returns. A drag is a press, moves and a release, in that
 * order.
 */
#include "support/interface/chain_fixtures.h"

#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "platform/view_geometry.h"
#include "support/test_env.h"

#include <QApplication>
#include <QMouseEvent>

namespace chain_fixtures {

VantlerActionLayout::VantlerActionPtr find_replace_action() {
    return VantlerActionFactory::find_and_replace_action();
}

ChainSidebarLayout& pane_of(MainLayout& main) {
    // The result is dereferenced unchecked, so the main layout must already hold a layout under
    // this name.
    return *main.get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"));
}

ChainSidebarLayout& window_pane() {
    return pane_of(*WindowLayout::instance().main_layout());
}

CollectionView* window_list() {
    return window_pane().chain_collection_view();
}

Pane::Pane(double width, double height)
    : window_(std::make_unique<QWidget>()), layout_(std::make_unique<ChainSidebarLayout>()) {
    platform::set_frame(window_.get(), QRectF(0, 0, width, height));
    QWidget* root = layout_->view();
    platform::add_subview(window_.get(), root);
    platform::set_frame(root, QRectF(0, 0, width, height));
    window_->show();
    test_env::spin_events();
    settle();
}

Pane::~Pane() {
    // The pane's views go with the window; the layout must not outlive them half-way.
    list()->remove_all_items();
    layout_.reset();
    window_.reset();
}

void Pane::resize(double width, double height) {
    platform::set_frame(window_.get(), QRectF(0, 0, width, height));
    platform::set_frame(layout_->view(), QRectF(0, 0, width, height));
    test_env::spin_events();
    settle();
}

void Pane::settle() {
    // Events go first, so that a queued relayout has run before the items are put at their slots.
    test_env::spin_events();
    list()->adjust_frames(false);
}

namespace {
void send(QWidget* target, QEvent::Type type, QWidget* list, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // The local position is converted to the target's coordinates, while the global one comes from
    // the list, so both name the same spot.
    QMouseEvent event(type, QPointF(target->mapFrom(list, at)), QPointF(list->mapToGlobal(at)),
                      button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}
QWidget* under(CollectionView* list, QPoint at) {
    QWidget* w = list->childAt(at);
    // childAt gives null where no child lies, and the press then goes to the list itself.
    return w ? w : list;
}
} // namespace

void press(CollectionView* list, QPoint at, Qt::KeyboardModifiers modifiers) {
    send(under(list, at), QEvent::MouseButtonPress, list, at, Qt::LeftButton, Qt::LeftButton,
         modifiers);
}

void double_press(CollectionView* list, QPoint at, Qt::KeyboardModifiers modifiers) {
    send(under(list, at), QEvent::MouseButtonDblClick, list, at, Qt::LeftButton, Qt::LeftButton,
         modifiers);
}

void move(CollectionView* list, QPoint to) {
    // Qt reports a move with no causing button and the held ones in the button state.
    send(list, QEvent::MouseMove, list, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
}

void release(CollectionView* list, QPoint at, Qt::KeyboardModifiers modifiers) {
    // The button state is the one after the event, so the released button is no longer in it.
    send(list, QEvent::MouseButtonRelease, list, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

void click(CollectionView* list, QPoint at, Qt::KeyboardModifiers modifiers) {
    press(list, at, modifiers);
    release(list, at, modifiers);
}

QPoint in_header(CollectionView* list, const CollectionViewItemPtr& item) {
    const QRectF f = list->item_frame(item);
    // Left of the disclosure triangle, half-way down the header.
    return QPoint(int(f.left() + 3), int(f.top() + 17));
}

} // namespace chain_fixtures
