// The chain list offscreen: its items (build, height, expanding, switching kind), the stacking of
// their views, the memento, the selection model's gestures, clicks, the keyboard and dragging.
#include "app/kit/container_view.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/views/collection_view.h"
#include "app/views/collection_view_item.h"
#include "app/views/disclosure_triangle.h"
#include "platform/notification_center.h"
#include "platform/pop_up_button.h"
#include "platform/view_geometry.h"
#include "support/interface/chain_fixtures.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace chain_fixtures;

// Writes each callback down as one word in the order the calls arrive, so a test can compare the
// whole sequence or count one kind. The log is not cleared between steps; it starts empty because
// gtest builds a new fixture object for each test.
class RecordingDelegate : public ChainListDelegate {
public:
    QStringList log;
    void collectionViewSelectionDidChange(ChainList&) override { log << "selection"; }
    void collectionViewReorderWillBegin(ChainList&) override { log << "begin"; }
    void collectionViewReorderWillEnd(ChainList&) override { log << "will_end"; }
    void collectionViewOrderDidChange(ChainList&) override { log << "order"; }
};

// Gives each test its own pane with the recording delegate attached. Below this line the plain
// name ChainList means the fixture inside this namespace, so RecordingDelegate, whose overrides
// take the application's ChainList, has to stand above it.
class ChainList : public ::testing::Test {
protected:
    void SetUp() override {
        pane_ = std::make_unique<Pane>();
        list()->set_delegate(&delegate_);
    }
    void TearDown() override {
        // Detached before the pane goes, so nothing the list reports while it is being destroyed
        // reaches the delegate.
        list()->set_delegate(nullptr);
        pane_.reset();
    }
    CollectionView* list() { return pane_->list(); }

    // `n` items, collapsed (40 points each) unless `expanded`.
    CollectionView::Items fill(int n, bool expanded = false) {
        CollectionView::Items items;
        for (int i = 0; i < n; ++i)
            items.push_back(item(list()));
        list()->add_items(items);
        if (!expanded)
            for (const auto& i : items)
                i->collapse();
        // Relayout waits for the event loop, so without settling a test would still read the
        // frames from before the collapse.
        pane_->settle();
        return items;
    }
    std::set<int> selected_positions() {
        // These are places in the list as it is now, not identities: when the first item has been
        // dragged to second place, its selection shows up as 1.
        std::set<int> out;
        const auto& items = list()->items();
        for (int i = 0; i < int(items.size()); ++i)
            if (items[size_t(i)]->selected())
                out.insert(i);
        return out;
    }
    int position(const CollectionViewItemPtr& item) {
        const auto& items = list()->items();
        return int(std::find(items.begin(), items.end(), item) - items.begin());
    }
    int visible_height() { return list()->scroll_area()->viewport()->height(); }
    // The list's items as positions in `items` (readable in failures).
    std::vector<int> order(const CollectionView::Items& items) {
        return order_of(list()->items(), items);
    }
    static std::vector<int> order_of(const CollectionView::Items& these,
                                     const CollectionView::Items& items) {
        // Each number says where the item stood in `items`: with `items` A, B, C and `these` B, C,
        // A the result is 1, 2, 0. An item unknown to `items` comes out as items.size().
        std::vector<int> out;
        for (const auto& i : these)
            out.push_back(int(std::find(items.begin(), items.end(), i) - items.begin()));
        return out;
    }

    // Members are destroyed in reverse order, so delegate_ would go before the pane if both were
    // left to the destructor. TearDown therefore resets the pane while the delegate still exists.
    std::unique_ptr<Pane> pane_;
    RecordingDelegate delegate_;
};

// --- the item --------------------------------------------------------------------------------

