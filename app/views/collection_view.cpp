/*
 * Keeps an ordered array of items, stacks their widgets in slots and turns mouse and key input
 * into selection and reordering. Changes edit items_ first and then call updateUI(), which queues
 * one adjust_frames() to move the views. The selector works on the same array, so it is told
 * through list_did_change() once membership or order has changed. A press starts a timer; its
 * ticks and the mouse moves both feed mouse_dragged(), and the release goes to mouse_up(), which
 * ends the drag or treats the press as a click. Dragged items follow the pointer and are passed
 * over by hit testing and slot placement.
 */
#include "app/views/collection_view.h"

#include "app/kit/theme.h"
#include "platform/view_geometry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

CollectionView::CollectionView(QWidget* parent) : ChainItemListView(parent) {
    // Lets the list take focus by click and by Tab, which it needs to receive the Up and Down
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    // Item views are placed by their frames, measured from the list's top edge.
    platform::set_flipped(this, true);
    platform::follow_qt_size(this);
    // The timer repeats, since one timer serves both the first delay and the drag steps after it.
    periodic_.setSingleShot(false);
    connect(&periodic_, &QTimer::timeout, this, [this] { periodic_event(); });
}

// Stops the animations while the members their handlers use still exist. The animation objects are
// children of the list and are deleted with it; an entry may already be null.
CollectionView::~CollectionView() {
    for (const QPointer<QVariantAnimation>& a : std::as_const(animations_))
        if (a)
            a->stop();
}

// --- content ---------------------------------------------------------------------------------

qsizetype CollectionView::position_of(const CollectionViewItemPtr& item) const {
    // Compares pointers, not contents. An item that is not in the list gives -1, which
    // remove_item() tests for.
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : qsizetype(it - items_.begin());
}

// `memento` must be a copy, such as memento() returns, and not the reference from items(): the
// removal empties items_ before the adding reads its argument. The relayouts both calls ask for
// merge into one.
void CollectionView::set_memento(const Items& memento) {
    remove_all_items();
    add_items(memento);
}

void CollectionView::add_item(const CollectionViewItemPtr& item) {
    add_items({item});
}

void CollectionView::add_items(const Items& items) {
    for (const CollectionViewItemPtr& item : items) {
        if (!item)
            continue;
        items_.push_back(item);
        // The view gets its place in the list only at the next relayout, which updateUI() below
        // requests.
        platform::add_subview(this, item->view());
    }
    if (!items.empty())
        selector_.list_did_change();
    updateUI();
}

void CollectionView::remove_item(const CollectionViewItemPtr& item) {
    const qsizetype p = position_of(item);
    if (p >= 0)
        remove_items_at_indexes({p});
    updateUI();
}

void CollectionView::remove_all_items() {
    QList<qsizetype> all;
    for (qsizetype i = 0; i < qsizetype(items_.size()); ++i)
        all.append(i);
    remove_items_at_indexes(all);
    updateUI();
}

void CollectionView::remove_items_at_indexes(const QList<qsizetype>& indexes) {
    QList<qsizetype> sorted = indexes;
    // Works from the highest index down, so an erase does not shift the ones still to come.
    // Removing 1 and 3 from A B C D takes D, then B, and leaves A C; going upwards, 3 would be out
    // of range after the first erase. The indexes must be distinct, as a repeated one would also
    // take the item that moved into the gap.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (qsizetype i : sorted) {
        if (i < 0 || i >= qsizetype(items_.size()))
            continue;
        QWidget* v = items_[size_t(i)]->view();
        // The animation table is keyed by the view, so the entry goes before the view leaves the
        // list and nothing keeps moving it.
        stop_animation(v);
        platform::remove_from_superview(v);
        items_.erase(items_.begin() + i);
    }
    if (!sorted.isEmpty())
        selector_.list_did_change();
}

// This and remove_items() change only the array, leaving the views in place and the selector
// untold. They serve the drag, which reorders at each step and informs the selector once, in
// mouse_up(). The position is clamped, so 9 in a list of 4 appends.
void CollectionView::insert_items(const Items& items, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, qsizetype(items_.size()));
    items_.insert(items_.begin() + position, items.begin(), items.end());
}

