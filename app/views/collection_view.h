#pragma once
// The list of the chain editor: one chain item per action of the chain, stacked from the top down
// in chain order with no gaps, each as wide as the list and as high as the item asks. It owns the
// ordered array of items (shared with its selection model), relays out its items (animated) when
// asked, selects by clicks and by the Up and Down keys, and reorders the selection by dragging.
// The chain controller is its delegate and undoes changes by taking and restoring its memento.
// It lives in a scroll area, whose visible area it always fills at least.
#include "app/controllers/chain_pane.h"
#include "app/views/collection_view_item.h"
#include "app/views/selector.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QScrollArea;
class QVariantAnimation;

class CollectionView : public ChainItemListView, public ChainList {
    Q_OBJECT
public:
    using Items = std::vector<CollectionViewItemPtr>;
    // How long items take to move to their new places.
    static constexpr int ANIMATION_DURATION_MS = 250;
    static constexpr int DRAG_DELAY_MS = 500;
    static constexpr int DRAG_PERIOD_MS = 100;

    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    const Items& items() const { return items_; }
    ChainListDelegate* delegate() const override { return delegate_; }
    void set_delegate(ChainListDelegate* delegate) override { delegate_ = delegate; }

    // The current items in their order (the same item objects).
    Items memento() const { return items_; }
    // Replaces the whole content with `memento`'s items, which keep their views and states.
    void set_memento(const Items& memento);
    Items selected_items() const { return selector_.selected_items(); }

    void add_item(const CollectionViewItemPtr& item);
    void add_items(const Items& items);
    // Removes that very item (nothing when it is not in the list).
    void remove_item(const CollectionViewItemPtr& item);
    void remove_all_items();

    // The list as the chain controller reaches it: the same operations on chain entries, which
    // are this list's items.
    ChainEntries entries() const override;
    void set_entries(const ChainEntries& entries) override;
    ChainEntries selected_entries() const override;
    void add_entries(const ChainEntries& entries) override;
    void remove_entry(const ChainEntryPtr& entry) override;
    void remove_all_entries() override { remove_all_items(); }

    // Asks for a relayout; any number of requests in one turn of the event loop make one.
    void updateUI() override;
    // Places the items at once and scrolls the last one into view.
    void scroll_to_bottom() override;
    // The relayout: every item at its slot, the list at least as high as the visible area.
    void adjust_frames(bool animate = true);
    bool is_animating() const;

    // Selection moves by one item; items never move.
    void moveUp();
    void moveDown();

    Selector& selector() { return selector_; }
    bool drag_in_progress() const { return !dragged_items_.empty(); }
    const Items& dragged_items() const { return dragged_items_; }
    // Where the item's view is or is moving to, in the list's coordinates (y from the top).
    QRectF item_frame(const CollectionViewItemPtr& item) const;
    QScrollArea* scroll_area() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void begin_press(QMouseEvent* event, int click_count);
    void periodic_event();
    void mouse_dragged(const QPointF& global_position);
    void mouse_up(QMouseEvent* event);
    void handle_selection(const QPointF& position, Qt::KeyboardModifiers modifiers);
    void autoscroll(const QPointF& global_position);
    CollectionViewItemPtr item_at(const QPointF& position) const;
    bool item_dragged(const CollectionViewItemPtr& item) const;
    void stop_drag() { dragged_items_.clear(); }

    void insert_items(const Items& items, qsizetype position);
    void remove_items(const Items& items);
    void remove_items_at_indexes(const QList<qsizetype>& indexes);
    qsizetype position_of(const CollectionViewItemPtr& item) const;

    void select_item(const CollectionViewItemPtr& item);
    void select_item_at_index_and_scroll_to_make_visible(qsizetype index);
    void scroll_to_make_item_visible(const CollectionViewItemPtr& item);
    void send_selection_did_change_notification();

    void set_view_frame(QWidget* view, const QRectF& frame, bool animate);
    void stop_animation(QWidget* view);
    void watch_viewport();
    void follow_viewport_size();

    Items items_;
    Selector selector_{items_};
    ChainListDelegate* delegate_ = nullptr;
    Items dragged_items_;
    double reorder_mouse_offset_ = 0;

    bool relayout_pending_ = false;
    QHash<QWidget*, QPointer<QVariantAnimation>> animations_;

    QTimer periodic_;
    bool pressed_ = false;
    int click_count_ = 0;
    QPointF last_global_position_;
    QPointer<QWidget> viewport_;
};