TEST_F(ChainList, AFreshItemIsExpandedUnselectedAndShowsItsKindAndItsOwnEditor) {
    const auto it = item(list());
    QWidget* view = it->view();
    EXPECT_EQ(it->view(), view) << "built once";
    // The item was made for the list but not added, so the list has not laid it out: the view
    // still has its initial height of 200, while the item asks for 174.
    EXPECT_EQ(platform::frame(view), QRectF(0, 0, list()->width(), 200));
    EXPECT_FALSE(it->selected());
    EXPECT_TRUE(it->expanded());
    EXPECT_EQ(it->height(), 174);
    ChainItemPrototypeLayout& layout = it->prototype_layout();
    EXPECT_EQ(layout.action_pop_up()->title_of_selected_item(), QStringLiteral("Find & Replace"));
    EXPECT_EQ(layout.action_layout(), it->action_layout());
    EXPECT_EQ(platform::subviews(layout.body()), QList<QWidget*>{it->action_layout()->view()})
        << "the placeholder has left the body";
    EXPECT_EQ(layout.header()->background_color(), QColor(Qt::transparent));
}

TEST_F(ChainList, CollapsingHidesTheBodyAndTheListFollowsTheHeight) {
    const auto items = fill(2, true);
    EXPECT_EQ(list()->item_frame(items[1]).top(), 174);
    items[0]->toggle_expand();
    EXPECT_EQ(items[0]->height(), CollectionViewItem::COLLAPSED_HEIGHT);
    EXPECT_TRUE(platform::is_hidden(items[0]->prototype_layout().body()));
    pane_->settle();
    EXPECT_EQ(list()->item_frame(items[1]).top(), 40) << "the item below moved up";
    items[0]->toggle_expand();
    EXPECT_EQ(items[0]->height(), 174);
    EXPECT_FALSE(platform::is_hidden(items[0]->prototype_layout().body()));
    pane_->settle();
    EXPECT_EQ(list()->item_frame(items[1]).top(), 174);
    // A click on the triangle does the same.
    items[1]->prototype_layout().disclosure_triangle()->click();
    EXPECT_FALSE(items[1]->expanded());
}

TEST_F(ChainList, SwitchingTheKindGivesAFreshActionAndAnnouncesEveryChoiceOnce) {
    const auto it = item(list());
    list()->add_item(it);
    it->action_layout()->action()->setProperty("search_string", QStringLiteral("x"));
    int switched = 0;
    QObject* sender = nullptr;
    // Registered under the fixture's address, the key that remove_observer takes at the end. The
    // lambda writes to locals by reference, so it must be removed before they go out of scope.
    platform::NotificationCenter::default_center().add_observer(
        this, CollectionViewItem::VantlerLayoutSwitchedNotification,
        [&](const platform::Notification& n) {
            ++switched;
            sender = n.sender();
        });
    platform::PopUpButton* pop_up = it->prototype_layout().action_pop_up();
    const auto pick = [&](const QString& identifier) {
        pop_up->choose(pop_up->items()[pop_up->index_of_item_with_represented_object(identifier)]);
    };
    const auto before = it->vantler_action();
    // The item starts as this kind, so the choice is announced but must leave the action and the
    // property set on it as they were.
    pick(QStringLiteral("find and replace"));
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(it->vantler_action(), before) << "the same kind keeps the action";
    EXPECT_EQ(it->vantler_action()->property("search_string"), QStringLiteral("x"));

    it->set_selected(true);
    pick(QStringLiteral("numbers"));
    EXPECT_EQ(switched, 2);
    EXPECT_EQ(sender, it.get());
    ASSERT_NE(it->vantler_action(), before);
    EXPECT_EQ(it->vantler_action()->identifier(), QStringLiteral("numbers"));
    EXPECT_EQ(it->prototype_layout().action_layout(), it->action_layout());
    EXPECT_EQ(platform::subviews(it->prototype_layout().body()),
              QList<QWidget*>{it->action_layout()->view()});
    EXPECT_EQ(it->height(), it->action_layout()->vantler_height());
    // The switch restyled the titles for the selected row: only the chosen one is white.
    int white = 0;
    for (QAction* a : pop_up->items())
        white += ChainItemPrototypeLayout::menu_item_title_color(a) == QColor(Qt::white);
    EXPECT_EQ(white, 1);
    // Validating the entries stands for opening the menu, and it changes their colours: the chosen
    // title, white until here, is no longer white afterwards.
    for (QAction* a : pop_up->items())
        if (!a->isSeparator()) {
            EXPECT_TRUE(it->validateMenuItem(a));
        }
    EXPECT_NE(ChainItemPrototypeLayout::menu_item_title_color(pop_up->selected_item()),
              QColor(Qt::white))
        << "the open menu shows every title in the control text colour";
    platform::NotificationCenter::default_center().remove_observer(this);
}