void CollectionView::remove_items(const Items& items) {
    std::erase_if(items_, [&items](const CollectionViewItemPtr& i) {
        return std::find(items.begin(), items.end(), i) != items.end();
    });
}

namespace {
ChainEntries as_entries(const CollectionView::Items& items) {
    return ChainEntries(items.begin(), items.end());
}
// Entries that are null or of another type are dropped, so the result can be shorter than the
// input.
CollectionView::Items as_items(const ChainEntries& entries) {
    CollectionView::Items items;
    for (const ChainEntryPtr& entry : entries)
        if (auto item = std::dynamic_pointer_cast<CollectionViewItem>(entry))
            items.push_back(std::move(item));
    return items;
}
} // namespace

ChainEntries CollectionView::entries() const {
    return as_entries(items_);
}

void CollectionView::set_entries(const ChainEntries& entries) {
    set_memento(as_items(entries));
}

ChainEntries CollectionView::selected_entries() const {
    return as_entries(selected_items());
}

void CollectionView::add_entries(const ChainEntries& entries) {
    add_items(as_items(entries));
}

void CollectionView::remove_entry(const ChainEntryPtr& entry) {
    // A failed cast gives null, which is not found in the list, so nothing is removed.
    remove_item(std::dynamic_pointer_cast<CollectionViewItem>(entry));
}

// --- relayout --------------------------------------------------------------------------------

void CollectionView::updateUI() {
    update();
    if (relayout_pending_)
        return;
    relayout_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout runs, so a request made during it queues another pass and
            // is not lost.
            relayout_pending_ = false;
            adjust_frames(true);
        },
        Qt::QueuedConnection);
}

QRectF CollectionView::item_frame(const CollectionViewItemPtr& item) const {
    QWidget* v = item ? item->view() : nullptr;
    if (!v)
        return {};
    // During an animation the destination counts, not the place on screen: a view travelling from
    // 40 to 80 reports 80 from the start. Hit tests, scrolling and the relayout thus agree on the
    // final layout.
    const QPointer<QVariantAnimation> a = animations_.value(v);
    if (a && a->state() == QAbstractAnimation::Running)
        return a->endValue().toRectF();
    return platform::frame(v);
}

bool CollectionView::is_animating() const {
    for (const QPointer<QVariantAnimation>& a : animations_)
        if (a && a->state() == QAbstractAnimation::Running)
            return true;
    return false;
}

void CollectionView::stop_animation(QWidget* view) {
    // The entry leaves the table first, so is_animating() and item_frame() no longer see it.
    // Deletion is deferred because this may run inside one of the animation's own signals. The
    // view stays where the animation had brought it.
    const QPointer<QVariantAnimation> a = animations_.take(view);
    if (a) {
        a->stop();
        a->deleteLater();
    }
}

void CollectionView::set_view_frame(QWidget* view, const QRectF& frame, bool animate) {
    // Two animations on one view would pull it in two directions. Stopping the old one first also
    // makes the start value below the view's present place, so a redirected move goes on without a
    // jump.
    stop_animation(view);
    if (!animate) {
        platform::set_frame(view, frame);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(ANIMATION_DURATION_MS);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(platform::frame(view));
    animation->setEndValue(frame);
    // The view may be deleted before the animation ends; the handlers then find null and leave it
    // alone.
    QPointer<QWidget> target = view;
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant& value) {
        if (target)
            platform::set_frame(target, value.toRectF());
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, target, animation] {
        // Removes the entry only if it is still this animation's, as a newer one may have taken
        // the view over.
        if (target && animations_.value(target) == animation)
            animations_.remove(target);
        animation->deleteLater();
    });
    // Recorded before start(), which can already emit values, so item_frame() reports the
    // destination from the first one.
    animations_.insert(view, animation);
    animation->start();
}

