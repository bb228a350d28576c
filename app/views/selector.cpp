/*
 * Turns clicks into selected flags on the items. The click methods find the item's position in the
 * list and, except for a toggle, hand a whole target list to select_items_at_indexes, which
 * rewrites the flags. The anchor item and the last Shift range carry over from one gesture to the
 * next, and extend_select reads both.
 */
#include "app/views/selector.h"

#include <algorithm>

qsizetype Selector::position_of(const CollectionViewItemPtr& item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : qsizetype(it - items_.begin());
}

QList<qsizetype> Selector::selected_indices() const {
    QList<qsizetype> out;
    for (qsizetype i = 0; i < qsizetype(items_.size()); ++i)
        if (items_[size_t(i)]->selected())
            out.append(i);
    return out;
}

// Makes the selection exactly the given positions: duplicates and positions outside the list are
// dropped, and an equal selection touches no item.
void Selector::select_items_at_indexes(const QList<qsizetype>& indexes) {
    QList<qsizetype> target = indexes;
    std::sort(target.begin(), target.end());
    target.erase(std::unique(target.begin(), target.end()), target.end());
    target.removeIf([this](qsizetype i) { return i < 0 || i >= qsizetype(items_.size()); });
    if (selected_indices() == target)
        return;
    for (qsizetype i = 0; i < qsizetype(items_.size()); ++i)
        items_[size_t(i)]->set_selected(target.contains(i));
}

void Selector::deselect_all() {
    select_items_at_indexes({});
    last_selected_item_.reset();
}

void Selector::single_select(const CollectionViewItemPtr& item) {
    const qsizetype p = position_of(item);
    if (p < 0)
        return;
    select_items_at_indexes({p});
    last_extended_selection_range_ = Range{};
    last_selected_item_ = item;
}

void Selector::toggle_select(const CollectionViewItemPtr& item) {
    if (!item || position_of(item) < 0)
        return;
    // Deselecting drops the anchor, so a following Shift-click starts from the first item.
    item->set_selected(!item->selected());
    if (item->selected())
        last_selected_item_ = item;
    else
        last_selected_item_.reset();
    last_extended_selection_range_ = Range{};
}

void Selector::extend_select(const CollectionViewItemPtr& item) {
    const qsizetype i = position_of(item);
    if (i < 0 || items_.empty())
        return;
    // An anchor that has left the list (removed, undone, another chain loaded) counts as none.
    qsizetype a = position_of(last_selected_item_);
    if (a < 0) {
        last_selected_item_ = items_.front();
        a = 0;
    }
    QList<qsizetype> selection = selected_indices();
    // The previous Shift-click's run goes first, so with anchor 2, a click on 5 and then one on 3
    // leaves 2 to 3 selected.
    if (last_extended_selection_range_ && last_extended_selection_range_->length > 0) {
        const Range r = *last_extended_selection_range_;
        selection.removeIf(
            [&r](qsizetype p) { return p >= r.location && p < r.location + r.length; });
    }
    const bool upwards = i <= a;
    // Both ends count: anchor 2 and item 5 give location 2, length 4; anchor 5 and item 3 give
    // location 3, length 3.
    const Range range = upwards ? Range{i, a - i + 1} : Range{a, i - a + 1};
    for (qsizetype p = range.location; p < range.location + range.length; ++p)
        selection.append(p);
    select_items_at_indexes(selection);

    // Absorb the run of selected items that goes on beyond the clicked one, away from the anchor.
    const qsizetype step = upwards ? -1 : 1;
    qsizetype p = upwards ? range.location - 1 : range.location + range.length;
    qsizetype count = 0;
    while (p >= 0 && p < qsizetype(items_.size()) && items_[size_t(p)]->selected()) {
        p += step;
        ++count;
    }
    // p is now one past the run: with 2 to 5 selected by the click and 6 and 7 selected before,
    // the range becomes location 2, length 6.
    last_extended_selection_range_ =
        upwards ? Range{p + 1, range.length + count} : Range{range.location, range.length + count};
}

Selector::Items Selector::selected_items() const {
    Items out;
    for (const CollectionViewItemPtr& item : items_)
        if (item->selected())
            out.push_back(item);
    return out;
}