// --- stacking, memento, scrolling -------------------------------------------------------------

TEST_F(ChainList, ItemsStackWithoutGapsAndTheListFillsTheVisibleArea) {
    list()->adjust_frames(false);
    EXPECT_EQ(list()->height(), visible_height()) << "an empty list";
    const auto items = fill(3, true);
    items[1]->collapse();
    pane_->settle();
    const double w = list()->width();
    EXPECT_EQ(list()->item_frame(items[0]), QRectF(0, 0, w, 174));
    EXPECT_EQ(list()->item_frame(items[1]), QRectF(0, 174, w, 40));
    EXPECT_EQ(list()->item_frame(items[2]), QRectF(0, 214, w, 174));
    // The heights add up to 174 + 40 + 174 = 388. The list is at least as high as the viewport, so
    // the larger of the two counts; after the resize to 300 below, the sum wins.
    EXPECT_EQ(list()->height(), std::max(388, visible_height()));
    pane_->resize(400, 300);
    EXPECT_EQ(list()->item_frame(items[2]).width(), list()->width()) << "widths follow the pane";
    EXPECT_EQ(list()->height(), 388) << "taller than what is visible now";
}

TEST_F(ChainList, AnAnimatedRelayoutEndsAtTheSlotsAndAViewInPlaceIsLeftAlone) {
    const auto items = fill(2);
    items[0]->expand();
    EXPECT_EQ(list()->item_frame(items[1]).top(), 40) << "the relayout waits for the event loop";
    test_env::spin_events();
    EXPECT_TRUE(list()->is_animating());
    // item_frame gives the place an item is heading for, already 174 while the animation runs; the
    // view's own frame is compared only once the animation has ended.
    EXPECT_EQ(list()->item_frame(items[1]).top(), 174) << "moving to its new slot";
    ASSERT_TRUE(test_env::spin_until([&] { return !list()->is_animating(); }));
    EXPECT_EQ(platform::frame(items[1]->view()).top(), 174);
}