// Slots are running sums of the heights: items of 40, 60 and 30 sit at 0, 40 and 100, and the
// content ends at 130. In a visible area 200 high the list becomes 200 high, otherwise it takes
// the content's height, rounded up.
void CollectionView::adjust_frames(bool animate) {
    const double w = width();
    double y = 0;
    for (const CollectionViewItemPtr& item : items_) {
        const QRectF target(0, y, w, item->height());
        if (!item_dragged(item)) {
            // Placed at once, a view moving to its slot lands there; animated, a view already
            // on its way is left alone, so the running animation is not restarted.
            if (!animate && platform::frame(item->view()) != target)
                set_view_frame(item->view(), target, false);
            else if (animate && item_frame(item) != target)
                set_view_frame(item->view(), target, true);
        }
        // Dragged items are not placed but still take up their height, which keeps a gap open
        // where they would land.
        y += target.height();
    }
    const int visible = viewport_ ? viewport_->height() : 0;
    const int h = int(std::ceil(std::max<double>(y, visible)));
    if (height() != h)
        resize(int(w), h);
    if (QScrollArea* area = scroll_area())
        area->viewport()->update();
}

void CollectionView::scroll_to_bottom() {
    if (items_.empty())
        return;
    // Newly added items have no slot until the queued relayout runs, so they are placed now; the
    // scroll needs the last item's final frame and the list's full height.
    adjust_frames(false);
    scroll_to_make_item_visible(items_.back());
}

void CollectionView::paintEvent(QPaintEvent*) {
    // What the items leave uncovered shows the pane's background.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::control_background_color());
}

// --- the scroll area -------------------------------------------------------------------------

QScrollArea* CollectionView::scroll_area() const {
    // A scroll area makes its widget a child of its viewport, so the area is the grandparent. Null
    // when the list is not in one.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

bool CollectionView::event(QEvent* event) {
    // Putting the list into a scroll area, or taking it out, changes its parent, so this is where
    // the viewport to watch is found.
    if (event->type() == QEvent::ParentChange)
        watch_viewport();
    return QWidget::event(event);
}

void CollectionView::watch_viewport() {
    QScrollArea* area = scroll_area();
    QWidget* viewport = area ? area->viewport() : nullptr;
    // With the same viewport there is nothing to move. Otherwise the filter is taken off the old
    // one first, so that a former parent no longer drives the layout.
    if (viewport == viewport_)
        return;
    if (viewport_)
        viewport_->removeEventFilter(this);
    viewport_ = viewport;
    if (viewport_) {
        viewport_->installEventFilter(this);
        follow_viewport_size();
    }
}

bool CollectionView::eventFilter(QObject* watched, QEvent* event) {
    // The list gets no event of its own when the viewport is resized, hence the filter. The event
    // is passed on, so the viewport still handles it.
    if (watched == viewport_ && event->type() == QEvent::Resize)
        follow_viewport_size();
    return QWidget::eventFilter(watched, event);
}

void CollectionView::follow_viewport_size() {
    // While the pane is being resized items follow at once, without animation.
    if (width() != viewport_->width())
        resize(viewport_->width(), std::max(height(), viewport_->height()));
    adjust_frames(false);
}

void CollectionView::scroll_to_make_item_visible(const CollectionViewItemPtr& item) {
    QScrollArea* area = scroll_area();
    if (!area || !item)
        return;
    const QRectF r = item_frame(item);
    // Centre plus half the size as margins asks for the whole item: one at 100 with height 30
    // gives centre 115 and margin 15, covering 100 to 130.
    area->ensureVisible(int(r.center().x()), int(r.center().y()), int(r.width() / 2),
                        int(r.height() / 2));
}

void CollectionView::autoscroll(const QPointF& global_position) {
    if (!viewport_)
        return;
    const QPointF p = viewport_->mapFromGlobal(global_position);
    QScrollBar* bar = scroll_area()->verticalScrollBar();
    // The step equals the distance beyond the edge, so pulling further scrolls faster: 12 above
    // the viewport moves back by 12. Rounding away from zero makes even a fraction of a pixel
    // scroll by one, and the bar keeps the value within its range.
    if (p.y() < 0)
        bar->setValue(bar->value() + int(std::floor(p.y())));
    else if (p.y() > viewport_->height())
        bar->setValue(bar->value() + int(std::ceil(p.y() - viewport_->height())));
}

// --- selection from code ---------------------------------------------------------------------

void CollectionView::send_selection_did_change_notification() {
    if (delegate_)
        delegate_->collectionViewSelectionDidChange(*this);
}

void CollectionView::select_item(const CollectionViewItemPtr& item) {
    selector_.single_select(item);
    send_selection_did_change_notification();
}

void CollectionView::select_item_at_index_and_scroll_to_make_visible(qsizetype index) {
    if (index < 0 || index >= qsizetype(items_.size()))
        return;
    // Holds its own pointer, so the item stays alive if the delegate changes the list when told of
    // the selection.
    const CollectionViewItemPtr item = items_[size_t(index)];
    select_item(item);
    scroll_to_make_item_visible(item);
}

// Steps from the first selected item and leaves one selected: with the second and fourth of five
// selected, Up picks the first, while moveDown() works from the last and picks the fifth. With no
// selection, or at the end of the list, nothing happens.
void CollectionView::moveUp() {
    const Items selected = selected_items();
    if (selected.empty() || selected.front() == items_.front())
        return;
    select_item_at_index_and_scroll_to_make_visible(position_of(selected.front()) - 1);
}

void CollectionView::moveDown() {
    const Items selected = selected_items();
    if (selected.empty() || selected.back() == items_.back())
        return;
    select_item_at_index_and_scroll_to_make_visible(position_of(selected.back()) + 1);
}

// --- the mouse -------------------------------------------------------------------------------

CollectionViewItemPtr CollectionView::item_at(const QPointF& p) const {
    for (const CollectionViewItemPtr& item : items_) {
        // Dragged views lie under the pointer, so they are passed over to find the item beneath
        // them.
        if (item_dragged(item))
            continue;
        const QRectF f = item_frame(item);
        // Half-open: a point on the line where two items touch belongs to the lower one.
        if (p.x() >= f.left() && p.x() < f.right() && p.y() >= f.top() && p.y() < f.bottom())
            return item;
    }
    return nullptr;
}

bool CollectionView::item_dragged(const CollectionViewItemPtr& item) const {
    return std::find(dragged_items_.begin(), dragged_items_.end(), item) != dragged_items_.end();
}

void CollectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    begin_press(event, 1);
}

void CollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends a double click in place of the second press, so it has to begin a press too; the
    // count of 2 makes the release toggle the item.
    begin_press(event, 2);
}

void CollectionView::begin_press(QMouseEvent* event, int click_count) {
    event->accept();
    // Sent at each left press, before it is known whether a drag will follow.
    if (delegate_)
        delegate_->collectionViewReorderWillBegin(*this);
    setFocus(Qt::MouseFocusReason);
    pressed_ = true;
    click_count_ = click_count;
    // Kept in global coordinates, because the list moves under a resting pointer while it scrolls
    // and local ones would go stale.
    last_global_position_ = event->globalPosition();
    // Holding the button still over an item starts a drag after a moment; then the drag steps
    // repeat, so the list keeps scrolling while the pointer waits beyond its edge.
    periodic_.start(DRAG_DELAY_MS);
}

void CollectionView::periodic_event() {
    // The first tick comes DRAG_DELAY_MS after the press and shortens the interval, so steps run
    // at about 500, 600 and 700 ms. The next press starts with the long delay again.
    periodic_.setInterval(DRAG_PERIOD_MS);
    mouse_dragged(last_global_position_);
}

void CollectionView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    last_global_position_ = event->globalPosition();
    // The first move over an item starts the drag at once, without waiting for the timer.
    mouse_dragged(last_global_position_);
}

void CollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Stopped before mouse_up(), so no further drag step can follow the drop.
    periodic_.stop();
    pressed_ = false;
    mouse_up(event);
}

