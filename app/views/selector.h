#pragma once
// The selection model of the chain list. The selection itself is each item's selected flag; the
// model adds the memory that the gestures need: the anchor of Shift-clicks and the positions the
// last Shift-click selected, so that consecutive Shift-clicks from one anchor replace each other.
// It reads the list's own array of items, so it always sees the current list.
#include "app/views/collection_view_item.h"

#include <QList>

#include <optional>
#include <vector>

class Selector {
public:
    using Items = std::vector<CollectionViewItemPtr>;
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range&) const = default;
    };

    explicit Selector(const Items& items) : items_(items) {}

    // A click on empty space: nothing selected, no anchor.
    void deselect_all();
    // A plain click: the item alone, and it becomes the anchor.
    void single_select(const CollectionViewItemPtr& item);
    // A Control-click: flips the item.
    void toggle_select(const CollectionViewItemPtr& item);
    // A Shift-click: the run from the anchor to the item, in place of the previous Shift-click's.
    void extend_select(const CollectionViewItemPtr& item);
    // In list order.
    Items selected_items() const;

    // The list's content changed: stored positions no longer mean what they meant.
    void list_did_change() { last_extended_selection_range_ = Range{}; }

    CollectionViewItemPtr last_selected_item() const { return last_selected_item_; }
    std::optional<Range> last_extended_selection_range() const {
        return last_extended_selection_range_;
    }

private:
    QList<qsizetype> selected_indices() const;
    void select_items_at_indexes(const QList<qsizetype>& indexes);
    qsizetype position_of(const CollectionViewItemPtr& item) const;

    const Items& items_;
    CollectionViewItemPtr last_selected_item_;
    std::optional<Range> last_extended_selection_range_;
};
