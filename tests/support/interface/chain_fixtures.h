#pragma once
// Chain pane fixtures: an editor of a chosen height, a chain pane in a shown window, and mouse
// gestures sent the way the window system would (a press reaches the widget under the pointer and
// goes up to the list; moves and the release go to the list that took the press).
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/views/collection_view.h"

#include <QLineEdit>
#include <QPoint>
#include <QWidget>

#include <memory>

class MainLayout;

template <int Height> class TestEditor : public VantlerActionLayout {
public:
    int vantler_height() const override { return Height; }

protected:
    void layout() override { add<QLineEdit>(QStringLiteral("field"), {}); }
};

namespace chain_fixtures {

VantlerActionLayout::VantlerActionPtr find_replace_action();

template <int Height = 174>
std::unique_ptr<VantlerActionLayout> editor(VantlerActionLayout::VantlerActionPtr action = {}) {
    return VantlerActionLayout::create<TestEditor<Height>>(std::move(action));
}

// A find-and-replace action in an item of `list` whose editor is `Height` points high.
template <int Height = 174> CollectionViewItemPtr item(CollectionView* list) {
    return std::make_shared<CollectionViewItem>(list, editor<Height>(find_replace_action()));
}

// A chain pane `width` x `height` in a window of its own, shown.
class Pane {
public:
    explicit Pane(double width = 304, double height = 600);
    ~Pane();
    ChainSidebarLayout& layout() { return *layout_; }
    CollectionView* list() { return layout_->chain_collection_view(); }
    QWidget* window() { return window_.get(); }
    void resize(double width, double height);
    // Runs the queued relayout and puts every item at its slot.
    void settle();

private:
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<ChainSidebarLayout> layout_;
};

// The chain pane of a main layout (the program window's when none is named), and its list.
ChainSidebarLayout& pane_of(MainLayout& main);
ChainSidebarLayout& window_pane();
CollectionView* window_list();

// Points in the list's coordinates.
void press(CollectionView* list, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void double_press(CollectionView* list, QPoint at,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void move(CollectionView* list, QPoint to);
void release(CollectionView* list, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(CollectionView* list, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A point inside the item's header, clear of its controls.
QPoint in_header(CollectionView* list, const CollectionViewItemPtr& item);

} // namespace chain_fixtures