void CollectionView::mouse_dragged(const QPointF& global_position) {
    // Scrolling comes first, since it shifts the list and with it the local position computed
    // next.
    autoscroll(global_position);
    const QPointF p = mapFromGlobal(global_position);
    if (!drag_in_progress()) {
        // The item under the pointer now counts, not the one at the press; a press on blank space
        // starts a drag once it reaches an item.
        const CollectionViewItemPtr item = item_at(p);
        if (!item)
            return;
        // Grabbing an unselected item selects it alone; grabbing a selected one takes the whole
        // selection along.
        if (!item->selected())
            select_item(item);
        dragged_items_ = selected_items();
        if (dragged_items_.empty())
            return;
        // Measured from the top of the first dragged item, whichever one was grabbed. With the
        // pointer at 95 and that top at 80 it is 15, so a pointer at 200 puts the top at 185.
        reorder_mouse_offset_ = p.y() - item_frame(dragged_items_.front()).top();
        for (const CollectionViewItemPtr& dragged : dragged_items_) {
            stop_animation(dragged->view());
            dragged->view()->raise();
        }
    }
    if (p.y() < 0) {
        remove_items(dragged_items_);
        insert_items(dragged_items_, 0);
    } else if (const CollectionViewItemPtr target = item_at(p)) {
        const QRectF f = item_frame(target);
        remove_items(dragged_items_);
        // Looked up after the dragged items are out, so the index fits the shortened array.
        // Dragging A over C in A B C D leaves B C D with C at 1: the upper half inserts at 1 for B
        // A C D, the lower half at 2 for B C A D.
        qsizetype i = position_of(target);
        if (p.y() > f.center().y())
            ++i;
        insert_items(dragged_items_, i);
    }
    // The dragged views are stacked without gaps from the pointer down, even if they were apart
    // before. They move at once, while the others glide to their slots in the relayout requested
    // below.
    double y = p.y() - reorder_mouse_offset_;
    for (const CollectionViewItemPtr& dragged : dragged_items_) {
        QWidget* v = dragged->view();
        QRectF f = platform::frame(v);
        f.moveTop(y);
        set_view_frame(v, f, false);
        y += f.height();
    }
    updateUI();
}

void CollectionView::mouse_up(QMouseEvent* event) {
    if (drag_in_progress()) {
        if (delegate_)
            delegate_->collectionViewReorderWillEnd(*this);
        // The delegate has just been told with the drag still in progress. Clearing it now lets
        // the relayout take the dropped items to their slots, and the order change is reported
        // last, when array and selector agree. It is reported even if the order ended up the same.
        stop_drag();
        selector_.list_did_change();
        updateUI();
        if (delegate_)
            delegate_->collectionViewOrderDidChange(*this);
        return;
    }
    const QPointF p = event->position();
    handle_selection(p, event->modifiers());
    if (click_count_ == 2)
        if (const CollectionViewItemPtr item = item_at(p))
            item->toggle_expand();
}

void CollectionView::handle_selection(const QPointF& position, Qt::KeyboardModifiers modifiers) {
    // Control stands in for the Command key of the gestures.
    const bool command = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const CollectionViewItemPtr item = item_at(position);
    // A click on blank space clears the selection. Control is tested before Shift, so with both
    // held the item is toggled. The delegate is told in each case, whether or not the selection
    // differs.
    if (!item)
        selector_.deselect_all();
    else if (command)
        selector_.toggle_select(item);
    else if (shift)
        selector_.extend_select(item);
    else
        selector_.single_select(item);
    send_selection_did_change_notification();
}

// --- the keyboard ----------------------------------------------------------------------------

void CollectionView::keyPressEvent(QKeyEvent* event) {
    if (pressed_) {
        // While the button is down the press owns the list; keys are not handled.
        event->accept();
        return;
    }
    // The keypad flag is ignored because some platforms set it on arrow keys; with another
    // modifier the key goes to the base class. The event is accepted even at the end of the list,
    // so the surrounding scroll area does not scroll on it.
    if (event->key() == Qt::Key_Up && !(event->modifiers() & ~Qt::KeypadModifier)) {
        moveUp();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && !(event->modifiers() & ~Qt::KeypadModifier)) {
        moveDown();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