TEST_F(ChainList, AMementoBringsBackTheSameItemsWithTheirViews) {
    const auto items = fill(3);
    const CollectionView::Items memento = list()->memento();
    list()->remove_item(items[1]);
    list()->remove_item(item(list())); // not in the list: nothing happens
    // The memento does not know this item, so set_memento has to take its view out again, which
    // the count of three subviews at the end confirms.
    list()->add_item(item(list()));
    pane_->settle();
    EXPECT_EQ(list()->item_frame(items[2]).top(), 40) << "the item below moved up";
    EXPECT_EQ(platform::superview(items[1]->view()), nullptr);
    list()->set_memento(memento);
    pane_->settle();
    EXPECT_EQ(order(items), (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(platform::superview(items[size_t(i)]->view()), list());
        EXPECT_EQ(list()->item_frame(items[size_t(i)]).top(), 40 * i);
    }
    EXPECT_EQ(platform::subviews(list()).size(), 3);
}

TEST_F(ChainList, ScrollingToTheBottomShowsTheLastItemAtOnce) {
    fill(5, true);
    // Nothing is settled after this: scroll_to_bottom must lay out the new item itself, without
    // animation, to reach it. The five expanded items above put its top at 5 * 174 = 870.
    list()->add_item(item(list()));
    list()->scroll_to_bottom();
    EXPECT_FALSE(list()->is_animating());
    const QRectF last = list()->item_frame(list()->items().back());
    EXPECT_EQ(last.top(), 5 * 174);
    const int scrolled = list()->scroll_area()->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    EXPECT_LE(last.bottom(), scrolled + visible_height());
    EXPECT_GE(last.top(), scrolled);
}

// --- the selection model ---------------------------------------------------------------------

struct Gestures {
    const char* name;
    const char* steps; // c: click, m: Control-click, s: Shift-click, e: click on empty space,
                       // x: the item leaves the list; each followed by a position
    std::set<int> selected;
};

class SelectionGestures : public ChainList, public ::testing::WithParamInterface<Gestures> {};

TEST_P(SelectionGestures, LeaveTheExpectedSelection) {
    fill(10);
    Selector& s = list()->selector();
    const QStringList steps = QString::fromLatin1(GetParam().steps).split(QLatin1Char(' '));
    for (const QString& step : steps) {
        const int i = step.mid(1).toInt();
        // Looked up only when a step calls it, so a position refers to the list as it is at that
        // step, after earlier removals. The step e never calls it and ignores its number.
        const auto at = [&] { return list()->items()[size_t(i)]; };
        switch (step[0].toLatin1()) {
        case 'c':
            s.single_select(at());
            break;
        case 'm':
            s.toggle_select(at());
            break;
        case 's':
            // The range from the anchor to this item replaces the run the last extend made. In c7
            // m8 m3 s6 the anchor is 3, and the range 3 to 6 touches the selected 7 and 8, which
            // then count as part of the run: 3 to 8. A further s4 replaces that whole run by 3 to
            // 4, so 7 and 8 go too.
            s.extend_select(at());
            break;
        case 'e':
            s.deselect_all();
            break;
        case 'x':
            // Removing another item forgets the stored run but keeps the anchor. In c5 s2 x0 s6
            // the selected 2 to 5 become 1 to 4 with the anchor now at 4; s6 adds 4 to 6 and drops
            // nothing, giving 1 to 6.
            list()->remove_item(at());
            break;
        }
    }
    EXPECT_EQ(selected_positions(), GetParam().selected);
}

// Without an anchor (none set, cleared, or its item removed) a Shift-click runs from the first
// item, which then stays the anchor: s3 selects 0 to 3, and s1 after it shrinks that to 0 to 1. A
// Control-click that selects moves the anchor and leaves the earlier run alone: c2 s4 m7 s8 keeps
// 2 to 4 and adds 7 to 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionGestures,
    ::testing::Values(
        Gestures{
            "RunsFromTheAnchorAndAbsorbsTheSelectedRunBeyond", "c7 m8 m3 s6", {3, 4, 5, 6, 7, 8}},
        Gestures{"ANextShiftClickReplacesTheAbsorbedRun", "c7 m8 m3 s6 s4", {3, 4}},
        Gestures{"WithoutAnAnchorTheFirstItemIsTheAnchor", "s3", {0, 1, 2, 3}},
        Gestures{"TheFirstItemStaysTheAnchor", "s3 s1", {0, 1}},
        Gestures{"EmptySpaceClearsTheAnchor", "c5 e0 s2", {0, 1, 2}},
        Gestures{"UnselectingByControlClearsTheAnchor", "c5 m5 s2", {0, 1, 2}},
        Gestures{"BelowThenAboveTheAnchor", "c5 s8 s2", {2, 3, 4, 5}},
        Gestures{"AControlClickKeepsTheRunAndMovesTheAnchor", "c2 s4 m7 s8", {2, 3, 4, 7, 8}},
        Gestures{"OnTheAnchorItAbsorbsTheRunAbove", "m3 m4 m5 s5 s7", {5, 6, 7}},
        Gestures{"AnAnchorThatLeftTheListCountsAsNone", "c3 x3 s2", {0, 1, 2}},
        Gestures{"AChangedListForgetsTheStoredRun", "c5 s2 x0 s6", {1, 2, 3, 4, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainList, SelectedItemsComeInListOrder) {
    const auto items = fill(6);
    for (int i : {5, 1, 3})
        list()->selector().toggle_select(items[size_t(i)]);
    EXPECT_EQ(order_of(list()->selected_items(), items), (std::vector<int>{1, 3, 5}));
}

// --- clicks and the keyboard -----------------------------------------------------------------

TEST_F(ChainList, ClicksSelectByTheirModifiersAndAlwaysTellTheDelegate) {
    const auto items = fill(5);
    click(list(), in_header(list(), items[1]));
    EXPECT_EQ(selected_positions(), (std::set<int>{1}));
    click(list(), in_header(list(), items[3]), Qt::ShiftModifier);
    EXPECT_EQ(selected_positions(), (std::set<int>{1, 2, 3}));
    click(list(), in_header(list(), items[2]), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected_positions(), (std::set<int>{1, 3})) << "Control is tested first";
    click(list(), in_header(list(), items[3]));
    // This second click changes nothing in the selection and must be reported all the same, as
    // must the one on empty space: six clicks give six of each word.
    click(list(), in_header(list(), items[3]));
    EXPECT_EQ(selected_positions(), (std::set<int>{3}));
    // The five items end at 5 * 40 = 200, so 230 is empty space, where even a Control-click clears
    // the selection.
    click(list(), QPoint(10, 5 * 40 + 30), Qt::ControlModifier);
    EXPECT_TRUE(selected_positions().empty()) << "a click below the items";
    EXPECT_EQ(delegate_.log.count(QStringLiteral("begin")), 6);
    EXPECT_EQ(delegate_.log.count(QStringLiteral("selection")), 6);
    EXPECT_FALSE(delegate_.log.contains(QStringLiteral("order")));
}

TEST_F(ChainList, ADoubleClickExpandsOrCollapsesAndATripleClickOnlySelects) {
    const auto items = fill(2);
    const QPoint at = in_header(list(), items[1]);
    click(list(), at);
    // Qt delivers the second press of a double click as an event of its own type and the third as
    // an ordinary press again. Only the double click toggles, so the item stays expanded, while
    // each of the three presses logs one "begin".
    double_press(list(), at);
    release(list(), at);
    EXPECT_TRUE(items[1]->expanded());
    EXPECT_TRUE(items[1]->selected());
    press(list(), at);
    release(list(), at);
    EXPECT_TRUE(items[1]->expanded()) << "the third click";
    EXPECT_EQ(delegate_.log.count(QStringLiteral("begin")), 3);
}

TEST_F(ChainList, UpAndDownMoveTheSelectionNeverAnItem) {
    struct Case {
        std::set<int> selected;
        Qt::Key key;
        std::set<int> after;
    };
    // Down goes to the item after the last selected one, Up to the one before the first: from 1
    // and 3 that is 4 or 0. At either end the selection stays, and with nothing selected the keys
    // select nothing.
    const Case cases[] = {
        {{1, 3}, Qt::Key_Down, {4}}, {{1, 3}, Qt::Key_Up, {0}}, {{0}, Qt::Key_Up, {0}},
        {{4}, Qt::Key_Down, {4}},    {{}, Qt::Key_Down, {}},
    };
    const auto items = fill(5);
    list()->setFocus();
    for (const Case& c : cases) {
        list()->selector().deselect_all();
        for (int i : c.selected)
            list()->selector().toggle_select(items[size_t(i)]);
        QTest::keyClick(list(), c.key);
        EXPECT_EQ(selected_positions(), c.after);
        EXPECT_EQ(order(items), (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

TEST_F(ChainList, MovingDownScrollsTheNewlySelectedItemIntoView) {
    const auto items = fill(6, true);
    list()->selector().single_select(items[3]);
    QTest::keyClick(list(), Qt::Key_Down);
    const QRectF f = list()->item_frame(items[4]);
    const int scrolled = list()->scroll_area()->verticalScrollBar()->value();
    EXPECT_GE(f.top(), scrolled);
    EXPECT_LE(f.bottom(), scrolled + visible_height());
}

// --- dragging --------------------------------------------------------------------------------

TEST_F(ChainList, DraggingAnItemReordersTheListAndTellsTheDelegateAtTheRelease) {
    const auto items = fill(4); // at 0, 40, 80, 120
    press(list(), in_header(list(), items[0]));
    move(list(), QPoint(3, 18));  // the drag starts with the item under the pointer
    // Item 0 was grabbed 18 below its top. The halves of the third item's slot, 80 to 120, meet at
    // 100: at 110 the dragged item goes behind it, at 95 in front of it.
    move(list(), QPoint(3, 110)); // the lower half of the third item
    EXPECT_TRUE(list()->drag_in_progress());
    EXPECT_EQ(order(items), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(platform::frame(items[0]->view()).top(), 110 - 18)
        << "keeps the distance to the pointer it had when the drag started";
    move(list(), QPoint(3, 95)); // the upper half of the same item
    EXPECT_EQ(order(items), (std::vector<int>{1, 0, 2, 3}));
    move(list(), QPoint(3, 400)); // below the items: the order stays
    EXPECT_EQ(order(items), (std::vector<int>{1, 0, 2, 3}));
    release(list(), QPoint(3, 400));
    EXPECT_FALSE(list()->drag_in_progress());
    EXPECT_EQ(delegate_.log, (QStringList{"begin", "selection", "will_end", "order"}))
        << "the unselected item was selected at the drag's start; no click follows";
    EXPECT_EQ(selected_positions(), (std::set<int>{1}));
    pane_->settle();
    EXPECT_EQ(list()->item_frame(items[0]).top(), 40) << "dropped into its slot";
}

TEST_F(ChainList, DraggingAboveTheTopMovesTheSelectionToTheStartAsOneBlock) {
    const auto items = fill(6);
    list()->selector().toggle_select(items[1]);
    list()->selector().toggle_select(items[4]);
    press(list(), in_header(list(), items[4]));
    move(list(), in_header(list(), items[4]) + QPoint(0, 1));
    // Item 4 was already selected, so pressing it keeps the selection and the drag takes along
    // everything selected, in list order. A move of one point was enough to start it.
    EXPECT_EQ(order_of(list()->dragged_items(), items), (std::vector<int>{1, 4}));
    EXPECT_EQ(platform::frame(items[4]->view()).top(), platform::frame(items[1]->view()).bottom())
        << "the second dragged item jumps right under the first";
    move(list(), QPoint(3, -5));
    release(list(), QPoint(3, -5));
    EXPECT_EQ(order(items), (std::vector<int>{1, 4, 0, 2, 3, 5}));
}

TEST_F(ChainList, HoldingTheButtonStillStartsADragThatChangesNothing) {
    const auto items = fill(3);
    press(list(), in_header(list(), items[2]));
    // No move is sent: the held button alone has to start the drag, within the three seconds given
    // here.
    ASSERT_TRUE(test_env::spin_until([&] { return list()->drag_in_progress(); }, 3000));
    release(list(), in_header(list(), items[2]));
    EXPECT_EQ(order(items), (std::vector<int>{0, 1, 2}));
    // A drag that ends where it began is reported like one that moved something, "order" included.
    EXPECT_EQ(delegate_.log, (QStringList{"begin", "selection", "will_end", "order"}));
}

TEST_F(ChainList, APressBelowTheItemsThatMovesOntoOneDragsIt) {
    const auto items = fill(3);
    press(list(), QPoint(3, 300));
    // The items end at 3 * 40 = 120, so the pointer is still over empty space with nothing to
    // drag; at 20 it is over the first item.
    move(list(), QPoint(3, 290));
    EXPECT_FALSE(list()->drag_in_progress());
    move(list(), QPoint(3, 20));
    EXPECT_EQ(order_of(list()->dragged_items(), items), std::vector<int>{0});
    release(list(), QPoint(3, 20));
    click(list(), QPoint(3, 300));
    EXPECT_TRUE(selected_positions().empty());
}

} // namespace
